#include "QOVASettingsPageController.h"

#include "QOVADeviceRequests.h"
#include "QOVADisplayBaseView.h"
#include "QOVANotificationWindow.h"
#include "QOVAReadGate.h"
#include "QOVARequestFailureText.h"
#include "log/log.h"
#include "platform/ApplicationQuit.h"

#include <QCoreApplication>
#include <QMetaObject>

namespace {

// A write went with its device: logged, and said on the main thread (the
// last callback may go on the device's thread), after whenGone. At quit the
// device objects go with the application: that is logged, and nothing said.
void tellDeviceLeft(const QOVANotificationWindow::Subject &subject, std::function<void()> whenGone)
{
    if (platform::applicationIsQuitting()) {
        QOVA_LOG(WARNING, UI, "A change to %s (%s) was not answered before the application quit: it may not have "
                 "been saved", qUtf8Printable(subject.deviceName), qUtf8Printable(subject.serialNumber));
        return;
    }
    QOVA_LOG(ERROR, UI, "A change to %s (%s) was not answered before the device left: it may not have been saved",
             qUtf8Printable(subject.deviceName), qUtf8Printable(subject.serialNumber));
    QCoreApplication *app = QCoreApplication::instance();
    if (!app || QCoreApplication::closingDown())
        return;
    QMetaObject::invokeMethod(
        app,
        [whenGone = std::move(whenGone), subject] {
            if (whenGone)
                whenGone();
            QOVANotificationWindow::showNew(false, QOVASettingsPageController::mayNotBeSavedText(subject.deviceName),
                                            subject);
        },
        Qt::QueuedConnection);
}

// The ends of a write sent another way: told when neither was called.
struct EndWatch {
    QOVANotificationWindow::Subject subject;
    bool ended = false;
    // The write's action, current while its ends may come.
    QOVAActionLine action;
    // The request under way for its device (none without a kind).
    QOVAUserRequests::MarkRef mark;
    void end()
    {
        ended = true;
        if (mark)
            mark->end();
    }
    ~EndWatch()
    {
        if (!ended)
            tellDeviceLeft(subject, {});
    }
};

} // namespace

// One write, from the user's change to its end. The device's callbacks
// share it; when the last of them goes without any having been called (the
// device left, and its requests with it), the user is told.
struct QOVASettingsPageController::WriteState {
    QPointer<QOVASettingsPageController> controller;
    // The device as it was when the write was asked.
    QOVANotificationWindow::Subject subject;
    // The write under way for its device (none without a kind); ends with
    // the write, or with its device's departure.
    QOVAUserRequests::MarkRef mark;
    int read = 0;
    QJsonObject change;
    SendBlock sender;
    WriteHooks hooks;
    // The user action the write is part of.
    std::shared_ptr<Action> action;
    QOVAReadGate::WriteTicket ticket;
    // The record as the device held it just before the write.
    QJsonObject fresh;
    // Whether the record is read just before the write (else the change
    // goes alone).
    bool freshWrite = true;
    bool ended = false;
    // The write's requests (its fresh read, the write) go under this line's
    // action: a write is never cancelled, and its end always accounts for
    // it (the gate, the user), also after its page has gone.
    QOVAActionLine requests;

    ~WriteState()
    {
        if (ended)
            return;
        // The page (if any is left) lets its controls go.
        tellDeviceLeft(subject, [controller = std::move(controller), ticket = ticket] {
            if (controller) {
                if (QOVAReadGate *gate = controller->gate())
                    gate->writeAnswered(ticket, false);
            }
        });
    }
};

QOVADisplayBaseView *QOVASettingsPageController::page() const
{
    return m_page.data();
}

QOVASettingsPageController::QOVASettingsPageController(QOVASettingsPageHost *host, QObject *hostObject,
                                                       QOVADisplayBaseView *page, QOVAReadGate *gate,
                                                       QObject *parent)
    : QObject(parent), m_host(host), m_hostGuard(hostObject), m_page(page), m_gate(gate)
{
    if (host) {
        m_serialNumber = host->pageDeviceSerialNumber();
        m_deviceName = host->pageDeviceName();
    }
}

QOVASettingsPageController::~QOVASettingsPageController() = default;

QOVAReadGate *QOVASettingsPageController::gate() const
{
    return m_page ? m_gate : nullptr;
}

QOVASettingsPageHost *QOVASettingsPageController::host() const
{
    return m_hostGuard ? m_host : nullptr;
}

QString QOVASettingsPageController::mayNotBeSavedText(const QString &deviceName)
{
    return qtTrId("NOTIFICATION_TIP_MAY_NOT_BE_SAVED").arg(deviceName);
}

QOVANotificationWindow::Subject QOVASettingsPageController::subject() const
{
    QOVANotificationWindow::Subject subject;
    // The name the device has now (it may have been renamed since the
    // page was made).
    subject.deviceName = host() ? host()->pageDeviceName() : m_deviceName;
    subject.serialNumber = m_serialNumber;
    return subject;
}

QOVASettingsPageController::WatchedEnds
QOVASettingsPageController::watchDeviceLeaving(const QString &deviceName, const QString &serialNumber,
                                               QOVASuccessBlock saved, QOVAFailureBlock failed, const QString &kind)
{
    QOVANotificationWindow::Subject subject;
    subject.deviceName = deviceName;
    subject.serialNumber = serialNumber;
    return watchDeviceLeaving(subject, std::move(saved), std::move(failed), kind);
}

QOVASettingsPageController::WatchedEnds
QOVASettingsPageController::watchDeviceLeaving(const QOVANotificationWindow::Subject &subject,
                                               QOVASuccessBlock saved, QOVAFailureBlock failed, const QString &kind)
{
    auto watch = std::make_shared<EndWatch>();
    watch->subject = subject;
    if (!kind.isEmpty())
        watch->mark = QOVAUserRequests::begin(subject.serialNumber, kind);
    const QOVAActionTicket ticket = watch->action.start();
    return {[watch, saved = std::move(saved)](const QString &text) {
                watch->end();
                if (saved)
                    saved(text);
            },
            [watch, failed = std::move(failed)](const QString &reason) {
                watch->end();
                if (failed)
                    failed(reason);
            },
            ticket, subject};
}

bool QOVASettingsPageController::ask(QOVAUserRequest request, const QJsonObject &fields,
                                   const QOVADeviceRequests::PageEnd &pageEnd,
                                   const QOVADeviceRequests::DeviceEnd &deviceEnd, const QJsonObject &options)
{
    return QOVADeviceRequests::ask({request, subject(), fields, options}, deviceEnd,
                                   this, pageEnd);
}

void QOVASettingsPageController::holdWhileUnderWay(QWidget *control, QOVAUserRequest request) const
{
    QOVADeviceRequests::holdWhileUnderWay(control, m_serialNumber, request);
}

QOVAActionTicket QOVASettingsPageController::showing() const
{
    return m_page ? m_page->showing() : QOVAActionTicket::none();
}

// ------------------------------------------------------------------ reads

void QOVASettingsPageController::readStarted(int read)
{
    if (QOVAReadGate *g = gate())
        g->readStarted(read);
}

void QOVASettingsPageController::readSucceeded(const QJsonObject &fields, int read)
{
    if (QOVAReadGate *g = gate())
        g->confirmRecord(fields, read);
}

void QOVASettingsPageController::readFailed(int read)
{
    if (QOVAReadGate *g = gate())
        g->readFailed(read);
    if (QOVASettingsPageHost *h = host(); h && m_page)
        h->pageReadFailed(m_page);
}

bool QOVASettingsPageController::isRecordRead(int read) const
{
    const QOVAReadGate *g = gate();
    return g && g->isDeviceValuesRead(read);
}

QJsonObject QOVASettingsPageController::record(int read) const
{
    const QOVAReadGate *g = gate();
    return g ? g->record(read) : QJsonObject();
}

// ----------------------------------------------------------------- writes

void QOVASettingsPageController::beginAction()
{
    m_actionState = std::make_shared<Action>();
    m_actionState->ticket = m_action.start();
}

std::shared_ptr<QOVASettingsPageController::Action> QOVASettingsPageController::actionForWrite()
{
    if (m_actionState && m_actionState->ticket.isCurrent())
        return m_actionState;
    // Not begun: the write is its action, and the next lone write another.
    auto own = std::make_shared<Action>();
    own->ticket = m_action.start();
    m_action.stop();
    return own;
}

void QOVASettingsPageController::sayNotSaved(const QString &reason)
{
    sayNotSaved(this, actionForWrite(), reason);
}

void QOVASettingsPageController::sayNotSaved(QOVASettingsPageController *controller,
                                             const std::shared_ptr<Action> &action, const QString &reason)
{
    if (action->failureSaid) {
        QOVA_LOG(INFO, UI, "Action %llu: another of its writes was not saved either (said once)",
                 static_cast<unsigned long long>(action->ticket.id()));
        return;
    }
    action->failureSaid = true;
    if (QOVASettingsPageHost *h = controller ? controller->host() : nullptr; h && controller->page())
        h->pageSaveFailed(controller->page(), reason);
}

bool QOVASettingsPageController::writeFresh(int read, const QJsonObject &change, const SendBlock &send,
                                            const WriteHooks &hooks)
{
    return startWrite(read, change, send, hooks, true);
}

bool QOVASettingsPageController::writeChange(int read, const QJsonObject &change, const SendBlock &send,
                                             const WriteHooks &hooks)
{
    return startWrite(read, change, send, hooks, false);
}

bool QOVASettingsPageController::write(int read, QOVAUserRequest request, const QJsonObject &change,
                                       const WriteHooks &hooks, const QJsonObject &options,
                                       const QOVAUserRequestRow::Read &readFirst)
{
    QOVAReadGate *g = gate();
    const QOVAUserRequestRow &row = QOVAUserRequestTable::row(request);
    if (!g || !g->isDeviceValuesRead(read) || g->isWriteInFlight(read) ||
        QOVADeviceRequests::isUnderWay(m_serialNumber, request)) {
        // Nothing confirmed to build on (or a write of it still waits):
        // the page's controls are held, so this is not the user's doing.
        QOVA_LOG(ERROR, UI, "No %s: its values are not read, or a write of them is out", row.name);
        return false;
    }
    const QJsonObject held = g->record(read);
    const QOVAReadGate::WriteTicket ticket = g->writeStarted(g->recordWith(change, read), read);
    QPointer<QOVASettingsPageController> self(this);
    const bool readsFirst = row.readsFirst;
    const auto deviceEnd = [hooks](const QOVADeviceRequests::Ended &end) {
        if (end.end == QOVADeviceRequests::End::Done && hooks.taken)
            hooks.taken(end.sent, end.subject);
        return end.end == QOVADeviceRequests::End::Refused && hooks.refused && hooks.refused(end.reason);
    };
    const auto pageEnd = [self, ticket, read, hooks, held, readsFirst](const QOVADeviceRequests::Ended &end) {
        QOVAReadGate *gate = self ? self->gate() : nullptr;
        if (!gate)
            return false;
        switch (end.end) {
        case QOVADeviceRequests::End::Done: {
            QOVAReadGate::WriteTicket taken = ticket;
            taken.fields = readsFirst ? end.sent : held;
            if (!readsFirst) {
                for (auto it = end.sent.begin(); it != end.sent.end(); ++it)
                    taken.fields.insert(it.key(), it.value());
            }
            gate->writeAnswered(taken, true);
            if (hooks.saved)
                hooks.saved(taken.fields);
            return false;
        }
        case QOVADeviceRequests::End::Refused: {
            // The device holds what it held: the page shows it, the change
            // undone.
            QOVAReadGate::WriteTicket asHeld = ticket;
            asHeld.fields = readsFirst ? end.read : held;
            gate->writeAnswered(asHeld, true);
            break;
        }
        case QOVADeviceRequests::End::NotKnown:
            // Not known whether the device took it: what the page shows is
            // read again, its controls waiting for that read.
            gate->writeAnswered(ticket, false);
            gate->readStarted(read);
            if (QOVASettingsPageHost *host = self->host())
                host->pageReadsAgain(self->page());
            if (hooks.notSaved)
                hooks.notSaved();
            self->readAgain(read);
            return false;
        case QOVADeviceRequests::End::NotSent:
            gate->writeAnswered(ticket, false);
            if (readsFirst && end.read.isEmpty() && !requestHeldBehindUnanswered(end.reason))
                gate->readFailed(read);
            break;
        }
        if (hooks.notSaved)
            hooks.notSaved();
        return false;
    };
    QOVADeviceRequests::Asked asked{request, subject(), change, options, readFirst};
    if (QOVADeviceRequests::ask(asked, deviceEnd, this, pageEnd))
        return true;
    g->writeAnswered(ticket, false);
    return false;
}

bool QOVASettingsPageController::startWrite(int read, const QJsonObject &change, const SendBlock &sender,
                                            const WriteHooks &hooks, bool fresh)
{
    QOVAReadGate *g = gate();
    if (!g || !g->isDeviceValuesRead(read) || g->isWriteInFlight(read)) {
        // Nothing confirmed to build on (or a write of it still waits):
        // the page's controls are held, so this is not the user's doing.
        QOVA_LOG(ERROR, UI, "No write of %s: its values are not read",
                 m_page ? m_page->metaObject()->className() : "a page that is gone");
        return false;
    }
    auto state = std::make_shared<WriteState>();
    state->controller = this;
    state->subject = subject();
    if (!hooks.kind.isEmpty())
        state->mark = QOVAUserRequests::begin(m_serialNumber, hooks.kind);
    state->read = read;
    state->change = change;
    state->sender = sender;
    state->hooks = hooks;
    state->action = actionForWrite();
    // The controls wait from now until the write is answered.
    state->ticket = g->writeStarted(g->recordWith(change, read), read);
    state->freshWrite = fresh;
    state->requests.start();
    if (!fresh) {
        send(state, g->record(read));
        return true;
    }
    fetchRecord(
        state->requests.current(), read, [state](const QJsonObject &fields) { send(state, fields); },
        [state](const QString &reason) {
            // Nothing was sent: the page shows its record again.
            state->ended = true;
            QOVA_LOG(ERROR, UI, "%s%sthe values before the write could not be read: %s",
                     qUtf8Printable(state->hooks.failureLog), state->hooks.failureLog.isEmpty() ? "" : ", ",
                     qUtf8Printable(reason));
            answered(state, End::NotRead, reason);
        });
    return true;
}

void QOVASettingsPageController::send(const std::shared_ptr<WriteState> &state, const QJsonObject &fresh)
{
    state->fresh = fresh;
    QJsonObject fields = state->freshWrite ? fresh : QJsonObject();
    for (auto it = state->change.begin(); it != state->change.end(); ++it)
        fields.insert(it.key(), it.value());
    state->ticket.fields = fields;
    if (!state->controller) {
        // The device's pages went while the record was read: the change
        // is not sent, and the user is told.
        state->ended = true;
        answered(state, End::NotSent, QString());
        return;
    }
    state->sender(
        state->requests.current(), fields,
        [state](const QString &) {
            state->ended = true;
            answered(state, End::Taken, QString());
        },
        [state](const QString &reason) {
            state->ended = true;
            QOVA_LOG(ERROR, UI, "%s, reason is %s",
                     qUtf8Printable(state->hooks.failureLog.isEmpty() ? QStringLiteral("A write failed")
                                                                      : state->hooks.failureLog),
                     qUtf8Printable(reason));
            answered(state, End::Failed, reason);
        });
}

// A write ended: the device took it, it was not sent, or it failed with
// that reason (the device's refusal, or a failure that leaves open whether
// the device took it).
void QOVASettingsPageController::answered(const std::shared_ptr<WriteState> &state, End end,
                                          const QString &reason)
{
    QOVASettingsPageController *controller = state->controller.data();
    QOVAReadGate *gate = controller ? controller->gate() : nullptr;
    QOVASettingsPageHost *host = controller ? controller->host() : nullptr;
    const bool sent = end == End::Taken || end == End::Failed;
    const bool refused = end == End::Failed && requestRefusedByDevice(reason);
    if (state->mark)
        state->mark->end();

    if (end == End::Taken) {
        // The record is the fresh read with the change (unless a read went
        // out since: then that read decides).
        if (gate)
            gate->writeAnswered(state->ticket, true);
        if (controller && state->hooks.saved)
            state->hooks.saved(state->ticket.fields);
        if (state->hooks.taken)
            state->hooks.taken(state->ticket.fields, state->subject);
        return;
    }
    if (!gate) {
        // The page is gone: nothing to put back, but the user is told (once
        // for the action).
        if (state->action->failureSaid)
            return;
        state->action->failureSaid = true;
        QOVANotificationWindow::showNew(false, qtTrId("NOTIFICATION_TIP_SAVE_FAILED"), state->subject);
        return;
    }

    if (refused) {
        // The device holds the fresh read: the page shows it, the change
        // undone.
        QOVAReadGate::WriteTicket asHeld = state->ticket;
        asHeld.fields = state->fresh;
        gate->writeAnswered(asHeld, true);
        const bool said = state->hooks.refused && state->hooks.refused(reason);
        if (said)
            state->action->failureSaid = true;
        else
            sayNotSaved(controller, state->action, reason);
        if (state->hooks.notSaved)
            state->hooks.notSaved();
        return;
    }
    gate->writeAnswered(state->ticket, false);
    if (end == End::NotRead) {
        // The read just before the write failed: as after any failed read,
        // what the page shows is not known to be the device's.
        gate->readFailed(state->read);
    }
    sayNotSaved(controller, state->action, reason);
    if (sent) {
        // Not known whether the device took it: what the page shows is not
        // known to be the device's until it is read again. The controls
        // wait for that read, and its failure is said anew.
        gate->readStarted(state->read);
        if (host)
            host->pageReadsAgain(controller->page());
    }
    if (state->hooks.notSaved)
        state->hooks.notSaved();
    if (sent)
        controller->readAgain(state->read);
}
