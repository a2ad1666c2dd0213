// The tracking and on-screen display pages: the firmware version gate and
// what Save sends under it, the words sent when the device never answered,
// and both pages on the real application against simulated devices.

#include "device/DevicePageTestSupport.h"

#include "camera/QOVACameraTrackingDelegate.h"
#include "QOVAReadGate.h"
#include "device/QOVADeviceRequests.h"
#include "camera/QOVACameraTrackingView.h"
#include "camera/QOVAOSDView.h"

#include "ITSwitch.h"
#include "QOVAButton.h"
#include "QOVADeviceModel.h"
#include "QOVALabel.h"
#include "QOVANotificationWindow.h"
#include "QOVAPopUpButton.h"
#include "ToastRecorder.h"

#include <QApplication>

using namespace devicetest;

namespace {

// A delegate that writes down every call, in order.
struct RecordingTrackingDelegate : QOVACameraTrackingDelegate {
    QStringList calls;
    void getAutoTrackingStatus() override { calls << "getAutoTracking"; }
    void setAutoTrackingStatus(bool group, bool talker, const QString &speed, const QString &framing) override
    {
        calls << QStringLiteral("setAutoTracking %1 %2 [%3] [%4]").arg(group).arg(talker).arg(speed, framing);
    }
    void getSmoothTrackingStatus() override { calls << "getSmooth"; }
    void setSmoothTracking(bool enable) override { calls << QStringLiteral("setSmooth %1").arg(enable); }
    void getMaximumZoomLevel() override { calls << "getZoom"; }
    void setMaximumZoomLevel(const QString &level) override { calls << "setZoom " + level; }
};

void choose(QOVAPopUpButton *popUp, const char *key)
{
    const int index = popUp->findText(qtTrId(key));
    ASSERT_GE(index, 0) << key;
    popUp->setCurrentIndex(index);
    emit popUp->activated(index);
}

// The requests a simulated device received: "<msg_id> <url>" with the body.
QStringList requestsOf(const SimHandle &handle)
{
    QStringList out;
    for (const sim::SimReceivedRequest &request : handle.device->receivedRequests()) {
        const QJsonObject head = QJsonDocument::fromJson(request.head).object();
        out << QStringLiteral("%1 %2 %3")
                   .arg(head.value("msg_id").toVariant().toString(), head.value("url").toString(),
                        QString::fromUtf8(request.body));
    }
    return out;
}

QStringList withUrl(const QStringList &requests, const QString &url)
{
    QStringList out;
    for (const QString &r : requests) {
        if (r.section(' ', 1, 1) == url)
            out << r;
    }
    return out;
}

class TrackingPageAlone : public ::testing::Test {
protected:
    void SetUp() override { bus(); }
    void TearDown() override { QOVADeviceInfoSingleton::sharedDevice()->setCurrentDeviceVersion(QString()); }

    std::unique_ptr<QOVACameraTrackingView> makePage(const QString &version)
    {
        QOVADeviceInfoSingleton::sharedDevice()->setCurrentDeviceVersion(version);
        auto page = std::make_unique<QOVACameraTrackingView>(QStringLiteral("6e12"));
        page->setDelegate(&delegate);
        return page;
    }
    RecordingTrackingDelegate delegate;
};

} // namespace

TEST(TrackingVersionGate, SinglePrecisionNumberAgainstThePrefixThreshold)
{
    struct Case {
        const char *version;
        double number;
        bool full;
    };
    const Case cases[] = {
        {"1.18", 1.18f, false},
        {"1.19", 1.19f, true},      // 1.19000005 reaches 1.19
        {"V1.20", 1.20f, false},
        {"V1.29", 1.29f, false},    // 1.28999996 falls short of 1.29
        {"V1.30", 1.30f, true},
        {"v1.29", 1.29f, true},     // lower case: no prefix, held to 1.19
        {"1.29.0", 1.29f, true},    // the second full stop ends the number
        {"build", 0.0, false},
        {"", 0.0, false},
    };
    for (const Case &c : cases) {
        const double number = QOVACameraTrackingView::scanVersion(QLatin1String(c.version));
        EXPECT_EQ(number, c.number) << c.version;
        EXPECT_EQ(QOVACameraTrackingView::hasFullLayout(QLatin1String(c.version), number), c.full) << c.version;
    }
}

TEST_F(TrackingPageAlone, SaveSendsWhatTheVersionAllows)
{
    struct Case {
        const char *version;
        bool rowsShown;
        QStringList afterTracking;   // the writes following the tracking settings
    };
    const Case cases[] = {
        {"1.18", false, {}},
        {"1.19", true, {"setZoom 3", "setSmooth 0"}},
        {"V1.20", false, {"setSmooth 0"}},   // camera movement from the hidden pop-up
        {"V1.29", false, {"setSmooth 0"}},
        {"V1.30", true, {"setZoom 3", "setSmooth 0"}},
    };
    for (const Case &c : cases) {
        delegate.calls.clear();
        auto page = makePage(QLatin1String(c.version));
        page->updateCameraTrackingUI(true, false, QStringLiteral("Normal"), QStringLiteral("Medium"));
        page->updateMaximumZoom(3);
        page->updateSmoothTrackingStatus(false);
        EXPECT_EQ(!page->maximumZoomButton()->isHidden(), c.rowsShown) << c.version;
        EXPECT_EQ(!page->smoothTrackingButton()->isHidden(), c.rowsShown) << c.version;
        page->clickSaveButton();
        const QStringList expected =
            QStringList{"setAutoTracking 1 0 [Normal] [Medium]"} + c.afterTracking;
        EXPECT_TRUE(waitUntil([&] { return delegate.calls.size() >= expected.size(); })) << c.version;
        ASSERT_TRUE(runPostedEvents());
        EXPECT_EQ(delegate.calls, expected) << c.version;
    }
}

// A tracking frame the pop-up does not offer is the device's own: Save
// sends none for it (and the other writes as ever).
TEST_F(TrackingPageAlone, UnlistedTrackingFrameIsNotSent)
{
    auto page = makePage(QStringLiteral("V1.30"));
    page->updateCameraTrackingUI(true, false, QStringLiteral("Normal"), QStringLiteral("Medium"));
    page->updateMaximumZoom(5);
    page->updateSmoothTrackingStatus(true);
    EXPECT_EQ(page->maximumZoomButton()->titleOfSelectedItem(), QString());
    page->clickSaveButton();
    const QStringList expected{"setAutoTracking 1 0 [Normal] [Medium]", "setSmooth 1"};
    ASSERT_TRUE(waitUntil([&] { return delegate.calls.size() >= expected.size(); }));
    ASSERT_TRUE(runPostedEvents());
    EXPECT_EQ(delegate.calls, expected);
}

TEST_F(TrackingPageAlone, RepliesAndOffSaves)
{
    auto page = makePage(QStringLiteral("V1.30"));

    // Before any reply nothing can be chosen, and Save sends nothing.
    EXPECT_FALSE(page->trackingModeButton()->isEnabled());
    EXPECT_TRUE(page->saveButton()->disabled());
    page->clickSaveButton();   // its first write would go out at once
    EXPECT_TRUE(delegate.calls.isEmpty());

    // An unknown word shows no item, and Off sends the word back.
    page->updateCameraTrackingUI(true, false, QStringLiteral("fast"), QStringLiteral("Wide"));
    EXPECT_EQ(page->trackingSpeedButton()->titleOfSelectedItem(), QString());
    EXPECT_EQ(page->framingSizeButton()->titleOfSelectedItem(), qtTrId("STRING_WIDE"));
    EXPECT_TRUE(page->saveButton()->disabled());
    choose(page->trackingModeButton(), "STRING_OFF");
    EXPECT_FALSE(page->saveButton()->disabled());
    page->clickSaveButton();
    ASSERT_TRUE(waitUntil([&] { return !delegate.calls.isEmpty(); }));
    EXPECT_EQ(delegate.calls.first(), QStringLiteral("setAutoTracking 0 0 [fast] [Wide]"));

    // Any other mode sends the device's words for what was not picked.
    delegate.calls.clear();
    choose(page->trackingModeButton(), "STRING_FRAME_SPEAKER");
    EXPECT_TRUE(page->trackingSpeedButton()->isEnabled());
    page->clickSaveButton();
    ASSERT_TRUE(waitUntil([&] { return !delegate.calls.isEmpty(); }));
    EXPECT_EQ(delegate.calls.first(), QStringLiteral("setAutoTracking 1 1 [fast] [Wide]"));

    // Group framing off shows Off whatever talker tracking says.
    page->updateCameraTrackingUI(false, true, QStringLiteral("Slow"), QStringLiteral("Tight"));
    EXPECT_EQ(page->trackingModeButton()->titleOfSelectedItem(), qtTrId("STRING_OFF"));
    EXPECT_FALSE(page->maximumZoomButton()->isEnabled());
}

TEST_F(DevicePageFixture, TrackingPageReadsAndSavesOnTheDevice)
{
    // Toasts as they showed, however briefly they stayed.
    ScreenRecorder screen;
    SimHandle bar = plugDevice(sim::Family::Orbrin, "ORTRACK", "1.3.0.5");
    ASSERT_TRUE(openDevicePage("ORTRACK"));
    clickTab("STRING_ADMIN_SETTINGS");
    ASSERT_TRUE(waitUntil([&] { return page()->currentGetter() == QLatin1String("orbrinGeneralView"); }));
    bar.device->clearReceivedRequests();
    clickEntry("STRING_CAMERA_TRACKING");
    ASSERT_TRUE(waitUntil([&] { return page()->currentGetter() == QLatin1String("cameraTrackingView"); }));
    auto *tracking = page()->pageAs<QOVACameraTrackingView>("cameraTrackingView");
    ASSERT_TRUE(tracking);

    // The three reads, in order.
    ASSERT_TRUE(waitUntil([&] { return withUrl(requestsOf(bar), "maximum_zoom_level").size() == 1; }));
    // Only the tracking requests (the status poll runs alongside).
    const QStringList trackingUrls{"auto_tracking", "smooth_transition", "maximum_zoom_level"};
    QStringList ids;
    for (const QString &r : requestsOf(bar)) {
        if (trackingUrls.contains(r.section(' ', 1, 1)))
            ids << r.section(' ', 0, 0);
    }
    EXPECT_EQ(ids, (QStringList{"35", "56", "54"}));
    EXPECT_TRUE(waitUntil([&] { return tracking->saveButton()->disabled(); }));
    // The last reply is in before the user chooses.
    ASSERT_TRUE(waitUntil([&] { return logText().contains("Get Tracking Frame Success!"); }));
    shot(mainWindow(), "tracking_page");

    // Speaker tracking, fast, 4x, hard cut: one write each, one success toast.
    bar.device->clearReceivedRequests();
    choose(tracking->trackingModeButton(), "STRING_FRAME_SPEAKER");
    choose(tracking->trackingSpeedButton(), "STRING_FAST");
    tracking->maximumZoomButton()->setCurrentIndex(2);
    emit tracking->maximumZoomButton()->activated(2);   // as a pick from the list
    choose(tracking->smoothTrackingButton(), "STRING_CUT");
    click(tracking->saveButton());
    ASSERT_TRUE(waitUntil([&] {
        return !withUrl(requestsOf(bar), "smooth_transition").filter(QRegularExpression("^57 ")).isEmpty();
    }));
    // Each write goes out over a read of its record made just before it.
    const QHash<QString, QString> readOf{{"16", "35"}, {"55", "54"}, {"57", "56"}};
    QStringList sent;
    QStringList asked;
    for (const QString &r : requestsOf(bar)) {
        if (!trackingUrls.contains(r.section(' ', 1, 1)))
            continue;
        const QString id = r.section(' ', 0, 0);
        if (readOf.contains(id)) {
            EXPECT_EQ(asked.count(readOf.value(id)), 1) << qPrintable(r);
            sent << r;
        }
        asked << id;
    }
    ASSERT_EQ(sent.size(), 3);
    EXPECT_TRUE(sent[0].startsWith("16 auto_tracking"));
    const QJsonObject body = QJsonDocument::fromJson(sent[0].section(' ', 2).toUtf8()).object();
    EXPECT_TRUE(body.value("talker_tracking").toBool());
    EXPECT_TRUE(body.value("group_framing").toBool());
    EXPECT_EQ(body.value("tracking_speed").toString(), QStringLiteral("Fast"));
    EXPECT_TRUE(sent[1].startsWith("55 maximum_zoom_level")) << qPrintable(sent[1]);
    EXPECT_TRUE(sent[1].contains("4")) << qPrintable(sent[1]);
    EXPECT_TRUE(sent[2].startsWith("57 smooth_transition")) << qPrintable(sent[2]);
    EXPECT_TRUE(waitUntil([&] { return screen.has(QStringLiteral("toast:") + qtTrId("NOTIFICATION_TIP_SAVE_SUCCESSED")); }));

    // A refused write: the failure toast.
    sim::SimFaults faults;
    faults.statusCode = 500;
    bar.device->setFaults(faults);
    // Saved, the page offers Save again once something changes (and every
    // write of the last Save is answered).
    ASSERT_TRUE(waitUntil([&] { return QOVAReadGate::isUsable(tracking->trackingSpeedButton()); }));
    choose(tracking->trackingSpeedButton(), "STRING_SLOW");
    ASSERT_TRUE(waitUntil([&] { return QOVAReadGate::isUsable(tracking->saveButton()); }));
    click(tracking->saveButton());
    EXPECT_TRUE(waitUntil([&] { return screen.has(QStringLiteral("toast:") + qtTrId("NOTIFICATION_TIP_SAVE_FAILED")); }));
    bar.device->setFaults({});
}

// Reads refused by the device: nothing on the page passes for the device's
// settings. Until the tracking settings are read nothing can be chosen or
// saved; a tracking frame that could not be read is neither offered nor
// written while the rest is saved.
TEST_F(DevicePageFixture, TrackingPageOffersNothingItCouldNotRead)
{
    // Toasts as they showed, however briefly they stayed.
    ScreenRecorder screen;
    SimHandle bar = plugDevice(sim::Family::Orbrin, "ORTRU", "1.3.0.5");
    bar.state->failRequest("auto_tracking", true, 500, "busy");
    bar.state->failRequest("maximum_zoom_level", true, 500, "busy");
    ASSERT_TRUE(openDevicePage("ORTRU"));
    clickTab("STRING_ADMIN_SETTINGS");
    ASSERT_TRUE(waitUntil([&] { return page()->currentGetter() == QLatin1String("orbrinGeneralView"); }));
    clickEntry("STRING_CAMERA_TRACKING");
    ASSERT_TRUE(waitUntil([&] { return page()->currentGetter() == QLatin1String("cameraTrackingView"); }));
    auto *tracking = page()->pageAs<QOVACameraTrackingView>("cameraTrackingView");
    ASSERT_TRUE(tracking);
    ASSERT_TRUE(waitUntil([&] { return screen.has(QStringLiteral("toast:") + qtTrId("NOTIFICATION_TIP_READ_FAILED")); }));
    ASSERT_TRUE(waitUntil([&] { return logText().contains("Get Tracking Frame info Failure"); }));
    const QList<QWidget *> all{tracking->trackingModeButton(), tracking->trackingSpeedButton(),
                               tracking->framingSizeButton(),  tracking->maximumZoomButton(),
                               tracking->smoothTrackingButton(), tracking->saveButton()};
    for (QWidget *w : all)
        EXPECT_FALSE(w->isEnabled()) << qPrintable(w->objectName());
    shot(mainWindow(), "tracking_read_failed");

    // Shown again with only the tracking frame still refused.
    bar.state->clearRequestFailures();
    bar.state->failRequest("maximum_zoom_level", true, 500, "busy");
    clickEntry("STRING_GENERAL_SETTINGS");
    ASSERT_TRUE(waitUntil([&] { return page()->currentGetter() == QLatin1String("orbrinGeneralView"); }));
    clickEntry("STRING_CAMERA_TRACKING");
    ASSERT_TRUE(waitUntil([&] { return tracking->trackingModeButton()->isEnabled(); }));
    ASSERT_TRUE(waitUntil([&] { return logText().count("Get Tracking Frame info Failure") == 2; }));
    EXPECT_TRUE(tracking->smoothTrackingButton()->isEnabled());
    EXPECT_FALSE(tracking->maximumZoomButton()->isEnabled());
    EXPECT_TRUE(tracking->saveButton()->disabled());
    shot(mainWindow(), "tracking_zoom_read_failed");

    bar.device->clearReceivedRequests();
    choose(tracking->trackingModeButton(), "STRING_FRAME_SPEAKER");
    click(tracking->saveButton());
    ASSERT_TRUE(waitUntil([&] {
        return withUrl(requestsOf(bar), "smooth_transition").filter(QRegularExpression("^57 ")).size() == 1;
    }));
    EXPECT_EQ(withUrl(requestsOf(bar), "auto_tracking").filter(QRegularExpression("^16 ")).size(), 1);
    EXPECT_TRUE(withUrl(requestsOf(bar), "maximum_zoom_level").isEmpty());
}

// Save again while the first Save is out (its reply held by the device), a
// press that came through the held button: it is told that one is under
// way and starts nothing; the first goes on and ends as its own.
TEST_F(DevicePageFixture, TrackingSaveAgainWhileOneIsOutLeavesTheFirstItsEnd)
{
    SimHandle bar = plugDevice(sim::Family::Orbrin, "ORTRTWO", "1.3.0.5");
    ASSERT_TRUE(openDevicePage("ORTRTWO"));
    clickTab("STRING_ADMIN_SETTINGS");
    ASSERT_TRUE(waitUntil([&] { return page()->currentGetter() == QLatin1String("orbrinGeneralView"); }));
    clickEntry("STRING_CAMERA_TRACKING");
    ASSERT_TRUE(waitUntil([&] { return page()->currentGetter() == QLatin1String("cameraTrackingView"); }));
    auto *tracking = page()->pageAs<QOVACameraTrackingView>("cameraTrackingView");
    ASSERT_TRUE(tracking);
    ASSERT_TRUE(waitUntil([&] { return logText().contains("Get Tracking Frame Success!"); }));
    ASSERT_TRUE(waitUntil([&] { return QOVAReadGate::isUsable(tracking->trackingModeButton()); }));

    bar.device->clearReceivedRequests();
    sim::SimFaults hold;
    hold.holdMethod = QStringLiteral("PUT");
    hold.holdUrl = QStringLiteral("auto_tracking");
    bar.device->setFaults(hold);
    testsupport::ToastRecorder shown;
    choose(tracking->trackingModeButton(), "STRING_FRAME_SPEAKER");
    click(tracking->saveButton());
    const auto trackingWrites = [&] {
        return withUrl(requestsOf(bar), "auto_tracking").filter(QRegularExpression("^16 ")).size();
    };
    ASSERT_TRUE(waitUntil([&] { return trackingWrites() == 1; }));
    tracking->clickSaveButton();
    ASSERT_TRUE(waitUntil([&] { return shown.shown("NOTIFICATION_TIP_REQUEST_UNDER_WAY"); }));

    // The first Save's answer is held by the device (not only asked).
    ASSERT_TRUE(waitUntil([&] { return bar.device->repliesOnTheirWay() > 0; }));
    bar.device->releaseDelayedReplies();
    ASSERT_TRUE(waitUntil([&] { return shown.shown("NOTIFICATION_TIP_SAVE_SUCCESSED"); }))
        << qPrintable(shown.describe());
    // Every write of the first Save has ended.
    ASSERT_TRUE(waitUntil([&] {
        for (QOVAUserRequest request : {QOVAUserRequest::TrackingSave, QOVAUserRequest::TrackingFrameSave,
                                        QOVAUserRequest::SmoothTrackingSave}) {
            if (QOVADeviceRequests::isUnderWay(QStringLiteral("ORTRTWO"), request))
                return false;
        }
        return true;
    }));
    ASSERT_TRUE(runPostedEvents());
    EXPECT_EQ(shown.texts().count(qtTrId("NOTIFICATION_TIP_REQUEST_UNDER_WAY")), 1) << qPrintable(shown.describe());
    EXPECT_EQ(shown.texts().count(qtTrId("NOTIFICATION_TIP_SAVE_SUCCESSED")), 1) << qPrintable(shown.describe());
    EXPECT_FALSE(shown.shown("NOTIFICATION_TIP_SAVE_FAILED")) << qPrintable(shown.describe());
    // One Save went out, whole: the tracking settings once, and the page
    // shows what it saved.
    EXPECT_EQ(trackingWrites(), 1);
    EXPECT_EQ(tracking->trackingModeButton()->titleOfSelectedItem(), qtTrId("STRING_FRAME_SPEAKER"));
}

TEST_F(DevicePageFixture, OnScreenDisplaySwitchFollowsTheDevice)
{
    SimHandle camera = plugDevice(sim::Family::Vasko, "VAOSD", "V1.3.2");
    ASSERT_TRUE(openDevicePage("VAOSD"));
    clickTab("STRING_DIAGNOSTICS");
    camera.device->clearReceivedRequests();
    clickEntry("STRING_OSD");
    ASSERT_TRUE(waitUntil([&] { return page()->currentGetter() == QLatin1String("osdView"); }));
    auto *osd = page()->pageAs<QOVAOSDView>("osdView");
    ASSERT_TRUE(osd);
    EXPECT_FALSE(osd->describeLabel()->stringValue().isEmpty());

    // The device's state (on) arrives.
    ASSERT_TRUE(waitUntil([&] { return osd->statusLabel()->stringValue() == qtTrId("STRING_ON"); }));
    EXPECT_TRUE(osd->osdSwitch()->checked());
    shot(mainWindow(), "osd_page");

    // Off, accepted: the label follows the switch at once.
    click(osd->osdSwitch());
    EXPECT_EQ(osd->statusLabel()->stringValue(), qtTrId("STRING_OFF"));
    ASSERT_TRUE(waitUntil([&] { return logText().contains("Set osd status successfully."); }));
    EXPECT_FALSE(osd->osdSwitch()->checked());
    const QStringList puts = withUrl(requestsOf(camera), "osd").filter(QRegularExpression("^24 "));
    ASSERT_EQ(puts.size(), 1);
    EXPECT_FALSE(QJsonDocument::fromJson(puts[0].section(' ', 2).toUtf8()).object().value("enable").toBool(true));

    // On, refused: the switch flips back to off.
    sim::SimFaults faults;
    faults.statusCode = 400;
    camera.device->setFaults(faults);
    click(osd->osdSwitch());
    ASSERT_TRUE(waitUntil([&] { return withUrl(requestsOf(camera), "osd").filter(QRegularExpression("^24 ")).size() == 2; }));
    EXPECT_TRUE(waitUntil([&] { return !osd->osdSwitch()->checked(); }));
    EXPECT_EQ(osd->statusLabel()->stringValue(), qtTrId("STRING_OFF"));
    camera.device->setFaults({});

    // Leaving the page asks once more.
    const int reads = withUrl(requestsOf(camera), "osd").filter(QRegularExpression("^23 ")).size();
    clickEntry("STRING_LOGS");
    EXPECT_TRUE(waitUntil([&] {
        return withUrl(requestsOf(camera), "osd").filter(QRegularExpression("^23 ")).size() == reads + 1;
    }));
}

TEST(OnScreenDisplayPage, DescribingTextByProductName)
{
    bus();
    EXPECT_FALSE(QOVAOSDView(QStringLiteral("Zentaro Halvex")).describeLabel()->stringValue().isEmpty());
    EXPECT_TRUE(QOVAOSDView(QStringLiteral("Another Camera")).describeLabel()->stringValue().isEmpty());
    // A failed write shows the value read, however often it is said.
    QOVAOSDView page(QStringLiteral("Another Camera"));
    page.setOSDEnabled(true);
    page.osdSwitch()->setChecked(false);   // the user's flip
    page.setOSDFailed(false);
    EXPECT_TRUE(page.osdSwitch()->checked());
    EXPECT_EQ(page.statusLabel()->stringValue(), qtTrId("STRING_ON"));
    page.setOSDFailed(false);
    EXPECT_TRUE(page.osdSwitch()->checked());
}
