#pragma once
// Where the keyboard focus goes when a page or a dialog arrives: on its
// first useful field (the one the page names, else the first control Tab
// stops at), never on a hidden widget. A key press then starts where the
// user sees it start.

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

// Enables or disables a control (Qt's enabled state) without letting the
// focus fall elsewhere: a control held while its read or write is in
// flight would otherwise hand the focus to the next widget in the chain (on
// a page, often "Back to the device list", which the next Return would
// press). While disabled, its nearest enabled parent keeps the focus, so
// keys do nothing; enabled again, the control gets the focus back if nothing
// else took it meanwhile.
void setUsable(QWidget *control, bool usable);

} // namespace QOVAPageFocus
