#pragma once
// Where the keyboard focus goes when a page or a dialog arrives: on its
// first useful field (the one the page names, else the first control Tab
// stops at), never on a hidden widget. A key press then starts where the
// user sees it start.

#include <QList>

class QWidget;

namespace QOVAPageFocus {

// Whether Tab can stop at the widget now: shown, enabled, taking Tab.
bool takesFocus(const QWidget *widget);

// The first control under root that Tab stops at, in Tab order; null when
// there is none.
QWidget *firstControl(QWidget *root);

// Puts the focus on preferred, or on root's first control when preferred
// cannot take it. With neither, a focus left on a hidden widget of root's
// window is taken away, so keys go to the window and not to it.
void arrive(QWidget *root, QWidget *preferred = nullptr);

// As arrive, but a focus already on a shown widget of root's window stays.
void keepOrArrive(QWidget *root, QWidget *preferred = nullptr);

// A focus left on a hidden widget of root's window is taken away, so keys
// go to the window and not to it.
void dropHiddenFocus(QWidget *root);

// Enables or disables a control (Qt's enabled state) as the page's own
// rules say, without letting the focus fall elsewhere. A button or a
// switch disabled with the focus keeps it (Qt would hand it to the next
// widget in the chain: on a page, often "Back to the device list", which
// the next Return would press): keys do nothing on it, a screen reader
// hears one state change and no focus move, and Tab goes on from it. Any
// other control hands the focus to its nearest enabled parent, and gets it
// back once enabled if nothing else took it meanwhile; a hold that ends
// with it still unusable (hidden, or held by settleHold) hands the focus
// the holder kept on to the control nearest before it in the Tab chain, so
// that it never stays on a panel no screen reader names and no ring shows.
// A control held by a request under way (setHeld) stays disabled: what is
// said here is kept and given to it when the request ends.
void setUsable(QWidget *control, bool usable);
// A request under way holds the control (disabled whatever its page says
// meanwhile), or no longer: then it is what its page last said. Each
// changes its state once at most.
void setHeld(QWidget *control, bool held);
bool isHeld(const QWidget *control);
// The page's own word for the control, said other than through setUsable
// (Qt's enabled state set directly): kept for when its hold ends.
void wantedNow(QWidget *control, bool usable);
// Whether the widget is being disabled with the focus, which it keeps:
// its focusNextPrevChild then moves nothing and answers true.
bool keepsFocusWhenDisabled(const QWidget *widget);
// What held the control is over and it stays unusable (a Save with nothing
// left to save): the focus its holder keeps goes to the control nearest
// before it in the Tab chain within the holder, else the nearest after it.
// Nothing happens when the control is usable, or the user moved the focus.
void settleHold(QWidget *control);
// What holds the control lasts (a firmware installation, minutes long): the
// focus its holder keeps, a panel no screen reader can use, goes on to the
// next control in the window's Tab chain (else the one before it), so that
// keys reach a control. Nothing happens when the control is not held with
// the focus on its holder.
void passHold(QWidget *control);

// A keyboard scope: while root shows, Tab and Shift+Tab go round root's
// controls and the extras (the way out of it) and reach nothing else of the
// window, as in the set-up, which fills the window. Whoever confines the
// keys so keeps what a pointer can still use outside the scope out of Tab
// (no Tab focus, or disabled); a keyboard user leaves by an extra. Calling
// it again replaces the extras.
void setKeyboardScope(QWidget *root, const QList<QWidget *> &extras);
// The extras of root's scope, those still there; empty when root is none.
QList<QWidget *> scopeExtras(const QWidget *root);
// The shown scope the widget is in (inside its root, or one of its
// extras); null when none holds it.
QWidget *keyboardScope(const QWidget *widget);
// Whether the widget belongs to root's scope.
bool inScope(const QWidget *root, const QWidget *widget);

} // namespace QOVAPageFocus
