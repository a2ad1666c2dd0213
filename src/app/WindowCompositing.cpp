/*
 * Asks the X server directly, over the application's own xcb connection taken from Qt's X11 native
 * interface, for what Qt does not expose: setting a window's startup id, reading the input focus
 * and reading the pointer's buttons. Each function first fetches that connection and returns false
 * or nothing when there is none, as on Wayland or in a build without xcb. Every reply is owned by
 * a unique_ptr that frees it with std::free, so an early return cannot leak it.
 */
#include "WindowCompositing.h"

#include <QByteArray>
#include <QGuiApplication>

#ifdef ORVALINDE_HAVE_XCB
#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>
#endif

namespace windowcompositing {

#ifdef ORVALINDE_HAVE_XCB
namespace {

// The application's connection to the X server; null elsewhere.
xcb_connection_t *x11Connection()
{
    auto *app = qGuiApp;
    auto *x11 = app ? app->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

} // namespace
#endif

bool setStartupId(WId window, const QByteArray &startupId)
{
#ifdef ORVALINDE_HAVE_XCB
    xcb_connection_t *connection = x11Connection();
    if (!connection || !window || startupId.isEmpty())
        return false;
    // Interns the name with only_if_exists 0, so the server creates the atom if needed; a failed
    // reply gives XCB_ATOM_NONE. Each call waits for one round trip.
    const auto atom = [connection](const char *name) -> xcb_atom_t {
        const std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> reply(
            xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, uint16_t(qstrlen(name)), name), nullptr),
            &std::free);
        return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    };
    const xcb_atom_t property = atom("_NET_STARTUP_ID");
    const xcb_atom_t utf8 = atom("UTF8_STRING");
    if (property == XCB_ATOM_NONE || utf8 == XCB_ATOM_NONE)
        return false;
    // Format 8 makes the length a count of bytes; REPLACE drops any earlier value, and the flush
    // sends the request without waiting for a reply.
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, xcb_window_t(window), property, utf8, 8,
                        uint32_t(startupId.size()), startupId.constData());
    xcb_flush(connection);
    return true;
#else
    Q_UNUSED(window);
    Q_UNUSED(startupId);
    return false;
#endif
}

std::optional<WId> keysWindow()
{
#ifdef ORVALINDE_HAVE_XCB
    xcb_connection_t *connection = x11Connection();
    if (!connection)
        return std::nullopt;
    const std::unique_ptr<xcb_get_input_focus_reply_t, decltype(&std::free)> reply(
        xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr), &std::free);
    if (!reply)
        return std::nullopt;
    // No focus and PointerRoot both report 0, not an error, so callers can tell "no window" from
    // "no X11".
    if (reply->focus == XCB_NONE || reply->focus == XCB_INPUT_FOCUS_POINTER_ROOT)
        return WId(0);
    // Focus on any screen's root window also counts as no window having the keys.
    for (xcb_screen_iterator_t screen = xcb_setup_roots_iterator(xcb_get_setup(connection)); screen.rem;
         xcb_screen_next(&screen)) {
        if (screen.data->root == reply->focus)
            return WId(0);
    }
    return WId(reply->focus);
#else
    return std::nullopt;
#endif
}

std::optional<bool> pointerButtonDown()
{
#ifdef ORVALINDE_HAVE_XCB
    xcb_connection_t *connection = x11Connection();
    if (!connection)
        return std::nullopt;
    const xcb_setup_t *setup = xcb_get_setup(connection);
    // Only the first screen's root is queried; the returned mask reflects the button state the
    // server holds at that moment.
    const xcb_screen_iterator_t screen = xcb_setup_roots_iterator(setup);
    if (!screen.rem)
        return std::nullopt;
    const std::unique_ptr<xcb_query_pointer_reply_t, decltype(&std::free)> reply(
        xcb_query_pointer_reply(connection, xcb_query_pointer(connection, screen.data->root), nullptr), &std::free);
    if (!reply)
        return std::nullopt;
    // Buttons 4 and 5 are included, so a wheel step in progress also counts as a button held down.
    constexpr uint16_t buttons = XCB_KEY_BUT_MASK_BUTTON_1 | XCB_KEY_BUT_MASK_BUTTON_2 | XCB_KEY_BUT_MASK_BUTTON_3
        | XCB_KEY_BUT_MASK_BUTTON_4 | XCB_KEY_BUT_MASK_BUTTON_5;
    return (reply->mask & buttons) != 0;
#else
    return std::nullopt;
#endif
}

} // namespace windowcompositing
