// The device's log saved from its page, on the real application with a
// simulated video bar: one download at a time, and the collecting window
// goes at the end of the download it was shown for.

#include "SettingsAppTestSupport.h"

#include "QOVAButton.h"
#include "ToastRecorder.h"
#include "certificates/QOVACertificateFilePanels.h"
#include "platform/TimeScale.h"
#include "settings/QOVALogView.h"

#include <QAccessible>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace settingsapptest;

namespace {

// Answers every save panel with one path, counting the panels asked for.
class LogSavePanel : public QOVACertificateFilePanels {
public:
    explicit LogSavePanel(QString path) : m_path(std::move(path)) {}
    int asked = 0;
    void chooseFile(const QStringList &, Completion done) override
    {
        QTimer::singleShot(0, [done] { done(std::nullopt); });
    }
    void saveFile(const QString &, const QStringList &, Completion done) override
    {
        ++asked;
        QTimer::singleShot(0, [done, path = m_path] { done(path); });
    }

private:
    QString m_path;
};

// A press as assistive technology makes it: the collecting window keeps the
// pointer and the keys from the page, not a screen reader's action.
void pressByReader(QWidget *button)
{
    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(button);
    ASSERT_TRUE(iface && iface->actionInterface());
    iface->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
}

} // namespace

class LogDownloadTest : public SettingsAppFixture {};

// The download buttons only look disabled while a download runs: a press
// then starts nothing (no save panel, no second fetch), and the window shown
// for the download stays until that download has ended. Before, the second
// press replaced the window, and the first fetch's end closed the second's
// window while its fetch still ran.
TEST_F(LogDownloadTest, APressDuringADownloadStartsNoOtherAndItsWindowGoesAtItsEnd)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("log.zip"));
    auto panel = std::make_shared<LogSavePanel>(path);
    QOVACertificateFilePanels::setShared(panel);
    struct Unset {
        ~Unset() { QOVACertificateFilePanels::setShared(nullptr); }
    } unset;

    SimHandle bar = plugDevice(sim::Family::Orbrin, "ORLOGS", "1.3.0.5");
    ASSERT_TRUE(openDevicePage("ORLOGS"));
    clickTab("STRING_DIAGNOSTICS");
    ASSERT_TRUE(waitUntil([&] { return entryCell("STRING_LOGS") != nullptr; }));
    clickEntry("STRING_LOGS");
    auto *view = waitForPage<QOVALogView>("logView");
    ASSERT_TRUE(view);

    // The device keeps the log back until the test lets it go, and the fetch
    // is given its real bound, so that it ends when the test says.
    sim::SimFaults held;
    held.holdMethod = QStringLiteral("GET");
    held.holdUrl = QStringLiteral("system_log");
    bar.device->setFaults(held);
    const double scale = platform::timeScale();
    platform::setTimeScale(1.0);
    click(view->sysLogDownloadButton());
    const bool shown = waitUntil([&] { return view->logWindow() && view->logWindow()->isVisible(); });
    platform::setTimeScale(scale);
    ASSERT_TRUE(shown) << "the collecting window did not show";
    const QPointer<QOVALogWindow> window = view->logWindow();
    ASSERT_TRUE(waitUntil([&] { return bar.device->repliesOnTheirWay() > 0; })) << "the log was not asked for";

    for (QOVAButton *button : {view->sysLogDownloadButton(), view->coreLogDownloadButton()}) {
        if (!button)
            continue;
        pressByReader(button);
        // A save panel's answer comes as a posted event.
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    }
    EXPECT_EQ(panel->asked, 1) << "a press during the download asked where to save another";
    EXPECT_TRUE(window && window->isVisible() && view->logWindow() == window)
        << "the collecting window was replaced or closed before its download ended";
    // The collecting window takes no keys, and the page hears none while it
    // is up: Tab leaves the focus on Download.
    EXPECT_FALSE(window->takesKeys());
    QWidget *download = view->sysLogDownloadButton();
    download->setFocus(Qt::TabFocusReason);
    QTest::keyClick(download, Qt::Key_Tab);
    EXPECT_EQ(download->window()->focusWidget(), download) << "a key reached the page under the collecting window";
    // Each key that moves nothing is told why (a screen reader's user hears
    // no focus move): the window's text again, Escape that it cannot stop;
    // a modifier alone says nothing.
    const QString waiting = qtTrId("STRING_COLLECT_LOGS_TIPS");
    const QString cannotStop = qtTrId("STRING_COLLECT_LOGS_CANNOT_STOP");
    const struct {
        Qt::Key key;
        QString said;
    } keys[] = {
        {Qt::Key_Up, waiting}, {Qt::Key_Backtab, waiting}, {Qt::Key_Return, waiting},
        {Qt::Key_Escape, cannotStop}, {Qt::Key_Shift, QString()},
    };
    for (const auto &k : keys) {
        SCOPED_TRACE(QKeySequence(k.key).toString().toStdString());
        const QList<QWidget *> before = download->window()->findChildren<QWidget *>(
            QStringLiteral("qova_announcement"), Qt::FindDirectChildrenOnly);
        qDeleteAll(before);
        QTest::keyClick(download, k.key);
        QStringList said;
        for (QWidget *line : download->window()->findChildren<QWidget *>(QStringLiteral("qova_announcement"),
                                                                         Qt::FindDirectChildrenOnly))
            said << line->accessibleName();
        if (k.said.isEmpty())
            EXPECT_TRUE(said.isEmpty()) << qPrintable(said.join(" | "));
        else
            EXPECT_TRUE(said.size() == 1 && said.first().contains(k.said)) << qPrintable(said.join(" | "));
        EXPECT_EQ(download->window()->focusWidget(), download) << "a key reached the page under the collecting window";
    }

    bar.device->clearFaults();
    bar.device->releaseDelayedReplies();
    EXPECT_TRUE(waitUntil([&] { return !window; })) << "the window stays after its download";
    EXPECT_EQ(requestCount(bar, QStringLiteral("system_log")), 1);
    EXPECT_TRUE(QFile::exists(path)) << "the log was not saved";
    EXPECT_TRUE(waitUntil([&] { return logText().count(QStringLiteral("Write log Success!")) == 1; }));

    // Once it has ended, the next press downloads again.
    click(view->sysLogDownloadButton());
    EXPECT_TRUE(waitUntil([&] { return panel->asked == 2 && requestCount(bar, QStringLiteral("system_log")) == 2; }));
    EXPECT_TRUE(waitUntil([&] { return !view->logWindow(); })) << "the collecting window is left behind";
}

// A download pressed again while one of its kind is out for the device,
// on the page still shown or on the page shown again, is told that one is
// under way and opens no save panel; the one out ends as its own.
TEST_F(LogDownloadTest, APressWhileItsKindIsOutIsToldAndTheFirstEndsAsItsOwn)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("log.zip"));
    auto panel = std::make_shared<LogSavePanel>(path);
    QOVACertificateFilePanels::setShared(panel);
    struct Unset {
        ~Unset() { QOVACertificateFilePanels::setShared(nullptr); }
    } unset;

    SimHandle bar = plugDevice(sim::Family::Orbrin, "ORLOGT", "1.3.0.5");
    ASSERT_TRUE(openDevicePage("ORLOGT"));
    clickTab("STRING_DIAGNOSTICS");
    ASSERT_TRUE(waitUntil([&] { return entryCell("STRING_LOGS") != nullptr; }));
    clickEntry("STRING_LOGS");
    QPointer<QOVALogView> view = waitForPage<QOVALogView>("logView");
    ASSERT_TRUE(view);

    sim::SimFaults held;
    held.holdMethod = QStringLiteral("GET");
    held.holdUrl = QStringLiteral("system_log");
    bar.device->setFaults(held);
    testsupport::ToastRecorder shown;
    const double scale = platform::timeScale();
    platform::setTimeScale(1.0);
    click(view->sysLogDownloadButton());
    const bool asked = waitUntil([&] { return bar.device->repliesOnTheirWay() > 0; });
    platform::setTimeScale(scale);
    ASSERT_TRUE(asked) << "the log was not asked for";

    const auto underWay = [&] { return shown.texts().count(qtTrId("NOTIFICATION_TIP_REQUEST_UNDER_WAY")); };
    // On the page still shown.
    pressByReader(view->sysLogDownloadButton());
    EXPECT_TRUE(waitUntil([&] { return underWay() == 1; })) << qPrintable(shown.describe());
    // On the page shown again.
    clickEntry("STRING_AUDIO_TEST");
    clickEntry("STRING_LOGS");
    view = waitForPage<QOVALogView>("logView");
    ASSERT_TRUE(view);
    pressByReader(view->sysLogDownloadButton());
    EXPECT_TRUE(waitUntil([&] { return underWay() == 2; })) << qPrintable(shown.describe());
    // A save panel's answer comes as a posted event.
    ASSERT_TRUE(runPostedEvents());
    EXPECT_EQ(panel->asked, 1) << "a press while the download was out asked where to save another";

    bar.device->clearFaults();
    bar.device->releaseDelayedReplies();
    EXPECT_TRUE(waitUntil([&] { return logText().count(QStringLiteral("Write log Success!")) == 1; }));
    EXPECT_TRUE(QFile::exists(path)) << "the log was not saved";
    EXPECT_EQ(requestCount(bar, QStringLiteral("system_log")), 1);
    EXPECT_EQ(underWay(), 2) << qPrintable(shown.describe());
}
