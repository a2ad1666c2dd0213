// The conferencing-client check at launch, its warning window and the two
// choices, with a fake workspace.

#include "ShellTestSupport.h"

#include "QOVAIOManager.h"
#include "QOVANotificationCenter.h"
#include "sfb/QOVASFBStereoFile.h"
#include "sfb/QOVASFBWindow.h"

#include "QOVAButton.h"
#include "QOVALabel.h"

#include <QFile>
#include <QTest>

using namespace shelltest;

namespace {

class SFBWindowTest : public ShellFixture {
protected:
    // The main window's content rectangle on the screen, which the warning's expected geometry is
    // measured from.
    QRect content() const { return AppDelegate::mainContentScreenRect(); }
    // Makes the fake workspace know the client and report instances running processes with ids
    // 4000, 4001, and so on; with zero the client is known but nothing runs. Call it before
    // launch() so that the launch check sees it.
    void clientRunning(int instances)
    {
        workspace()->identifier = QStringLiteral("/usr/bin/skypeforbusiness");
        for (int i = 0; i < instances; ++i)
            workspace()->running.append({4000 + i, workspace()->identifier});
    }
};

} // namespace

TEST_F(SFBWindowTest, NoWindowWhenTheClientIsMissingOrNotRunning)
{
    launch();
    // Launched before clientRunning, the workspace knows no client, so no warning is built.
    EXPECT_FALSE(delegate()->sfbWindow());
    clientRunning(0);
    // A check made with the client known but no instance running still opens nothing and records
    // no running application.
    delegate()->checkSFBOpen();
    EXPECT_FALSE(delegate()->sfbWindow());
    EXPECT_TRUE(delegate()->runningApp().isEmpty());
}

TEST_F(SFBWindowTest, WarningIsCentredAboveThePageWithoutMask)
{
    clientRunning(1);
    launch();
    QOVASFBWindow *window = delegate()->sfbWindow();
    ASSERT_TRUE(window);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->parentWidget(), delegate()->mainWindow());
    // Under Wayland the compositor places it over the main window.
    if (!QOVADialog::compositorPlacesWindows()) {
        // The content is 820 by 600, so centring 420 by 280 gives offsets of (820-420)/2 = 200 and
        // (600-280)/2 = 160.
        EXPECT_EQ(window->geometry(), QRect(content().x() + 200, content().y() + 160, 420, 280));
    }
    EXPECT_EQ(window->size(), QSize(420, 280));
    // Unlike a QOVAWindow dialog, this warning leaves the page undimmed.
    EXPECT_FALSE(delegate()->currentController()->maskView()->isVisible());
    EXPECT_EQ(window->closeButton1()->tag(), 101);
    EXPECT_EQ(window->closeButton2()->tag(), 100);
    EXPECT_GE(window->closeButton1()->width(), 296);
    EXPECT_EQ(window->informationLabel()->geometry().left(), 37);
    EXPECT_GE(window->informationLabel()->height(), 40);
    EXPECT_GE(window->informationLabel2()->height(), 48);
    // QRect::bottom() is the last row inside the button, so bottom()+1 is the edge just below the
    // upper button, and the lower button starts 13 pixels under that edge.
    EXPECT_EQ(window->closeButton2()->geometry().top(), window->closeButton1()->geometry().bottom() + 1 + 13);
    EXPECT_LE(window->closeButton2()->geometry().bottom(), window->height());
    shot(window, QStringLiteral("sfb_window"));
}

TEST_F(SFBWindowTest, LongTextsMakeTheWindowTallerByTheirOverflow)
{
    launch();
    // Built directly rather than by the launch check; the test deletes it at its end.
    auto *window = new QOVASFBWindow(420, 280);
    const QString longText = QStringLiteral("This paragraph runs on and on so that it needs many lines. ").repeated(6);
    window->informationLabel()->setStringValue(longText);
    window->informationLabel2()->setStringValue(longText + longText);
    const double h1 = QOVASFBWindow::caculateStringHeight(longText);
    const double h2 = QOVASFBWindow::caculateStringHeight(longText + longText);
    ASSERT_GT(h1, 40);
    ASSERT_GT(h2, h1);
    window->show();
    // Each label's text overflows its base height (40 and 48), and the window grows by both
    // overflows: with h1 = 70 and h2 = 130, the height is 280 + 30 + 82 = 392, rounded up.
    const int expected = int(std::ceil(280 + (h1 - 40) + (h2 - 48)));
    EXPECT_EQ(window->height(), expected);
    // It grows upwards from the centred base position.
    if (!QOVADialog::compositorPlacesWindows()) {
        // The bottom edge stays where the base position puts it, 160 + 280 below the content's
        // top, so the extra height is added above.
        EXPECT_EQ(window->geometry().bottom() + 1, content().y() + 160 + 280);
    }
    EXPECT_LE(window->closeButton2()->geometry().bottom(), window->height());
    // An empty string needs no height.
    EXPECT_DOUBLE_EQ(QOVASFBWindow::caculateStringHeight(QString()), 0.0);
    shot(window, QStringLiteral("sfb_window_long"));
    delete window;
}

TEST_F(SFBWindowTest, QuittingTheApplication)
{
    clientRunning(1);
    launch();
    QOVASFBWindow *window = delegate()->sfbWindow();
    ASSERT_TRUE(window);
    QTest::mouseClick(window->closeButton2(), Qt::LeftButton);
    // The terminate handler set in SetUp raises m_terminated; waitUntil turns the event loop until
    // it does.
    EXPECT_TRUE(waitUntil([&] { return m_terminated; }));
    EXPECT_FALSE(window->isVisible());
    // Quitting the application leaves the client's processes running.
    EXPECT_TRUE(workspace()->terminated.isEmpty());
}

TEST_F(SFBWindowTest, QuittingTheClientReopensTheDevicesAfterAWait)
{
    clientRunning(2);
    launch();
    plug(sim::Family::Orbrin, QStringLiteral("OR80"));
    plug(sim::Family::Pirok, QStringLiteral("PK80"));

    // Counts device announcements. The lambda holds announced by reference, so the observer is
    // removed before the test returns.
    int announced = 0;
    auto id = QOVANotificationCenter::defaultCenter().addEveryDeviceObserver(
        QStringLiteral("QOVAIOHIDDeviceMatchInformation"), nullptr,
        [&](const QString &, const QOVANotification &) { ++announced; });
    QOVASFBWindow *window = delegate()->sfbWindow();
    ASSERT_TRUE(window);
    // Called directly instead of clicking the upper button.
    window->closeSFB();
    // The wait is a timer: nothing was reopened when the choice returned.
    EXPECT_EQ(announced, 0);
    // Both instances made by clientRunning(2), in order.
    EXPECT_EQ(workspace()->terminated, (QList<qint64>{4000, 4001}));
    EXPECT_FALSE(window->isVisible());
    EXPECT_FALSE(m_terminated);
    EXPECT_TRUE(waitUntil([&] { return announced >= 2 && listed() == 2; }));
    // Each announcement's follow-ups have run: no device is listed twice.
    ASSERT_TRUE(runPostedEvents());
    EXPECT_EQ(listed(), 2);
    QOVANotificationCenter::defaultCenter().removeObserver(id);
}

TEST_F(SFBWindowTest, StereoSwitchWritesTheClientsFile)
{
    QTemporaryDir config;
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(config.path()));
    // With the switch off, no file is written.
    delegate()->setSFBStereoEnable(false);
    EXPECT_FALSE(QFile::exists(QOVASFBStereoFile::defaultPath()));
    delegate()->setSFBStereoEnable(true);
    QFile file(QOVASFBStereoFile::defaultPath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    // The file is read as UTF-16 in the machine's byte order, as half as many code units as there
    // are bytes.
    const QString text = QString::fromUtf16(reinterpret_cast<const char16_t *>(bytes.constData()),
                                            bytes.size() / 2);
    EXPECT_TRUE(text.contains(QStringLiteral("\"StereoConfiguration\"=dword:00000001")));
    // Unset rather than restored, so later tests run without the temporary folder as their config
    // home.
    qunsetenv("XDG_CONFIG_HOME");
}
