#pragma once
// The controller of one settings page: it owns the page's records (through
// the page's read gate, handed to it when the page is made), the reads that
// confirm them, the writes that change them and the one way back for a
// change that was not saved.
//
// A write of the record is the user's request of the device (write(), a
// row of QOVAUserRequestTable asked through QOVADeviceRequests). A row of
// several fields reads them first: the record is read from the device just
// before the write is sent, only the user's change is applied to that read,
// and the page then shows what the device holds. So a value changed
// elsewhere while the page was open (another program, the device's own
// menu, a configuration import) is kept by a Save of another field, and no
// record is ever written back older than one round trip. The read belongs
// to the request: leaving the page, or opening another device, does not
// stop it.
//
//   the read fails    -> nothing is sent; "Saving failed."; the page shows
//                        its record again;
//   the device took   -> the record is the read with the change;
//   the device refused-> the record is the read (the change undone on the
//                        page); "Saving failed.";
//   not known         -> (no answer, a head that could not be read, ...)
//                        the device may have taken it: said so, and the
//                        record is read again, its controls held meanwhile;
//   the device left   -> a toast naming the device says the change may not
//                        have been saved (or, when it left during the read
//                        before the write, that nothing was changed).
// Each end is told under the device's name as it was when the write was
// asked, wherever the user is; the page, while it lives, shows the end.
// While the write is out its request is under way for the device: the
// controls that ask for it are held, also on a page made again
// (holdWhileUnderWay).
//
// Each page's controller derives from this class and says how the page
// reads its records again (readAgain). Everything runs on the main thread;
// the device's answers may come after the page, or the device page, are
// gone.

#include "QOVACallbacks.h"
#include "QOVADeviceRequests.h"
#include "QOVAUserRequestTable.h"
#include "QOVANotificationWindow.h"
#include "QOVAUserRequests.h"
#include "util/QOVAActionTicket.h"

#include <QJsonObject>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>

class QOVADisplayBaseView;
class QOVAReadGate;

// What a page controller asks of the device page that made it.
class QOVASettingsPageHost {
public:
    virtual ~QOVASettingsPageHost() = default;
    // The serial number of the device the page belongs to.
    virtual QString pageDeviceSerialNumber() const = 0;
    // The device's name as the user knows it (for toasts that outlive the
    // device page).
    virtual QString pageDeviceName() const = 0;
    // The page's read failed: said once per showing, while it is shown.
    virtual void pageReadFailed(QOVADisplayBaseView *page) = 0;
    // A change made on the page was not saved, for that reason (none when
    // it could not go out): the controller asks once per user action,
    // however many writes the action took.
    virtual void pageSaveFailed(QOVADisplayBaseView *page, const std::optional<QOVAFailure> &reason) = 0;
    // A read of the page goes out again after a change that may have been
    // taken: its failure is said anew.
    virtual void pageReadsAgain(QOVADisplayBaseView *page) = 0;
    // The device's name as read from it, or as a Save wrote it: the device
    // page shows it (its side menu, the device list).
    virtual void pageDeviceNameRead(const QString &name) { (void)name; }
    virtual void pageDeviceNameSaved(const QString &name) { (void)name; }
    // The page said its own failure: a failed read of this showing adds no
    // second toast.
    virtual void pageReadFailureSaid(QOVADisplayBaseView *page) { (void)page; }
    // The device took settings that change its facts (an imported
    // configuration): the device page reads them again.
    virtual void pageDeviceSettingsChanged() {}
    // A factory reset went to the device: the device page waits for it,
    // masked; ended says whether the device took it (the mask then ends
    // when the device has had time to come back) or not (it ends now).
    virtual void pageDeviceResetStarted() {}
    virtual void pageDeviceResetEnded(bool taken) { (void)taken; }
};

class QOVASettingsPageController : public QObject {
    Q_OBJECT
public:
    // The fields of a record as the device sent them.
    using RecordBlock = std::function<void(const QJsonObject &fields)>;
    // What a page adds to the ends of a write (each optional).
    struct WriteHooks {
        // The device took the write (the record holds the fields sent).
        std::function<void(const QJsonObject &sent)> saved;
        // The device refused it with that reason: true when the page said
        // so itself (then no "Saving failed." toast).
        std::function<bool(const QOVAFailure &reason)> refused;
        // Any end but saved, after the page shows its record again.
        std::function<void()> notSaved;
        // The device took the write: called whatever became of the page
        // and its controller since, with the device as it was when the
        // write was asked (the place for the user's word and for what the
        // change means beyond the page, e.g. a new name).
        std::function<void(const QJsonObject &sent, const QOVANotificationWindow::Subject &subject)> taken;
        // The device took the write and is now known as it says (a rename:
        // by the name sent): the device its end names, from the one asked.
        std::function<QOVANotificationWindow::Subject(const QJsonObject &sent,
                                                      const QOVANotificationWindow::Subject &asked)>
            namedAfter;
        // Not known whether the device took the write (it was sent, or may
        // have been, and no refusal came back; not a departure): called
        // whatever became of the page, for what the change means beyond it.
        std::function<void(const QOVANotificationWindow::Subject &subject)> mayHaveTaken;
    };

    // The host outlives the controller's use of it only if it is a QObject
    // (held weakly); the page and its gate are the same object.
    QOVASettingsPageController(QOVASettingsPageHost *host, QObject *hostObject, QOVADisplayBaseView *page,
                               QOVAReadGate *gate, QObject *parent = nullptr);
    ~QOVASettingsPageController() override;

    QOVADisplayBaseView *page() const;
    // The page's read gate; none once the page is gone.
    QOVAReadGate *gate() const;
    QString serialNumber() const { return m_serialNumber; }
    QString deviceName() const { return m_deviceName; }
    // The device as the user knows it now, for the toasts of a request
    // asked now: capture it before the request's callbacks are built, and
    // show their ends under it (QOVANotificationWindow::showNew(ok, text,
    // subject)), wherever the user is by then.
    QOVANotificationWindow::Subject subject() const;
    // The user asks the device for that request (QOVADeviceRequests::ask),
    // under the device as the user knows it now: it belongs to the device
    // and its end is told wherever the user is; pageEnd (the page's own
    // part of the end) runs only while this controller lives.
    bool ask(QOVAUserRequest request, const QJsonObject &fields = {},
             const QOVADeviceRequests::PageEnd &pageEnd = {},
             const QOVADeviceRequests::DeviceEnd &deviceEnd = {}, const QJsonObject &options = {});
    // The control that asks for that request is held while one is out for
    // the device (also on a page made again).
    void holdWhileUnderWay(QWidget *control, QOVAUserRequest request) const;
    // The controls that ask for that request of this page's device are held
    // while one is out (QOVADeviceRequests::holdWhileUnderWay), also on a
    // page made again (a control the page does not have, null, is skipped).
    void holdWhileUnderWay(std::initializer_list<QWidget *> controls, QOVAUserRequest request) const;
    // The showing of the page (QOVADisplayBaseView::showing): the action
    // the page's reads belong to. None (never current) once the page is gone.
    QOVAActionTicket showing() const;
    // The view's own live moves, sent as they are made (a press of the
    // camera's pad, a slider, the recording's cancel): their ends come for
    // as long as the controller lives. Never a request of the user's of the
    // device: that is asked (ask(), write()) and is the device's.
    QOVAActionTicket changes() { return m_changes.currentOrStart(); }

    // --- reads ------------------------------------------------------------
    // A read of the record goes out: its controls wait for it.
    void readStarted(int read = 0);
    // The read answered with these fields: the record, shown on the page.
    void readSucceeded(const QJsonObject &fields, int read = 0);
    // The read failed: the controls wait and show no value; the failure is
    // said once per showing while the page is shown.
    void readFailed(int read = 0);
    bool isRecordRead(int read = 0) const;
    // The record's fields as last read (empty before any read).
    QJsonObject record(int read = 0) const;

    // --- writes -----------------------------------------------------------
    // One user action of the page (a Save of several writes) begins: the
    // writes sent from now until the next action begins are its parts and
    // share its identity, and its failure is said once, whatever the order
    // and timing of their ends. A write sent while no action was begun is
    // an action of its own (a flip, a Save of one write).
    void beginAction();
    // The current action's change was not saved although none of its
    // writes said so: said once for the action, in the words of that
    // reason (none: one could not go out).
    void sayNotSaved(const std::optional<QOVAFailure> &reason = std::nullopt);

    // The user's write of the record, asked of the device as that request
    // (QOVADeviceRequests): it belongs to the device, its end is told under
    // the device wherever the user is, and while this page lives it shows
    // the end (the record as the device holds it, its controls given back).
    // A row that reads first writes the change over its read, made just
    // before it; any other sends the change alone.
    // hooks.refused and hooks.taken are the device's ends (called wherever
    // the user is); hooks.saved and hooks.notSaved the page's. False, and
    // nothing sent, when the record is not read yet (its controls wait for
    // it), or a write of it, or a request of that kind, is out (the controls
    // are then held; a press that came through is told one is under way).
    bool write(int read, QOVAUserRequest request, const QJsonObject &change, const WriteHooks &hooks = {},
               const QJsonObject &options = {});

    // The text of the toast for a write whose device left before it was
    // answered, naming the device.
    static QString mayNotBeSavedText(const QString &deviceName);

protected:
    // The page's own read of the record, shown when it answers.
    virtual void readAgain(int read) = 0;

public:
    QOVASettingsPageHost *host() const;

protected:

private:
    // What the writes of one user action share.
    struct Action {
        QOVAActionTicket ticket = QOVAActionTicket::none();
        // The action's failure has been said (or the page said it itself).
        bool failureSaid = false;
        // Whether a failure of the action is to be said now: true the first
        // time, then false (logged).
        bool failureToSay();
    };
    // The action a write being sent belongs to: the one begun, else a new
    // one of its own.
    std::shared_ptr<Action> actionForWrite();
    static void sayNotSaved(QOVASettingsPageController *controller, const std::shared_ptr<Action> &action,
                            const std::optional<QOVAFailure> &reason);

    QOVASettingsPageHost *m_host = nullptr;
    QPointer<QObject> m_hostGuard;
    QPointer<QOVADisplayBaseView> m_page;
    QOVAReadGate *m_gate = nullptr;
    QString m_serialNumber;
    QString m_deviceName;
    QOVAActionLine m_action;
    std::shared_ptr<Action> m_actionState;
    QOVAActionLine m_changes;
};
