// The application: one instance per user, the log, the device backend chosen
// from the environment, the texts, and the application delegate with its main
// window.
//
// A second start asks the running instance to bring its window to the front
// and ends with status 0. SIGTERM and SIGINT quit as the Quit menu item does.
//
// --help, --version and a command line it refuses are answered before any of
// that, without a display and without asking a running instance anything.
//
// ORVALINDE_SCREENSHOT=<file> saves a picture of the main window once
// start-up has settled; with ORVALINDE_QUIT_AFTER_SCREENSHOT=1 the
// application then quits. ORVALINDE_OPEN_CAPTURE_MODULE=1 opens the capture
// module at start rather than on first use, and logs where from: a check
// that an installed copy finds it.

#include "AppDelegate.h"
#include "QOVAAboutWindow.h"
#include "QOVAAtspiKeys.h"
#include "CommandLine.h"
#include "QOVAMediaModule.h"
#include "QOVAMainWindow.h"
#include "QOVATranslations.h"
#include "SingleInstance.h"
#include "QOVAIOManager.h"
#include "TerminationSignals.h"

#include "log/log.h"
#include "log/log_qt.h"
#include "platform/Backend.h"

#include <QApplication>
#include <QTimer>

#include <cstdio>

namespace {

// The application, with the user's keys handed to a screen reader before
// any window or filter sees them (see QOVAAtspiKeys.h).
class Application final : public QApplication {
public:
    Application(int &argc, char **argv)
        : QApplication(argc, argv)
    {
        // (Made here: its making already sends the application an event.)
        m_keys = QOVAAtspiKeys::onAccessibilityBus(this);
    }

    bool notify(QObject *receiver, QEvent *event) override
    {
        if (m_keys && m_keys->take(receiver, event))
            return true;
        return QApplication::notify(receiver, event);
    }

private:
    QOVAAtspiKeys *m_keys = nullptr;
};

void nameTheApplication()
{
    QCoreApplication::setOrganizationName(QStringLiteral("Zentaro"));
    QCoreApplication::setApplicationName(QStringLiteral("Orvalinde"));
    QCoreApplication::setApplicationVersion(QStringLiteral(ORVALINDE_VERSION));
}

} // namespace

int main(int argc, char *argv[])
{
    const CommandLine command = CommandLine::parse(argc, argv);
    if (command.action() != CommandLine::Run) {
        QCoreApplication app(argc, argv);
        nameTheApplication();
        QOVATranslations::installAll();
        return command.answer();
    }

    // The launcher's tokens as it gave them, before the platform takes any.
    const SingleInstance::Tokens launcherTokens = SingleInstance::peekTokens();
    Application app(argc, argv);
    nameTheApplication();
    QApplication::setApplicationDisplayName(QStringLiteral("Orvalinde"));
    // The desktop entry's name, by which a Wayland compositor finds the
    // application's icon and name.
    QGuiApplication::setDesktopFileName(QStringLiteral("com.zentaro.Orvalinde"));
    QApplication::setWindowIcon(QOVAAboutWindow::applicationIcon());

    SingleInstance instance;
    instance.setTokens(SingleInstance::tokensFromEnvironment(launcherTokens));
    switch (instance.claim()) {
    case SingleInstance::Primary:
        break;
    case SingleInstance::Activated:
        // The desktop raises the window only for a start it gave a token to.
        if (instance.tokens().isEmpty())
            std::fputs("Orvalinde is already running: it was asked to show its window, but the desktop gave this "
                       "start no activation token, so the window may stay behind others\n",
                       stdout);
        else
            std::fputs("Orvalinde is already running: its window was asked to come to the front with the "
                       "desktop's activation token\n",
                       stdout);
        return 0;
    case SingleInstance::Unreachable:
        std::fprintf(stderr, "Orvalinde is already running but does not answer on %s\n",
                     qPrintable(instance.socketPath()));
        return 1;
    }

    // The log starts before anything that logs, the backend included.
    log_start();
    // Qt's own lines (qInfo and the toolkit's warnings) join the log.
    log_install_qt_message_handler();
    QString error;
    if (!platform::installBackendFromEnvironment(&error)) {
        // Also on standard error, where the other refused starts say why.
        QOVA_LOG(ERROR, OTHERS, "%s", qUtf8Printable(error));
        std::fprintf(stderr, "%s\n", qPrintable(error));
        log_stop();
        return 2;
    }
    QOVATranslations::installAll();
    if (qEnvironmentVariable("ORVALINDE_OPEN_CAPTURE_MODULE") == QLatin1String("1"))
        QOVAMediaModule::isAvailable();

    AppDelegate delegate;
    QObject::connect(&app, &QCoreApplication::aboutToQuit, &delegate,
                     [&delegate] { delegate.applicationWillTerminate(); });
    QObject::connect(&instance, &SingleInstance::activationRequested, &delegate,
                     [&delegate](const SingleInstance::Tokens &tokens) {
                         if (tokens.isEmpty())
                             QOVA_LOG(INFO, UI, "another start without an activation token from the desktop");
                         else
                             QOVA_LOG(INFO, UI, "another start with the desktop's activation token (%s)",
                                      tokens.xdgActivation.isEmpty() ? "X11 startup id" : "Wayland");
                         SingleInstance::useTokens(tokens, delegate.mainWindow()->windowHandle());
                         delegate.bringToFront();
                     });
    installQuitBound();
    TerminationSignals termination;
    QObject::connect(&termination, &TerminationSignals::received, &delegate,
                     [&delegate](int number) { delegate.terminateOnSignal(number); });
    // The display gone, the process ends without returning here: what
    // follows the main event loop runs there.
    quitWhenTheDisplayGoes([&delegate, &instance] {
        delegate.terminate();
        delegate.applicationWillTerminate();
        QOVAIOManager::usbManagerShared()->stopDiscovery();
        instance.release();
    });
    delegate.showMainWindowAndFinishLaunching();

    const QString screenshot = qEnvironmentVariable("ORVALINDE_SCREENSHOT");
    if (!screenshot.isEmpty()) {
        QTimer::singleShot(1500, &delegate, [&delegate, screenshot] {
            if (delegate.mainWindow()->grab().save(screenshot))
                QOVA_LOG(INFO, UI, "The main window was saved to %s", qUtf8Printable(screenshot));
            else
                QOVA_LOG(WARNING, UI, "cannot save the screenshot to %s", qUtf8Printable(screenshot));
            if (qEnvironmentVariable("ORVALINDE_QUIT_AFTER_SCREENSHOT") == QLatin1String("1"))
                delegate.terminate();
        });
    }
    const int status = app.exec();
    // Discovery threads read devices and post to the main thread: they end
    // here, before the objects they reach (and the process's statics) go.
    QOVAIOManager::usbManagerShared()->stopDiscovery();
    return status;
}
