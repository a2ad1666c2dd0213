/*
 * Simulates one USB HID device on a SimBus. It answers descriptor and HID report control requests,
 * assembles requests written as short feature reports, passes each complete request to a request
 * handler, and queues the encoded reply as frames that the host reads back as feature reports.
 * State lives behind m_mutex, and entry points check the connection id, which enteredBus sets and
 * leftBus zeroes, so work meant for an earlier stay on the bus is dropped. Delays go through the
 * bus scheduler, scaled by platform::scaledMs. SimFaults injects errors at chosen frames, reads,
 * heads and timings, while reenumerate and usbReset make the device leave and return, possibly in
 * another mode.
 */
#include "sim/SimDevice.h"

#include "sim/SimBus.h"
#include "sim/SimFamily.h"

#include "log/log.h"
#include "platform/TimeScale.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>
#include <utility>

namespace sim {

namespace {

// Cap on m_received: past it the oldest complete request is erased, so only the latest 256 are
// kept.
constexpr size_t kReceivedKept = 256;
// After a port reset in DFU mode the device is back in run mode after this.
constexpr int kResetReturnMs = 500;

// Encodes one JSON value by wrapping it in a one-element array and cutting off the first and last
// byte. For example, the number 5 gives [5] and then 5, and a string comes out quoted and escaped.
QByteArray jsonValueText(const QJsonValue &value)
{
    QByteArray text = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
    return text.mid(1, text.size() - 2);
}

} // namespace

SimDevice::SimDevice(std::weak_ptr<SimBus> bus, SimDeviceConfig config)
    : m_bus(std::move(bus))
    , m_config(std::move(config))
{
    // A config that leaves version or device name empty still reports the family's defaults.
    const FamilyInfo &info = familyInfo(m_config.family);
    if (m_config.firmwareVersion.isEmpty())
        m_config.firmwareVersion = QLatin1String(info.defaultVersion);
    if (m_config.deviceName.isEmpty())
        m_config.deviceName = QLatin1String(info.defaultDeviceName);
}

SimDevice::~SimDevice() = default;

Family SimDevice::family() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_config.family;
}

Mode SimDevice::mode() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_config.mode;
}

QString SimDevice::serialNumber() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_config.serial;
}

QString SimDevice::firmwareVersion() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_config.firmwareVersion;
}

void SimDevice::setFirmwareVersion(const QString &version)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_config.firmwareVersion = version;
}

QString SimDevice::deviceName() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_config.deviceName;
}

void SimDevice::setDeviceName(const QString &name)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_config.deviceName = name;
}

QString SimDevice::productName() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Both the DFU suffix here and productId follow the current mode, so a device that
    // re-enumerates in another mode shows another identity.
    QString name = QLatin1String(familyInfo(m_config.family).productName);
    if (m_config.mode == Mode::Dfu)
        name += QStringLiteral(" DFU");
    return name;
}

QString SimDevice::manufacturer() const
{
    // family() takes the lock itself, so none is held here.
    return QLatin1String(familyInfo(family()).manufacturer);
}

uint16_t SimDevice::productId() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const FamilyInfo &info = familyInfo(m_config.family);
    return m_config.mode == Mode::Dfu ? info.dfuProductId : info.runProductId;
}

uint16_t SimDevice::bcdDevice() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Only this family reports its firmware version in the descriptor; the others report a fixed
    // value.
    if (m_config.family == Family::Pirok)
        return versionToBcd(m_config.firmwareVersion);
    return 0x0100;
}

void SimDevice::runLater(int delayMs, std::function<void()> task)
{
    runLaterFrom(std::chrono::steady_clock::now(), delayMs, std::move(task));
}

void SimDevice::runLaterFrom(std::chrono::steady_clock::time_point from, int delayMs, std::function<void()> task)
{
    // The delay is scaled and clamped at zero, and it counts from 'from' rather than from the time
    // of posting. If the bus is gone, the task is dropped.
    const auto due = from + std::chrono::milliseconds(std::max(0, platform::scaledMs(delayMs)));
    auto bus = m_bus.lock();
    if (!bus)
        return;
    // Work a request left behind (an event raised after the reply, say) does
    // not outlive the device: it runs only while the device exists, and keeps
    // it while it runs.
    std::weak_ptr<SimDevice> weak = weak_from_this();
    if (weak.expired()) {   // not owned by a shared pointer (a test's own device)
        bus->scheduler().postAt(due, std::move(task));
        return;
    }
    bus->scheduler().postAt(due, [weak, task = std::move(task)] {
        if (auto device = weak.lock())
            task();
    });
}

namespace {
// The after-reply work registered by the request handler running on this
// thread, and the device it runs for.
thread_local const void *collectingDevice = nullptr;
// Both are set only for the duration of a request handler call in handleRequest, so runAfterReply
// can tell whether it runs inside that call.
thread_local std::vector<std::pair<int, std::function<void()>>> *collectingWork = nullptr;
} // namespace

void SimDevice::runAfterReply(int delayMs, std::function<void()> task)
{
    // Inside this device's handler call, the work waits until the reply has been read. Elsewhere,
    // including inside a handler of another device on this thread, it is timed from now.
    if (collectingDevice == this && collectingWork) {
        collectingWork->emplace_back(delayMs, std::move(task));
        return;
    }
    runLater(delayMs, std::move(task));
}

void SimDevice::replyLater(const QJsonObject &head, int delayMs,
                           std::function<std::optional<SimReply>()> answer)
{
    uint64_t connection;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // The connection is taken now. If the device leaves and returns before the delay ends,
        // queueReply finds a different connection and drops the reply.
        connection = m_connection;
    }
    std::weak_ptr<SimDevice> weak = shared_from_this();
    runLater(delayMs, [weak, connection, head, answer = std::move(answer)] {
        auto device = weak.lock();
        if (!device)
            return;
        // An answer of nullopt sends nothing, and a reply sent this way carries no after-read
        // work.
        if (const std::optional<SimReply> reply = answer())
            device->deliverReply(connection, head, *reply, {});
    });
}

void SimDevice::releaseAfterRead(std::vector<AfterReply> &afterRead)
{
    // Due times from one clock reading: work asked for 30 ms and then 10 ms
    // after the reply runs in that order however long this loop takes.
    const auto now = std::chrono::steady_clock::now();
    for (AfterReply &work : afterRead)
        runLaterFrom(now, work.delayMs, std::move(work.task));
    afterRead.clear();
}

void SimDevice::setRequestHandler(std::shared_ptr<SimRequestHandler> handler)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_requestHandler = std::move(handler);
}

std::shared_ptr<SimRequestHandler> SimDevice::requestHandler() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_requestHandler;
}

void SimDevice::addControlHandler(std::shared_ptr<SimControlHandler> handler)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Null handlers are ignored. The same handler can be added twice, and std::erase in
    // removeControlHandler removes every copy.
    if (handler)
        m_controlHandlers.push_back(std::move(handler));
}

void SimDevice::removeControlHandler(const std::shared_ptr<SimControlHandler> &handler)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    std::erase(m_controlHandlers, handler);
}

std::vector<std::shared_ptr<SimControlHandler>> SimDevice::controlHandlers() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Returned as a copy, so callers invoke handlers without holding m_mutex, and a handler may
    // add or remove handlers meanwhile.
    return m_controlHandlers;
}

SimFaults SimDevice::faults() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_faults;
}

void SimDevice::setFaults(const SimFaults &faults)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_faults = faults;
}

void SimDevice::clearFaults()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_faults = SimFaults();
}

SimDfuFunctional SimDevice::dfuFunctional() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_config.dfu;
}

void SimDevice::setDfuFunctional(const SimDfuFunctional &dfu)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_config.dfu = dfu;
}

SimUvcLayout SimDevice::uvcLayout() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_config.uvc;
}

void SimDevice::setUvcLayout(const SimUvcLayout &uvc)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_config.uvc = uvc;
}

bool SimDevice::isPresent() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_connection != 0;
}

int SimDevice::departuresHandedOn() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_departuresHandedOn;
}

bool SimDevice::waitForDeparturesHandedOn(int count, std::chrono::milliseconds bound) const
{
    std::unique_lock<std::mutex> lock(m_mutex);
    // The count runs since construction and is never reset here. Returns false if the bound passes
    // first; for example, after two departures, a wait for 3 blocks until a third arrives or the
    // bound ends.
    return m_departureHandedOn.wait_for(lock, bound, [&] { return m_departuresHandedOn >= count; });
}

void SimDevice::departureHandedOn()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        ++m_departuresHandedOn;
    }
    // Notified after the lock is released, so a woken waiter can take it at once.
    m_departureHandedOn.notify_all();
}

uint64_t SimDevice::connection() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_connection;
}

bool SimDevice::isConnection(uint64_t connection) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Zero means off the bus, so it never matches, not even when m_connection is zero.
    return connection != 0 && connection == m_connection;
}

QByteArray SimDevice::deviceDescriptor() const
{
    return buildDeviceDescriptor(kVendorId, productId(), bcdDevice());
}

SimConfiguration SimDevice::configuration() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return buildConfiguration(m_config.family, m_config.mode, m_config.dfu, m_config.uvc);
}

QByteArray SimDevice::stringDescriptor(uint8_t index) const
{
    switch (index) {
    case 0:
        // Index 0 is the USB list of language ids.
        return buildLanguageDescriptor();
    case kStringManufacturer:
        return buildStringDescriptor(manufacturer());
    case kStringProduct:
        return buildStringDescriptor(productName());
    case kStringSerial:
        return buildStringDescriptor(serialNumber());
    case kStringVersion:
    case kStringDeviceName: {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Families without version strings return empty, which usbControl turns into a stall.
        if (!familyInfo(m_config.family).hasVersionStrings)
            return QByteArray();
        return buildStringDescriptor(index == kStringVersion ? m_config.firmwareVersion
                                                             : m_config.deviceName);
    }
    default:
        return QByteArray();
    }
}

bool SimDevice::hasInterface(uint64_t connection, int number) const
{
    if (!isConnection(connection))
        return false;
    // The configuration is rebuilt on each call, so the interfaces follow the current mode and
    // layout.
    for (const auto &iface : configuration().interfaces) {
        if (iface.number == number)
            return true;
    }
    return false;
}

std::vector<SimReceivedRequest> SimDevice::receivedRequests() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_received;
}

void SimDevice::clearReceivedRequests()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_received.clear();
    m_malformed = 0;
}

int SimDevice::malformedRequests() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_malformed;
}

size_t SimDevice::pendingReplyFrames() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    size_t n = 0;
    // Counts frames of queued replies only; replies still waiting in m_delayed are not counted.
    for (const Reply &r : m_replies)
        n += r.frames.size();
    return n;
}

void SimDevice::discardPartialReplies()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    for (Reply &reply : m_replies) {
        // A reply the host has started reading is dropped whole and its after-read work released.
        // Replies not read at all stay queued.
        if (reply.served > 0)
            releaseAfterRead(reply.afterRead);
    }
    std::erase_if(m_replies, [](const Reply &reply) { return reply.served > 0; });
}

void SimDevice::enteredBus(uint64_t connection)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_connection = connection;
    // A fresh connection starts with no ordering floor, so its first reply is not pushed behind a
    // due time from the old connection.
    m_lastReplyDue.reset();
    // A reply held for a release goes with the bus it was meant for, so that
    // it holds back no reply of this one.
    std::erase_if(m_delayed, [](const Delayed &reply) {
        return reply.due == std::chrono::steady_clock::time_point::max();
    });
}

void SimDevice::leftBus()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_connection = 0;
    // Queued replies are dropped without releasing their after-read work, and a half-assembled
    // request is forgotten. Delayed replies stay in m_delayed until queueReply drops them on the
    // connection check.
    m_replies.clear();
    m_idleReadOwed = 0;
    m_assembler.reset();
    m_requestFrame = 0;
}

void SimDevice::reenumerate(Mode mode, int delayMs)
{
    auto bus = m_bus.lock();
    if (!bus)
        return;
    const int delay = platform::scaledMs(delayMs);
    uint64_t ticket;
    bool stayAway;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Each call takes a new ticket. A return scheduled by an earlier call carries an older
        // ticket, and comeBackLocked ignores it.
        ticket = ++m_returnTicket;
        stayAway = m_faults.stayAway;
        if (stayAway)
            m_pendingReturn.reset();
        else
            m_pendingReturn = PendingReturn{std::chrono::steady_clock::now() + std::chrono::milliseconds(delay),
                                            mode, ticket};
    }
    auto self = shared_from_this();
    bus->deviceLeaves(self);
    if (stayAway)
        return;
    std::weak_ptr<SimDevice> weak = self;
    bus->scheduler().post(delay, [weak, mode, ticket] {
        if (auto device = weak.lock())
            device->comeBack(mode, ticket);
    });
}

void SimDevice::returnIfDue()
{
    // m_returnMutex makes this method and comeBack exclusive, so a scheduled return and a polled
    // one cannot both bring the device onto the bus.
    std::lock_guard<std::mutex> returning(m_returnMutex);
    std::optional<PendingReturn> pending;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_pendingReturn && m_pendingReturn->due <= std::chrono::steady_clock::now())
            pending = m_pendingReturn;
    }
    if (pending)
        comeBackLocked(pending->mode, pending->ticket);
}

void SimDevice::comeBack(Mode mode, uint64_t ticket)
{
    std::lock_guard<std::mutex> returning(m_returnMutex);
    comeBackLocked(mode, ticket);
}

void SimDevice::comeBackLocked(Mode mode, uint64_t ticket)
{
    auto bus = m_bus.lock();
    if (!bus)
        return;
    Mode before;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // A stale ticket, or a device already on the bus, means nothing to do. This makes the
        // second of two racing returns do nothing.
        if (ticket != m_returnTicket || m_connection != 0)
            return;
        m_pendingReturn.reset();
        before = m_config.mode;
        m_config.mode = mode;
    }
    // Handlers are told only when the mode really changes, and they are told before the device
    // arrives on the bus.
    if (before != mode) {
        for (const auto &handler : controlHandlers())
            handler->modeChanged(*this, mode);
    }
    bus->deviceArrives(shared_from_this());
}

void SimDevice::disconnect()
{
    if (auto bus = m_bus.lock())
        bus->unplug(shared_from_this());
}

void SimDevice::raiseInputReport(uint8_t kind, uint16_t code)
{
    auto bus = m_bus.lock();
    if (!bus)
        return;
    // Four bytes: a fixed first byte, the kind, then the code low byte first. For example, code
    // 0x1234 gives 0x34 then 0x12.
    QByteArray report(4, '\0');
    report[0] = char(9);
    report[1] = char(kind);
    report[2] = char(code & 0xFF);
    report[3] = char(code >> 8);
    bus->inputReport(shared_from_this(), 0, report);
}

int SimDevice::hidSetFeatureReport(uint64_t connection, int hidInterface, const uint8_t *data,
                                   size_t length)
{
    std::optional<SimReceivedRequest> complete;
    bool unplugNow = false;
    bool failTaken = false;
    bool stallTaken = false;
    int reportTimeMs = 0;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // The fault delay is read first and slept out without the lock, so other calls on this
        // device are not blocked meanwhile.
        reportTimeMs = m_faults.reportTimeMs;
    }
    // The transfer's time on a slow bus, which the sender waits out.
    if (reportTimeMs > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(reportTimeMs));
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (connection == 0 || connection != m_connection)
            return -ENODEV;
        if (hidInterface != 0)
            return -EPIPE;
        if (!data || length != kShortReportSize || data[0] != kShortReportId)
            return -EINVAL;
        const bool first = data[3] & kFlagFirst;
        // Frame index within the request: a frame flagged first restarts at 0, and any other frame
        // continues from m_requestFrame. Frame faults compare against this index. For example,
        // with setFailAt 1 the second frame returns -EPIPE and the assembler restarts, so the
        // sender must begin again with a first frame.
        const int index = first ? 0 : m_requestFrame;
        // Unplugging is acted on after the lock is released, since disconnect goes through the
        // bus.
        if (m_faults.unplugAtFrame == index) {
            unplugNow = true;
        } else if (m_faults.setFailAt == index) {
            m_assembler.reset();
            m_requestFrame = 0;
            return -EPIPE;
        } else if (m_faults.setNeverSentAt == index) {
            m_assembler.reset();
            m_requestFrame = 0;
            return -ESHUTDOWN;
        } else {
            // These frames are taken normally but reported to the sender as failed.
            failTaken = m_faults.setFailTakenAt == index;
            stallTaken = m_faults.setStallTakenAt == index;
            m_requestFrame = index + 1;
            switch (m_assembler.feed(data, length)) {
            case SimRequestAssembler::Result::Incomplete:
                break;
            case SimRequestAssembler::Result::Complete:
                complete = m_assembler.take();
                m_received.push_back(*complete);
                if (m_received.size() > kReceivedKept)
                    m_received.erase(m_received.begin());
                m_requestFrame = 0;
                break;
            // A stray or malformed frame counts as malformed and restarts frame numbering.
            case SimRequestAssembler::Result::Stray:
            case SimRequestAssembler::Result::Malformed:
                ++m_malformed;
                m_requestFrame = 0;
                break;
            }
        }
    }
    if (unplugNow) {
        disconnect();
        return -ENODEV;
    }
    if (complete)
        handleRequest(*complete);
    // A stall takes precedence over a timeout when both faults hit the same frame.
    return stallTaken ? -EPIPE : failTaken ? -ETIMEDOUT : 0;
}

QByteArray SimDevice::buildHead(const SimReply &reply, const QJsonObject &requestHead,
                                const SimFaults &faults) const
{
    // A raw head from the faults beats one from the reply, and either one replaces the built head
    // entirely.
    if (faults.rawHead)
        return *faults.rawHead;
    if (reply.rawHead)
        return *reply.rawHead;

    QJsonValue msgId = requestHead.value(QStringLiteral("msg_id"));
    // A numeric string id is sent back as a number. For example, "17" becomes 17 while "ab" stays
    // a string, and a missing id becomes 0.
    if (msgId.isString()) {
        bool ok = false;
        const int id = msgId.toString().toInt(&ok);
        if (ok)
            msgId = id;
    }
    // Keys in the order the device writes them.
    std::vector<std::pair<QString, QJsonValue>> keys = {
        {QStringLiteral("status_code"), faults.statusCode.value_or(reply.statusCode)},
        {QStringLiteral("status_string"), faults.statusString.value_or(reply.statusString)},
        {QStringLiteral("msg_id"), msgId.isUndefined() ? QJsonValue(0) : msgId},
        {QStringLiteral("diag_info"), QString()},
    };
    // An override replaces the value of a known key in place, keeping its position; an unknown key
    // is appended. Fault overrides are applied second, so they win over the reply's.
    auto applyOverrides = [&keys](const QJsonObject &overrides) {
        for (auto it = overrides.begin(); it != overrides.end(); ++it) {
            bool found = false;
            for (auto &key : keys) {
                if (key.first == it.key()) {
                    key.second = it.value();
                    found = true;
                }
            }
            if (!found)
                keys.emplace_back(it.key(), it.value());
        }
    };
    applyOverrides(reply.headOverrides);
    applyOverrides(faults.headOverrides);
    // Removals from the reply and from the faults both apply, to built and overridden keys alike.
    QStringList removals = reply.headRemovals + faults.headRemovals;

    // Assembled by hand so the output keeps the order of keys; a QJsonObject would order them by
    // key name.
    QByteArray text = "{";
    bool firstKey = true;
    for (const auto &key : keys) {
        if (removals.contains(key.first))
            continue;
        if (!firstKey)
            text += ',';
        firstKey = false;
        text += jsonValueText(key.first) + ':' + jsonValueText(key.second);
    }
    text += '}';
    return text;
}

void SimDevice::handleRequest(const SimReceivedRequest &request)
{
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(request.head, &error);
    // A head that does not parse is counted as malformed and gets no reply.
    if (error.error != QJsonParseError::NoError || !doc.isObject()) {
        QOVA_LOG(WARNING, HID, "simulated device %s: request head is not a JSON object",
                 qUtf8Printable(serialNumber()));
        std::lock_guard<std::mutex> lock(m_mutex);
        ++m_malformed;
        return;
    }
    const QJsonObject head = doc.object();

    std::shared_ptr<SimRequestHandler> handler;
    uint64_t connection;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        handler = m_requestHandler;
        connection = m_connection;
    }
    SimReply reply;
    std::vector<std::pair<int, std::function<void()>>> collected;
    // Any runAfterReply call that the handler makes for this device on this thread is collected
    // here instead of scheduled.
    collectingDevice = this;
    collectingWork = &collected;
    if (handler) {
        reply = handler->handleRequest(*this, head, request.body, request.dataType);
    } else {
        // With no handler set, the echo handler's default SimReply is sent.
        SimEchoRequestHandler echo;
        reply = echo.handleRequest(*this, head, request.body, request.dataType);
    }
    collectingDevice = nullptr;
    collectingWork = nullptr;
    std::vector<AfterReply> afterRead;
    for (auto &work : collected)
        afterRead.push_back(AfterReply{work.first, std::move(work.second)});

    // Uses the connection read before the handler ran, so a reply is dropped if the device left
    // the bus meanwhile.
    deliverReply(connection, head, reply, std::move(afterRead));
}

void SimDevice::deliverReply(uint64_t connection, const QJsonObject &head, const SimReply &reply,
                             std::vector<AfterReply> afterRead)
{
    SimFaults faults;
    const QString method = head.value(QStringLiteral("type")).toString();
    bool hold = false;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        faults = m_faults;
        // Holding happens once: the matching method and url are cleared, so only the first
        // matching request is held.
        hold = !m_faults.holdMethod.isEmpty() && m_faults.holdMethod == method
            && m_faults.holdUrl == head.value(QStringLiteral("url")).toString();
        if (hold) {
            m_faults.holdMethod.clear();
            m_faults.holdUrl.clear();
        }
    }
    const bool write = method == QLatin1String("PUT");
    // With writesOnly set, requests other than PUT get no faults at all.
    if (faults.writesOnly && !write)
        faults = SimFaults{};
    // With no reply sent, after-read work is timed from now.
    if (reply.silent || faults.noReply) {
        releaseAfterRead(afterRead);
        return;
    }
    SimFrameFaults frameFaults;
    frameFaults.headLength = faults.firstFrameHeadLength;
    frameFaults.bodyLength = faults.firstFrameBodyLength;
    frameFaults.typeAt = faults.frameTypeAt;
    frameFaults.type = faults.frameType;
    std::vector<SimFrame> frames = encodeReply(buildHead(reply, head, faults),
                                               reply.body.value_or(QByteArray()), reply.bodyType,
                                               frameFaults);
    const int delay = reply.delayMs + faults.replyDelayMs;
    // A device answers in the order it was asked: a reply never overtakes
    // one still on its way (a delay cleared meanwhile included).
    const auto now = std::chrono::steady_clock::now();
    // A held reply gets the largest time point and is never posted to the scheduler. It leaves
    // m_delayed only through releaseDelayedReplies, or is dropped by enteredBus.
    auto due = hold ? std::chrono::steady_clock::time_point::max()
                    : now + std::chrono::milliseconds(delay > 0 ? platform::scaledMs(delay) : 0);
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Due times on one connection never go down. For example, a 30 ms reply followed by an
        // immediate one makes the second due at the first's time, so it sits behind it in
        // m_delayed. After a hold, every later reply is held too until the release.
        if (connection == m_connection && m_lastReplyDue && *m_lastReplyDue > due)
            due = *m_lastReplyDue;
        if (connection == m_connection)
            m_lastReplyDue = due;
        if (due > now) {
            // Kept here, not in the scheduler, so that a release can
            // announce it early.
            m_delayed.push_back(Delayed{due, connection, std::move(frames), std::move(afterRead), write});
        }
    }
    if (due <= now) {
        // Due now, so it is queued directly and skips m_delayed.
        queueReply(connection, std::move(frames), std::move(afterRead), write);
        return;
    }
    auto bus = m_bus.lock();
    if (!bus || due == std::chrono::steady_clock::time_point::max())
        return;   // (held until released)
    std::weak_ptr<SimDevice> weak = shared_from_this();
    // The task delivers every entry of m_delayed that is due by the time it runs, which may
    // include replies posted by other calls.
    bus->scheduler().postAt(due, [weak] {
        if (auto device = weak.lock())
            device->deliverDelayed(false);
    });
}

void SimDevice::deliverDelayed(bool release)
{
    std::vector<Delayed> due;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        const auto now = std::chrono::steady_clock::now();
        // Since entries on a connection are in due order, stopping at the first one not yet due
        // keeps later replies behind it. A release takes everything.
        while (!m_delayed.empty() && (release || m_delayed.front().due <= now)) {
            due.push_back(std::move(m_delayed.front()));
            m_delayed.pop_front();
        }
        if (release)
            m_lastReplyDue.reset();
        // m_delayedInHand counts replies taken out of m_delayed but not yet queued while the lock
        // is released for queueReply.
        m_delayedInHand += due.size();
    }
    for (Delayed &reply : due)
        queueReply(reply.connection, std::move(reply.frames), std::move(reply.afterRead), reply.write);
    std::lock_guard<std::mutex> lock(m_mutex);
    m_delayedInHand -= due.size();
}

void SimDevice::releaseDelayedReplies()
{
    deliverDelayed(true);
}

void SimDevice::queueReply(uint64_t connection, std::vector<SimFrame> frames, std::vector<AfterReply> afterRead,
                           bool write)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (connection == 0 || connection != m_connection)
            return;   // the device left the bus meanwhile: so does what it meant to do
        Reply reply;
        reply.frames.assign(std::make_move_iterator(frames.begin()),
                            std::make_move_iterator(frames.end()));
        reply.afterRead = std::move(afterRead);
        reply.write = write;
        // A reply with no frames has nothing to read, so its after-read work starts now.
        if (reply.frames.empty())
            releaseAfterRead(reply.afterRead);
        else
            m_replies.push_back(std::move(reply));
    }
    // Raised after each queued reply, outside the lock, since it goes through the bus.
    raiseInputReport(1, 0);
}

int SimDevice::hidGetFeatureReport(uint64_t connection, int hidInterface, uint8_t reportId,
                                   uint8_t *buffer, size_t length, size_t *actual)
{
    if (actual)
        *actual = 0;
    std::lock_guard<std::mutex> lock(m_mutex);
    if (connection == 0 || connection != m_connection)
        return -ENODEV;
    if (hidInterface != 0 || !buffer || length == 0)
        return -EPIPE;
    // m_idleReadOwed holds the report id of the owed read, or 0 when none is owed.
    if (m_idleReadOwed == reportId) {
        // The read the host's count rule adds after a reply that filled its
        // last chunk exactly: the idle report, all zero (no type, no data).
        m_idleReadOwed = 0;
        const size_t n = std::min(length, reportId == kLongReportId ? kLongReportSize : kShortReportSize);
        std::memset(buffer, 0, n);
        buffer[0] = reportId;
        if (actual)
            *actual = n;
        return 0;
    }
    // Any other read cancels the owed idle read.
    m_idleReadOwed = 0;
    if (m_replies.empty())
        return -EPIPE;   // nothing to read: the device stalls
    Reply &reply = m_replies.front();
    // (The faults as they are when the reply is read.)
    if ((!m_faults.writesOnly || reply.write) && m_faults.readFailAt == reply.served) {
        releaseAfterRead(reply.afterRead);
        m_replies.pop_front();
        return -EIO;
    }
    const SimFrame &frame = reply.frames.front();
    if (frame.reportId != reportId) {
        // The host reads something else than this reply holds: it has given
        // the reply up, and so does the device.
        releaseAfterRead(reply.afterRead);
        m_replies.pop_front();
        return -EPIPE;
    }
    // A buffer smaller than the frame gets only the frame's start; the rest is lost, because the
    // frame is removed below.
    const size_t n = std::min(length, size_t(frame.bytes.size()));
    std::memcpy(buffer, frame.bytes.constData(), n);
    if (actual)
        *actual = n;
    if (frame.idleReadAfter)
        m_idleReadOwed = reportId;
    reply.frames.pop_front();
    ++reply.served;
    // Reading the last frame releases the after-read work, with its delays counted from now.
    if (reply.frames.empty()) {
        releaseAfterRead(reply.afterRead);
        m_replies.pop_front();
    }
    return 0;
}

platform::UsbError SimDevice::usbControl(uint64_t connection, const platform::UsbSetup &setup,
                                         uint8_t *data, int *transferred)
{
    int dummy = 0;
    if (!transferred)
        transferred = &dummy;
    *transferred = 0;
    if (!isConnection(connection))
        return platform::UsbError::NoDevice;

    auto answer = [&](const QByteArray &bytes) {
        if (bytes.isEmpty())
            return platform::UsbError::Stall;
        // Answers are cut to wLength, and nothing is copied when there is no data buffer. An empty
        // answer stalls, which is how unknown string indexes and configuration indexes other than
        // 0 are refused.
        const int n = std::min<int>(setup.wLength, int(bytes.size()));
        if (n > 0 && data)
            std::memcpy(data, bytes.constData(), size_t(n));
        *transferred = data ? n : 0;
        return platform::UsbError::None;
    };

    // Standard USB GET_DESCRIPTOR from device to host: the descriptor type is in the high byte of
    // wValue and the index in the low byte.
    if (setup.bRequest == 6 && setup.bmRequestType == 0x80) {
        const uint8_t type = uint8_t(setup.wValue >> 8);
        const uint8_t index = uint8_t(setup.wValue & 0xFF);
        switch (type) {
        case 1:
            return answer(deviceDescriptor());
        case 2:
            return answer(index == 0 ? configuration().bytes : QByteArray());
        case 3:
            return answer(stringDescriptor(index));
        default:
            return platform::UsbError::Stall;
        }
    }
    // Interface-directed GET_DESCRIPTOR for a HID report descriptor. wIndex names the interface,
    // and a negative secondHid means there is no second HID interface.
    if (setup.bRequest == 6 && setup.bmRequestType == 0x81 && (setup.wValue >> 8) == 0x22) {
        const SimConfiguration config = configuration();
        if (setup.wIndex == config.layout.hid)
            return answer(hidReportDescriptor(false));
        if (config.layout.secondHid >= 0 && setup.wIndex == config.layout.secondHid)
            return answer(hidReportDescriptor(true));
        return platform::UsbError::Stall;
    }
    // The first handler to return a value decides the outcome; if none does, the request stalls.
    for (const auto &handler : controlHandlers()) {
        if (auto result = handler->handleControl(*this, setup, data, transferred))
            return *result;
    }
    return platform::UsbError::Stall;
}

platform::UsbError SimDevice::usbReset(uint64_t connection)
{
    if (!isConnection(connection))
        return platform::UsbError::NoDevice;
    // Every handler may refuse before any handler is asked to handle the reset, and the first
    // refusal is returned.
    for (const auto &handler : controlHandlers()) {
        if (auto refused = handler->refuseReset(*this))
            return *refused;
    }
    for (const auto &handler : controlHandlers()) {
        if (handler->handleReset(*this))
            return platform::UsbError::None;
    }
    // A reset that no handler took brings a DFU-mode device back in run mode; in run mode it
    // changes nothing.
    if (mode() == Mode::Dfu)
        reenumerate(Mode::Run, kResetReturnMs);
    return platform::UsbError::None;
}

SimReply SimEchoRequestHandler::handleRequest(SimDeviceHost &, const QJsonObject &, const QByteArray &,
                                              int)
{
    // Returns a default reply whatever the request.
    return SimReply();
}

} // namespace sim
