// The audio settings page: its rows by firmware version, the beam-width
// pop-up and its device values, and what each switch hands over.

#include "PageTestSupport.h"

#include "ITSwitch.h"
#include "QOVAButton.h"
#include "QOVAImageView.h"
#include "QOVAPopUpButton.h"
#include "settings/QOVAAudioSettingsView.h"
#include "settings/QOVARestartWindow.h"

using namespace settingstest;

namespace {

// Each call becomes one short text in calls, in order, so a test can compare the whole sequence or
// only the last entry; a bool passed to arg() becomes "1" or "0", as in "noise 1".
struct RecordingAudioDelegate : QOVAAudioSettingsDelegate {
    QStringList calls;
    void setNoiseBlockerEnable(bool on) override { calls << QStringLiteral("noise %1").arg(on); }
    void setAcousticBeamEnable(bool on) override { calls << QStringLiteral("beam %1").arg(on); }
    void setOrbrinTarnwallFrom(const QString &from, const QString &to) override
    {
        calls << QStringLiteral("fence %1>%2").arg(from, to);
    }
    void setStereoEnable(bool on) override { calls << QStringLiteral("stereo %1").arg(on); }
    void setBassEnable(bool on) override { calls << QStringLiteral("bass %1").arg(on); }
    void resetBassEnable(bool on) override { calls << QStringLiteral("reset bass %1").arg(on); }
    void getAudioSettingsStatus() override { calls << QStringLiteral("get"); }
    void restartDevice() override { calls << QStringLiteral("restart"); }
};

// Sets the recording delegate at construction, so everything the page hands over lands in
// delegate.calls; chooseFence picks the pop-up item whose title is the translated text of key.
struct AudioPage : PageHost<QOVAAudioSettingsView> {
    RecordingAudioDelegate delegate;
    AudioPage() { page->setDelegate(&delegate); }
    void chooseFence(const char *key)
    {
        choosePopUpItem(page->fenceButton(), qtTrId(key));
    }
};

} // namespace

TEST(AudioSettingsView, OnlyVersionOneZeroHasTheBeamSwitch)
{
    // Only the exact text "1.0" gets the beam switch; "1.0.1", "V1.0", an empty version and later
    // versions get the fence pop-up and picture instead, and no case has both.
    const struct {
        const char *version;
        bool beamSwitch;
    } cases[] = {{"1.0", true}, {"1.1", false}, {"1.0.1", false}, {"V1.0", false}, {"", false}, {"1.4", false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.version);
        // The version is set before each AudioPage is built, so every case checks a fresh page
        // made under that version.
        setVersion(QLatin1String(c.version));
        AudioPage audio;
        EXPECT_EQ(audio.page->isBeamForm(), c.beamSwitch);
        EXPECT_EQ(audio.page->acousticBeamSwitch() != nullptr, c.beamSwitch);
        EXPECT_EQ(audio.page->fenceButton() != nullptr, !c.beamSwitch);
        EXPECT_FALSE(audio.page->stereoSFBRow()->isVisible());
        // Before any device value arrives, lastFence holds the text "false" in both layouts.
        EXPECT_EQ(audio.page->lastFence(), QStringLiteral("false"));
        if (c.beamSwitch) {
            // Rows follow one another without gaps.
            EXPECT_EQ(audio.page->bassSwitch()->y() - audio.page->noiseBlockerSwitch()->y(), 3 * 36);
            audio.grab(QStringLiteral("settings_audio_1_0.png"));
        } else {
            // Without the beam switch it sits two steps (72) below, and the fence picture is 184
            // by 120.
            EXPECT_EQ(audio.page->bassSwitch()->y() - audio.page->noiseBlockerSwitch()->y(), 2 * 36);
            EXPECT_EQ(audio.page->fenceImageView()->size(), QSize(184, 120));
            audio.grab(QStringLiteral("settings_audio_fence.png"));
        }
    }
}

TEST(AudioSettingsView, BeamWidthValuesInBothDirections)
{
    setVersion(QStringLiteral("1.2"));
    AudioPage audio;
    // Nothing can be chosen before the device's values are in.
    EXPECT_FALSE(audio.page->fenceButton()->isEnabled());
    // This first fill enables the pop-up. Its second argument is the fence value, and its first
    // and fourth set the noise blocker and bass switches.
    audio.page->updateOrbrinNoiseBlockerSwitch(false, QStringLiteral("false"), false, false);
    audio.chooseFence("STRING_MEDIUM");
    // The handed-over pair is lastFence before the choice, then the chosen item's value: Narrow
    // 60, Medium 90, Wide 120. After the choice lastFence holds the new value, so the later choice
    // of Narrow reads "120>60".
    EXPECT_EQ(audio.delegate.calls.last(), QStringLiteral("fence false>90"));
    EXPECT_EQ(audio.page->fenceImageView()->imageName(), QStringLiteral("Acoustic-medium"));

    // "true" from the device means Wide.
    audio.page->updateOrbrinNoiseBlockerSwitch(true, QStringLiteral("true"), false, true);
    EXPECT_EQ(audio.page->fenceButton()->titleOfSelectedItem(), qtTrId("STRING_WIDE"));
    EXPECT_EQ(audio.page->fenceImageView()->imageName(), QStringLiteral("Acoustic-wide"));
    EXPECT_EQ(audio.page->lastFence(), QStringLiteral("120"));
    EXPECT_TRUE(audio.page->noiseBlockerSwitch()->checked());
    EXPECT_TRUE(audio.page->bassSwitch()->checked());
    EXPECT_EQ(audio.page->bassStatusLabel()->stringValue(), qtTrId("STRING_ON"));
    audio.chooseFence("STRING_NARROW");
    EXPECT_EQ(audio.delegate.calls.last(), QStringLiteral("fence 120>60"));
    EXPECT_EQ(audio.page->lastFence(), QStringLiteral("60"));

    // A value outside the table shows no item (the picture stays) and is
    // kept.
    audio.page->updateOrbrinNoiseBlockerSwitch(false, QStringLiteral("45"), false, false);
    EXPECT_EQ(audio.page->fenceButton()->titleOfSelectedItem(), QString());
    EXPECT_EQ(audio.page->fenceImageView()->imageName(), QStringLiteral("Acoustic-narrow"));
    EXPECT_EQ(audio.page->lastFence(), QStringLiteral("45"));
    // Only the two chooseFence calls were recorded; the three fills added nothing.
    EXPECT_EQ(audio.delegate.calls.size(), 2);   // filling sends nothing
}

TEST(AudioSettingsView, SwitchesHandTheirNewStateOver)
{
    setVersion(QStringLiteral("1.0"));
    AudioPage audio;
    // Showing the page asks for the device's status first, which is the leading "get" below.
    audio.page->handleDisplayViewEvent();
    // The second argument turns the beam switch on, so its click below hands over 0 while the
    // other three switches, all off, hand over 1.
    audio.page->updateNoiseBlockerSwitch(false, true, false, false);
    EXPECT_TRUE(audio.page->acousticBeamSwitch()->checked());
    click(audio.page->noiseBlockerSwitch());
    click(audio.page->acousticBeamSwitch());
    click(audio.page->stereoSwitch());
    click(audio.page->bassSwitch());
    EXPECT_EQ(audio.delegate.calls, (QStringList{"get", "noise 1", "beam 0", "stereo 1", "bass 1"}));
    // Each label follows its switch at once, before the device answers.
    EXPECT_EQ(audio.page->noiseBlockerStatusLabel()->stringValue(), qtTrId("STRING_ON"));
    EXPECT_EQ(audio.page->acousticBeamStatusLabel()->stringValue(), qtTrId("STRING_OFF"));
    EXPECT_EQ(audio.page->stereoStatusLabel()->stringValue(), qtTrId("STRING_ON"));
    EXPECT_EQ(audio.page->bassStatusLabel()->stringValue(), qtTrId("STRING_ON"));
}

TEST(AudioSettingsView, RestartPromptCancelPutsBassBack)
{
    setVersion(QStringLiteral("1.3"));
    AudioPage audio;
    audio.page->updateOrbrinNoiseBlockerSwitch(false, QStringLiteral("false"), false, false);
    // Turns bass on ("bass 1"); the test then opens the prompt itself.
    click(audio.page->bassSwitch());
    audio.page->showRestartWindow();
    QOVARestartWindow *prompt = audio.page->restartWindow();
    ASSERT_TRUE(prompt && prompt->isVisible());
    EXPECT_EQ(prompt->size(), QSize(420, 186));
    prompt->grab().save(QDir::temp().filePath(QStringLiteral("settings_restart_prompt.png")));
    click(prompt->cancelButton());
    // Cancel hands over the bass state to go back to, 0, turns the label back to Off and hides the
    // prompt.
    EXPECT_EQ(audio.delegate.calls.last(), QStringLiteral("reset bass 0"));
    EXPECT_EQ(audio.page->bassStatusLabel()->stringValue(), qtTrId("STRING_OFF"));
    EXPECT_FALSE(prompt->isVisible());

    audio.page->showRestartWindow();
    // The prompt is shown again, and this time Restart hands over "restart" and hides it.
    click(audio.page->restartWindow()->restartButton());
    EXPECT_EQ(audio.delegate.calls.last(), QStringLiteral("restart"));
    EXPECT_FALSE(audio.page->restartWindow()->isVisible());
}

TEST(RestartWindow, ButtonsAreAtLeast67WideAndDoNotCloseTheWindow)
{
    installTexts();
    QOVARestartWindow prompt(420, 186);
    prompt.showWindow();
    // The width is 67 or the text's length rounded up, whichever is larger.
    EXPECT_EQ(prompt.restartButton()->width(), std::max(67, int(std::ceil(prompt.restartButton()->textLength()))));
    // geometry().right() + 1 is the right edge: qRound(399.5) gives 400. A 67-wide Restart button
    // then starts at x 333, so Cancel ends at qRound(317.5), which is 318.
    EXPECT_EQ(prompt.restartButton()->geometry().right() + 1, qRound(420 - 20.5));
    EXPECT_EQ(prompt.cancelButton()->geometry().right() + 1, qRound(prompt.restartButton()->x() - 15.5));
    // Without a delegate the buttons do nothing.
    click(prompt.restartButton());
    click(prompt.cancelButton());
    EXPECT_TRUE(prompt.isVisible());
}
