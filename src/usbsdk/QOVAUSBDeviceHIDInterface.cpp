#include "QOVAUSBDeviceHIDInterface.h"

#include "CacheModel.h"
#include "QOVADeadlineTimer.h"
#include "QOVAPendingRequests.h"
#include "QOVAReplyBounds.h"
#include "QOVAError.h"
#include "QOVADeviceNotifications.h"
#include "QOVANotificationCenter.h"
#include "StatusModel.h"
#include "discovery/QOVADiscoveryRules.h"
#include "hid/QOVAHIDFrames.h"
#include "hid/QOVAHIDReplyReader.h"
#include "hidutil/IOHIDDevice_.h"
#include "log/log.h"
#include "platform/ThreadHop.h"
#include "platform/TimeScale.h"
#include "util/QOVABlockTimer.h"
#include "util/QOVACompactJson.h"
#include "util/QOVADataEnhancement.h"

#include <QCoreApplication>
#include <QFile>
#include <QHash>
#include <QJsonDocument>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

using namespace QOVAHIDFrames;

namespace {

using Clock = QOVAPendingRequests::Clock;

// A reply as the reading thread hands it to the main thread, decoded there
// once: the head's bytes (none when unreadable or not UTF-8) and the body's
// (none when the reply declares none); the head decoded into its status; and,
// for a successful reply to a request that waits for a payload model, the
// body decoded into the model its entry named at the time.
struct Reply {
    std::optional<QByteArray> head;
    std::optional<QByteArray> body;
    std::shared_ptr<const StatusModel> status;
    QString statusError;
    QString key;  // the status's message id, as the tables are keyed
    QString modelClass;  // empty when the body was not decoded
    QOVAModelRef model;
    QString modelError;
    // A reply was there: its first report was read.
    bool read = false;
};

// The head decoded into its status model; the text is read as UTF-8 the way
// QString::fromUtf8 reads it (a leading byte-order mark is dropped).
std::shared_ptr<const StatusModel> decodeHead(const QByteArray &head, QString *error)
{
    QByteArray text = head;
    if (text.startsWith("\xEF\xBB\xBF"))
        text.remove(0, 3);
    return qova_model_cast<StatusModel>(
        QOVAModelRegistry::modelFromJSONData(StatusModel::staticClassName(), text, error));
}

bool isPayloadModelClass(const QString &className)
{
    return !className.isEmpty() && className != QLatin1String("NSData");
}

} // namespace

struct QOVAUSBDeviceHIDInterface::Impl : std::enable_shared_from_this<Impl> {
    platform::UsbDeviceRef deviceInterface;
    platform::HidDeviceRef deviceRef;

    // Feature transfers of this device, one at a time.
    std::mutex transferMutex;
    std::unique_lock<std::mutex> lockTransfersForReading();

    // The interface's own lock: the table, the last request and the timers.
    mutable std::mutex lock;
    QOVAPendingRequests pending;
    QOVADeadlineTimer deadlines;
    QString messageID;
    QString messageURL;
    QOVABlockTimerRef overTimer;

    std::atomic<bool> cancel{false};
    // Replies read (or being read) and not yet handed on on the main thread.
    std::atomic<int> repliesInFlight{0};
    // Under the lock: the same count, down only once a reply has been
    // dispatched; and whether the interface was let go (its device left).
    // A reply read before its device left still ends its request: the
    // requests it may answer stay until it has been dispatched, and only
    // what it did not answer ends with the device.
    int repliesUndispatched = 0;
    bool gone = false;
    std::atomic<bool> remoteControl{false};
    // Whether requests are held (set under the lock where they are held or
    // taken), so that a reply need not take the lock to see that none is.
    std::atomic<bool> anyHeld{false};

    // Main thread only.
    // A deadline came while a reply was being read: it may be that
    // request's, so the deadlines are looked at once it has been handed on.
    bool deadlinesDeferred = false;
    QOVAVoidBlock notificationBlock;
    QOVAProgressBlock progressBlock;
    // Logs once a second while the video bar installs a remote control's
    // upgrade, from the last report of its file to the upgrade's end.
    QOVABlockTimerRef installingLogTimer;

    using Request = QOVAPendingRequests::Held;

    // Sending (main thread). How a send ended: every frame went, or it
    // failed before anything reached the device, or after something may
    // have (a later frame, or a transfer that failed in a way that does not
    // say the device did not take it).
    enum class Sent { All, Nothing, Partly };
    // Told after each report the device took: how many of the request's
    // reports it has taken, of how many (main thread, the transfer lock
    // held: it must not ask the device anything).
    using Taken = std::function<void(size_t taken, size_t total)>;
    // The request's frames; none (and a log line) when it is too long for
    // their length fields.
    static std::optional<std::vector<Frame>> framesOf(const QByteArray &headBytes, const QByteArray *body,
                                                      uint8_t dataType);
    // Sends the frames from *next on, *next counting those the device took;
    // with until, stops after the report that reaches it, and answers
    // nothing while frames remain.
    std::optional<Sent> setIOHIDDeviceReport(const std::vector<Frame> &frames, size_t *next,
                                             const Taken &taken = {},
                                             std::optional<Clock::time_point> until = {});
    // A request's reports, sent over as many turns of the main thread as
    // they take (a remote control's upgrade: thousands of reports, seconds
    // on a real bar; a certificate or a configuration, many): the window
    // keeps drawing and taking keys meanwhile, and a remote control's
    // progress shows as the reports go. Nothing else goes to the device
    // until the request is out. Answers what became of the request (as
    // afterSend) once it is out or its sending ended; nothing while reports
    // are left for later turns.
    struct TurnSend;
    std::optional<bool> sendTurn(const std::shared_ptr<TurnSend> &job);
    // True from a request's filing until its reports are out (set and
    // cleared under the lock).
    std::atomic<bool> sending{false};
    // The way free again: a request asked meanwhile was held before this,
    // and is released after it, or sees the way free.
    void sendingEnded()
    {
        std::lock_guard<std::mutex> guard(lock);
        sending = false;
    }

    // A request about to be sent, filed (under the lock).
    struct Filed {
        quint64 ticket = 0;
        Clock::time_point filedAt;
        Clock::duration wait{};
        std::optional<double> overTimer;  // the over-timer the request starts
        std::optional<QOVADeadlineTimer::Arming> arm;  // the deadline timer to start
    };
    Filed fileLocked(Request &request, Clock::time_point now);
    // Files and sends a request, or holds it: a read while a long request
    // waits, anything while its message id is busy (the end of the audio
    // test excepted: it ends what its id is busy with). One that only the
    // place of a lost reply would keep back fails at once, unsent.
    void ask(Request &&request);
    // Sends a filed request; a failed send fails it at once. True when it
    // went, or goes over several turns.
    bool send(const Request &request, const Filed &filed);
    // What follows a request's send: its wait, or its failure.
    bool afterSend(const Request &request, const Filed &filed, Sent how);
    bool readsHeldBackLocked() const { return overTimer && overTimer->isValid(); }
    // Sends the held requests that may go now.
    void releaseHeld();

    void startDeadlineTimer(const QOVADeadlineTimer::Arming &arming);
    void deadlineTimerFired(quint64 arming);
    void handleDueRequests();
    void startOverTimer(double seconds);
    // Ends the over-timer. releaseAfter: what it held back is sent next, on
    // the main thread; a reply's notice passes false, since its reply may be
    // what frees an id a held request waits for: its dispatch releases them.
    void stopOverTimer(bool releaseAfter);
    void handleTimeoutEvent();
    void startInstallingLog();
    void stopInstallingLog();

    // The device has gone: what still waits ends without any callback
    // (main thread, or the thread that lets the interface go).
    void dropAll(std::vector<CacheModel> dropped);
    // Input reports and reply reading (HID discovery thread).
    void inputReport(const uint8_t *data, size_t length);
    void notificationFromDeviceWithData();
    Reply getResponseFromDeivceGetHeadandBodyJsonString();
    Reply parseDeviceResponse(const uint8_t *firstFrame, size_t length);
    void decodeReply(Reply &reply);
    void notificationFromDeviceWithWiFi(uint16_t code);
    void notificationFormDeviceWithRemoteControl(uint16_t code);

    // Dispatch (main thread).
    std::shared_ptr<const StatusModel> paraseHeadJsonWithString(const Reply &reply,
                                                                QOVAFailure *error);
    void dispatch(const Reply &reply);
    // Tells one request what the reply (a readable one) says.
    void answer(const CacheModel &entry, const Reply &reply, const StatusModel &status);

    QVariantMap serialUserInfo() const;
};

// ---------------------------------------------------------------- sending

std::optional<std::vector<Frame>>
QOVAUSBDeviceHIDInterface::Impl::framesOf(const QByteArray &headBytes, const QByteArray *body, uint8_t dataType)
{
    std::vector<Frame> frames;
    if (!pduFormateEncapsulating(headBytes, body, dataType, &frames)) {
        QOVA_LOG(INFO, HID, "Request too long for its length fields: head %lld, body %lld bytes",
                 (long long)headBytes.size(), body ? (long long)body->size() : 0LL);
        return std::nullopt;
    }
    return frames;
}

std::optional<QOVAUSBDeviceHIDInterface::Impl::Sent>
QOVAUSBDeviceHIDInterface::Impl::setIOHIDDeviceReport(const std::vector<Frame> &frames, size_t *next,
                                                      const Taken &taken,
                                                      std::optional<Clock::time_point> until)
{
    if (!deviceRef)
        return *next == 0 ? Sent::Nothing : Sent::Partly;
    std::lock_guard<std::mutex> transfer(transferMutex);
    while (*next < frames.size()) {
        const Frame &frame = frames[*next];
        const int status = deviceRef->setFeatureReport(frame.data(), frame.size());
        if (status != 0) {
            QOVA_LOG(INFO, HID, "SetReport Error: Control request failed: %08x", unsigned(status));
            return *next == 0 && platform::reportNeverReachedDevice(status) ? Sent::Nothing
                                                                           : Sent::Partly;
        }
        QOVA_LOG(INFO, HID, "Can Set Report Success!");
        ++*next;
        if (taken)
            taken(*next, frames.size());
        if (until && *next < frames.size() && Clock::now() >= *until)
            return std::nullopt;
    }
    return Sent::All;
}

struct QOVAUSBDeviceHIDInterface::Impl::TurnSend {
    Request request;
    Filed filed;
    std::vector<Frame> frames;
    size_t next = 0;
    Taken taken;
};

std::optional<bool> QOVAUSBDeviceHIDInterface::Impl::sendTurn(const std::shared_ptr<TurnSend> &job)
{
    // About a frame's time of reports per turn, then the window draws.
    constexpr std::chrono::milliseconds kTurn{16};
    bool left;
    {
        std::lock_guard<std::mutex> guard(lock);
        left = gone;
    }
    // Left meanwhile: what was sent may have reached it.
    const std::optional<Sent> how
        = left ? std::optional<Sent>(job->next == 0 ? Sent::Nothing : Sent::Partly)
               : setIOHIDDeviceReport(job->frames, &job->next, job->taken, Clock::now() + kTurn);
    if (!how) {
        std::weak_ptr<Impl> weak = weak_from_this();
        platform::postToMain([weak, job] {
            auto self = weak.lock();
            // What waited for the request goes once it is out.
            if (self && self->sendTurn(job).has_value())
                self->releaseHeld();
        });
        return std::nullopt;
    }
    sendingEnded();
    return afterSend(job->request, job->filed, *how);
}

QOVAUSBDeviceHIDInterface::Impl::Filed
QOVAUSBDeviceHIDInterface::Impl::fileLocked(Request &request, Clock::time_point now)
{
    using namespace std::chrono;
    const QOVAReplyBounds::Wait bounds = QOVAReplyBounds::wait(request.msgID, request.url);
    const double bound = bounds.seconds;
    const Clock::duration wait = milliseconds(platform::scaledMs(bound * 1000.0));
    Filed filed;
    filed.filedAt = now;
    filed.wait = wait;
    filed.overTimer = bounds.overTimer;
    const Clock::time_point deadline = now + wait;
    filed.ticket = pending.file(request.msgID, request.url, std::move(request.entry), deadline,
                                request.content);
    filed.arm = deadlines.armFor(deadline);
    // On its way: nothing goes between its reports.
    sending = true;
    return filed;
}

void QOVAUSBDeviceHIDInterface::Impl::ask(Request &&request)
{
    const Clock::time_point now = Clock::now();
    request.entry.url = request.url;
    Filed filed;
    // The end of the audio test ends its recording: the device answers it,
    // with the recording, and no longer the start (whose callbacks are the
    // same), which it replaces.
    std::vector<CacheModel> superseded;
    // Set when the request is held: the deadline timer to start, if any.
    std::optional<std::optional<QOVADeadlineTimer::Arming>> held;
    bool unanswered = false;
    {
        std::lock_guard<std::mutex> guard(lock);
        messageID = request.msgID;
        if (request.read)
            messageURL = request.url;
        const bool audioStop = request.url == QLatin1String("audio_diagnostic_record_stop");
        // The same read out already: this one hears its reply, in its own
        // time.
        if (!audioStop && request.read && request.harmlessToRepeat) {
            const Clock::time_point deadline = now + std::chrono::milliseconds(platform::scaledMs(
                QOVAReplyBounds::wait(request.msgID, request.url).seconds * 1000.0));
            if (pending.join(request.msgID, request.url, request.entry, deadline, request.content)) {
                QOVA_LOG(INFO, HID, "The same request is out, wait for its reply: msg_id %s, msg_url %s",
                         qUtf8Printable(request.msgID), qUtf8Printable(request.url));
                held = deadlines.armFor(pending.nextDue());
            }
        }
        // Kept back only by the place of a lost reply, which may never
        // come: it fails now, unsent, rather than at its own time.
        unanswered = !held && !audioStop
                     && pending.heldOnlyByUnanswered(request.msgID, request.url,
                                                     request.entry.classString, request.content,
                                                     request.harmlessToRepeat);
        // Nothing goes between the reports of a request on its way.
        const bool heldBack = !held && !unanswered
                              && (sending || (!audioStop && request.read && readsHeldBackLocked()));
        const bool idBusy = !held && !unanswered && !audioStop && !heldBack
            && pending.mustHold(request.msgID, request.url, request.entry.classString,
                                request.content, request.harmlessToRepeat);
        if (audioStop)
            superseded = pending.takeSuperseded(request.msgID);
        if (heldBack || idBusy) {
            QOVA_LOG(INFO, HID, "Hold the request, The msg_id is %s, the msg_url is %s",
                     qUtf8Printable(request.msgID), qUtf8Printable(request.url));
            // Held for its id, it waits no longer than it would for its
            // reply.
            request.wait = std::chrono::milliseconds(platform::scaledMs(
                QOVAReplyBounds::wait(request.msgID, request.url).seconds * 1000.0));
            pending.hold(std::move(request), idBusy, now);
            anyHeld.store(true, std::memory_order_relaxed);
            held = deadlines.armFor(pending.nextDue());
        } else if (!held && !unanswered) {
            filed = fileLocked(request, now);
        }
    }
    if (unanswered) {
        QOVA_LOG(INFO, HID,
                 "msg_id %s not sent: an earlier request under it got no answer, the request has "
                 "failed!",
                 qUtf8Printable(request.msgID));
        // Told next on the main thread, as any end: never within the call
        // that asked, whose caller has not yet set up for its end.
        if (request.entry.failureBlock)
            platform::postToMain([failed = std::move(request.entry.failureBlock)] {
                failed(QOVAFailure::heldBehind(QOVAError::errorEarlierRequestUnanswered().localizedDescription()));
            });
        return;
    }
    if (held) {
        if (*held)
            startDeadlineTimer(**held);
        return;
    }
    // (Also what was asked on another thread while this went.)
    if (!send(request, filed) || anyHeld.load(std::memory_order_relaxed))
        releaseHeld();
}

bool QOVAUSBDeviceHIDInterface::Impl::send(const Request &request, const Filed &filed)
{
    const std::optional<double> &overSeconds = filed.overTimer;
    // The time-out starts before the request leaves: a fast device may answer
    // (and stop the timer) before the send returns.
    if (overSeconds)
        startOverTimer(*overSeconds);
    std::optional<std::vector<Frame>> frames
        = framesOf(request.head, request.body ? &*request.body : nullptr, request.dataType);
    if (!frames) {
        sendingEnded();
        return afterSend(request, filed, Sent::Nothing);
    }
    // A request too long for one turn of the main thread (a remote
    // control's file, a certificate, a configuration) goes over several,
    // and nothing goes between its reports. A remote-control upgrade's
    // progress is the share of its reports the video bar has taken, told as
    // each is.
    auto job = std::make_shared<TurnSend>();
    job->frames = std::move(*frames);
    if (progressBlock && request.url == QLatin1String("remote_control_upgrade")) {
        job->taken = [progress = progressBlock](size_t n, size_t total) {
            progress(double(n) / double(total));
        };
    }
    job->request = request;
    job->filed = filed;
    return sendTurn(job).value_or(true);
}

bool QOVAUSBDeviceHIDInterface::Impl::afterSend(const Request &request, const Filed &filed, Sent sent)
{
    const std::optional<double> &overSeconds = filed.overTimer;
    const bool remoteUpgrade = request.url == QLatin1String("remote_control_upgrade");
    if (filed.arm)
        startDeadlineTimer(*filed.arm);
    if (sent == Sent::All) {
        // The wait starts once the request is out: a long body takes its
        // time to send.
        const Clock::time_point now = Clock::now();
        if (now - filed.filedAt > std::chrono::milliseconds(1)) {
            std::lock_guard<std::mutex> guard(lock);
            pending.setDeadline(request.msgID, filed.ticket, now + filed.wait);
        }
        // The whole file is with the video bar, which installs it on the
        // remote control now: the log says so while it waits.
        if (remoteUpgrade)
            startInstallingLog();
        return true;
    }
    if (overSeconds)
        stopOverTimer(true);
    QOVA_LOG(INFO, HID, "%s",
             request.read ? "No need to Wait for the Notification!"
                          : "Set Report Error, NO need to Wait Notification!");
    // A request the device may have taken (part of it went, or a transfer
    // failed after the device took it) may still be answered: its place
    // stays, so that its reply does not reach the next request under its
    // id.
    std::optional<CacheModel> entry;
    {
        std::lock_guard<std::mutex> guard(lock);
        entry = sent == Sent::Nothing ? pending.forgetUnsent(request.msgID, filed.ticket)
                                      : pending.giveUpSent(request.msgID, filed.ticket);
    }
    if (sent == Sent::Partly)
        QOVA_LOG(INFO, HID, "The device may have taken msg_id %s: its place stays for its reply",
                 qUtf8Printable(request.msgID));
    if (entry && entry->failureBlock) {
        const QString text = QOVAError::errorSetReportFailure().localizedDescription();
        entry->failureBlock(sent == Sent::Nothing ? QOVAFailure::notSent(text) : QOVAFailure::partSent(text));
    }
    return false;
}

void QOVAUSBDeviceHIDInterface::Impl::releaseHeld()
{
    // (What waits for a request on its way goes once it is out.)
    while (!sending && anyHeld.load(std::memory_order_relaxed)) {
        std::optional<Request> held;
        Filed filed;
        std::optional<QOVADeadlineTimer::Arming> arm;
        {
            std::lock_guard<std::mutex> guard(lock);
            // Nothing more goes to a device that has left.
            if (gone)
                return;
            const Clock::time_point now = Clock::now();
            // A held request that starts a long wait of its own holds the
            // reads after it back again.
            held = pending.takeSendable(readsHeldBackLocked(), now);
            anyHeld.store(pending.hasHeld(), std::memory_order_relaxed);
            // What stays held may have begun to wait for its id.
            if (!held)
                arm = deadlines.armFor(pending.nextDue());
            else
                filed = fileLocked(*held, now);
        }
        if (!held) {
            if (arm)
                startDeadlineTimer(*arm);
            return;
        }
        QOVA_LOG(INFO, HID, "Send the held request, The msg_id is %s, the msg_url is %s",
                 qUtf8Printable(held->msgID), qUtf8Printable(held->url));
        send(*held, filed);
    }
}

void QOVAUSBDeviceHIDInterface::Impl::startDeadlineTimer(const QOVADeadlineTimer::Arming &arming)
{
    std::weak_ptr<Impl> weak = weak_from_this();
    QOVADeadlineTimer::start(arming, [weak](quint64 number) {
        if (auto self = weak.lock())
            self->deadlineTimerFired(number);
    });
}

void QOVAUSBDeviceHIDInterface::Impl::deadlineTimerFired(quint64 number)
{
    {
        std::lock_guard<std::mutex> guard(lock);
        // An earlier deadline armed the timer again meanwhile: that arming
        // stands.
        if (!deadlines.fired(number))
            return;
    }
    handleDueRequests();
}

void QOVAUSBDeviceHIDInterface::Impl::handleDueRequests()
{
    // The device has said a reply is ready and it is being read or handed
    // on: it may be the reply of a request whose time is up, so look again
    // once it has been.
    if (repliesInFlight.load() > 0) {
        deadlinesDeferred = true;
        return;
    }
    deadlinesDeferred = false;
    std::vector<QOVAPendingRequests::Due> due;
    std::optional<QOVADeadlineTimer::Arming> arm;
    {
        std::lock_guard<std::mutex> guard(lock);
        // The device has left: what waits ends with it, not by its time.
        if (gone)
            return;
        due = pending.takeDue(Clock::now());
        arm = deadlines.armFor(pending.nextDue());
    }
    if (arm)
        startDeadlineTimer(*arm);
    for (QOVAPendingRequests::Due &one : due) {
        // The request's place stays: its late reply is dropped, not handed
        // to the next request under its id. (A held request that gave up
        // was never sent, and leaves none; one that a placeholder kept back
        // says so: the device did not answer an earlier request.)
        if (one.heldBehindUnanswered) {
            QOVA_LOG(INFO, HID,
                     "msg_id %s not sent: an earlier request under it got no answer, the request "
                     "has failed!",
                     qUtf8Printable(one.msgID));
        } else {
            QOVA_LOG(INFO, HID, "No reply for msg_id %s in time, the request has failed!",
                     qUtf8Printable(one.msgID));
        }
        const QOVAFailure failure
            = one.heldBehindUnanswered
                  ? QOVAFailure::heldBehind(QOVAError::errorEarlierRequestUnanswered().localizedDescription())
                  : QOVAFailure::noAnswer(QOVAError::errorResponseOvertime().localizedDescription());
        if (one.entry.failureBlock)
            one.entry.failureBlock(failure);
    }
    // A held request that gave up may have been what kept others under its
    // id back.
    releaseHeld();
}

void QOVAUSBDeviceHIDInterface::Impl::startOverTimer(double seconds)
{
    QOVA_LOG(INFO, HID, "Waiting For the Notification for %lf seconds...", seconds);
    std::weak_ptr<Impl> weak = weak_from_this();
    auto timer = QOVABlockTimer::qova_scheduledTimerWithTimeInterval(
        seconds,
        [weak](const QOVABlockTimerRef &) {
            if (auto self = weak.lock())
                self->handleTimeoutEvent();
        },
        false);
    QOVABlockTimerRef old;
    {
        std::lock_guard<std::mutex> guard(lock);
        old = std::exchange(overTimer, timer);
    }
    if (old)
        old->invalidate();
    // A test's own time runs the over-timer as well.
    if (QOVAExchangeTestTime *test = QOVAExchangeTestTime::current()) {
        const auto at = test->now()
                        + std::chrono::milliseconds(platform::scaledMs(seconds * 1000.0));
        test->at(at, [weak, once = std::weak_ptr<QOVABlockTimer>(timer)] {
            const QOVABlockTimerRef timer = once.lock();
            auto self = weak.lock();
            if (!self || !timer || !timer->isValid())
                return;
            timer->invalidate();
            self->handleTimeoutEvent();
        });
    }
}

void QOVAUSBDeviceHIDInterface::Impl::stopOverTimer(bool releaseAfter)
{
    QOVA_LOG(INFO, HID, "Stop The Over Timer!");
    QOVABlockTimerRef timer;
    bool held;
    {
        std::lock_guard<std::mutex> guard(lock);
        timer = std::exchange(overTimer, nullptr);
        held = pending.hasHeld();
    }
    if (timer) {
        timer->invalidate();
        QOVA_LOG(INFO, HID, "Over Timer have been invalidated!");
    } else {
        QOVA_LOG(INFO, HID, "NO Timer!");
    }
    // The long request has ended: what was held back for it goes now.
    if (held && releaseAfter) {
        std::weak_ptr<Impl> weak = weak_from_this();
        platform::postToMain([weak] {
            if (auto self = weak.lock())
                self->releaseHeld();
        });
    }
}

// The over-timer only holds reads back while a long request waits: the long
// request itself fails at its own deadline, like every request.
void QOVAUSBDeviceHIDInterface::Impl::handleTimeoutEvent()
{
    QOVA_LOG(INFO, HID, "Orbrin HID Interface Overtime!");
    // The wait is over: what was held back for it goes now.
    releaseHeld();
}

void QOVAUSBDeviceHIDInterface::Impl::startInstallingLog()
{
    stopInstallingLog();
    installingLogTimer = QOVABlockTimer::qova_scheduledTimerWithTimeInterval(
        1.0, [](const QOVABlockTimerRef &) { QOVA_LOG(INFO, HID, "Remote Controller is Updating!!!"); }, true);
    installingLogTimer->fire();
}

void QOVAUSBDeviceHIDInterface::Impl::stopInstallingLog()
{
    if (installingLogTimer) {
        installingLogTimer->invalidate();
        installingLogTimer.reset();
    }
}

// ----------------------------------------------------- HID discovery thread

// A device that answers at once says its reply is ready while the send that
// asked for it still holds the transfer lock, the sender only a few
// instructions from letting go. The reader gives way to it a few times
// before it sleeps on the lock: sleeping there costs a wake-up and two
// thread switches more per reply when both threads share a processor.
std::unique_lock<std::mutex> QOVAUSBDeviceHIDInterface::Impl::lockTransfersForReading()
{
    std::unique_lock<std::mutex> transfer(transferMutex, std::try_to_lock);
    for (int i = 0; i < 8 && !transfer.owns_lock(); ++i) {
        std::this_thread::yield();
        transfer.try_lock();
    }
    if (!transfer.owns_lock())
        transfer.lock();
    return transfer;
}

void QOVAUSBDeviceHIDInterface::Impl::inputReport(const uint8_t *data, size_t length)
{
    uint8_t bytes[4] = {};
    std::memcpy(bytes, data, std::min<size_t>(length, 4));
    QOVA_LOG(INFO, HID, "The inReport is %c %c %c %c", bytes[0] + 48, bytes[1] + 48,
             bytes[2] + 48, bytes[3] + 48);
    const auto report = parseInputReport(data, length);
    if (!report)
        return;
    switch (report->kind) {
    case InputReport::NotReady:
        QOVA_LOG(INFO, HID, "Response can not use, waiting......!");
        break;
    case InputReport::Ready:
        QOVA_LOG(INFO, HID, "Response is available!");
        if (report->remoteUpgradeNotice)
            remoteControl = true;
        else
            notificationFromDeviceWithData();
        break;
    case InputReport::WiFi:
        QOVA_LOG(INFO, HID, "WiFi status notification!");
        notificationFromDeviceWithWiFi(report->code);
        break;
    case InputReport::RemoteControl:
        QOVA_LOG(INFO, HID, "Remote Active notification!");
        notificationFormDeviceWithRemoteControl(report->code);
        break;
    default:
        break;
    }
}

void QOVAUSBDeviceHIDInterface::Impl::notificationFromDeviceWithData()
{
    ++repliesInFlight;
    {
        std::lock_guard<std::mutex> guard(lock);
        ++repliesUndispatched;
    }
    // What the over-timer held back goes once this reply has been
    // dispatched: released before, a held request would find its id still
    // busy with the request this reply answers.
    stopOverTimer(false);
    Reply reply = getResponseFromDeivceGetHeadandBodyJsonString();
    decodeReply(reply);
    // The reply keeps the interface until it has been handed on: its device
    // may leave meanwhile (a restart answers, then leaves the bus), and the
    // request it answers ends by it all the same.
    platform::postToMain([self = shared_from_this(), reply = std::move(reply)] {
        // Counted out before it is handed on: a callback that runs an event
        // loop of its own does not keep the deadlines waiting.
        --self->repliesInFlight;
        bool left;
        {
            std::lock_guard<std::mutex> guard(self->lock);
            left = self->gone;
        }
        // Once the device has left, only a reply that was read ends a
        // request; a read the departure cut short ends nothing (its request
        // ends with the device).
        if (!left || reply.status)
            self->dispatch(reply);
        std::vector<CacheModel> dropped;
        {
            std::lock_guard<std::mutex> guard(self->lock);
            --self->repliesUndispatched;
            left = self->gone;
            if (left && self->repliesUndispatched == 0)
                dropped = self->pending.takeAll();
        }
        if (left) {
            self->dropAll(std::move(dropped));
            return;
        }
        if (self->deadlinesDeferred)
            self->handleDueRequests();
        // The reply may have freed its id for a request held under it.
        self->releaseHeld();
    });
}

void QOVAUSBDeviceHIDInterface::Impl::dropAll(std::vector<CacheModel> dropped)
{
    if (!dropped.empty())
        QOVA_LOG(INFO, HID, "The device has gone: %d requests end without reply", int(dropped.size()));
}

Reply QOVAUSBDeviceHIDInterface::Impl::getResponseFromDeivceGetHeadandBodyJsonString()
{
    QOVA_LOG(INFO, HID, "Response available,Ready to Get Report for first PDU Frame!");
    if (cancel.exchange(false)) {
        QOVA_LOG(INFO, HID, "Cancel the HID Handle!");
        return {};
    }
    if (!deviceRef)
        return {};
    std::unique_lock<std::mutex> transfer = lockTransfersForReading();
    uint8_t frame[kReportSize] = {};
    size_t actual = 0;
    const int status = deviceRef->getFeatureReport(kReportId, frame, kReportSize, &actual);
    if (status != 0) {
        QOVA_LOG(INFO, HID, "GetResponse Error: Control request failed: %08x", unsigned(status));
        return {};
    }
    QOVA_LOG(INFO, HID, "Can Get Response Success!");
    // Only the first report of a reply starts one: an idle report (all
    // zero), a further report served again, or one declaring no head is
    // not a reply, and nothing more is read.
    const uint16_t headLength = uint16_t(frame[4] | frame[5] << 8);
    if (actual < kFirstFrameHeader || !(frame[3] & FlagFirst) || headLength == 0) {
        QOVA_LOG(INFO, HID, "No reply in the report read: type %u, head of %u bytes",
                 unsigned(frame[3]), unsigned(headLength));
        return {};
    }
    Reply reply = parseDeviceResponse(frame, std::min(actual, kReportSize));
    reply.read = true;
    return reply;
}

// Reads the rest of a reply (transfer lock held).
Reply QOVAUSBDeviceHIDInterface::Impl::parseDeviceResponse(const uint8_t *firstFrame, size_t length)
{
    QOVAHIDReplyReader reader;
    auto state = reader.begin(firstFrame, length);
    if (state == QOVAHIDReplyReader::State::Refused) {
        QOVA_LOG(INFO, HID, "Reply refused: head of %llu bytes, body of %llu bytes",
                 (unsigned long long)reader.headLength(), (unsigned long long)reader.bodyLength());
        return {};
    }
    if (reader.isSingleFrame()) {
        QOVA_LOG(INFO, HID, "No neee fetch more times, just once!");
        if (log_is_running()) {
            QOVA_LOG(INFO, HID, "The jsonHeadString is %s",
                     qUtf8Printable(QOVADataEnhancement::utf8String(reader.head())));
        }
    }
    std::vector<uint8_t> report;
    while (state == QOVAHIDReplyReader::State::NeedReports) {
        if (cancel.exchange(false)) {
            QOVA_LOG(INFO, HID, "Cancel the HID Handle!");
            return {};
        }
        report.assign(reader.reportSize(), 0);
        size_t actual = 0;
        const int status =
            deviceRef->getFeatureReport(reader.reportId(), report.data(), report.size(), &actual);
        if (status != 0) {
            QOVA_LOG(INFO, HID, "GetReport Error: Control request failed: %08x", unsigned(status));
            return {};
        }
        QOVA_LOG(INFO, HID, "Get Report Success!");
        state = reader.apply(report.data(), std::min(actual, report.size()));
    }

    Reply reply;
    QByteArray head = reader.head();
    if (QOVADataEnhancement::isValidUTF8(head))
        reply.head = std::move(head);
    if (reader.bodyLength() != 0)
        reply.body = reader.body();
    return reply;
}

// Decodes the head and, when the reply succeeded and its request waits for a
// payload model, the body, so the main thread gets the reply ready to hand on.
void QOVAUSBDeviceHIDInterface::Impl::decodeReply(Reply &reply)
{
    if (!reply.head)
        return;
    reply.status = decodeHead(*reply.head, &reply.statusError);
    if (!reply.status)
        return;
    reply.key = QString::number(reply.status->msg_id);
    if (reply.status->status_code != 200)
        return;
    QString className;
    {
        std::lock_guard<std::mutex> guard(lock);
        if (const CacheModel *entry = pending.peekForReply(reply.key))
            className = entry->classString;
    }
    if (!isPayloadModelClass(className))
        return;
    reply.model = QOVAModelRegistry::modelFromJSONData(
        className, reply.body.value_or(QByteArray()), &reply.modelError);
    reply.modelClass = className;
}

namespace {

// The device notification of that source and code, its line logged; none
// for a code that posts nothing.
const QOVADeviceNotification *findEvent(QOVADeviceEventSource source, uint16_t code)
{
    const QOVADeviceNotification *event = qovaDeviceNotification(source, code);
    if (event && event->logLine)
        QOVA_LOG(INFO, HID, "%s", event->logLine);
    return event;
}

} // namespace

// Every device event is posted with the serial number of its device.
void QOVAUSBDeviceHIDInterface::Impl::notificationFromDeviceWithWiFi(uint16_t code)
{
    if (const QOVADeviceNotification *event = findEvent(QOVADeviceEventSource::WiFi, code))
        QOVANotificationCenter::defaultCenter().postNotificationNameOnMainThread(
            QString::fromLatin1(event->name), nullptr, serialUserInfo());
}

void QOVAUSBDeviceHIDInterface::Impl::notificationFormDeviceWithRemoteControl(uint16_t code)
{
    QOVA_LOG(INFO, HID, "Remote Contorl Notifcation!!!");
    if (const QOVADeviceNotification *event = findEvent(QOVADeviceEventSource::RemoteControl, code))
        QOVANotificationCenter::defaultCenter().postNotificationNameOnMainThread(
            QString::fromLatin1(event->name), nullptr, serialUserInfo());
}

// The serial number the application knows the device by (the device list's
// key), not the one its descriptors report: a Vasko camera's "ABC.01" is
// known as "ABC".
QVariantMap QOVAUSBDeviceHIDInterface::Impl::serialUserInfo() const
{
    QVariantMap info;
    if (auto serial = IOHIDDevice_GetSerialNumber(deviceRef)) {
        const QString productId = qova::discovery::hexText(IOHIDDevice_GetProductID(deviceRef), 4);
        info.insert(QLatin1String(kQOVADeviceSerialKey), qova::discovery::cutSerialNumber(productId, *serial));
    }
    return info;
}

// ------------------------------------------------------- main-thread dispatch

std::shared_ptr<const StatusModel>
QOVAUSBDeviceHIDInterface::Impl::paraseHeadJsonWithString(const Reply &reply, QOVAFailure *error)
{
    if (!reply.head) {
        *error = QOVAFailure::unreadable(QOVAError::errorGetResponseFailure().localizedDescription());
        return nullptr;
    }
    std::shared_ptr<const StatusModel> status = reply.status;
    if (!status) {
        *error = QOVAFailure::unreadable(reply.statusError);
        return nullptr;
    }

    if (remoteControl.exchange(false)) {
        bool upgrading;
        {
            std::lock_guard<std::mutex> guard(lock);
            upgrading = pending.knows(QStringLiteral("33"));
        }
        if (!upgrading) {
            QVariantMap info = serialUserInfo();
            info.insert(QStringLiteral("remoteUpgrade"), status->status_code == 200);
            // What the video bar answered, for a notice of failure: a
            // refusal (4xx), or an error of its own.
            info.insert(QStringLiteral("remoteUpgradeStatus"), qlonglong(status->status_code));
            info.insert(QStringLiteral("remoteUpgradeStatusText"), status->status_string);
            QOVANotificationCenter::defaultCenter().postNotificationNameOnMainThread(
                QString::fromLatin1(
                    qovaDeviceNotification(QOVADeviceEventSource::RemoteUpgradeReply, 0)->name),
                nullptr, info);
            if (status->status_code != 200) {
                QOVA_LOG(INFO, HID, "response status code %ld, the response status string is %s",
                         long(status->status_code), qUtf8Printable(status->status_string));
            }
        }
    }

    const QString &key = reply.key;
    {
        std::lock_guard<std::mutex> guard(lock);
        if (!pending.knows(key)) {
            // No request stands under it: nothing this reply could be for.
            QOVA_LOG(INFO, HID, "The messagID:%s Got the HID Response is not Correct",
                     qUtf8Printable(key));
            *error = QOVAFailure::unreadable(QOVAError::errorMessageIDNotMatch().localizedDescription());
            return nullptr;
        }
    }

    if (key == QLatin1String("33")) {
        if (status->status_string != QLatin1String("success")) {
            // The device's own words for the log, where it gave any; a 4xx
            // is its refusal (the remote control holds what it held).
            const int code = int(status->status_code);
            const QString text = status->status_string.trimmed().isEmpty()
                                     ? QOVAError::errorResponseNotCorrect().localizedDescription()
                                     : status->status_string;
            *error = code >= 400 && code <= 499 ? QOVAFailure::refused(code, text)
                                                : QOVAFailure::deviceFailed(code, text);
            return nullptr;
        }
    }
    if (key == QLatin1String("21") && notificationBlock)
        notificationBlock();
    return status;
}

void QOVAUSBDeviceHIDInterface::Impl::dispatch(const Reply &reply)
{
    QOVAFailure error;
    const auto status = paraseHeadJsonWithString(reply, &error);
    if (!status) {
        // A reply naming an id nothing stands under is nobody's: logged (as
        // it was judged) and dropped, failing and freeing nothing. A bad
        // reply about a request under a known id fails that request, or is
        // the late reply of one that gave up. One whose id cannot be read,
        // or a read that found no reply, is most likely the reply of the
        // last request sent, and fails it if it still waits
        // (QOVAPendingRequests says whether its place stays). A request
        // that has given up after its time, or that was answered, is not
        // failed a second time.
        // Those that joined the failed request's question are failed with
        // it.
        std::vector<CacheModel> entries;
        bool late = false;
        bool nobodys = false;
        // Requests wait, but the reply cannot be said to be one's: none is
        // failed, each ends in its own time.
        bool undecided = false;
        {
            std::lock_guard<std::mutex> guard(lock);
            if (reply.key.isEmpty()) {
                if (auto taken = pending.takeForUnreadableReply(reply.read, &entries))
                    entries.insert(entries.begin(), std::move(*taken));
                else
                    undecided = pending.anyWaits();
            } else if (pending.knows(reply.key)) {
                CacheModel taken;
                const auto match = pending.takeForReply(reply.key, &taken, &entries);
                if (match == QOVAPendingRequests::Match::Request)
                    entries.insert(entries.begin(), std::move(taken));
                late = match == QOVAPendingRequests::Match::Placeholder;
            } else {
                nobodys = true;
            }
        }
        if (entries.empty()) {
            QOVA_LOG(INFO, HID, "%s: %s",
                     late        ? "Bad late reply of a request that has given up"
                     : nobodys   ? "Reply for a msg_id no request stands under, dropped"
                     : undecided ? "Bad reply no waiting request can be said to own, failing none"
                                 : "Bad reply while no request waits",
                     qUtf8Printable(error.text()));
            return;
        }
        for (const CacheModel &entry : entries) {
            if (entry.failureBlock)
                entry.failureBlock(error);
        }
        return;
    }

    const QString &key = reply.key;
    // The request the reply answers, and the reads that joined its
    // question; after its time-out, the placeholder's late reply still
    // answers those that joined it and wait.
    std::vector<CacheModel> entries;
    {
        std::lock_guard<std::mutex> guard(lock);
        CacheModel taken;
        if (pending.takeForReply(key, &taken, &entries) == QOVAPendingRequests::Match::Request)
            entries.insert(entries.begin(), std::move(taken));
    }
    if (entries.empty()) {
        // Nothing, or the place of a request that gave up: its late reply.
        QOVA_LOG(INFO, HID, "Have not this Handler, should quit this handle!");
        return;
    }
    for (const CacheModel &entry : entries)
        answer(entry, reply, *status);
}

void QOVAUSBDeviceHIDInterface::Impl::answer(const CacheModel &entry, const Reply &reply,
                                             const StatusModel &status)
{
    const QString &key = reply.key;
    auto fail = [&entry](const QOVAFailure &failure) {
        if (entry.failureBlock)
            entry.failureBlock(failure);
    };
    auto complete = [&entry](const QOVAReplyObject &object) {
        if (entry.completionSuccessBlock)
            entry.completionSuccessBlock(object);
    };

    const qint64 code = status.status_code;
    const int status_code = int(code);
    // A 4xx is the device's no; any other status is a failure of its own,
    // which leaves open what it did.
    const bool refusal = code >= 400 && code <= 499;
    if (code == 200) {
        if (entry.classString.isEmpty()) {
            if (entry.successBlock)
                entry.successBlock(QStringLiteral("Success!"));
        } else if (entry.classString == QLatin1String("NSData")) {
            // A reply without body hands over empty bytes.
            complete(reply.body.value_or(QByteArray()));
        } else {
            // A reply without body fails to decode like any other bad body.
            // The reading thread decoded it already unless the entry now
            // names another model.
            QString decodeError = reply.modelError;
            QOVAModelRef model = reply.model;
            if (reply.modelClass != entry.classString) {
                decodeError.clear();
                model = QOVAModelRegistry::modelFromJSONData(
                    entry.classString, reply.body.value_or(QByteArray()), &decodeError);
            }
            if (model)
                complete(model);
            else
                fail(QOVAFailure::unreadable(decodeError));
        }
        return;
    }

    QOVA_LOG(INFO, HID, "response status code %ld, the response status string is %s", long(code),
             qUtf8Printable(status.status_string));
    if (key == QLatin1String("27") && code == 408
        && status.status_string.toLower() == QLatin1String("null")) {
        complete(std::monostate());
    } else if (key == QLatin1String("17") && entry.url == QLatin1String("login")
               && (code < 400 || code > 499)) {
        // A sign-in the device could not do (it is busy, or failed inside):
        // no judgement of the password. It fails as any other request's
        // status does, so that it is not told as a wrong password, with the
        // device's own status text.
        fail(QOVAFailure::deviceFailed(status_code, status.status_string.trimmed().isEmpty()
                                                        ? QOVAError::errorResponseNotCorrect().localizedDescription()
                                                        : status.status_string));
    } else if (key == QLatin1String("17")) {
        // The device's refusal of a sign-in (a wrong password), or its
        // answer to a password change: its own status text.
        fail(refusal ? QOVAFailure::refused(status_code, status.status_string)
                     : QOVAFailure::deviceFailed(status_code, status.status_string));
    } else if (code == 400
               && (key == QLatin1String("10") || key == QLatin1String("44") || key == QLatin1String("46"))
               && !status.status_string.trimmed().isEmpty()) {
        // A configuration import, a signing request or a certificate the
        // device refuses: its reason (a file of another family, no setting
        // it knows, a subject it cannot put in a request, a file that is no
        // certificate) is what the user is told.
        fail(QOVAFailure::refused(status_code, status.status_string));
    } else if (code == 400) {
        fail(QOVAFailure::refused(status_code, QOVAError::errorSetReportRejected().localizedDescription()));
    } else if (key == QLatin1String("46") && code == 201) {
        // A certificate the device cannot open without its password.
        fail(QOVAFailure::refused(status_code, QStringLiteral("needPassword")));
    } else if (key == QLatin1String("46") && code == 408) {
        fail(QOVAFailure::deviceFailed(status_code, QStringLiteral("fail")));
    } else if (refusal) {
        fail(QOVAFailure::refused(status_code, status.status_string));
    } else {
        fail(QOVAFailure::deviceFailed(status_code, QOVAError::errorResponseNotCorrect().localizedDescription()));
    }
}

// ------------------------------------------------------------ public side

QOVAUSBDeviceHIDInterface::QOVAUSBDeviceHIDInterface(platform::UsbDeviceRef deviceInterface,
                                                     platform::HidDeviceRef deviceRef)
    : d(std::make_shared<Impl>())
{
    d->deviceInterface = std::move(deviceInterface);
    d->deviceRef = std::move(deviceRef);
    if (d->deviceRef) {
        std::weak_ptr<Impl> weak = d;
        d->deviceRef->setInputReportHandler([weak](const uint8_t *data, size_t length) {
            if (auto self = weak.lock())
                self->inputReport(data, length);
        });
    }
}

QOVAUSBDeviceHIDInterface::~QOVAUSBDeviceHIDInterface()
{
    if (d->deviceRef)
        d->deviceRef->setInputReportHandler({});
    d->stopInstallingLog();
    QOVABlockTimerRef over;
    std::vector<CacheModel> dropped;
    {
        std::lock_guard<std::mutex> guard(d->lock);
        over = std::exchange(d->overTimer, nullptr);
        d->gone = true;
        // A reply read before the departure and not yet handed on ends its
        // request first; the last such reply drops the rest.
        if (d->repliesUndispatched == 0)
            dropped = d->pending.takeAll();
    }
    if (over)
        over->invalidate();
    d->dropAll(std::move(dropped));
}

void QOVAUSBDeviceHIDInterface::getInformationFromUSBDevice(const QString &className,
                                                            const QJsonObject &head,
                                                            QOVACompletionBlock completion,
                                                            QOVAFailureBlock failure,
                                                            QOVARepeat repeat)
{
    Impl::Request request;
    QOVACompactJson::HeadValues values;
    request.head = QOVACompactJson::toJson(head, &values);
    request.msgID = std::move(values.msgID);
    request.url = std::move(values.url);
    request.dataType = DataTypeJSON;
    request.content = QOVAPendingRequests::contentOf(request.head, std::nullopt, request.dataType);
    request.read = true;
    request.harmlessToRepeat = repeat == QOVARepeat::Harmless;
    request.entry.classString = className;
    request.entry.failureBlock = std::move(failure);
    request.entry.completionSuccessBlock = std::move(completion);
    // Held back or sent, the request keeps the watch it is asked under.
    request.entry.watch = QOVARequestWatch::current();
    QOVA_LOG(INFO, HID, "GET Information From Orbrin,The msg_id is %s, the msg_url is %s",
             qUtf8Printable(request.msgID), qUtf8Printable(request.url));
    d->ask(std::move(request));
}

void QOVAUSBDeviceHIDInterface::putInformationToUSBDevice(const QJsonObject &head,
                                                          const std::optional<QJsonObject> &body,
                                                          QOVASuccessBlock success,
                                                          QOVAFailureBlock failure,
                                                          QOVARepeat repeat)
{
    QByteArray bytes;
    if (body)
        bytes = QJsonDocument(*body).toJson(QJsonDocument::Compact);
    putInformation(head, body ? &bytes : nullptr, DataTypeJSON, std::move(success),
                   std::move(failure), repeat);
}

void QOVAUSBDeviceHIDInterface::putFileDataToUSBDevice(const QJsonObject &head,
                                                       const QString &filePath,
                                                       QOVASuccessBlock success,
                                                       QOVAFailureBlock failure,
                                                       QOVARepeat repeat)
{
    QFile file(filePath);
    std::optional<QByteArray> data;
    if (file.open(QIODevice::ReadOnly))
        data = file.readAll();
    putInformation(head, data ? &*data : nullptr, DataTypeFile, std::move(success),
                   std::move(failure), repeat);
}

// A PUT is sent whether or not a long request waits; like any request, it
// waits while its message id is busy.
void QOVAUSBDeviceHIDInterface::putInformation(const QJsonObject &head, const QByteArray *body,
                                               uint8_t dataType, QOVASuccessBlock success,
                                               QOVAFailureBlock failure, QOVARepeat repeat)
{
    Impl::Request request;
    QOVACompactJson::HeadValues values;
    request.head = QOVACompactJson::toJson(head, &values);
    request.msgID = std::move(values.msgID);
    request.url = std::move(values.url);
    if (body)
        request.body = *body;
    request.dataType = dataType;
    request.harmlessToRepeat = repeat == QOVARepeat::Harmless;
    request.content = QOVAPendingRequests::contentOf(request.head, request.body, dataType);
    // A remote-control upgrade's installing ends with the upgrade, however
    // it ends (its reply, its time, a send that failed).
    if (request.url == QLatin1String("remote_control_upgrade")) {
        std::weak_ptr<Impl> weak = d;
        success = [weak, success = std::move(success)](const QString &text) {
            if (auto self = weak.lock())
                self->stopInstallingLog();
            if (success)
                success(text);
        };
        failure = [weak, failure = std::move(failure)](const QOVAFailure &failed) {
            if (auto self = weak.lock())
                self->stopInstallingLog();
            if (failure)
                failure(failed);
        };
    }
    request.entry.successBlock = std::move(success);
    request.entry.failureBlock = std::move(failure);
    request.entry.watch = QOVARequestWatch::current();
    QOVA_LOG(INFO, HID, "PUT Command to Orbrin,The msg_id is %s, the msg_url is %s",
             qUtf8Printable(request.msgID), qUtf8Printable(request.url));
    d->ask(std::move(request));
}

void QOVAUSBDeviceHIDInterface::setCancel(bool cancel) { d->cancel = cancel; }
bool QOVAUSBDeviceHIDInterface::isCancel() const { return d->cancel; }
bool QOVAUSBDeviceHIDInterface::isRemoteControl() const { return d->remoteControl; }
void QOVAUSBDeviceHIDInterface::setNotificationBlock(QOVAVoidBlock block)
{
    d->notificationBlock = std::move(block);
}
void QOVAUSBDeviceHIDInterface::setProgressBlock(QOVAProgressBlock block)
{
    d->progressBlock = std::move(block);
}
platform::HidDeviceRef QOVAUSBDeviceHIDInterface::deviceRef() const { return d->deviceRef; }
platform::UsbDeviceRef QOVAUSBDeviceHIDInterface::deviceInterface() const
{
    return d->deviceInterface;
}
QString QOVAUSBDeviceHIDInterface::messageID() const
{
    std::lock_guard<std::mutex> guard(d->lock);
    return d->messageID;
}
QString QOVAUSBDeviceHIDInterface::messageURL() const
{
    std::lock_guard<std::mutex> guard(d->lock);
    return d->messageURL;
}
