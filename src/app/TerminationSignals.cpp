#include "TerminationSignals.h"

#include "log/log.h"
#include "platform/ApplicationQuit.h"

#include <QCoreApplication>
#include <QSocketNotifier>
#include <QThread>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

#include <future>

#include <fcntl.h>
#include <semaphore.h>
#include <unistd.h>

namespace {

int signalPipe[2] = {-1, -1};
struct sigaction previousTerm;
struct sigaction previousInt;

// Posted once a quit is asked for; the bound's thread waits on it.
sem_t quitAsked;
std::atomic<bool> boundInstalled{false};
// Set once main() has returned and the process runs its exit handlers.
std::atomic<bool> exiting{false};

void startQuitBound() noexcept;

std::function<void()> displayShutDown;
QtMessageHandler handlerBeforeDisplay = nullptr;
std::atomic<bool> displayGone{false};

std::atomic<bool> displayShutDownRun{false};

void runDisplayShutDown()
{
    if (!displayShutDownRun.exchange(true) && displayShutDown)
        displayShutDown();
}

// On the main thread the shut-down runs here; from another thread the main
// thread is asked to run it (should it meet the broken connection itself
// meanwhile, it runs it there, see onQtMessage), and the bound ends a wait
// that never ends.
[[noreturn]] void endForTheDisplay()
{
    if (QCoreApplication *app = QCoreApplication::instance(); app && QThread::currentThread() == app->thread()) {
        runDisplayShutDown();
    } else if (app) {
        auto done = std::make_shared<std::promise<void>>();
        std::future<void> ran = done->get_future();
        QMetaObject::invokeMethod(
            app,
            [done] {
                runDisplayShutDown();
                done->set_value();
            },
            Qt::QueuedConnection);
        ran.wait_for(std::chrono::milliseconds(kQuitBoundMs));
    }
    // The log's writer may still be running where the shut-down did not.
    log_stop();
    std::fflush(stdout);
    std::fflush(stderr);
    // Not exit(): the threads still run, and the static destructors must
    // not run under them.
    std::_Exit(0);
}

void onQtMessage(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (handlerBeforeDisplay)
        handlerBeforeDisplay(type, context, message);
    if (!saysTheDisplayWentAway(message))
        return;
    const bool first = !displayGone.exchange(true);
    if (first) {
        platform::markApplicationQuitting();
        startQuitBound();
        QOVA_LOG(INFO, UI, "the display went away (%s), quitting",
                 message.contains(QLatin1String("Wayland")) ? "the Wayland connection broke"
                                                             : "the X11 connection broke");
    }
    // A later one on the main thread (the plugin's own end follows it)
    // ends the process here too.
    QCoreApplication *app = QCoreApplication::instance();
    if (first || (app && QThread::currentThread() == app->thread()))
        endForTheDisplay();
}

// Safe in a signal handler.
void startQuitBound() noexcept
{
    if (boundInstalled.load())
        sem_post(&quitAsked);
}

void onSignal(int number)
{
    const int saved = errno;
    startQuitBound();
    const unsigned char byte = static_cast<unsigned char>(number);
    // Nothing else is safe here; a full pipe already holds a pending quit.
    [[maybe_unused]] const ssize_t n = ::write(signalPipe[1], &byte, 1);
    errno = saved;
}

} // namespace

TerminationSignals::TerminationSignals(QObject *parent)
    : QObject(parent)
{
    Q_ASSERT(signalPipe[0] < 0);
    if (::pipe2(signalPipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        qWarning("cannot create the signal pipe: %s", strerror(errno));
        signalPipe[0] = signalPipe[1] = -1;
        return;
    }
    m_notifier = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &TerminationSignals::onReadable);

    struct sigaction action {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &action, &previousTerm);
    sigaction(SIGINT, &action, &previousInt);
}

TerminationSignals::~TerminationSignals()
{
    if (!m_notifier)
        return;
    sigaction(SIGTERM, &previousTerm, nullptr);
    sigaction(SIGINT, &previousInt, nullptr);
    delete m_notifier;
    ::close(signalPipe[0]);
    ::close(signalPipe[1]);
    signalPipe[0] = signalPipe[1] = -1;
}

void TerminationSignals::onReadable()
{
    unsigned char byte = 0;
    while (::read(signalPipe[0], &byte, 1) == 1)
        emit received(byte);
}

void quitApplication()
{
    platform::markApplicationQuitting();
    startQuitBound();
    // exit(), not quit(): quit() first asks every window to close and is
    // dropped when one refuses (a window that hides itself instead, a
    // dialog still busy), and then ends the outermost loop only. exit() ends
    // every loop of the main thread at once and keeps new ones from
    // starting. Queued, so that a quit asked before the main loop runs
    // takes effect when it starts (exit() before it would be lost).
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [] { QCoreApplication::exit(0); }, Qt::QueuedConnection);
}

bool saysTheDisplayWentAway(const QString &message)
{
    return message.startsWith(QLatin1String("The X11 connection broke"))
           || message.startsWith(QLatin1String("The Wayland connection broke"))
           || message.startsWith(QLatin1String("The Wayland connection experienced a fatal error"));
}

void quitWhenTheDisplayGoes(std::function<void()> shutDown)
{
    displayShutDown = std::move(shutDown);
    static bool installed = false;
    if (!installed) {
        installed = true;
        handlerBeforeDisplay = qInstallMessageHandler(onQtMessage);
        // A write into the display's connection in the moment between the
        // server closing it and the plugin reading that it did raises
        // SIGPIPE, whose default ends the process at once. Handled, the
        // write fails with EPIPE instead, the connection is marked broken
        // and the plugin says so as above. A handler rather than SIG_IGN:
        // programs started from here get the default back.
        struct sigaction action {};
        action.sa_handler = [](int) {};
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESTART;
        sigaction(SIGPIPE, &action, nullptr);
    }
}

void installQuitBound()
{
    if (boundInstalled.load() || sem_init(&quitAsked, 0, 0) != 0)
        return;
    // A thread of its own that nothing waits for: it ends with the process,
    // or ends the process.
    std::thread([] {
        while (sem_wait(&quitAsked) != 0 && errno == EINTR) {
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(kQuitBoundMs));
        std::fprintf(stderr, "Orvalinde did not end within %d ms of being asked to quit%s: ending it now\n",
                     kQuitBoundMs,
                     exiting.load() ? " (its shut-down had ended; the exit handlers, a sanitizer's leak check "
                                      "among them, were still running)"
                                    : "");
        std::fflush(stderr);
        std::_Exit(70);
    }).detach();
    // Registered after the sanitizers' own exit handler, so run before it.
    std::atexit([] { exiting.store(true); });
    boundInstalled.store(true);
}
