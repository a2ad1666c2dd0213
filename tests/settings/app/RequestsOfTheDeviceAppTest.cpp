// What the user asks of a device belongs to the device, not to the page it
// was asked on: its end comes after the user has gone elsewhere (the device
// list, the firmware page, another device's page), and is told there, under
// the name of the device it was asked of, as that device was named when it
// was asked (a rename it took: as it is named now); what it changed shows
// everywhere the device is shown.
//
// Two video bars of one family, "Alpha" and "Beta": each request is asked
// on Alpha, its answer held back by the device (`hold-reply`), the user
// goes elsewhere, and the answer is let through (`release`).

#include "SettingsAppTestSupport.h"

#include "AppDelegate.h"
#include "QOVAButton.h"
#include "QOVACollectionViewItem.h"
#include "QOVAIOManager.h"
#include "QOVALabel.h"
#include "QOVATextField.h"
#include "firmware/ui/QOVAFirmwareViewController.h"
#include "settings/QOVAFactoryResetView.h"
#include "settings/QOVAOrbrinGeneralView.h"
#include "settings/QOVAPasswordSettingsView.h"
#include "settings/QOVASystemRestartView.h"

#include "sim/SimFamily.h"

#include <QCheckBox>
#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>

#include <string_view>

#include <functional>
#include <mutex>
#include <optional>
#include <utility>

using namespace settingsapptest;

namespace {

const QString kAlpha = QStringLiteral("Alpha");
const QString kBeta = QStringLiteral("Beta");

// A device that acts on one request at once and answers it only when let
// go, while it answers every other request in time, as a device does whose
// answer waits for the work the request started (the simulator's own hold
// keeps the replies after the held one back too, and a device page does not
// open while its questions wait).
class AnswersOneLate : public sim::SimRequestHandler {
public:
    AnswersOneLate(std::shared_ptr<sim::SimRequestHandler> inner, QString method, QString url)
        : m_inner(std::move(inner)), m_method(std::move(method)), m_url(std::move(url))
    {
    }

    sim::SimReply handleRequest(sim::SimDeviceHost &host, const QJsonObject &head, const QByteArray &body,
                                int dataType) override
    {
        sim::SimReply reply = m_inner->handleRequest(host, head, body, dataType);
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_held || head.value(QStringLiteral("type")).toString() != m_method
            || head.value(QStringLiteral("url")).toString() != m_url)
            return reply;
        m_held = std::make_pair(head, reply);
        sim::SimReply none;
        none.silent = true;
        return none;
    }
    bool holds() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_held.has_value();
    }
    // The held answer goes to the host now.
    void release(sim::SimDevice &device)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (!m_held)
            return;
        device.replyLater(m_held->first, 0, [reply = m_held->second] { return std::optional(reply); });
    }

private:
    const std::shared_ptr<sim::SimRequestHandler> m_inner;
    const QString m_method;
    const QString m_url;
    mutable std::mutex m_mutex;
    std::optional<std::pair<QJsonObject, sim::SimReply>> m_held;
};

} // namespace

class RequestsOfTheDevice : public SettingsAppFixture {
protected:
    // Each request ends by what its device does, never by its bound, however
    // long the user's way elsewhere takes on a busy machine.
    HeldExchangeClock clock;

    void typeName(QOVAOrbrinGeneralView *general, const QString &name)
    {
        QOVATextField *field = general->deviceNameEditor();
        field->setFocus();
        field->selectAll();
        QTest::keyClicks(field, name);
    }
};

TEST_F(RequestsOfTheDevice, TheLateEndIsToldUnderTheDeviceItWasAskedOfWhereverTheUserIs)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString config = dir.filePath(QStringLiteral("other-family.xml"));
    {
        QFile file(config);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("<?xml version=\"1.0\"?>\n<config family=\"" + sim::familyKey(sim::Family::Vasko).toUtf8()
                   + "\">\n  <device_name>Room 4</device_name>\n</config>\n");
    }
    const QString renaming = dir.filePath(QStringLiteral("room-4.xml"));
    {
        QFile file(renaming);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("<?xml version=\"1.0\"?>\n<config>\n  <device_name>Room 4</device_name>\n</config>\n");
    }
    SimHandle beta = plugDevice(sim::Family::Orbrin, "ORBETA", "1.3.0.5", kBeta);

    enum class Goes { Back, Firmware, ToBeta };
    struct Row {
        const char *request;
        Goes goes;
        const char *heldUrl;
        // On Alpha's page: the request, asked as the user asks it.
        std::function<void(const SimHandle &alpha)> ask;
        bool success;
        QString told;
        // What the device holds once it answered.
        std::function<bool(const SimHandle &alpha)> holds;
        // The name the application shows for Alpha afterwards (list, tile,
        // firmware row).
        QString shownName;
    };
    const auto general = [&](const SimHandle &) {
        openAdminEntry("STRING_GENERAL_SETTINGS");
        auto *view = waitForPage<QOVAOrbrinGeneralView>("orbrinGeneralView");
        ASSERT_TRUE(view);
        ASSERT_TRUE(waitUntil([&] { return view->isReadFromDevice(); }));
        typeName(view, QStringLiteral("Atrium"));
        ASSERT_TRUE(view->saveButton()->isEnabled());
        click(view->saveButton());
    };
    const auto namedAtrium = [](const SimHandle &alpha) {
        const auto held = alpha.state->settingsOf(QStringLiteral("general"));
        return held && held->value(QStringLiteral("device_name")).toString() == QLatin1String("Atrium");
    };
    const auto importRenaming = [&](const SimHandle &) {
        openAdminEntry("STRING_CONFIGURATION");
        ASSERT_TRUE(waitForPage<QOVADisplayBaseView>("configurationView"));
        configuration()->importConfigFileFromPC(nullptr, renaming);
    };
    const auto namedRoom4 = [](const SimHandle &alpha) {
        const auto held = alpha.state->settingsOf(QStringLiteral("general"));
        return held && held->value(QStringLiteral("device_name")).toString() == QLatin1String("Room 4");
    };
    const Row rows[] = {
        {"General Save", Goes::Back, "general", general, true, qtTrId("NOTIFICATION_TIP_SAVE_SUCCESSED"),
         namedAtrium, QStringLiteral("Atrium")},
        {"General Save", Goes::Firmware, "general", general, true, qtTrId("NOTIFICATION_TIP_SAVE_SUCCESSED"),
         namedAtrium, QStringLiteral("Atrium")},
        {"System Restart, refused", Goes::ToBeta, "ops",
         [&](const SimHandle &alpha) {
             openAdminEntry("STRING_SYSTEM_RESTART");
             auto *view = waitForPage<QOVASystemRestartView>("systemRestartView");
             ASSERT_TRUE(view);
             alpha.state->failRequest(QStringLiteral("ops"), false, 400, QStringLiteral("busy"));
             click(view->restartButton());
         },
         false, qtTrId("NOTIFICATION_REQUEST_REJECTED"), [](const SimHandle &) { return true; }, kAlpha},
        {"administrator password change", Goes::ToBeta, "admin",
         [&](const SimHandle &alpha) {
             openAdminEntry("STRING_PASSWORD_SETTINGS");
             ASSERT_TRUE(waitForPage<QOVAPasswordSettingsView>("passwordSettingsView"));
             ASSERT_TRUE(page()->passwordPageController());
             page()->passwordPageController()->modify(alpha.state->adminPassword(), QStringLiteral("New-pass1"));
         },
         true, qtTrId("NOTIFICATION_TIP_SAVE_SUCCESSED"),
         [](const SimHandle &alpha) { return alpha.state->adminPassword() == QLatin1String("New-pass1"); }, kAlpha},
        {"factory reset, refused", Goes::ToBeta, "ops",
         [&](const SimHandle &alpha) {
             openAdminEntry("STRING_FACTORY_RESET");
             auto *view = waitForPage<QOVAFactoryResetView>("factoryResetView");
             ASSERT_TRUE(view && view->delegate());
             alpha.state->failRequest(QStringLiteral("ops"), false, 403, QStringLiteral("not allowed"));
             // As the confirmation's Reset does.
             view->delegate()->sendFactoryReset();
         },
         false, qtTrId("NOTIFICATION_REQUEST_REJECTED"), [](const SimHandle &) { return true; }, kAlpha},
        // The name a file gave is read from the device again, by the
        // device, and shows as a General Save's.
        {"configuration import", Goes::Back, "config_file", importRenaming, true,
         qtTrId("NOTIFICATION_IMPORT_CONFIG_SUCCESSED"), namedRoom4, QStringLiteral("Room 4")},
        {"configuration import", Goes::ToBeta, "config_file", importRenaming, true,
         qtTrId("NOTIFICATION_IMPORT_CONFIG_SUCCESSED"), namedRoom4, QStringLiteral("Room 4")},
        {"configuration import, refused", Goes::ToBeta, "config_file",
         [&](const SimHandle &) {
             openAdminEntry("STRING_CONFIGURATION");
             ASSERT_TRUE(waitForPage<QOVADisplayBaseView>("configurationView"));
             configuration()->importConfigFileFromPC(nullptr, config);
         },
         false, qtTrId("NOTIFICATION_IMPORT_CONFIG_REFUSED").arg(QStringLiteral("configuration of another device family")),
         [](const SimHandle &) { return true; }, kAlpha},
        {"certificate delete, refused", Goes::ToBeta, "ca_delete",
         [&](const SimHandle &) { certificates()->deleteCertitificate(QStringLiteral("wifi_ca_cert")); }, false,
         qtTrId("STRING_CERTIFICATES_NOT_DONE"), [](const SimHandle &) { return true; }, kAlpha},
    };
    int n = 0;
    for (const Row &row : rows) {
        const char *where = row.goes == Goes::Back ? "back to the device list"
                            : row.goes == Goes::Firmware ? "to the firmware page"
                                                         : "to Beta's page";
        SCOPED_TRACE(std::string(row.request) + ", the user goes " + where);
        const QString serial = QStringLiteral("ORALPHA%1").arg(++n);
        SimHandle alpha = plugDevice(sim::Family::Orbrin, serial, "1.3.0.5", kAlpha);
        ASSERT_TRUE(openDevicePage(serial));
        ASSERT_TRUE(fault(serial, {"hold-reply", "PUT", QLatin1String(row.heldUrl)}));
        toasts.clear();
        row.ask(alpha);
        if (HasFatalFailure())
            return;
        // The request is out and its answer held.
        ASSERT_TRUE(waitUntil([&] { return alpha.device->repliesOnTheirWay() > 0; }));

        switch (row.goes) {
        case Goes::Back:
            ASSERT_TRUE(showDeviceList());
            break;
        case Goes::Firmware:
            ASSERT_TRUE(showFirmwareUpdate());
            break;
        case Goes::ToBeta:
            ASSERT_TRUE(openDevicePage("ORBETA"));
            break;
        }
        EXPECT_TRUE(toasts.isEmpty()) << qPrintable(toasts.describe());

        ASSERT_TRUE(fault(serial, {"release"}));
        const bool told = waitUntil([&] { return toasts.has(row.success, row.told); });
        EXPECT_TRUE(told) << qPrintable(toasts.describe());
        EXPECT_TRUE(runPostedEvents());
        // Told once, under Alpha (as it was named when asked), and read so;
        // a rename the device took, under the name it took.
        if (told) {
            const QString subject = row.request == std::string_view("General Save") ? row.shownName : kAlpha;
            EXPECT_EQ(toasts.subjectsOf(row.told), QStringList{subject});
            EXPECT_EQ(toasts.namesOf(row.told), QStringList{subject + QStringLiteral(": ") + row.told});
        }
        EXPECT_TRUE(waitUntil([&] { return row.holds(alpha); }));
        EXPECT_TRUE(waitUntil([&] { return listedName(serial) == row.shownName; })) << qPrintable(listedName(serial));
        EXPECT_EQ(tileLine(serial), row.shownName);
        EXPECT_TRUE(waitUntil([&] { return firmwareRowName(serial) == row.shownName; }))
            << qPrintable(firmwareRowName(serial));
        // Beta's name is Beta's wherever it shows.
        EXPECT_EQ(listedName(QStringLiteral("ORBETA")), kBeta);
        settledShot(qPrintable(QStringLiteral("late_end_%1").arg(n)));
        // Alpha's page opened again names it so in its side menu from the
        // start.
        ASSERT_TRUE(openDevicePage(serial));
        EXPECT_EQ(menu()->deviceNameLabel()->stringValue(), row.shownName);

        ASSERT_TRUE(fault(serial, {"clear"}));
        alpha.state->clearRequestFailures();
        ASSERT_TRUE(showDeviceList());
        unplug(serial);
        // Gone from the device manager too, before the next bar is plugged.
        ASSERT_TRUE(waitUntil([&] {
            return QOVAIOManager::usbManagerShared()->deviceMutableArray().size() == qsizetype(listed());
        }));
    }
}

// A request under way holds the control that asked it, also when its page
// is shown again after the user went elsewhere: no second press goes out
// meanwhile, and the control is the page's again once the device answered.
TEST_F(RequestsOfTheDevice, ARequestUnderWayHoldsTheControlThatAskedIt)
{
    SimHandle alpha = plugDevice(sim::Family::Orbrin, "ORHOLD", "1.3.0.5", kAlpha);
    ASSERT_TRUE(openDevicePage("ORHOLD"));
    // Types into a password field's visible editor, over what it holds.
    const auto type = [](QWidget *field, const char *text) {
        for (QLineEdit *edit : field->findChildren<QLineEdit *>()) {
            if (!edit->isVisible())
                continue;
            edit->setFocus();
            edit->selectAll();
            QTest::keyClicks(edit, QLatin1String(text));
            return;
        }
        ADD_FAILURE() << "no editor to type into";
    };

    // The System Restart, refused once the device answers.
    openAdminEntry("STRING_SYSTEM_RESTART");
    auto *restart = waitForPage<QOVASystemRestartView>("systemRestartView");
    ASSERT_TRUE(restart);
    alpha.state->failRequest(QStringLiteral("ops"), false, 400, QStringLiteral("busy"));
    ASSERT_TRUE(fault("ORHOLD", {"hold-reply", "PUT", "ops"}));
    click(restart->restartButton());
    ASSERT_TRUE(waitUntil([&] { return count(alpha, QStringLiteral("ops"), "PUT") == 1; }));
    EXPECT_FALSE(restart->restartButton()->isEnabled());
    click(restart->restartButton());
    openAdminEntry("STRING_GENERAL_SETTINGS");
    openAdminEntry("STRING_SYSTEM_RESTART");
    restart = waitForPage<QOVASystemRestartView>("systemRestartView");
    ASSERT_TRUE(restart);
    EXPECT_FALSE(restart->restartButton()->isEnabled());
    settledShot("restart_held_while_under_way");
    ASSERT_TRUE(fault("ORHOLD", {"release"}));
    ASSERT_TRUE(waitUntil([&] { return toasts.shown("NOTIFICATION_REQUEST_REJECTED"); }));
    EXPECT_TRUE(waitUntil([&] { return restart->restartButton()->isEnabled(); }));
    EXPECT_EQ(count(alpha, QStringLiteral("ops"), "PUT"), 1);
    ASSERT_TRUE(fault("ORHOLD", {"clear"}));
    alpha.state->clearRequestFailures();

    // The administrator password change: its Save is held while the change
    // is under way, whatever the fields say.
    openAdminEntry("STRING_PASSWORD_SETTINGS");
    auto *password = waitForPage<QOVAPasswordSettingsView>("passwordSettingsView");
    ASSERT_TRUE(password);
    ASSERT_TRUE(waitUntil([&] { return password->simpleButton()->isEnabled(); }));
    ASSERT_TRUE(fault("ORHOLD", {"hold-reply", "PUT", "admin"}));
    // (Set on the device after the administrator group was opened.)
    alpha.state->setAdminPassword("admin");
    type(password->currentPasswordTextField(), "admin");
    type(password->newPasswordTextField(), "New-pass1");
    type(password->confirmPasswordTextField(), "New-pass1");
    ASSERT_TRUE(password->passwordSaveButton()->isEnabled());
    click(password->passwordSaveButton());
    ASSERT_TRUE(waitUntil([&] { return count(alpha, QStringLiteral("admin"), "PUT") == 1; }));
    // Typed again while the change is under way: still held.
    type(password->confirmPasswordTextField(), "New-pass1");
    EXPECT_FALSE(password->passwordSaveButton()->isEnabled());
    click(password->passwordSaveButton());
    ASSERT_TRUE(fault("ORHOLD", {"release"}));
    ASSERT_TRUE(waitUntil([&] { return toasts.shown("NOTIFICATION_TIP_SAVE_SUCCESSED"); }));
    EXPECT_TRUE(runPostedEvents());
    EXPECT_EQ(count(alpha, QStringLiteral("admin"), "PUT"), 1);
    EXPECT_EQ(alpha.state->adminPassword(), QStringLiteral("New-pass1"));
}

// A Save under way holds its control on a page made again: the user leaves
// the device for another bar of its family (its page destroyed), comes back
// to a new page, types another change, and its Save takes no press until
// the device has answered the first. The other bar's Save is free all along.
TEST_F(RequestsOfTheDevice, ASaveUnderWayHoldsItsControlOnAPageMadeAgain)
{
    SimHandle alpha = plugDevice(sim::Family::Orbrin, "ORAGAIN", "1.3.0.5", kAlpha);
    SimHandle beta = plugDevice(sim::Family::Orbrin, "ORBETA", "1.3.0.5", kBeta);
    auto late = std::make_shared<AnswersOneLate>(alpha.state, QStringLiteral("PUT"), QStringLiteral("general"));
    alpha.device->setRequestHandler(late);
    const auto general = [&]() -> QOVAOrbrinGeneralView * {
        openAdminEntry("STRING_GENERAL_SETTINGS");
        auto *view = waitForPage<QOVAOrbrinGeneralView>("orbrinGeneralView");
        if (!view || !waitUntil([&] { return view->isReadFromDevice(); }) || !pageSettled())
            return nullptr;
        return view;
    };

    ASSERT_TRUE(openDevicePage("ORAGAIN"));
    QOVAOrbrinGeneralView *first = general();
    ASSERT_TRUE(first);
    typeName(first, QStringLiteral("Atrium"));
    ASSERT_TRUE(first->saveButton()->isEnabled());
    click(first->saveButton());
    ASSERT_TRUE(waitUntil([&] { return late->holds(); }));
    EXPECT_FALSE(first->saveButton()->isEnabled());

    // The other bar: its Save is its own.
    const QPointer<QOVADeviceInfoViewController> left = page();
    ASSERT_TRUE(openDevicePage("ORBETA"));
    ASSERT_FALSE(left);
    QOVAOrbrinGeneralView *other = general();
    ASSERT_TRUE(other);
    typeName(other, QStringLiteral("Annex"));
    EXPECT_TRUE(other->saveButton()->isEnabled());

    // Alpha's page made again, its Save still out.
    ASSERT_TRUE(openDevicePage("ORAGAIN"));
    QOVAOrbrinGeneralView *again = general();
    ASSERT_TRUE(again);
    ASSERT_TRUE(late->holds());
    typeName(again, QStringLiteral("Atrium East"));
    // (Typed, the page would give it the press: the request holds it.)
    EXPECT_FALSE(again->saveButton()->isEnabled());
    settledShot("save_held_on_a_page_made_again");
    click(again->saveButton());
    ASSERT_TRUE(answeredSoFar(QStringLiteral("ORAGAIN")));
    EXPECT_EQ(count(alpha, QStringLiteral("general"), "PUT"), 1);

    // The device answers: told once under the name it took, and the Save
    // is free for the change typed meanwhile.
    late->release(*alpha.device);
    ASSERT_TRUE(waitUntil([&] { return toasts.has(true, qtTrId("NOTIFICATION_TIP_SAVE_SUCCESSED")); }))
        << qPrintable(toasts.describe());
    EXPECT_EQ(toasts.subjectsOf(qtTrId("NOTIFICATION_TIP_SAVE_SUCCESSED")), QStringList{QStringLiteral("Atrium")});
    ASSERT_TRUE(waitUntil([&] { return again->saveButton()->isEnabled(); }));
    click(again->saveButton());
    EXPECT_TRUE(waitUntil([&] {
        const auto held = alpha.state->settingsOf(QStringLiteral("general"));
        return held && held->value(QStringLiteral("device_name")).toString() == QLatin1String("Atrium East");
    }));
    EXPECT_EQ(count(alpha, QStringLiteral("general"), "PUT"), 2);
}

// Two devices' requests that end while the user is elsewhere are each told,
// under their own device: one device's refusal does not hide another's.
TEST_F(RequestsOfTheDevice, EachDevicesEndIsToldWhateverAnotherDeviceSaid)
{
    SimHandle alpha = plugDevice(sim::Family::Orbrin, "ORTWOA", "1.3.0.5", kAlpha);
    SimHandle beta = plugDevice(sim::Family::Orbrin, "ORTWOB", "1.3.0.5", kBeta);
    for (const SimHandle *device : {&alpha, &beta}) {
        const QString serial = device == &alpha ? QStringLiteral("ORTWOA") : QStringLiteral("ORTWOB");
        ASSERT_TRUE(openDevicePage(serial));
        openAdminEntry("STRING_GENERAL_SETTINGS");
        auto *view = waitForPage<QOVAOrbrinGeneralView>("orbrinGeneralView");
        ASSERT_TRUE(view);
        ASSERT_TRUE(waitUntil([&] { return view->isReadFromDevice(); }));
        device->state->failRequest(QStringLiteral("general"), false, 400, QStringLiteral("Reject"));
        ASSERT_TRUE(fault(serial, {"hold-reply", "PUT", "general"}));
        typeName(view, QStringLiteral("Atrium"));
        click(view->saveButton());
        ASSERT_TRUE(waitUntil([&] { return device->device->repliesOnTheirWay() > 0; }));
    }
    ASSERT_TRUE(showDeviceList());
    toasts.clear();
    ASSERT_TRUE(fault("ORTWOA", {"release"}));
    ASSERT_TRUE(fault("ORTWOB", {"release"}));
    const QString failed = qtTrId("NOTIFICATION_TIP_SAVE_FAILED");
    EXPECT_TRUE(waitUntil([&] { return toasts.subjectsOf(failed).size() == 2; })) << qPrintable(toasts.describe());
    QStringList subjects = toasts.subjectsOf(failed);
    subjects.sort();
    EXPECT_EQ(subjects, (QStringList{kAlpha, kBeta}));
}

// A password change the device took but answered too late is told as
// "may already be in force", never as a failure: the old password may no
// longer work.
TEST_F(RequestsOfTheDevice, APasswordChangeAnsweredTooLateMayAlreadyBeInForce)
{
    SimHandle alpha = plugDevice(sim::Family::Orbrin, "ORLATEPW", "1.3.0.5", kAlpha);
    ASSERT_TRUE(openDevicePage(QStringLiteral("ORLATEPW")));
    openAdminEntry("STRING_PASSWORD_SETTINGS");
    ASSERT_TRUE(waitForPage<QOVAPasswordSettingsView>("passwordSettingsView"));
    ASSERT_TRUE(page()->passwordPageController());
    // The device takes the change and never answers it.
    ASSERT_TRUE(fault(QStringLiteral("ORLATEPW"), {"writes-only"}));
    ASSERT_TRUE(fault(QStringLiteral("ORLATEPW"), {"no-reply"}));
    toasts.clear();
    page()->passwordPageController()->modify(alpha.state->adminPassword(), QStringLiteral("New-pass2"));
    ASSERT_TRUE(waitUntil([&] { return count(alpha, QStringLiteral("admin"), "PUT") == 1; }));
    clock.runOutBounds();
    const QString mayBe = qtTrId("NOTIFICATION_TIP_PASSWORD_NOT_ANSWERED");
    EXPECT_TRUE(waitUntil([&] { return toasts.has(false, mayBe); })) << qPrintable(toasts.describe());
    EXPECT_EQ(toasts.subjectsOf(mayBe), QStringList{kAlpha});
    EXPECT_FALSE(toasts.texts().contains(qtTrId("NOTIFICATION_TIP_SAVE_FAILED"))) << qPrintable(toasts.describe());
    EXPECT_EQ(alpha.state->adminPassword(), QStringLiteral("New-pass2"));
    ASSERT_TRUE(fault(QStringLiteral("ORLATEPW"), {"clear"}));
}
