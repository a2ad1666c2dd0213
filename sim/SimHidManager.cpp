/*
 * Turns the simulated bus's events into the HID arrivals, removals and input reports that a
 * platform HID manager reports. Each HID interface of a connection that passes the matching filter
 * becomes one SimHidDevice, kept under its connection id and interface index. Every callback is
 * posted through the SimDelivery of the thread that called open, so it runs there. Posted work
 * holds the shared State only weakly, so once the state is gone that work finds nothing to call.
 * close drops the delivery and every known device.
 */
#include "sim/SimHidManager.h"

#include "sim/SimBus.h"
#include "sim/SimDelivery.h"
#include "sim/SimDevice.h"
#include "sim/SimHidDevice.h"

#include <map>

namespace sim {

// Shared by the bus subscription and the posted tasks. mutex guards every field except weakSelf,
// which the constructor sets once.
struct SimHidManager::State {
    std::mutex mutex;
    std::vector<platform::HidMatch> matches;
    DeviceCallback matched;
    DeviceCallback removed;
    std::shared_ptr<SimDelivery> delivery;
    std::map<std::pair<uint64_t, int>, std::shared_ptr<SimHidDevice>> devices;

    // The caller holds mutex. An empty filter takes every interface; otherwise both vendor and
    // product id must equal those of one entry.
    bool matches_(const platform::HidIdentity &identity)
    {
        if (matches.empty())
            return true;
        for (const auto &m : matches) {
            if (m.vendorId == identity.vendorId && m.productId == identity.productId)
                return true;
        }
        return false;
    }

    void post(const std::shared_ptr<SimHidDevice> &device, bool arrival)
    {
        std::shared_ptr<SimDelivery> d;
        {
            std::lock_guard<std::mutex> lock(mutex);
            d = delivery;
        }
        if (!d)
            return;
        // The task holds the state weakly and the device strongly. The device therefore lives
        // until the task runs, and a destroyed state turns the task into nothing.
        d->post([weak = weakSelf, device, arrival] {
            auto self = weak.lock();
            if (!self)
                return;
            DeviceCallback callback;
            {
                std::lock_guard<std::mutex> lock(self->mutex);
                // The callback is read when the task runs, not when it is posted, and it is called
                // outside the lock.
                callback = arrival ? self->matched : self->removed;
            }
            if (callback)
                callback(device);
            // Counted only after the removal callback has run; waitForDeparturesHandedOn waits on
            // this count.
            if (!arrival)
                device->device()->departureHandedOn();
        });
    }

    void arrived(const SimConnectionRef &connection)
    {
        // The index i becomes both the key's second half and the SimHidDevice's interface number.
        // An interface that fails the filter gets no entry, so later reports for it are ignored.
        for (size_t i = 0; i < connection->hid.size(); ++i) {
            std::shared_ptr<SimHidDevice> device;
            {
                std::lock_guard<std::mutex> lock(mutex);
                if (!matches_(connection->hid[i]))
                    continue;
                device = std::make_shared<SimHidDevice>(connection->device, connection->id, int(i),
                                                        connection->hid[i]);
                devices[{connection->id, int(i)}] = device;
            }
            post(device, true);
        }
    }

    void onEvent(const SimBusEvent &event)
    {
        switch (event.kind) {
        case SimBusEvent::Arrived:
            arrived(event.connection);
            break;
        case SimBusEvent::Removed: {
            std::vector<std::shared_ptr<SimHidDevice>> gone;
            {
                std::lock_guard<std::mutex> lock(mutex);
                // Every interface of the departed connection is dropped. Their departures are
                // posted only after the lock is let go, because post takes the same mutex.
                for (auto it = devices.begin(); it != devices.end();) {
                    if (it->first.first == event.connection->id) {
                        gone.push_back(it->second);
                        it = devices.erase(it);
                    } else {
                        ++it;
                    }
                }
            }
            for (const auto &device : gone)
                post(device, false);
            break;
        }
        case SimBusEvent::InputReport: {
            std::shared_ptr<SimHidDevice> device;
            std::shared_ptr<SimDelivery> d;
            {
                std::lock_guard<std::mutex> lock(mutex);
                // A report for an interface that was never matched, or has already been removed,
                // is dropped.
                auto it = devices.find({event.connection->id, event.hidInterface});
                if (it == devices.end())
                    return;
                device = it->second;
                d = delivery;
            }
            if (d) {
                const QByteArray report = event.report;
                d->post([device, report] { device->deliverInputReport(report); });
            }
            break;
        }
        }
    }

    std::weak_ptr<State> weakSelf;
};

SimHidManager::SimHidManager(std::shared_ptr<SimBus> bus)
    : m_bus(std::move(bus))
    , m_state(std::make_shared<State>())
{
    m_state->weakSelf = m_state;
}

SimHidManager::~SimHidManager()
{
    close();
}

void SimHidManager::setDeviceMatching(std::vector<platform::HidMatch> matches)
{
    std::lock_guard<std::mutex> lock(m_state->mutex);
    m_state->matches = std::move(matches);
}

void SimHidManager::setCallbacks(DeviceCallback matched, DeviceCallback removed)
{
    std::lock_guard<std::mutex> lock(m_state->mutex);
    m_state->matched = std::move(matched);
    m_state->removed = std::move(removed);
}

int SimHidManager::open()
{
    // A second open keeps the first subscription and delivery.
    if (m_token)
        return 0;
    {
        std::lock_guard<std::mutex> lock(m_state->mutex);
        // From now on, callbacks run on the thread that opened the manager.
        m_state->delivery = SimDelivery::forCurrentThread();
        m_state->devices.clear();
    }
    std::weak_ptr<State> weak = m_state;
    m_token = m_bus->subscribe(
        [weak](const SimBusEvent &event) {
            if (auto state = weak.lock())
                state->onEvent(event);
        },
        [this](const std::vector<SimConnectionRef> &present) {
            // The connections already on the bus are reported as arrivals, just like new ones.
            for (const auto &connection : present)
                m_state->arrived(connection);
        });
    return 0;
}

void SimHidManager::close()
{
    if (!m_token)
        return;
    m_bus->unsubscribe(m_token);
    m_token = 0;
    std::shared_ptr<SimDelivery> delivery;
    {
        std::lock_guard<std::mutex> lock(m_state->mutex);
        delivery = std::move(m_state->delivery);
        m_state->devices.clear();
    }
    if (delivery)
        delivery->close();
}

} // namespace sim
