/*
 * Sets up one simulated device of a chosen family for the catalogue tests, plus the tools to wait
 * for and collect its answers. SimulatedFamilyDevice plugs a device into a fresh simulated bus,
 * attaches the family's request handler and opens a HID manager through the simulated backend. It
 * keeps the interface on kProtocolUsagePage, then builds a device model around it and the family
 * object over that model. Outcome gathers what one request's callbacks deliver, and waitUntil runs
 * the event loop while a test waits for them.
 */
#pragma once
// A simulated Orbrin or Vasko device on its own bus, reached the way the
// application reaches it: a HID manager over the simulated backend reports
// the protocol interface, and a family object is made from a device model
// that holds it.

#include "QOVABaseUSBDevice.h"
#include "QOVADeviceModel.h"
#include "QOVAOrbrinDevice.h"
#include "QOVAVaskoDevice.h"
#include "sim/SimBackend.h"
#include "sim/SimBus.h"
#include "sim/SimDevice.h"
#include "sim/catalogue/SimOrbrinRequestHandler.h"
#include "sim/catalogue/SimVaskoRequestHandler.h"

#include "PostedEvents.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QJsonDocument>
#include <QThread>

#include <functional>
#include <memory>
#include <mutex>
#include <ostream>
#include <optional>

// Readable failure output.
inline void PrintTo(const QJsonObject &object, std::ostream *os)
{
    *os << QJsonDocument(object).toJson(QJsonDocument::Compact).constData();
}

namespace sim {
// Any family other than Orbrin or Vasko prints as "Pirok", so gtest failure output names the
// parameter in words.
inline void PrintTo(Family family, std::ostream *os)
{
    *os << (family == Family::Orbrin ? "Orbrin" : family == Family::Vasko ? "Vasko" : "Pirok");
}
} // namespace sim

namespace cataloguetest {

// Returns true at once when pred already holds, before any event is processed. Otherwise it
// alternates up to 5 ms of event processing with a 1 ms sleep, and returns false once limitMs
// (8000 by default) has passed with pred still false.
inline bool waitUntil(const std::function<bool()> &pred, int limitMs = 8000)
{
    QDeadlineTimer deadline(limitMs);
    while (!pred()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::msleep(1);
    }
    return true;
}

using testsupport::runPostedEvents;

// What one request's callbacks received.
struct Outcome {
    // Counts every callback of all three kinds together, so a test can tell one callback from none
    // or from two, such as a success followed by a failure.
    int calls = 0;
    std::optional<QString> failure;
    std::optional<QString> success;
    std::optional<QOVAReplyObject> completion;

    // Each block captures this, so the Outcome must outlive any callback of the request it was
    // handed to.
    QOVAFailureBlock failureBlock()
    {
        return [this](const QOVAFailure &text) { ++calls, failure = text.text(); };
    }
    QOVASuccessBlock successBlock()
    {
        return [this](const QString &text) { ++calls, success = text; };
    }
    QOVACompletionBlock completionBlock()
    {
        return [this](const QOVAReplyObject &object) { ++calls, completion = object; };
    }
    // Null when no completion came or when it held something other than a model, raw bytes for
    // instance.
    QOVAModelRef model() const
    {
        if (!completion || !std::holds_alternative<QOVAModelRef>(*completion))
            return nullptr;
        return std::get<QOVAModelRef>(*completion);
    }
    // Empty when no completion came or when it held a model; an empty byte array that did come is
    // returned as it is.
    std::optional<QByteArray> bytes() const
    {
        if (!completion || !std::holds_alternative<QByteArray>(*completion))
            return std::nullopt;
        return std::get<QByteArray>(*completion);
    }
};

constexpr uint32_t kProtocolUsagePage = 0xFFA0;

class SimulatedFamilyDevice {
public:
    explicit SimulatedFamilyDevice(sim::Family family, const QString &firmware = QString(),
                                   bool dfuModel = false)
    {
        bus = sim::SimBus::create();
        sim::SimDeviceConfig config;
        config.family = family;
        config.serial = family == sim::Family::Orbrin ? QStringLiteral("OR30000001")
                                                      : QStringLiteral("VS30000002.01");
        config.firmwareVersion = firmware;
        device = bus->plug(config);
        // Any family other than Orbrin gets the Vasko handler.
        if (family == sim::Family::Orbrin)
            handler = std::make_shared<sim::SimOrbrinRequestHandler>();
        else
            handler = std::make_shared<sim::SimVaskoRequestHandler>();
        device->setRequestHandler(handler);

        backend = std::make_unique<sim::SimBackend>(bus);
        manager = backend->createHidManager();
        manager->setDeviceMatching({{sim::kVendorId, sim::runProductId(family)}});
        // hid is written under mutex here and read under it by the wait below. Interfaces on other
        // usage pages are skipped, a later match replaces an earlier one, and removals are
        // ignored.
        manager->setCallbacks(
            [this](const platform::HidDeviceRef &d) {
                if (d->identity().primaryUsagePage != kProtocolUsagePage)
                    return;
                std::lock_guard<std::mutex> lock(mutex);
                hid = d;
            },
            [](const platform::HidDeviceRef &) {});
        manager->open();
        // The result is not checked here. If no interface shows within 8000 ms, hid stays null,
        // the model gets a null device ref and ready() reports false, which callers assert.
        waitUntil([this] {
            std::lock_guard<std::mutex> lock(mutex);
            return hid != nullptr;
        });

        model = std::make_shared<QOVADeviceModel>();
        model->setProductVID(QStringLiteral("1d5c"));
        // Four lowercase hex digits, zero-padded: a product id of 0x2a gives "002a".
        model->setProductPID(QString::asprintf("%04x", sim::runProductId(family)));
        model->setProductseriaNumber(config.serial);
        model->setDeviceRef(hid);
        model->setDfuDevice(dfuModel);
        if (family == sim::Family::Orbrin)
            object = std::make_shared<QOVAOrbrinDevice>(model);
        else
            object = std::make_shared<QOVAVaskoDevice>(model);
    }

    // The family object goes while the manager is still open. The members then go in reverse
    // declaration order, so manager and backend go before the handler, device and bus.
    ~SimulatedFamilyDevice()
    {
        object.reset();
        manager->close();
    }

    bool ready() const { return hid != nullptr; }

    std::shared_ptr<sim::SimBus> bus;
    std::shared_ptr<sim::SimDevice> device;
    std::shared_ptr<sim::SimCatalogueRequestHandler> handler;
    std::unique_ptr<sim::SimBackend> backend;
    std::unique_ptr<platform::HidManager> manager;
    std::mutex mutex;
    platform::HidDeviceRef hid;
    QOVADeviceModelRef model;
    std::shared_ptr<QOVABaseUSBDevice> object;
};

} // namespace cataloguetest
