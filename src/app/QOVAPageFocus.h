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

} // namespace QOVAPageFocus
