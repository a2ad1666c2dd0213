/*
 * Watches hidraw nodes through udev and reports those whose vendor/product pair is in the match
 * list. open() makes a udev context, a QObject that owns every socket notifier and retry timer,
 * and a hot-plug monitor, then passes each present node through onAdd. onAdd reads the identity
 * from the parent hid and usb devices, records it in m_identities, and calls tryOpen. tryOpen
 * opens the node non-blocking, retries hot-plugged nodes on transient errors, and wraps the fd in
 * a LinuxHidDevice with a read notifier kept in m_open. readInput hands reports to that device,
 * while onRemove and close tear the entries down.
 */
#include "platform/linux/LinuxHidManager.h"

#include "log/log.h"
#include "platform/ThreadHop.h"
#include "platform/TimeScale.h"
#include "platform/linux/HidReportDescriptor.h"
#include "platform/linux/LinuxHidDevice.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QObject>
#include <QSocketNotifier>
#include <QStringList>
#include <QThread>
#include <QTimer>

#include <fcntl.h>
#include <linux/hidraw.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace platform {

const char kUdevRuleName[] = "70-orvalinde.rules";

namespace {
// Right after an add, udev (or the seat manager) may not have applied the
// access rules yet: retry the open for about a second.
constexpr int kOpenAttempts = 11;
// Eleven attempts mean ten waits of 100 ms each, and every wait is scaled by the time scale.
constexpr int kOpenRetryMs = 100;
// Caps the reads done on one notifier wake-up, so a device that keeps sending cannot hold the
// event loop. Whatever is left stays readable for the next wake-up.
constexpr int kReadsPerWakeUp = 64;

bool retriable(int error)
{
    // These are the errors a node can give when its access rules are not applied yet or it is not
    // created yet. Any other error fails at once.
    return error == EACCES || error == EPERM || error == ENOENT;
}

// Fallback for when sysfs gave no usage page. The size is capped at HID_MAX_DESCRIPTOR_SIZE so the
// fixed-size descriptor buffer is not overrun. A failed ioctl or an empty descriptor gives
// nullopt.
std::optional<uint32_t> usagePageFromNode(int fd)
{
    int size = 0;
    if (::ioctl(fd, HIDIOCGRDESCSIZE, &size) < 0 || size <= 0)
        return std::nullopt;
    hidraw_report_descriptor descriptor;
    std::memset(&descriptor, 0, sizeof descriptor);
    descriptor.size = uint32_t(std::min(size, int(HID_MAX_DESCRIPTOR_SIZE)));
    if (::ioctl(fd, HIDIOCGRDESC, &descriptor) < 0)
        return std::nullopt;
    return linuxhid::primaryUsagePage(descriptor.value, descriptor.size);
}
} // namespace

LinuxHidManager::LinuxHidManager() = default;

LinuxHidManager::~LinuxHidManager()
{
    // close() does nothing when open() never succeeded.
    close();
}

void LinuxHidManager::setDeviceMatching(std::vector<HidMatch> matches)
{
    m_matches = std::move(matches);
}

void LinuxHidManager::setCallbacks(DeviceCallback matched, DeviceCallback removed)
{
    m_matched = std::move(matched);
    m_removed = std::move(removed);
}

// Needs an exact vendor and product pair, so an empty match list matches nothing.
bool LinuxHidManager::matches(const HidIdentity &identity) const
{
    for (const HidMatch &match : m_matches) {
        if (match.vendorId == identity.vendorId && match.productId == identity.productId)
            return true;
    }
    return false;
}

std::optional<HidIdentity> LinuxHidManager::readIdentity(udev_device *hidraw)
{
    using namespace linuxudev;
    // The ids come from the parent hid device, so a hidraw node without one is skipped.
    udev_device *hid = udev_device_get_parent_with_subsystem_devtype(hidraw, "hid", nullptr);
    if (!hid)
        return std::nullopt;

    HidIdentity identity;
    identity.path = text(udev_device_get_devnode(hidraw));

    // HID_ID is "bus:vendor:product" in hexadecimal, e.g. 0003:00001D5C:00006E17.
    const QStringList id = property(hid, "HID_ID").value_or(QString()).split(QLatin1Char(':'));
    // A missing property splits into one empty part and is rejected. Parts 1 and 2 are read as
    // hexadecimal, and the bus part is ignored.
    if (id.size() != 3)
        return std::nullopt;
    bool vendorOk = false;
    bool productOk = false;
    identity.vendorId = id.at(1).toUInt(&vendorOk, 16);
    identity.productId = id.at(2).toUInt(&productOk, 16);
    if (!vendorOk || !productOk)
        return std::nullopt;

    // Version, location and the string attributes come only from a usb_device parent. Without one,
    // the product name is taken from HID_NAME.
    udev_device *usb = udev_device_get_parent_with_subsystem_devtype(hidraw, "usb", "usb_device");
    if (usb) {
        identity.versionNumber = sysattrNumber(usb, "bcdDevice", 16);
        identity.locationId = locationId(sysattrNumber(usb, "busnum", 10),
                                         sysattr(usb, "devpath").value_or(QString()));
        identity.manufacturer = sysattr(usb, "manufacturer");
        identity.product = sysattr(usb, "product");
        identity.serialNumber = sysattr(usb, "serial");
    } else {
        identity.product = property(hid, "HID_NAME");
    }
    // HID_UNIQ fills a missing serial only when it is non-empty, so an empty value leaves the
    // serial unset.
    if (!identity.serialNumber) {
        const std::optional<QString> uniq = property(hid, "HID_UNIQ");
        if (uniq && !uniq->isEmpty())
            identity.serialNumber = uniq;
    }

    // When sysfs has no descriptor or it does not parse, the page stays 0 and tryOpen asks the
    // open node instead.
    const QByteArray descriptor = readSysFile(hid, "report_descriptor");
    if (!descriptor.isEmpty()) {
        identity.primaryUsagePage =
            linuxhid::primaryUsagePage(reinterpret_cast<const uint8_t *>(descriptor.constData()),
                                       size_t(descriptor.size()))
                .value_or(0);
    }
    return identity;
}

int LinuxHidManager::open()
{
    using namespace linuxudev;
    // m_context doubles as the opened flag, so a second open() returns 0 without enumerating
    // again.
    if (m_context)
        return 0;
    m_udev = newUdev();
    if (!m_udev) {
        QOVA_LOG(ERROR, HID, "hidraw: cannot create a udev context");
        return -ENOMEM;
    }
    // Created on the calling thread, so the notifiers and timers it owns, and with them every
    // callback, run in that thread's event loop.
    m_context = new QObject;

    // Without a monitor, the present nodes are still enumerated; only later arrivals go unseen.
    m_monitor = newMonitor(m_udev.get(), "hidraw", nullptr);
    if (m_monitor) {
        auto *notifier = new QSocketNotifier(udev_monitor_get_fd(m_monitor.get()),
                                             QSocketNotifier::Read, m_context);
        QObject::connect(notifier, &QSocketNotifier::activated, m_context,
                         [this] { onMonitorReadable(); });
    } else {
        QOVA_LOG(WARNING, HID, "hidraw: no udev monitor, devices plugged in later go unseen");
    }

    int seen = 0;
    EnumeratePtr enumerate(udev_enumerate_new(m_udev.get()));
    if (enumerate && udev_enumerate_add_match_subsystem(enumerate.get(), "hidraw") >= 0
        && udev_enumerate_scan_devices(enumerate.get()) >= 0) {
        udev_list_entry *entry = nullptr;
        udev_list_entry_foreach(entry, udev_enumerate_get_list_entry(enumerate.get()))
        {
            DevicePtr device(udev_device_new_from_syspath(m_udev.get(),
                                                          udev_list_entry_get_name(entry)));
            if (!device)
                continue;
            ++seen;
            // hotplug is false here, so a node present at start is opened once, with no retries.
            onAdd(device.get(), false);
        }
    }
    // This counts the nodes whose identity matched, including any whose open then failed.
    QOVA_LOG(INFO, HID, "hidraw: %d HID nodes present, %d of them matching", seen,
             int(m_identities.size()));
    return 0;
}

void LinuxHidManager::close()
{
    if (!m_context)
        return;
    QObject *context = m_context;
    // Cleared first, so that a retry or a monitor loop that is still running sees the manager
    // closed.
    m_context = nullptr;
    // Notifiers must go on the thread that runs them. Nothing else deletes
    // the context, so the work is not dropped; were it, the context would be
    // gone already.
    if (!platform::runOn(context, [context] { delete context; }))
        QOVA_LOG(ERROR, HID, "hidraw: the watch went before it was closed");
    // Deleting the context already deleted the device notifiers. The remaining devices are only
    // marked gone, and no removed callback runs for them.
    for (auto &[node, entry] : m_open)
        entry.device->markGone();
    m_open.clear();
    m_retries.clear();
    m_identities.clear();
    m_monitor.reset();
    m_udev.reset();
}

void LinuxHidManager::onMonitorReadable()
{
    if (!m_monitor)
        return;
    for (;;) {
        // One wake-up may cover several queued events, so the loop drains them until the monitor
        // returns none.
        linuxudev::DevicePtr device(udev_monitor_receive_device(m_monitor.get()));
        if (!device)
            break;
        const QString action = linuxudev::text(udev_device_get_action(device.get()));
        if (action == QLatin1String("add")) {
            onAdd(device.get(), true);
        } else if (action == QLatin1String("remove")) {
            onRemove(linuxudev::text(udev_device_get_devnode(device.get())));
        }
        if (!m_context)
            break;  // a callback closed the manager
    }
}

void LinuxHidManager::onAdd(udev_device *device, bool hotplug)
{
    const QString node = linuxudev::text(udev_device_get_devnode(device));
    if (node.isEmpty() || m_identities.count(node))
        return;  // no node, or already known: an add seen twice changes nothing
    const std::optional<HidIdentity> identity = readIdentity(device);
    if (!identity || !matches(*identity))
        return;
    // The identity is recorded before the open so that onRemove can erase it, and a pending retry
    // then finds nothing and stops. A later duplicate add is ignored even when the open failed.
    m_identities[node] = *identity;
    QOVA_LOG(INFO, HID, "hidraw: %s is %04x:%04x", qUtf8Printable(node), identity->vendorId,
             identity->productId);
    tryOpen(node, 0, hotplug);
}

void LinuxHidManager::tryOpen(const QString &node, int attempt, bool hotplug)
{
    // Drops any retry still pending for this node, so at most one is queued at a time. deleteLater
    // is used because this call may be running from that timer's own single shot.
    auto pending = m_retries.find(node);
    if (pending != m_retries.end()) {
        pending->second->deleteLater();
        m_retries.erase(pending);
    }
    auto known = m_identities.find(node);
    if (known == m_identities.end() || !m_context)
        return;

    const QByteArray path = node.toLocal8Bit();
    const int fd = ::open(path.constData(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        const int error = errno;
        // On a hot-plug EACCES, attempt 0 schedules attempt 1 and so on up to attempt 10, where 10
        // + 1 < 11 fails and the error is logged. A node present at start fails at once.
        if (hotplug && retriable(error) && attempt + 1 < kOpenAttempts) {
            // This QObject is the single shot's context. Deleting it, whether on the next attempt,
            // a removal or close, cancels the retry, and its parent ties it to m_context.
            auto *timer = new QObject(m_context);
            m_retries[node] = timer;
            QTimer::singleShot(scaledMs(kOpenRetryMs), timer,
                               [this, node, attempt, hotplug] { tryOpen(node, attempt + 1, hotplug); });
            return;
        }
        if (error == EACCES || error == EPERM) {
            QOVA_LOG(WARNING, HID,
                     "hidraw: cannot open %s (%s); the udev rule \"%s\" is probably missing",
                     path.constData(), std::strerror(error), kUdevRuleName);
        } else {
            QOVA_LOG(WARNING, HID, "hidraw: cannot open %s (%s)", path.constData(),
                     std::strerror(error));
        }
        return;
    }

    HidIdentity identity = known->second;
    // The page read from the node is stored back, so the recorded identity carries it too.
    if (identity.primaryUsagePage == 0) {
        identity.primaryUsagePage = usagePageFromNode(fd).value_or(0);
        known->second.primaryUsagePage = identity.primaryUsagePage;
    }

    auto device = std::make_shared<LinuxHidDevice>(identity, fd);
    auto *notifier = new QSocketNotifier(fd, QSocketNotifier::Read, m_context);
    QObject::connect(notifier, &QSocketNotifier::activated, m_context,
                     [this, node] { readInput(node); });
    // Stored before m_matched runs, so readInput and a removal can find the device as soon as it
    // is reported.
    m_open[node] = OpenDevice{device, notifier};
    if (m_matched)
        m_matched(device);
}

void LinuxHidManager::readInput(const QString &node)
{
    auto entry = m_open.find(node);
    if (entry == m_open.end())
        return;
    const std::shared_ptr<LinuxHidDevice> device = entry->second.device;
    // Each hidraw read returns one report; the buffer is only an upper bound on its size.
    uint8_t buffer[4096];
    for (int i = 0; i < kReadsPerWakeUp; ++i) {
        const ssize_t count = ::read(device->fd(), buffer, sizeof buffer);
        if (count > 0) {
            device->deliverInputReport(buffer, size_t(count));
            // The handler may reach back into the manager, so the entry is looked up again.
            // Comparing the device also catches a node that was removed and added again under the
            // same name.
            entry = m_open.find(node);
            if (entry == m_open.end() || entry->second.device != device)
                return;  // removed or closed by the handler
            continue;
        }
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            return;
        // End of file or a dead node: stop listening; the removal follows.
        entry->second.notifier->setEnabled(false);
        return;
    }
}

void LinuxHidManager::onRemove(const QString &node)
{
    // A removal during the retry window cancels the pending attempt.
    auto pending = m_retries.find(node);
    if (pending != m_retries.end()) {
        pending->second->deleteLater();
        m_retries.erase(pending);
    }
    auto identity = m_identities.find(node);
    if (identity == m_identities.end())
        return;
    m_identities.erase(identity);
    auto entry = m_open.find(node);
    if (entry == m_open.end())
        return;  // seen but never opened: it was never reported either
    // The device is copied out before its entry is erased, so it outlives the entry until the
    // callback is done.
    std::shared_ptr<LinuxHidDevice> device = entry->second.device;
    device->markGone();
    // Deleted at once, not later, so no further readInput runs for this fd.
    delete entry->second.notifier;
    m_open.erase(entry);
    QOVA_LOG(INFO, HID, "hidraw: %s removed", qUtf8Printable(node));
    // Only nodes that were opened, and therefore reported as matched, get this callback.
    if (m_removed)
        m_removed(device);
}

} // namespace platform
