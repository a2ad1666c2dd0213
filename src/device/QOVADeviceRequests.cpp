#include "QOVADeviceRequests.h"

#include "QOVAIOManager.h"
#include "QOVAUserRequests.h"
#include "log/log.h"
#include "platform/ApplicationQuit.h"
#include "platform/ThreadHop.h"

#include <QCoreApplication>
#include <QThread>

#include <map>
#include <memory>
#include <mutex>
#include <vector>

namespace {

// The text of a request's end when its device left with it.
const char *const kDeviceLeft = "the device left";
// ... before any of it was sent (a write still reading what it writes over).
const char *const kDeviceLeftUnsent = "the device left before it was sent";

QString kindOf(QOVAUserRequest request)
{
    return QString::fromLatin1(QOVAUserRequestTable::row(request).name);
}

const char *endName(QOVADeviceRequests::End end)
{
    switch (end) {
    case QOVADeviceRequests::End::Done:
        return "done";
    case QOVADeviceRequests::End::Refused:
        return "refused";
    case QOVADeviceRequests::End::NotKnown:
        return "not known";
    case QOVADeviceRequests::End::NotSent:
        return "not sent";
    }
    return "?";
}

QString successText(const QOVAReplyObject &reply)
{
    const auto *bytes = std::get_if<QByteArray>(&reply);
    return bytes ? QString::fromUtf8(*bytes) : QString();
}

static_assert(static_cast<int>(QOVALogModule::UI) == LOG_MODULE_UI && static_cast<int>(QOVALogModule::HID) == LOG_MODULE_HID
              && static_cast<int>(QOVALogModule::DFU) == LOG_MODULE_DFU);

// The row's own line of an end, where it names one: "%s" is the failure's
// reason, or the device's success text (the reply of a write).
void logRowLine(const QOVAUserRequestRow &row, const QOVADeviceRequests::Asked &asked, bool done,
                const QString &reason, const QOVAReplyObject &reply = {})
{
    const QOVAUserRequestRow::Lines lines = row.linesFor(asked.fields, asked.options);
    const char *format = done ? lines.doneLog : lines.failedLog;
    if (!format || !log_is_running())
        return;
    QString line = QString::fromUtf8(format);
    if (const qsizetype at = line.indexOf(QLatin1String("%s")); at >= 0)
        line.replace(at, 2, done ? successText(reply) : reason);
    log_message(static_cast<int>(done ? lines.doneLevel : lines.failedLevel), static_cast<int>(lines.module), "%s",
                qUtf8Printable(line));
}

// The request's line of its end, and the row's own.
void logEnd(const QOVAUserRequestRow &row, const QOVADeviceRequests::Asked &asked, QOVADeviceRequests::End end,
            const QOVAFailure &failure, const QOVAReplyObject &reply = {})
{
    if (end == QOVADeviceRequests::End::Done) {
        QOVA_LOG(INFO, UI, "%s of %s (%s): done", row.name, qUtf8Printable(asked.subject.deviceName),
                 qUtf8Printable(asked.subject.serialNumber));
    } else {
        QOVA_LOG(ERROR, UI, "%s of %s (%s): %s (%s), %s", row.name, qUtf8Printable(asked.subject.deviceName),
                 qUtf8Printable(asked.subject.serialNumber), endName(end), QOVAFailure::causeName(failure.cause()),
                 qUtf8Printable(failure.text()));
    }
    logRowLine(row, asked, end == QOVADeviceRequests::End::Done, failure.text(), reply);
}

// Runs on the main thread: now when called there, else queued to it.
void onMainThread(std::function<void()> work)
{
    QCoreApplication *app = QCoreApplication::instance();
    if (!app)
        return;
    if (QThread::currentThread() == app->thread()) {
        work();
        return;
    }
    platform::postToMain(std::move(work));
}

// One request of the user's, from ask() to its end. The device's callbacks
// share it; when the last of them goes without any having been called, the
// device left with it (or the application is quitting).
struct Request {
    QOVADeviceRequests::Asked asked;
    const QOVAUserRequestRow *row = nullptr;
    QOVADeviceRequests::DeviceEnd deviceEnd;
    QPointer<QObject> listener;
    QOVADeviceRequests::PageEnd pageEnd;
    QOVAUserRequests::MarkRef mark;
    // The request's own action: current until the request is over. Made,
    // used and dropped on the main thread; only its tickets travel.
    std::shared_ptr<QOVAActionLine> line = std::make_shared<QOVAActionLine>();
    QOVAActionTicket ticket = QOVAActionTicket::none();
    QJsonObject read;
    QJsonObject sent;
    std::atomic<bool> ended{false};
    // The write itself has been handed to the device layer (for a row that
    // reads first: its read was answered). Until then a departure left the
    // device as it was.
    std::atomic<bool> sending{false};

    ~Request();
    void finish(QOVADeviceRequests::End end, const QOVAReplyObject &reply, const QOVAFailure &failure);
    // The application quits with the request out: logged so, nothing told.
    void endByQuit();
};

// The requests out now, so that those still out at quit are logged as ended
// by it while the log still runs (their devices are not let go before).
std::mutex outMutex;
std::vector<std::weak_ptr<Request>> out;

void remember(const std::shared_ptr<Request> &request)
{
    std::lock_guard<std::mutex> lock(outMutex);
    std::erase_if(out, [](const std::weak_ptr<Request> &r) { return r.expired(); });
    out.push_back(request);
}

// The toast that told a device's departure, while it shows (main thread):
// one message a departure, whoever says it first. unsentOnly: it says that
// nothing the device left with had been sent; a request that had been sent
// and left unanswered then says its own words in its place.
struct DepartureToast {
    QPointer<QOVANotificationWindow> toast;
    bool unsentOnly = false;
};

std::map<QString, DepartureToast> &departureToasts()
{
    static std::map<QString, DepartureToast> toasts;
    return toasts;
}

const DepartureToast *departureShown(const QString &serial)
{
    auto &toasts = departureToasts();
    const auto it = toasts.find(serial);
    if (it == toasts.end())
        return nullptr;
    if (it->second.toast)
        return &it->second;
    toasts.erase(it);
    return nullptr;
}

// pageEnd is only kept for a request asked with a listener: it is called
// while that listener lives. A departure is the device's end, never a
// page's: the page goes with its device and is not asked, and the device's
// departure is said once, however many requests it left.
void tell(const QOVADeviceRequests::Ended &ended, const QOVADeviceRequests::DeviceEnd &deviceEnd,
          const QPointer<QObject> &listener, const QOVADeviceRequests::PageEnd &pageEnd,
          const QString &words = QString())
{
    const bool departed = ended.end != QOVADeviceRequests::End::Done && ended.failure.isDeparture();
    QOVADeviceRequests::Ended end = ended;
    end.pageShown = listener && pageEnd && !departed;
    bool said = false;
    if (end.pageShown)
        said = pageEnd(end);
    if (deviceEnd)
        said = deviceEnd(end) || said;
    if (said)
        return;
    const QString serial = ended.subject.serialNumber;
    const bool unsent = ended.end == QOVADeviceRequests::End::NotSent;
    if (departed) {
        if (const DepartureToast *shown = departureShown(serial)) {
            // Said already; only a request that may have been taken says
            // more than "nothing was sent", in place of it.
            if (unsent || !shown->unsentOnly)
                return;
            shown->toast->close();
        }
    }
    // (An end at the application's quit, or one the user called off, says
    // nothing, whatever the asker's words.)
    const bool quit = ended.end != QOVADeviceRequests::End::Done && ended.failure.words() == QOVAFailure::Words::Silent;
    const QString text = departed || quit || words.isEmpty() ? QOVADeviceRequests::endText(end) : words;
    if (text.isEmpty())
        return;
    QOVANotificationWindow *toast
        = QOVANotificationWindow::showNew(ended.end == QOVADeviceRequests::End::Done, text, ended.subject);
    if (departed && toast)
        departureToasts()[serial] = {toast, unsent};
}


Request::~Request()
{
    if (ended.load())
        return;
    if (platform::applicationIsQuitting() || QCoreApplication::closingDown() || !QCoreApplication::instance()) {
        endByQuit();
        return;
    }
    const auto &subject = asked.subject;
    // Left with the write still to be sent (the read it writes over was out):
    // nothing reached the device.
    const bool wasSent = sending.load();
    if (wasSent)
        QOVA_LOG(ERROR, UI, "%s of %s (%s) was not answered before the device left%s", row->name,
                 qUtf8Printable(subject.deviceName), qUtf8Printable(subject.serialNumber),
                 row->kind == QOVARequestKind::Change ? ": it may not have been saved" : "");
    else
        QOVA_LOG(ERROR, UI, "%s of %s (%s): not sent (%s), the device left before it was sent: nothing was changed",
                 row->name, qUtf8Printable(subject.deviceName), qUtf8Printable(subject.serialNumber),
                 QOVAFailure::causeName(QOVAFailure::Cause::LeftUnsent));
    const QString why = QString::fromLatin1(wasSent ? kDeviceLeft : kDeviceLeftUnsent);
    logRowLine(*row, asked, false, why);
    if (mark)
        mark->end();
    QOVADeviceRequests::Ended end{asked.request,
                                  wasSent ? QOVADeviceRequests::End::NotKnown : QOVADeviceRequests::End::NotSent,
                                  sent,
                                  read,
                                  {},
                                  wasSent ? QOVAFailure::departed(why) : QOVAFailure::leftUnsent(why),
                                  subject,
                                  asked.fields};
    onMainThread([end, deviceEnd = deviceEnd, listener = listener, pageEnd = pageEnd, line = line] {
        line->stop();
        tell(end, deviceEnd, listener, pageEnd);
    });
}

void Request::endByQuit()
{
    if (ended.exchange(true))
        return;
    // A write still waiting for the read it writes over never went out.
    if (sending.load())
        QOVA_LOG(WARNING, UI, "%s of %s (%s) was not answered before the application quit (%s)", row->name,
                 qUtf8Printable(asked.subject.deviceName), qUtf8Printable(asked.subject.serialNumber),
                 QOVAFailure::causeName(QOVAFailure::Cause::Quit));
    else
        QOVA_LOG(WARNING, UI, "%s of %s (%s): not sent (%s)", row->name, qUtf8Printable(asked.subject.deviceName),
                 qUtf8Printable(asked.subject.serialNumber), QOVAFailure::causeName(QOVAFailure::Cause::QuitUnsent));
    if (mark)
        mark->end();
}

void Request::finish(QOVADeviceRequests::End end, const QOVAReplyObject &reply, const QOVAFailure &failure)
{
    if (ended.exchange(true))
        return;
    if (mark)
        mark->end();
    line->stop();
    logEnd(*row, asked, end, failure, reply);
    const QOVADeviceRequests::Ended ended{asked.request, end, sent, read, reply, failure, asked.subject, asked.fields};
    tell(ended, deviceEnd, listener, pageEnd);
}

// Held by the callbacks a request hands to the device layer. When the
// device layer has dropped them by the time it returns (no device of that
// serial, none of its interfaces for the request, no builder for it in the
// device's family), nothing went out: the request was never routed.
using Routed = std::shared_ptr<const char>;

// The device layer dropped the request's callbacks without sending it:
// nothing changed. A device no longer listed left before it was sent.
void endUnrouted(const std::shared_ptr<Request> &request, const char *what)
{
    if (request->ended.load())
        return;
    const QString serial = request->asked.subject.serialNumber;
    const bool listed = QOVAIOManager::usbManagerShared()->findDevice(serial) != nullptr;
    const QString why = listed ? QStringLiteral("the device cannot take the %1: it was not routed to it")
                                     .arg(QString::fromLatin1(what))
                               : QString::fromLatin1(kDeviceLeftUnsent);
    QOVA_LOG(ERROR, UI, "%s of %s (%s) was not routed to the device (%s)", request->row->name,
             qUtf8Printable(request->asked.subject.deviceName), qUtf8Printable(serial), qUtf8Printable(why));
    request->finish(QOVADeviceRequests::End::NotSent, {},
                    listed ? QOVAFailure::notSent(why) : QOVAFailure::leftUnsent(why));
}

void send(const std::shared_ptr<Request> &request, const QJsonObject &fields)
{
    request->sent = fields;
    request->sending = true;
    Routed routed = std::make_shared<const char>(0);
    const std::weak_ptr<const char> watch = routed;
    request->row->send(
        request->ticket, request->asked.subject.serialNumber, fields, request->asked.options,
        [request, routed](const QOVAReplyObject &reply) {
            request->finish(QOVADeviceRequests::End::Done, reply, {});
        },
        [request, routed](const QOVAFailure &failure) {
            request->finish(QOVADeviceRequests::endOf(failure), {}, failure);
        });
    routed.reset();
    if (watch.expired()) {
        // Nothing was handed to the device: the write did not go.
        request->sending = false;
        endUnrouted(request, "request");
    }
}

} // namespace

bool QOVADeviceRequests::ask(const Asked &asked, const DeviceEnd &deviceEnd, QObject *listener,
                             const PageEnd &pageEnd)
{
    const QOVAUserRequestRow &row = QOVAUserRequestTable::row(asked.request);
    const QString serial = asked.subject.serialNumber;
    if (serial.isEmpty() || !row.send) {
        QOVA_LOG(ERROR, UI, "%s: no device to ask", row.name);
        return false;
    }
    if (row.overlap == QOVARequestOverlap::Held && isUnderWay(serial, asked.request)) {
        // Its control is held meanwhile; a press that reached here all the
        // same is told, not dropped.
        tellUnderWay(asked);
        return false;
    }
    auto request = std::make_shared<Request>();
    request->asked = asked;
    request->row = &row;
    request->deviceEnd = deviceEnd;
    request->listener = listener;
    request->pageEnd = listener ? pageEnd : PageEnd();
    request->mark = QOVAUserRequests::begin(serial, kindOf(asked.request));
    request->ticket = request->line->start();
    QOVA_LOG(INFO, UI, "%s of %s (%s) asked", row.name, qUtf8Printable(asked.subject.deviceName),
             qUtf8Printable(serial));
    remember(request);
    if (!row.readsFirst) {
        send(request, asked.fields);
        return true;
    }
    if (!row.read) {
        // A row that reads first has its read (the table is made so): told
        // as not sent all the same.
        QOVA_LOG(ERROR, UI, "%s: no read to write over", row.name);
        request->finish(End::NotSent, {}, QOVAFailure::notSent(QStringLiteral("no read")));
        return true;
    }
    Routed routed = std::make_shared<const char>(0);
    const std::weak_ptr<const char> watch = routed;
    row.read(
        request->ticket, serial, asked.options,
        [request, routed](const QJsonObject &fresh) {
            request->read = fresh;
            QJsonObject fields = fresh;
            for (auto it = request->asked.fields.begin(); it != request->asked.fields.end(); ++it)
                fields.insert(it.key(), it.value());
            send(request, fields);
        },
        [request, routed](const QOVAFailure &failure) {
            // Nothing was sent: what the device holds is what it held (also
            // when the device left during the read).
            request->finish(End::NotSent, {},
                            failure.isDeparture() ? QOVAFailure::leftUnsent(failure.text()) : failure);
        });
    routed.reset();
    if (watch.expired())
        endUnrouted(request, "read its write needs first");
    return true;
}

void QOVADeviceRequests::tellUnderWay(const Asked &asked)
{
    QOVA_LOG(ERROR, UI, "%s of %s: one is under way already; not asked again",
             QOVAUserRequestTable::row(asked.request).name, qUtf8Printable(asked.subject.serialNumber));
    QOVANotificationWindow::showNew(false, qtTrId("NOTIFICATION_TIP_REQUEST_UNDER_WAY"), asked.subject);
}

void QOVADeviceRequests::carriedAsked(const Asked &asked)
{
    QOVA_LOG(INFO, UI, "%s of %s (%s) asked", QOVAUserRequestTable::row(asked.request).name,
             qUtf8Printable(asked.subject.deviceName), qUtf8Printable(asked.subject.serialNumber));
}

QOVADeviceRequests::End QOVADeviceRequests::endCarried(const Asked &asked, const std::optional<QOVAFailure> &failure,
                                                       const QString &text)
{
    const QOVAUserRequestRow &row = QOVAUserRequestTable::row(asked.request);
    const End end = failure ? endOf(*failure) : End::Done;
    const QOVAFailure why = failure.value_or(QOVAFailure());
    logEnd(row, asked, end, why);
    const Ended ended{asked.request, end, asked.fields, {}, {}, why, asked.subject, asked.fields};
    onMainThread([ended, text] { tell(ended, {}, {}, {}, text); });
    return end;
}

void QOVADeviceRequests::endAtQuit()
{
    std::vector<std::shared_ptr<Request>> live;
    {
        std::lock_guard<std::mutex> lock(outMutex);
        for (const std::weak_ptr<Request> &r : out) {
            if (std::shared_ptr<Request> request = r.lock())
                live.push_back(std::move(request));
        }
        out.clear();
    }
    for (const std::shared_ptr<Request> &request : live)
        request->endByQuit();
}

bool QOVADeviceRequests::isUnderWay(const QString &serialNumber, QOVAUserRequest request)
{
    return QOVAUserRequests::isUnderWay(serialNumber, kindOf(request));
}

void QOVADeviceRequests::holdWhileUnderWay(QWidget *control, const QString &serialNumber,
                                           QOVAUserRequest request)
{
    QOVAUserRequests::holdWhileUnderWay(control, serialNumber, kindOf(request));
}

namespace {
// The requests still out for the device: those handed to it (they may have
// been taken), and those still reading what they write over.
struct Unanswered {
    int sent = 0;
    int unsent = 0;
    // The rows of those handed to it.
    std::vector<const QOVAUserRequestRow *> sentRows;
};

Unanswered unansweredFor(const QString &serialNumber)
{
    Unanswered count;
    std::lock_guard<std::mutex> lock(outMutex);
    for (const std::weak_ptr<Request> &r : out) {
        const std::shared_ptr<Request> request = r.lock();
        if (!request || request->ended.load() || request->asked.subject.serialNumber != serialNumber)
            continue;
        if (request->sending.load()) {
            ++count.sent;
            count.sentRows.push_back(request->row);
        } else
            ++count.unsent;
    }
    return count;
}
} // namespace

void QOVADeviceRequests::tellDisconnected(const QOVANotificationWindow::Subject &subject)
{
    if (departureShown(subject.serialNumber))
        return;
    // Requests still out end with the device, told by this one message (in
    // the words of their own departure, whichever comes first): one that
    // may have been taken may not have been saved; one never sent changed
    // nothing.
    const Unanswered unanswered = unansweredFor(subject.serialNumber);
    const bool unsentOnly = unanswered.sent == 0 && unanswered.unsent > 0;
    const QString text = unanswered.sent > 0 ? departureOf(unanswered.sentRows, subject)
                         : unsentOnly        ? leftUnsentText(subject.deviceName)
                                             : qtTrId("NOTIFICATION_DEVICE_DISCONNECTED");
    if (QOVANotificationWindow *toast = QOVANotificationWindow::showNew(false, text, subject);
        toast && !subject.serialNumber.isEmpty())
        departureToasts()[subject.serialNumber] = {toast, unsentOnly};
}

void QOVADeviceRequests::forgetDeparture(const QString &serialNumber)
{
    departureToasts().erase(serialNumber);
}

bool QOVADeviceRequests::readFirstFailed(const Ended &end)
{
    if (end.end != End::NotSent || !QOVAUserRequestTable::row(end.request).readsFirst || !end.read.isEmpty())
        return false;
    switch (end.failure.words()) {
    case QOVAFailure::Words::Refusal:
    case QOVAFailure::Words::DeviceError:
    case QOVAFailure::Words::NoAnswer:
    case QOVAFailure::Words::Unreadable:
    case QOVAFailure::Words::NotSent:
        return true;
    // Held behind an unanswered request, gone with the device, or ended by
    // the application or the user: each is told in its own words.
    case QOVAFailure::Words::HeldBehind:
    case QOVAFailure::Words::Departure:
    case QOVAFailure::Words::Silent:
        return false;
    }
    return false;
}

QOVADeviceRequests::End QOVADeviceRequests::endOf(const QOVAFailure &failure)
{
    switch (failure.end()) {
    case QOVAFailure::End::Refused:
        return End::Refused;
    case QOVAFailure::End::NotSent:
        return End::NotSent;
    case QOVAFailure::End::NotKnown:
        return End::NotKnown;
    }
    return End::NotKnown;
}

QString QOVADeviceRequests::departedText(const QString &deviceName)
{
    return departedText(QOVARequestKind::Change, deviceName);
}

QString QOVADeviceRequests::departedText(QOVARequestKind kind, const QString &deviceName)
{
    switch (kind) {
    case QOVARequestKind::Change:
        return qtTrId("NOTIFICATION_TIP_MAY_NOT_BE_SAVED").arg(deviceName);
    case QOVARequestKind::SignIn:
        return qtTrId("NOTIFICATION_TIP_LEFT_DURING_SIGN_IN").arg(deviceName);
    case QOVARequestKind::Download:
        return qtTrId("NOTIFICATION_TIP_LEFT_DURING_DOWNLOAD").arg(deviceName);
    case QOVARequestKind::Restart:
        return qtTrId("NOTIFICATION_TIP_LEFT_RESTARTING").arg(deviceName);
    case QOVARequestKind::Read:
        return qtTrId("NOTIFICATION_TIP_LEFT_DURING_READ").arg(deviceName);
    }
    return qtTrId("NOTIFICATION_TIP_LEFT_BEFORE_ANSWERING").arg(deviceName);
}

QString QOVADeviceRequests::leftUnsentText(const QString &deviceName)
{
    return leftUnsentText(QOVARequestKind::Change, deviceName);
}

QString QOVADeviceRequests::leftUnsentText(QOVARequestKind kind, const QString &deviceName)
{
    switch (kind) {
    case QOVARequestKind::Change:
        return qtTrId("NOTIFICATION_TIP_LEFT_BEFORE_SENT").arg(deviceName);
    case QOVARequestKind::SignIn:
    case QOVARequestKind::Download:
    case QOVARequestKind::Restart:
    case QOVARequestKind::Read:
        break;
    }
    return qtTrId("NOTIFICATION_TIP_LEFT_BEFORE_ASKED").arg(deviceName);
}

namespace {
// The end told when the device left with the request, in the row's words,
// else those of its kind.
QString departureText(const QOVAUserRequestRow &row, const QOVANotificationWindow::Subject &subject)
{
    if (!row.departedText)
        return QOVADeviceRequests::departedText(row.kind, subject.deviceName);
    return qtTrId(row.departedText).arg(QOVANotificationWindow::subjectLine(subject));
}

// ... when it left before any of the request was sent.
QString leftUnsentWords(const QOVAUserRequestRow &row, const QOVANotificationWindow::Subject &subject)
{
    if (!row.departedText)
        return QOVADeviceRequests::leftUnsentText(row.kind, subject.deviceName);
    return qtTrId(row.departedText).arg(QOVANotificationWindow::subjectLine(subject));
}

// What the read that follows a not-known end reads, where it is made.
enum class ReadAgain { Nothing, Record, Name, Version };

ReadAgain readAgainAfter(const QOVADeviceRequests::Ended &end)
{
    const QOVAUserRequestRow &row = QOVAUserRequestTable::row(end.request);
    switch (row.readAfter) {
    case QOVAReadAfter::None:
        return ReadAgain::Nothing;
    case QOVAReadAfter::PageRecord:
        return end.pageShown ? ReadAgain::Record : ReadAgain::Nothing;
    case QOVAReadAfter::Name:
        return ReadAgain::Name;
    case QOVAReadAfter::PageRecordElseName:
        if (end.pageShown)
            return ReadAgain::Record;
        return end.asked.contains(QLatin1String("device_name")) ? ReadAgain::Name : ReadAgain::Nothing;
    case QOVAReadAfter::Version:
        return ReadAgain::Version;
    }
    return ReadAgain::Nothing;
}

// The words of a not-known end: the row's own (which promise no read), or,
// where a read follows, those that say what is read again.
QString notKnownWords(const QOVADeviceRequests::Ended &end, const char *rowText, const char *recordText,
                      const char *nameText)
{
    switch (readAgainAfter(end)) {
    case ReadAgain::Nothing:
    case ReadAgain::Version:  // (the row's texts say it)
        break;
    case ReadAgain::Record:
        return qtTrId(recordText);
    case ReadAgain::Name:
        return qtTrId(nameText);
    }
    return rowText ? qtTrId(rowText) : QString();
}
} // namespace

// The device left with requests it had been handed: one message, in the
// words of their kind (a change among them is said as one: it may not have
// been saved; requests of several other kinds, as gone before answering).
QString QOVADeviceRequests::departureOf(const std::vector<const QOVAUserRequestRow *> &rows,
                                        const QOVANotificationWindow::Subject &subject)
{
    QString words;
    for (const QOVAUserRequestRow *row : rows) {
        const QString said = departureText(*row, subject);
        if (!row->departedText && row->kind == QOVARequestKind::Change)
            return said;
        if (words.isEmpty())
            words = said;
        else if (words != said)
            words = qtTrId("NOTIFICATION_TIP_LEFT_BEFORE_ANSWERING").arg(subject.deviceName);
    }
    return words.isEmpty() ? departedText(subject.deviceName) : words;
}

bool QOVADeviceRequests::readFollows(const Ended &end)
{
    switch (end.end) {
    case End::Done:
    case End::Refused:
    case End::NotSent:
        return false;
    case End::NotKnown:
        break;
    }
    // (A departure, or the application's quit, is followed by no read.)
    switch (end.failure.words()) {
    case QOVAFailure::Words::DeviceError:
    case QOVAFailure::Words::NoAnswer:
    case QOVAFailure::Words::Unreadable:
        return readAgainAfter(end) != ReadAgain::Nothing;
    case QOVAFailure::Words::Refusal:
    case QOVAFailure::Words::NotSent:
    case QOVAFailure::Words::HeldBehind:
    case QOVAFailure::Words::Departure:
    case QOVAFailure::Words::Silent:
        break;
    }
    return false;
}

QString QOVADeviceRequests::endText(const Ended &end)
{
    const QOVAUserRequestRow &row = QOVAUserRequestTable::row(end.request);
    const auto text = [](const char *id) { return id ? qtTrId(id) : QString(); };
    if (end.end == End::Done)
        return text(row.doneText);
    // The read a write needed first failed: nothing was written, whatever
    // became of the read; one that could not be sent says so.
    if (readFirstFailed(end)) {
        switch (end.failure.words()) {
        case QOVAFailure::Words::NotSent:
            return text(row.notSentText);
        case QOVAFailure::Words::Refusal:
        case QOVAFailure::Words::DeviceError:
        case QOVAFailure::Words::NoAnswer:
        case QOVAFailure::Words::Unreadable:
        case QOVAFailure::Words::HeldBehind:
        case QOVAFailure::Words::Departure:
        case QOVAFailure::Words::Silent:
            break;
        }
        return text(row.refusedText);
    }
    switch (end.failure.words()) {
    case QOVAFailure::Words::Refusal:
        if (const char *named = row.refusalFor ? row.refusalFor(end.failure.text()) : nullptr)
            return qtTrId(named);
        return text(row.refusedText);
    case QOVAFailure::Words::DeviceError:
        return notKnownWords(end, row.deviceFailedText, "NOTIFICATION_TIP_DEVICE_FAILED",
                             "NOTIFICATION_TIP_DEVICE_FAILED_NAME_READ");
    case QOVAFailure::Words::NoAnswer:
        return text(row.notKnownText);
    case QOVAFailure::Words::Unreadable:
        // An answer that could not be read, or a send cut short: the
        // device may have taken it all the same.
        return notKnownWords(end, row.unreadText, "NOTIFICATION_TIP_ANSWER_UNREAD",
                             "NOTIFICATION_TIP_ANSWER_UNREAD_NAME_READ");
    case QOVAFailure::Words::NotSent:
        return text(row.notSentText);
    case QOVAFailure::Words::HeldBehind:
        return qtTrId("NOTIFICATION_TIP_EARLIER_CHANGE_UNANSWERED");
    case QOVAFailure::Words::Departure:
        // Gone before anything of it reached the device, or with it.
        switch (end.failure.end()) {
        case QOVAFailure::End::NotSent:
            return leftUnsentWords(row, end.subject);
        case QOVAFailure::End::Refused:
        case QOVAFailure::End::NotKnown:
            break;
        }
        return departureText(row, end.subject);
    case QOVAFailure::Words::Silent:
        return QString();
    }
    return text(row.unreadText);
}
