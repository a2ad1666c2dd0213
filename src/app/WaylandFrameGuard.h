#pragma once

// Qt 6.4's Wayland plugin runs the compositor's frame callbacks on a thread
// of its own, and that thread frees a window's callback and touches the
// window without a lock while the main thread may be freeing the same
// callback because the window is hiding or being destroyed. When the two
// meet, the process aborts in the Wayland client library (or writes to a
// window already freed). The guard keeps them apart: the frame thread's
// dispatch and a window's hiding take one lock, so a frame callback runs
// either wholly before the window's surface goes or not at all.
//
// The frame thread dispatches through wl_display_dispatch_queue_pending;
// the executable defines that function (the build exports it) so the
// plugin's call comes here, takes the lock and goes on to the client
// library's own. The main thread holds the lock from the moment a window is
// about to hide (QWindow::visibleChanged(false), sent before the platform
// window hides) to the hide event that follows it. Destroying a shown
// window hides it first, so that is covered too.
//
// Qt 6.5 takes the frame thread's callback and the window's hiding apart
// itself. The guard is built only against the Qt versions before it: built
// against a later Qt the executable exports nothing and replaces no
// function. Built against an earlier Qt and run on a later one, the
// replacement goes straight on to the client library's function and the
// main thread takes no lock.

#include <QtGlobal>

#if QT_VERSION < QT_VERSION_CHECK(6, 5, 0)
#define ORVALINDE_WAYLAND_FRAME_GUARD 1
struct wl_display;
struct wl_event_queue;

// The guarded dispatch (defined in WaylandFrameGuard.cpp, exported from the
// executable).
extern "C" int wl_display_dispatch_queue_pending(wl_display *display, wl_event_queue *queue);
#endif

namespace waylandframeguard {

// Whether a Qt of that version ("6.4.2") needs the guard.
bool neededFor(const char *qtVersion);
// Whether the guard is built in and the running Qt needs it.
bool active();

// Installs the main thread's half on the application when it runs on
// Wayland; elsewhere it does nothing. Safe to call more than once.
void installOnApplication();

// How many frame-queue dispatches went through the guard since start.
unsigned long dispatchCount();

// True when a frame dispatch could start at once on another thread, false
// while some thread (the main thread hiding a window) holds the lock.
// Tries the lock from the calling thread.
bool dispatchFree();

} // namespace waylandframeguard
