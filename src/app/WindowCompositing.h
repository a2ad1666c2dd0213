#pragma once
// What the application tells an X server about its windows. Built without
// xcb (ORVALINDE_WITH_XCB off, or no xcb found) it tells nothing.

#include <QByteArray>
#include <QtGui/qwindowdefs.h>

#include <optional>

namespace windowcompositing {

// Under X11: tells the window manager which start asked for the window
// (the launcher's DESKTOP_STARTUP_ID, as the _NET_STARTUP_ID property), so
// that it lets the window come to the front. False where there is no X11.
bool setStartupId(WId window, const QByteArray &startupId);

// Under X11: the window the X server sends the keys to, 0 when none has
// them (the input focus on nothing, the pointer's root or the root
// window). Nothing where there is no X11.
std::optional<WId> keysWindow();

// Under X11: whether a pointer button is held down, as the X server has it
// now (a press it has taken that the application may not have read yet).
// Nothing where there is no X11.
std::optional<bool> pointerButtonDown();

} // namespace windowcompositing
