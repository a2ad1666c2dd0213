/*
 * Base of the settings page controllers: it ties a page to its host, its read gate and the
 * device's request queue. Reads report to the gate through readStarted, readSucceeded and
 * readFailed. write builds on the gate's confirmed record and refuses when that record is unread
 * or a conflicting write or request is out. Otherwise it asks QOVADeviceRequests with two ends: a
 * device end that holds no pointer to the controller, and a page end that settles the gate through
 * a guarded pointer. Writes of one user action share an Action, so its failure is said once.
 */
#include "QOVASettingsPageController.h"

#include "QOVADeviceRequests.h"
#include "QOVADisplayBaseView.h"
#include "QOVANotificationWindow.h"
#include "QOVAReadGate.h"
#include "log/log.h"

QOVADisplayBaseView *QOVASettingsPageController::page() const
{
    return m_page.data();
}

QOVASettingsPageController::QOVASettingsPageController(QOVASettingsPageHost *host, QObject *hostObject,
                                                       QOVADisplayBaseView *page, QOVAReadGate *gate,
                                                       QObject *parent)
    : QObject(parent), m_host(host), m_hostGuard(hostObject), m_page(page), m_gate(gate)
{
    // The serial number is fixed at construction. The name is refreshed in subject while the host
    // lives.
    if (host) {
        m_serialNumber = host->pageDeviceSerialNumber();
        m_deviceName = host->pageDeviceName();
    }
}

QOVASettingsPageController::~QOVASettingsPageController() = default;

QOVAReadGate *QOVASettingsPageController::gate() const
{
    // With the page gone there is no gate, so every read and write helper below does nothing or
    // reports not read.
    return m_page ? m_gate : nullptr;
}

QOVASettingsPageHost *QOVASettingsPageController::host() const
{
    // The interface is returned only while the host's object lives.
    return m_hostGuard ? m_host : nullptr;
}

QString QOVASettingsPageController::mayNotBeSavedText(const QString &deviceName)
{
    return QOVADeviceRequests::departedText(deviceName);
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

void QOVASettingsPageController::holdWhileUnderWay(std::initializer_list<QWidget *> controls,
                                                   QOVAUserRequest request) const
{
    for (QWidget *control : controls)
        holdWhileUnderWay(control, request);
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
    // The host hears of the failure only while both host and page exist.
    if (QOVASettingsPageHost *h = host(); h && m_page)
        h->pageReadFailed(m_page);
}

bool QOVASettingsPageController::isRecordRead(int read) const
{
    const QOVAReadGate *g = gate();
    // No gate reads as not read, so write refuses once the page is gone.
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
    // Replaces any earlier action. Writes share it while its ticket stays current.
    m_actionState = std::make_shared<Action>();
    m_actionState->ticket = m_action.start();
}

std::shared_ptr<QOVASettingsPageController::Action> QOVASettingsPageController::actionForWrite()
{
    // A begun action whose ticket is still current is shared by every write made under it.
    if (m_actionState && m_actionState->ticket.isCurrent())
        return m_actionState;
    // Not begun: the write is its action, and the next lone write another.
    auto own = std::make_shared<Action>();
    own->ticket = m_action.start();
    m_action.stop();
    return own;
}

void QOVASettingsPageController::sayNotSaved(const std::optional<QOVAFailure> &reason)
{
    sayNotSaved(this, actionForWrite(), reason);
}

bool QOVASettingsPageController::Action::failureToSay()
{
    // The first call returns true and later calls log and return false. For example, an action
    // with two failed writes tells the user once.
    if (!failureSaid) {
        failureSaid = true;
        return true;
    }
    QOVA_LOG(INFO, UI, "Action %llu: another of its writes was not saved either (said once)",
             static_cast<unsigned long long>(ticket.id()));
    return false;
}

void QOVASettingsPageController::sayNotSaved(QOVASettingsPageController *controller,
                                             const std::shared_ptr<Action> &action,
                                             const std::optional<QOVAFailure> &reason)
{
    if (!action->failureToSay())
        return;
    // With no host or page, the failure is marked said but nobody is told.
    if (QOVASettingsPageHost *h = controller ? controller->host() : nullptr; h && controller->page())
        h->pageSaveFailed(controller->page(), reason);
}

bool QOVASettingsPageController::write(int read, QOVAUserRequest request, const QJsonObject &change,
                                       const WriteHooks &hooks, const QJsonObject &options)
{
    QOVAReadGate *g = gate();
    const QOVAUserRequestRow &row = QOVAUserRequestTable::row(request);
    if (!g || !g->isDeviceValuesRead(read)) {
        // Nothing confirmed to build on: the page's controls wait for the
        // read and show no value, so this is not the user's doing.
        QOVA_LOG(ERROR, UI, "No %s: its values are not read", row.name);
        return false;
    }
    QOVADeviceRequests::Asked asked{request, subject(), change, options};
    // A Held kind is refused while one of its kind is under way for this serial, even from another
    // page. Every kind is refused while the gate has a write in flight.
    if (g->isWriteInFlight(read)
        || (row.overlap == QOVARequestOverlap::Held && QOVADeviceRequests::isUnderWay(m_serialNumber, request))) {
        // A write of the record, or a request of its kind, is still out:
        // its controls are held, and a press that came through all the same
        // (a control the page does not hold) is told, never dropped.
        QOVADeviceRequests::tellUnderWay(asked);
        return false;
    }
    // The record is taken before writeStarted so a Done or a refusal can rebuild from it.
    const QJsonObject held = g->record(read);
    // The gate gets the record with the change applied, and the ticket matches that write's answer
    // later.
    const QOVAReadGate::WriteTicket ticket = g->writeStarted(g->recordWith(change, read), read);
    QPointer<QOVASettingsPageController> self(this);
    const bool readsFirst = row.readsFirst;
    // The user action the write is part of: its failure is said once,
    // however many of its writes end so (held by the request, not the page).
    const std::shared_ptr<Action> action = actionForWrite();
    // Returns true when nothing more needs telling: a renamed Done showed its own notice, the
    // refused hook told the user, or the action had already said its failure.
    const auto deviceEnd = [hooks, action](const QOVADeviceRequests::Ended &end) {
        if (end.end == QOVADeviceRequests::End::Done) {
            if (hooks.taken)
                hooks.taken(end.sent, end.subject);
            if (hooks.namedAfter) {
                QOVADeviceRequests::Ended named = end;
                named.subject = hooks.namedAfter(end.sent, end.subject);
                // Only a changed name gets its own notice, under the new name.
                if (named.subject.deviceName != end.subject.deviceName) {
                    QOVANotificationWindow::showNew(true, QOVADeviceRequests::endText(named), named.subject);
                    return true;
                }
            }
            return false;
        }
        // A device that left is excluded from mayHaveTaken.
        if (end.end == QOVADeviceRequests::End::NotKnown && !end.failure.isDeparture() && hooks.mayHaveTaken)
            hooks.mayHaveTaken(end.subject);
        const bool said = end.end == QOVADeviceRequests::End::Refused && hooks.refused && hooks.refused(end.failure);
        // failureToSay runs even when the refused hook told the user, so the action's one telling
        // is used up either way.
        return !action->failureToSay() || said;
    };
    const auto pageEnd = [self, ticket, read, hooks, held, readsFirst](const QOVADeviceRequests::Ended &end) {
        QOVAReadGate *gate = self ? self->gate() : nullptr;
        if (!gate)
            return false;
        switch (end.end) {
        case QOVADeviceRequests::End::Done: {
            QOVAReadGate::WriteTicket taken = ticket;
            // A request that reads first sent a whole record. Otherwise the sent fields overlay
            // the held record, for example held {a:1,b:2} with sent {b:3} gives {a:1,b:3}.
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
            // A request that reads first shows what the device returned before the write.
            // Otherwise it shows the held record.
            asHeld.fields = readsFirst ? end.read : held;
            gate->writeAnswered(asHeld, true);
            break;
        }
        case QOVADeviceRequests::End::NotKnown: {
            // Not known whether the device took it: what the page shows is
            // read again, its controls waiting for that read (held through,
            // never freed between the end and the read).
            QOVAReadGate::Settling settling(gate);
            gate->writeAnswered(ticket, false);
            gate->readStarted(read);
            if (QOVASettingsPageHost *host = self->host())
                host->pageReadsAgain(self->page());
            if (hooks.notSaved)
                hooks.notSaved();
            // The subclass's read, run under the same read index.
            self->readAgain(read);
            return false;
        }
        case QOVADeviceRequests::End::NotSent:
            gate->writeAnswered(ticket, false);
            // A failed preliminary read also marks the page's read failed.
            if (QOVADeviceRequests::readFirstFailed(end))
                gate->readFailed(read);
            break;
        }
        // Refused and NotSent reach here. NotKnown calls notSaved inside its own case.
        if (hooks.notSaved)
            hooks.notSaved();
        return false;
    };
    if (QOVADeviceRequests::ask(asked, deviceEnd, this, pageEnd))
        return true;
    // When ask does not start the request, the write is closed unanswered so the gate is not left
    // with a write in flight.
    g->writeAnswered(ticket, false);
    return false;
}
