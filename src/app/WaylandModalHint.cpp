// Under Wayland a dialog is a top-level window with a parent
// (xdg_toplevel.set_parent), and the compositor alone places it. Qt 6.4
// tells the compositor nothing more: GNOME's compositor then takes the
// dialog for an ordinary window and places it as one (at the screen's first
// free spot, its top-left corner when the main window is in the middle),
// not over its parent. The compositor places a window over its parent when
// it knows it is a modal dialog, which a client says through the
// compositor's own shell extension (gtk_shell1: gtk_surface1.set_modal).
//
// Every window of the application that has a parent is a modal dialog of
// its main window (QOVADialog, QOVADialog::openModal), so every top-level
// window given a parent is marked modal when the compositor offers the
// extension; elsewhere (another compositor, X11, offscreen) nothing
// changes.
//
// Qt's Wayland plugin sends its requests through the client library's
// wl_proxy_marshal_flags; the executable defines that function (the build
// exports it) so that the plugin's calls come here, are seen, and go on
// unchanged to the client library's own function (by its array form, which
// takes the same arguments). A parented top-level's surface is marked right
// after its set_parent (where the compositor has its window) and again after
// its next commit (should the compositor make the window only then); the
// mark goes with the surface.

#include <algorithm>
#include <cstdarg>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <unordered_map>

#include <dlfcn.h>

// The client library's public types (wayland-util.h), as it lays them out;
// its headers are not needed for the rest.
struct wl_proxy;
struct wl_interface;
struct wl_message {
    const char *name;
    const char *signature;
    const wl_interface **types;
};
struct wl_interface {
    const char *name;
    int version;
    int method_count;
    const wl_message *methods;
    int event_count;
    const wl_message *events;
};
union wl_argument {
    int32_t i;
    uint32_t u;
    int32_t f;
    const char *s;
    void *o;
    uint32_t n;
    void *a;
    int32_t h;
};

namespace {

constexpr uint32_t kMarshalDestroy = 1;   // WL_MARSHAL_FLAG_DESTROY
constexpr int kMaxArguments = 20;         // WL_CLOSURE_MAX_ARGS

// The requests seen, by interface and opcode (wayland.xml, xdg-shell.xml).
constexpr uint32_t kDisplayGetRegistry = 1;
constexpr uint32_t kRegistryBind = 0;
constexpr uint32_t kSurfaceDestroy = 0;
constexpr uint32_t kSurfaceCommit = 6;
constexpr uint32_t kWmBaseGetXdgSurface = 2;
constexpr uint32_t kXdgSurfaceDestroy = 0;
constexpr uint32_t kXdgSurfaceGetToplevel = 1;
constexpr uint32_t kToplevelDestroy = 0;
constexpr uint32_t kToplevelSetParent = 1;

// The compositor's shell extension (gtk-shell.xml), up to version 4, the
// first with a destructor.
constexpr uint32_t kShellVersion = 4;
constexpr uint32_t kShellGetSurface = 0;
constexpr uint32_t kSurfaceSetModal = 1;
constexpr uint32_t kSurfaceUnsetModal = 2;
constexpr uint32_t kSurfaceRelease = 5;

extern const wl_interface gtkSurfaceInterface;
const wl_interface *noTypes[6] = {};
const wl_message gtkSurfaceRequests[] = {
    {"set_dbus_properties", "?s?s?s?s?s?s", noTypes},
    {"set_modal", "", noTypes},
    {"unset_modal", "", noTypes},
    {"present", "u", noTypes},
    {"request_focus", "3?s", noTypes},
    {"release", "4", noTypes},
};
const wl_message gtkSurfaceEvents[] = {
    {"configure", "a", noTypes},
    {"configure_edges", "2a", noTypes},
};
const wl_interface gtkSurfaceInterface = {"gtk_surface1", int(kShellVersion), 6, gtkSurfaceRequests, 2,
                                          gtkSurfaceEvents};

// (The surface's interface is the client library's; the client does not
// check the type of an object it sends.)
const wl_interface *shellSurfaceTypes[3] = {&gtkSurfaceInterface, nullptr, &gtkSurfaceInterface};
const wl_message gtkShellRequests[] = {
    {"get_gtk_surface", "no", shellSurfaceTypes},
    {"set_startup_id", "?s", noTypes},
    {"system_bell", "?o", shellSurfaceTypes + 2},
    {"notify_launch", "3s", noTypes},
};
const wl_message gtkShellEvents[] = {
    {"capabilities", "u", noTypes},
};
const wl_interface gtkShellInterface = {"gtk_shell1", int(kShellVersion), 4, gtkShellRequests, 1, gtkShellEvents};

// The client library's own functions and interfaces, found in the library
// already loaded by Qt's plugin (in a scope of its own, which RTLD_NEXT does
// not search).
struct ClientLibrary {
    wl_proxy *(*marshal)(wl_proxy *, uint32_t, const wl_interface *, uint32_t, uint32_t, wl_argument *) = nullptr;
    int (*addListener)(wl_proxy *, void (**)(void), void *) = nullptr;
    const wl_interface *registryInterface = nullptr;
};

const ClientLibrary &clientLibrary()
{
    static const ClientLibrary library = [] {
        ClientLibrary found;
        void *handle = dlopen("libwayland-client.so.0", RTLD_NOW | RTLD_NOLOAD);
        if (!handle)
            handle = dlopen("libwayland-client.so", RTLD_NOW | RTLD_NOLOAD);
        if (!handle)
            return found;
        found.marshal = reinterpret_cast<decltype(found.marshal)>(dlsym(handle, "wl_proxy_marshal_array_flags"));
        found.addListener = reinterpret_cast<decltype(found.addListener)>(dlsym(handle, "wl_proxy_add_listener"));
        found.registryInterface = static_cast<const wl_interface *>(dlsym(handle, "wl_registry_interface"));
        return found;
    }();
    return library;
}

// A proxy begins with its object, which begins with its interface.
const wl_interface *interfaceOf(wl_proxy *proxy)
{
    return proxy ? *reinterpret_cast<const wl_interface *const *>(proxy) : nullptr;
}

bool named(const wl_interface *interface, const char *name)
{
    return interface && interface->name && std::strcmp(interface->name, name) == 0;
}

// What the compositor was told of each surface.
struct Mark {
    wl_proxy *gtkSurface = nullptr;
    bool modal = false;
    bool againAfterCommit = false;
};

struct State {
    std::mutex lock;
    wl_proxy *registry = nullptr;
    wl_proxy *shell = nullptr;
    std::unordered_map<wl_proxy *, wl_proxy *> surfaceOfXdgSurface;
    std::unordered_map<wl_proxy *, wl_proxy *> surfaceOfToplevel;
    std::unordered_map<wl_proxy *, Mark> marks;
};

State &state()
{
    static State *const shared = new State;   // outlives every window
    return *shared;
}

void send(wl_proxy *proxy, uint32_t opcode, uint32_t flags = 0)
{
    wl_argument none[1] = {};
    clientLibrary().marshal(proxy, opcode, nullptr, kShellVersion, flags, none);
}

void registryGlobal(void *, wl_proxy *registry, uint32_t name, const char *interface, uint32_t version)
{
    if (!interface || std::strcmp(interface, gtkShellInterface.name) != 0)
        return;
    State &s = state();
    std::lock_guard<std::mutex> hold(s.lock);
    if (s.shell)
        return;
    const uint32_t bound = std::min(version, kShellVersion);
    if (bound < kShellVersion)
        return;   // without a destructor each dialog would leave an object behind
    wl_argument args[4] = {};
    args[0].u = name;
    args[1].s = gtkShellInterface.name;
    args[2].u = bound;
    s.shell = clientLibrary().marshal(registry, kRegistryBind, &gtkShellInterface, bound, 0, args);
}

void registryGlobalRemove(void *, wl_proxy *, uint32_t) {}

void (*const registryListener[])(void) = {
    reinterpret_cast<void (*)(void)>(&registryGlobal),
    reinterpret_cast<void (*)(void)>(&registryGlobalRemove),
};

// A registry of our own beside Qt's, on the same queue: its globals arrive
// in the round trip Qt makes for its own.
void watchRegistry(wl_proxy *display, uint32_t version)
{
    const ClientLibrary &library = clientLibrary();
    State &s = state();
    std::lock_guard<std::mutex> hold(s.lock);
    if (s.registry || !library.registryInterface || !library.addListener)
        return;
    wl_argument args[1] = {};
    s.registry = library.marshal(display, kDisplayGetRegistry, library.registryInterface, version, 0, args);
    if (s.registry)
        library.addListener(s.registry, const_cast<void (**)(void)>(registryListener), nullptr);
}

// Marks the surface modal (or no longer). The caller holds the lock.
void markModal(State &s, wl_proxy *surface, bool modal)
{
    if (!surface || !s.shell)
        return;
    Mark &mark = s.marks[surface];
    if (!modal) {
        if (mark.gtkSurface && mark.modal)
            send(mark.gtkSurface, kSurfaceUnsetModal);
        mark.modal = false;
        mark.againAfterCommit = false;
        return;
    }
    if (!mark.gtkSurface) {
        wl_argument args[2] = {};
        args[1].o = surface;
        mark.gtkSurface = clientLibrary().marshal(s.shell, kShellGetSurface, &gtkSurfaceInterface, kShellVersion, 0, args);
        if (!mark.gtkSurface)
            return;
    } else if (mark.modal) {
        // A window made again on the same surface starts as an ordinary one.
        send(mark.gtkSurface, kSurfaceUnsetModal);
    }
    send(mark.gtkSurface, kSurfaceSetModal);
    mark.modal = true;
    mark.againAfterCommit = true;
}

// After the request went out.
void seen(wl_proxy *proxy, const wl_interface *interface, uint32_t opcode, const wl_argument *args, wl_proxy *made)
{
    const char *name = interface ? interface->name : nullptr;
    if (!name || (name[0] != 'x' && name[0] != 'w'))
        return;
    State &s = state();
    std::lock_guard<std::mutex> hold(s.lock);
    if (named(interface, "xdg_wm_base") && opcode == kWmBaseGetXdgSurface && made) {
        s.surfaceOfXdgSurface[made] = static_cast<wl_proxy *>(args[1].o);
    } else if (named(interface, "xdg_surface")) {
        if (opcode == kXdgSurfaceGetToplevel && made) {
            const auto surface = s.surfaceOfXdgSurface.find(proxy);
            if (surface != s.surfaceOfXdgSurface.end())
                s.surfaceOfToplevel[made] = surface->second;
        } else if (opcode == kXdgSurfaceDestroy) {
            s.surfaceOfXdgSurface.erase(proxy);
        }
    } else if (named(interface, "xdg_toplevel")) {
        const auto surface = s.surfaceOfToplevel.find(proxy);
        if (opcode == kToplevelSetParent && surface != s.surfaceOfToplevel.end())
            markModal(s, surface->second, args[0].o != nullptr);
        else if (opcode == kToplevelDestroy)
            s.surfaceOfToplevel.erase(proxy);
    } else if (opcode == kSurfaceCommit && named(interface, "wl_surface")) {
        const auto mark = s.marks.find(proxy);
        if (mark != s.marks.end() && mark->second.againAfterCommit) {
            // Should the compositor have made the window only now, it
            // hears it again (a no-op where it heard it already).
            mark->second.againAfterCommit = false;
            send(mark->second.gtkSurface, kSurfaceSetModal);
        }
    }
}

// Before the request goes out: the mark goes before its surface.
void beforeSurfaceDestroyed(wl_proxy *surface)
{
    State &s = state();
    std::lock_guard<std::mutex> hold(s.lock);
    const auto mark = s.marks.find(surface);
    if (mark == s.marks.end())
        return;
    if (mark->second.gtkSurface)
        send(mark->second.gtkSurface, kSurfaceRelease, kMarshalDestroy);
    s.marks.erase(mark);
}

// The arguments as the client library reads them from a variable list.
int readArguments(const char *signature, va_list list, wl_argument *args)
{
    int count = 0;
    for (const char *c = signature; c && *c && count < kMaxArguments; ++c) {
        switch (*c) {
        case 'i':
        case 'f':
        case 'h':
            args[count++].i = va_arg(list, int32_t);
            break;
        case 'u':
            args[count++].u = va_arg(list, uint32_t);
            break;
        case 's':
            args[count++].s = va_arg(list, const char *);
            break;
        case 'o':
        case 'n':
            args[count++].o = va_arg(list, void *);
            break;
        case 'a':
            args[count++].a = va_arg(list, void *);
            break;
        default:   // '?' and the version a request appeared in
            break;
        }
    }
    return count;
}

} // namespace

// Every request sent through the client library: by Qt's Wayland plugin
// (and by the graphics driver for a window it draws).
extern "C" __attribute__((visibility("default"))) wl_proxy *
wl_proxy_marshal_flags(wl_proxy *proxy, uint32_t opcode, const wl_interface *interface, uint32_t version, uint32_t flags, ...)
{
    const ClientLibrary &library = clientLibrary();
    const wl_interface *own = interfaceOf(proxy);
    wl_argument args[kMaxArguments] = {};
    if (own && opcode < uint32_t(own->method_count)) {
        va_list list;
        va_start(list, flags);
        readArguments(own->methods[opcode].signature, list, args);
        va_end(list);
    }
    if (!library.marshal)
        return nullptr;
    if (opcode == kSurfaceDestroy && named(own, "wl_surface"))
        beforeSurfaceDestroyed(proxy);
    wl_proxy *made = library.marshal(proxy, opcode, interface, version, flags, args);
    if (opcode == kDisplayGetRegistry && named(own, "wl_display"))
        watchRegistry(proxy, version);
    else
        seen(proxy, own, opcode, args, (flags & kMarshalDestroy) ? nullptr : made);
    return made;
}
