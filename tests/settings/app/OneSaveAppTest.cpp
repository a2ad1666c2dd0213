// The writes of one Save are one action: its failure is said once, however
// far apart the device answers them, and a read made just before a write
// that fails leaves the page with no value, as any failed read does.

#include "SettingsAppTestSupport.h"

#include "QOVAPopUpButton.h"
#include "QOVAReadGate.h"
#include "camera/QOVACameraTrackingDelegate.h"
#include "camera/QOVACameraTrackingView.h"
#include "settings/QOVAOrbrinGeneralView.h"

using namespace settingsapptest;

namespace {

// Hides the toasts on screen, as their time on screen passing would.
void letToastsGo()
{
    for (QWidget *window : QOVANotificationWindow::toasts()) {
        if (window && window->isVisible())
            window->hide();
    }
}

} // namespace

class OneSaveAppFixture : public SettingsAppFixture {
protected:
    QOVACameraTrackingView *openTracking(const QString &serial)
    {
        if (!openDevicePage(serial))
            return nullptr;
        openAdminEntry("STRING_GENERAL_SETTINGS");
        auto *general = waitForPage<QOVAOrbrinGeneralView>("orbrinGeneralView");
        if (!general || !waitUntil([&] { return general->isReadFromDevice(); }))
            return nullptr;
        openAdminEntry("STRING_CAMERA_TRACKING");
        auto *tracking = waitForPage<QOVACameraTrackingView>("cameraTrackingView");
        if (!tracking || !waitUntil([&] {
                return tracking->isDeviceValuesRead(QOVACameraTrackingView::TrackingSettingsRead)
                       && tracking->isDeviceValuesRead(QOVACameraTrackingView::MaximumZoomRead)
                       && !tracking->isAnyWriteInFlight();
            }))
            return nullptr;
        return tracking;
    }
    int logged(const QString &line) { return int(logText().count(line)); }
};

// The tracking page's Save sends the tracking record first and then the
// zoom level, each as a write of its own. The device refuses both; the
// second is sent only once the first has ended and its toast has gone, or
// the first answer is held until the second is on its way.
TEST_F(OneSaveAppFixture, OneSaveOfSeveralWritesSaysItsFailureOnce)
{
    const struct {
        const char *name;
        const char *serial;
        bool apart;
    } cases[] = {
        {"the second write starts after the first ended", "ORONE1", true},
        {"the first answer held until the second is sent", "ORONE2", false},
    };
    const QString savingFailed = qtTrId("NOTIFICATION_TIP_SAVE_FAILED");
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        SimHandle device = plugDevice(sim::Family::Orbrin, QLatin1String(c.serial), QStringLiteral("1.3.0.5"), "Cam 1");
        QOVACameraTrackingView *tracking = openTracking(QLatin1String(c.serial));
        ASSERT_TRUE(tracking);
        QOVACameraTrackingDelegate *save = tracking->delegate();
        ASSERT_TRUE(save);
        const QJsonObject asRead = tracking->record(QOVACameraTrackingView::TrackingSettingsRead);
        const int zoom = tracking->record(QOVACameraTrackingView::MaximumZoomRead).value("zoom_level").toInt();
        const QString otherZoom = zoom == 4 ? QStringLiteral("2") : QStringLiteral("4");
        auto saveTracking = [&] {
            save->setAutoTrackingStatus(!asRead.value("group_framing").toBool(),
                                        asRead.value("talker_tracking").toBool(),
                                        asRead.value("tracking_speed").toString(),
                                        asRead.value("framing_size").toString());
        };

        sim::SimFaults refusing;
        refusing.writesOnly = true;
        refusing.statusCode = 400;
        if (!c.apart) {
            refusing.holdMethod = QStringLiteral("PUT");
            refusing.holdUrl = QStringLiteral("auto_tracking");
        }
        device.device->setFaults(refusing);
        letToastsGo();
        toasts.clear();
        const QString trackingRefused = QStringLiteral("Auto tracking Save of Cam 1 (%1): refused").arg(c.serial);
        const QString zoomRefused = QStringLiteral("Tracking frame Save of Cam 1 (%1): refused").arg(c.serial);
        const int trackingFailed = logged(trackingRefused);
        const int zoomFailed = logged(zoomRefused);

        saveTracking();
        if (c.apart) {
            ASSERT_TRUE(waitUntil([&] { return logged(trackingRefused) == trackingFailed + 1; }));
            ASSERT_TRUE(waitUntil([&] { return toasts.count(savingFailed) == 1; }));
            ASSERT_TRUE(waitUntil([&] { return !tracking->isAnyWriteInFlight(); }));
            letToastsGo();
            save->setMaximumZoomLevel(otherZoom);
        } else {
            // The zoom level's read before its write is asked behind the
            // held answer.
            ASSERT_TRUE(waitUntil([&] { return device.device->repliesOnTheirWay() > 0; }));
            const int zoomReads = count(device, QStringLiteral("maximum_zoom_level"), "GET");
            save->setMaximumZoomLevel(otherZoom);
            ASSERT_TRUE(waitUntil([&] { return count(device, QStringLiteral("maximum_zoom_level"), "GET") > zoomReads; }));
            device.device->releaseDelayedReplies();
        }
        ASSERT_TRUE(waitUntil([&] {
            return logged(trackingRefused) == trackingFailed + 1 && logged(zoomRefused) == zoomFailed + 1
                   && !tracking->isAnyWriteInFlight();
        }));
        EXPECT_EQ(toasts.texts(), QStringList{savingFailed});

        // The next Save is another action: its failure is said again.
        letToastsGo();
        toasts.clear();
        saveTracking();
        EXPECT_TRUE(waitUntil([&] { return toasts.texts() == QStringList{savingFailed}; }));
        ASSERT_TRUE(waitUntil([&] { return !tracking->isAnyWriteInFlight(); }));
        device.device->clearFaults();
        unplug(QLatin1String(c.serial));
    }
}

// The record read just before a write could not be read: nothing is sent,
// the change is said not saved, and the page shows no value and holds its
// controls, as after any failed read, until it is read again.
TEST_F(OneSaveAppFixture, AFailedReadBeforeAWriteLeavesThePageUnread)
{
    SimHandle device = plugDevice(sim::Family::Orbrin, QStringLiteral("ORONE3"), QStringLiteral("1.3.0.5"), "Cam 1");
    QOVACameraTrackingView *tracking = openTracking(QStringLiteral("ORONE3"));
    ASSERT_TRUE(tracking);
    const int zoom = tracking->record(QOVACameraTrackingView::MaximumZoomRead).value("zoom_level").toInt();
    ASSERT_TRUE(QOVAReadGate::isUsable(tracking->maximumZoomButton()));

    sim::SimFaults refusing;
    refusing.statusCode = 400;
    device.device->setFaults(refusing);
    letToastsGo();
    toasts.clear();
    const QString notRead = QStringLiteral("Tracking frame Save of Cam 1 (ORONE3): not sent");
    const int notReadBefore = logged(notRead);
    tracking->delegate()->setMaximumZoomLevel(zoom == 4 ? QStringLiteral("2") : QStringLiteral("4"));
    ASSERT_TRUE(waitUntil([&] {
        return logged(notRead) == notReadBefore + 1
               && !tracking->isAnyWriteInFlight();
    }));
    EXPECT_TRUE(toasts.shown("NOTIFICATION_TIP_SAVE_FAILED"));
    EXPECT_FALSE(tracking->isDeviceValuesRead(QOVACameraTrackingView::MaximumZoomRead));
    EXPECT_FALSE(QOVAReadGate::isUsable(tracking->maximumZoomButton()));
    EXPECT_EQ(count(device, QStringLiteral("maximum_zoom_level"), "PUT"), 0);
    device.device->clearFaults();
    unplug(QStringLiteral("ORONE3"));
}
