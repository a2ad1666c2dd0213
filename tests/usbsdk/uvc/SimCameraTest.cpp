// The camera channel end to end on simulated devices: found on the simulated
// bus by serial, its descriptors as the device presents them, its controls
// answered by the device's control store.

#include "QOVAUSBDeviceUVCInterface.h"
#include "sim/SimBackend.h"
#include "sim/SimBus.h"
#include "sim/uvc/SimUvcControlHandler.h"
#include "usb/USBControlRequest.h"
#include "usb/USBDeviceLookup.h"

#include <gtest/gtest.h>

using sim::SimUvcUnit;

namespace {

class SimCameraTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        bus = sim::SimBus::create();
        platform::installBackend(std::make_shared<sim::SimBackend>(bus));
    }
    // The empty backend replaces the simulated one first, then every device still on this test's
    // bus is removed.
    void TearDown() override
    {
        platform::installBackend(std::shared_ptr<platform::Backend>());
        bus->unplugAll();
    }

    std::shared_ptr<sim::SimBus> bus;
};

// Counts how often the blocks it hands out are called. The lambdas capture this, so a Blocks must
// outlive every operation given its blocks. The tests read the counts right after each call, so
// they count on the blocks having run by the time the call returns.
struct Blocks {
    int successes = 0, failures = 0;
    QOVASuccessBlock success() { return [this](const QString &) { ++successes; }; }
    QOVAFailureBlock failure() { return [this](const QOVAFailure &) { ++failures; }; }
};

} // namespace

TEST_F(SimCameraTest, OrbrinZoomPanTiltAndImageControls)
{
    // The lookup below finds this device by the serial given here, together with the vendor and
    // product ids 1d5c and 6e17.
    auto device = bus->plug(sim::Family::Orbrin, QStringLiteral("OR100"));
    ASSERT_NE(device, nullptr);
    // Gives this one device a control store. The test then reads the store directly to see what
    // the channel wrote.
    auto controls = sim::attachUvcControls(*device);
    ASSERT_NE(controls, nullptr);

    auto usb = open_usb_device_by_serial(QStringLiteral("1d5c"), QStringLiteral("6e17"),
                                         QStringLiteral("OR100"));
    ASSERT_NE(usb, nullptr);
    auto uvc = QOVAUSBDeviceUVCInterface::initWithDeviceInterface(usb);
    ASSERT_NE(uvc, nullptr);
    // The channel's unit ids and UVC version must equal whatever the simulated device puts in its
    // descriptors, so they are compared with the device's own layout rather than with fixed
    // numbers.
    const sim::SimUvcLayout layout = device->uvcLayout();
    EXPECT_EQ(uvc->cameraTerminalId(), layout.terminalId);
    EXPECT_EQ(uvc->processingUnitId(), layout.processingUnitId);
    EXPECT_EQ(uvc->uvcVersion(), layout.bcdUvc);
    // Runs before any control call, so the control table uses this camera's unit ids.
    uvc->updateUVCControls();

    Blocks b;
    uvc->setZoomAbs(true, 3, b.success(), b.failure());
    EXPECT_EQ(controls->current(SimUvcUnit::CameraTerminal, 0x0B), 3);
    // Pan left one step, then tilt up by one and a half steps. The expected -3600 and 5400 are one
    // step of 3600 and 1.5 × 3600, which holds when both axes start at 0.
    uvc->setPanTiltAbs(true, false, b.success(), b.failure());
    uvc->setPanTiltAbs(false, true, 1.5, b.success(), b.failure());
    // The third argument picks the field of the pan/tilt control: 0 is pan and 1 is tilt.
    EXPECT_EQ(controls->current(SimUvcUnit::CameraTerminal, 0x0D, 0), -3600);
    EXPECT_EQ(controls->current(SimUvcUnit::CameraTerminal, 0x0D, 1), 5400);

    // Every image control the camera announces reads and writes back.
    struct Control {
        const char *name;
        int index;
    } image[] = {{"backlight-compensation", 17}, {"brightness", 18}, {"contrast", 19},
                 {"gain", 20}, {"power-line-frequency", 21}, {"hue", 22},
                 {"saturation", 23}, {"sharpness", 24}, {"gamma", 25},
                 {"white-balance-temp", 26}, {"auto-white-balance-temp", 27},
                 {"exposure-time-abs", 3}, {"focus-abs", 5}, {"auto-focus", 7},
                 {"auto-exposure-mode", 1}};
    // Each control must read successfully and be marked supported, then be written back. The value
    // is raised by one step only when the maximum leaves room, so the write stays in range:
    // current 50, step 1, max 100 writes 51, while current 100 at max 100 writes 100 again.
    for (const Control &c : image) {
        SCOPED_TRACE(c.name);
        auto model = std::make_shared<QOVACameraSettingModel>();
        model->setName(QString::fromLatin1(c.name));
        model->setControlType(c.index);
        Blocks read;
        uvc->getCameraSettingDataWithModel(model, read.success(), read.failure());
        EXPECT_EQ(read.successes, 1);
        EXPECT_TRUE(model->isSupported());
        if (model->maxValue() > model->currentValue())
            model->setCurrentValue(model->currentValue() + model->stepValue());
        Blocks write;
        uvc->setCameraSettingDataWithModel(model, false, write.success(), write.failure());
        EXPECT_EQ(write.successes, 1);
    }
    // This camera does not announce index 8. The read therefore neither succeeds nor fails: no
    // block runs, and the model is marked unsupported.
    auto iris = std::make_shared<QOVACameraSettingModel>();
    iris->setName(QStringLiteral("iris-abs"));
    iris->setControlType(8);
    Blocks none;
    uvc->getCameraSettingDataWithModel(iris, none.success(), none.failure());
    EXPECT_FALSE(iris->isSupported());
    EXPECT_EQ(none.successes + none.failures, 0);
    // b was given only to the zoom and the two pan/tilt moves, which makes three successes.
    EXPECT_EQ(b.successes, 3);
    EXPECT_EQ(b.failures, 0);
}

TEST_F(SimCameraTest, VaskoWithOtherUnitIdsAndItsVersionString)
{
    sim::SimDeviceConfig config;
    config.family = sim::Family::Vasko;
    config.serial = QStringLiteral("VS200.01");
    config.uvc.terminalId = 5;
    config.uvc.processingUnitId = 9;
    auto device = bus->plug(config);
    ASSERT_NE(device, nullptr);
    auto controls = sim::attachUvcControls(*device);

    auto usb = open_usb_device_by_serial(QStringLiteral("1d5c"), QStringLiteral("6e12"),
                                         QStringLiteral("VS200.01"));
    ASSERT_NE(usb, nullptr);
    // ReadUSBString yields an empty optional when the device has no string at the index. At index
    // 0x58 the simulated device serves its firmware version.
    const auto version = ReadUSBString(usb, 0x58);
    ASSERT_TRUE(version);
    EXPECT_EQ(*version, device->firmwareVersion());
    EXPECT_FALSE(ReadUSBString(usb, 0x70));  // no such string

    auto uvc = QOVAUSBDeviceUVCInterface::initWithDeviceInterface(usb);
    ASSERT_NE(uvc, nullptr);
    // Ids 5 and 9 come from the config. The zoom below reaches the store only if requests are
    // addressed to those ids.
    EXPECT_EQ(uvc->cameraTerminalId(), 5);
    EXPECT_EQ(uvc->processingUnitId(), 9);
    uvc->updateUVCControls();
    Blocks b;
    // Without a multiple, zoom moves one step, and the store then reads 1.
    uvc->setZoomAbs(true, b.success(), b.failure());
    EXPECT_EQ(b.successes, 1);
    EXPECT_EQ(controls->current(SimUvcUnit::CameraTerminal, 0x0B), 1);
}

TEST_F(SimCameraTest, NoCameraChannelInDfuMode)
{
    // Even with controls attached, a device in Dfu mode is found by serial, but no camera channel
    // is created on it.
    auto device = bus->plug(sim::Family::Orbrin, QStringLiteral("OR200"), sim::Mode::Dfu);
    ASSERT_NE(device, nullptr);
    sim::attachUvcControls(*device);
    auto usb = open_usb_device_by_serial(QStringLiteral("1d5c"), QStringLiteral("6e18"),
                                         QStringLiteral("OR200"));
    ASSERT_NE(usb, nullptr);
    EXPECT_EQ(QOVAUSBDeviceUVCInterface::initWithDeviceInterface(usb), nullptr);
}

TEST_F(SimCameraTest, RegisteredControlsComeWithEveryPluggedCamera)
{
    // After registration, every camera plugged later carries controls without an attachUvcControls
    // call.
    sim::registerUvcControls();
    sim::registerUvcControls();  // once is enough
    auto device = bus->plug(sim::Family::Vasko, QStringLiteral("VS300.02"));
    ASSERT_NE(device, nullptr);
    auto usb = open_usb_device_by_serial(QStringLiteral("1d5c"), QStringLiteral("6e12"),
                                         QStringLiteral("VS300.02"));
    auto uvc = QOVAUSBDeviceUVCInterface::initWithDeviceInterface(usb);
    ASSERT_NE(uvc, nullptr);
    uvc->updateUVCControls();
    Blocks b;
    // Two steps in, then one out, leaves 1, which the read of control 10 (zoom-abs) reports. The
    // two writes and the one read give three successes.
    uvc->setZoomAbs(true, 2, b.success(), b.failure());
    uvc->setZoomAbs(false, b.success(), b.failure());
    EXPECT_EQ(b.successes, 2);
    auto zoom = std::make_shared<QOVACameraSettingModel>();
    zoom->setName(QStringLiteral("zoom-abs"));
    zoom->setControlType(10);
    uvc->getCameraSettingDataWithModel(zoom, b.success(), b.failure());
    EXPECT_EQ(zoom->currentValue(), 1);
    EXPECT_EQ(b.successes, 3);
}
