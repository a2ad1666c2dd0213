/*
 * Lists and watches USB devices through udev, handing out one shared LinuxUsbDevice per device so
 * that a scan and a watch report the same object for the same device. The Registry maps each sysfs
 * path to a weak pointer and reuses a live entry only while it is not gone and its bus number and
 * address still match, so a device enumerated again gets a fresh object. devices() takes one scan
 * with a new udev context each call. watch() builds a LinuxUsbWatch that seeds its known map from
 * a scan, then reads add and remove events from a udev monitor socket through a QSocketNotifier
 * and reports them through two callbacks. The registry's mutex guards its map, which the bus and
 * every watch share.
 */
#include "platform/linux/LinuxUsbBus.h"

#include "platform/ThreadHop.h"

#include "log/log.h"
#include "platform/linux/LinuxUsbDevice.h"
#include "platform/linux/UsbDescriptorParser.h"

#include <QObject>
#include <QSocketNotifier>
#include <QStringList>
#include <QThread>

namespace platform {

using namespace linuxudev;

namespace {

// Returns an enumeration of whole USB devices (subsystem usb, DEVTYPE usb_device, so interfaces
// are left out), or nullptr when creating it or any match or scan step fails; a part-built
// enumeration is released by the EnumeratePtr.
EnumeratePtr scanUsbDevices(udev *context)
{
    EnumeratePtr enumerate(udev_enumerate_new(context));
    if (!enumerate || udev_enumerate_add_match_subsystem(enumerate.get(), "usb") < 0
        || udev_enumerate_add_match_property(enumerate.get(), "DEVTYPE", "usb_device") < 0
        || udev_enumerate_scan_devices(enumerate.get()) < 0)
        return nullptr;
    return enumerate;
}

// What a remove event still tells about a device nobody had seen arrive.
UsbDeviceInfo infoFromRemoveEvent(udev_device *device)
{
    UsbDeviceInfo info;
    // PRODUCT is "vendor/product/bcdDevice" in hexadecimal without padding.
    const QStringList product = property(device, "PRODUCT").value_or(QString()).split('/');
    // A PRODUCT that is missing or not in three parts leaves the IDs at their defaults;
    // "12ab/3/100" gives vendor 0x12ab, product 0x0003 and bcdDevice 0x0100.
    if (product.size() == 3) {
        info.vendorId = uint16_t(product.at(0).toUInt(nullptr, 16));
        info.productId = uint16_t(product.at(1).toUInt(nullptr, 16));
        info.bcdDevice = uint16_t(product.at(2).toUInt(nullptr, 16));
    }
    // BUSNUM and DEVNUM are decimal; a missing property gives an empty string, which toUInt turns
    // into 0.
    info.busNumber = uint8_t(property(device, "BUSNUM").value_or(QString()).toUInt());
    info.deviceAddress = uint8_t(property(device, "DEVNUM").value_or(QString()).toUInt());
    // The device node is preferred as the path, with the sysfs path used when the event carries no
    // node.
    info.path = text(udev_device_get_devnode(device));
    if (info.path.isEmpty())
        info.path = text(udev_device_get_syspath(device));
    return info;
}

// Keeps m_known, from sysfs path to device object, for every device seen present or arriving, so
// that a remove event reports the very object the arrival did.
class LinuxUsbWatch : public UsbBus::Watch {
public:
    LinuxUsbWatch(std::shared_ptr<LinuxUsbBus::Registry> registry,
                  UsbBus::DeviceCallback arrived, UsbBus::DeviceCallback removed)
        : m_registry(std::move(registry)),
          m_arrived(std::move(arrived)),
          m_removed(std::move(removed))
    {
        // Each watch has its own udev context; the monitor asks for the same subsystem and device
        // type as the scan.
        m_udev = newUdev();
        m_monitor = newMonitor(m_udev.get(), "usb", "usb_device");
        // Without a monitor the watch does nothing from here on: no notifier, no known devices,
        // and a destructor that returns at once.
        if (!m_monitor) {
            QOVA_LOG(WARNING, DFU, "usb: no udev monitor, devices plugged in later go unseen");
            return;
        }
        // The notifier belongs to the thread that builds the watch, has no parent, and fires when
        // the monitor socket has events to read.
        m_notifier = new QSocketNotifier(udev_monitor_get_fd(m_monitor.get()),
                                         QSocketNotifier::Read);
        // The notifier is the context object, so the slot runs on its thread and the connection
        // ends when it is deleted.
        QObject::connect(m_notifier, &QSocketNotifier::activated, m_notifier,
                         [this] { onMonitorReadable(); });

        // Devices already present are not reported, but known, so that their
        // removal carries their identity.
        if (EnumeratePtr enumerate = scanUsbDevices(m_udev.get())) {
            udev_list_entry *entry = nullptr;
            udev_list_entry_foreach(entry, udev_enumerate_get_list_entry(enumerate.get()))
            {
                DevicePtr device(
                    udev_device_new_from_syspath(m_udev.get(), udev_list_entry_get_name(entry)));
                // Registering through the registry means a later devices() call hands back these
                // same objects.
                if (device)
                    m_known[text(udev_device_get_syspath(device.get()))] =
                        m_registry->deviceFor(device.get());
            }
        }
        QOVA_LOG(INFO, DFU, "usb: %d USB devices present", int(m_known.size()));
    }

    ~LinuxUsbWatch() override
    {
        if (!m_notifier)
            return;
        QSocketNotifier *notifier = m_notifier;
        // Nothing else deletes the notifier, so the work is not dropped;
        // were it, the notifier would be gone already.
        if (!platform::runOn(notifier, [notifier] { delete notifier; }))
            QOVA_LOG(ERROR, DFU, "usb: the watch went before it was closed");
    }

private:
    // Drains all queued events in one activation, stopping when receive returns null; actions
    // other than add and remove are ignored.
    void onMonitorReadable()
    {
        for (;;) {
            DevicePtr device(udev_monitor_receive_device(m_monitor.get()));
            if (!device)
                return;
            const QString action = text(udev_device_get_action(device.get()));
            const QString syspath = text(udev_device_get_syspath(device.get()));
            if (action == QLatin1String("add"))
                onAdd(device.get(), syspath);
            else if (action == QLatin1String("remove"))
                onRemove(device.get(), syspath);
        }
    }

    void onAdd(udev_device *device, const QString &syspath)
    {
        // Arrivals go through the registry so the object is shared with devices() callers and
        // other watches.
        std::shared_ptr<LinuxUsbDevice> usb = m_registry->deviceFor(device);
        auto known = m_known.find(syspath);
        if (known != m_known.end() && known->second == usb)
            return;  // the same arrival seen twice
        if (known != m_known.end()) {
            // A new device on the same port without a removal in between.
            std::shared_ptr<LinuxUsbDevice> old = known->second;
            // The replaced device is marked gone and reported removed before the new one is
            // reported arrived.
            old->markGone();
            m_known.erase(known);
            if (m_removed)
                m_removed(old);
        }
        m_known[syspath] = usb;
        if (m_arrived)
            m_arrived(usb);
    }

    void onRemove(udev_device *device, const QString &syspath)
    {
        std::shared_ptr<LinuxUsbDevice> usb;
        auto known = m_known.find(syspath);
        if (known != m_known.end()) {
            usb = known->second;
            m_known.erase(known);
        } else {
            // An unknown device still gets an object, built from the event's properties with an
            // empty device node, so the callback sees its IDs; this object is not put in the
            // registry.
            usb = std::make_shared<LinuxUsbDevice>(infoFromRemoveEvent(device), syspath,
                                                   QString());
        }
        // Marked gone before the callback, so the registry will not reuse it for this sysfs path.
        usb->markGone();
        if (m_removed)
            m_removed(usb);
    }

    std::shared_ptr<LinuxUsbBus::Registry> m_registry;
    UsbBus::DeviceCallback m_arrived;
    UsbBus::DeviceCallback m_removed;
    UdevPtr m_udev;
    MonitorPtr m_monitor;
    QSocketNotifier *m_notifier = nullptr;
    // Holds a strong reference from arrival (or the first scan) until removal, which keeps the
    // registry's weak entry alive in between.
    std::map<QString, std::shared_ptr<LinuxUsbDevice>> m_known;
};

} // namespace

// Returns the live object for this sysfs path while it is not gone and keeps the same bus number
// and address; otherwise it reads the info fresh and stores a new object in place of the weak
// entry. A device at bus 1 address 5 that comes back on the same port as address 6 keeps its
// syspath but fails the address check, so it gets a new object.
std::shared_ptr<LinuxUsbDevice> LinuxUsbBus::Registry::deviceFor(udev_device *device)
{
    const QString syspath = text(udev_device_get_syspath(device));
    const uint8_t busNumber = uint8_t(sysattrNumber(device, "busnum", 10));
    const uint8_t address = uint8_t(sysattrNumber(device, "devnum", 10));
    std::lock_guard<std::mutex> lock(mutex);
    auto found = devices.find(syspath);
    if (found != devices.end()) {
        std::shared_ptr<LinuxUsbDevice> existing = found->second.lock();
        if (existing && !existing->isGone() && existing->info().busNumber == busNumber
            && existing->info().deviceAddress == address)
            return existing;
    }
    auto created = std::make_shared<LinuxUsbDevice>(LinuxUsbBus::readInfo(device), syspath,
                                                    text(udev_device_get_devnode(device)));
    devices[syspath] = created;
    // Forget entries nobody holds any more.
    for (auto it = devices.begin(); it != devices.end();) {
        if (it->second.expired())
            it = devices.erase(it);
        else
            ++it;
    }
    return created;
}

LinuxUsbBus::LinuxUsbBus() : m_registry(std::make_shared<Registry>()) {}

LinuxUsbBus::~LinuxUsbBus() = default;

// Builds the info from sysfs attributes: IDs and bcdDevice as hexadecimal, bus and address as
// decimal.
UsbDeviceInfo LinuxUsbBus::readInfo(udev_device *device)
{
    UsbDeviceInfo info;
    info.vendorId = uint16_t(sysattrNumber(device, "idVendor", 16));
    info.productId = uint16_t(sysattrNumber(device, "idProduct", 16));
    info.bcdDevice = uint16_t(sysattrNumber(device, "bcdDevice", 16));
    // Kept at full width for locationId, which combines it with the sysfs devpath.
    const uint32_t busNumber = sysattrNumber(device, "busnum", 10);
    info.busNumber = uint8_t(busNumber);
    info.deviceAddress = uint8_t(sysattrNumber(device, "devnum", 10));
    info.locationId = locationId(busNumber, sysattr(device, "devpath").value_or(QString()));
    info.serialNumber = sysattr(device, "serial");
    // The sysfs serial string fills both serial fields.
    info.usbSerialNumber = info.serialNumber;
    info.productName = sysattr(device, "product");
    info.vendorName = sysattr(device, "manufacturer");
    // The configuration descriptor and interfaces are filled only when the descriptors file yields
    // a first configuration; otherwise they stay empty.
    if (const std::optional<QByteArray> configuration =
            linuxusb::firstConfiguration(readSysFile(device, "descriptors"))) {
        info.configurationDescriptor = *configuration;
        info.interfaces = linuxusb::parseInterfaces(*configuration);
    }
    info.path = text(udev_device_get_devnode(device));
    if (info.path.isEmpty())
        info.path = text(udev_device_get_syspath(device));
    return info;
}

// On a context or scan failure the result is just empty, the same as a bus with no devices.
std::vector<UsbDeviceRef> LinuxUsbBus::devices()
{
    std::vector<UsbDeviceRef> result;
    UdevPtr context = newUdev();
    if (!context)
        return result;
    EnumeratePtr enumerate = scanUsbDevices(context.get());
    if (!enumerate)
        return result;
    udev_list_entry *entry = nullptr;
    udev_list_entry_foreach(entry, udev_enumerate_get_list_entry(enumerate.get()))
    {
        DevicePtr device(
            udev_device_new_from_syspath(context.get(), udev_list_entry_get_name(entry)));
        if (device)
            result.push_back(m_registry->deviceFor(device.get()));
    }
    return result;
}

std::unique_ptr<UsbBus::Watch> LinuxUsbBus::watch(DeviceCallback arrived, DeviceCallback removed)
{
    // Every watch shares this bus's registry, so objects agree across watches and devices().
    return std::make_unique<LinuxUsbWatch>(m_registry, std::move(arrived), std::move(removed));
}

} // namespace platform
