#include "WaylandFrameGuard.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QPlatformSurfaceEvent>
#include <QPointer>
#include <QSet>
#include <QThread>
#include <QWindow>

#include <QVersionNumber>

#include <atomic>
#include <cerrno>
#include <mutex>

#include <dlfcn.h>

namespace waylandframeguard {

bool neededFor(const char *qtVersion)
{
    const QVersionNumber version = QVersionNumber::fromString(QLatin1String(qtVersion));
    return version.majorVersion() == 6 && version < QVersionNumber(6, 5);
}

bool active()
{
#ifdef ORVALINDE_WAYLAND_FRAME_GUARD
    static const bool needed = neededFor(qVersion());
    return needed;
#else
    return false;
#endif
}

} // namespace waylandframeguard

namespace {

std::recursive_mutex &frameLock()
{
    static std::recursive_mutex lock;
    return lock;
}

std::atomic<unsigned long> dispatches{0};

using Dispatch = int (*)(wl_display *, wl_event_queue *);

// The client library's own function. Qt's plugin loads the library in a
// scope of its own, which RTLD_NEXT does not search: it is found by its file
// name, and by RTLD_NEXT only where it was loaded by another.
Dispatch clientLibraryDispatch()
{
    static const Dispatch dispatch = []() -> Dispatch {
        void *library = dlopen("libwayland-client.so.0", RTLD_NOW | RTLD_NOLOAD);
        if (!library)
            library = dlopen("libwayland-client.so", RTLD_NOW | RTLD_NOLOAD);
        void *function = library ? dlsym(library, "wl_display_dispatch_queue_pending")
                                 : dlsym(RTLD_NEXT, "wl_display_dispatch_queue_pending");
        return reinterpret_cast<Dispatch>(function);
    }();
    return dispatch;
}

// Holds the lock on the main thread while a window hides: from its
// visibleChanged(false), emitted before the platform window hides, to the
// hide event sent after.
class HideBracket : public QObject {
public:
    explicit HideBracket(QObject *parent)
        : QObject(parent)
    {
        // Every hide ends before the thread waits for events again: should
        // one not have ended there, the frame thread must not wait for it.
        if (auto *dispatcher = QAbstractEventDispatcher::instance(thread()))
            connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, this, &HideBracket::releaseAll);
    }
    ~HideBracket() override { releaseAll(); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (!watched->isWindowType())
            return false;
        auto *window = static_cast<QWindow *>(watched);
        if (event->type() == QEvent::PlatformSurface
            && static_cast<QPlatformSurfaceEvent *>(event)->surfaceEventType() == QPlatformSurfaceEvent::SurfaceCreated) {
            connect(window, &QWindow::visibleChanged, this, &HideBracket::visibleChanged,
                    Qt::ConnectionType(Qt::DirectConnection | Qt::UniqueConnection));
        } else if (event->type() == QEvent::Hide && m_held.remove(window)) {
            frameLock().unlock();
        }
        return false;
    }

private:
    void visibleChanged(bool visible)
    {
        auto *window = qobject_cast<QWindow *>(sender());
        // Without a platform window there is no surface to free (and no
        // hide event need follow).
        if (visible || !window || !window->handle() || m_held.contains(window)
            || QThread::currentThread() != thread())
            return;
        frameLock().lock();
        m_held.insert(window);
    }

    void releaseAll()
    {
        for (qsizetype i = 0; i < m_held.size(); ++i)
            frameLock().unlock();
        m_held.clear();
    }

    QSet<QWindow *> m_held;
};

} // namespace

#ifdef ORVALINDE_WAYLAND_FRAME_GUARD
// The frame thread's dispatch, as Qt's Wayland plugin calls it.
extern "C" __attribute__((visibility("default"))) int wl_display_dispatch_queue_pending(wl_display *display,
                                                                                         wl_event_queue *queue)
{
    const Dispatch dispatch = clientLibraryDispatch();
    if (!dispatch) {
        errno = ENOSYS;
        return -1;
    }
    if (!waylandframeguard::active())
        return dispatch(display, queue);
    std::lock_guard<std::recursive_mutex> lock(frameLock());
    dispatches.fetch_add(1, std::memory_order_relaxed);
    return dispatch(display, queue);
}
#endif

namespace waylandframeguard {

void installOnApplication()
{
    auto *app = qGuiApp;
    if (!app || !active() || !QGuiApplication::platformName().startsWith(QLatin1String("wayland")))
        return;
    static QPointer<HideBracket> installed;
    if (installed && installed->parent() == app)
        return;
    installed = new HideBracket(app);
    app->installEventFilter(installed);
}

unsigned long dispatchCount()
{
    return dispatches.load(std::memory_order_relaxed);
}

bool dispatchFree()
{
    if (!frameLock().try_lock())
        return false;
    frameLock().unlock();
    return true;
}

} // namespace waylandframeguard
