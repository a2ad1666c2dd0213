// How a firmware update ends for the user when its device leaves, comes back
// or the application quits: told once, under the device (named apart from a
// device of the same name by its serial number), and the row of a device
// that is gone offers nothing.
#include "FirmwarePageSupport.h"

#include "QOVABaseUSBDevice.h"
#include "QOVADownloader.h"
#include "QOVAButton.h"
#include "QOVAIOManager.h"
#include "QOVALabel.h"
#include "QOVAMainWindow.h"
#include "QOVANotificationWindow.h"
#include "QOVASecureTextView.h"
#include "LogText.h"
#include "ToastRecorder.h"
#include "firmware/ui/QOVAFirmwareListHeader.h"
#include "firmware/ui/QOVAFirmwareUpgradeCell.h"
#include "firmware/ui/QOVAManualUpdateWindow.h"
#include "firmware/ui/QOVAOpenPanel.h"
#include "firmware/ui/QOVAUpgradeFailedTipView.h"
#include "sim/SimDevice.h"
#include "support/DfuFileMaker.h"
#include "support/SilentHttpsServer.h"
#include "util/QOVAUserDefaults.h"

#include "QOVANavigationView.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QLineEdit>
#include <QProgressBar>
#include <QTemporaryDir>
#include <QTest>

#include <condition_variable>
#include <mutex>

using namespace fwtest;

namespace {

class UpdateEnds : public FirmwarePageFixture {
protected:
    // Signs in with that password, the device holding its answer until its
    // faults are cleared: back once the device has the sign-in.
    void signInHeld(sim::SimDevice &device, const QString &password)
    {
        sim::SimFaults faults;
        faults.holdMethod = QStringLiteral("PUT");
        faults.holdUrl = QStringLiteral("login");
        device.setFaults(faults);
        ASSERT_NO_FATAL_FAILURE(signIn(password));
        ASSERT_TRUE(waitUntil([&] {
            for (const sim::SimReceivedRequest &request : device.receivedRequests()) {
                if (QJsonDocument::fromJson(request.head).object().value(QStringLiteral("url")).toString()
                    == QLatin1String("login"))
                    return true;
            }
            return false;
        }));
    }

    std::shared_ptr<sim::SimDevice> plugNamed(sim::Family family, const QString &serial, const QString &name,
                                              sim::Mode mode = sim::Mode::Run, const QString &version = {})
    {
        sim::SimDeviceConfig config;
        config.family = family;
        config.serial = serial;
        config.mode = mode;
        config.deviceName = name;
        config.firmwareVersion = version;
        QString error;
        auto device = bus()->plug(config, &error);
        EXPECT_TRUE(device) << qPrintable(error);
        EXPECT_TRUE(waitUntil([&] { return row(serial) != nullptr; })) << qPrintable(serial);
        return device;
    }

    // Signs in to the row's device in the sign-in window its Update opened.
    void signIn(const QString &password)
    {
        ASSERT_TRUE(waitUntil([&] { return page()->signInWindow() && page()->signInWindow()->isVisible(); }));
        QOVAUpgradeSignInWindow *window = page()->signInWindow();
        QLineEdit *field = nullptr;
        for (QLineEdit *f : window->passwordTextField()->findChildren<QLineEdit *>()) {
            if (f->isVisible())
                field = f;
        }
        ASSERT_TRUE(field);
        QTest::keyClicks(field, password);
        click(window->signInButton());
    }

    // The toasts that named the device of that serial number.
    static QStringList toastsOf(const testsupport::ToastRecorder &shown, const QString &serial)
    {
        QStringList out;
        for (qsizetype i = 0; i < shown.all().size(); ++i) {
            if (shown.subjects().value(i).contains(serial))
                out << shown.all()[i].text;
        }
        return out;
    }
};

// Holds the DETACH that sends a device from run mode to update mode until
// released (or destroyed): the flash waits for its device meanwhile. Goes
// before the device's DFU side, to which it then leaves the request.
class HeldDetach : public sim::SimControlHandler {
public:
    static std::shared_ptr<HeldDetach> install(sim::SimDevice &device, const std::shared_ptr<sim::SimDfuHandler> &dfu)
    {
        auto held = std::make_shared<HeldDetach>();
        device.removeControlHandler(dfu);
        device.addControlHandler(held);
        device.addControlHandler(dfu);
        return held;
    }
    ~HeldDetach() override { release(); }

    std::optional<platform::UsbError> handleControl(sim::SimDeviceHost &, const platform::UsbSetup &setup, uint8_t *,
                                                    int *) override
    {
        if (setup.bmRequestType == 0x21 && setup.bRequest == 0) {
            std::unique_lock<std::mutex> lock(m_mutex);
            m_asked = true;
            m_wake.wait(lock, [this] { return m_released; });
        }
        return std::nullopt;
    }
    bool asked() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_asked;
    }
    void release()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_released = true;
        m_wake.notify_all();
    }

private:
    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_asked = false;
    bool m_released = false;
};

QString withSerial(const QString &name, const QString &serial)
{
    return qtTrId("STRING_TOAST_DEVICE_WITH_SERIAL").arg(name, serial);
}

} // namespace

// Two devices of one name update at once; one leaves while its package is
// downloaded (the server holds it back) or while it is flashed. Its update
// is told as not finished, once, naming it by its serial number; its row
// goes with it; plugged in again it starts without the old update's end.
TEST_F(UpdateEnds, ADepartureMidUpdateIsToldOnceUnderTheDeviceAndLeavesNoVerdict)
{
    if (m_skip)
        return;
    testsupport::SilentHttpsServer stalled;
    ASSERT_TRUE(stalled.start(m_server.certificatePath(), m_server.keyPath()));
    enum class Stage { Download, Flash };
    const struct {
        const char *name;
        sim::Family family;
        int kind;
        const char *leaving;
        const char *staying;
        Stage stage;
        bool updateAll;     // Update All of the section, else each row's Update
        bool password;      // the leaving device asks for its password first
    } cases[] = {
        {"small cameras, Update All, download held", sim::Family::Pirok, 1, "PKE1", "PKE2", Stage::Download, true,
         false},
        {"video bars with a password, download held", sim::Family::Orbrin, 2, "ORE1", "ORE2", Stage::Download, false,
         true},
        {"small cameras, flash held", sim::Family::Pirok, 1, "PKE3", "PKE4", Stage::Flash, false, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString leaving = QLatin1String(c.leaving);
        const QString staying = QLatin1String(c.staying);
        const QString version = c.kind == 1 ? QStringLiteral("12.0.4") : QStringLiteral("1.1.6");
        if (c.stage == Stage::Download) {
            // The server takes the request and never answers it.
            answerCheck(c.kind, {{"version", version}, {"URL", stalled.url(QStringLiteral("/held%1.dfu").arg(c.kind))}});
        } else {
            offer(c.kind, version);
        }
        plugNamed(c.family, leaving, QStringLiteral("Board room"));
        plugNamed(c.family, staying, QStringLiteral("Board room"));
        if (c.password)
            catalogueOf(leaving)->setAdminPassword(QStringLiteral("s3cret"));
        sim::SimDfuConfig held = dfuOf(leaving)->config();
        if (c.stage == Stage::Flash) {
            // Busy with its first block until the test lets it go.
            held.busyTimeMs = 1;
            held.holdBusy = std::make_shared<std::atomic<bool>>(true);
            dfuOf(leaving)->setConfig(held);
        }
        openPage();
        const QOVAFirmwareModelRef gone = row(leaving);
        const QOVAFirmwareModelRef other = row(staying);
        ASSERT_TRUE(waitState(gone, 1));
        ASSERT_TRUE(waitState(other, 1));
        const QString name = QOVAFirmwareUpgradeCell::shownName(*gone);
        if (c.updateAll) {
            click(page()->headerForSection(0)->updateButton());
        } else {
            click(cell(gone)->updateButton());
            if (c.password)
                ASSERT_NO_FATAL_FAILURE(signIn(QStringLiteral("s3cret")));
            click(cell(other)->updateButton());
        }
        if (c.stage == Stage::Download) {
            ASSERT_TRUE(waitState(gone, 4));
            ASSERT_TRUE(waitUntil([&] { return !stalled.requestedPaths().isEmpty(); }));
        } else {
            ASSERT_TRUE(waitState(gone, 6));
            ASSERT_TRUE(waitUntil([&] { return !dfuOf(leaving)->blocks().empty(); }));
        }
        testsupport::ToastRecorder shown;
        bus()->unplug(leaving);
        const QString told = qtTrId("NOTIFICATION_UPDATE_DID_NOT_FINISH").arg(withSerial(name, leaving));
        ASSERT_TRUE(waitUntil([&] { return shown.has(false, told); })) << qPrintable(shown.describe());
        // Its row goes: nothing offers an update of a device that is gone.
        ASSERT_TRUE(waitUntil([&] { return !row(leaving); })) << "state " << gone->upgradeState;
        ASSERT_TRUE(runPostedEvents());
        EXPECT_EQ(toastsOf(shown, leaving), QStringList{told}) << qPrintable(shown.describe());
        EXPECT_EQ(shown.subjectsOf(told), QStringList{withSerial(name, leaving)});
        shot(delegate()->mainWindow(), QStringLiteral("firmware_update_cut_by_departure"));

        // Back: a device with no update behind it.
        plugNamed(c.family, leaving, QStringLiteral("Board room"));
        const QOVAFirmwareModelRef back = row(leaving);
        ASSERT_TRUE(waitUntil([&] { return !back->checking; }));
        EXPECT_TRUE(back->upgradeState == 1 || back->upgradeState == 2) << back->upgradeState;
        EXPECT_FALSE(back->updateError.has_value());
        EXPECT_TRUE(back->failureText.isEmpty());
        EXPECT_FALSE(cell(back)->failedView()->isVisible());
        if (c.stage == Stage::Download)
            click(cell(other)->cancelButton());
        ASSERT_TRUE(waitUntil([&] { return other->upgradeState != 4 && other->upgradeState != 6; }));
        bus()->unplug(leaving);
        bus()->unplug(staying);
        ASSERT_TRUE(waitUntil([&] { return !row(leaving) && !row(staying); }));
    }
}

// A small camera flashed, back in run mode with the new version, and
// unplugged before the flash has seen it back: installed, never "failed"
// beside the version it runs; plugged in again it is up to date.
TEST_F(UpdateEnds, ADeviceThatLeavesAfterItsFlashIsJudgedByTheVersionItCameBackWith)
{
    if (m_skip)
        return;
    offer(1, QStringLiteral("12.0.4"));
    const QString serial = QStringLiteral("PKB1");
    plugNamed(sim::Family::Pirok, serial, QString());
    // It restarts into the new firmware as soon as manifestation ends, and
    // asks the host to wait long before polling it again: it is back in run
    // mode while the flash waits.
    sim::SimDfuConfig config = dfuOf(serial)->config();
    config.manifestPollTimeoutMs = 400000;
    dfuOf(serial)->setConfig(config);
    openPage();
    const QOVAFirmwareModelRef r = row(serial);
    ASSERT_TRUE(waitState(r, 1));
    testsupport::ToastRecorder shown;
    click(cell(r)->updateButton());
    ASSERT_TRUE(waitState(r, 6));
    // The page has it back with the new version; the flash does not yet.
    ASSERT_TRUE(waitUntil([&] { return r->version == QStringLiteral("12.0.4") && !r->isDFU(); }));
    ASSERT_EQ(r->upgradeState, 6);
    bus()->unplug(serial);
    ASSERT_TRUE(waitUntil([&] { return r->upgradeState != 6; }));
    EXPECT_EQ(r->upgradeState, 7);
    ASSERT_TRUE(waitUntil([&] { return !row(serial); }));
    ASSERT_TRUE(runPostedEvents());
    EXPECT_EQ(shown.all(), (QList<testsupport::ToastRecorder::Toast>{{true, qtTrId("STRING_INSTALLED")}}))
        << qPrintable(shown.describe());

    plugNamed(sim::Family::Pirok, serial, QString(), sim::Mode::Run, QStringLiteral("12.0.4"));
    const QOVAFirmwareModelRef back = row(serial);
    ASSERT_TRUE(waitUntil([&] { return !back->checking; }));
    EXPECT_EQ(back->upgradeState, 0);
    EXPECT_FALSE(cell(back)->failedView()->isVisible());
    shot(delegate()->mainWindow(), QStringLiteral("firmware_back_after_flash"));
}

// A small camera back in run mode with the new version, unplugged while its
// flash still waits to poll it: its row showed the progress of the blocks
// its device took, and shows none while the device is gone.
TEST_F(UpdateEnds, TheRowOfADeviceGoneDuringItsFlashShowsNoProgress)
{
    if (m_skip)
        return;
    offer(1, QStringLiteral("12.0.4"));
    const QString serial = QStringLiteral("PKG1");
    plugNamed(sim::Family::Pirok, serial, QString());
    // Another device keeps the firmware page on screen once it has gone.
    plugNamed(sim::Family::Orbrin, QStringLiteral("ORG2"), QStringLiteral("Lobby"));
    // It restarts into the new firmware as soon as manifestation ends and
    // asks the host to wait longer than the test runs before polling it.
    sim::SimDfuConfig config = dfuOf(serial)->config();
    config.manifestPollTimeoutMs = 0xFFFFFF;
    dfuOf(serial)->setConfig(config);
    openPage();
    const QOVAFirmwareModelRef r = row(serial);
    ASSERT_TRUE(waitState(r, 1));
    click(cell(r)->updateButton());
    ASSERT_TRUE(waitState(r, 6));
    // The device took the whole image (the report of its last block is in,
    // shown at most 99 % until the end) and is back in run mode.
    ASSERT_TRUE(waitUntil([&] { return !r->waitingForUpdateMode && r->progress >= 0.99; })) << r->progress;
    ASSERT_TRUE(waitUntil([&] { return r->version == QStringLiteral("12.0.4") && !r->isDFU(); }));
    ASSERT_TRUE(runPostedEvents());
    ASSERT_EQ(r->upgradeState, 6);
    EXPECT_FALSE(cell(r)->updateProgressIndicator()->isHidden());
    bus()->unplug(serial);
    ASSERT_TRUE(waitUntil([&] { return r->leftDuringFlash; }));
    ASSERT_TRUE(runPostedEvents());
    ASSERT_EQ(r->upgradeState, 6);
    EXPECT_TRUE(cell(r)->updateProgressIndicator()->isHidden());
    EXPECT_TRUE(cell(r)->remainingSizeLabel()->isHidden());
    shot(delegate()->mainWindow(), QStringLiteral("firmware_gone_during_flash"));
}

// A video bar's flash waits for the bar in update mode: until then its row
// shows no progress and says that it waits for the device. Progress comes
// from the first block the bar takes. A bar that never comes back in update
// mode took nothing, and its row never showed any progress.
TEST_F(UpdateEnds, TheRowWaitsForItsDeviceInUpdateModeAndShowsProgressFromTheFirstBlock)
{
    if (m_skip)
        return;
    offer(2, QStringLiteral("1.1.6"));
    int n = 0;
    for (const bool comesBack : {true, false}) {
        SCOPED_TRACE(comesBack ? "back in update mode" : "never back in update mode");
        const QString serial = QStringLiteral("ORW%1").arg(++n);
        const auto device = plugNamed(sim::Family::Orbrin, serial, QStringLiteral("Halvex"));
        ASSERT_TRUE(device);
        sim::SimDfuConfig config = dfuOf(serial)->config();
        // Busy with its first block until the test lets it go.
        config.busyTimeMs = 1;
        config.holdBusy = std::make_shared<std::atomic<bool>>(true);
        config.neverReenumerate = !comesBack;
        dfuOf(serial)->setConfig(config);
        const auto detach = HeldDetach::install(*device, dfuOf(serial));
        openPage();
        const QOVAFirmwareModelRef r = row(serial);
        ASSERT_TRUE(waitState(r, 1));
        click(cell(r)->updateButton());
        ASSERT_TRUE(waitState(r, 6));
        ASSERT_TRUE(waitUntil([&] { return detach->asked(); }));
        ASSERT_TRUE(runPostedEvents());
        // On its way to update mode: nothing taken, nothing shown of it.
        EXPECT_TRUE(r->waitingForUpdateMode);
        EXPECT_EQ(r->progress, 0);
        EXPECT_TRUE(cell(r)->updateProgressIndicator()->isHidden());
        EXPECT_TRUE(cell(r)->remainingSizeLabel()->isHidden());
        EXPECT_EQ(cell(r)->updateButton()->textString(), qtTrId("STRING_WAITING_FOR_UPDATE_MODE"));
        EXPECT_TRUE(dfuOf(serial)->blocks().empty());
        shot(delegate()->mainWindow(), QStringLiteral("firmware_waiting_for_update_mode"));
        detach->release();
        if (comesBack) {
            // The first block is in: its share of the image shows.
            ASSERT_TRUE(waitUntil([&] { return !dfuOf(serial)->blocks().empty(); }));
            ASSERT_TRUE(waitUntil([&] { return r->progress > 0; }));
            ASSERT_TRUE(runPostedEvents());
            EXPECT_FALSE(r->waitingForUpdateMode);
            EXPECT_FALSE(cell(r)->updateProgressIndicator()->isHidden());
            EXPECT_FALSE(cell(r)->remainingSizeLabel()->isHidden());
            EXPECT_EQ(cell(r)->updateButton()->textString(), qtTrId("STRING_INSTALLING"));
            config.holdBusy->store(false);
            ASSERT_TRUE(waitState(r, 7));
        } else {
            // The end is the bar's departure; no progress came before it.
            ASSERT_TRUE(waitUntil([&] { return r->upgradeState != 6; }));
            EXPECT_EQ(r->upgradeState, 8);
            EXPECT_TRUE(r->waitingForUpdateMode);
            EXPECT_EQ(r->progress, 0);
            EXPECT_TRUE(dfuOf(serial)->blocks().empty());
            config.holdBusy->store(false);
        }
        bus()->unplug(serial);
        ASSERT_TRUE(waitUntil([&] { return !row(serial); }));
    }
}

// The window of a flash from a file waits for its device in update mode as
// the row does: it says so and shows no bar. In update mode it shows the
// share of the image the device took: nothing before its first block, then
// that block's share.
TEST_F(UpdateEnds, TheFileWindowWaitsForItsDeviceInUpdateModeAndShowsTheShareTakenFromTheFirstBlock)
{
    if (m_skip)
        return;
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("bar.dfu"));
    ASSERT_TRUE(testsupport::writeFile(file, package(sim::Family::Orbrin, QStringLiteral("1.1.8"))));
    QOVAOpenPanel::setChooser([&](QWidget *, const QString &, QOVAOpenPanel::Completion done) {
        done(1, QStringList{file});
    });
    offer(2, QStringLiteral("1.1.6"));
    const QString serial = QStringLiteral("ORM1");
    const auto device = plugNamed(sim::Family::Orbrin, serial, QStringLiteral("Halvex"));
    ASSERT_TRUE(device);
    sim::SimDfuConfig config = dfuOf(serial)->config();
    // Busy with its first block until the test lets it go.
    config.busyTimeMs = 1;
    config.holdBusy = std::make_shared<std::atomic<bool>>(true);
    dfuOf(serial)->setConfig(config);
    const auto detach = HeldDetach::install(*device, dfuOf(serial));
    openPage();
    const QOVAFirmwareModelRef r = row(serial);
    ASSERT_TRUE(waitState(r, 1));
    click(cell(r)->localUpdateButton());
    QOVAManualUpdateWindow *window = manualUpdateWindow();
    ASSERT_TRUE(window);
    // Each progress the window tells (the page, which follows it, is told
    // next), with the blocks the device held then.
    std::vector<std::pair<double, size_t>> told;
    window->setFlashObserver([&, pageObserver = window->flashObserver()](
                                 QOVAManualUpdateWindow::Stage stage, double progress, const QString &version) {
        if (stage == QOVAManualUpdateWindow::Stage::Progress)
            told.emplace_back(progress, dfuOf(serial)->blocks().size());
        if (pageObserver)
            pageObserver(stage, progress, version);
    });
    shot(window, QStringLiteral("local_update_confirmation"));
    click(window->updateButton());
    ASSERT_EQ(window->stage(), QOVAManualUpdateWindow::Stage::Progress);
    ASSERT_TRUE(waitUntil([&] { return detach->asked(); }));
    ASSERT_TRUE(runPostedEvents());
    // On its way to update mode: nothing taken, no bar, the waiting words.
    EXPECT_TRUE(window->waitingForUpdateMode());
    EXPECT_FALSE(window->updateProgressIndicator()->isVisible());
    EXPECT_TRUE(window->updatingLabel()->isVisible());
    EXPECT_EQ(window->updatingLabel()->stringValue(), qtTrId("STRING_WAITING_FOR_UPDATE_MODE"));
    EXPECT_TRUE(dfuOf(serial)->blocks().empty());
    shot(window, QStringLiteral("local_update_waiting_for_update_mode"));
    detach->release();
    // In update mode: the bar, under the window's own words.
    ASSERT_TRUE(waitUntil([&] { return !window->waitingForUpdateMode(); }));
    ASSERT_TRUE(runPostedEvents());
    EXPECT_TRUE(window->updateProgressIndicator()->isVisible());
    EXPECT_EQ(window->updatingLabel()->stringValue(), qtTrId("STRING_UPDATING"));
    // The first block is in (the device is busy with it): its share shows.
    ASSERT_TRUE(waitUntil([&] { return window->updateProgressIndicator()->value() > 0; }));
    shot(window, QStringLiteral("local_update_first_block_taken"));
    config.holdBusy->store(false);
    ASSERT_TRUE(waitUntil([&] { return window->stage() != QOVAManualUpdateWindow::Stage::Progress; }));
    EXPECT_EQ(window->stage(), QOVAManualUpdateWindow::Stage::Succeeded)
        << qPrintable(window->resultLabel()->stringValue());
    // Told: nothing before the first block (the start, the device in update
    // mode), then the share of each block taken, the first of them that
    // block's part of the image; never more than the device held as it was
    // told (it may hold more: it takes a block before the application
    // hears of it).
    const std::vector<sim::SimDfuHandler::Block> blocks = dfuOf(serial)->blocks();
    const double image = double(dfuOf(serial)->installedImage().size());
    ASSERT_GE(blocks.size(), 2u);
    const auto first = std::find_if(told.begin(), told.end(), [](const auto &t) { return t.first > 0; });
    ASSERT_NE(first, told.end());
    EXPECT_GE(first - told.begin(), 1);
    for (const auto &[progress, held] : told) {
        size_t bytesHeld = 0;
        for (size_t i = 0; i < held && i < blocks.size(); ++i)
            bytesHeld += blocks[i].data.size();
        EXPECT_LE(progress, double(bytesHeld) / image + 1e-9) << "progress told with " << held << " blocks held";
    }
    EXPECT_DOUBLE_EQ(first->first, double(blocks[0].data.size()) / image);
    EXPECT_EQ(first->second, 1u);
    for (auto it = first + 1; it != told.end(); ++it)
        EXPECT_GT(it->first, (it - 1)->first);
    EXPECT_DOUBLE_EQ(told.back().first, 1.0);
    click(window->closeButton());
    QOVAOpenPanel::setChooser(nullptr);
}

// The application quits while a device is flashed: the log says which
// update the quit cut, before the log stops.
TEST_F(UpdateEnds, QuitDuringAFlashLogsTheUpdateItCut)
{
    if (m_skip)
        return;
    offer(1, QStringLiteral("12.0.4"));
    const QString serial = QStringLiteral("PKQ1");
    plugNamed(sim::Family::Pirok, serial, QString());
    sim::SimDfuConfig held = dfuOf(serial)->config();
    held.busyTimeMs = 1;
    held.holdBusy = std::make_shared<std::atomic<bool>>(true);
    dfuOf(serial)->setConfig(held);
    openPage();
    const QOVAFirmwareModelRef r = row(serial);
    ASSERT_TRUE(waitState(r, 1));
    const QString name = QOVAFirmwareUpgradeCell::shownName(*r);
    click(cell(r)->updateButton());
    ASSERT_TRUE(waitState(r, 6));
    ASSERT_TRUE(waitUntil([&] { return !dfuOf(serial)->blocks().empty(); }));
    testsupport::ToastRecorder shown;
    delegate()->terminate();
    delegate()->applicationWillTerminate();
    // The log has stopped: what it wrote is all there is.
    const QString logged = testsupport::loggedText(m_logDir.path());
    EXPECT_TRUE(logged.contains(
        QStringLiteral("The update of %1 (%2) to 12.0.4 was cut by the application's quit").arg(name, serial)))
        << qPrintable(logged.right(3000));
    held.holdBusy->store(false);
    ASSERT_TRUE(runPostedEvents());
    EXPECT_TRUE(shown.isEmpty()) << qPrintable(shown.describe());
    // The process would end here. The flash ended without an outcome, so
    // the device stays marked as being flashed: it is let go for the
    // devices' removal at the test's end.
    if (const auto flashed = QOVAIOManager::usbManagerShared()->findDevice(serial); flashed && flashed->model())
        flashed->model()->setUpdating(false);
}

// The application quits while the package is still downloaded: nothing
// reached the device, and the log says so (not sent), never "not known".
TEST_F(UpdateEnds, QuitDuringADownloadLogsTheUpdateAsNotSent)
{
    if (m_skip)
        return;
    testsupport::SilentHttpsServer stalled;
    ASSERT_TRUE(stalled.start(m_server.certificatePath(), m_server.keyPath()));
    answerCheck(1, {{"version", "12.0.4"}, {"URL", stalled.url(QStringLiteral("/held.dfu"))}});
    const QString serial = QStringLiteral("PKQ2");
    const auto device = plugNamed(sim::Family::Pirok, serial, QString());
    const QString before = device->firmwareVersion();
    openPage();
    const QOVAFirmwareModelRef r = row(serial);
    ASSERT_TRUE(waitState(r, 1));
    const QString name = QOVAFirmwareUpgradeCell::shownName(*r);
    click(cell(r)->updateButton());
    ASSERT_TRUE(waitState(r, 4));
    ASSERT_TRUE(waitUntil([&] { return !stalled.requestedPaths().isEmpty(); }));
    testsupport::ToastRecorder shown;
    delegate()->terminate();
    delegate()->applicationWillTerminate();
    const QString logged = testsupport::loggedText(m_logDir.path());
    EXPECT_TRUE(logged.contains(QStringLiteral("Firmware update of %1 (%2): not sent (application quit before it was sent), the application quit "
                                               "while its firmware was downloaded")
                                    .arg(name, serial)))
        << qPrintable(logged.right(3000));
    ASSERT_TRUE(runPostedEvents());
    EXPECT_TRUE(shown.isEmpty()) << qPrintable(shown.describe());
    EXPECT_EQ(device->firmwareVersion(), before);
}

// A video bar in DFU mode is shown, and its update's end told, by the name
// the user gave it before, with its serial number beside a bar of the same
// name.
TEST_F(UpdateEnds, AVideoBarInDfuModeKeepsTheNameItWasGiven)
{
    if (m_skip)
        return;
    offer(2, QStringLiteral("1.1.6"));
    const QString serial = QStringLiteral("ORN1");
    plugNamed(sim::Family::Orbrin, serial, QStringLiteral("Board room"));
    plugNamed(sim::Family::Orbrin, QStringLiteral("ORN2"), QStringLiteral("Board room"));
    openPage();
    ASSERT_TRUE(waitState(row(serial), 1));
    bus()->unplug(serial);
    ASSERT_TRUE(waitUntil([&] { return !row(serial); }));
    plugNamed(sim::Family::Orbrin, serial, QStringLiteral("Board room"), sim::Mode::Dfu);
    const QOVAFirmwareModelRef r = row(serial);
    ASSERT_TRUE(r->isDFU());
    ASSERT_TRUE(waitUntil([&] { return !r->checking; }));
    ASSERT_TRUE(cell(r));
    EXPECT_EQ(cell(r)->deviceNameLabel()->stringValue(),
              qtTrId("STRING_DEVICE_WITH_SERIAL").arg(QStringLiteral("Board room"), serial));
    shot(delegate()->mainWindow(), QStringLiteral("firmware_dfu_mode_named"));
    testsupport::ToastRecorder shown;
    click(cell(r)->updateButton());
    ASSERT_TRUE(waitState(r, 7));
    ASSERT_TRUE(waitUntil([&] { return !shown.isEmpty(); }));
    EXPECT_EQ(shown.subjects(), QStringList{withSerial(QStringLiteral("Board room"), serial)})
        << qPrintable(shown.describe());
}

// The user signs in for an update and goes to another page before the device
// answers: the window goes, its sign-in does not. The right password starts
// the update, whose end is told; a wrong one is told under the device.
TEST_F(UpdateEnds, AFirmwareSignInEndsUnderItsDeviceAfterThePageMoved)
{
    if (m_skip)
        return;
    offer(4, QStringLiteral("1.3.2-7"));
    const struct {
        const char *name;
        const char *serial;
        const char *password;
        const char *toast;
        bool success;
    } cases[] = {
        {"right password", "VSS1", "s3cret", nullptr, true},
        {"wrong password", "VSS2", "wrong", "NOTIFICATION_TIP_LOGIN_FAILED", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString serial = QLatin1String(c.serial);
        const auto device = plugNamed(sim::Family::Vasko, serial, QStringLiteral("Lobby"));
        catalogueOf(serial)->setAdminPassword(QStringLiteral("s3cret"));
        openPage();
        const QOVAFirmwareModelRef r = row(serial);
        ASSERT_TRUE(waitState(r, 1));
        const QString name = QOVAFirmwareUpgradeCell::shownName(*r);
        click(cell(r)->updateButton());
        ASSERT_NO_FATAL_FAILURE(signInHeld(*device, QLatin1String(c.password)));
        testsupport::ToastRecorder shown;
        click(delegate()->navigationView()->settingItem());
        ASSERT_NE(delegate()->currentController(), page());
        ASSERT_TRUE(waitUntil([&] { return !page()->signInWindow() || !page()->signInWindow()->isVisible(); }));
        device->clearFaults();
        device->releaseDelayedReplies();
        // The update's end (installed), or the sign-in's refusal.
        ASSERT_TRUE(waitUntil([&] { return !shown.isEmpty(); })) << qPrintable(shown.describe());
        ASSERT_TRUE(runPostedEvents());
        ASSERT_EQ(shown.all().size(), 1) << qPrintable(shown.describe());
        EXPECT_EQ(shown.all().first().success, c.success) << qPrintable(shown.describe());
        if (c.toast)
            EXPECT_EQ(shown.all().first().text, qtTrId(c.toast));
        EXPECT_EQ(shown.subjects(), QStringList{name});
        EXPECT_EQ(r->upgradeState, c.success ? 7 : 1);
        EXPECT_EQ(device->firmwareVersion() == QStringLiteral("1.3.2-7"), c.success);
        bus()->unplug(serial);
        ASSERT_TRUE(waitUntil([&] { return !row(serial); }));
    }
}

// Each way an update ends comes to one of the request ends, from what
// became of it: nothing reached the device (the package could not be
// fetched or written, the device left during its download), it may have
// (it left during its flash and did not come back), the device refused (a
// wrong password), or it was installed (back with the new version). The end
// is logged as every request's end is, and told once under the device.
TEST_F(UpdateEnds, EachWayAnUpdateEndsIsOneRequestEndUnderItsDevice)
{
    if (m_skip)
        return;
    testsupport::SilentHttpsServer stalled;
    ASSERT_TRUE(stalled.start(m_server.certificatePath(), m_server.keyPath()));
    enum class Way { LeftMidDownload, LeftMidFlash, LeftBackInstalled, WrongPassword, DiskFull };
    const struct {
        const char *name;
        Way way;
        sim::Family family;
        int kind;
        const char *serial;
        const char *request;   // the request's name in its log lines
        const char *ended;     // the end and its cause, as logged
        const char *toast;     // the text told (%1: the device), none: the row's own words
        bool success;
    } cases[] = {
        {"server stalls, device unplugged mid-download", Way::LeftMidDownload, sim::Family::Pirok, 1, "PKT1",
         "Firmware update", "not sent (device left before it was sent)", "NOTIFICATION_UPDATE_DID_NOT_FINISH",
         false},
        {"device unplugged mid-flash, not back", Way::LeftMidFlash, sim::Family::Pirok, 1, "PKT2", "Firmware update",
         "not known (device left)", "NOTIFICATION_UPDATE_DID_NOT_FINISH", false},
        {"unplugged after its flash, back with the new version", Way::LeftBackInstalled, sim::Family::Pirok, 1,
         "PKT3", "Firmware update", "done", "STRING_INSTALLED", true},
        {"wrong password, told after the page moved", Way::WrongPassword, sim::Family::Vasko, 4, "VST4",
         "Firmware sign-in", "refused (refused)", "NOTIFICATION_TIP_LOGIN_FAILED", false},
        {"no space for the package", Way::DiskFull, sim::Family::Pirok, 1, "PKT5", "Firmware update",
         "not sent (not sent), Cannot write", nullptr, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString serial = QLatin1String(c.serial);
        const QString version = c.kind == 1 ? QStringLiteral("12.0.4") : QStringLiteral("1.3.2-7");
        if (c.way == Way::LeftMidDownload)
            answerCheck(c.kind, {{"version", version}, {"URL", stalled.url(QStringLiteral("/held.dfu"))}});
        const QString packagePath = c.way == Way::LeftMidDownload ? QString() : offer(c.kind, version);
        const auto device = plugNamed(c.family, serial, QStringLiteral("Desk"));
        sim::SimDfuConfig config = dfuOf(serial)->config();
        if (c.way == Way::LeftMidFlash) {
            config.busyTimeMs = 1;
            config.holdBusy = std::make_shared<std::atomic<bool>>(true);
        } else if (c.way == Way::LeftBackInstalled) {
            // Back in run mode while the flash still waits to poll it.
            config.manifestPollTimeoutMs = 400000;
        }
        dfuOf(serial)->setConfig(config);
        if (c.way == Way::WrongPassword)
            catalogueOf(serial)->setAdminPassword(QStringLiteral("s3cret"));
        if (c.way == Way::DiskFull) {
            // The package's file is written into a full disk.
            const QString address = m_server.url(packagePath);
            ASSERT_TRUE(QDir().mkpath(QOVADownloader::downloadFolder()));
            const QString file = QOVADownloader::downloadFolder() + QLatin1Char('/') + QFileInfo(packagePath).fileName();
            QFile::remove(file);  // an earlier case's package
            ASSERT_TRUE(QFile::link(QStringLiteral("/dev/full"), file));
            const auto settings = qova_user_defaults();
            settings->setValue(QOVADownloader::sizeKey(address), 4096);
            settings->setValue(QOVADownloader::versionKey(address), version);
            settings->sync();
        }
        openPage();
        const QOVAFirmwareModelRef r = row(serial);
        ASSERT_TRUE(waitState(r, 1));
        const QString name = QOVAFirmwareUpgradeCell::shownName(*r);
        testsupport::ToastRecorder shown;
        click(cell(r)->updateButton());
        switch (c.way) {
        case Way::LeftMidDownload:
            ASSERT_TRUE(waitState(r, 4));
            ASSERT_TRUE(waitUntil([&] { return !stalled.requestedPaths().isEmpty(); }));
            bus()->unplug(serial);
            break;
        case Way::LeftMidFlash:
            ASSERT_TRUE(waitState(r, 6));
            ASSERT_TRUE(waitUntil([&] { return !dfuOf(serial)->blocks().empty(); }));
            bus()->unplug(serial);
            break;
        case Way::LeftBackInstalled:
            ASSERT_TRUE(waitState(r, 6));
            ASSERT_TRUE(waitUntil([&] { return r->version == version && !r->isDFU(); }));
            bus()->unplug(serial);
            break;
        case Way::WrongPassword: {
            ASSERT_NO_FATAL_FAILURE(signInHeld(*device, QStringLiteral("wrong")));
            click(delegate()->navigationView()->settingItem());
            ASSERT_TRUE(waitUntil([&] { return !page()->signInWindow() || !page()->signInWindow()->isVisible(); }));
            device->clearFaults();
            device->releaseDelayedReplies();
            break;
        }
        case Way::DiskFull:
            ASSERT_TRUE(waitState(r, 8));
            break;
        }
        ASSERT_TRUE(waitUntil([&] { return !shown.isEmpty(); })) << qPrintable(shown.describe());
        ASSERT_TRUE(runPostedEvents());
        ASSERT_EQ(shown.all().size(), 1) << qPrintable(shown.describe());
        EXPECT_EQ(shown.all().first().success, c.success);
        if (c.toast) {
            const QString text = QString::fromLatin1(c.toast).startsWith(QLatin1String("NOTIFICATION_UPDATE"))
                                     ? qtTrId(c.toast).arg(name)
                                     : qtTrId(c.toast);
            EXPECT_EQ(shown.all().first().text, text);
        } else {
            EXPECT_TRUE(shown.all().first().text.contains(qtTrId("STRING_DOWNLOAD_FAILED")))
                << qPrintable(shown.describe());
        }
        EXPECT_EQ(shown.subjects(), QStringList{name});
        const QString line = QStringLiteral("%1 of %2 (%3): %4").arg(QLatin1String(c.request), name, serial,
                                                                    QLatin1String(c.ended));
        EXPECT_TRUE(waitUntil([&] { return logText().contains(line); })) << qPrintable(line);
        if (c.way == Way::WrongPassword)
            EXPECT_TRUE(logText().contains(QStringLiteral("Failed to sign in, reason is")));
        shot(delegate()->mainWindow(), QStringLiteral("firmware_end_%1").arg(serial));
        bus()->unplug(serial);
        ASSERT_TRUE(waitUntil([&] { return !row(serial); }));
    }
}

// Each phase of an update, with the way it can end there: the end logged as
// what became of it, the toast and the row in words chosen from that end
// (an end that is not known is never said as failed: the device may run the
// new firmware), and what the device holds afterwards.
TEST_F(UpdateEnds, EachPhaseEndsInTheWordsOfWhatBecameOfTheUpdate)
{
    if (m_skip)
        return;
    enum class Phase { Download, SignIn, Flash, RemoteUpgrade };
    const QString notKnown = qtTrId("STRING_UPDATE_NOT_KNOWN");
    const QString remoteNotKnown = qtTrId("STRING_REMOTE_UPDATE_NOT_KNOWN");
    const struct {
        const char *name;
        Phase phase;
        const char *serial;
        std::function<void(sim::SimDfuConfig &)> dfu;                    // the device's DFU side
        std::function<void(sim::SimCatalogueRequestHandler &)> requests;  // its requests' side
        uint8_t attributes;     // its DFU functional descriptor
        const char *request;    // the request's name in its log lines
        const char *ended;      // the end and its cause, as logged
        const char *words;      // what the toast and the row say
        bool rowStays;          // the row is still there to say it
    } cases[] = {
        {"download: the package is not on the server", Phase::Download, "PKW1", {}, {}, 0x09, "Firmware update",
         "not sent (not sent)", "STRING_DOWNLOAD_FAILED", true},
        {"sign-in: the device fails it", Phase::SignIn, "VSW2", {},
         [](sim::SimCatalogueRequestHandler &h) { h.failRequest(QStringLiteral("login"), false, 500, QStringLiteral("busy inside")); },
         0x09, "Firmware sign-in", "not known (failed on the device), busy inside", "NOTIFICATION_TIP_LOGIN_DEVICE_ERROR",
         true},
        {"detach: refused during a call", Phase::Flash, "PKW3", [](sim::SimDfuConfig &c) { c.stallDetach = true; }, {},
         0x09, "Firmware update", "refused (refused)", "STRING_UPDATE_FAILED_INCALL", true},
        {"transfer: unplugged with the first block on its way", Phase::Flash, "PKW4",
         [](sim::SimDfuConfig &c) { c.unplugAfterBlocks = 0; }, {}, 0x09, "Firmware update", "not known (device left)",
         "NOTIFICATION_UPDATE_DID_NOT_FINISH", false},
        {"transfer: a short status reply after a block", Phase::Flash, "PKW5",
         [](sim::SimDfuConfig &c) { c.statusReplyLength = 4; }, {}, 0x09, "Firmware update", "not known (sent in part)",
         "STRING_UPDATE_NOT_KNOWN", true},
        {"transfer: a write error after part of the image", Phase::Flash, "PKW6",
         [](sim::SimDfuConfig &c) { c.errorAfterBlocks = 3; }, {}, 0x09, "Firmware update",
         "not known (failed on the device)", "STRING_UPDATE_NOT_KNOWN", true},
        {"manifestation: the device finds the image corrupt", Phase::Flash, "PKW7",
         [](sim::SimDfuConfig &c) { c.errFirmware = true; }, {}, 0x09, "Firmware update", "refused (refused)",
         "STRING_UPDATE_FAILED", true},
        {"network camera: a write error after part of the image", Phase::Flash, "VSW11",
         [](sim::SimDfuConfig &c) { c.errorAfterBlocks = 3; }, {}, 0x09, "Firmware update",
         "not known (failed on the device)", "STRING_UPDATE_NOT_KNOWN", true},
        {"network camera: the device finds the image corrupt", Phase::Flash, "VSW12",
         [](sim::SimDfuConfig &c) { c.errFirmware = true; }, {}, 0x09, "Firmware update", "refused (refused)",
         "STRING_VASKO_DFU_TIP", true},
        {"reset: the port reset after manifestation fails", Phase::Flash, "PKW8",
         [](sim::SimDfuConfig &c) { c.failReset = 2; }, {}, 0x01, "Firmware update", "not known (sent in part)",
         "STRING_UPDATE_NOT_KNOWN", true},
        {"remote control: the video bar fails its upgrade", Phase::RemoteUpgrade, "ORW9", {},
         [](sim::SimCatalogueRequestHandler &h) { h.setRemoteUpgradeFails(true); }, 0x09, "Firmware update",
         "not known (failed on the device), remote control upgrade failed", "STRING_REMOTE_UPDATE_NOT_KNOWN", true},
        {"remote control: the video bar refuses its upgrade", Phase::RemoteUpgrade, "ORW10", {},
         [](sim::SimCatalogueRequestHandler &h) {
             h.failRequest(QStringLiteral("remote_control_upgrade"), false, 400, QStringLiteral("busy"));
         },
         0x09, "Firmware update", "refused (refused), busy", "STRING_UPDATE_FAILED", true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString serial = QLatin1String(c.serial);
        // The serial number names the family: PK small camera, VS network
        // camera, OR video bar.
        const sim::Family family = serial.startsWith(QLatin1String("VS"))   ? sim::Family::Vasko
                                   : serial.startsWith(QLatin1String("OR")) ? sim::Family::Orbrin
                                                                            : sim::Family::Pirok;
        const int kind = c.phase == Phase::RemoteUpgrade ? 3 : family == sim::Family::Vasko ? 4 : 1;
        const QString version = kind == 4 ? QStringLiteral("1.3.2-7") : kind == 3 ? QStringLiteral("1.0.1")
                                                                                  : QStringLiteral("12.0.4");
        if (c.phase == Phase::Download)
            answerCheck(kind, {{"version", version}, {"URL", m_server.url(QStringLiteral("/files/fw/missing.dfu"))}});
        else
            offer(kind, version);
        if (c.phase == Phase::RemoteUpgrade)
            pairRemoteAtPlug(serial);
        sim::SimDeviceConfig config;
        config.family = family;
        config.serial = serial;
        config.deviceName = QStringLiteral("Desk");
        config.dfu.attributes = c.attributes;
        QString error;
        const auto device = bus()->plug(config, &error);
        ASSERT_TRUE(device) << qPrintable(error);
        ASSERT_TRUE(waitUntil([&] { return row(serial, c.phase == Phase::RemoteUpgrade ? 3 : 0) != nullptr; }));
        const QString before = device->firmwareVersion();
        // (A small camera takes no requests of the catalogue.)
        const auto requests = catalogueOf(serial);
        const QString remoteBefore = requests ? requests->remoteVersion() : QString();
        if (c.dfu) {
            sim::SimDfuConfig dfu = dfuOf(serial)->config();
            c.dfu(dfu);
            dfuOf(serial)->setConfig(dfu);
        }
        if (c.requests)
            c.requests(*requests);
        if (c.phase == Phase::SignIn)
            requests->setAdminPassword(QStringLiteral("s3cret"));
        openPage();
        const QOVAFirmwareModelRef r = row(serial, c.phase == Phase::RemoteUpgrade ? 3 : 0);
        ASSERT_TRUE(waitState(r, 1));
        const QString name = QOVAFirmwareUpgradeCell::shownName(*r);
        testsupport::ToastRecorder shown;
        click(cell(r)->updateButton());
        if (c.phase == Phase::SignIn) {
            // Answered once the user is on another page: told under the device.
            ASSERT_NO_FATAL_FAILURE(signInHeld(*device, QStringLiteral("s3cret")));
            click(delegate()->navigationView()->settingItem());
            ASSERT_TRUE(waitUntil([&] { return !page()->signInWindow() || !page()->signInWindow()->isVisible(); }));
            device->clearFaults();
            device->releaseDelayedReplies();
        }
        ASSERT_TRUE(waitUntil([&] { return !shown.isEmpty(); })) << qPrintable(shown.describe());
        ASSERT_TRUE(runPostedEvents());
        ASSERT_EQ(shown.all().size(), 1) << qPrintable(shown.describe());
        const QString words = QString::fromLatin1(c.words).startsWith(QLatin1String("NOTIFICATION_UPDATE"))
                                  ? qtTrId(c.words).arg(name)
                                  : qtTrId(c.words);
        EXPECT_FALSE(shown.all().first().success);
        EXPECT_TRUE(shown.all().first().text.contains(words)) << qPrintable(shown.describe());
        // Where the update may have reached the device, nothing says it failed.
        if (words == notKnown || words == remoteNotKnown)
            EXPECT_FALSE(shown.all().first().text.contains(qtTrId("STRING_UPDATE_FAILED")));
        EXPECT_EQ(shown.subjects(), QStringList{name});
        const QString line = QStringLiteral("%1 of %2 (%3): %4").arg(QLatin1String(c.request), name, serial,
                                                                    QLatin1String(c.ended));
        EXPECT_TRUE(waitUntil([&] { return logText().contains(line); })) << qPrintable(line);
        // The sign-in's own line, at its level and in its module, with the
        // device's own reason.
        if (c.phase == Phase::SignIn)
            EXPECT_TRUE(logText().contains(QStringLiteral("[INFO]   [DFU]         Failed to sign in, reason is busy inside")));
        if (c.rowStays) {
            const QOVAFirmwareModelRef now = row(serial, c.phase == Phase::RemoteUpgrade ? 3 : 0);
            ASSERT_TRUE(now);
            if (c.phase == Phase::SignIn) {
                EXPECT_EQ(now->upgradeState, 1);
            } else if (words == remoteNotKnown) {
                // Its version is read again at once, whatever page is shown:
                // the remote control still runs the old one, so it is
                // offered again.
                ASSERT_TRUE(waitState(now, 1));
                EXPECT_FALSE(cell(now)->failedView()->isVisible());
                EXPECT_FALSE(now->updateFailure.has_value());
                EXPECT_TRUE(logText().contains(QStringLiteral("reports version %1 after an update whose end was not known")
                                                   .arg(remoteBefore)));
            } else {
                ASSERT_EQ(now->upgradeState, 8);
                ASSERT_TRUE(cell(now));
                EXPECT_EQ(cell(now)->failedView()->textLabel()->stringValue(), words);
            }
        }
        // Nothing was installed: the device (or its remote control) holds
        // what it held.
        EXPECT_EQ(device->firmwareVersion(), before);
        if (requests)
            EXPECT_EQ(requests->remoteVersion(), remoteBefore);
        shot(delegate()->mainWindow(), QStringLiteral("firmware_phase_end_%1").arg(serial));
        if (c.phase == Phase::RemoteUpgrade && words == remoteNotKnown)
            requests->setRemoteUpgradeFails(false);
        bus()->unplug(serial);
        ASSERT_TRUE(waitUntil([&] { return !row(serial); }));
    }
}
