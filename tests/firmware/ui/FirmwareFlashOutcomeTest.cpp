// What a row on the firmware page reports when the device restarts into its
// new firmware as soon as the last block is in, before the host has heard
// how manifestation went: the version it comes back with decides.
#include "FirmwarePageSupport.h"

#include "QOVAButton.h"
#include "QOVAIOManager.h"
#include "QOVALabel.h"
#include "QOVAMainWindow.h"
#include "ToastRecorder.h"
#include "firmware/ui/QOVAFirmwareStatusView.h"
#include "firmware/ui/QOVAManualUpdateWindow.h"
#include "firmware/ui/QOVAOpenPanel.h"
#include "firmware/ui/QOVAUpgradeFailedTipView.h"
#include "sim/SimCommands.h"
#include "sim/SimDevice.h"
#include "support/DfuFileMaker.h"

using namespace fwtest;

namespace {

class FirmwareFlashOutcome : public FirmwarePageFixture {};

// What orvalinde-simctl would send for this fault.
void simFault(const QString &serial, const char *kind)
{
    const sim::SimCommandResult result =
        sim::runSimCommand(*bus(), {QStringLiteral("fault"), serial, QLatin1String(kind)});
    ASSERT_TRUE(result.ok) << qPrintable(result.lines.join(QLatin1Char(' ')));
}

} // namespace

// Two video bars that leave the bus on the last block: one comes back
// running the offered version and is shown as installed; the other comes
// back with its old firmware and is shown as failed, saying so.
TEST_F(FirmwareFlashOutcome, DeviceRestartingOnTheLastBlockIsJudgedByTheVersionItComesBackWith)
{
    if (m_skip)
        return;
    offer(2, QStringLiteral("1.1.6"));
    const auto took = plugRow(sim::Family::Orbrin, QStringLiteral("OR60"));
    const auto kept = plugRow(sim::Family::Orbrin, QStringLiteral("OR61"));
    const QString oldVersion = kept->firmwareVersion();
    for (const QString &serial : {QStringLiteral("OR60"), QStringLiteral("OR61")}) {
        auto config = dfuOf(serial)->config();
        config.resetOnFinalBlock = true;
        config.keepOldFirmware = serial == QLatin1String("OR61");
        dfuOf(serial)->setConfig(config);
    }
    openPage();
    const QOVAFirmwareModelRef installed = row(QStringLiteral("OR60"));
    const QOVAFirmwareModelRef failed = row(QStringLiteral("OR61"));
    ASSERT_TRUE(waitState(installed, 1));
    ASSERT_TRUE(waitState(failed, 1));
    // Toasts as they show: one that came during the flashes would be gone
    // from the screen before both rows are done.
    testsupport::ToastRecorder shown;
    click(cell(installed)->updateButton());
    click(cell(failed)->updateButton());

    ASSERT_TRUE(waitState(installed, 7))
        << "state " << installed->upgradeState << " "
        << (installed->updateError ? qPrintable(installed->updateError->localizedDescription()) : "");
    EXPECT_EQ(installed->version, QStringLiteral("1.1.6"));
    EXPECT_EQ(took->firmwareVersion(), QStringLiteral("1.1.6"));
    EXPECT_TRUE(cell(installed)->statusView()->isVisible());
    EXPECT_FALSE(cell(installed)->failedView()->isVisible());

    ASSERT_TRUE(waitState(failed, 8));
    ASSERT_TRUE(failed->updateError.has_value());
    EXPECT_EQ(failed->updateError->code(), 0);
    EXPECT_EQ(kept->firmwareVersion(), oldVersion);
    EXPECT_TRUE(cell(failed)->failedView()->isVisible());
    EXPECT_EQ(cell(failed)->failedView()->textLabel()->stringValue(), qtTrId("STRING_UPDATE_NOT_INSTALLED"));
    EXPECT_FALSE(cell(failed)->updateButton()->disabled());
    // Both devices are still there: no disconnect toast (the restart on
    // the last block came and went before the outcome), only each end.
    ASSERT_TRUE(runPostedEvents());
    EXPECT_FALSE(shown.shown("NOTIFICATION_DEVICE_DISCONNECTED")) << qPrintable(shown.describe());
    EXPECT_EQ(shown.all().size(), 2) << qPrintable(shown.describe());
    EXPECT_TRUE(row(QStringLiteral("OR61")));
    shot(delegate()->mainWindow(), QStringLiteral("firmware_restart_on_last_block"));
}

// A flash that ends the normal way (manifestation, then the device back in
// run mode) is judged by the version the device reports too. A device of
// each family that restarts with its old firmware is shown as failed, keeps
// its version and is offered the update again; a device that comes back
// with another version than the one offered shows the version it reports.
TEST_F(FirmwareFlashOutcome, NormalFlashIsJudgedByTheVersionTheDeviceComesBackWith)
{
    if (m_skip)
        return;
    offer(2, QStringLiteral("1.1.6"));
    offer(4, QStringLiteral("1.3.2-7"));
    offer(1, QStringLiteral("12.0.4"));
    struct Kept {
        sim::Family family;
        QString serial;
        std::shared_ptr<sim::SimDevice> device;
        QString oldVersion;
    };
    std::vector<Kept> kept = {{sim::Family::Orbrin, QStringLiteral("OR70"), {}, {}},
                              {sim::Family::Vasko, QStringLiteral("VS71.01"), {}, {}},
                              {sim::Family::Pirok, QStringLiteral("PK72"), {}, {}}};
    for (Kept &k : kept) {
        k.device = plugRow(k.family, k.serial);
        k.oldVersion = k.device->firmwareVersion();
        simFault(k.serial, "dfu-keep-old-firmware");
        k.serial = k.serial.section(QLatin1Char('.'), 0, 0);
    }
    // Takes the package but runs 1.1.7 afterwards.
    const auto other = plugRow(sim::Family::Orbrin, QStringLiteral("OR73"));
    auto config = dfuOf(QStringLiteral("OR73"))->config();
    config.versionAfterUpdate = QStringLiteral("1.1.7");
    dfuOf(QStringLiteral("OR73"))->setConfig(config);
    // A network camera back on a version that is neither the offered one
    // nor its old one: the row says the firmware could not be confirmed.
    const auto unsure = plugRow(sim::Family::Vasko, QStringLiteral("VS74.01"));
    config = dfuOf(QStringLiteral("VS74.01"))->config();
    config.versionAfterUpdate = QStringLiteral("1.3.1");
    dfuOf(QStringLiteral("VS74.01"))->setConfig(config);
    openPage();

    std::vector<QOVAFirmwareModelRef> rows;
    for (const Kept &k : kept)
        rows.push_back(row(k.serial));
    const QOVAFirmwareModelRef newer = row(QStringLiteral("OR73"));
    for (const QOVAFirmwareModelRef &r : rows) {
        ASSERT_TRUE(waitState(r, 1)) << qPrintable(r->serialNumber);
        click(cell(r)->updateButton());
    }
    ASSERT_TRUE(waitState(newer, 1));
    click(cell(newer)->updateButton());
    const QOVAFirmwareModelRef unconfirmed = row(QStringLiteral("VS74"));
    ASSERT_TRUE(waitState(unconfirmed, 1));
    click(cell(unconfirmed)->updateButton());

    for (size_t i = 0; i < kept.size(); ++i) {
        const QOVAFirmwareModelRef &r = rows[i];
        SCOPED_TRACE(qPrintable(r->serialNumber));
        ASSERT_TRUE(waitState(r, 8)) << "state " << r->upgradeState;
        ASSERT_TRUE(r->updateError.has_value());
        EXPECT_EQ(r->updateError->code(), 0);
        EXPECT_EQ(r->updateError->localizedDescription(), qtTrId("STRING_UPDATE_NOT_INSTALLED"));
        // Every family's row says what the verdict says (once the list has
        // drawn the row again).
        ASSERT_TRUE(waitUntil([&] { return cell(r) != nullptr; })) << "the row is not drawn";
        EXPECT_EQ(cell(r)->failedView()->textLabel()->stringValue(), qtTrId("STRING_UPDATE_NOT_INSTALLED"));
        EXPECT_EQ(kept[i].device->firmwareVersion(), kept[i].oldVersion);
        EXPECT_EQ(r->version, kept[i].oldVersion);
        EXPECT_FALSE(cell(r)->updateButton()->disabled());
        EXPECT_TRUE(row(kept[i].serial));
    }

    ASSERT_TRUE(waitState(unconfirmed, 8)) << "state " << unconfirmed->upgradeState;
    EXPECT_EQ(unsure->firmwareVersion(), QStringLiteral("1.3.1"));
    ASSERT_TRUE(waitUntil([&] { return cell(unconfirmed) != nullptr; })) << "the row is not drawn";
    EXPECT_EQ(cell(unconfirmed)->failedView()->textLabel()->stringValue(), qtTrId("STRING_UPDATE_NOT_CONFIRMED"));

    ASSERT_TRUE(waitState(newer, 7));
    EXPECT_EQ(other->firmwareVersion(), QStringLiteral("1.1.7"));
    EXPECT_EQ(newer->version, QStringLiteral("1.1.7"));
    ASSERT_TRUE(waitUntil([&] { return cell(newer) != nullptr; })) << "the row is not drawn";
    EXPECT_TRUE(cell(newer)->statusView()->isVisible());
    shot(delegate()->mainWindow(), QStringLiteral("firmware_keep_old_firmware"));
}

// A device that takes the last block and then hangs in DFU mode, answering
// nothing, never left the bus: the update ends at once, not known (the whole
// image is in), without the "disconnected" toast, and the device stays
// listed with its local-file update, the way to flash it again.
TEST_F(FirmwareFlashOutcome, DeviceHangingInDfuModeAfterTheLastBlockStaysListed)
{
    if (m_skip)
        return;
    offer(1, QStringLiteral("12.0.4"));
    const auto device = plugRow(sim::Family::Pirok, QStringLiteral("PK80"));
    simFault(QStringLiteral("PK80"), "dfu-hang-on-final-block");
    openPage();
    const QOVAFirmwareModelRef r = row(QStringLiteral("PK80"));
    ASSERT_TRUE(waitState(r, 1));
    testsupport::ToastRecorder shown;
    click(cell(r)->updateButton());

    ASSERT_TRUE(waitState(r, 8)) << "state " << r->upgradeState;
    ASSERT_TRUE(r->updateError.has_value());
    EXPECT_EQ(r->updateError->code(), 0);
    EXPECT_EQ(r->updateError->localizedDescription(), qtTrId("STRING_UPDATE_NOT_KNOWN"));
    EXPECT_TRUE(device->isPresent());
    EXPECT_EQ(device->mode(), sim::Mode::Dfu);
    // Still listed: by the device manager and on the page, with its
    // local-file update.
    EXPECT_TRUE(QOVAIOManager::usbManagerShared()->findDevice(QStringLiteral("PK80")));
    const QOVAFirmwareModelRef listed = row(QStringLiteral("PK80"));
    ASSERT_TRUE(listed);
    EXPECT_TRUE(cell(listed)->localUpdateButton()->isVisible());
    // Its failed update is told; its hang is no departure.
    ASSERT_TRUE(runPostedEvents());
    EXPECT_FALSE(shown.shown("NOTIFICATION_DEVICE_DISCONNECTED")) << qPrintable(shown.describe());
    EXPECT_EQ(shown.all().size(), 1) << qPrintable(shown.describe());
    shot(delegate()->mainWindow(), QStringLiteral("firmware_hang_in_dfu_mode"));
}

// A device left in DFU mode, flashed from a local file, that restarts as
// soon as the last block is in and comes back in run mode: a success, and
// the window shows the version the device reports.
TEST_F(FirmwareFlashOutcome, DeviceInDfuModeFlashedFromAFileIsASuccessWithTheVersionItReports)
{
    if (m_skip)
        return;
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("rescue.dfu"));
    testsupport::writeFile(file, package(sim::Family::Orbrin, QStringLiteral("1.1.9")));
    QOVAOpenPanel::setChooser([&](QWidget *, const QString &, QOVAOpenPanel::Completion done) {
        done(1, QStringList{file});
    });
    plugRow(sim::Family::Orbrin, QStringLiteral("OR90"), sim::Mode::Dfu);
    simFault(QStringLiteral("OR90"), "dfu-reset-on-final-block");
    openPage();
    const QOVAFirmwareModelRef r = row(QStringLiteral("OR90"));
    ASSERT_TRUE(r && r->isDFU());
    click(cell(r)->localUpdateButton());
    QOVAManualUpdateWindow *window = manualUpdateWindow();
    ASSERT_TRUE(window);
    click(window->updateButton());
    ASSERT_TRUE(waitUntil([&] { return window->stage() != QOVAManualUpdateWindow::Stage::Progress; }));
    EXPECT_EQ(window->stage(), QOVAManualUpdateWindow::Stage::Succeeded)
        << qPrintable(window->resultLabel()->stringValue());
    EXPECT_EQ(bus()->device(QStringLiteral("OR90"))->firmwareVersion(), QStringLiteral("1.1.9"));
    EXPECT_TRUE(window->currentValueLabel()->isVisible());
    EXPECT_EQ(window->currentValueLabel()->stringValue(), QStringLiteral("1.1.9"));
    shot(delegate()->mainWindow(), QStringLiteral("local_update_from_dfu_mode_done"));
    click(window->closeButton());
    QOVAOpenPanel::setChooser(nullptr);
}

// A flash from a file ends in the window in the words of what became of it:
// a file made for another device says so, a device that refused the image
// failed, and one that may have taken part of it is not known (never
// "failed"). The device holds what it held.
TEST_F(FirmwareFlashOutcome, TheFileWindowTellsEachEndAsWhatBecameOfTheFlash)
{
    if (m_skip)
        return;
    QTemporaryDir dir;
    const struct {
        const char *name;
        const char *serial;
        sim::Family fileFamily;  // the device the file is made for
        std::function<void(sim::SimDfuConfig &)> dfu;
        const char *words;
    } cases[] = {
        {"a file for another device", "PKF1", sim::Family::Orbrin, {}, "STRING_UPDATE_FILE_OTHER_DEVICE"},
        {"the image is corrupt", "PKF2", sim::Family::Pirok, [](sim::SimDfuConfig &c) { c.errFirmware = true; },
         "STRING_UPDATE_FAILED"},
        {"a short status reply after a block", "PKF3", sim::Family::Pirok,
         [](sim::SimDfuConfig &c) { c.statusReplyLength = 4; }, "STRING_UPDATE_NOT_KNOWN"},
        {"a write error after part of the image", "PKF4", sim::Family::Pirok,
         [](sim::SimDfuConfig &c) { c.errorAfterBlocks = 3; }, "STRING_UPDATE_NOT_KNOWN"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString serial = QLatin1String(c.serial);
        const QString file = dir.filePath(serial + QStringLiteral(".dfu"));
        testsupport::writeFile(file, package(c.fileFamily, QStringLiteral("12.0.9")));
        QOVAOpenPanel::setChooser([&](QWidget *, const QString &, QOVAOpenPanel::Completion done) {
            done(1, QStringList{file});
        });
        const auto device = plugRow(sim::Family::Pirok, serial);
        const QString before = device->firmwareVersion();
        if (c.dfu) {
            sim::SimDfuConfig config = dfuOf(serial)->config();
            c.dfu(config);
            dfuOf(serial)->setConfig(config);
        }
        openPage();
        const QOVAFirmwareModelRef r = row(serial);
        ASSERT_TRUE(r);
        click(cell(r)->localUpdateButton());
        QOVAManualUpdateWindow *window = manualUpdateWindow();
        ASSERT_TRUE(window);
        click(window->updateButton());
        ASSERT_TRUE(waitUntil([&] { return window->stage() != QOVAManualUpdateWindow::Stage::Progress; }));
        EXPECT_EQ(window->stage(), QOVAManualUpdateWindow::Stage::Failed);
        EXPECT_EQ(window->resultLabel()->stringValue(), qtTrId(c.words));
        EXPECT_EQ(device->firmwareVersion(), before);
        shot(delegate()->mainWindow(), QStringLiteral("local_update_end_%1").arg(serial));
        click(window->closeButton());
        QOVAOpenPanel::setChooser(nullptr);
        bus()->unplug(serial);
        ASSERT_TRUE(waitUntil([&] { return !row(serial); }));
    }
}

// An update whose end was not known (the bar failed a write after part of
// the image and stays in update mode) is settled by the version the bar
// reports once it is back in run mode: the version it ran before is offered
// the update again, without the failure; the offered one is up to date.
TEST_F(FirmwareFlashOutcome, ABarBackAfterAnUpdateWhoseEndWasNotKnownIsJudgedByItsVersion)
{
    if (m_skip)
        return;
    offer(2, QStringLiteral("1.1.6"));
    const struct {
        const char *name;
        const char *serial;
        const char *backWith;   // empty: the version it ran before
        qint64 state;
    } cases[] = {
        {"back with the version it ran before", "ORS1", "", 1},
        {"back with the offered version", "ORS2", "1.1.6", 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString serial = QLatin1String(c.serial);
        const auto device = plugRow(sim::Family::Orbrin, serial);
        ASSERT_TRUE(device);
        sim::SimDfuConfig config = dfuOf(serial)->config();
        config.errorAfterBlocks = 3;
        dfuOf(serial)->setConfig(config);
        openPage();
        const QOVAFirmwareModelRef r = row(serial);
        ASSERT_TRUE(waitState(r, 1));
        click(cell(r)->updateButton());
        ASSERT_TRUE(waitState(r, 8));
        ASSERT_TRUE(r->isDFU());
        ASSERT_TRUE(runPostedEvents());
        EXPECT_EQ(cell(r)->failedView()->textLabel()->stringValue(), qtTrId("STRING_UPDATE_NOT_KNOWN"));

        if (*c.backWith)
            device->setFirmwareVersion(QLatin1String(c.backWith));
        ASSERT_TRUE(sim::runSimCommand(*bus(), {QStringLiteral("reenumerate"), serial, QStringLiteral("run"),
                                                QStringLiteral("0")})
                        .ok);
        ASSERT_TRUE(waitUntil([&] { return !r->isDFU(); }));
        ASSERT_TRUE(runPostedEvents());
        EXPECT_EQ(r->upgradeState, c.state);
        EXPECT_FALSE(r->updateFailure.has_value());
        EXPECT_FALSE(cell(r)->failedView()->isVisible());
        if (c.state == 1) {
            EXPECT_TRUE(cell(r)->updateButton()->isVisible());
            EXPECT_FALSE(cell(r)->updateButton()->disabled());
        }
        shot(delegate()->mainWindow(), QStringLiteral("firmware_settled_%1").arg(serial));
        bus()->unplug(serial);
        ASSERT_TRUE(waitUntil([&] { return !row(serial); }));
    }
}
