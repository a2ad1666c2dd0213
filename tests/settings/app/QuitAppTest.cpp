// Quit on the real application while a device's logs are collected: the
// collecting window stays up (it takes no close from the desktop) and the
// device is slow to answer, and a modal alert may run its own event loop on
// top. Quit from the menu, its shortcut, SIGTERM, SIGINT or the main
// window's close ends the application's event loop and every loop nested in
// it, on the next turn.

#include "SettingsAppTestSupport.h"

#include "AppDelegate.h"
#include "QOVAButton.h"
#include "TerminationSignals.h"
#include "certificates/QOVACertificateFilePanels.h"
#include "settings/QOVALogView.h"
#include "settings/QOVALogWindow.h"

#include <QAction>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTimer>

#include <csignal>

using namespace settingsapptest;

namespace {

// Answers the save panel at once with the path given.
class SavingPanels : public QOVACertificateFilePanels {
public:
    QString path;
    void chooseFile(const QStringList &, Completion done) override { done(std::nullopt); }
    void saveFile(const QString &, const QStringList &, Completion done) override
    {
        QTimer::singleShot(0, [done, p = path] { done(p); });
    }
};

class QuitTest : public SettingsAppFixture {
protected:
    void SetUp() override
    {
        SettingsAppFixture::SetUp();
        panels = std::make_shared<SavingPanels>();
        QOVACertificateFilePanels::setShared(panels);
    }
    void TearDown() override
    {
        QOVACertificateFilePanels::setShared(nullptr);
        SettingsAppFixture::TearDown();
    }

    QAction *quitAction() const
    {
        for (QAction *action : mainWindow()->findChildren<QAction *>()) {
            if (action->menuRole() == QAction::QuitRole)
                return action;
        }
        return nullptr;
    }

    std::shared_ptr<SavingPanels> panels;
};

} // namespace

TEST_F(QuitTest, QuitEndsEveryEventLoopWhileLogsAreCollected)
{
    // The application's own Quit, as main() has it.
    delegate()->setTerminateHandler(quitApplication);
    TerminationSignals termination;
    ASSERT_TRUE(termination.isInstalled());
    QObject::connect(&termination, &TerminationSignals::received, delegate(),
                     [this](int number) { delegate()->terminateOnSignal(number); });

    SimHandle bar = plugDevice(sim::Family::Orbrin, "ORQUIT", "1.3.0.5");
    plugDevice(sim::Family::Vasko, "VSQUIT.01");
    ASSERT_TRUE(openDevicePage("ORQUIT"));
    clickTab("STRING_DIAGNOSTICS");
    ASSERT_TRUE(waitUntil([&] { return entryCell("STRING_LOGS") != nullptr; }));
    clickEntry("STRING_LOGS");
    auto *view = waitForPage<QOVALogView>("logView");
    ASSERT_TRUE(view);
    QTemporaryDir dir;

    enum class Source { Menu, Shortcut, Term, Int, CloseMainWindow };
    const struct {
        const char *name;
        Source source;
        bool modalAlert;  // a modal alert's own event loop runs when Quit comes
    } cases[] = {
        {"SIGTERM", Source::Term, false},
        {"SIGINT", Source::Int, false},
        {"Ctrl+Q", Source::Shortcut, false},
        {"menu", Source::Menu, false},
        {"SIGTERM over a modal alert", Source::Term, true},
        {"menu over a modal alert", Source::Menu, true},
        // Closing the main window is Quit too (not Qt's own quit, which the
        // collecting window refuses).
        {"main window closed", Source::CloseMainWindow, false},
        {"main window closed over a modal alert", Source::CloseMainWindow, true},
    };
    // The device does not answer the log request: the collecting window
    // stays until the request gives up.
    sim::SimFaults silent;
    silent.noReply = true;
    bar.device->setFaults(silent);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        panels->path = dir.filePath(QStringLiteral("%1.zip").arg(int(c.source)));
        click(view->sysLogDownloadButton());
        ASSERT_TRUE(waitUntil([&] { return view->logWindow() && view->logWindow()->isVisible(); }));

        const auto quit = [&] {
            switch (c.source) {
            case Source::Menu:
                quitAction()->trigger();
                break;
            case Source::Shortcut:
                // From the window that has the keys (the collecting window
                // takes none where the platform lets it keep them: the main
                // window, whose menu bar holds Quit).
                QTest::keyClick(QApplication::activeWindow(), Qt::Key_Q, Qt::ControlModifier);
                break;
            case Source::Term:
                ::raise(SIGTERM);
                break;
            case Source::Int:
                ::raise(SIGINT);
                break;
            case Source::CloseMainWindow:
                mainWindow()->close();
                break;
            }
        };
        ASSERT_TRUE(quitAction());
        if (c.source == Source::Shortcut) {
            ASSERT_EQ(quitAction()->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Q));
            ASSERT_TRUE(waitUntil([&] { return QApplication::activeWindow() != nullptr; }));
            ASSERT_TRUE(view->logWindow()->isVisible());
        }
        bool alertEnded = false;
        QTimer::singleShot(0, delegate(), [&] {
            if (!c.modalAlert) {
                quit();
                return;
            }
            QMessageBox alert(QMessageBox::Warning, QStringLiteral("Zentaro Orvalinde"), QStringLiteral("alert"),
                              QMessageBox::Ok, mainWindow());
            QTimer::singleShot(0, &alert, quit);
            alert.exec();
            alertEnded = true;
        });
        // Should Quit be dropped, the loop would run on: the test says so
        // rather than hang.
        bool dropped = false;
        QTimer guard;
        guard.setSingleShot(true);
        QObject::connect(&guard, &QTimer::timeout, [&] {
            dropped = true;
            QCoreApplication::exit(1);
        });
        guard.start(20000);
        // The application's event loop, as main() runs it.
        const int status = QCoreApplication::exec();
        guard.stop();
        EXPECT_FALSE(dropped);
        EXPECT_EQ(status, 0);
        EXPECT_EQ(alertEnded, c.modalAlert);
        EXPECT_TRUE(mainWindow()->isVisible());

        // The collection ends when its request gives up.
        ASSERT_TRUE(waitUntil([&] { return !view->logWindow(); }));
    }
    bar.device->setFaults({});
}
