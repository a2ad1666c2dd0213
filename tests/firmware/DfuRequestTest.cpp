// DFU class requests, lookups and their I/O results, against the simulated
// DFU 1.1 device side.
#include "dfu_request.h"
#include "platform/TimeScale.h"
#include "sim/SimBackend.h"
#include "sim/SimBus.h"
#include "sim/dfu/SimDfuHandler.h"
#include "support/DfuFileMaker.h"

#include <QDeadlineTimer>

#include <gtest/gtest.h>

#include <set>
#include <thread>

using namespace testsupport;

namespace {

// Sleeps for ms after platform::scaledMs has scaled it, so waits the device asks for, such as
// bwPollTimeout, are scaled the same way wherever the tests honour them.
void sleepScaled(uint32_t ms)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(platform::scaledMs(ms)));
}

// Each test runs against a fresh simulated bus installed as the platform backend, so the host-side
// lookups and DFU requests under test reach simulated devices. A test plugs devices with plug(),
// then finds them as the host does with waitForDevice() and dfuOf(); a plugged or re-enumerated
// device may show up on the host side only after a delay, hence the polling.
class DfuRequestTest : public ::testing::Test {
protected:
    // Keeps a device and the handler that answers its DFU requests together, so a test can later
    // read from the handler what it received: blocks, the installed image, its state and its
    // manifestation count.
    struct Plugged {
        std::shared_ptr<sim::SimDevice> device;
        std::shared_ptr<sim::SimDfuHandler> handler;
    };

    // A new bus per test keeps devices plugged by earlier tests out of every lookup.
    void SetUp() override
    {
        bus = sim::SimBus::create();
        platform::installBackend(std::make_shared<sim::SimBackend>(bus));
    }
    void TearDown() override
    {
        // An empty backend pointer uninstalls the simulator before its devices are unplugged, so
        // no backend bound to this bus stays installed for the next test.
        platform::installBackend(std::shared_ptr<platform::Backend>());
        bus->unplugAll();
    }

    // Default DFU configuration; tests copy it and change single fields such as timings or the
    // switches that make the device fail.
    static sim::SimDfuConfig config()
    {
        sim::SimDfuConfig c;
        c.bmAttributes = 0x0D;  // can download, manifestation tolerant, will detach
        c.wTransferSize = 1024;
        c.versionAfterUpdate = QStringLiteral("1.4");
        return c;
    }

    // The DFU functional descriptor the host will read and the handler that answers requests are
    // both made from the same c, so they agree. A failed plug is recorded but does not end the
    // test.
    Plugged plug(sim::Family family, const QString &serial, const sim::SimDfuConfig &c = config(),
                 sim::Mode mode = sim::Mode::Run)
    {
        sim::SimDeviceConfig dc;
        dc.family = family;
        dc.serial = serial;
        dc.mode = mode;
        dc.dfu = sim::simDfuFunctional(c);
        Plugged p;
        p.device = bus->plug(dc);
        EXPECT_TRUE(p.device);
        p.handler = sim::attachSimDfu(p.device, c);
        return p;
    }

    // The device as the host finds it on the bus, once it is there.
    static platform::UsbDeviceRef waitForDevice(const char *pid, const QString &serial)
    {
        // Polls the host-side lookup every millisecond for up to 20 s and returns nullptr once the
        // deadline passes, leaving the failure to the caller's ASSERT_TRUE or to dfuOf.
        const QDeadlineTimer deadline(20000);
        do {
            // The product id tells run mode from DFU mode; a Vasko serial is matched with its dot
            // suffix cut, so callers pass "VK7" for a device plugged as "VK7.03".
            if (auto d = find_usb_device_interface(QStringLiteral("1d5c"), QString::fromLatin1(pid), serial))
                return d;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        } while (!deadline.hasExpired());
        return nullptr;
    }

    // Without a DFU interface the failure is recorded and a default-constructed interface
    // returned, so the test goes on.
    static dfu_interface dfuOf(const platform::UsbDeviceRef &device)
    {
        auto intf = find_dfu_interface(device);
        EXPECT_TRUE(intf.has_value());
        return intf.value_or(dfu_interface{});
    }

    // Sends image block by block as a host should, honouring bwPollTimeout,
    // and ends with the zero-length block.
    void download(const dfu_interface &intf, const QByteArray &image, uint16_t blockSize)
    {
        // Blocks are numbered from 0 and the closing zero-length block takes the next number: 3584
        // bytes in 1024-byte blocks give blocks 0 to 3, the last of 512 bytes, then empty block 4,
        // five in all.
        uint16_t block = 0;
        for (qsizetype offset = 0; offset < image.size(); offset += blockSize, ++block) {
            // The length never exceeds blockSize, so it fits in uint16_t; only the last block is
            // shorter.
            const auto length = uint16_t(std::min<qsizetype>(blockSize, image.size() - offset));
            ASSERT_EQ(dfu_download(intf, length, block,
                                   reinterpret_cast<const uint8_t *>(image.constData()) + offset),
                      kDfuIoSuccess);
            dfu_status st;
            ASSERT_EQ(dfu_get_status(intf, &st), kDfuIoSuccess);
            // A busy device asks for bwPollTimeout before the next status request, and polling
            // sooner is answered with a stall, so the wait comes before each new GETSTATUS.
            while (st.bState == DFU_STATE_DFU_DNBUSY) {
                sleepScaled(st.bwPollTimeout);
                ASSERT_EQ(dfu_get_status(intf, &st), kDfuIoSuccess);
            }
            // Every block must leave the device in dfuDNLOAD-IDLE before the next is sent; the
            // state's name is printed when it does not.
            ASSERT_EQ(st.bState, DFU_STATE_DFU_DNLOAD_IDLE) << dfu_state_name(st.bState);
        }
        // A zero-length DNLOAD with no data ends the download and lets the device start
        // manifestation.
        ASSERT_EQ(dfu_download(intf, 0, block, nullptr), kDfuIoSuccess);
    }

    std::shared_ptr<sim::SimBus> bus;
};

// A bus of bare identities, for the lookup rules and open results the
// simulated bus does not vary.
class StubDevice : public platform::UsbDevice {
public:
    // A device identity with no protocol behind it: open and claim return what the test set, a
    // claim is recorded only on success, releasing an interface never claimed reports NotFound,
    // every control transfer stalls, and a reset reports the device gone.
    explicit StubDevice(platform::UsbDeviceInfo info) : m_info(std::move(info)) {}
    platform::UsbDeviceInfo info() const override { return m_info; }
    platform::UsbError open() override { return openResult; }
    void close() override { ++closeCount; }
    platform::UsbError claimInterface(int number) override
    {
        if (claimResult == platform::UsbError::None)
            claimed.insert(number);
        return claimResult;
    }
    platform::UsbError releaseInterface(int number) override
    {
        return claimed.erase(number) ? platform::UsbError::None : platform::UsbError::NotFound;
    }
    platform::UsbError controlTransfer(const platform::UsbSetup &, uint8_t *, unsigned, int *) override
    {
        return platform::UsbError::Stall;
    }
    platform::UsbError reset() override { return platform::UsbError::NoDevice; }

    // The results the next open() and claimInterface() give; a test changes them between calls to
    // see how each is mapped.
    platform::UsbError openResult = platform::UsbError::None;
    platform::UsbError claimResult = platform::UsbError::None;
    // Interfaces currently claimed and the number of close() calls, for checking release and
    // close.
    std::set<int> claimed;
    int closeCount = 0;

private:
    platform::UsbDeviceInfo m_info;
};

// Serves as the backend and as its own USB bus; devices() returns the devices in the order add()
// was called, which the last-match lookup depends on. There is no HID manager and no hot-plug
// watch.
class StubBackend : public platform::Backend, public platform::UsbBus {
public:
    QString name() const override { return QStringLiteral("stub"); }
    std::unique_ptr<platform::HidManager> createHidManager() override { return nullptr; }
    platform::UsbBus &usbBus() override { return *this; }
    std::vector<platform::UsbDeviceRef> devices() override { return list; }
    std::unique_ptr<Watch> watch(DeviceCallback, DeviceCallback) override { return nullptr; }

    // Every added device gets the fixed vendor id, the given product id and serials, and one
    // interface numbered 2 that find_dfu_interface takes as the DFU interface;
    // ClaimReleaseAndClose checks that interface 2 is the one claimed.
    std::shared_ptr<StubDevice> add(uint16_t pid, std::optional<QString> serial,
                                    std::optional<QString> usbSerial = std::nullopt)
    {
        platform::UsbDeviceInfo info;
        info.vendorId = 0x1D5C;
        info.productId = pid;
        info.serialNumber = serial;
        info.usbSerialNumber = usbSerial;
        platform::UsbInterfaceInfo dfu;
        dfu.number = 2;
        dfu.interfaceClass = 0xFE;
        dfu.interfaceSubClass = 0x01;
        info.interfaces.push_back(dfu);
        auto d = std::make_shared<StubDevice>(info);
        list.push_back(d);
        return d;
    }
    std::vector<platform::UsbDeviceRef> list;
};

// Three devices of three families are plugged in run mode and each case is one lookup. Only the
// Vasko serial is cut at its dot, so "VK0001.12" is found as "VK0001" but not under its full text,
// while the Pirok serial must be given whole. An unparsable vendor id or an empty product id finds
// nothing.
TEST_F(DfuRequestTest, LookupBySerialCutsTheVaskoSuffixOnly)
{
    plug(sim::Family::Vasko, QStringLiteral("VK0001.12"));
    plug(sim::Family::Orbrin, QStringLiteral("OR77"));
    plug(sim::Family::Pirok, QStringLiteral("PK5.01"));

    struct Case {
        const char *vid, *pid, *serial;
        bool found;
    } cases[] = {
        {"1d5c", "6e12", "VK0001", true},
        {"1D5C", "6E12", "VK0001", true},       // ids compared as numbers
        {"1d5c", "6e12", "VK0001.12", false},   // the cut serial is what counts
        {"1d5c", "6e17", "OR77", true},
        {"1d5c", "6e17", "OR7", false},
        {"1d5c", "5c01", "PK5", false},         // no cut for the other families
        {"1d5c", "5c01", "PK5.01", true},
        {"1d5c", "5c02", "PK5.01", false},      // not in DFU mode
        {"zz", "6e17", "OR77", false},
        {"1d5c", "", "OR77", false},
    };
    for (const auto &c : cases) {
        const auto dev = find_usb_device_interface(c.vid, c.pid, c.serial);
        EXPECT_EQ(dev != nullptr, c.found) << c.vid << ":" << c.pid << " " << c.serial;
    }
}

// The 6E17 serial is matched whole, so "VK9" misses it. Of the 6E12 devices the first matches by
// its cut serial and the second by its USB serial, used when the serial number is absent; the
// second, the last match in bus order, is returned, and the device with no serial after it matches
// nothing.
TEST(DfuLookup, FallsBackToTheUsbSerialAndTakesTheLastMatch)
{
    auto stub = std::make_shared<StubBackend>();
    platform::installBackend(stub);
    stub->add(0x6E17, QStringLiteral("VK9.01"));                      // video bar: no cut
    auto first = stub->add(0x6E12, QStringLiteral("VK9.01"));
    auto second = stub->add(0x6E12, std::nullopt, QStringLiteral("VK9.02"));
    stub->add(0x6E12, std::nullopt);                                   // no serial at all
    EXPECT_EQ(find_usb_device_interface("1d5c", "6e12", "VK9"), second);
    EXPECT_EQ(find_usb_device_interface("1d5c", "6e17", "VK9"), nullptr);
    EXPECT_EQ(find_usb_device_interface("1d5c", "6e17", "VK9.01"), stub->list[0]);
    platform::installBackend(std::shared_ptr<platform::Backend>());
}

// Each case sets only the interface's extra bytes and gives whether the walk must find a DFU
// functional descriptor in them and which attribute, detach-timeout and transfer-size values it
// must read.
TEST(DfuDescriptor, WalkFindsTheFirstUsableFunctionalDescriptor)
{
    // Builds a byte array from int literals, each truncated to a char, so the cases can be written
    // as descriptor bytes.
    auto bytes = [](std::initializer_list<int> b) {
        QByteArray out;
        for (int v : b)
            out.append(char(v));
        return out;
    };
    const QByteArray dfu9 = bytes({9, 0x21, 0x0B, 0xE8, 0x03, 0x00, 0x10, 0x10, 0x01});
    const QByteArray dfu7 = bytes({7, 0x21, 0x05, 0x10, 0x00, 0x00, 0x08});
    const QByteArray short21 = bytes({6, 0x21, 0x0F, 0xFF, 0xFF, 0xFF});
    const QByteArray other = bytes({5, 0x24, 0x01, 0x02, 0x03});

    struct Case {
        const char *name;
        QByteArray extra;
        bool found;
        uint8_t attributes;
        uint16_t detach, transfer;
    } cases[] = {
        {"9-byte form", dfu9, true, 0x0B, 1000, 4096},
        {"7-byte form", dfu7, true, 0x05, 16, 2048},
        {"after another descriptor", other + dfu7, true, 0x05, 16, 2048},
        {"short one skipped", short21 + dfu9, true, 0x0B, 1000, 4096},
        {"only a short one", short21, false, 0, 0, 0},
        {"none", other, false, 0, 0, 0},
        {"empty", QByteArray(), false, 0, 0, 0},
        {"zero length ends the walk", bytes({0, 0x21}) + dfu9, false, 0, 0, 0},
        {"runs past the end", dfu9.left(8), false, 0, 0, 0},
    };
    for (const auto &c : cases) {
        dfu_interface intf;
        intf.extra = c.extra;
        const auto desc = find_dfu_functional_descriptor(intf);
        // The ASSERT ends the test at the first case whose found-or-not differs, before its fields
        // are compared.
        ASSERT_EQ(desc.has_value(), c.found) << c.name;
        if (!desc)
            continue;
        EXPECT_EQ(desc->bmAttributes, c.attributes) << c.name;
        EXPECT_EQ(desc->wDetachTimeOut, c.detach) << c.name;
        EXPECT_EQ(desc->wTransferSize, c.transfer) << c.name;
    }
}

// A descriptor can carry the download attribute and still allow no download: with wTransferSize 0
// dfu_descriptor_can_download is false and the block size is 0. An oversized transfer size is cut
// to DFU_MAX_TRANSFER_SIZE, and attributes 0x0E, lacking the 0x01 download bit, make it false
// again.
TEST(DfuDescriptor, TransferSizeDecidesWhetherAndHowMuchToDownload)
{
    IOUSBDFUDescriptor d;
    d.bmAttributes = 0x01;
    d.wTransferSize = 0;
    EXPECT_FALSE(dfu_descriptor_can_download(d));  // blocks of 0 bytes carry nothing
    EXPECT_EQ(dfu_block_size(d), 0);
    d.wTransferSize = 2048;
    EXPECT_TRUE(dfu_descriptor_can_download(d));
    EXPECT_EQ(dfu_block_size(d), 2048);
    d.wTransferSize = 0xFFFF;
    EXPECT_EQ(dfu_block_size(d), DFU_MAX_TRANSFER_SIZE);
    d.bmAttributes = 0x0E;
    EXPECT_FALSE(dfu_descriptor_can_download(d));
}

// A device that detaches itself and is manifestation tolerant, through a whole update: descriptor
// read in run mode (6e17), open, DETACH, the old enumeration closed, the device found again in DFU
// mode (6e18), download, manifestation, and its return in run mode with the new version. Busy and
// poll times of 20 ms make download() wait at every block.
TEST_F(DfuRequestTest, FullDownloadReachesTheDeviceBlockByBlock)
{
    auto c = config();
    c.busyTimeMs = 20;
    c.pollTimeoutMs = 20;
    auto p = plug(sim::Family::Orbrin, QStringLiteral("OR1"), c);

    auto runDevice = waitForDevice("6e17", "OR1");
    ASSERT_TRUE(runDevice);
    auto run = dfuOf(runDevice);
    const auto desc = find_dfu_functional_descriptor(run);
    ASSERT_TRUE(desc);
    EXPECT_EQ(desc->wTransferSize, 1024);
    EXPECT_EQ(desc->bmAttributes, c.bmAttributes);
    EXPECT_TRUE(dfu_descriptor_can_download(*desc));
    EXPECT_EQ(usb_open_device(runDevice), kDfuIoSuccess);
    EXPECT_EQ(usb_open_interface(run), kDfuIoSuccess);
    EXPECT_EQ(dfu_get_state(run), DFU_STATE_APP_IDLE);

    dfu_status st;
    ASSERT_EQ(dfu_get_status(run, &st), kDfuIoSuccess);
    EXPECT_EQ(st.bState, DFU_STATE_APP_IDLE);
    EXPECT_EQ(st.bStatus, DFU_STATUS_OK);

    // DETACH: the device (bitWillDetach) leaves and comes back in DFU mode.
    ASSERT_EQ(dfu_detach(run, desc->wDetachTimeOut), kDfuIoSuccess);
    EXPECT_EQ(dfu_get_state(run), kDfuIoNoDevice);  // this enumeration is over
    EXPECT_EQ(dfu_release_and_close(runDevice), kDfuIoSuccess);

    auto dfuDevice = waitForDevice("6e18", "OR1");
    ASSERT_TRUE(dfuDevice);
    auto intf = dfuOf(dfuDevice);
    EXPECT_EQ(dfu_get_state(intf), DFU_STATE_DFU_IDLE);

    // 3.5 blocks, then the zero-length block and manifestation.
    const QByteArray image = randomBytes(3584, 5);
    download(intf, image, 1024);
    ASSERT_EQ(dfu_get_status(intf, &st), kDfuIoSuccess);
    EXPECT_EQ(st.bState, DFU_STATE_DFU_MANIFEST);
    // Asking for status before the bwPollTimeout the device gave would be stalled.
    sleepScaled(st.bwPollTimeout);
    // Manifestation tolerant: back to dfuIDLE, then the device resets itself.
    ASSERT_EQ(dfu_get_status(intf, &st), kDfuIoSuccess);
    EXPECT_EQ(st.bState, DFU_STATE_DFU_IDLE);

    // Blocks 0 to 4: four carrying 1024, 1024, 1024 and 512 bytes, then the empty one; the
    // installed image is the whole 3584 bytes.
    const auto blocks = p.handler->blocks();
    ASSERT_EQ(blocks.size(), 5u);
    for (size_t i = 0; i < blocks.size(); ++i)
        EXPECT_EQ(blocks[i].number, i);
    EXPECT_TRUE(blocks.back().data.isEmpty());
    EXPECT_EQ(p.handler->installedImage(), image);
    // After resetting itself the device is listed under the run-mode id again and reports
    // versionAfterUpdate.
    ASSERT_TRUE(waitForDevice("6e17", "OR1"));
    EXPECT_EQ(p.device->firmwareVersion(), "1.4");
}

// A device that neither detaches itself nor tolerates manifestation needs two host resets: one
// within wDetachTimeOut after DETACH to enter DFU mode, and one after manifestation to run the new
// image. Until the second it sits in dfuMANIFEST-WAIT-RESET, answers no request and has manifested
// nothing.
TEST_F(DfuRequestTest, NonTolerantDeviceWaitsForTheHostReset)
{
    auto c = config();
    c.bmAttributes = 0x01;  // can download only: no self detach, not tolerant
    c.wDetachTimeOut = 60000;  // ample for the reset on a loaded machine
    auto p = plug(sim::Family::Pirok, QStringLiteral("PK9"), c);

    auto run = dfuOf(waitForDevice("5c01", "PK9"));
    ASSERT_EQ(dfu_detach(run, c.wDetachTimeOut), kDfuIoSuccess);
    EXPECT_EQ(dfu_get_state(run), DFU_STATE_APP_DETACH);  // still here, waiting
    // The reset within the detach window makes the device re-enumerate as 5c02, its DFU-mode id.
    EXPECT_EQ(usb_reset_device(run.device), kDfuIoSuccess);

    auto intf = dfuOf(waitForDevice("5c02", "PK9"));
    const QByteArray image = randomBytes(1500, 2);
    // 1500 bytes go as a 1024-byte block, a 476-byte block and the empty one.
    download(intf, image, 1024);
    dfu_status st;
    ASSERT_EQ(dfu_get_status(intf, &st), kDfuIoSuccess);
    EXPECT_EQ(st.bState, DFU_STATE_DFU_MANIFEST);
    sleepScaled(st.bwPollTimeout);
    EXPECT_EQ(dfu_get_state(intf), kDfuIoTimeout);  // dfuMANIFEST-WAIT-RESET answers nothing
    EXPECT_EQ(p.handler->state(), DFU_STATE_DFU_MANIFEST_WAIT_RESET);
    EXPECT_EQ(p.handler->manifestCount(), 0);
    // Only this reset lets the device manifest: it returns under 5c01 with the image installed and
    // one manifestation counted.
    EXPECT_EQ(usb_reset_device(intf.device), kDfuIoSuccess);
    ASSERT_TRUE(waitForDevice("5c01", "PK9"));
    EXPECT_EQ(p.handler->installedImage(), image);
    EXPECT_EQ(p.handler->manifestCount(), 1);
}

// The device's own descriptor sets the block size here. Being will-detach but not tolerant, it
// leaves dfuMANIFEST by resetting itself, so the host only waits for the run-mode id to come back.
TEST_F(DfuRequestTest, PlainSimulatedDeviceResetsItselfAfterManifestation)
{
    // A device as the simulated bus makes it: can download, will detach, not
    // manifestation tolerant, 2048-byte blocks.
    auto device = bus->plug(sim::Family::Vasko, QStringLiteral("VK7.03"));
    ASSERT_TRUE(device);
    sim::SimDfuConfig c;
    c.versionAfterUpdate = QStringLiteral("V1.3");
    auto handler = sim::attachSimDfu(device, c);

    auto run = dfuOf(waitForDevice("6e12", "VK7"));
    const auto desc = find_dfu_functional_descriptor(run);
    ASSERT_TRUE(desc);
    EXPECT_TRUE(desc->willDetach());
    EXPECT_FALSE(desc->manifestationTolerant());
    ASSERT_EQ(dfu_detach(run, desc->wDetachTimeOut), kDfuIoSuccess);

    auto intf = dfuOf(waitForDevice("6e13", "VK7"));
    const QByteArray image = randomBytes(5000, 8);
    download(intf, image, dfu_block_size(*desc));
    dfu_status st;
    ASSERT_EQ(dfu_get_status(intf, &st), kDfuIoSuccess);
    EXPECT_EQ(st.bState, DFU_STATE_DFU_MANIFEST);
    // No reset from the host: the device comes back on its own.
    ASSERT_TRUE(waitForDevice("6e12", "VK7"));
    EXPECT_EQ(device->firmwareVersion(), "V1.3");
    EXPECT_EQ(handler->installedImage(), image);
    EXPECT_EQ(handler->blocks().size(), 4u);  // 2048 + 2048 + 904 + the empty one
}

// DETACH opens a window of wDetachTimeOut for the USB reset; 1 ms ends long before the scaled 1000
// ms sleep, and with no reset in it the device drops back to appIDLE instead of waiting in
// appDETACH.
TEST_F(DfuRequestTest, DetachNotFollowedByAResetInTimeIsForgotten)
{
    auto c = config();
    c.bmAttributes = 0x01;
    c.wDetachTimeOut = 1;  // 1 ms: the window is not scaled
    plug(sim::Family::Orbrin, QStringLiteral("OR3"), c);
    auto run = dfuOf(waitForDevice("6e17", "OR3"));
    ASSERT_EQ(dfu_detach(run, c.wDetachTimeOut), kDfuIoSuccess);
    sleepScaled(1000);
    EXPECT_EQ(dfu_get_state(run), DFU_STATE_APP_IDLE);
}

// Two devices plugged straight into DFU mode in a chosen state show how each non-idle state is
// left: CLRSTATUS from dfuERROR, ABORT from dfuDNLOAD-IDLE, and a USB reset from DFU mode with no
// image downloaded.
TEST_F(DfuRequestTest, ErrorStatesAndTheirRecovery)
{
    // Starts in dfuERROR: GETSTATUS says so, CLRSTATUS leads to dfuIDLE.
    auto c = config();
    c.initialDfuState = DFU_STATE_DFU_ERROR;
    plug(sim::Family::Vasko, QStringLiteral("VK5.01"), c, sim::Mode::Dfu);
    auto intf = dfuOf(waitForDevice("6e13", "VK5"));
    dfu_status st;
    ASSERT_EQ(dfu_get_status(intf, &st), kDfuIoSuccess);
    EXPECT_EQ(st.bState, DFU_STATE_DFU_ERROR);
    EXPECT_NE(st.bStatus, DFU_STATUS_OK);
    EXPECT_EQ(dfu_clear_status(intf), kDfuIoSuccess);
    EXPECT_EQ(dfu_get_state(intf), DFU_STATE_DFU_IDLE);
    // A request the state does not allow is stalled and leads to dfuERROR.
    EXPECT_EQ(dfu_download(intf, 0, 0, nullptr), kDfuIoPipeStalled);
    // A zero-length DNLOAD in dfuIDLE has no download to end; after its stall the state is
    // dfuERROR and the next GETSTATUS gives errSTALLEDPKT as the reason.
    EXPECT_EQ(dfu_get_state(intf), DFU_STATE_DFU_ERROR);
    ASSERT_EQ(dfu_get_status(intf, &st), kDfuIoSuccess);
    EXPECT_EQ(st.bStatus, DFU_STATUS_ERR_STALLEDPKT);

    // Starts in dfuDNLOAD-IDLE (an earlier download cut short): ABORT.
    c.initialDfuState = DFU_STATE_DFU_DNLOAD_IDLE;
    plug(sim::Family::Orbrin, QStringLiteral("OR2"), c, sim::Mode::Dfu);
    auto intf2 = dfuOf(waitForDevice("6e18", "OR2"));
    EXPECT_EQ(dfu_get_state(intf2), DFU_STATE_DFU_DNLOAD_IDLE);
    EXPECT_EQ(dfu_abort(intf2), kDfuIoSuccess);
    EXPECT_EQ(dfu_get_state(intf2), DFU_STATE_DFU_IDLE);

    // A reset of a device in DFU mode without a new image brings back the
    // old firmware.
    EXPECT_EQ(usb_reset_device(intf2.device), kDfuIoSuccess);
    EXPECT_TRUE(waitForDevice("6e17", "OR2"));
}

// Each failure is switched on in its own device's configuration, so the cases do not affect each
// other: a stalled DETACH, a device that leaves and never returns, a short GETSTATUS reply, a
// firmware error at manifestation, and an unplug during a download.
TEST_F(DfuRequestTest, FaultsGiveTheirIoResults)
{
    auto c = config();
    c.stallDetach = true;
    plug(sim::Family::Orbrin, QStringLiteral("S1"), c);
    auto stalled = dfuOf(waitForDevice("6e17", "S1"));
    EXPECT_EQ(dfu_detach(stalled, 1000), kDfuIoPipeStalled);
    EXPECT_EQ(dfu_get_state(stalled), DFU_STATE_APP_IDLE);

    c = config();
    c.neverReenumerate = true;
    plug(sim::Family::Orbrin, QStringLiteral("S2"), c);
    auto lostIntf = dfuOf(waitForDevice("6e17", "S2"));
    EXPECT_EQ(dfu_detach(lostIntf, 1000), kDfuIoSuccess);
    // It leaves, and schedules no return (the simulator's device that never
    // comes back only disconnects).
    const QDeadlineTimer gone(20000);
    // The device may still be listed for a while after DETACH returns, so its absence is awaited
    // for up to 20 s.
    while (find_usb_device_interface("1d5c", "6e17", "S2") && !gone.hasExpired())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_FALSE(find_usb_device_interface("1d5c", "6e17", "S2"));
    EXPECT_FALSE(find_usb_device_interface("1d5c", "6e18", "S2"));
    // A failed GETSTATE gives the I/O result itself, above any state.
    EXPECT_EQ(dfu_get_state(lostIntf), kDfuIoNoDevice);
    // States run from 0 (appIDLE) to 10 (dfuERROR), so a result above 10 is an I/O code and not a
    // state; that is how a caller of dfu_get_state tells them apart.
    EXPECT_GT(dfu_get_state(lostIntf), 10u);

    // A GETSTATUS reply shorter than 6 bytes is a failed request and leaves
    // the error state in the record.
    c = config();
    c.statusReplyLength = 4;
    plug(sim::Family::Orbrin, QStringLiteral("S3"), c, sim::Mode::Dfu);
    dfu_status st;
    // The record is preset to dfuIDLE and OK to show that a failed request overwrites it with
    // errUNKNOWN, dfuERROR and a zero poll timeout.
    st.bState = DFU_STATE_DFU_IDLE;
    st.bStatus = DFU_STATUS_OK;
    EXPECT_EQ(dfu_get_status(dfuOf(waitForDevice("6e18", "S3")), &st), kDfuIoUnderrun);
    EXPECT_EQ(st.bStatus, DFU_STATUS_ERR_UNKNOWN);
    EXPECT_EQ(st.bState, DFU_STATE_DFU_ERROR);
    EXPECT_EQ(st.bwPollTimeout, 0u);

    // errFIRMWARE at manifestation; a reset leaves the device in DFU mode.
    c = config();
    c.errFirmware = true;
    auto corrupt = plug(sim::Family::Vasko, QStringLiteral("S4.02"), c, sim::Mode::Dfu);
    auto intf = dfuOf(waitForDevice("6e13", "S4"));
    download(intf, randomBytes(100), 1024);
    ASSERT_EQ(dfu_get_status(intf, &st), kDfuIoSuccess);
    EXPECT_EQ(st.bStatus, DFU_STATUS_ERR_FIRMWARE);
    EXPECT_EQ(st.bState, DFU_STATE_DFU_ERROR);
    EXPECT_STREQ(dfu_status_name(st.bStatus),
                 "Device's firmware is corrupt. It cannot return to run-time (non-DFU) operations");
    EXPECT_EQ(corrupt.handler->manifestCount(), 0);
    // The reset does not bring back a run-mode device: it re-enumerates under the DFU id 6e13 and
    // still reports errFIRMWARE.
    EXPECT_EQ(usb_reset_device(intf.device), kDfuIoSuccess);
    auto again = dfuOf(waitForDevice("6e13", "S4"));
    ASSERT_EQ(dfu_get_status(again, &st), kDfuIoSuccess);
    EXPECT_EQ(st.bStatus, DFU_STATUS_ERR_FIRMWARE);

    // Unplugged in the middle of the download.
    c = config();
    c.unplugAfterBlocks = 2;
    auto unplugged = plug(sim::Family::Pirok, QStringLiteral("S5"), c, sim::Mode::Dfu);
    auto uIntf = dfuOf(waitForDevice("5c02", "S5"));
    const QByteArray image = randomBytes(4000);
    const auto *data = reinterpret_cast<const uint8_t *>(image.constData());
    // Two whole blocks go through, each followed by GETSTATUS; after the unplug the third DNLOAD
    // and every later request report no device, and the handler holds exactly the first 2048
    // bytes.
    for (uint16_t block = 0; block < 2; ++block) {
        ASSERT_EQ(dfu_download(uIntf, 1024, block, data + block * 1024), kDfuIoSuccess);
        ASSERT_EQ(dfu_get_status(uIntf, &st), kDfuIoSuccess);
    }
    EXPECT_EQ(dfu_download(uIntf, 1024, 2, data + 2048), kDfuIoNoDevice);
    EXPECT_EQ(dfu_get_status(uIntf, &st), kDfuIoNoDevice);
    EXPECT_EQ(unplugged.handler->receivedImage(), image.left(2048));
    EXPECT_FALSE(find_usb_device_interface("1d5c", "5c02", "S5"));
}

// The first GETSTATUS gets dfuDNBUSY and a 60 s poll timeout; a second one right away comes before
// that time, is stalled, and puts the handler in dfuERROR.
TEST_F(DfuRequestTest, PollingBeforeTheTimeTheDeviceAskedForFails)
{
    auto c = config();
    c.busyTimeMs = 60000;  // far longer than the next request takes to come
    c.pollTimeoutMs = 60000;
    auto p = plug(sim::Family::Orbrin, QStringLiteral("B1"), c, sim::Mode::Dfu);
    auto intf = dfuOf(waitForDevice("6e18", "B1"));
    const QByteArray block(512, 'a');
    ASSERT_EQ(dfu_download(intf, 512, 0, reinterpret_cast<const uint8_t *>(block.constData())),
              kDfuIoSuccess);
    dfu_status st;
    ASSERT_EQ(dfu_get_status(intf, &st), kDfuIoSuccess);
    EXPECT_EQ(st.bState, DFU_STATE_DFU_DNBUSY);
    EXPECT_EQ(st.bwPollTimeout, 60000u);
    EXPECT_EQ(dfu_get_status(intf, &st), kDfuIoPipeStalled);
    EXPECT_EQ(p.handler->state(), DFU_STATE_DFU_ERROR);
}

// A transfer size of 8192 is cut to a block size of 4096. dfu_download refuses a larger block, and
// a nonzero length with no data, with kDfuIoBadArgument before anything is sent, as the empty
// request list shows; a 4096-byte block then goes through.
TEST_F(DfuRequestTest, BlocksLargerThanOneTransferAreRefusedBeforeSending)
{
    auto c = config();
    c.wTransferSize = 8192;
    auto p = plug(sim::Family::Orbrin, QStringLiteral("T1"), c, sim::Mode::Dfu);
    auto intf = dfuOf(waitForDevice("6e18", "T1"));
    const auto desc = find_dfu_functional_descriptor(intf);
    ASSERT_TRUE(desc);
    EXPECT_EQ(desc->wTransferSize, 8192);
    EXPECT_EQ(dfu_block_size(*desc), 4096);
    const QByteArray big(8192, 'b');
    const auto *data = reinterpret_cast<const uint8_t *>(big.constData());
    EXPECT_EQ(dfu_download(intf, 8192, 0, data), kDfuIoBadArgument);
    EXPECT_EQ(dfu_download(intf, 10, 0, nullptr), kDfuIoBadArgument);
    EXPECT_TRUE(p.handler->requests().empty());
    EXPECT_EQ(dfu_download(intf, 4096, 0, data), kDfuIoSuccess);
}

// The descriptor's download attribute stays set, while dfu_descriptor_can_download also demands a
// nonzero transfer size.
TEST_F(DfuRequestTest, TransferSizeZeroMeansNoDownload)
{
    auto c = config();
    c.wTransferSize = 0;
    plug(sim::Family::Pirok, QStringLiteral("Z1"), c);
    const auto desc = find_dfu_functional_descriptor(dfuOf(waitForDevice("5c01", "Z1")));
    ASSERT_TRUE(desc);
    EXPECT_TRUE(desc->canDownload());
    EXPECT_FALSE(dfu_descriptor_can_download(*desc));
}

// An open refused with Access maps to kDfuIoExclusiveAccess and a null device to kDfuIoError;
// release and close succeed when repeated and on null, and a reset that finds the device gone
// still succeeds.
TEST(DfuOpen, ClaimReleaseAndClose)
{
    auto stub = std::make_shared<StubBackend>();
    platform::installBackend(stub);
    auto device = stub->add(0x6E17, QStringLiteral("C1"));
    // add() gives every stub device a DFU interface, so this lookup has a value.
    auto intf = *find_dfu_interface(device);

    // Another client holding the interface counts as success.
    device->claimResult = platform::UsbError::Access;
    EXPECT_EQ(usb_open_interface(intf), kDfuIoSuccess);
    device->claimResult = platform::UsbError::Other;
    EXPECT_EQ(usb_open_interface(intf), kDfuIoError);
    device->claimResult = platform::UsbError::None;

    // The backend already counts a device held by another client as opened;
    // what is left is a refusal (no permission).
    device->openResult = platform::UsbError::Access;
    EXPECT_EQ(usb_open_device(device), kDfuIoExclusiveAccess);
    device->openResult = platform::UsbError::None;
    EXPECT_EQ(usb_open_device(device), kDfuIoSuccess);
    EXPECT_EQ(usb_open_device(nullptr), kDfuIoError);

    EXPECT_EQ(usb_open_interface(intf), kDfuIoSuccess);
    EXPECT_EQ(device->claimed.count(2), 1u);
    EXPECT_EQ(dfu_release_and_close(device), kDfuIoSuccess);
    EXPECT_TRUE(device->claimed.empty());
    EXPECT_EQ(device->closeCount, 1);
    // Closing again, and releasing what was never claimed, still succeed.
    EXPECT_EQ(dfu_release_and_close(device), kDfuIoSuccess);
    EXPECT_EQ(dfu_release_interface(nullptr), kDfuIoSuccess);
    EXPECT_EQ(dfu_release_and_close(nullptr), kDfuIoSuccess);
    // A device gone before the reset counts as reset.
    EXPECT_EQ(usb_reset_device(device), kDfuIoSuccess);
    platform::installBackend(std::shared_ptr<platform::Backend>());
}

// Names are looked up by value: states 0 to 10 and statuses 0 to 15 have names; a value past
// either table, an I/O code passed as a state included, gets a fixed unknown text, spelled
// differently for states and statuses.
TEST(DfuTexts, StateAndStatusNames)
{
    EXPECT_STREQ(dfu_state_name(0), "appIDLE");
    EXPECT_STREQ(dfu_state_name(8), "dfuMANIFEST-WAIT-RESET");
    EXPECT_STREQ(dfu_state_name(10), "dfuERROR");
    EXPECT_STREQ(dfu_state_name(11), "UnKnown");
    EXPECT_STREQ(dfu_state_name(kDfuIoNoDevice), "UnKnown");
    EXPECT_STREQ(dfu_status_name(0), "No error condition is present");
    EXPECT_STREQ(dfu_status_name(15), "Device stalled an unexpected request");
    EXPECT_STREQ(dfu_status_name(16), "Unknown");
}

} // namespace
