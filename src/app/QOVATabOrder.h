#pragma once
// Tab follows the screen: on a page beside the side menu and in a dialog,
// Tab goes through the controls top to bottom, and left to right along a
// row, wherever they are on screen, whatever order they were made in.
//
// The order is taken from where the controls are at the moment it is used:
// a page orders its controls when it is shown, and the order of the window
// that has the keys is made again on every Tab and Shift+Tab press, before
// Qt moves the focus, so controls that appear, move or are shown later are
// where the user sees them. A control that stands for another (a focus
// proxy) goes with it; a control made of several widgets (an editable
// drop-down, a spin box, a password entry of two fields) moves as one, at
// its own place, when it takes Tab itself. A form that scrolls is one block where its area is, its
// controls in their own screen order, however far it is scrolled.
//
// A group of widgets that the arrow keys move in (the side menu) is one Tab
// stop: its members keep their place in the chain, and only the member that
// takes Tab stops it; the group says so with setSingleStop.

#include <QList>
#include <QRect>

class QWidget;

namespace QOVATabOrder {

// Controls whose vertical centres lie this close together count as one row.
inline constexpr int kRowTolerance = 10;

// Whether two controls (their places in one frame) stand on one row: their
// centres within the tolerance, or their heights overlapping by a third of
// the shorter one's or more (a button beside a taller text, set a little
// higher).
bool sameRow(const QRect &a, const QRect &b);

// Starts ordering the window that has the keys on every Tab and Shift+Tab
// and every dialog as it is shown (once per process).
void install();

// The controls under root that Tab may stop at, in screen order.
QList<QWidget *> screenOrder(QWidget *root);

// Puts root's controls in the window's Tab chain in screen order, right
// where root's first control in the chain stands now; the rest of the
// chain keeps its order.
void orderByGeometry(QWidget *root);

// Orders what Tab goes through in the widget's window: the whole window
// when it is a dialog; else every page shown beside the side menu, and each
// shown region (a page controller's view: the device list, the firmware
// page) that holds neither such a page nor a single-stop group.
void orderWindowOf(QWidget *widget);

// Marks root as a region whose controls Tab takes in screen order.
void setRegion(QWidget *root);

// Marks root as a group that is one Tab stop (a member of it takes Tab, the
// others only the arrow keys); screen ordering leaves its members as they
// are.
void setSingleStop(QWidget *root);
// The single-stop group that holds the widget; null when none does.
QWidget *singleStopOf(const QWidget *widget);

} // namespace QOVATabOrder
