#include "QOVADeviceRequests.h"

#include "QOVARequestFailureText.h"
#include "QOVAUserRequests.h"
#include "log/log.h"
#include "platform/ApplicationQuit.h"
#include "platform/ThreadHop.h"

#include <QCoreApplication>
#include <QThread>

#include <memory>
#include <mutex>
#include <vector>

namespace {

// The reason of a request's end when its device left with it.
const char *const kDeviceLeft = "the device left";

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
    log_message(static_cast<int>(done ? lines.doneLevel : lines.failedLevel), LOG_MODULE_UI, "%s",
                qUtf8Printable(line));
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

    ~Request();
    void finish(QOVADeviceRequests::End end, const QOVAReplyObject &reply, const QString &reason);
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

// pageEnd is only kept for a request asked with a listener: it is called
// while that listener lives.
void tell(const QOVADeviceRequests::Ended &ended, const QOVADeviceRequests::DeviceEnd &deviceEnd,
          const QPointer<QObject> &listener, const QOVADeviceRequests::PageEnd &pageEnd, bool departed = false)
{
    bool said = false;
    // A page may say an end itself, never the device's departure with it.
    if (listener && pageEnd)
        said = pageEnd(ended) && !departed;
    if (deviceEnd)
        said = deviceEnd(ended) || said;
    if (said)
        return;
    const QString text = QOVADeviceRequests::endText(ended);
    if (!text.isEmpty())
        QOVANotificationWindow::showNew(ended.end == QOVADeviceRequests::End::Done, text, ended.subject);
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
    QOVA_LOG(ERROR, UI, "%s of %s (%s) was not answered before the device left: it may not have been saved",
             row->name, qUtf8Printable(subject.deviceName), qUtf8Printable(subject.serialNumber));
    logRowLine(*row, asked, false, QString::fromLatin1(kDeviceLeft));
    if (mark)
        mark->end();
    QOVADeviceRequests::Ended end{asked.request, QOVADeviceRequests::End::NotKnown, sent, read, {},
                                  QString::fromLatin1(kDeviceLeft), subject};
    onMainThread([end, deviceEnd = deviceEnd, listener = listener, pageEnd = pageEnd, line = line] {
        line->stop();
        tell(end, deviceEnd, listener, pageEnd, true);
    });
}

void Request::endByQuit()
{
    if (ended.exchange(true))
        return;
    QOVA_LOG(WARNING, UI, "%s of %s (%s) was not answered before the application quit", row->name,
             qUtf8Printable(asked.subject.deviceName), qUtf8Printable(asked.subject.serialNumber));
    if (mark)
        mark->end();
}

void Request::finish(QOVADeviceRequests::End end, const QOVAReplyObject &reply, const QString &reason)
{
    if (ended.exchange(true))
        return;
    if (mark)
        mark->end();
    line->stop();
    if (end == QOVADeviceRequests::End::Done)
        QOVA_LOG(INFO, UI, "%s of %s (%s): done", row->name, qUtf8Printable(asked.subject.deviceName),
                 qUtf8Printable(asked.subject.serialNumber));
    else
        QOVA_LOG(ERROR, UI, "%s of %s (%s): %s, %s", row->name, qUtf8Printable(asked.subject.deviceName),
                 qUtf8Printable(asked.subject.serialNumber), endName(end), qUtf8Printable(reason));
    logRowLine(*row, asked, end == QOVADeviceRequests::End::Done, reason, reply);
    const QOVADeviceRequests::Ended ended{asked.request, end, sent, read, reply, reason, asked.subject};
    tell(ended, deviceEnd, listener, pageEnd);
}

QOVADeviceRequests::End endOfFailure(const QString &reason)
{
    if (requestHeldBehindUnanswered(reason))
        return QOVADeviceRequests::End::NotSent;
    if (requestRefusedByDevice(reason))
        return QOVADeviceRequests::End::Refused;
    return QOVADeviceRequests::End::NotKnown;
}

void send(const std::shared_ptr<Request> &request, const QJsonObject &fields)
{
    request->sent = fields;
    request->row->send(
        request->ticket, request->asked.subject.serialNumber, fields, request->asked.options,
        [request](const QOVAReplyObject &reply) { request->finish(QOVADeviceRequests::End::Done, reply, {}); },
        [request](const QString &reason) { request->finish(endOfFailure(reason), {}, reason); });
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
        // Its control is held meanwhile: this press is none of the user's.
        QOVA_LOG(ERROR, UI, "%s of %s: one is under way already; not asked again", row.name,
                 qUtf8Printable(serial));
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
        request->finish(End::NotSent, {}, QStringLiteral("no read"));
        return true;
    }
    row.read(
        request->ticket, serial, asked.options,
        [request](const QJsonObject &fresh) {
            request->read = fresh;
            QJsonObject fields = fresh;
            for (auto it = request->asked.fields.begin(); it != request->asked.fields.end(); ++it)
                fields.insert(it.key(), it.value());
            send(request, fields);
        },
        [request](const QString &reason) {
            // Nothing was sent: what the device holds is what it held.
            request->finish(End::NotSent, {}, reason);
        });
    return true;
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

bool QOVADeviceRequests::readFirstFailed(const Ended &end)
{
    return end.end == End::NotSent && QOVAUserRequestTable::row(end.request).readsFirst && end.read.isEmpty()
           && !requestHeldBehindUnanswered(end.reason);
}

QString QOVADeviceRequests::departedText(const QString &deviceName)
{
    return qtTrId("NOTIFICATION_TIP_MAY_NOT_BE_SAVED").arg(deviceName);
}

QString QOVADeviceRequests::endText(const Ended &end)
{
    const QOVAUserRequestRow &row = QOVAUserRequestTable::row(end.request);
    switch (end.end) {
    case End::Done:
        return row.doneText ? qtTrId(row.doneText) : QString();
    case End::Refused:
        if (const char *named = row.refusalFor ? row.refusalFor(end.reason) : nullptr)
            return qtTrId(named);
        return row.refusedText ? qtTrId(row.refusedText) : QString();
    case End::NotKnown:
        if (end.reason == QLatin1String(kDeviceLeft))
            return departedText(end.subject.deviceName);
        // An answer that could not be read, or a status that is no
        // refusal (a 500): said as the failure it is.
        if (!requestWentUnanswered(end.reason))
            return row.refusedText ? qtTrId(row.refusedText) : QString();
        return row.notKnownText ? qtTrId(row.notKnownText) : QString();
    case End::NotSent:
        if (requestHeldBehindUnanswered(end.reason))
            return earlierChangeUnansweredText(QString());
        return row.refusedText ? qtTrId(row.refusedText) : QString();
    }
    return QString();
}
