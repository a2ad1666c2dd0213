// Under X11, on an X server of the test's own (Xvfb), the application and
// another X client: a file chooser or an alert that opened while the other
// client had the keys waits without them; once the user comes back to it,
// or to the main window below it (the X server gives that window the keys,
// as a window manager does on Alt+Tab or a click), it is the window with
// the keys, modal, with the focus on its own control (a chooser's file
// name, an alert's default button). (What the user types there is played
// through the X server in the Orca tables, tests/atspi.)
//
// Needs Xvfb (scripts/install-deps.sh): without it the test fails.

#include "ShellTestSupport.h"
#include "SkipPolicy.h"

#include "QOVADialog.h"
#include "certificates/QOVACertificateFilePanels.h"

#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>

#include <xcb/xcb.h>

#include <csignal>
#include <functional>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace shelltest;

namespace {

// Another program: an X client of its own with a window, and the X server's
// keys, which a window manager would hand from window to window.
class OtherClient {
public:
    OtherClient()
        : m_connection(xcb_connect(nullptr, nullptr))
    {
        if (xcb_connection_has_error(m_connection))
            return;
        const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data;
        m_window = xcb_generate_id(m_connection);
        xcb_create_window(m_connection, XCB_COPY_FROM_PARENT, m_window, screen->root, 900, 700, 200, 100, 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, 0, nullptr);
        xcb_map_window(m_connection, m_window);
        xcb_flush(m_connection);
    }
    ~OtherClient() { xcb_disconnect(m_connection); }

    bool mapped() const
    {
        if (!m_window)
            return false;
        const std::unique_ptr<xcb_get_window_attributes_reply_t, decltype(&std::free)> reply(
            xcb_get_window_attributes_reply(m_connection, xcb_get_window_attributes(m_connection, m_window), nullptr),
            &std::free);
        return reply && reply->map_state == XCB_MAP_STATE_VIEWABLE;
    }
    // The keys go to window (this client's when none is named).
    void giveKeysTo(xcb_window_t window = 0)
    {
        xcb_set_input_focus(m_connection, XCB_INPUT_FOCUS_PARENT, window ? window : m_window, XCB_CURRENT_TIME);
        xcb_flush(m_connection);
    }
    bool hasKeys() const { return keysWindow() == m_window; }
    xcb_window_t keysWindow() const
    {
        const std::unique_ptr<xcb_get_input_focus_reply_t, decltype(&std::free)> reply(
            xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr), &std::free);
        return reply ? reply->focus : 0;
    }

private:
    xcb_connection_t *m_connection;
    xcb_window_t m_window = 0;
};

// The window of the application that is up beside the main window.
QWidget *shownWindow(const QWidget *main)
{
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (w != main && w->isVisible() && (qobject_cast<QFileDialog *>(w) || qobject_cast<QMessageBox *>(w)))
            return w;
    }
    return nullptr;
}

QString described(const QWidget *w)
{
    if (!w)
        return QStringLiteral("nothing");
    const auto *button = qobject_cast<const QAbstractButton *>(w);
    return QString::fromLatin1(w->metaObject()->className()) + QLatin1Char(' ')
           + (button ? button->text() : w->objectName());
}

class KeysBackOnX11 : public ShellFixture {};

// A chooser (its file name has the keys) and an alert (its default button
// has them), each come back to by itself and by the main window below it.
TEST_F(KeysBackOnX11, AWindowOpenedWhileAnotherProgramHadTheKeysTakesThemOnItsFocusControlWhenTheUserComesBack)
{
    ASSERT_EQ(QGuiApplication::platformName(), QLatin1String("xcb")) << "not on an X server";
    launch();
    QWidget *main = delegate()->mainWindow();
    struct Case {
        const char *name;
        // Opens the window; the control it should have the keys on.
        std::function<void()> open;
        std::function<QWidget *(QWidget *window)> focusControl;
        bool backByMainWindow;
    };
    const auto openChooser = [] {
        QOVACertificateFilePanels::shared().saveFileTitled(QStringLiteral("Save the test file"),
                                                           QStringLiteral("test.tar"), {QStringLiteral("tar")},
                                                           [](std::optional<QString>) {});
    };
    const auto fileName = [](QWidget *window) -> QWidget * {
        return window->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
    };
    const auto openAlert = [main] {
        auto *alert = new QMessageBox(QMessageBox::Warning, QString(), QStringLiteral("The test has ended."),
                                      QMessageBox::Cancel | QMessageBox::Ok, main);
        alert->setDefaultButton(QMessageBox::Ok);
        alert->setAttribute(Qt::WA_DeleteOnClose);
        QOVADialog::openModal(alert, QOVADialog::Frame::Titled);
    };
    const auto defaultButton = [](QWidget *window) -> QWidget * {
        auto *alert = qobject_cast<QMessageBox *>(window);
        return alert ? alert->defaultButton() : nullptr;
    };
    const Case cases[] = {
        {"a chooser, back to it", openChooser, fileName, false},
        {"a chooser, back by the main window", openChooser, fileName, true},
        {"an alert, back to it", openAlert, defaultButton, false},
        {"an alert, back by the main window", openAlert, defaultButton, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        main->activateWindow();
        ASSERT_TRUE(waitUntil([&] { return QApplication::activeWindow() == main; }))
            << "the main window never had the keys";

        // The user goes to another program.
        OtherClient other;
        ASSERT_TRUE(waitUntil([&] { return other.mapped(); })) << "the other program's window never showed";
        other.giveKeysTo();
        ASSERT_TRUE(waitUntil([] { return !QOVADialog::applicationHasKeys(); })) << "the application kept the keys";

        // What the application does meanwhile opens the window: it takes
        // no keys.
        c.open();
        QPointer<QWidget> window = shownWindow(main);
        ASSERT_TRUE(window) << "nothing opened";
        QPointer<QWidget> control = c.focusControl(window);
        ASSERT_TRUE(control);
        ASSERT_TRUE(runPostedEvents());
        EXPECT_TRUE(other.hasKeys()) << "the window took the keys from the other program";

        // The user comes back (the window manager's Alt+Tab, a click).
        other.giveKeysTo(xcb_window_t((c.backByMainWindow ? main : window.data())->winId()));
        EXPECT_TRUE(waitUntil([&] {
            return window && QApplication::activeWindow() == window && QApplication::activeModalWidget() == window
                   && QApplication::focusWidget() == control;
        })) << "back, the window with the keys is " << qPrintable(described(QApplication::activeWindow()))
            << " and the focus on " << qPrintable(described(QApplication::focusWidget()));
        if (auto *dialog = qobject_cast<QDialog *>(window.data()))
            dialog->reject();
        EXPECT_TRUE(waitUntil([&] { return !window; })) << "the window stays after it closed";
    }
}

// An X server of the process's own, started before the application
// connects to one; stopped at exit.
class XServer {
public:
    // The display's name, empty when none could start.
    std::string start()
    {
        int fds[2];
        if (pipe(fds) != 0)
            return {};
        m_pid = fork();
        if (m_pid == 0) {
            close(fds[0]);
            const std::string fd = std::to_string(fds[1]);
            execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-nolisten", "tcp", "-screen", "0", "1280x1024x24",
                   static_cast<char *>(nullptr));
            _exit(127);
        }
        close(fds[1]);
        std::string number;
        char c = 0;
        while (m_pid > 0 && read(fds[0], &c, 1) == 1 && c != '\n')
            number += c;
        close(fds[0]);
        return number.empty() ? std::string() : ":" + number;
    }
    ~XServer()
    {
        if (m_pid > 0) {
            kill(m_pid, SIGTERM);
            waitpid(m_pid, nullptr, 0);
        }
    }

private:
    pid_t m_pid = -1;
};

} // namespace

int main(int argc, char **argv)
{
    // The listing of the tests at build time needs no X server.
    bool listing = false;
    for (int i = 1; i < argc; ++i)
        listing = listing || std::string(argv[i]).rfind("--gtest_list_tests", 0) == 0;
    XServer xserver;
    if (listing) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    } else {
        const std::string display = xserver.start();
        if (display.empty()) {
            std::fprintf(stderr, "FAIL: no X server: Xvfb could not start (scripts/install-deps.sh installs it)\n");
            return 1;
        }
        qputenv("DISPLAY", display.c_str());
        qputenv("QT_QPA_PLATFORM", "xcb");
        qunsetenv("WAYLAND_DISPLAY");
    }
    int result = 0;
    {
        QApplication app(argc, argv);
        ::testing::InitGoogleTest(&argc, argv);
        result = testsupport::runAllTests();
    }
    return result;
}
