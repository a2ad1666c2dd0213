// What the user is told of a request follows from what became of it, never
// from the words of its failure: a refusal the device sent, an error of the
// device's own, an answer that could not be read, a send that failed before
// anything left or part-way, and the device leaving. Each end is told once,
// under the device asked (one of two bars of one family), after the user
// went to the other bar's page where the end came late; what the device
// holds afterwards is what the application shows.

#include "SettingsAppTestSupport.h"

#include <QRegularExpression>

#include "QOVAButton.h"
#include "QOVATextField.h"
#include "device/QOVADeviceRequests.h"
#include "settings/QOVAAdminSignIn.h"
#include "settings/QOVAFactoryResetView.h"
#include "settings/QOVAOrbrinGeneralView.h"
#include "settings/QOVAPasswordSettingsView.h"
#include "settings/QOVASystemRestartView.h"

#include <QFile>
#include <QTemporaryDir>

#include <functional>

using namespace settingsapptest;

namespace requestends {

const QString kCauseAlpha = QStringLiteral("Alpha");
const QString kCauseBeta = QStringLiteral("Beta");
const QString kCauseNewPassword = QStringLiteral("New-pass1");

enum class Cause { Refused, DeviceFailed, Unreadable, NotSent, PartSent, Departed };

const char *causeName(Cause cause)
{
    switch (cause) {
    case Cause::Refused:
        return "refused";
    case Cause::DeviceFailed:
        return "an error of the device's own";
    case Cause::Unreadable:
        return "an answer that could not be read";
    case Cause::NotSent:
        return "nothing sent";
    case Cause::PartSent:
        return "a send that failed after the device took it";
    case Cause::Departed:
        return "the device left";
    }
    return "?";
}

} // namespace requestends

using namespace requestends;

class RequestEndsByCause : public SettingsAppFixture {
protected:
    // Each request ends by its cause, never by its bound, however long the
    // user's way to the other bar takes on a busy machine.
    HeldExchangeClock clock;
};

TEST_F(RequestEndsByCause, EachCauseIsToldAsWhatBecameOfTheRequest)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString renaming = dir.filePath(QStringLiteral("room-4.xml"));
    {
        QFile file(renaming);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("<?xml version=\"1.0\"?>\n<config>\n  <device_name>Room 4</device_name>\n</config>\n");
    }
    SimHandle beta = plugDevice(sim::Family::Orbrin, "ORBETA", "1.3.0.5", kCauseBeta);
    ASSERT_TRUE(beta);

    const auto nameHeld = [](const SimHandle &alpha) {
        const auto general = alpha.state->settingsOf(QStringLiteral("general"));
        return general ? general->value(QStringLiteral("device_name")).toString() : QString();
    };
    struct Row {
        const char *request;
        const char *url;
        // The device's refusal of it: its status and words.
        int refusal;
        const char *refusalText;
        // Opens its page, ready for the press; then returns the press.
        std::function<std::function<void()>(const SimHandle &alpha)> open;
        // Whether the device holds the change (for a request that changes
        // nothing that can be read back: always).
        std::function<bool(const SimHandle &alpha)> changed;
        // The name the application shows once the device took the change.
        QString takenName;
        // The texts of its ends, by cause.
        std::function<QString(Cause)> told;
        // A request the device acts on by leaving the bus (a restart) is not
        // let through: its leaving would be news of its own.
        bool leavesWhenTaken = false;
    };
    using Press = std::function<void()>;
    const auto general = [&](const SimHandle &) -> Press {
        openAdminEntry("STRING_GENERAL_SETTINGS");
        auto *view = waitForPage<QOVAOrbrinGeneralView>("orbrinGeneralView");
        if (!view || !waitUntil([&] { return view->isReadFromDevice(); }))
            return {};
        QOVATextField *field = view->deviceNameEditor();
        field->setFocus();
        field->selectAll();
        QTest::keyClicks(field, QStringLiteral("Atrium"));
        if (!view->saveButton()->isEnabled())
            return {};
        return [this, view] { click(view->saveButton()); };
    };
    const auto import = [&](const SimHandle &) -> Press {
        openAdminEntry("STRING_CONFIGURATION");
        if (!waitForPage<QOVADisplayBaseView>("configurationView"))
            return {};
        return [&] { configuration()->importConfigFileFromPC(nullptr, renaming); };
    };
    const auto password = [&](const SimHandle &alpha) -> Press {
        openAdminEntry("STRING_PASSWORD_SETTINGS");
        if (!waitForPage<QOVAPasswordSettingsView>("passwordSettingsView") || !page()->passwordPageController())
            return {};
        return [this, old = alpha.state->adminPassword()] {
            page()->passwordPageController()->modify(old, kCauseNewPassword);
        };
    };
    const auto restart = [&](const SimHandle &) -> Press {
        openAdminEntry("STRING_SYSTEM_RESTART");
        auto *view = waitForPage<QOVASystemRestartView>("systemRestartView");
        if (!view)
            return {};
        return [this, view] { click(view->restartButton()); };
    };
    // A change whose answer never came readably may have been made.
    const auto changeTexts = [](const char *refused, const char *unread, const char *deviceFailed) {
        return [=](Cause cause) {
            switch (cause) {
            case Cause::Refused:
                return qtTrId(refused);
            case Cause::DeviceFailed:
                return qtTrId(deviceFailed);
            case Cause::Unreadable:
            case Cause::PartSent:
                return qtTrId(unread);
            case Cause::NotSent:
                return qtTrId("NOTIFICATION_TIP_NOT_SENT");
            case Cause::Departed:
                return qtTrId("NOTIFICATION_TIP_MAY_NOT_BE_SAVED").arg(kCauseAlpha);
            }
            return QString();
        };
    };
    // The end comes with the user on the other bar's page: the page that
    // asked is gone, and only the name the device holds is read again.
    const auto generalTexts = [&](Cause cause) {
        // Its read before the write goes out as the write does: a send that
        // fails fails the read, and nothing was written (one that could not
        // be sent says so).
        if (cause == Cause::NotSent)
            return qtTrId("NOTIFICATION_TIP_NOT_SENT");
        if (cause == Cause::PartSent)
            return qtTrId("NOTIFICATION_TIP_SAVE_FAILED");
        return changeTexts("NOTIFICATION_TIP_SAVE_FAILED", "NOTIFICATION_TIP_ANSWER_UNREAD_NAME_READ",
                           "NOTIFICATION_TIP_DEVICE_FAILED_NAME_READ")(cause);
    };
    const auto importTexts = [&](Cause cause) {
        if (cause == Cause::Refused)
            return qtTrId("NOTIFICATION_IMPORT_CONFIG_REFUSED").arg(QStringLiteral("no setting it knows"));
        return changeTexts("", "NOTIFICATION_TIP_ANSWER_UNREAD_NAME_READ", "NOTIFICATION_TIP_DEVICE_FAILED_NAME_READ")(
            cause);
    };
    // A restart changes nothing the device holds, and nothing is read again
    // after it: no text says either; one the device left with was
    // restarting.
    const auto restartTexts = [](Cause cause) {
        switch (cause) {
        case Cause::Refused:
            return qtTrId("NOTIFICATION_REQUEST_REJECTED");
        case Cause::DeviceFailed:
            return qtTrId("NOTIFICATION_TIP_RESTART_DEVICE_FAILED");
        case Cause::Unreadable:
        case Cause::PartSent:
            return qtTrId("NOTIFICATION_TIP_RESTART_ANSWER_UNREAD");
        case Cause::NotSent:
            return qtTrId("NOTIFICATION_TIP_RESTART_NOT_SENT");
        case Cause::Departed:
            return qtTrId("NOTIFICATION_TIP_LEFT_RESTARTING").arg(kCauseAlpha);
        }
        return QString();
    };
    const Row rows[] = {
        {"General Save", "general", 400, "Reject", general,
         [&](const SimHandle &alpha) { return nameHeld(alpha) == QLatin1String("Atrium"); },
         QStringLiteral("Atrium"), generalTexts},
        {"configuration import", "config_file", 400, "no setting it knows", import,
         [&](const SimHandle &alpha) { return nameHeld(alpha) == QLatin1String("Room 4"); },
         QStringLiteral("Room 4"), importTexts},
        {"password change", "admin", 401, "invalid old password", password,
         [](const SimHandle &alpha) { return alpha.state->adminPassword() == kCauseNewPassword; }, kCauseAlpha,
         changeTexts("NOTIFICATION_TIP_OLD_PWD_ERROR", "NOTIFICATION_TIP_PASSWORD_ANSWER_UNREAD",
                     "NOTIFICATION_TIP_PASSWORD_DEVICE_FAILED")},
        {"system restart", "ops", 400, "busy", restart, [](const SimHandle &) { return true; }, kCauseAlpha,
         restartTexts, true},
    };
    const Cause causes[] = {Cause::Refused,  Cause::DeviceFailed, Cause::Unreadable,
                            Cause::NotSent,  Cause::PartSent,     Cause::Departed};

    int n = 0;
    for (const Row &row : rows) {
        for (const Cause cause : causes) {
            if (row.leavesWhenTaken && (cause == Cause::Unreadable || cause == Cause::PartSent))
                continue;
            SCOPED_TRACE(std::string(row.request) + ", " + causeName(cause));
            const QString serial = QStringLiteral("ORCAUSE%1").arg(++n);
            SimHandle alpha = plugDevice(sim::Family::Orbrin, serial, "1.3.0.5", kCauseAlpha);
            ASSERT_TRUE(alpha);
            ASSERT_TRUE(openDevicePage(serial));
            const bool atSend = cause == Cause::NotSent || cause == Cause::PartSent;
            // What the device answers with; a failed send fails at once, the
            // user still on the page.
            const std::function<void()> press = row.open(alpha);
            ASSERT_TRUE(press);
            // The firmware page's question to the new bar, asked while the
            // answer is held, would wait behind it: the unreadable answer
            // would be no one's, and the request would wait for its bound,
            // which the clock holds.
            if (cause == Cause::Unreadable)
                ASSERT_TRUE(firmwarePageHeard(serial));
            if (cause == Cause::Refused)
                alpha.state->failRequest(QLatin1String(row.url), false, row.refusal, QLatin1String(row.refusalText));
            if (cause == Cause::DeviceFailed)
                alpha.state->failRequest(QLatin1String(row.url), false, 500, QStringLiteral("internal error"));
            if (atSend)
                ASSERT_TRUE(fault(serial, {cause == Cause::NotSent ? "set-never-sent" : "set-fail-taken", "0"}));
            else
                ASSERT_TRUE(fault(serial, {"hold-reply", "PUT", QLatin1String(row.url)}));
            toasts.clear();
            press();
            if (!atSend) {
                // The request is out and its answer held; the user goes to
                // the other bar's page, and the end comes there.
                ASSERT_TRUE(waitUntil([&] { return alpha.device->repliesOnTheirWay() > 0; }));
                ASSERT_TRUE(openDevicePage(QStringLiteral("ORBETA")));
                EXPECT_TRUE(toasts.isEmpty()) << qPrintable(toasts.describe());
                if (cause == Cause::Departed) {
                    unplug(serial);
                } else {
                    if (cause == Cause::Unreadable) {
                        ASSERT_TRUE(fault(serial, {"writes-only"}));
                        ASSERT_TRUE(fault(serial, {"read-fail", "0"}));
                    }
                    ASSERT_TRUE(fault(serial, {"release"}));
                }
            }
            const QString told = row.told(cause);
            const bool said = waitUntil([&] { return toasts.has(false, told); });
            EXPECT_TRUE(said) << "told instead: " << qPrintable(toasts.describe());
            EXPECT_TRUE(runPostedEvents());
            // Once, under the device asked, and nothing else of it.
            if (said) {
                EXPECT_EQ(toasts.subjectsOf(told), QStringList{kCauseAlpha});
                EXPECT_EQ(toasts.all().size(), 1) << qPrintable(toasts.describe());
            }
            if (cause == Cause::Departed)
                continue;
            ASSERT_TRUE(fault(serial, {"clear"}));
            alpha.state->clearRequestFailures();
            // A change the device may have made is read back; one it refused,
            // failed or never got is not there.
            // (The General Save's read before it fails as a send does: nothing
            // is written then.)
            const bool general = row.url == QLatin1String("general");
            const bool mayHaveTaken = cause == Cause::Unreadable || (cause == Cause::PartSent && !general);
            if (mayHaveTaken) {
                EXPECT_TRUE(waitUntil([&] { return row.changed(alpha); }));
                // Read again as the end came (a failing send fails that
                // read as well).
                if (!atSend)
                    EXPECT_TRUE(waitUntil([&] { return listedName(serial) == row.takenName; }))
                        << qPrintable(listedName(serial));
            } else if (row.url != QLatin1String("ops")) {
                EXPECT_FALSE(row.changed(alpha));
                EXPECT_EQ(listedName(serial), kCauseAlpha);
            }
            ASSERT_TRUE(showDeviceList());
            unplug(serial);
            testsupport::closeToasts();
        }
    }
}

// The device the user signs in to leaves before it answers: one message says
// so, by the device's name, in the words of a sign-in (it did not finish;
// no change is spoken of), and the password (which was right) is not called
// wrong.
TEST_F(RequestEndsByCause, ADepartureDuringASignInIsOneMessage)
{
    SimHandle alpha = plugDevice(sim::Family::Orbrin, "ORSIGNIN", "1.3.0.5", kCauseAlpha);
    SimHandle beta = plugDevice(sim::Family::Orbrin, "ORBETA2", "1.3.0.5", kCauseBeta);
    ASSERT_TRUE(alpha && beta);
    alpha.state->setAdminPassword(QStringLiteral("admin"));
    ASSERT_TRUE(openDevicePage(QStringLiteral("ORSIGNIN")));
    clickTab("STRING_ADMIN_SETTINGS");
    ASSERT_TRUE(waitForPage<QOVAAdminSignIn>("adminSigninView"));
    ASSERT_TRUE(fault(QStringLiteral("ORSIGNIN"), {"hold-reply", "PUT", "login"}));
    toasts.clear();
    signIn(QStringLiteral("admin"));
    ASSERT_TRUE(waitUntil([&] { return alpha.device->repliesOnTheirWay() > 0; }));
    unplug(QStringLiteral("ORSIGNIN"));
    const QString told = QOVADeviceRequests::departedText(QOVARequestKind::SignIn, kCauseAlpha);
    ASSERT_TRUE(waitUntil([&] { return toasts.has(false, told); })) << qPrintable(toasts.describe());
    // The other bar's return after it comes after every event of the
    // departure: by then a second message would have been shown.
    SimHandle again = plugDevice(sim::Family::Orbrin, "ORSIGNIN", "1.3.0.5", kCauseAlpha);
    ASSERT_TRUE(again);
    EXPECT_TRUE(runPostedEvents());
    EXPECT_EQ(toasts.texts(), QStringList{told}) << qPrintable(toasts.describe());
    EXPECT_EQ(toasts.subjectsOf(told), QStringList{kCauseAlpha});
}

// A device that answers and leaves the bus at once (a restart, a factory
// reset) may leave before the application has handed its answer on: the
// answer read ends the request, as done, and its success is logged; the
// departure ends nothing more. The main thread handles nothing until the
// application has let the device go.
TEST_F(RequestEndsByCause, AnAnswerReadBeforeTheDeviceLeftEndsTheRequest)
{
    struct Row {
        const char *request;
        const char *entry;
        const char *doneLog;
        std::function<std::function<void()>()> open;  // opens the page; returns the press
    };
    const Row rows[] = {
        {"system restart", "STRING_SYSTEM_RESTART", "send system restart successfully.",
         [this]() -> std::function<void()> {
             auto *view = waitForPage<QOVASystemRestartView>("systemRestartView");
             if (!view)
                 return {};
             return [this, view] { click(view->restartButton()); };
         }},
        {"factory reset", "STRING_FACTORY_RESET", "send factory reset successfully.",
         [this]() -> std::function<void()> {
             auto *view = waitForPage<QOVAFactoryResetView>("factoryResetView");
             if (!view || !view->delegate())
                 return {};
             // As the confirmation's Reset does.
             return [view] { view->delegate()->sendFactoryReset(); };
         }},
    };
    const QString leftLine = QStringLiteral("was not answered before the device left");
    int n = 0;
    for (const Row &row : rows) {
        SCOPED_TRACE(row.request);
        const QString serial = QStringLiteral("ORLEAVES%1").arg(++n);
        SimHandle alpha = plugDevice(sim::Family::Orbrin, serial, "1.3.0.5", kCauseAlpha);
        ASSERT_TRUE(alpha);
        ASSERT_TRUE(openDevicePage(serial));
        openAdminEntry(row.entry);
        const std::function<void()> press = row.open();
        ASSERT_TRUE(press);
        ASSERT_TRUE(fault(serial, {"hold-reply", "PUT", "ops"}));
        toasts.clear();
        const QString doneLog = QLatin1String(row.doneLog);
        const qsizetype done = logText().count(doneLog);
        const qsizetype left = logText().count(leftLine);
        const auto arrivalsOf = [this, &serial] {
            const QRegularExpression matched(
                QStringLiteral("received device match notification:.*productSeriaNumber = %1[;}]").arg(serial));
            return logText().count(matched);
        };
        const qsizetype arrivals = arrivalsOf();
        press();
        ASSERT_TRUE(waitUntil([&] { return alpha.device->repliesOnTheirWay() > 0; }));
        // The answer goes, and the device leaves once it has been read.
        const int departures = alpha.device->departuresHandedOn();
        ASSERT_TRUE(fault(serial, {"release"}));
        ASSERT_TRUE(alpha.device->waitForDeparturesHandedOn(departures + 1,
                                                            std::chrono::milliseconds(testsupport::hungTestBoundMs())));
        ASSERT_TRUE(waitUntil([&] {
            const QString log = logText();
            return log.count(doneLog) > done || log.count(leftLine) > left;
        }));
        EXPECT_TRUE(runPostedEvents());
        const QString log = logText();
        EXPECT_EQ(log.count(doneLog), done + 1);
        EXPECT_EQ(log.count(leftLine), left);
        EXPECT_FALSE(toasts.has(false, QOVADeviceRequests::departedText(kCauseAlpha))) << qPrintable(toasts.describe());
        ASSERT_TRUE(fault(serial, {"clear"}));
        testsupport::closeToasts();
        // The device comes back from its restart or reset, then goes for
        // good: the next row's plug waits for a device more in the list,
        // which must be its own, not this one back.
        ASSERT_TRUE(waitUntil([&] { return arrivalsOf() > arrivals && tileOf(serial); }))
            << "the device did not come back";
        unplug(serial);
    }
}
