/*
 * Keeps the simulated devices that are plugged, the USB connection each one currently has, and the
 * listeners that hear about them. plug checks the serial, runs this bus's device setups and then
 * the process-wide ones on the new device, gives it a location, and deviceArrives builds its
 * connection through describe and raises Arrived. unplug and deviceLeaves raise Removed, and
 * inputReport raises a report on a connected HID interface. emitEvent numbers each event and
 * delivers it at once, or, when SimChaos is on, later on the bus's scheduler. All bus state is
 * guarded by the recursive m_mutex, and the global setups by their own mutex.
 */
#include "sim/SimBus.h"

#include "sim/SimChaos.h"
#include "sim/SimFamily.h"

#include "log/log.h"

#include <QStringList>

#include <algorithm>

namespace sim {

namespace {
std::mutex globalSetupMutex;
// Setups shared by every bus, including ones created later; plug reads them under
// globalSetupMutex.
std::vector<SimBus::DeviceSetup> &globalSetups()
{
    static std::vector<SimBus::DeviceSetup> setups;
    return setups;
}
} // namespace

// Runs only on devices plugged into this bus from now on. An empty function is dropped rather than
// stored.
void SimBus::addDeviceSetup(DeviceSetup setup)
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    if (setup)
        m_setups.push_back(std::move(setup));
}

// Every bus runs these after its own setups, in the order they were added.
void SimBus::addGlobalDeviceSetup(DeviceSetup setup)
{
    std::lock_guard<std::mutex> lock(globalSetupMutex);
    if (setup)
        globalSetups().push_back(std::move(setup));
}

std::shared_ptr<SimBus> SimBus::create()
{
    return std::shared_ptr<SimBus>(new SimBus());
}

std::shared_ptr<SimBus> SimBus::shared()
{
    // One lazily created bus per process; C++ makes the initialisation of the local static safe
    // across threads.
    static std::shared_ptr<SimBus> bus = create();
    return bus;
}

SimBus::SimBus() = default;

SimBus::~SimBus()
{
    // Runs in the body, while m_mutex and the listeners still exist, because delayed deliveries
    // capture this and use both.
    m_scheduler.clear();
}

std::shared_ptr<SimDevice> SimBus::plug(Family family, const QString &serial, Mode mode)
{
    SimDeviceConfig config;
    config.family = family;
    config.serial = serial;
    config.mode = mode;
    return plug(config);
}

std::shared_ptr<SimDevice> SimBus::plug(const SimDeviceConfig &config, QString *error)
{
    // A serial must be 1 to 126 characters; anything else fails with no device made.
    if (config.serial.isEmpty() || config.serial.size() > 126) {
        if (error)
            *error = QStringLiteral("a serial number of 1 to 126 characters is needed");
        return nullptr;
    }
    std::shared_ptr<SimDevice> device;
    {
        std::lock_guard<std::recursive_mutex> lock(m_mutex);
        // The host knows a Vasko device by its serial before the first ".":
        // two devices it would know by one serial cannot both be plugged.
        const auto listed = [](Family family, const QString &serial) {
            // For example, with Vasko "ABC.1" plugged, Vasko "ABC.2" and Orbrin "ABC" are both
            // refused with "ABC is already plugged as ABC.1".
            return family == Family::Vasko ? serial.section(QLatin1Char('.'), 0, 0) : serial;
        };
        const QString wanted = listed(config.family, config.serial);
        for (const auto &d : m_devices) {
            if (d->serialNumber() == config.serial || listed(d->family(), d->serialNumber()) == wanted) {
                if (error)
                    *error = d->serialNumber() == config.serial
                                 ? QStringLiteral("%1 is already plugged").arg(config.serial)
                                 : QStringLiteral("%1 is already plugged as %2")
                                       .arg(wanted, d->serialNumber());
                return nullptr;
            }
        }
        device = std::make_shared<SimDevice>(weak_from_this(), config);
        // The setups are copied so they run holding only m_mutex and not globalSetupMutex, so a
        // setup can add a global setup without deadlock. The device is not yet in m_devices while
        // they run.
        std::vector<DeviceSetup> setups = m_setups;
        {
            std::lock_guard<std::mutex> global(globalSetupMutex);
            setups.insert(setups.end(), globalSetups().begin(), globalSetups().end());
        }
        for (const DeviceSetup &setup : setups)
            setup(*device);
        m_devices.push_back(device);
        // Locations are never reused: the first device gets 0x14000000, the second 0x14010000.
        m_locations[device.get()] = 0x14000000u | (m_nextLocation++ << 16);
        // Takes m_mutex again, which the recursive mutex allows.
        deviceArrives(device);
    }
    QOVA_LOG(INFO, OTHERS, "simulated %s %s plugged", qUtf8Printable(familyKey(config.family)),
             qUtf8Printable(config.serial));
    return device;
}

// Returns how many devices were plugged. A bad entry is skipped and the rest are still tried;
// error keeps only the first problem. For example, "orbrin:A, vasko:B.1:dfu,pirok" plugs A running
// and B.1 in DFU, reports "pirok" for having no serial, and returns 2.
int SimBus::plugList(const QString &list, QString *error)
{
    int plugged = 0;
    const QStringList entries = list.split(QLatin1Char(','), Qt::SkipEmptyParts);
    for (const QString &raw : entries) {
        const QString entry = raw.trimmed();
        // Catches entries that are only whitespace, which SkipEmptyParts keeps.
        if (entry.isEmpty())
            continue;
        const QStringList parts = entry.split(QLatin1Char(':'));
        std::optional<Family> family = familyFromKey(parts.value(0));
        const bool dfu = parts.size() == 3 && parts.at(2).compare(QLatin1String("dfu"), Qt::CaseInsensitive) == 0;
        const bool oob = parts.size() == 3 && parts.at(2).compare(QLatin1String("oob"), Qt::CaseInsensitive) == 0;
        if (!family || parts.size() < 2 || parts.size() > 3 || (parts.size() == 3 && !dfu && !oob)) {
            if (error && error->isEmpty())
                *error = QStringLiteral("bad device \"%1\": expected FAMILY:SERIAL[:dfu|:oob] with FAMILY orbrin, vasko or pirok").arg(entry);
            continue;
        }
        SimDeviceConfig config;
        config.family = *family;
        config.serial = parts.at(1).trimmed();
        config.mode = dfu ? Mode::Dfu : Mode::Run;
        // "oob" leaves the device in Run mode but marks its setup as pending.
        config.setupPending = oob;
        QString why;
        if (plug(config, &why))
            ++plugged;
        else if (error && error->isEmpty())
            *error = why;
    }
    return plugged;
}

bool SimBus::unplug(const QString &serial)
{
    std::shared_ptr<SimDevice> device = this->device(serial);
    return device && unplug(device);
}

bool SimBus::unplug(const std::shared_ptr<SimDevice> &device)
{
    {
        std::lock_guard<std::recursive_mutex> lock(m_mutex);
        auto it = std::find(m_devices.begin(), m_devices.end(), device);
        if (it == m_devices.end())
            return false;
        // Removed is raised while the device is still listed, before it is erased.
        deviceLeaves(device);
        m_devices.erase(it);
        m_locations.erase(device.get());
    }
    QOVA_LOG(INFO, OTHERS, "simulated device %s unplugged", qUtf8Printable(device->serialNumber()));
    return true;
}

void SimBus::unplugAll()
{
    // Walks a copy, because unplug erases from m_devices.
    for (const auto &device : devices())
        unplug(device);
}

// Caller holds m_mutex. An exact serial wins; otherwise the text before the first dot of any
// device's serial matches, so "ABC" finds "ABC.1".
std::shared_ptr<SimDevice> SimBus::findLocked(const QString &serial) const
{
    for (const auto &d : m_devices) {
        if (d->serialNumber() == serial)
            return d;
    }
    for (const auto &d : m_devices) {
        const QString s = d->serialNumber();
        const qsizetype dot = s.indexOf(QLatin1Char('.'));
        if (dot >= 0 && s.left(dot) == serial)
            return d;
    }
    return nullptr;
}

std::shared_ptr<SimDevice> SimBus::device(const QString &serial) const
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    return findLocked(serial);
}

std::vector<std::shared_ptr<SimDevice>> SimBus::devices() const
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    return m_devices;
}

void SimBus::returnDueDevices()
{
    // Uses a snapshot, so returnIfDue runs without this lock held by the loop.
    for (const auto &device : devices())
        device->returnIfDue();
}

std::vector<SimConnectionRef> SimBus::connections() const
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    std::vector<SimConnectionRef> result;
    for (const auto &[id, connection] : m_connections)
        result.push_back(connection);
    return result;
}

SimConnectionRef SimBus::connection(uint64_t id) const
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    auto it = m_connections.find(id);
    return it == m_connections.end() ? nullptr : it->second;
}

int SimBus::subscribe(Listener listener, std::vector<SimConnectionRef> *present)
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    const int token = m_nextToken++;
    // Recording the current last sequence means the listener gets only events raised after it
    // subscribed, even if their delayed delivery is still pending. Connections that existed before
    // are handed back through present instead.
    m_listeners.emplace(token, Subscription{std::move(listener), m_lastEvent});
    if (present) {
        present->clear();
        for (const auto &[id, connection] : m_connections)
            present->push_back(connection);
    }
    return token;
}

int SimBus::subscribe(Listener listener, const PresentHandler &present)
{
    // The lock is held while present runs, and every delivery also takes m_mutex, so no event
    // reaches the new listener before present has seen the snapshot.
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    std::vector<SimConnectionRef> connections;
    const int token = subscribe(std::move(listener), &connections);
    if (present)
        present(connections);
    return token;
}

void SimBus::unsubscribe(int token)
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    m_listeners.erase(token);
}

bool SimBus::isPlugged(const std::shared_ptr<SimDevice> &device) const
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    return std::find(m_devices.begin(), m_devices.end(), device) != m_devices.end();
}

void SimBus::emitEvent(const SimBusEvent &event)
{
    // Every shown caller holds m_mutex, so sequences follow the order in which events were raised.
    const uint64_t sequence = ++m_lastEvent;
    if (!SimChaos::enabled()) {
        deliverEvent(sequence, event);
        return;
    }
    // Each device's events come in their order, each 0 to the bound later
    // than it was raised (a later draw shorter than an earlier one's rest
    // waits for it): the draws, per device, decide which device's event
    // comes first.
    const SimDevice *device = event.connection->device.get();
    const auto now = std::chrono::steady_clock::now();
    const QString stream = QStringLiteral("bus:") + event.connection->usb.serialNumber.value_or(QString());
    auto due = now + std::chrono::milliseconds(SimChaos::delayMs(stream, SimChaos::kEventBoundMs));
    // For example, an event due at t+30 followed by one raised at t+5 that draws 10 ms is held to
    // t+30 rather than t+15.
    auto &last = m_lastEventDue[device];
    if (last > due)
        due = last;
    last = due;
    // Only entries already in the past are pruned; a new due is never earlier than now, so
    // dropping them cannot reorder anything.
    if (m_lastEventDue.size() > 64)
        std::erase_if(m_lastEventDue, [now](const auto &entry) { return entry.second < now; });
    // The bus's own worker runs it: the bus outlives it (its destruction
    // drops what the worker has not started and waits for what it runs).
    m_scheduler.postAt(due, [this, sequence, event] {
        std::lock_guard<std::recursive_mutex> lock(m_mutex);
        deliverEvent(sequence, event);
    });
}

void SimBus::deliverEvent(uint64_t sequence, const SimBusEvent &event)
{
    for (const auto &[token, subscription] : m_listeners) {
        // Skips listeners that subscribed after this event was raised.
        if (subscription.since < sequence)
            subscription.listener(event);
    }
}

SimConnectionRef SimBus::describe(const std::shared_ptr<SimDevice> &device, uint64_t id)
{
    auto c = std::make_shared<SimConnection>();
    c->device = device;
    c->id = id;
    c->mode = device->mode();
    const SimConfiguration config = device->configuration();
    const QString serial = device->serialNumber();
    const QString product = device->productName();
    const QString manufacturer = device->manufacturer();
    const uint32_t location = m_locations[device.get()];
    const uint8_t address = m_nextAddress;
    // Addresses cycle 1 to 127: 126 becomes 127, and 127 becomes 1.
    m_nextAddress = uint8_t(m_nextAddress % 127 + 1);

    platform::UsbDeviceInfo &usb = c->usb;
    usb.vendorId = device->vendorId();
    usb.productId = device->productId();
    usb.bcdDevice = device->bcdDevice();
    usb.busNumber = 1;
    usb.deviceAddress = address;
    usb.locationId = location;
    usb.serialNumber = serial;
    usb.usbSerialNumber = serial;
    usb.productName = product;
    usb.vendorName = manufacturer;
    usb.interfaces = config.interfaces;
    usb.configurationDescriptor = config.bytes;
    usb.path = QStringLiteral("sim:usb:1-%1").arg(address);

    auto hid = [&](uint32_t usagePage, int index) {
        platform::HidIdentity identity;
        identity.vendorId = usb.vendorId;
        identity.productId = usb.productId;
        identity.versionNumber = usb.bcdDevice;
        identity.locationId = location;
        identity.primaryUsagePage = usagePage;
        identity.manufacturer = manufacturer;
        identity.product = product;
        identity.serialNumber = serial;
        identity.path = QStringLiteral("sim:hid:%1:%2").arg(serial).arg(index);
        return identity;
    };
    // HID interfaces are listed only in Run mode, and only for layout slots that are not negative,
    // with indexes 0 and 1 in their paths.
    if (c->mode == Mode::Run) {
        if (config.layout.hid >= 0)
            c->hid.push_back(hid(kProtocolUsagePage, 0));
        if (config.layout.secondHid >= 0)
            c->hid.push_back(hid(kSecondUsagePage, 1));
    }
    return c;
}

void SimBus::deviceArrives(const std::shared_ptr<SimDevice> &device)
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    // No Arrived is raised for a device that was unplugged or is already present, and each arrival
    // gets a new connection id.
    if (std::find(m_devices.begin(), m_devices.end(), device) == m_devices.end())
        return;   // unplugged while away
    if (device->isPresent())
        return;
    const uint64_t id = m_nextConnection++;
    device->enteredBus(id);
    SimConnectionRef connection = describe(device, id);
    m_connections[id] = connection;
    SimBusEvent event;
    event.kind = SimBusEvent::Arrived;
    event.connection = connection;
    emitEvent(event);
}

void SimBus::deviceLeaves(const std::shared_ptr<SimDevice> &device)
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    const uint64_t id = device->connection();
    // leftBus runs even when no connection is recorded, but Removed is raised only for a recorded
    // connection.
    device->leftBus();
    auto it = m_connections.find(id);
    if (it == m_connections.end())
        return;
    SimBusEvent event;
    event.kind = SimBusEvent::Removed;
    event.connection = it->second;
    m_connections.erase(it);
    emitEvent(event);
}

void SimBus::inputReport(const std::shared_ptr<SimDevice> &device, int hidInterface,
                         const QByteArray &report)
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    auto it = m_connections.find(device->connection());
    // Reports from a device that is not connected are dropped silently. So are reports on an
    // interface it lacks; a negative index becomes huge through the size_t cast and is dropped
    // too.
    if (it == m_connections.end() || size_t(hidInterface) >= it->second->hid.size())
        return;
    SimBusEvent event;
    event.kind = SimBusEvent::InputReport;
    event.connection = it->second;
    event.hidInterface = hidInterface;
    event.report = report;
    emitEvent(event);
}

} // namespace sim
