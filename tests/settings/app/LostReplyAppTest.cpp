// A reply that never comes, and a reply that says something other than a
// refusal, on the real application with simulated devices. A lost write
// costs one failure: asked again, the very same write goes and is answered
// (before, it waited behind the lost one's place until the device was
// plugged in again). A sign-in without an answer does not blame the
// password. Only the device's refusal (400) puts the page's value back; any
// other status leaves it open what the device holds, and the page reads it.

#include "SettingsAppTestSupport.h"

#include "QOVALabel.h"
#include "QOVAReadGate.h"
#include "device/QOVARequestFailureText.h"
#include "camera/QOVACameraSettingsView.h"
#include "camera/QOVAPresetView.h"
#include "certificates/QOVACertificatesView.h"
#include "certificates/QOVACreateCertificateWindow.h"
#include "settings/QOVAAdminSignIn.h"
#include "settings/QOVAAudioSettingsView.h"
#include "settings/QOVAOrbrinGeneralView.h"

#include <QAbstractAnimation>
#include <functional>

using namespace settingsapptest;

namespace {

bool usable(QWidget *control)
{
    return waitUntil([&] { return QOVAReadGate::isUsable(control); });
}

bool stereoOf(const SimHandle &device)
{
    return device.state->settingsOf(QStringLiteral("audio")).value_or(QJsonObject()).value("stereo").toBool();
}

} // namespace

// The device loses a write (it neither keeps nor answers it); once it
// answers again, the user asks the very same thing again and it goes
// through.
TEST_F(SettingsAppFixture, ALostWriteCostsOneFailureAndTheSameWriteAskedAgainGoes)
{
    QOVAAudioSettingsView *audio = nullptr;
    bool stereoBefore = false;
    const struct {
        const char *name;
        const char *serial;
        const char *url;   // the write
        std::function<void(SimHandle &)> open;
        std::function<void()> change;
        const char *failure;   // the toast of the lost write
        std::function<bool(SimHandle &)> taken;
    } cases[] = {
        {"audio switch", "ORLOST1", "audio",
         [&](SimHandle &) {
             audio = qobject_cast<QOVAAudioSettingsView *>(
                 openPage("STRING_USER_SETTINGS", "STRING_AUDIO_SETTINGS", "audioSettingsView"));
             ASSERT_TRUE(audio);
             ASSERT_TRUE(usable(audio->stereoSwitch()));
             stereoBefore = audio->stereoSwitch()->checked();
         },
         [&] {
             ASSERT_TRUE(usable(audio->stereoSwitch()));
             ASSERT_EQ(audio->stereoSwitch()->checked(), stereoBefore) << "the page shows what the device holds";
             click(audio->stereoSwitch());
         },
         "NOTIFICATION_TIP_NOT_ANSWERED",
         [&](SimHandle &device) {
             return stereoOf(device) != stereoBefore && QOVAReadGate::isUsable(audio->stereoSwitch())
                    && audio->stereoSwitch()->checked() != stereoBefore;
         }},
        {"sign-in", "ORLOST2", "login",
         [&](SimHandle &device) {
             device.state->setAdminPassword(QStringLiteral("admin"));
             clickTab("STRING_ADMIN_SETTINGS");
             ASSERT_TRUE(waitForPage<QOVAAdminSignIn>("adminSigninView"));
         },
         [&] { signIn(QStringLiteral("admin")); }, "NOTIFICATION_TIP_LOGIN_NO_ANSWER",
         [&](SimHandle &) { return page()->currentGetter() == QLatin1String("orbrinGeneralView"); }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString serial = QLatin1String(c.serial);
        SimHandle device = plugDevice(sim::Family::Orbrin, serial, QStringLiteral("1.3.0.5"), "Cam 1");
        ASSERT_TRUE(openDevicePage(serial));
        c.open(device);
        if (HasFatalFailure())
            return;
        const int sent = count(device, QLatin1String(c.url), "PUT");
        {
            // The device loses the write: it keeps nothing of it (it
            // answers it with a status of its own, leaving its settings as
            // they are) and that answer never comes.
            HeldExchangeClock clock;
            ASSERT_TRUE(fault(serial, {"writes-only"}));
            ASSERT_TRUE(fault(serial, {"no-reply"}));
            ASSERT_TRUE(fault(serial, {"request", "PUT", c.url, "500", "lost"}));
            toasts.clear();
            c.change();
            ASSERT_TRUE(waitUntil([&] { return count(device, QLatin1String(c.url), "PUT") > sent; }));
            ASSERT_TRUE(loseWhatIsStillOut(clock, device));
            ASSERT_TRUE(waitUntil([&] { return !toasts.isEmpty(); }));
            EXPECT_EQ(toasts.texts().first(), qtTrId(c.failure));
            // The toast as it stands once faded in.
            for (QOVANotificationWindow *toast : QOVANotificationWindow::toasts()) {
                for (QAbstractAnimation *animation : toast->findChildren<QAbstractAnimation *>())
                    animation->setCurrentTime(animation->totalDuration());
            }
            shot(mainWindow(), QStringLiteral("lost_reply_%1").arg(serial));
            ASSERT_FALSE(c.taken(device));
            ASSERT_TRUE(fault(serial, {"clear"}));
        }
        toasts.clear();
        c.change();
        EXPECT_TRUE(waitUntil([&] { return c.taken(device); }));
        EXPECT_EQ(count(device, QLatin1String(c.url), "PUT"), sent + 2) << "the same write asked again is sent";
        EXPECT_FALSE(toasts.shown(c.failure));
        unplug(serial);
    }
}

// A write answered with a status other than 200: a refusal (400) puts the
// page's value back, the device keeping what it had; any other status
// (here 500, the device having taken the change) is no refusal: the page
// reads what the device holds and shows it.
TEST_F(SettingsAppFixture, OnlyARefusalPutsTheValueBackAnotherStatusIsReadAgain)
{
    const struct {
        const char *name;
        const char *serial;
        QStringList fault;
        bool deviceTakes;
        const char *told;
    } cases[] = {
        {"refused (400)", "ORSTAT1", {"request", "PUT", "audio", "400", "refused"}, false,
         "NOTIFICATION_TIP_SAVE_FAILED"},
        // The device's own error: said as such.
        {"failed (500)", "ORSTAT2", {"status", "500", "internal error"}, true, "NOTIFICATION_TIP_DEVICE_FAILED"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString serial = QLatin1String(c.serial);
        SimHandle device = plugDevice(sim::Family::Orbrin, serial, QStringLiteral("1.3.0.5"), "Cam 1");
        ASSERT_TRUE(openDevicePage(serial));
        auto *audio = qobject_cast<QOVAAudioSettingsView *>(
            openPage("STRING_USER_SETTINGS", "STRING_AUDIO_SETTINGS", "audioSettingsView"));
        ASSERT_TRUE(audio);
        ASSERT_TRUE(usable(audio->stereoSwitch()));
        const bool before = audio->stereoSwitch()->checked();
        const int reads = count(device, QStringLiteral("audio"), "GET");
        ASSERT_TRUE(fault(serial, {"writes-only"}));
        ASSERT_TRUE(fault(serial, c.fault));
        toasts.clear();
        click(audio->stereoSwitch());
        ASSERT_TRUE(waitUntil([&] { return toasts.shown(c.told); })) << qPrintable(toasts.describe());
        // The read just before the write, and for a status that is no
        // refusal the read again after it.
        const int readsAfter = reads + (c.deviceTakes ? 2 : 1);
        ASSERT_TRUE(waitUntil([&] {
            return count(device, QStringLiteral("audio"), "GET") >= readsAfter && QOVAReadGate::isUsable(audio->stereoSwitch());
        }));
        ASSERT_TRUE(fault(serial, {"clear"}));
        EXPECT_EQ(stereoOf(device), c.deviceTakes ? !before : before);
        EXPECT_EQ(audio->stereoSwitch()->checked(), stereoOf(device)) << "the page shows what the device holds";
        EXPECT_EQ(count(device, QStringLiteral("audio"), "GET"), readsAfter);
        unplug(serial);
    }
}

// Another change behind a write the device never answered cannot go (a late
// reply could not be told from its own); it is not sent, and the page says
// once what to do, instead of "Saving failed." for a change never made.
TEST_F(SettingsAppFixture, AnotherChangeBehindALostWriteSaysToPlugTheDeviceAgain)
{
    const QString serial = QStringLiteral("ORLOST3");
    SimHandle device = plugDevice(sim::Family::Orbrin, serial, QStringLiteral("1.3.0.5"), "Cam 1");
    ASSERT_TRUE(openDevicePage(serial));
    auto *audio = qobject_cast<QOVAAudioSettingsView *>(
        openPage("STRING_USER_SETTINGS", "STRING_AUDIO_SETTINGS", "audioSettingsView"));
    ASSERT_TRUE(audio);
    ASSERT_TRUE(usable(audio->stereoSwitch()));
    {
        // The device takes the write, and its answer never comes.
        HeldExchangeClock clock;
        ASSERT_TRUE(fault(serial, {"writes-only"}));
        ASSERT_TRUE(fault(serial, {"no-reply"}));
        const int writes = count(device, QStringLiteral("audio"), "PUT");
        toasts.clear();
        click(audio->stereoSwitch());
        ASSERT_TRUE(waitUntil([&] { return count(device, QStringLiteral("audio"), "PUT") > writes; }));
        ASSERT_TRUE(loseWhatIsStillOut(clock, device));
        ASSERT_TRUE(waitUntil([&] { return !toasts.isEmpty(); }));
        ASSERT_TRUE(fault(serial, {"clear"}));
    }
    ASSERT_TRUE(usable(audio->noiseBlockerSwitch()));
    const int writes = count(device, QStringLiteral("audio"), "PUT");
    toasts.clear();
    click(audio->noiseBlockerSwitch());
    ASSERT_TRUE(waitUntil([&] { return !toasts.isEmpty(); }));
    // The change is held or told from the click; what that posted has run.
    ASSERT_TRUE(runPostedEvents());
    EXPECT_EQ(toasts.texts(), QStringList{qtTrId("NOTIFICATION_TIP_EARLIER_CHANGE_UNANSWERED")});
    EXPECT_EQ(count(device, QStringLiteral("audio"), "PUT"), writes) << "a change held behind the lost one was sent";
    unplug(serial);
}

// After a request the device never answered, another of its kind (a second
// signing request, a preset recalled after a lost Save) cannot go: only the
// lost answer would free the way, and it may never come. It is not sent,
// and what to do is said at once, where the user asked: never after a long
// wait, and never "Try again" where trying again cannot work.
TEST_F(SettingsAppFixture, ARequestBehindALostOneSaysAtOnceToPlugTheDeviceAgain)
{
    QOVACertificatesView *certificatesView = nullptr;
    QPointer<QOVACreateCertificateWindow> form;
    QOVACameraSettingsView *camera = nullptr;
    const QString plugAgain = earlierChangeUnansweredText(QString());
    const struct {
        const char *name;
        sim::Family family;
        const char *serial;
        const char *firmware;
        const char *url;   // of both requests
        std::function<void()> open;
        std::function<void()> lost;    // the request whose answer never comes
        std::function<bool()> lostTold;
        std::function<void()> again;   // another of its kind
        std::function<QString()> told; // where the user asked
    } cases[] = {
        {"signing request", sim::Family::Orbrin, "ORLOST4", "1.3.0.5", "csr_info_provision",
         [&] {
             openAdminEntry("STRING_CERTIFICATES");
             certificatesView = waitForPage<QOVACertificatesView>("certificatesView");
             ASSERT_TRUE(certificatesView);
             click(certificatesView->createButton());
             ASSERT_TRUE(waitUntil([&] { return (form = certificatesView->creatCAWindow()) && form->isVisible(); }));
             ASSERT_TRUE(QTest::qWaitForWindowExposed(form));
             for (int i = 0; i < QOVACreateCertificateWindow::FieldCount; ++i)
                 QTest::keyClicks(form->field(i), QString::fromLatin1(i == 0 ? "NO" : "x"));
         },
         [&] { click(form->createButton()); },
         [&] { return form->errorLabel()->isVisible(); },
         [&] {
             ASSERT_TRUE(form->createButton()->isEnabled());
             click(form->createButton());
         },
         [&] { return form->errorLabel()->isVisible() ? form->errorLabel()->stringValue() : QString(); }},
        {"preset recalled after a lost Save", sim::Family::Vasko, "VALOST5", "V1.3.2", "preset_1",
         [&] {
             // Presets work while the camera does not frame the group.
             ASSERT_TRUE(setting(QStringLiteral("VALOST5"), "tracking", "group_framing", QStringLiteral("false")));
             clickTab("STRING_USER_SETTINGS");
             camera = waitForPage<QOVACameraSettingsView>("cameraSettingsView");
             ASSERT_TRUE(camera && camera->presetsView());
             ASSERT_TRUE(waitUntil([&] { return camera->presetsView()->tileWithTag(1)->isEnabled(); }));
             click(camera->presetsView()->tileWithTag(1));
             ASSERT_TRUE(waitUntil([&] { return camera->presetsView()->saveButton()->isEnabled(); }));
         },
         [&] { click(camera->presetsView()->saveButton()); },
         [&] { return !toasts.isEmpty(); },
         [&] {
             ASSERT_TRUE(camera->presetsView()->selectButton()->isEnabled());
             click(camera->presetsView()->selectButton());
         },
         [&] { return toasts.texts().join(QStringLiteral(" | ")); }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        form = nullptr;
        const QString serial = QLatin1String(c.serial);
        SimHandle device = plugDevice(c.family, serial, QLatin1String(c.firmware));
        ASSERT_TRUE(openDevicePage(serial));
        c.open();
        if (HasFatalFailure())
            return;
        {
            // The device takes the request, and its answer never comes.
            HeldExchangeClock clock;
            ASSERT_TRUE(fault(serial, {"writes-only"}));
            ASSERT_TRUE(fault(serial, {"no-reply"}));
            const int sentBefore = count(device, QLatin1String(c.url), "PUT");
            toasts.clear();
            c.lost();
            ASSERT_TRUE(waitUntil([&] { return count(device, QLatin1String(c.url), "PUT") > sentBefore; }));
            ASSERT_TRUE(loseWhatIsStillOut(clock, device));
            ASSERT_TRUE(waitUntil(c.lostTold));
            ASSERT_TRUE(fault(serial, {"clear"}));
        }
        const int sent = count(device, QLatin1String(c.url), "PUT");
        toasts.clear();
        c.again();
        if (HasFatalFailure())
            return;
        // Said from the click, with no wait for anything of the device's.
        ASSERT_TRUE(runPostedEvents());
        EXPECT_EQ(c.told(), plugAgain);
        EXPECT_EQ(count(device, QLatin1String(c.url), "PUT"), sent) << "a request behind the lost one was sent";
        shot(form ? static_cast<QWidget *>(form.data()) : mainWindow(), QStringLiteral("behind_lost_%1").arg(serial));
        unplug(serial);
    }
}
