// The miscellaneous page of the network camera: its groups by firmware
// version, the two requests on showing, and the microphones' restart prompt.

#include "PageTestSupport.h"

#include "ITSwitch.h"
#include "QOVAButton.h"
#include "models/MiscellaneousModel.h"
#include "settings/QOVAMiscellaneousView.h"
#include "settings/QOVDeviceRestartWindow.h"

#include <QJsonValue>

using namespace settingstest;

namespace {

// Tests the network camera's miscellaneous page in a shown host window. MiscPage wires in a
// RecordingMiscDelegate that logs each request as a short string. reply() builds a
// MiscellaneousModel with the power injector on, the given compatible flag and an optional
// microphone value. Showing the page sends "get" at once, and on V1.2 and V1.3 it sends "get
// stereo" later from a timer that cancelDisplayViewEvent drops. Replies arrive through
// updateMiscellaneousView and updateAudoStereoView. The stereo switch is enabled only after its
// own reply arrives and while the microphones are on. Each microphone toggle opens a new restart
// window.
struct RecordingMiscDelegate : QOVAMiscellaneousViewDelegate {
    QStringList calls;
    void getMiscellaneousInformation() override { calls << QStringLiteral("get"); }
    void setMiscellaneousStatus(bool power, bool compatible) override
    {
        // The booleans print as 1 or 0, as the expected strings such as "misc 1 1" show.
        calls << QStringLiteral("misc %1 %2").arg(power).arg(compatible);
    }
    void setIntegratedMicrophones(bool on) override { calls << QStringLiteral("mics %1").arg(on); }
    void getAudioStereo() override { calls << QStringLiteral("get stereo"); }
    void setAudioStereo(bool on) override { calls << QStringLiteral("stereo %1").arg(on); }
    void sendDeviceRestart() override { calls << QStringLiteral("restart"); }
};

struct MiscPage : PageHost<QOVAMiscellaneousView> {
    RecordingMiscDelegate delegate;
    MiscPage() { page->setMiscellaneousDelegate(&delegate); }
};

// The power injector is fixed on, so a compatible-mode click can be checked to send the device's
// power value, not a default.
std::shared_ptr<MiscellaneousModel> reply(bool compatible, std::optional<QJsonValue> microphones)
{
    auto model = std::make_shared<MiscellaneousModel>();
    model->compatible_mode = compatible;
    model->power_injector = true;
    // A nullopt models a reply without microphone_enable. Any JSON value models one with it.
    model->microphone_enable = std::move(microphones);
    return model;
}

} // namespace

TEST(MiscellaneousView, AudioGroupsAndTheStereoRequestOnlyOnV12AndV13)
{
    const struct {
        const char *version;
        bool audio;
    } cases[] = {{"V1.2", true}, {"V1.3", true}, {"1.2", false}, {"V1.4", false}, {"", false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.version);
        setVersion(QLatin1String(c.version));
        MiscPage misc;
        EXPECT_EQ(misc.page->hasAudioGroups(), c.audio);
        misc.page->handleDisplayViewEvent();
        EXPECT_EQ(misc.delegate.calls, QStringList{QStringLiteral("get")});   // stereo waits 20 ms
        if (c.audio) {
            // The stereo request comes from a timer, so the event loop must run until a second
            // call is logged.
            ASSERT_TRUE(waitFor([&] { return misc.delegate.calls.size() == 2; }));
            EXPECT_EQ(misc.delegate.calls.last(), QStringLiteral("get stereo"));
            misc.grab(QStringLiteral("settings_misc_v13.png"));
        } else {
            // Without audio groups no timer may be left running, so no late "get stereo" can
            // arrive after the size check.
            ASSERT_TRUE(nothingScheduled(misc.page));
            EXPECT_EQ(misc.delegate.calls.size(), 1);
            misc.grab(QStringLiteral("settings_misc_plain.png"));
        }
    }
}

TEST(MiscellaneousView, LeavingThePageDropsThePendingStereoRequest)
{
    setVersion(QStringLiteral("V1.3"));
    MiscPage misc;
    misc.page->handleDisplayViewEvent();
    // Cancelling right after showing must stop the pending timer before it fires, leaving only the
    // immediate "get".
    misc.page->cancelDisplayViewEvent();
    ASSERT_TRUE(nothingScheduled(misc.page));
    EXPECT_EQ(misc.delegate.calls, QStringList{QStringLiteral("get")});
}

TEST(MiscellaneousView, RepliesFillThePageAndStereoOnlyWhileMicrophonesAreOn)
{
    setVersion(QStringLiteral("V1.2"));
    MiscPage misc;
    misc.page->updateMiscellaneousView(reply(true, QJsonValue(true)));
    EXPECT_TRUE(misc.page->compatibleModeSwitch()->checked());
    EXPECT_EQ(misc.page->compatibleModeReminderLabel()->stringValue(), qtTrId("STRING_ON"));
    // QJsonValue(true) for the microphones checks their switch.
    EXPECT_TRUE(misc.page->intergratedMicrophonesSwitch()->checked());
    // Stereo waits for its own read.
    EXPECT_FALSE(misc.page->audioStereoSwitch()->isEnabled());
    // The stereo switch is enabled only once the stereo reply arrives while the microphones are
    // on.
    misc.page->updateAudoStereoView(true);
    EXPECT_TRUE(misc.page->audioStereoSwitch()->checked());
    EXPECT_TRUE(misc.page->audioStereoSwitch()->isEnabled());

    // No microphone_enable: off, and stereo greyed; a stereo reply still
    // shows the device's value.
    misc.page->updateMiscellaneousView(reply(false, std::nullopt));
    EXPECT_FALSE(misc.page->intergratedMicrophonesSwitch()->checked());
    EXPECT_FALSE(misc.page->audioStereoSwitch()->isEnabled());
    misc.page->updateAudoStereoView(false);
    EXPECT_FALSE(misc.page->audioStereoSwitch()->checked());
    // A stereo reply sets the switch's state even while the microphones are off, but it does not
    // enable the switch.
    EXPECT_FALSE(misc.page->audioStereoSwitch()->isEnabled());
    // Numbers and texts count as flags too.
    misc.page->updateMiscellaneousView(reply(false, QJsonValue(1)));
    // The number 1 counts as on, and the text "false" counts as off.
    EXPECT_TRUE(misc.page->intergratedMicrophonesSwitch()->checked());
    misc.page->updateMiscellaneousView(reply(false, QJsonValue(QStringLiteral("false"))));
    EXPECT_FALSE(misc.page->intergratedMicrophonesSwitch()->checked());
    // Filling the page from replies never sends a request back to the delegate.
    EXPECT_TRUE(misc.delegate.calls.isEmpty());
}

TEST(MiscellaneousView, CompatibleModeSendsThePowerInjectorTheDeviceHas)
{
    setVersion(QStringLiteral("V1.2"));
    MiscPage misc;
    // Nothing read: nothing to flip.
    click(misc.page->compatibleModeSwitch());
    EXPECT_TRUE(misc.delegate.calls.isEmpty());
    misc.page->updateMiscellaneousView(reply(false, QJsonValue(true)));   // power injector on
    // Compatible mode was off in the reply, so the click turns it on and sends it together with
    // the reply's power injector value: "misc 1 1".
    click(misc.page->compatibleModeSwitch());
    EXPECT_EQ(misc.delegate.calls, QStringList{QStringLiteral("misc 1 1")});
}

TEST(MiscellaneousView, MicrophonesAskForARestartEveryTime)
{
    setVersion(QStringLiteral("V1.3"));
    MiscPage misc;
    misc.page->updateMiscellaneousView(reply(false, QJsonValue(true)));
    misc.page->updateAudoStereoView(false);

    click(misc.page->intergratedMicrophonesSwitch());
    // The microphones were on, so the click sends them off and the stereo switch is greyed at
    // once.
    EXPECT_EQ(misc.delegate.calls, QStringList{QStringLiteral("mics 0")});
    EXPECT_FALSE(misc.page->audioStereoSwitch()->isEnabled());
    QPointer<QOVDeviceRestartWindow> first = misc.page->deviceRestartWindow();
    ASSERT_TRUE(first && first->isVisible());
    EXPECT_EQ(first->size(), QSize(420, 170));
    first->grab().save(QDir::temp().filePath(QStringLiteral("settings_restart_needed.png")));
    // "Restart later" only closes the window and sends nothing more.
    click(first->restartLater());
    EXPECT_FALSE(first->isVisible());
    EXPECT_EQ(misc.delegate.calls.size(), 1);

    click(misc.page->intergratedMicrophonesSwitch());
    // Turning the microphones back on re-enables stereo, and a new restart window opens.
    EXPECT_TRUE(misc.page->audioStereoSwitch()->isEnabled());
    QOVDeviceRestartWindow *second = misc.page->deviceRestartWindow();
    ASSERT_TRUE(second && second != first);
    // "Restart now" is the only path here that sends "restart", and it comes after the microphone
    // request.
    click(second->restartNow());
    EXPECT_EQ(misc.delegate.calls, (QStringList{"mics 0", "mics 1", "restart"}));
    EXPECT_FALSE(second->isVisible());

    click(misc.page->audioStereoSwitch());
    // The last stereo reply was false, so the click sends it on.
    EXPECT_EQ(misc.delegate.calls.last(), QStringLiteral("stereo 1"));
}
