// What the family objects do without sending: the Pirok family, objects made
// for a device in DFU mode, the firmware entry, the zoom multiple, cancel.

#include "CatalogueSupport.h"

#include "QOVANotificationCenter.h"
#include "QOVASkarnfelDevice.h"
#include "QOVAUpgradeManager.h"
#include "PasswordEnableModel.h"
#include "QOVAError.h"

#include <gtest/gtest.h>

using namespace cataloguetest;

namespace {

// Calls every public operation once, each with callbacks that count.
int callEverything(QOVABaseUSBDevice &d)
{
    // Every callback kind bumps this one counter, so the total is the number of callbacks of any
    // kind that ran; the tests expect 0 from an object that has no channel to send on.
    int calls = 0;
    auto s = [&calls](const QString &) { ++calls; };
    auto f = [&calls](const QOVAFailure &) { ++calls; };
    auto c = [&calls](const QOVAReplyObject &) { ++calls; };
    auto p = [&calls](double) { ++calls; };
    auto n = [&calls] { ++calls; };
    // This single dictionary serves each Wi-Fi, network, security and CSR call that takes one.
    const QJsonObject dict{{"ssid", "x"}};
    auto setting = std::make_shared<QOVACameraSettingModel>();
    d.getUSBDeviceGeneralInformationWithBlock(c, f);
    d.setUSBDeviceGeneralInformationWithBlock("a", "b", "c", "d", true, s, f);
    d.setUSBDeviceGeneralInformationWithBlock("a", "b", "c", "d", s, f);
    d.getUSBDeviceDeviceInformationWithBlock(c, f);
    d.getUSBBloothInformationwithBlock(c, f);
    d.setUSBDeviceBloothEnable(true, true, true, s, f);
    d.setUSBDeviceBlueAutoPair(s, f);
    d.setUSBDeviceWifiEnable(true, s, f);
    d.getUSBWifiStatusWithBlock(c, f);
    d.getUSBWifiInformationListWithBlock(c, f);
    d.getUSBWifiConnetcedWithBlock(c, f);
    d.connectDeviceSpecficWifi(dict, s, f);
    d.disconnectDeviceSpecficWifi(dict, s, f);
    d.setDeviceWifiSecurityType(dict, s, f);
    d.getUSBDeviceConfigFile(c, f);
    // The file-taking calls get a path that does not exist; an expected total of 0 means not even
    // a failure callback runs for them.
    d.setUSBDeviceConfigFileWithFilePath("/nonexistent", s, f);
    d.getUSBDeviceLog(c, f);
    d.getUSBDeviceCoredumpLog(c, f);
    d.usbUSBRemoteControlUpdate("x", "/nonexistent", p, s, f);
    d.setUSBDeviceProvisionInformation("a", "b", "c", "d", "e", s, f);
    d.getUSBDeviceProvisionServerInformation(c, f);
    d.setUSBDeviceDhcpOption(43, s, f);
    d.sendUSBDeviceOpsCmd("restart", s, f);
    d.loginUSBDeviceAdmin("", s, f);
    d.modifyAdminPassword("", "x", s, f);
    d.setSimpePasswordWithStatus(true, s, f);
    d.getSimplePasswordStatus(c, f);
    d.getUSBDevicePasswordEnableModel(c, f);
    d.getUSBDeviceOob(c, f);
    d.cancelUSBRequset(c, f);
    d.syncDesktopTimeToOrbrin(1, "UTC", s, f);
    d.setUSBAudioSetting(true, true, true, true, s, f);
    d.setUSBAudioOrbrinSetting(true, "90", true, true, s, f);
    d.getUSBAudioSetting(c, f);
    d.getUSBAudioOrbrinSetting(c, f);
    d.requestUSBDiagnosticRecord(true, n, c, f);
    d.setUSBDeviceIntergratedMicrophones(true, s, f);
    d.setUSBDeviceSetAudioStereo(true, s, f);
    d.getUSBDeviceAudioStereo(c, f);
    d.getUSBConversationMode(c, f);
    d.setUSBConversationMode(true, s, f);
    d.getUSBLectureMode(c, f);
    d.setUSBLectureMode(true, s, f);
    d.getUSBDeviceTrackingFrame(c, f);
    d.setUSBDeviceTrackingFrame("2", s, f);
    d.setUSBDeviceSmoothTracking(true, s, f);
    d.getUSBDeviceSmoothTracking(c, f);
    d.setUSBDeviceCameraPreset(1, "save", s, f);
    d.setUSBDeviceAutoTracking(true, true, "Slow", "Tight", s, f);
    d.getUSBDeviceAutoTracking(c, f);
    d.setUSBDeviceOsd(true, s, f);
    d.getUSBDeviceOsd(c, f);
    d.getUSBDeviceCameraExtensionFeature(c, f);
    d.setUSBDeviceCameraExtensionFeature(true, true, true, s, f);
    d.getUSBNetworkConnectionInformation(c, f);
    d.connectUSBNetwork(dict, s, f);
    d.enableVaskoNetwork(dict, s, f);
    d.getUSBDeviceMiscellaneousStatus(c, f);
    d.setUSBDeviceMiscellaneousStatus(true, true, s, f);
    d.setUSBCSRInfoProvision(dict, s, f);
    d.getUSBDeviceCsrProvisionFile(c, f);
    d.putUSBDeviceCertificateWithFilePath("/nonexistent", "wifi_ca_cert", s, f);
    d.deleteUSBDeviceCaCertificate("wifiCaCert", s, f);
    d.getInstalledCertificateinfo(c, f);
    d.getValidateCertificateinfo(c, f);
    d.getInstalledCertificateDetailInfo("wifi_server_detail", c, f);
    d.setUSBDeviceCertificatePassword("pw", s, f);
    d.setUSBDeviceCertificateServerValidate(true, s, f);
    d.setZoomAbs(true, s, f);
    d.setZoomAbs(true, 2.0, s, f);
    d.setPanTiltAbs(true, true, s, f);
    d.setPanTiltAbs(true, true, 1.5, s, f);
    d.getCameraSettingDataWithModel(setting, s, f);
    d.setCameraSettingDataWithModel(setting, false, s, f);
    // updateUVCControls takes no callbacks, so it adds nothing to the count whatever it does.
    d.updateUVCControls();
    // What the calls posted (a failure told later, say) has run.
    EXPECT_TRUE(runPostedEvents());
    return calls;
}

// An upgrade manager that records what reaches it.
class RecordingUpgradeManager : public QOVAUpgradeManager {
public:
    // Records the model and path, then reports status 13 and then "Success" before returning, so
    // the checker can read all four right after its call returns.
    void upgradeDevice(const QOVADeviceModelRef &model, const QString &path, QOVAProgressBlock,
                       QOVASuccessBlock success, QOVAUpgradeFailedBlock, QOVAUpgradeStatusBlock status) override
    {
        models.push_back(model);
        paths.push_back(path);
        // The blocks may be empty; only the progress and failure blocks are passed as nullptr by
        // the checker, but the guards keep any caller from calling an empty function.
        if (status)
            status(13);
        if (success)
            success(QStringLiteral("Success"));
    }
    std::vector<QOVADeviceModelRef> models;
    QStringList paths;
};

// Installs a fresh recording manager as the shared one for its scope and puts nullptr back on
// exit, so a later test sees the default manager rather than this one.
struct ManagerSwap {
    ManagerSwap() : manager(std::make_shared<RecordingUpgradeManager>())
    {
        QOVAUpgradeManager::setSharedUpgradeManager(manager);
    }
    ~ManagerSwap() { QOVAUpgradeManager::setSharedUpgradeManager(nullptr); }
    std::shared_ptr<RecordingUpgradeManager> manager;
};

// Every family hands the firmware path and its model to the shared manager,
// whether or not it has channels.
void expectFirmwareReachesTheManager(QOVABaseUSBDevice &d, const QOVADeviceModelRef &model)
{
    ManagerSwap swap;
    // Starts at -1 so that a missing status report cannot pass for 13.
    int status = -1;
    QString success;
    d.upgradeDeviceFirmware("/tmp/fw.dfu", nullptr, [&](const QString &t) { success = t; }, nullptr,
                            [&](int s) { status = s; });
    // Asserted first so that models.front() below is never read from an empty vector.
    ASSERT_EQ(swap.manager->paths, QStringList{"/tmp/fw.dfu"});
    EXPECT_EQ(swap.manager->models.front(), model);
    EXPECT_EQ(status, 13);
    EXPECT_EQ(success, QStringLiteral("Success"));
}

// The Pirok object for product ID 5c01 gets neither an HID nor a UVC interface, so every operation
// returns without a callback while the firmware entry still reaches the manager.
TEST(SupportMatrix, PirokSendsNothingButFirmware)
{
    auto model = std::make_shared<QOVADeviceModel>();
    model->setProductPID("5c01");
    QOVASkarnfelDevice device(model);
    EXPECT_FALSE(device.hidInterface());
    EXPECT_FALSE(device.uvcInterface());
    EXPECT_EQ(callEverything(device), 0);
    expectFirmwareReachesTheManager(device, model);
}

class DfuModeObject : public ::testing::TestWithParam<sim::Family> {};

// The device is simulated and would answer, yet nothing reaches it, and the firmware still goes to
// the shared manager with the object's model.
TEST_P(DfuModeObject, HasNoChannelAndSendsNothing)
{
    // The device itself answers, but the object was made for DFU mode.
    SimulatedFamilyDevice sim(GetParam(), QString(), /*dfuModel=*/true);
    ASSERT_TRUE(sim.ready());
    EXPECT_EQ(callEverything(*sim.object), 0);
    // Beyond no callbacks running, this checks that no request reached the simulated device at
    // all.
    EXPECT_TRUE(sim.device->receivedRequests().empty());
    expectFirmwareReachesTheManager(*sim.object, sim.model);
}

// Both families run the same test, each with an object made for DFU mode.
INSTANTIATE_TEST_SUITE_P(Families, DfuModeObject, ::testing::Values(sim::Family::Orbrin, sim::Family::Vasko));

// With nullptr installed, sharedUpgradeManager still returns a manager; the error is checked right
// after the call, so that default must fail before returning, with code 0.
TEST(SupportMatrix, DefaultUpgradeManagerFailsAtOnce)
{
    QOVAUpgradeManager::setSharedUpgradeManager(nullptr);
    std::optional<QOVAError> error;
    QOVAUpgradeManager::sharedUpgradeManager()->upgradeDevice(std::make_shared<QOVADeviceModel>(), "/tmp/x.dfu",
                                                              nullptr, nullptr,
                                                              [&](const QOVAError &e) { error = e; }, nullptr);
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code(), 0);
}

// Records the multiple the camera channel would get.
class ZoomProbe : public QOVAOrbrinDevice {
public:
    using QOVAOrbrinDevice::QOVAOrbrinDevice;
    // Captures the multiple instead of driving the camera; the using-declaration below keeps the
    // other setZoomAbs_UVC overloads visible, which this override alone would hide.
    void setZoomAbs_UVC(bool, qint64 multiple, QOVASuccessBlock, QOVAFailureBlock) override
    {
        multiples.push_back(multiple);
    }
    using QOVAOrbrinDevice::setZoomAbs_UVC;
    std::vector<qint64> multiples;
};

// The DFU model gives the probe no real channel, so only the multiple handed to setZoomAbs_UVC is
// observed. Traced: 2.9 gives 2, -0.5 gives 0, and -2.7 gives -2, not the -3 that flooring would
// give.
TEST(SupportMatrix, ZoomMultipleIsTruncatedTowardZero)
{
    auto model = std::make_shared<QOVADeviceModel>();
    model->setDfuDevice(true);
    ZoomProbe device(model);
    for (double m : {2.9, -1.0, -0.5, 0.99, -2.7})
        device.setZoomAbs(true, m, nullptr, nullptr);
    EXPECT_EQ(device.multiples, (std::vector<qint64>{2, -1, 0, 0, -2}));
}

TEST(SupportMatrix, CancelSetsTheFlagBeforeItsRequest)
{
    SimulatedFamilyDevice sim(sim::Family::Orbrin);
    ASSERT_TRUE(sim.ready());
    // The cast lets the test read the HID interface's cancel flag, which the base type does not
    // expose.
    auto *orbrin = dynamic_cast<QOVAOrbrinDevice *>(sim.object.get());
    ASSERT_TRUE(orbrin && orbrin->hidInterface());

    Outcome outcome;
    sim.object->cancelUSBRequset(outcome.completionBlock(), outcome.failureBlock());
    // Exactly one request, the cancel itself, has reached the device at this point.
    ASSERT_EQ(sim.device->receivedRequests().size(), 1u);
    // The flag stops the read of the very reply the cancel request gets.
    ASSERT_TRUE(waitUntil([&] { return outcome.calls > 0; }));
    // The flag was still set when the cancel's own reply came back, so that read failed with
    // errorGetResponseFailure; the next line shows the flag was cleared afterwards.
    EXPECT_EQ(outcome.failure, QOVAError::errorGetResponseFailure().localizedDescription());
    EXPECT_FALSE(orbrin->hidInterface()->isCancel());
}

// The observers are tied to a local QObject, and removeObserver(&context) unregisters all five at
// once before seen goes out of scope.
TEST(SupportMatrix, DeviceEventsReachTheNotificationCentre)
{
    SimulatedFamilyDevice sim(sim::Family::Orbrin);
    ASSERT_TRUE(sim.ready());
    QStringList seen;
    QObject context;
    auto &center = QOVANotificationCenter::defaultCenter();
    for (const char *name : {"QOVAWiFiEnableInformation", "QOVAWifiDisableInformation",
                             "QOVAWiFiConnectingInformation", "QOVAWiFiConnectedInformation",
                             "QOVARemoteControlPair"})
        center.addEveryDeviceObserver(QString::fromLatin1(name), &context,
                                      [&seen](const QString &, const QOVANotification &n) { seen.append(n.name); });

    // Each call has its own Outcome, so a success string read at the end belongs to that request
    // alone.
    Outcome disable, enable, join, pair;
    sim.object->setUSBDeviceWifiEnable(false, disable.successBlock(), disable.failureBlock());
    // The disable notification is awaited before enabling, so each posting is matched to its own
    // request.
    ASSERT_TRUE(waitUntil([&] { return seen.contains("QOVAWifiDisableInformation"); }));
    sim.object->setUSBDeviceWifiEnable(true, enable.successBlock(), enable.failureBlock());
    ASSERT_TRUE(waitUntil([&] { return seen.contains("QOVAWiFiEnableInformation"); }));
    // Joining a network posts both the connecting and the connected notification; the test waits
    // for the connected one, then expects the connecting one to be there already.
    sim.object->connectDeviceSpecficWifi(QJsonObject{{"ssid", "Guest"}}, join.successBlock(), join.failureBlock());
    ASSERT_TRUE(waitUntil([&] { return seen.contains("QOVAWiFiConnectedInformation"); }));
    EXPECT_TRUE(seen.contains("QOVAWiFiConnectingInformation"));
    sim.object->setUSBDeviceBlueAutoPair(pair.successBlock(), pair.failureBlock());
    ASSERT_TRUE(waitUntil([&] { return seen.contains("QOVARemoteControlPair"); }));
    center.removeObserver(&context);
    // The family answers "Success!" with an exclamation mark, unlike the "Success" the recording
    // upgrade manager reports.
    EXPECT_EQ(disable.success, QStringLiteral("Success!"));
    EXPECT_EQ(join.success, QStringLiteral("Success!"));
}

} // namespace
