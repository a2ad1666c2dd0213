/*
 * Turns the DFU class requests and device lookups declared in the header into calls on the
 * platform USB layer. Lookup goes from hexadecimal id texts and a serial number to a device on the
 * shared backend's bus. From there it finds the device's DFU interface and then the functional
 * descriptor, which is parsed from that interface's extra bytes. The private helpers controlOut
 * and controlIn build the setup packet of every class request, addressing the interface by number
 * with the scaled time-out. Every platform error is mapped through dfu_io_result_from, and no
 * function keeps state, so the caller carries the dfu_interface from one call to the next.
 */
#include "dfu_request.h"

#include "discovery/QOVADiscoveryRules.h"
#include "log/log.h"
#include "platform/Backend.h"
#include "platform/TimeScale.h"

#include <cstdio>

namespace {

// Reads a hexadecimal id text into 16 bits: "1d5c" gives 0x1D5C, while "10000" parses to 0x10000
// and is refused; on any refusal value is left untouched and false is returned.
bool parseHex16(const QString &text, uint16_t *value)
{
    // At most 11 characters, as the identity texts are short.
    if (text.isEmpty() || text.size() > 11)
        return false;
    bool ok = false;
    const uint v = text.toUInt(&ok, 16);
    // ok is false for text that is not hexadecimal; the range check keeps a value such as 0x12345
    // from being cut down silently by the cast below.
    if (!ok || v > 0xFFFF)
        return false;
    *value = uint16_t(v);
    return true;
}

// Both control helpers take their time-out from here, so the time used is the 5000 ms base as
// passed through platform::scaledMs, not the base itself.
unsigned requestTimeout() { return unsigned(platform::scaledMs(DFU_REQUEST_TIMEOUT_MS)); }

// Sends a host-to-device class request: wValue carries the request's argument (detach time-out,
// block number or 0), and wIndex carries the interface number because DFU requests are addressed
// to the interface. A missing device returns kDfuIoNoDevice without touching the bus.
dfu_io_result controlOut(const dfu_interface &interface, uint8_t request, uint16_t value,
                         uint16_t length, const uint8_t *data)
{
    if (!interface.device)
        return kDfuIoNoDevice;
    platform::UsbSetup setup;
    setup.bmRequestType = DFU_REQUEST_OUT;
    setup.bRequest = request;
    setup.wValue = value;
    setup.wIndex = interface.number;
    setup.wLength = length;
    // controlTransfer needs somewhere to write the count, but an OUT request is judged by its
    // error alone.
    int transferred = 0;
    // The platform interface takes a writable buffer in both directions.
    const auto error = interface.device->controlTransfer(setup, const_cast<uint8_t *>(data),
                                                         requestTimeout(), &transferred);
    return dfu_io_result_from(error);
}

// The device-to-host counterpart: wValue is always 0, and transferred is zeroed first so a caller
// reads 0 when the device is missing.
dfu_io_result controlIn(const dfu_interface &interface, uint8_t request, uint16_t length,
                        uint8_t *data, int *transferred)
{
    *transferred = 0;
    if (!interface.device)
        return kDfuIoNoDevice;
    platform::UsbSetup setup;
    setup.bmRequestType = DFU_REQUEST_IN;
    setup.bRequest = request;
    setup.wValue = 0;
    setup.wIndex = interface.number;
    setup.wLength = length;
    return dfu_io_result_from(
        interface.device->controlTransfer(setup, data, requestTimeout(), transferred));
}

} // namespace

// Example: Stall becomes kDfuIoPipeStalled (0xE000404F), and Access becomes kDfuIoExclusiveAccess.
dfu_io_result dfu_io_result_from(platform::UsbError error)
{
    switch (error) {
    case platform::UsbError::None: return kDfuIoSuccess;
    case platform::UsbError::NoDevice: return kDfuIoNoDevice;
    case platform::UsbError::Timeout: return kDfuIoTimeout;
    case platform::UsbError::Stall: return kDfuIoPipeStalled;
    case platform::UsbError::Access: return kDfuIoExclusiveAccess;
    case platform::UsbError::NotFound: return kDfuIoNotFound;
    case platform::UsbError::Other: return kDfuIoError;
    }
    // Reached only for a value outside the listed enumerators, which then counts as a general
    // error.
    return kDfuIoError;
}

platform::UsbDeviceRef find_usb_device_interface(const QString &vendorId, const QString &productId,
                                                 const QString &serialNumber)
{
    uint16_t vid = 0, pid = 0;
    // Held while its bus is read: this runs on the DFU thread, which may
    // still be at work when the backend is replaced (or goes at exit).
    const std::shared_ptr<platform::Backend> backend = platform::sharedBackend();
    // Both ids are parsed before the bus is walked; a bad id or no backend means no device.
    if (!parseHex16(vendorId, &vid) || !parseHex16(productId, &pid) || !backend)
        return nullptr;

    platform::UsbDeviceRef found;
    // The loop does not stop at a match, so when two devices match, the later one in devices()
    // wins.
    for (const auto &device : backend->usbBus().devices()) {
        if (!device)
            continue;
        const platform::UsbDeviceInfo info = device->info();
        if (info.vendorId != vid || info.productId != pid)
            continue;
        // serialNumber is preferred over usbSerialNumber; a device that has neither can never
        // match, so it is skipped.
        QString serial;
        if (info.serialNumber)
            serial = *info.serialNumber;
        else if (info.usbSerialNumber)
            serial = *info.usbSerialNumber;
        else
            continue;
        // The reported serial is cut by product id before the comparison, so the caller must pass
        // serialNumber in that cut form.
        if (qova::discovery::cutSerialNumber(productId, serial) == serialNumber)
            found = device;
    }
    return found;
}

// The interface's extra bytes are copied into the result so the functional descriptor can be
// parsed later without going back to the device; a null device or no match gives nullopt.
std::optional<dfu_interface> find_dfu_interface(const platform::UsbDeviceRef &device)
{
    if (!device)
        return std::nullopt;
    for (const auto &intf : device->info().interfaces) {
        if (intf.interfaceClass == DFU_INTERFACE_CLASS
            && intf.interfaceSubClass == DFU_INTERFACE_SUBCLASS) {
            dfu_interface result;
            result.device = device;
            result.number = intf.number;
            result.alternateSetting = intf.alternateSetting;
            result.extra = intf.extra;
            return result;
        }
    }
    return std::nullopt;
}

// Walks the extra bytes as a chain of descriptors, each starting with its length and type.
// Example: extra of 9, 0x21, 0x0B, 0xFF, 0x00, 0x00, 0x08, ... yields bmAttributes 0x0B (download,
// upload, will detach), wDetachTimeOut 255 and wTransferSize 0x0800 = 2048.
std::optional<IOUSBDFUDescriptor> find_dfu_functional_descriptor(const dfu_interface &interface)
{
    const auto *p = reinterpret_cast<const uint8_t *>(interface.extra.constData());
    const qsizetype size = interface.extra.size();
    qsizetype offset = 0;
    // Two bytes are needed to read a descriptor's length and type, so a single trailing byte ends
    // the loop.
    while (offset + 2 <= size) {
        const uint8_t bLength = p[offset];
        const uint8_t type = p[offset + 1];
        // A bLength of 0 or 1 would never move offset forward and the loop would never end; a
        // length running past size means the list is truncated.
        if (bLength < 2 || offset + bLength > size)
            break;  // a malformed list ends the walk
        // Seven bytes hold every field read below; a shorter descriptor of this type is stepped
        // over and the walk goes on.
        if (type == DFU_FUNCTIONAL_DESCRIPTOR_TYPE && bLength >= 7) {
            const uint8_t *d = p + offset;
            IOUSBDFUDescriptor desc;
            desc.bLength = d[0];
            desc.bDescriptorType = d[1];
            desc.bmAttributes = d[2];
            // Multi-byte descriptor fields are little-endian, so the low byte comes first.
            desc.wDetachTimeOut = uint16_t(d[3] | (d[4] << 8));
            desc.wTransferSize = uint16_t(d[5] | (d[6] << 8));
            return desc;
        }
        offset += bLength;
    }
    return std::nullopt;
}

// A device can set the download bit yet report a transfer size of 0, so both conditions must hold.
bool dfu_descriptor_can_download(const IOUSBDFUDescriptor &descriptor)
{
    return descriptor.canDownload() && descriptor.wTransferSize > 0;
}

// Example: a wTransferSize of 2048 gives 2048, 65535 gives 4096, and 0 stays 0.
uint16_t dfu_block_size(const IOUSBDFUDescriptor &descriptor)
{
    return descriptor.wTransferSize < DFU_MAX_TRANSFER_SIZE ? descriptor.wTransferSize
                                                            : DFU_MAX_TRANSFER_SIZE;
}

// A null device yields kDfuIoError here, not kDfuIoNoDevice; any other failure is logged with its
// code and returned unchanged.
dfu_io_result usb_open_device(const platform::UsbDeviceRef &device)
{
    if (!device)
        return kDfuIoError;
    const dfu_io_result ret = dfu_io_result_from(device->open());
    if (ret == kDfuIoSuccess)
        return kDfuIoSuccess;
    QOVA_LOG(ERROR, DFU, "failed to Open Device, errCode is 0x%08x.", ret);
    return ret;
}

dfu_io_result usb_open_interface(const dfu_interface &interface)
{
    if (!interface.device)
        return kDfuIoError;
    const dfu_io_result ret = dfu_io_result_from(interface.device->claimInterface(interface.number));
    // kDfuIoExclusiveAccess, the mapped platform Access error, is returned as success, so the
    // caller goes on to send requests.
    if (ret == kDfuIoSuccess || ret == kDfuIoExclusiveAccess)
        return kDfuIoSuccess;
    QOVA_LOG(ERROR, DFU, "failed to Open Interface, errCode is 0x%08x.", ret);
    return ret;
}

// A null interface, or one without a device, counts as released, so this can run on any cleanup
// path.
dfu_io_result dfu_release_interface(const dfu_interface *interface)
{
    QOVA_LOG(INFO, DFU, "enter DFU_Intf releaseInterface");
    if (!interface || !interface->device) {
        QOVA_LOG(INFO, DFU, "DFU_Intf releaseInterface, no interface,return success");
        return kDfuIoSuccess;
    }
    const platform::UsbError error = interface->device->releaseInterface(interface->number);
    QOVA_LOG(INFO, DFU, "DFU_Intf USBInterfaceClose");
    // Releasing an interface that was never claimed, or of a device that has
    // gone, leaves nothing to undo.
    if (error != platform::UsbError::None && error != platform::UsbError::NotFound
        && error != platform::UsbError::NoDevice) {
        const dfu_io_result ret = dfu_io_result_from(error);
        QOVA_LOG(INFO, DFU, "close interface failed, error code is 0x%08x", ret);
        return ret;
    }
    QOVA_LOG(INFO, DFU, "DFU_Intf release interface");
    return kDfuIoSuccess;
}

// Looks the DFU interface up again from the device's own descriptors, so no dfu_interface is
// needed from the caller. A null device, or one without a DFU interface, returns success without
// closing anything.
dfu_io_result dfu_release_and_close(const platform::UsbDeviceRef &device)
{
    if (!device)
        return kDfuIoSuccess;
    const auto intf = find_dfu_interface(device);
    if (!intf) {
        QOVA_LOG(INFO, DFU, "can not get dfu interface");
        return kDfuIoSuccess;
    }
    const dfu_io_result ret = dfu_release_interface(&*intf);
    QOVA_LOG(INFO, DFU, "got dfu interface, now let's release it");
    // When the release fails, the device is left open and the error is returned.
    if (ret != kDfuIoSuccess) {
        QOVA_LOG(INFO, DFU, "release Interface failed, error code is 0x%08x", ret);
        return ret;
    }
    // Closing a device that is not open is harmless here.
    device->close();
    QOVA_LOG(INFO, DFU, "release dfu interface successfully, now let's close the device");
    return kDfuIoSuccess;
}

dfu_io_result usb_reset_device(const platform::UsbDeviceRef &device)
{
    // A null device is kDfuIoNoDevice here, unlike a device that disappears during the reset
    // itself.
    if (!device)
        return kDfuIoNoDevice;
    const platform::UsbError error = device->reset();
    if (error == platform::UsbError::NoDevice)
        return kDfuIoSuccess;  // it re-enumerated, which is what a reset is for
    return dfu_io_result_from(error);
}

dfu_io_result dfu_detach(const dfu_interface &interface, uint16_t timeoutMs)
{
    // DETACH carries its time-out in milliseconds in wValue and has no data stage.
    return controlOut(interface, DFU_DETACH, timeoutMs, 0, nullptr);
}

dfu_io_result dfu_download(const dfu_interface &interface, uint16_t length, uint16_t blockNumber,
                           const uint8_t *data)
{
    // Blocks longer than 4096 bytes are refused before any transfer, and so is a non-empty block
    // without data. Length 0 sends a zero-length DNLOAD, which DFU uses to end a download.
    if (length > DFU_MAX_TRANSFER_SIZE || (length > 0 && !data))
        return kDfuIoBadArgument;
    return controlOut(interface, DFU_DNLOAD, blockNumber, length, length ? data : nullptr);
}

dfu_io_result dfu_get_status(const dfu_interface &interface, dfu_status *status)
{
    // The fields are preset to errUNKNOWN in dfuERROR, so every early return leaves an error
    // state.
    status->bStatus = DFU_STATUS_ERR_UNKNOWN;
    status->bwPollTimeout = 0;
    status->bState = DFU_STATE_DFU_ERROR;
    status->iString = 0;

    uint8_t reply[6] = {};
    int transferred = 0;
    const dfu_io_result ret = controlIn(interface, DFU_GETSTATUS, sizeof reply, reply, &transferred);
    if (ret != kDfuIoSuccess)
        return ret;
    if (transferred < int(sizeof reply))
        return kDfuIoUnderrun;
    status->bStatus = reply[0];
    // bwPollTimeout is three little-endian bytes. Example: reply 00 10 27 00 05 00 gives status
    // OK, 0x002710 = 10000 ms, state 5 (dfuDNLOAD-IDLE) and iString 0.
    status->bwPollTimeout = uint32_t(reply[1]) | (uint32_t(reply[2]) << 8) | (uint32_t(reply[3]) << 16);
    status->bState = reply[4];
    status->iString = reply[5];
    return kDfuIoSuccess;
}

dfu_io_result dfu_clear_status(const dfu_interface &interface)
{
    return controlOut(interface, DFU_CLRSTATUS, 0, 0, nullptr);
}

dfu_io_result dfu_get_state(const dfu_interface &interface)
{
    uint8_t state = 0;
    int transferred = 0;
    const dfu_io_result ret = controlIn(interface, DFU_GETSTATE, 1, &state, &transferred);
    if (ret != kDfuIoSuccess)
        return ret;
    if (transferred < 1)
        return kDfuIoUnderrun;
    // The state byte itself is the result, so a successful call returns a value from 0 to 255
    // rather than kDfuIoSuccess.
    return state;
}

dfu_io_result dfu_abort(const dfu_interface &interface)
{
    return controlOut(interface, DFU_ABORT, 0, 0, nullptr);
}

const char *dfu_state_name(unsigned state)
{
    static const char *const names[] = {
        "appIDLE", "appDETACH", "dfuIDLE", "dfuDNLOAD-SYNC", "dfuDNBUSY", "dfuDNLOAD-IDLE",
        "dfuMANIFEST-SYNC", "dfuMANIFEST", "dfuMANIFEST-WAIT-RESET", "dfuUPLOAD-IDLE", "dfuERROR",
    };
    // The table holds eleven names, one for each index from 0 to 10 in dfu_state order; any larger
    // value gives "UnKnown".
    return state <= 10 ? names[state] : "UnKnown";
}

const char *dfu_status_name(unsigned status)
{
    static const char *const names[] = {
        "No error condition is present",
        "File is not targeted for use by this device",
        "File is for this device but fails some vendor-specific test",
        "Device is unable to write memory",
        "Memory erase function failed",
        "Memory erase check failed",
        "Program memory function failed",
        "Programmed memory failed verification",
        "Cannot program memory due to received address that is out of range",
        "Received DFU_DNLOAD with wLength = 0, but device does not think that it has all data yet",
        "Device's firmware is corrupt. It cannot return to run-time (non-DFU) operations",
        "iString indicates a vendor specific error",
        "Device detected unexpected USB reset signalling",
        "Device detected unexpected power on reset",
        "Something went wrong, but the device does not know what it was",
        "Device stalled an unexpected request",
    };
    // The table holds sixteen texts for codes 0 to 15 of dfu_status_code; any larger value gives
    // "Unknown".
    return status <= 15 ? names[status] : "Unknown";
}
