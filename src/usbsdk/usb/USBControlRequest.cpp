/*
 * Sends USB control requests addressed to an interface and reads string descriptors through the
 * platform device layer. sendControlRequest wraps sendControlRequestFor and turns its error into 0
 * or -1. sendControlRequestFor opens the device and tries to claim the interface. It then sends
 * the transfer with a timeout of 1000, and releases the interface only if it claimed it.
 * ReadUSBString asks for a descriptor in language 0x0409 and decodes its little-endian 16-bit
 * units into a QString.
 */
#include "usb/USBControlRequest.h"

#include "log/log.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

int sendControlRequest(const USBInterfaceHandle *interface, platform::UsbSetup request,
                       uint8_t *data, int *transferred)
{
    return sendControlRequestFor(interface, request, data, transferred, nullptr) == platform::UsbError::None ? 0
                                                                                                           : -1;
}

platform::UsbError sendControlRequestFor(const USBInterfaceHandle *interface, platform::UsbSetup request,
                                         uint8_t *data, int *transferred, bool *reachedDevice)
{
    // The outputs are reset first, so every early return leaves 0 and false behind.
    if (transferred)
        *transferred = 0;
    if (reachedDevice)
        *reachedDevice = false;
    if (!interface || !interface->device) {
        QOVA_LOG(ERROR, UVC, "sendControlRequest Error: No interface to send request");
        return platform::UsbError::NotFound;
    }
    platform::UsbDevice &device = *interface->device;

    // Claim the interface for the request. Busy means someone already has it
    // (on Linux the camera driver), which is fine: the request still goes out.
    platform::UsbError error = device.open();
    bool claimed = false;
    if (error == platform::UsbError::None) {
        error = device.claimInterface(interface->number());
        claimed = error == platform::UsbError::None;
    }
    // An Access error from open or claim is tolerated: the transfer still goes out, claimed stays
    // false, and nothing is released afterwards.
    if (error != platform::UsbError::None && error != platform::UsbError::Access) {
        QOVA_LOG(ERROR, UVC, "sendControlRequest Error: Unable to open interface (%s)",
                 platform::usbErrorName(error));
        return error;
    }

    // The caller's high byte is kept and the low byte is replaced by the interface number, e.g.
    // wIndex 0x0A05 with interface 2 becomes 0x0A02.
    request.wIndex = uint16_t((request.wIndex & 0xFF00) | interface->number());
    int done = 0;
    // This is set before the transfer, so a failed transfer still reports that the request reached
    // the device.
    if (reachedDevice)
        *reachedDevice = true;
    error = device.controlTransfer(request, data, 1000, &done);
    if (claimed)
        device.releaseInterface(interface->number());
    if (error != platform::UsbError::None) {
        QOVA_LOG(ERROR, UVC, "sendControlRequest Error: Control request failed: %s.",
                 platform::usbErrorName(error));
        return error;
    }
    // The count is written only on success; on failure it stays 0 from the reset above.
    if (transferred)
        *transferred = done;
    return platform::UsbError::None;
}

std::optional<QString> ReadUSBString(const platform::UsbDeviceRef &device, uint8_t index)
{
    QOVA_LOG(INFO, HID, "enter IOUSBGetDeviceString");
    if (!device) {
        QOVA_LOG(INFO, OTHERS, "ReadUSBString: DeviceRequest Failed, returned %d\n",
                 int(platform::UsbError::NoDevice));
        return std::nullopt;
    }
    constexpr int kBufferSize = 512;
    uint8_t buffer[kBufferSize];
    std::memset(buffer, 0, sizeof buffer);
    QOVA_LOG(INFO, HID, "enter IOUSBGetDeviceString memset");

    int transferred = 0;
    QOVA_LOG(INFO, HID, "req");
    const platform::UsbError error =
        device->getStringDescriptor(index, 0x0409, buffer, kBufferSize, &transferred);
    QOVA_LOG(INFO, HID, "get kr");
    if (error != platform::UsbError::None || transferred <= 0) {
        QOVA_LOG(INFO, OTHERS, "ReadUSBString: DeviceRequest Failed, returned %d\n", int(error));
        return std::nullopt;
    }
    // Byte 1 is the descriptor type, and 3 marks a string descriptor; anything else yields
    // nothing.
    if (buffer[1] != 3) {
        QOVA_LOG(INFO, OTHERS, "ReadUSBString: DeviceRequest invalid data, buffer[1] is 0x%08x\n",
                 unsigned(buffer[1]));
        return std::nullopt;
    }
    // The descriptor's own length is trusted only as far as the bytes that
    // actually arrived.
    const int length = std::min({int(buffer[0]), transferred, kBufferSize});
    // A length under 2 cannot even hold the header, and gives empty text rather than nothing.
    if (length < 2)
        return QString();
    // The units after the two header bytes, with an odd trailing byte dropped: a length of 7 gives
    // (7-2)/2 = 2 characters, from bytes 2 to 5.
    const int units = (length - 2) / 2;
    QString text;
    text.reserve(units);
    // Each unit is little-endian, low byte first.
    for (int i = 0; i < units; ++i)
        text.append(QChar(char16_t(buffer[2 + 2 * i] | (buffer[3 + 2 * i] << 8))));
    return text;
}
