#pragma once
// Keyboard focus as the widget kit shows and moves it.
//
// Every clickable kit widget is reached with Tab (a click does not take the
// focus, so a text being typed keeps it), draws the same two-tone ring while
// it has the focus and the keyboard is in use, and is activated with Return
// or Space. Widgets of one group (device tiles, side-menu rows, navigation
// segments) also pass the focus on with the arrow keys.
//
// As on the desktop, the ring shows from the first key pressed until the
// next mouse press: a window that gives its first control the focus when it
// opens keeps its look for a user of the mouse once the mouse was used. At
// the application's start, before any key or mouse press, the ring shows:
// a keyboard user sees where the first key goes.

#include <QColor>
#include <QRectF>

#include <functional>
#include <initializer_list>

class QKeyEvent;
class QPainter;
class QWidget;

namespace QOVAFocus {

// Starts following whether the keyboard or the mouse was used last (once per
// process; every kit widget asks for it).
void trackInput();
// The application starts: nothing was pressed yet, and the focus shows its
// ring until the first mouse press.
void startShowingFocus();
// Whether the widget has the focus and shows it: the keyboard was used last.
bool showsFocus(const QWidget *widget);
// Whether the keyboard was used last.
bool keyboardInUse();

// Contrast ratio of two colours (1 to 21); a translucent colour counts as
// drawn over white.
double contrastRatio(const QColor &a, const QColor &b);

// The ring's colour: the accent blue, white or near-black, the first of them
// that reaches 3:1 against every colour it is drawn next to.
QColor ringColor(std::initializer_list<QColor> neighbours);

// Draws the ring inside bounds: a 2-point line in ringColor(neighbours) at
// the edge and a 1-point line inside it that sets it off from the fill.
void drawRing(QPainter &painter, const QRectF &bounds, double radius, std::initializer_list<QColor> neighbours);

// Return, Enter or Space, without Ctrl, Alt or Meta, and not a repeat.
bool isActivationKey(const QKeyEvent *event);

// Moves the focus from current to the nearest widget of its group in the
// direction of the arrow key (Left, Right, Up, Down): the widgets under root
// that inGroup accepts and that are shown and take the focus. Returns whether
// the key was one of the arrows (the caller then accepts the event), whether
// or not there was a widget to move to.
bool moveInGroup(QWidget *current, int key, QWidget *root, const std::function<bool(const QWidget *)> &inGroup);

} // namespace QOVAFocus
