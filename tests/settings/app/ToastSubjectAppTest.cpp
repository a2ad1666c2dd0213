// Toasts about a device name it, so that two cameras of one family can be
// told apart, and a toast from a page the user left is named or dropped;
// the device list's tiles give the serial number in their tool tips.

#include "SettingsAppTestSupport.h"

#include "AppDelegate.h"
#include "QOVAButton.h"
#include "QOVACollectionViewItem.h"
#include "QOVANotificationWindow.h"
#include "QOVATextField.h"
#include "settings/QOVAOrbrinGeneralView.h"

#include <utility>

using namespace settingsapptest;

TEST_F(SettingsAppFixture, ToastsAboutADeviceNameItAndToolTipsGiveTheSerial)
{
    // Two cameras of one family under one name, and a video bar.
    SimHandle first = plugDevice(sim::Family::Vasko, "VSTWIN1.01", "1.3.0.5");
    SimHandle second = plugDevice(sim::Family::Vasko, "VSTWIN2.01", "1.3.0.5");
    SimHandle bar = plugDevice(sim::Family::Orbrin, "ORALONE", "1.3.0.5");
    for (const char *serial : {"VSTWIN1", "VSTWIN2", "ORALONE"}) {
        QOVACollectionViewItem *tile = tileOf(QLatin1String(serial));
        ASSERT_TRUE(tile) << serial;
        EXPECT_TRUE(tile->toolTip().contains(QLatin1String(serial))) << qPrintable(tile->toolTip());
    }
    // The first toast shown since the record was cleared: the device it
    // names (empty for none) and its message.
    toasts.clear();
    const auto firstShown = [&] { return std::make_pair(toasts.subjects().first(), toasts.texts().first()); };

    // On the page: a refused save names the camera with its serial number.
    ASSERT_TRUE(openDevicePage("VSTWIN2"));
    clickTab("STRING_ADMIN_SETTINGS");
    auto *general = waitForPage<QOVAOrbrinGeneralView>("orbrinGeneralView");
    ASSERT_TRUE(general);
    ASSERT_TRUE(waitUntil([&] { return general->isReadFromDevice(); }));
    second.state->failRequest("general", false, 403, "busy");
    general->deviceNameEditor()->setFocus();
    QTest::keyClicks(general->deviceNameEditor(), "x");
    click(general->saveButton());
    ASSERT_TRUE(waitUntil([&] { return !toasts.isEmpty(); }));
    const QString twin = QStringLiteral("%1 (VSTWIN2)").arg(first.device->deviceName());
    EXPECT_EQ(firstShown(), std::make_pair(twin, qtTrId("NOTIFICATION_TIP_SAVE_FAILED")));
    shot(mainWindow(), "toast_names_the_device");

    // Left while a save waits: its failure, over the device list, still
    // says which camera. (One failure toast of a page shows at a time: the
    // first one goes first.)
    ASSERT_TRUE(waitUntil([] {
        for (QWidget *window : QOVANotificationWindow::toasts()) {
            if (qobject_cast<QOVANotificationWindow *>(window) && window->isVisible())
                return false;
        }
        return true;
    }));
    toasts.clear();
    // The device keeps its refusal of the save until the page is left.
    sim::SimFaults held;
    held.holdMethod = QStringLiteral("PUT");
    held.holdUrl = QStringLiteral("general");
    second.device->setFaults(held);
    QTest::keyClicks(general->deviceNameEditor(), "y");
    click(general->saveButton());
    // The save reads the record first and then writes: the page is left
    // once the write is out (left during the read, the change is not sent,
    // and the user is told so; a slower device makes that order).
    ASSERT_TRUE(waitUntil([&] { return second.device->repliesOnTheirWay() > 0; }));
    ASSERT_TRUE(showDeviceList());
    EXPECT_TRUE(toasts.isEmpty()) << qPrintable(toasts.describe());
    second.device->releaseDelayedReplies();
    ASSERT_TRUE(waitUntil([&] { return !toasts.isEmpty(); }));
    EXPECT_EQ(firstShown(), std::make_pair(twin, qtTrId("NOTIFICATION_TIP_SAVE_FAILED")));
    shot(mainWindow(), "toast_after_leaving");
    second.device->clearFaults();

    // A device alone of its family is named by its name; a failed read of a
    // page the user left is not shown at all.
    toasts.clear();
    ASSERT_TRUE(openDevicePage("ORALONE"));
    clickTab("STRING_ADMIN_SETTINGS");
    auto *barGeneral = waitForPage<QOVAOrbrinGeneralView>("orbrinGeneralView");
    ASSERT_TRUE(barGeneral);
    barGeneral->showNotificationWindow(false, qtTrId("NOTIFICATION_TIP_SAVE_FAILED"));
    ASSERT_EQ(toasts.all().size(), 1);
    EXPECT_EQ(toasts.subjects().first(), bar.device->deviceName());
    barGeneral->hide();
    EXPECT_EQ(QOVANotificationWindow::showNew(false, qtTrId("NOTIFICATION_TIP_READ_FAILED"), barGeneral), nullptr);
    EXPECT_EQ(toasts.all().size(), 1);
}
