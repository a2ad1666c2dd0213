#pragma once
// SIGTERM (a logout, a service manager) and SIGINT (Ctrl+C in a terminal)
// delivered to the main thread's event loop: the handler only writes the
// signal's number into a pipe, and a socket notifier on the pipe's other end
// emits received() there, where the application quits as from its menu.
// One at a time; the previous handlers come back when it goes.

#include <QObject>

#include <functional>

class QSocketNotifier;

// How long the process may take to end once Quit was asked for (the menu,
// its shortcut, SIGTERM or SIGINT), in real milliseconds whatever the time
// scale: the shut-down takes well under a second, and this leaves room for a
// loaded machine.
//
// The bound runs until the process is gone, so in the sanitizer build it also
// covers LeakSanitizer's check at exit. With nothing leaked that check takes
// well under a second, and so does Quit in the middle of a package download.
// A leak it finds is not reported within the bound: the report matches each
// frame of each allocation's stack against the suppressions, and each frame
// the fast unwinder guessed outside any library (common in libraries built
// without frame pointers) makes the runtime read the process's mappings
// again; the few hundred objects of one connection left open took more than
// ten seconds. The bound then ends the process with status 70, its line on
// standard error saying that the exit handlers were still running, and the
// report is lost. Raising the bound for it would let a hung exit hang longer
// for everyone; leaks at exit are found instead by tests whose processes end
// on their own (a download left under way at exit has one).
constexpr int kQuitBoundMs = 10000;

// Quits as Quit does, marking the application as quitting first
// (platform/ApplicationQuit.h). Every event loop of the main thread ends, the
// main one and any nested one (a modal dialog's) alike, and none starts
// after it; no window can refuse, as the desktop's close of a window may be
// refused. The shut-down then runs where the main event loop returns. Asked
// before the main event loop runs, it quits as soon as that loop starts.
void quitApplication();

// The bound on Quit, which the application sets up at start: from the first
// quit request on (quitApplication(), SIGTERM or SIGINT, the signals even
// while the main thread is stuck) a thread of its own counts kQuitBoundMs,
// and a process still running then ends there, without the rest of its
// shut-down, with status 70 and a line on standard error.
void installQuitBound();

// The display going away (the X server or the Wayland compositor ending, as
// at the end of a session) quits as SIGTERM does. Qt's platform plugins end
// the process themselves once their connection broke: the X11 one with
// exit(), which runs the exit handlers and static destructors while the
// application's threads still run (a joinable thread among them aborts the
// process), the Wayland one with _exit(). Both say so first through Qt's
// message handler: the one installed here (after the log's, which it
// passes every message on to) takes that line for the end of the display,
// logs that the application quits, runs shutDown on the main thread (the
// shut-down run after the main event loop otherwise: it must not need the
// display) and ends the process with status 0, without the exit handlers,
// before the plugin gets to its own end. From another thread the main
// thread is asked to run shutDown, and waited for within the quit bound.
// A write into the connection as it breaks fails there rather than ending
// the process by SIGPIPE.
// Called once, after the log's message handler is installed.
void quitWhenTheDisplayGoes(std::function<void()> shutDown);
// Whether a message of Qt's says that the connection to the display broke.
bool saysTheDisplayWentAway(const QString &message);

class TerminationSignals : public QObject {
    Q_OBJECT
public:
    explicit TerminationSignals(QObject *parent = nullptr);
    ~TerminationSignals() override;

    bool isInstalled() const { return m_notifier != nullptr; }

signals:
    void received(int signalNumber);

private:
    void onReadable();

    QSocketNotifier *m_notifier = nullptr;
};
