#pragma once
// The one base of every dialog and alert of the application: a QDialog,
// modal, transient for the main window, without a maximize button, that
// dims or blocks the page below while it is open (QOVAMaskView).
//
// Placement: under X11 the dialog is centred over the main window's content
// (or kept at the origin its owner gives); under Wayland a client cannot
// place its windows, so the compositor places the dialog over its parent
// (told that it is a modal dialog: WaylandModalHint.cpp).
//
// Keys come from the roles of its buttons:
//   QOVADialog::setButtonRole(cancel, QOVADialog::ButtonRole::Reject);
//   QOVADialog::setButtonRole(save, QOVADialog::ButtonRole::Accept);
//   QOVADialog::setButtonRole(erase, QOVADialog::ButtonRole::Destructive);
//   QOVADialog::setButtonRole(download, QOVADialog::ButtonRole::Action);
// Escape clicks the reject button (without one, and with more than one
// button, Escape does nothing); Return, from any field, clicks the default
// button: the usable accept button (a highlighted dialog button is the
// accept button), or the only button. A destructive button is never the
// default and never has the focus when the dialog opens. A dialog with one
// button leaves by it on either key, unless that button acts (an Action:
// a download, a stop that saves), which Escape never clicks. The
// application's Quit shortcut still quits while a dialog has the keys.
//
// Device: a dialog belongs to the device whose page was on screen when it
// was first shown (or the one its owner names first); that device's
// departure closes it through closeWindow(), its own close, so that what it
// started ends with it. A dialog over no device's page belongs to none.
//
// Focus: a dialog opens on its first control in the screen's (Tab) order
// on which Return acts on nothing unseen (a field or a slider, which leave
// it to the default button, or a drop-down, which opens its list: not
// another button, a switch or a list), else on its default, else on its
// first control that destroys nothing. When what had the focus in the
// dialog goes away (a form replaced by its result), the default button
// takes it, else the first control. When the dialog, or a chooser or alert
// opened with openModal, goes, the control that had the keys before it
// opened gets them back, in a window that has the keys again: never
// nothing. A window the user cannot act in (one that only says that
// something is under way) takes no keys (leaveKeysWithOwner): it is not
// modal and never active, the control that started it keeps them, and the
// window below hears no key until it goes; then that control gets them
// back in the same way.

#include <QDialog>
#include <QList>
#include <QPointer>

class QAction;
class QKeyEvent;
class QOVAButton;

class QOVADialog : public QDialog {
    Q_OBJECT
public:
    enum class Frame {
        None,     // drawn by the dialog itself
        Titled,   // the desktop's title bar, with a close button only
    };
    enum class PageMask { None, Dimming, Invisible };
    enum class ButtonRole { None, Accept, Reject, Destructive, Action };

    // parent: the main window when none is given.
    explicit QOVADialog(QWidget *parent = nullptr, Frame frame = Frame::None);

    static void setButtonRole(QOVAButton *button, ButtonRole role);
    static ButtonRole buttonRole(const QOVAButton *button);

    // The button Return chooses, whatever the looks and roles of the others
    // (never a destructive one).
    void setDefaultButton(QOVAButton *button);

    // The buttons Escape and Return click now (nothing when none).
    QOVAButton *rejectButton() const;
    QOVAButton *defaultButton() const;

    // The content view of the main window the dialog was last shown over.
    QWidget *parentView() const { return m_parentView; }

    // True where the compositor places top-level windows (Wayland).
    static bool compositorPlacesWindows();
    // The flags of a dialog of the application: a dialog window, transient
    // for its parent, with a close button and no maximize button. For the
    // platform's own alerts (QMessageBox) too.
    static void takeDialogFlags(QDialog *dialog, Frame frame);
    // Opens one of the platform's own dialogs (an alert, a file chooser) as
    // the application's: a child of the window it is opened from (a dialog's
    // chooser or alert stands on that dialog and ends when it goes), titled
    // (an alert without a title takes the application's name), with the
    // flags above, modal for its window only, and without an event
    // loop of its own (the caller goes on; the dialog's finished signal
    // ends it). Once it ended and what it chose was done, the keys go back
    // to the control that had them when it opened (giveKeysBack).
    // Under Wayland, where a title bar would be Qt's own drawing with its
    // minimise and maximise buttons, a titled one draws its title itself.
    static void openModal(QDialog *dialog, Frame frame);
    // The window a dialog opened now stands on: the one that holds opener,
    // else the dialog in front, else the main window.
    static QWidget *openerWindow(const QWidget *opener, const QWidget *opening);

    // The control that has the keys now, or, while no window has them (the
    // one in front just went), the one its window gives them to when it is
    // active again: the top shown dialog's, else the main window's. Never
    // one of opening, the window that opens now.
    static QWidget *keyHolder(const QWidget *opening = nullptr);
    // Gives the keys back to control after what stood in front of it went,
    // unless another dialog is up meanwhile (it keeps them) or the focus is
    // on a shown control already: control's window takes the keys again and
    // the focus goes to control, or, when that can no longer take it, to
    // its window's default button or first control, as by Tab (its ring
    // shows). A control held while what the window chose is written gets
    // the focus once usable again. Until the user next uses the keys, a
    // window that the toolkit does not take for active while the platform
    // gives it the keys, or whose keys go to no window at all, takes them.
    // Only within the application: the window is raised and activated only
    // when the application had the keys as the window in front went
    // (applicationHadKeys) or has them now; otherwise control only becomes
    // its window's focus, and another program keeps the keys.
    static void giveKeysBack(QWidget *control, bool applicationHadKeys);
    // Whether a window of the application has the keys now.
    static bool applicationHasKeys();
    // Why the keys are asked for: the application has them (what the
    // user does in it moves them between its windows; with another program
    // holding them nothing is asked), or the user asked for the window
    // itself (a second start from the launcher) or had the keys in the
    // application as the window in front of it went.
    enum class KeysAsk { IfTheApplicationHasThem, ForTheUser };
    // The one way the application asks the desktop for the keys: raises
    // window and activates it. Under a compositor that places windows
    // (Wayland), once the compositor has shown a frame of it (also where it
    // was on screen already: a paint and a frame later), unless it hides
    // first or has them by then. A device's arrival, departure or answer,
    // a page switch, a window opened or closed by the application itself
    // ask IfTheApplicationHasThem, and take nothing from another program.
    static void askKeysFor(QWidget *window, KeysAsk ask = KeysAsk::IfTheApplicationHasThem);
    // A window the application shows of itself is shown without taking
    // the keys unless the application has them (the user is in it).
    static void showWithoutKeysUnlessOurs(QWidget *window);

    // Whether the dialog takes the keys when it is shown: false for a
    // window the user cannot act in (leaveKeysWithOwner).
    bool takesKeys() const { return m_takesKeys; }

    // Escape, or the desktop closing the dialog: the reject button, when
    // the dialog has one.
    void reject() override;

    // The device a dialog (this class's or the platform's own) belongs to:
    // its serial number, empty for none. Named by the owner before it is
    // shown, else taken from the page on screen when it is first shown.
    static void setDevice(QWidget *dialog, const QString &serial);
    static QString deviceOf(const QWidget *dialog);
    // Closes the dialog as its own close does (its Cancel or Close), so that
    // what it started ends with it: the reject button here, and hidden when
    // there is none. Subclasses with a close of their own call it.
    virtual void closeWindow();

protected:
    // For a window the user cannot act in, before it is first shown: it
    // takes no keys and leaves them with the control that started it.
    void leaveKeysWithOwner();
    // A key pressed (not repeated) in the window below while a window that
    // takes no keys is up: the window below does nothing with it.
    virtual void keyWhileWaiting(const QKeyEvent *key) { Q_UNUSED(key); }
    // A key pressed only with others (Shift, Control, Alt, a screen
    // reader's own Insert or Caps Lock): no key that asks for an answer.
    static bool isModifierKey(const QKeyEvent *key);
    // Sized, placed over the main window's content (X11: centred, or at
    // origin when one is given), shown modal above the main window with the
    // keys, and the page masked. Shown under X11 while another program has
    // the keys, it takes none and waits unmodal until the user is back in
    // the application; then it is shown anew, modal, with the keys.
    void presentOverContent(const QSize &size, PageMask mask, const QPoint *origin = nullptr);
    // Hidden, and the page's mask (of that kind) taken away; deleted
    // later when it has Qt::WA_DeleteOnClose (set by an owner that makes a
    // window for each opening), as on any hide that is not the desktop's.
    void dismiss(PageMask mask);
    // New size, centred over view (X11; the compositor keeps it placed
    // under Wayland).
    void centreOver(const QSize &size, const QWidget *view);
    // Moves the dialog where the platform lets a client place it.
    void placeAt(const QPoint &origin);

    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void addQuitShortcut();
    // The control the dialog opens on (see above); null when none can.
    QWidget *initialControl() const;
    void takeInitialFocus();
    // After a control of the dialog was hidden or shown: a focus that went
    // with it, or went nowhere, moves to the default button or the first
    // control.
    void repairFocus();
    // Clicks the default button for a Return; false when there is none.
    bool returnChoosesDefault(const QKeyEvent *key);
    // Under X11 the toolkit asks the window manager to activate a modal
    // window once it is mapped, whatever WA_ShowWithoutActivating says (the
    // request also replaces the zero user time that attribute gave it), and
    // a window manager takes that request for the user's: it would take the
    // keys from the program the user is in. Whether dialog, about to be
    // shown, waits unmodal for that reason (it takes keys, and another
    // program has them: it was opened by a device's answer); then once the
    // application has the keys again it is shown anew, modal, and takes
    // them on its focus control, also where the user came back to it
    // directly (becomeModal).
    static bool modalOnceOurs(QDialog *dialog, bool takesKeys);
    static void becomeModal(QDialog *dialog);

    QPointer<QWidget> m_parentView;
    QPointer<QOVAButton> m_default;
    bool m_filtering = false;
    bool m_repairQueued = false;
    bool m_takesKeys = true;
    bool m_showingAnew = false;
    QPointer<QWidget> m_focusBefore;
    QList<QPointer<QAction>> m_quitActions;
};
