// Devices that stop answering and come back, on the real application: a
// page whose read or write timed out recovers on the next visit or the next
// Save, says each failure, never shows a success that did not happen, and
// stops its progress indicator whatever became of its requests.

#include "SettingsAppTestSupport.h"

#include "QOVAButton.h"
#include "QOVAReadGate.h"
#include "QOVATextField.h"
#include "camera/QOVACameraSettingsView.h"
#include "camera/QOVAOSDView.h"
#include "network/QOVAWiFISettingsView.h"
#include "settings/QOVAAudioSettingsView.h"
#include "settings/QOVAMiscellaneousView.h"
#include "settings/QOVAOrbrinGeneralView.h"

#include "sim/SimCommands.h"

#include <functional>
#include <optional>

using namespace settingsapptest;

namespace {

bool turning(QWidget *indicator) { return indicator && indicator->isVisible(); }

} // namespace

class LateRepliesWalk : public SettingsAppFixture {
protected:
    // The next write to url fails: left unanswered (the fault's words),
    // else refused. The tests' ordinary bound stays: a reply that must come
    // in time (the read before the write) is never raced against a short
    // one.
    bool failNextWrite(const SimHandle &device, const QString &serial, const QStringList &unheard,
                       const QString &url)
    {
        if (unheard.isEmpty()) {
            device.state->failRequest(url, false, 400, QStringLiteral("busy"));
            return true;
        }
        return fault(serial, unheard);
    }
};

// The audio page's first read goes unanswered; the device comes back and
// the user opens the page again at once: the device's own values are shown
// and the switches can be flipped.
TEST_F(LateRepliesWalk, AudioPageReadAgainAfterAnUnansweredRead)
{
    SimHandle bar = plugDevice(sim::Family::Orbrin, "ORLW1", "1.3.0.5");
    ASSERT_TRUE(openDevicePage("ORLW1"));
    // The application's own read bound, not the tests' longer one: nothing
    // is answered.
    std::optional<ScopedReplyWait> applicationsBound;
    applicationsBound.emplace(QOVAReplyBounds::kReadSeconds);
    ASSERT_TRUE(fault("ORLW1", {"no-reply"}));
    openUserEntry("STRING_AUDIO_SETTINGS");
    auto *audio = waitForPage<QOVAAudioSettingsView>("audioSettingsView");
    ASSERT_TRUE(audio);
    ASSERT_TRUE(waitUntil([&] { return toasts.shown("NOTIFICATION_TIP_READ_FAILED"); }));
    EXPECT_FALSE(audio->stereoSwitch()->isEnabled());
    EXPECT_TRUE(waitUntil([&] { return !turning(page()->pageProgressIndicator()); }));

    applicationsBound.reset();
    ASSERT_TRUE(fault("ORLW1", {"clear"}));
    clickTab("STRING_STATUS");
    openUserEntry("STRING_AUDIO_SETTINGS");
    audio = waitForPage<QOVAAudioSettingsView>("audioSettingsView");
    ASSERT_TRUE(audio);
    ASSERT_TRUE(waitUntil([&] { return audio->stereoSwitch()->isEnabled(); }));
    EXPECT_TRUE(audio->noiseBlockerSwitch()->checked());
    EXPECT_TRUE(waitUntil([&] { return !turning(page()->pageProgressIndicator()); }));
}

// A flip the device took but answered only much later (an hour): the device
// holds the new value, the page cannot know it. No later write of a page's values in one
// request may carry the old value the switch went back to: the page asks
// the device again, and its switches wait for that answer.
TEST_F(LateRepliesWalk, FlipWithoutAnAnswerWritesNoGuessLater)
{
    QOVAAudioSettingsView *audio = nullptr;
    QOVACameraSettingsView *camera = nullptr;
    const struct {
        const char *name;
        sim::Family family;
        const char *serial;
        const char *firmware;
        std::function<void()> open;   // opens (or opens again) the page, read
        std::function<ITSwitch *()> flipped;
        const char *flippedKey;
        std::function<ITSwitch *()> other;
        const char *url;
    } cases[] = {
        {"audio", sim::Family::Orbrin, "ORLW4", "1.3.0.5",
         [&] {
             clickTab("STRING_STATUS");
             openUserEntry("STRING_AUDIO_SETTINGS");
             audio = waitForPage<QOVAAudioSettingsView>("audioSettingsView");
             ASSERT_TRUE(audio);
             ASSERT_TRUE(waitUntil([&] { return QOVAReadGate::isUsable(audio->bassSwitch()); }));
         },
         [&] { return audio->stereoSwitch(); }, "stereo", [&] { return audio->bassSwitch(); }, "audio"},
        {"camera image switches", sim::Family::Vasko, "VALW5", "V1.3.2",
         [&] {
             clickTab("STRING_STATUS");
             clickTab("STRING_USER_SETTINGS");
             camera = waitForPage<QOVACameraSettingsView>("cameraSettingsView");
             ASSERT_TRUE(camera);
             ASSERT_TRUE(waitUntil([&] { return QOVAReadGate::isUsable(camera->skinEnhSwitch()); }));
         },
         [&] { return camera->wideDynamicRangeSwitch(); }, "wide_dynamic_range",
         [&] { return camera->skinEnhSwitch(); }, "camera_extension_feature"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString serial = QLatin1String(c.serial);
        const QString url = QLatin1String(c.url);
        SimHandle device = plugDevice(c.family, serial, QLatin1String(c.firmware));
        ASSERT_TRUE(openDevicePage(serial));
        c.open();
        const bool before = c.flipped()->checked();

        // The read before the write is answered (under the tests' ordinary
        // bound: it must come in time); the write is taken and answered an
        // hour late, and so is every request after it.
        ASSERT_TRUE(fault(serial, {"writes-only"}));
        ASSERT_TRUE(fault(serial, {"delay", "3600000"}));
        toasts.clear();
        click(c.flipped());
        ASSERT_TRUE(waitUntil([&] { return count(device, url, "PUT") == 1; }));
        ASSERT_TRUE(fault(serial, {"clear"}));
        ASSERT_TRUE(fault(serial, {"delay", "3600000"}));
        // Taken, perhaps: the device did not answer in time.
        ASSERT_TRUE(waitUntil([&] { return toasts.shown("NOTIFICATION_TIP_NOT_ANSWERED"); }));
        ASSERT_EQ(count(device, url, "PUT"), 1);
        EXPECT_EQ(bodies(device, url).last().value(QLatin1String(c.flippedKey)).toBool(), !before);   // taken
        EXPECT_EQ(c.flipped()->checked(), before);
        // The page reads again while the device is still silent: that read
        // fails too, and is said.
        ASSERT_TRUE(waitUntil([&] { return toasts.shown("NOTIFICATION_TIP_READ_FAILED"); }));
        EXPECT_EQ(toasts.texts(), (QStringList{qtTrId("NOTIFICATION_TIP_NOT_ANSWERED"),
                                             qtTrId("NOTIFICATION_TIP_READ_FAILED")}));
        settledShot(qPrintable(QStringLiteral("after_unanswered_flip_%1").arg(serial)));

        // The device answers again (its late replies come, and are
        // dropped); the user flips another switch of the page, there or,
        // when the page's switches wait, on the page opened again.
        ASSERT_TRUE(fault(serial, {"clear"}));
        ASSERT_TRUE(fault(serial, {"release"}));
        if (!QOVAReadGate::isUsable(c.other())) {
            c.open();
            EXPECT_EQ(c.flipped()->checked(), !before);
        }
        click(c.other());
        ASSERT_TRUE(waitUntil([&] { return count(device, url, "PUT") == 2; }));
        EXPECT_EQ(bodies(device, url).last().value(QLatin1String(c.flippedKey)).toBool(), !before);
        unplug(serial);
    }
}

// Save on the general page while the device answers later than the bound:
// "Saving failed", never "saved", and the page reads again before it
// offers Save again. A second Save, which the device refuses, is said as
// failed; the next accepted Save is said as saved.
TEST_F(LateRepliesWalk, SaveAfterATimedOutSaveNeverShowsAFalseSuccess)
{
    SimHandle bar = plugDevice(sim::Family::Orbrin, "ORLW2", "1.3.0.5");
    ASSERT_TRUE(openDevicePage("ORLW2"));
    openAdminEntry("STRING_GENERAL_SETTINGS");
    auto *general = waitForPage<QOVAOrbrinGeneralView>("orbrinGeneralView");
    ASSERT_TRUE(general);
    ASSERT_TRUE(waitUntil([&] { return general->isReadFromDevice(); }));

    auto saveAs = [&](const QString &name) {
        QOVATextField *field = general->deviceNameEditor();
        field->setFocus();
        field->selectAll();
        QTest::keyClicks(field, name);
        ASSERT_TRUE(general->saveButton()->isEnabled());
        click(general->saveButton());
    };
    auto outcome = [&] {
        // Every write of the Save answered and what the answers posted run:
        // a second word would have come by now.
        waitUntil([&] {
            return (toasts.shown("NOTIFICATION_TIP_SAVE_SUCCESSED") || toasts.shown("NOTIFICATION_TIP_SAVE_FAILED"))
                   && !general->isAnyWriteInFlight();
        });
        EXPECT_TRUE(runPostedEvents());
        return toasts.texts();
    };
    const QStringList failed{qtTrId("NOTIFICATION_TIP_SAVE_FAILED")};

    // (The tests' ordinary bound: the read before the save must be
    // answered in time.)
    sim::SimFaults late;
    // An hour (scaled): past the bound however busy the machine, until
    // the replies are released.
    late.replyDelayMs = 3600000;
    // The read before the save is answered in time; the save is taken and
    // answered late, and so is every request after it.
    late.writesOnly = true;
    bar.device->setFaults(late);
    toasts.clear();
    const int writes = count(bar, QStringLiteral("general"), "PUT");
    saveAs(QStringLiteral("Room A"));
    ASSERT_TRUE(waitUntil([&] { return count(bar, QStringLiteral("general"), "PUT") > writes; }));
    late.writesOnly = false;
    bar.device->setFaults(late);
    ASSERT_TRUE(waitUntil([&] { return toasts.shown("NOTIFICATION_TIP_NOT_ANSWERED"); }));
    // The page reads again while the device is still late: that read fails
    // too, and the page waits for a read before it offers Save again.
    ASSERT_TRUE(waitUntil([&] { return toasts.shown("NOTIFICATION_TIP_READ_FAILED"); }));
    EXPECT_FALSE(general->isReadFromDevice());
    // The device answers again (its late replies come, and are dropped).
    // Shown again: the name the device took late is shown and in the side
    // menu; the next Save, which the device refuses, is said as failed.
    bar.device->setFaults({});
    bar.device->releaseDelayedReplies();
    clickTab("STRING_STATUS");
    openAdminEntry("STRING_GENERAL_SETTINGS");
    ASSERT_TRUE(waitUntil([&] { return general->isReadFromDevice(); }));
    EXPECT_EQ(general->deviceNameEditor()->stringValue(), QStringLiteral("Room A"));
    EXPECT_EQ(menu()->deviceNameLabel()->stringValue(), QStringLiteral("Room A"));
    bar.state->failRequest(QStringLiteral("general"), false, 400, QStringLiteral("busy"));
    toasts.clear();
    saveAs(QStringLiteral("Room B"));
    EXPECT_EQ(outcome(), failed);
    EXPECT_EQ(menu()->deviceNameLabel()->stringValue(), QStringLiteral("Room A"));

    bar.state->clearRequestFailures();
    toasts.clear();
    saveAs(QStringLiteral("Room C"));
    EXPECT_EQ(outcome(), QStringList{qtTrId("NOTIFICATION_TIP_SAVE_SUCCESSED")});
}

// A flip on the network camera's Miscellaneous page that the device refuses
// or leaves unanswered: "Saving failed", and the switch and its label go
// back to what the device holds; without an answer the page asks again
// and its switches wait for that answer.
TEST_F(LateRepliesWalk, MiscellaneousFlipThatFailsGoesBackAndSaysSo)
{
    const struct {
        const char *name;
        const char *serial;
        int which;         // 0 compatible mode, 1 microphones, 2 stereo
        const char *url;      // the write
        QStringList unheard;  // the fault that keeps the answer away; none: refused
        const char *toast;
    } cases[] = {
        {"compatible mode refused", "VALW1", 0, "Miscellaneous", {}, "NOTIFICATION_TIP_SAVE_FAILED"},
        {"microphones refused", "VALW2", 1, "Miscellaneous", {}, "NOTIFICATION_TIP_SAVE_FAILED"},
        {"stereo refused", "VALW3", 2, "audio", {}, "NOTIFICATION_TIP_SAVE_FAILED"},
        {"compatible mode unanswered", "VALW4", 0, "Miscellaneous", {"no-reply"}, "NOTIFICATION_TIP_NOT_ANSWERED"},
        {"compatible mode, answer unreadable", "VALW6", 0, "Miscellaneous", {"read-fail", "0"},
         "NOTIFICATION_TIP_ANSWER_UNREAD"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString serial = QLatin1String(c.serial);
        SimHandle cam = plugDevice(sim::Family::Vasko, serial, "V1.3.0.2");
        ASSERT_TRUE(openDevicePage(serial));
        openAdminEntry("STRING_MISCELLANEOUS");
        auto *misc = waitForPage<QOVAMiscellaneousView>("miscellaneousView");
        ASSERT_TRUE(misc);
        ITSwitch *sw = c.which == 0 ? misc->compatibleModeSwitch()
                       : c.which == 1 ? misc->intergratedMicrophonesSwitch()
                                      : misc->audioStereoSwitch();
        QOVALabel *label = c.which == 0 ? misc->compatibleModeReminderLabel()
                           : c.which == 1 ? misc->intergratedMicrophonesStatus()
                                          : misc->audioStereoStatus();
        ASSERT_TRUE(waitUntil([&] { return QOVAReadGate::isUsable(sw); }));
        const bool before = sw->checked();
        auto shownAs = [&](bool on) {
            return sw->checked() == on && label->stringValue() == qtTrId(on ? "STRING_ON" : "STRING_OFF");
        };
        ASSERT_TRUE(shownAs(before));

        const bool unheard = !c.unheard.isEmpty();
        // The read before the write is answered (set first: no request
        // meets the fault alone); an unreadable answer is the write's only
        // with nothing else out.
        if (unheard) {
            ASSERT_TRUE(firmwarePageHeard(serial));
            ASSERT_TRUE(fault(serial, {"writes-only"}));
        }
        ASSERT_TRUE(failNextWrite(cam, serial, c.unheard, QLatin1String(c.url)));
        toasts.clear();
        const int writes = count(cam, QLatin1String(c.url), "PUT");
        click(sw);
        ASSERT_TRUE(waitUntil([&] { return count(cam, QLatin1String(c.url), "PUT") == writes + 1; }));
        ASSERT_TRUE(waitUntil([&] { return toasts.shown(c.toast); }));
        if (!unheard) {
            EXPECT_TRUE(waitUntil([&] { return shownAs(before); }));
        }
        // No restart is asked for a change the device did not take.
        EXPECT_FALSE(misc->deviceRestartWindow() && misc->deviceRestartWindow()->isVisible());
        if (c.which == 1)
            settledShot("misc_microphones_refused");
        if (unheard) {
            // The device may have taken it: the page asks again (after its
            // read and the read before the write), and the switch shows
            // what the device holds once that answer is in.
            ASSERT_TRUE(waitUntil([&] { return count(cam, QStringLiteral("Miscellaneous"), "GET") == 3; }));
            EXPECT_TRUE(waitUntil([&] { return QOVAReadGate::isUsable(sw) && shownAs(!before); }));
            cam.device->clearFaults();
        }
        cam.state->clearRequestFailures();
        unplug(serial);
    }
}

// A switch whose change the device refuses or leaves unanswered, on the
// on-screen display and Wi-Fi pages: the switch and the label beside it
// agree at every moment, both go back to the device's value, and the
// failure is said; without an answer the page asks the device again and the
// switch waits for that answer.
TEST_F(LateRepliesWalk, SwitchChangeThatFailsGoesBackWithItsLabel)
{
    QOVAOSDView *osd = nullptr;
    QOVAWiFISettingsView *wifi = nullptr;
    const auto openOsd = [&] {
        clickTab("STRING_DIAGNOSTICS");
        ASSERT_TRUE(waitUntil([&] { return entryCell("STRING_OSD") != nullptr; }));
        clickEntry("STRING_OSD");
        osd = waitForPage<QOVAOSDView>("osdView");
        ASSERT_TRUE(osd);
    };
    const auto openWifi = [&] {
        openAdminEntry("STRING_WIFI_SETTINGS");
        wifi = waitForPage<QOVAWiFISettingsView>("wifiSettignsView");
        ASSERT_TRUE(wifi);
    };
    const struct {
        const char *name;
        sim::Family family;
        const char *serial;
        const char *firmware;
        std::function<void()> open;
        std::function<ITSwitch *()> sw;
        std::function<QOVALabel *()> label;
        const char *put;   // the write's url
        const char *get;   // the read of the page's values
        const char *toast;
        QStringList unheard;   // the fault that keeps the answer away; none: refused
    } cases[] = {
        {"on-screen display refused", sim::Family::Vasko, "VASW1", "V1.3.2", openOsd, [&] { return osd->osdSwitch(); },
         [&] { return osd->statusLabel(); }, "osd", "osd", "NOTIFICATION_TIP_SAVE_FAILED", {}},
        {"on-screen display unanswered", sim::Family::Vasko, "VASW2", "V1.3.2", openOsd,
         [&] { return osd->osdSwitch(); }, [&] { return osd->statusLabel(); }, "osd", "osd",
         "NOTIFICATION_TIP_NOT_ANSWERED", {"no-reply"}},
        {"Wi-Fi refused", sim::Family::Orbrin, "ORSW1", "1.3.0.5", openWifi, [&] { return wifi->wifiEnableSwitch(); },
         [&] { return wifi->wifiStatusReminderLabel(); }, "wifi", "wifi_status", "NOTIFICATION_TIP_SAVE_FAILED", {}},
        {"Wi-Fi unanswered", sim::Family::Orbrin, "ORSW2", "1.3.0.5", openWifi,
         [&] { return wifi->wifiEnableSwitch(); }, [&] { return wifi->wifiStatusReminderLabel(); }, "wifi",
         "wifi_status", "NOTIFICATION_TIP_NOT_ANSWERED", {"no-reply"}},
        {"auto-connect refused", sim::Family::Orbrin, "ORSW3", "1.3.0.5", openWifi,
         [&] { return wifi->autoConnectEnableSwitch(); }, [&] { return wifi->autoConnectReminderLabel(); }, "wifi",
         "wifi_status", "NOTIFICATION_WIFI_JOIN_ERROR", {}},
        {"auto-connect unanswered", sim::Family::Orbrin, "ORSW4", "1.3.0.5", openWifi,
         [&] { return wifi->autoConnectEnableSwitch(); }, [&] { return wifi->autoConnectReminderLabel(); }, "wifi",
         "wifi_status", "NOTIFICATION_TIP_NOT_ANSWERED", {"no-reply"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString serial = QLatin1String(c.serial);
        SimHandle device = plugDevice(c.family, serial, QLatin1String(c.firmware));
        ASSERT_TRUE(openDevicePage(serial));
        c.open();
        ITSwitch *sw = c.sw();
        QOVALabel *label = c.label();
        ASSERT_TRUE(waitUntil([&] { return QOVAReadGate::isUsable(sw); }));
        const bool before = sw->checked();
        const auto agree = [&] { return label->stringValue() == qtTrId(sw->checked() ? "STRING_ON" : "STRING_OFF"); };
        ASSERT_TRUE(agree());

        const bool unheard = !c.unheard.isEmpty();
        // Every request is left unanswered: none must come in time, so the
        // bound is the application's own, shorter than the tests' one.
        std::optional<ScopedReplyWait> applicationsBound;
        if (unheard)
            applicationsBound.emplace(QOVAReplyBounds::kReadSeconds);
        ASSERT_TRUE(failNextWrite(device, serial, c.unheard, QLatin1String(c.put)));
        toasts.clear();
        const int reads = count(device, QLatin1String(c.get), "GET");
        click(sw);
        QStringList disagreements;
        ASSERT_TRUE(waitUntil([&] {
            if (!agree())
                disagreements << label->stringValue();
            return toasts.shown(c.toast);
        }));
        EXPECT_EQ(disagreements, QStringList());
        EXPECT_TRUE(waitUntil([&] { return sw->checked() == before && agree(); }));
        settledShot(qPrintable(QStringLiteral("switch_not_saved_%1").arg(serial)));
        if (unheard) {
            // The device may have taken it: the page asks again, and the
            // switch waits for the answer.
            EXPECT_TRUE(waitUntil([&] { return count(device, QLatin1String(c.get), "GET") > reads; }));
            EXPECT_TRUE(waitUntil([&] { return !QOVAReadGate::isUsable(sw); }));
            device.device->clearFaults();
        }
        device.state->clearRequestFailures();
        unplug(serial);
    }
}

// The user leaves a page whose read is slow and comes back to it while that
// read is still out: the new showing hears that read's answer but waits its
// own time, so the answer, coming after the earlier showing's read has given
// up, shows the device's values (the new showing used to be told the
// earlier one's time-out, and the answer was dropped).
TEST_F(LateRepliesWalk, APageShownAgainShowsTheLateAnswerOfItsEarlierShowingsRead)
{
    SimHandle bar = plugDevice(sim::Family::Orbrin, "ORLW6", "1.3.0.5");
    ASSERT_TRUE(openDevicePage("ORLW6"));
    ASSERT_TRUE(fault("ORLW6", {"hold-reply", "GET", "audio"}));
    // The first showing's read waits long enough for the user to come back
    // meanwhile; the second showing's, ten times as long.
    std::optional<ScopedReplyWait> bound;
    bound.emplace(200);
    openUserEntry("STRING_AUDIO_SETTINGS");
    ASSERT_TRUE(waitForPage<QOVAAudioSettingsView>("audioSettingsView"));
    ASSERT_TRUE(waitUntil([&] { return count(bar, "audio", "GET") == 1; }));
    leave();
    bound.emplace(2000);
    openUserEntry("STRING_AUDIO_SETTINGS");
    auto *audio = waitForPage<QOVAAudioSettingsView>("audioSettingsView");
    ASSERT_TRUE(audio);
    ASSERT_TRUE(waitUntil([&] { return logText().contains("No reply for msg_id 20 in time"); }));
    ASSERT_TRUE(fault("ORLW6", {"release"}));
    ASSERT_TRUE(waitUntil([&] { return audio->stereoSwitch()->isEnabled(); }));
    EXPECT_TRUE(audio->noiseBlockerSwitch()->checked());
}

// The audio page is left while its read is held; the device then answers
// it, and the status page shown next its own read. The answer belongs to
// the audio page's showing, which is over: it is dropped (and logged), the
// page left takes nothing from it and nothing is said over the status page.
// Shown again, the audio page reads anew.
TEST_F(LateRepliesWalk, ReadOfAPageLeftActsOnNothing)
{
    SimHandle bar = plugDevice(sim::Family::Orbrin, "ORLW6", "1.3.0.5");
    ASSERT_TRUE(openDevicePage("ORLW6"));
    ASSERT_TRUE(fault("ORLW6", {"delay", "3600000"}));
    bar.device->clearReceivedRequests();
    openUserEntry("STRING_AUDIO_SETTINGS");
    auto *audio = waitForPage<QOVAAudioSettingsView>("audioSettingsView");
    ASSERT_TRUE(audio);
    ASSERT_TRUE(waitUntil([&] { return count(bar, QStringLiteral("audio"), "GET") == 1; }));
    ASSERT_TRUE(waitUntil([&] { return bar.device->repliesOnTheirWay() > 0; }));

    leave();
    toasts.clear();
    ASSERT_TRUE(fault("ORLW6", {"clear"}));
    ASSERT_TRUE(fault("ORLW6", {"release"}));
    ASSERT_TRUE(waitUntil([&] {
        const QString log = logText();
        return log.contains(QStringLiteral("The end of getUSBAudio"))
               && log.contains(QStringLiteral("came after it was cancelled or superseded; dropped"));
    }));
    EXPECT_FALSE(audio->isDeviceValuesRead());
    EXPECT_TRUE(toasts.isEmpty()) << qPrintable(toasts.texts().join(QLatin1Char('\n')));
    EXPECT_EQ(page()->currentGetter(), QLatin1String("statusInfoView"));

    openUserEntry("STRING_AUDIO_SETTINGS");
    ASSERT_EQ(waitForPage<QOVAAudioSettingsView>("audioSettingsView"), audio);
    ASSERT_TRUE(waitUntil([&] { return QOVAReadGate::isUsable(audio->stereoSwitch()); }));
    EXPECT_EQ(count(bar, QStringLiteral("audio"), "GET"), 2);
}
