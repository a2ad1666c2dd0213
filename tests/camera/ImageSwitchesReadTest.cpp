// The network camera's three image switches (skin enhancement, wide dynamic
// range, participant count) are written in one request: while their read
// fails none can be flipped, so no default goes to the device with a flip;
// a later good read frees them.

#include "camera/CameraPageTestSupport.h"

#include <algorithm>

using namespace cameratest;

TEST_F(CameraPageFixture, ImageSwitchesWaitForTheirRead)
{
    SimHandle camera = plugDevice(sim::Family::Vasko, "VAEXT", "V1.3.2");
    camera.state->failRequest("camera_extension_feature", true, 500, "busy");
    QOVACameraSettingsView *view = openCameraPage("VAEXT");
    ASSERT_TRUE(view);
    ASSERT_TRUE(waitUntil([&] { return logText().contains("Get Camera Extension Feature Status failure"); }));
    const QList<ITSwitch *> switches{view->skinEnhSwitch(), view->wideDynamicRangeSwitch(), view->participantSwitch()};
    for (ITSwitch *sw : switches) {
        EXPECT_FALSE(sw->isEnabled()) << qPrintable(sw->objectName());
        EXPECT_FALSE(sw->showsValue()) << qPrintable(sw->objectName());
    }
    shot(mainWindow(), "camera_page_vasko_switches_unread");

    camera.state->clearRequestFailures();
    clickTab("STRING_DIAGNOSTICS");
    clickEntry("STRING_LOGS");
    ASSERT_TRUE(waitUntil([&] { return page()->currentGetter() != QLatin1String("cameraSettingsView"); }));
    clickTab("STRING_USER_SETTINGS");
    clickEntry("STRING_CAMERA_CONTROL");
    ASSERT_TRUE(waitUntil([&] {
        return std::all_of(switches.begin(), switches.end(), [](ITSwitch *sw) { return sw->isEnabled(); });
    }));
    click(view->participantSwitch());
    EXPECT_TRUE(waitUntil([&] { return logText().contains("Succeed to set Participant Count Status!"); }));
}
