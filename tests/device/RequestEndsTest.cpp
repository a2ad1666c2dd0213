// What the user is told of a request that never reached the device, and of
// presses made while one of the same kind is out:
// - a request the device layer cannot route (the device's family has no
//   such request, no camera control interface, no such preset, no device
//   of that serial any more) is not sent: nothing changed, said so under
//   the device, never as a departure;
// - a write that reads first, whose device leaves during that read, is not
//   sent either: the device left before anything was written;
// - a press of a kind that is out reaches the entry point and is told,
//   never dropped (a settings page's control the page does not hold, the
//   sign-in's Return);
// - after a write whose end is not known, the name the device holds is
//   read until it can be, and shown on its tile and its firmware row; or
//   the user is told it could not be read;
// - the application's quit logs a write still waiting for its read as not
//   sent, one handed to the device as not answered;
// - the one message of a device that left with requests speaks of what was
//   cut (a sign-in, a download), a change among them as a change.

#include "settings/app/SettingsAppTestSupport.h"

#include "QOVAButton.h"
#include "QOVATextField.h"
#include "device/QOVADeviceRequests.h"
#include "device/QOVAUserRequestTable.h"
#include "settings/QOVAAdminSignIn.h"
#include "settings/QOVAOrbrinGeneralView.h"

#include <QJsonObject>

#include <functional>
#include <memory>
#include <optional>

using namespace settingsapptest;

namespace {

using R = QOVAUserRequest;

const QString kName = QStringLiteral("Alpha");

QOVANotificationWindow::Subject subjectOf(const QString &serial)
{
    QOVANotificationWindow::Subject subject;
    subject.deviceName = kName;
    subject.serialNumber = serial;
    return subject;
}

// The request's end line in the log: "<row> of <name> (<serial>): <end> (".
QString endLine(R request, const QString &serial, const char *end)
{
    return QStringLiteral("%1 of %2 (%3): %4 (")
        .arg(QLatin1String(QOVAUserRequestTable::row(request).name), kName, serial, QLatin1String(end));
}

} // namespace

class RequestEnds : public SettingsAppFixture {
protected:
    // Requests end by what their device does, never by their bound.
    testsupport::HeldExchangeClock clock;

    // A picture of the main window once a toast shows in full.
    void toastShot(const QString &name)
    {
        waitUntil([this] {
            for (QOVANotificationWindow *toast : mainWindow()->findChildren<QOVANotificationWindow *>())
                if (toast->isVisible() && toast->opacity() >= 1.0)
                    return true;
            return false;
        });
        shot(mainWindow(), name);
    }

    // The General page of the device, read, with the name field holding
    // the name typed; null when it could not be brought there.
    QOVAOrbrinGeneralView *generalWithName(const QString &name)
    {
        openAdminEntry("STRING_GENERAL_SETTINGS");
        auto *view = waitForPage<QOVAOrbrinGeneralView>("orbrinGeneralView");
        if (!view || !waitUntil([&] { return view->isReadFromDevice(); }))
            return nullptr;
        QOVATextField *field = view->deviceNameEditor();
        field->setFocus();
        field->selectAll();
        QTest::keyClicks(field, name);
        return view;
    }
};

// Each way a request can fail to reach its device, and a departure before
// anything was written: one "not sent" end, told once under the device in
// words that say nothing changed, logged so, and the device holds what it
// held.
TEST_F(RequestEnds, ARequestThatNeverReachedTheDeviceIsNotSent)
{
    // What becomes of the device around the request.
    enum class Then {
        Stays,          // plugged in throughout
        GoneBefore,     // unplugged before it is asked
        LeavesInRead,   // leaves while the read the write needs first is out
    };
    struct Case {
        const char *what;
        sim::Family family;
        const char *serial;
        R request;
        QJsonObject fields;
        // What the device would have received (method, url; none: any
        // request at all): never.
        const char *method;
        const char *url;
        Then then;
    };
    const Case cases[] = {
        {"the family has no such request", sim::Family::Vasko, "VSROUTE1", R::WifiSwitch, {{"enable", false}}, "PUT",
         "wifi", Then::Stays},
        {"no camera control interface", sim::Family::Pirok, "PKROUTE1", R::PowerLineSave,
         {{"control", 13}, {"value", 1}, {"default", 2}}, "PUT", "", Then::Stays},
        {"no such preset", sim::Family::Vasko, "VSROUTE2", R::PresetSelect, {{"index", 99}, {"action", "restore"}},
         "PUT", "preset_99", Then::Stays},
        {"the device is no longer there", sim::Family::Orbrin, "ORROUTE1", R::GeneralSave,
         {{"device_name", "Atrium"}}, "GET", "general", Then::GoneBefore},
        {"the device left during the read before the write", sim::Family::Orbrin, "ORROUTE2", R::GeneralSave,
         {{"device_name", "Atrium"}}, "PUT", "general", Then::LeavesInRead},
    };
    const auto nameOf = [](const SimHandle &device) { return device.device->deviceName(); };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const QString serial = QLatin1String(c.serial);
        SimHandle device = plugDevice(c.family, serial, QString(), kName);
        ASSERT_TRUE(device);
        const QString nameHeld = nameOf(device);
        const auto received = [&] {
            return QString::fromLatin1(c.url).isEmpty() ? int(device.device->receivedRequests().size())
                                                        : count(device, QLatin1String(c.url), c.method);
        };
        if (c.then == Then::GoneBefore)
            unplug(serial);
        if (c.then == Then::LeavesInRead)
            ASSERT_TRUE(fault(serial, {"hold-reply", "GET", "general"}));
        const int before = received();
        toasts.clear();
        auto ended = std::make_shared<std::optional<QOVADeviceRequests::Ended>>();
        ASSERT_TRUE(QOVADeviceRequests::ask({c.request, subjectOf(serial), c.fields},
                                            [ended](const QOVADeviceRequests::Ended &end) {
                                                *ended = end;
                                                return false;
                                            }));
        if (c.then == Then::LeavesInRead) {
            ASSERT_TRUE(waitUntil([&] { return device.device->repliesOnTheirWay() > 0; }));
            unplug(serial);
        }
        ASSERT_TRUE(waitUntil([&] { return ended->has_value(); }));
        EXPECT_EQ((*ended)->end, QOVADeviceRequests::End::NotSent) << qPrintable((*ended)->failure.text());
        const QString told = c.then != Then::Stays ? QOVADeviceRequests::leftUnsentText(kName)
                                                   : qtTrId(QOVAUserRequestTable::row(c.request).notSentText);
        EXPECT_TRUE(waitUntil([&] { return toasts.has(false, told); })) << qPrintable(toasts.describe());
        EXPECT_TRUE(runPostedEvents());
        EXPECT_EQ(toasts.all().size(), 1) << qPrintable(toasts.describe());
        EXPECT_EQ(toasts.subjectsOf(told), QStringList{kName});
        EXPECT_TRUE(logText().contains(endLine(c.request, serial, "not sent"))) << "no \"not sent\" end logged";
        EXPECT_FALSE(QOVADeviceRequests::isUnderWay(serial, c.request));
        // Nothing reached the device, and it holds what it held.
        EXPECT_EQ(received(), before);
        EXPECT_EQ(nameOf(device), nameHeld);
        if (c.then == Then::Stays)
            unplug(serial);
        testsupport::closeToasts();
    }
}

// The user saves on the General page and the device leaves while the read
// the write needs first is out: the user on the device's page hears one
// message, that nothing was changed (not that it may not have been saved).
TEST_F(RequestEnds, LeavingDuringTheReadBeforeASaveChangedNothing)
{
    const QString serial = QStringLiteral("ORREADLEFT");
    SimHandle bar = plugDevice(sim::Family::Orbrin, serial, QStringLiteral("1.3.0.5"), kName);
    ASSERT_TRUE(bar);
    ASSERT_TRUE(openDevicePage(serial));
    QOVAOrbrinGeneralView *view = generalWithName(QStringLiteral("Atrium"));
    ASSERT_TRUE(view && view->saveButton()->isEnabled());
    ASSERT_TRUE(fault(serial, {"hold-reply", "GET", "general"}));
    toasts.clear();
    click(view->saveButton());
    ASSERT_TRUE(waitUntil([&] { return bar.device->repliesOnTheirWay() > 0; }));
    unplug(serial);
    const QString told = QOVADeviceRequests::leftUnsentText(kName);
    EXPECT_TRUE(waitUntil([&] { return logText().contains(endLine(R::GeneralSave, serial, "not sent")); }));
    EXPECT_TRUE(waitUntil([&] { return toasts.has(false, told); })) << qPrintable(toasts.describe());
    toastShot(QStringLiteral("left_before_the_write_was_sent"));
    EXPECT_TRUE(runPostedEvents());
    EXPECT_EQ(toasts.texts(), QStringList{told});
    EXPECT_EQ(count(bar, QStringLiteral("general"), "PUT"), 0);
    EXPECT_EQ(bar.device->deviceName(), kName);
}

// A Save of the General page that reaches its controller while a Save of
// the device is out (asked on an earlier showing; its Save is held, the
// press comes as from a control a page does not hold) is told that one is
// under way; nothing more goes to the device.
TEST_F(RequestEnds, APressWhileOneOfItsKindIsOutIsTold)
{
    const QString serial = QStringLiteral("ORHELDPRESS");
    SimHandle bar = plugDevice(sim::Family::Orbrin, serial, QStringLiteral("1.3.0.5"), kName);
    ASSERT_TRUE(bar);
    ASSERT_TRUE(openDevicePage(serial));
    QOVAOrbrinGeneralView *view = generalWithName(QStringLiteral("Atrium"));
    ASSERT_TRUE(view && view->saveButton()->isEnabled());
    ASSERT_TRUE(fault(serial, {"hold-reply", "PUT", "general"}));
    toasts.clear();
    ASSERT_TRUE(QOVADeviceRequests::ask({R::GeneralSave, subjectOf(serial), {{"device_name", "Lobby"}}}));
    ASSERT_TRUE(waitUntil([&] { return bar.device->repliesOnTheirWay() > 0; }));
    ASSERT_TRUE(QOVADeviceRequests::isUnderWay(serial, R::GeneralSave));
    ASSERT_FALSE(view->saveButton()->isEnabled()) << "the Save is not held while one is out";
    // The press as it reaches the page's controller from a control the
    // page does not hold.
    ASSERT_TRUE(view->delegate());
    view->delegate()->setGeneralInformationwitDeviceName(QStringLiteral("Atrium"), QStringLiteral("United States"),
                                                         QStringLiteral("auto"), QStringLiteral("pool.ntp.org"), false);
    const QString told = qtTrId("NOTIFICATION_TIP_REQUEST_UNDER_WAY");
    EXPECT_TRUE(waitUntil([&] { return toasts.has(false, told); })) << qPrintable(toasts.describe());
    EXPECT_EQ(toasts.subjectsOf(told), QStringList{kName});
    EXPECT_EQ(count(bar, QStringLiteral("general"), "PUT"), 1);
    // The first one still ends as itself.
    ASSERT_TRUE(fault(serial, {"release"}));
    EXPECT_TRUE(waitUntil([&] { return toasts.has(true, qtTrId("NOTIFICATION_TIP_SAVE_SUCCESSED")); }))
        << qPrintable(toasts.describe());
    EXPECT_EQ(count(bar, QStringLiteral("general"), "PUT"), 1);
    EXPECT_EQ(bar.device->deviceName(), QLatin1String("Lobby"));
}

// Return in the sign-in's password field while a sign-in is out is told
// that one is under way: one sign-in goes to the device, and its answer
// still opens the administrator settings.
TEST_F(RequestEnds, ReturnInTheSignInWhileOneIsOutIsTold)
{
    const QString serial = QStringLiteral("ORSIGNRET");
    SimHandle bar = plugDevice(sim::Family::Orbrin, serial, QStringLiteral("1.3.0.5"), kName);
    ASSERT_TRUE(bar);
    bar.state->setAdminPassword(QStringLiteral("admin"));
    ASSERT_TRUE(openDevicePage(serial));
    clickTab("STRING_ADMIN_SETTINGS");
    ASSERT_TRUE(waitForPage<QOVAAdminSignIn>("adminSigninView"));
    ASSERT_TRUE(fault(serial, {"hold-reply", "PUT", "login"}));
    toasts.clear();
    signIn(QStringLiteral("admin"));
    ASSERT_TRUE(waitUntil([&] { return bar.device->repliesOnTheirWay() > 0; }));
    // Return again, in the field that still holds the password.
    auto *signInPage = qobject_cast<QOVAAdminSignIn *>(page()->currentView());
    ASSERT_TRUE(signInPage);
    QLineEdit *field = nullptr;
    for (QLineEdit *edit : signInPage->passwordTextField()->findChildren<QLineEdit *>())
        if (edit->isVisible())
            field = edit;
    ASSERT_TRUE(field && !field->text().isEmpty());
    QTest::keyClick(field, Qt::Key_Return);
    const QString told = qtTrId("NOTIFICATION_TIP_REQUEST_UNDER_WAY");
    EXPECT_TRUE(waitUntil([&] { return toasts.has(false, told); })) << qPrintable(toasts.describe());
    EXPECT_EQ(toasts.subjectsOf(told), QStringList{kName});
    EXPECT_EQ(count(bar, QStringLiteral("login"), "PUT"), 1);
    ASSERT_TRUE(fault(serial, {"release"}));
    EXPECT_TRUE(waitUntil([&] { return logText().contains(QStringLiteral("Success login the Orbrin")); }));
    EXPECT_EQ(logText().count(endLine(R::SignIn, serial, "not sent")), 0);
}

// A name Save whose answer never came, and whose page's read of the record
// fails too: the device took the name. Its name is read again until it
// can be, and the tile and the firmware row show the name it holds; when it
// cannot be read at all, the user is told so under the device.
TEST_F(RequestEnds, AfterASaveOfUnknownEndTheNameShownFollowsTheDevice)
{
    struct Case {
        const char *what;
        const char *serial;
        int failedNameReads;  // -1: every one
    };
    const Case cases[] = {
        {"its name reads again on a later read", "ORNAMEREAD1", 1},
        {"its name cannot be read", "ORNAMEREAD2", -1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const QString serial = QLatin1String(c.serial);
        SimHandle bar = plugDevice(sim::Family::Orbrin, serial, QStringLiteral("1.3.0.5"), kName);
        ASSERT_TRUE(bar);
        // The firmware page reads the bar's information as its row comes: that
        // read goes out (and is answered, the device answering in order)
        // before the Save, so the read failed below is the name's.
        ASSERT_TRUE(firmwarePageHeard(serial));
        ASSERT_TRUE(openDevicePage(serial));
        QOVAOrbrinGeneralView *view = generalWithName(QStringLiteral("Atrium"));
        ASSERT_TRUE(view && view->saveButton()->isEnabled());
        // The device takes writes and never answers them; once it took the
        // name, the page's read of the record fails.
        ASSERT_TRUE(fault(serial, {"writes-only"}));
        ASSERT_TRUE(fault(serial, {"no-reply"}));
        toasts.clear();
        click(view->saveButton());
        ASSERT_TRUE(waitUntil([&] { return bar.device->deviceName() == QLatin1String("Atrium"); }));
        bar.state->failRequest(QStringLiteral("general"), true, 500, QStringLiteral("busy"));
        // The user goes to the device list; the write's bound runs out.
        ASSERT_TRUE(showDeviceList());
        if (c.failedNameReads < 0)
            bar.state->failRequest(QStringLiteral("device_info"), true, 500, QStringLiteral("busy"));
        else
            bar.state->failRequestTimes(QStringLiteral("device_info"), true, 500, QStringLiteral("busy"),
                                        c.failedNameReads);
        clock.runOutBounds();
        EXPECT_TRUE(waitUntil([&] { return toasts.has(false, qtTrId("NOTIFICATION_TIP_NOT_ANSWERED")); }))
            << qPrintable(toasts.describe());
        if (c.failedNameReads < 0) {
            const QString told = qtTrId("NOTIFICATION_TIP_NAME_NOT_READ");
            EXPECT_TRUE(waitUntil([&] { return toasts.has(false, told); })) << qPrintable(toasts.describe());
            toastShot(QStringLiteral("name_not_read_again"));
            EXPECT_EQ(toasts.subjectsOf(told), QStringList{kName});
            EXPECT_EQ(listedName(serial), kName);
        } else {
            EXPECT_TRUE(waitUntil([&] { return listedName(serial) == QLatin1String("Atrium"); }))
                << qPrintable(listedName(serial));
            EXPECT_TRUE(waitUntil([&] { return firmwareRowName(serial) == QLatin1String("Atrium"); }))
                << qPrintable(firmwareRowName(serial));
            EXPECT_TRUE(logText().contains(QStringLiteral("Device information read again failure")));
        }
        ASSERT_TRUE(fault(serial, {"clear"}));
        bar.state->clearRequestFailures();
        unplug(serial);
        testsupport::closeToasts();
    }
}

// The application quits while a Save is out: the log says what became of
// it. One still reading what it writes over never went out ("not sent");
// one handed to the device was not answered.
TEST_F(RequestEnds, AQuitLogsWhetherTheSaveWentOut)
{
    struct Case {
        const char *what;
        const char *serial;
        const char *held;  // the method whose answer is held
        QString logged;
    };
    const Case cases[] = {
        {"the write waits behind its read", "ORQUITREAD", "GET",
         endLine(R::GeneralSave, QStringLiteral("ORQUITREAD"), "not sent")
             + QLatin1String(QOVAFailure::causeName(QOVAFailure::Cause::QuitUnsent)) + QLatin1Char(')')},
        {"the write is out", "ORQUITSENT", "PUT",
         QStringLiteral("General Save of %1 (ORQUITSENT) was not answered before the application quit (%2)")
             .arg(kName, QLatin1String(QOVAFailure::causeName(QOVAFailure::Cause::Quit)))},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const QString serial = QLatin1String(c.serial);
        SimHandle bar = plugDevice(sim::Family::Orbrin, serial, QString(), kName);
        ASSERT_TRUE(bar);
        ASSERT_TRUE(fault(serial, {"hold-reply", c.held, "general"}));
        ASSERT_TRUE(QOVADeviceRequests::ask({R::GeneralSave, subjectOf(serial), {{"device_name", "Atrium"}}}));
        ASSERT_TRUE(waitUntil([&] { return bar.device->repliesOnTheirWay() > 0; }));
        QOVADeviceRequests::endAtQuit();
        EXPECT_TRUE(logText().contains(c.logged)) << qPrintable(c.logged);
        EXPECT_FALSE(logText().contains(QStringLiteral("General Save of %1 (%2) was not answered before the application quit")
                                            .arg(kName, serial))
                     && QLatin1String(c.held) == QLatin1String("GET"))
            << "a write that never went out is logged as not answered";
        ASSERT_TRUE(fault(serial, {"clear"}));
        unplug(serial);
        testsupport::closeToasts();
    }
}

// The shell tells that the device left while requests it had been handed
// were out: its one message speaks of what was cut (a sign-in, a download:
// neither is a change), a change among them as a change.
TEST_F(RequestEnds, TheDepartureMessageSpeaksOfWhatWasCut)
{
    struct Out {
        R request;
        QJsonObject fields;
        const char *method;
        const char *url;
    };
    const Out signIn{R::SignIn, {{"password", "admin"}}, "PUT", "login"};
    const Out download{R::ConfigExport, {}, "GET", "config_file"};
    const Out save{R::OsdSave, {{"enable", true}}, "PUT", "osd"};
    struct Case {
        const char *what;
        const char *serial;
        std::vector<Out> out;
        QString told;
    };
    const Case cases[] = {
        {"a sign-in", "ORCUTSIGN", {signIn}, QOVADeviceRequests::departedText(QOVARequestKind::SignIn, kName)},
        {"a download", "ORCUTLOAD", {download}, QOVADeviceRequests::departedText(QOVARequestKind::Download, kName)},
        {"a sign-in and a download", "ORCUTBOTH", {signIn, download},
         qtTrId("NOTIFICATION_TIP_LEFT_BEFORE_ANSWERING").arg(kName)},
        {"a download and a change", "ORCUTSAVE", {download, save}, QOVADeviceRequests::departedText(kName)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const QString serial = QLatin1String(c.serial);
        SimHandle bar = plugDevice(sim::Family::Orbrin, serial, QString(), kName);
        ASSERT_TRUE(bar);
        bar.state->setAdminPassword(QStringLiteral("admin"));
        // (The replies after the one held are held as well.)
        ASSERT_TRUE(fault(serial, {"hold-reply", c.out.front().method, c.out.front().url}));
        toasts.clear();
        for (const Out &out : c.out)
            ASSERT_TRUE(QOVADeviceRequests::ask({out.request, subjectOf(serial), out.fields}));
        ASSERT_TRUE(waitUntil([&] { return bar.device->repliesOnTheirWay() >= c.out.size(); }));
        // Told by the shell before any request hears of it.
        QOVADeviceRequests::tellDisconnected(subjectOf(serial));
        unplug(serial);
        EXPECT_TRUE(waitUntil([&] { return toasts.has(false, c.told); })) << qPrintable(toasts.describe());
        for (const Out &out : c.out)
            EXPECT_TRUE(waitUntil([&] { return !QOVADeviceRequests::isUnderWay(serial, out.request); }));
        EXPECT_TRUE(runPostedEvents());
        EXPECT_EQ(toasts.texts(), QStringList{c.told});
        QOVADeviceRequests::forgetDeparture(serial);
        testsupport::closeToasts();
    }
}
