/*
 * Drives one camera's USB Video Class controls. The constructor parses the class-specific
 * video-control descriptors to get the camera terminal and processing unit ids and their control
 * bitmaps. Each operation then sends class requests built from the kControls table. The table's
 * unit column lives in the process-wide g_units array, which updateUVCControls points at one
 * camera's ids, so requests from any camera carry the unit ids of whichever camera made that call
 * last. Reads fill the member buffers m_controlRange and m_controlInfo, and each later read
 * overwrites them. Zoom and pan/tilt read the range and position, add a step, clamp the result and
 * write it back.
 */
#include "QOVAUSBDeviceUVCInterface.h"

#include "log/log.h"
#include "usb/USBControlRequest.h"

#include <QDebug>
#include <QHash>

#include <atomic>
#include <cmath>
#include <cstring>

namespace {

// UVC request codes.
constexpr uint8_t SET_CUR = 0x01;
constexpr uint8_t GET_CUR = 0x81;
constexpr uint8_t GET_MIN = 0x82;
constexpr uint8_t GET_MAX = 0x83;
constexpr uint8_t GET_RES = 0x84;
constexpr uint8_t GET_INFO = 0x86;
constexpr uint8_t GET_DEF = 0x87;

// Interface class and subclass that select the video-control interface, plus the descriptor type
// and subtypes that readDescriptors looks for.
constexpr uint8_t kVideoClass = 14;
constexpr uint8_t kVideoControlSubClass = 1;
constexpr uint8_t kCsInterface = 0x24;
constexpr uint8_t kVcHeader = 1;
constexpr uint8_t kVcInputTerminal = 2;
constexpr uint8_t kVcProcessingUnit = 5;

// These are indexes into kControls, not UVC selectors: 10 is zoom-abs (selector 11), 12
// pan-tilt-abs, 1 auto-exposure-mode, 27 auto-white-balance-temp and 32 auto-hue; 17 is the first
// processing-unit entry.
constexpr int kZoomAbs = 10;
constexpr int kPanTiltAbs = 12;
constexpr int kAutoExposureMode = 1;
constexpr int kAutoWhiteBalanceTemp = 27;
constexpr int kAutoHue = 32;
constexpr int kFirstProcessingControl = 17;

// Tells transData how to read a control's leading bytes; Bool starts at 1 and is read the same way
// as U8.
enum ValueType { Bool = 1, S8, U8, S16, U16, S32, U32, S64, U64 };

// One row of the control table. selector goes into the high byte of wValue, length is the wLength
// of every request for the control and the number of bytes setData sends, type picks the transData
// decoding, and bit is the control's position in its unit's bmControls, looked up by name in
// controlIsNotAvailable.
struct Control {
    const char *name;
    int selector;
    int length;
    int fields;
    int type;
    int bit;  // in the unit's bmControls
};

// Entries 0-16 belong to the camera terminal, 17-34 to the processing unit.
// Lengths and types are the ones the cameras are driven with, also where the USB
// Video Class standard's differ.
const Control kControls[QOVAUSBDeviceUVCInterface::kControlCount] = {
    {"scanning-mode", 1, 1, 1, Bool, 0},
    {"auto-exposure-mode", 2, 1, 1, U8, 1},
    {"auto-exposure-priority", 3, 1, 1, U8, 2},
    {"exposure-time-abs", 4, 4, 1, U32, 3},
    {"exposure-time-rel", 5, 1, 1, S8, 4},
    {"focus-abs", 6, 2, 1, U16, 5},
    {"focus-rel", 7, 2, 2, S8, 6},
    {"auto-focus", 8, 1, 1, Bool, 17},
    {"iris-abs", 9, 2, 1, U16, 7},
    {"iris-rel", 10, 2, 1, S8, 8},
    {"zoom-abs", 11, 2, 1, U16, 9},
    {"zoom-rel", 12, 3, 3, U8, 10},
    {"pan-tilt-abs", 13, 8, 2, S32, 11},
    {"pan-tilt-rel", 14, 8, 4, U8, 12},
    {"roll-abs", 15, 2, 1, S16, 13},
    {"roll-rel", 16, 2, 2, U8, 14},
    {"privacy", 17, 1, 1, Bool, 18},
    {"backlight-compensation", 1, 2, 1, U16, 8},
    {"brightness", 2, 2, 1, S16, 0},
    {"contrast", 3, 2, 1, U16, 1},
    {"gain", 4, 2, 1, U16, 9},
    {"power-line-frequency", 5, 1, 1, U8, 10},
    {"hue", 6, 2, 1, S16, 2},
    {"saturation", 7, 2, 1, U16, 3},
    {"sharpness", 8, 2, 1, U16, 4},
    {"gamma", 9, 2, 1, U16, 5},
    {"white-balance-temp", 10, 2, 1, U16, 6},
    {"auto-white-balance-temp", 11, 1, 1, Bool, 12},
    {"white-balance-component", 12, 4, 2, U16, 7},
    {"auto-white-balance-component", 13, 1, 1, Bool, 13},
    {"digital-multiplier", 14, 2, 1, U16, 14},
    {"digital-multiplier-limit", 15, 2, 1, U16, 15},
    {"auto-hue", 16, 1, 1, Bool, 11},
    {"analog-video-standard", 17, 1, 1, U8, 16},
    {"analog-lock-status", 18, 1, 1, U8, 17},
};

// The unit column of the table: shared by every camera, pointed at one
// camera's ids by updateUVCControls. Until then the terminal is 1 and the
// processing unit 2.
std::atomic<int> g_units[QOVAUSBDeviceUVCInterface::kControlCount] = {
    1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1,
    2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2,
};

// Name-to-bit lookup for one unit's half of the table: the first 17 entries when terminal is true,
// the other 18 otherwise.
const QHash<QString, int> &nameMap(bool terminal)
{
    static const auto build = [](int from, int to) {
        QHash<QString, int> map;
        for (int i = from; i < to; ++i)
            map.insert(QString::fromLatin1(kControls[i].name), kControls[i].bit);
        return map;
    };
    // Function-local statics: each map is built once on first use and then shared, read-only, by
    // every caller.
    static const QHash<QString, int> terminalNames = build(0, kFirstProcessingControl);
    static const QHash<QString, int> processingNames =
        build(kFirstProcessingControl, QOVAUSBDeviceUVCInterface::kControlCount);
    return terminal ? terminalNames : processingNames;
}

// A model's controlType can be any qint64, so it is checked here before it indexes kControls or
// g_units.
bool validControl(qint64 index)
{
    return index >= 0 && index < QOVAUSBDeviceUVCInterface::kControlCount;
}

// The bitmap read as a little-endian number, in binary, most significant bit
// first: 24 digits for three bytes, 16 for two, else the first byte's 8.
QByteArray bitmapText(const QByteArray &bitmap)
{
    const int bytes = (bitmap.size() == 3 || bitmap.size() == 2) ? int(bitmap.size()) : 1;
    quint32 value = 0;
    // Example: the bytes 0x0F, 0x20 give 0x200F and the text 0010000000001111; an empty bitmap
    // gives eight zeros.
    for (int i = 0; i < bytes && i < bitmap.size(); ++i)
        value |= quint32(uint8_t(bitmap[i])) << (8 * i);
    QByteArray text;
    for (int bit = bytes * 8 - 1; bit >= 0; --bit)
        text.append((value >> bit) & 1 ? '1' : '0');
    return text;
}

// Little-endian decoding of two- and four-byte UVC fields; the signed casts make 0xFF 0xFF read as
// -1, not 65535.
int16_t s16(const uint8_t *b) { return int16_t(uint16_t(b[0] | (b[1] << 8))); }
int32_t s32(const uint8_t *b)
{
    return int32_t(uint32_t(b[0]) | (uint32_t(b[1]) << 8) | (uint32_t(b[2]) << 16)
                   | (uint32_t(b[3]) << 24));
}
// Writes the low bytes of value, least significant first, and drops any higher bytes, so putLE(b,
// 0x1234, 1) writes only 0x34.
void putLE(uint8_t *b, uint64_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        b[i] = uint8_t(value >> (8 * i));
}

// The zoom-dependent step of a "-1" move. Above a zoom of about 112 the line
// would go negative and turn the move around; it stops at 0 instead.
int zoomDependentStep(double zoom)
{
    // Example: zoom 0 gives trunc(10.1) = 10, zoom 50 gives trunc(5.6) = 5, and zoom 112 gives
    // trunc(0.02) = 0.
    const int step = int(std::trunc(zoom * -0.09 + 9.6 + 0.5));
    return step < 0 ? 0 : step;
}

// An empty success block is skipped, so callers may pass none.
void callSuccess(const QOVASuccessBlock &block)
{
    if (block)
        block(QStringLiteral("Success"));
}

// A control the camera does not have: nothing went to it.
void callUnsupported(const QOVAFailureBlock &block)
{
    if (block)
        block(QOVAFailure::notSent(QStringLiteral("Failure")));
}

// A value written to a control that did not go through, by what the
// transfer said (its text "Failure" all the same; the transfer's error is
// logged where it happened): a stall is the camera's refusal of the control
// or the value (it keeps what it had); a time-out leaves open whether it
// took it; a request that never reached the transfer sent nothing.
QOVAFailure writeFailure(platform::UsbError error, bool reached)
{
    const QString text = QStringLiteral("Failure");
    switch (error) {
    case platform::UsbError::Stall:
        return QOVAFailure::refused(0, text);
    case platform::UsbError::Timeout:
        return QOVAFailure::noAnswer(text);
    case platform::UsbError::NoDevice:
        return reached ? QOVAFailure::departed(text) : QOVAFailure::leftUnsent(text);
    case platform::UsbError::None:
    case platform::UsbError::Access:
    case platform::UsbError::NotFound:
    case platform::UsbError::Other:
        break;
    }
    // None, and any error not matched above, end here: partSent when the request reached the
    // transfer, notSent otherwise.
    return reached ? QOVAFailure::partSent(text) : QOVAFailure::notSent(text);
}

} // namespace

std::unique_ptr<QOVAUSBDeviceUVCInterface>
QOVAUSBDeviceUVCInterface::initWithDeviceInterface(platform::UsbDeviceRef deviceInterface)
{
    // Without an interface of class 14, subclass 1, no object is made, so every object holds a
    // video-control handle.
    auto videoControl =
        open_usb_interface_by_class(deviceInterface, kVideoClass, kVideoControlSubClass);
    if (!videoControl)
        return nullptr;
    return std::unique_ptr<QOVAUSBDeviceUVCInterface>(
        new QOVAUSBDeviceUVCInterface(std::move(deviceInterface), std::move(*videoControl)));
}

QOVAUSBDeviceUVCInterface::QOVAUSBDeviceUVCInterface(platform::UsbDeviceRef device,
                                                     USBInterfaceHandle videoControl)
    : m_deviceInterface(std::move(device)), m_videoControlInterface(std::move(videoControl))
{
    // Descriptors are parsed before the object is handed out, so the ids and bitmaps are set, or
    // left at 0 and empty, before any request. g_units only follows them after updateUVCControls.
    readDescriptors();
}

QOVAUSBDeviceUVCInterface::~QOVAUSBDeviceUVCInterface() = default;

void QOVAUSBDeviceUVCInterface::readDescriptors()
{
    // The class-specific descriptors that follow the video-control interface
    // descriptor. Every length in them comes from the device and is checked
    // against what is really there.
    const QByteArray &extra = m_videoControlInterface.info.extra;
    const auto *bytes = reinterpret_cast<const uint8_t *>(extra.constData());
    const int size = int(extra.size());

    int header = -1;
    // Walks descriptor by descriptor to the first class-specific interface descriptor. A length
    // under 2, or one that runs past the buffer, stops the walk, so the loop always advances and
    // never reads out of range.
    for (int at = 0; at + 2 <= size;) {
        const int length = bytes[at];
        if (length < 2 || at + length > size)
            break;
        if (bytes[at + 1] == kCsInterface) {
            header = at;
            break;
        }
        at += length;
    }
    // That first class-specific descriptor must be the VC header; otherwise nothing is read and
    // the ids stay 0 with empty bitmaps.
    if (header < 0 || bytes[header] < 3 || bytes[header + 2] != kVcHeader)
        return;
    const int headerLength = bytes[header];
    if (headerLength < 7)
        return;
    // bcdUVC, little-endian: the bytes 0x10 0x01 give 0x0110.
    m_uvcVersion = uint16_t(bytes[header + 3] | (bytes[header + 4] << 8));
    const int totalLength = bytes[header + 5] | (bytes[header + 6] << 8);
    // wTotalLength counts from the start of the header. Clamping it to the buffer size means a
    // device that claims more than it delivered is read only as far as the bytes go.
    const int end = std::min(header + totalLength, size);

    for (int at = header + headerLength; at + 2 <= end;) {
        const int length = bytes[at];
        if (length < 2 || at + length > end)
            break;
        const uint8_t *d = bytes + at;
        if (d[1] == kCsInterface && length >= 3) {
            // Processing unit: bUnitID is at 3, bControlSize at 7 and bmControls from 8. The size
            // is clamped to the bytes left in the descriptor, so a size of 3 in a 10-byte
            // descriptor copies 2.
            if (d[2] == kVcProcessingUnit && length >= 8) {
                m_processingUnitId = d[3];
                const int controlSize = std::min(int(d[7]), length - 8);
                if (controlSize > 0)
                    m_processingUnitControlsAvailable =
                        QByteArray(reinterpret_cast<const char *>(d + 8), controlSize);
                QOVA_LOG(INFO, UVC,
                         "Camera Processing Unit ID is %u, Control size is %u, Control bitmap is %s",
                         unsigned(m_processingUnitId), unsigned(d[7]),
                         bitmapText(m_processingUnitControlsAvailable).constData());
            } else if (d[2] == kVcInputTerminal && length >= 15) {
                // Input terminal: bTerminalID is at 3, bControlSize at 14 and bmControls from 15.
                // Any input terminal matches, and a later one replaces the id (and the bitmap,
                // when it has one) of an earlier one.
                m_cameraTerminalId = d[3];
                const int controlSize = std::min(int(d[14]), length - 15);
                if (controlSize > 0)
                    m_terminalControlsAvailable =
                        QByteArray(reinterpret_cast<const char *>(d + 15), controlSize);
                QOVA_LOG(INFO, UVC,
                         "Camera Termianl ID is %u, Control size is %u, Control bitmap is %s",
                         unsigned(m_cameraTerminalId), unsigned(d[14]),
                         bitmapText(m_terminalControlsAvailable).constData());
            }
        }
        at += length;
    }
}

void QOVAUSBDeviceUVCInterface::updateUVCControls()
{
    // Entries before kFirstProcessingControl take the terminal id and the rest take the processing
    // unit id. Because g_units is shared, another camera's call redirects this camera's requests
    // as well.
    for (int i = 0; i < kControlCount; ++i)
        g_units[i].store(i < kFirstProcessingControl ? m_cameraTerminalId : m_processingUnitId);
}

bool QOVAUSBDeviceUVCInterface::getData(uint8_t *buffer, uint8_t requestCode, int control)
{
    const Control &c = kControls[control];
    platform::UsbSetup setup;
    // 0xA1 is a class request to an interface, device to host. wIndex carries the unit id in its
    // high byte and 0 in its low byte. control must be a valid kControls index; each caller here
    // passes a constant or an index already checked.
    setup.bmRequestType = 0xA1;
    setup.bRequest = requestCode;
    setup.wValue = uint16_t(c.selector << 8);
    setup.wIndex = uint16_t(g_units[control].load() << 8);
    setup.wLength = uint16_t(c.length);
    // A return of 0 from sendControlRequest counts as success. buffer must hold the control's
    // length, which is at most 8 bytes.
    return sendControlRequest(&m_videoControlInterface, setup, buffer) == 0;
}

bool QOVAUSBDeviceUVCInterface::setData(const uint8_t *buffer, int control, platform::UsbError *error,
                                        bool *reached)
{
    const Control &c = kControls[control];
    platform::UsbSetup setup;
    // 0x21 is a class request to an interface, host to device; this path only ever sends SET_CUR.
    setup.bmRequestType = 0x21;
    setup.bRequest = SET_CUR;
    setup.wValue = uint16_t(c.selector << 8);
    setup.wIndex = uint16_t(g_units[control].load() << 8);
    setup.wLength = uint16_t(c.length);
    // The value goes through a local 8-byte copy. 8 is the table's longest length (pan-tilt-abs),
    // so copying length bytes stays in range.
    uint8_t copy[8] = {};
    std::memcpy(copy, buffer, size_t(c.length));
    const platform::UsbError result = sendControlRequestFor(&m_videoControlInterface, setup, copy, nullptr, reached);
    if (error)
        *error = result;
    return result == platform::UsbError::None;
}

bool QOVAUSBDeviceUVCInterface::getCapability(uint64_t *caps, int control)
{
    // GET_INFO is read into the 8-byte m_controlCaps. Callers use only whether the read succeeded
    // and treat a failure as an unsupported control.
    return getData(reinterpret_cast<uint8_t *>(caps), GET_INFO, control);
}

bool QOVAUSBDeviceUVCInterface::getRange(ControlRange *range, int control)
{
    // Stops at the first failed read, so the later buffers keep what they held before.
    return getData(range->max, GET_MAX, control) && getData(range->min, GET_MIN, control)
        && getData(range->step, GET_RES, control);
}

bool QOVAUSBDeviceUVCInterface::getInfo(ControlInfo *info, int control)
{
    // Default first, then current; a failed default read skips the current one.
    return getData(info->def, GET_DEF, control) && getData(info->cur, GET_CUR, control);
}

qint64 QOVAUSBDeviceUVCInterface::transData(const uint8_t *b, int control)
{
    // Decodes only the first value, so for two-value controls such as pan-tilt-abs (S32) this is
    // the pan half.
    switch (kControls[control].type) {
    case Bool:
    case U8: return b[0];
    case S8: return int8_t(b[0]);
    case S16: return s16(b);
    case U16: return uint16_t(b[0] | (b[1] << 8));
    case S32: return s32(b);
    // U32 goes through uint32_t, so 0xFFFFFFFF reads as 4294967295, not -1.
    case U32: return uint32_t(s32(b));
    case S64:
    // Eight bytes are read whatever the control's length; the buffers passed in are 8 bytes long.
    case U64: {
        uint64_t v = 0;
        for (int i = 7; i >= 0; --i)
            v = (v << 8) | b[i];
        return qint64(v);
    }
    default: return 0;
    }
}

qint64 QOVAUSBDeviceUVCInterface::mapValue(qint64 value, qint64 min, qint64 max)
{
    // Clamps into [min, max], so 105 with a max of 100 gives 100. If min exceeds max, the second
    // test wins and max is returned.
    if (value < min)
        value = min;
    if (value > max)
        value = max;
    return value;
}

void QOVAUSBDeviceUVCInterface::setZoomAbs(bool zoomIn, QOVASuccessBlock success,
                                           QOVAFailureBlock failure)
{
    zoom(zoomIn, false, 0, success, failure);
}

void QOVAUSBDeviceUVCInterface::setZoomAbs(bool zoomIn, qint64 multiple, QOVASuccessBlock success,
                                           QOVAFailureBlock failure)
{
    zoom(zoomIn, true, multiple, success, failure);
}

void QOVAUSBDeviceUVCInterface::zoom(bool zoomIn, bool withMultiple, qint64 multiple,
                                     const QOVASuccessBlock &success,
                                     const QOVAFailureBlock &failure)
{
    // A failed GET_INFO is taken to mean there is no zoom control, and nothing is written.
    if (!getCapability(&m_controlCaps, kZoomAbs)) {
        callUnsupported(failure);
        return;
    }
    // A camera that cannot say its range or position is still moved from
    // what the buffers held before.
    getRange(&m_controlRange, kZoomAbs);
    getInfo(&m_controlInfo, kZoomAbs);
    const int16_t min = s16(m_controlRange.min);
    const int16_t max = s16(m_controlRange.max);
    const int16_t res = s16(m_controlRange.step);
    const int16_t def = s16(m_controlInfo.def);
    const int16_t cur = s16(m_controlInfo.cur);

    // One resolution step by default, multiple steps when a multiple is given, and the
    // zoom-dependent step for -1. Example: cur 100, res 2, multiple 3 and zoom in give 100 + 6 =
    // 106, which is then clamped to [min, max].
    int16_t step = res;
    if (withMultiple)
        step = multiple == -1 ? int16_t(zoomDependentStep(cur)) : int16_t(multiple * res);

    const int16_t moved = int16_t(zoomIn ? cur + step : cur - step);
    const int16_t target = int16_t(mapValue(moved, min, max));
    qDebug("setZoomAbs:cur = %d, setValue = %d, def = %d, min = %d, max = %d, step = %d", cur,
           target, def, min, max, step);

    uint8_t value[8] = {};
    // Only two bytes are filled, matching zoom-abs's length of 2.
    putLE(value, uint16_t(target), 2);
    platform::UsbError error = platform::UsbError::None;
    bool reached = false;
    if (setData(value, kZoomAbs, &error, &reached))
        callSuccess(success);
    else if (failure)
        failure(writeFailure(error, reached));
}

void QOVAUSBDeviceUVCInterface::setPanTiltAbs(bool pan, bool direct, QOVASuccessBlock success,
                                              QOVAFailureBlock failure)
{
    panTilt(pan, direct, false, 0, success, failure);
}

void QOVAUSBDeviceUVCInterface::setPanTiltAbs(bool pan, bool direct, double multiple,
                                              QOVASuccessBlock success, QOVAFailureBlock failure)
{
    panTilt(pan, direct, true, multiple, success, failure);
}

void QOVAUSBDeviceUVCInterface::panTilt(bool pan, bool direct, bool withMultiple,
                                        double multiple, const QOVASuccessBlock &success,
                                        const QOVAFailureBlock &failure)
{
    if (!getCapability(&m_controlCaps, kPanTiltAbs)) {
        callUnsupported(failure);
        return;
    }
    // The range and position buffers hold pan in bytes 0-3 and tilt in bytes 4-7, each as a signed
    // 32-bit little-endian value.
    getRange(&m_controlRange, kPanTiltAbs);
    getInfo(&m_controlInfo, kPanTiltAbs);
    const qint64 minPan = s32(m_controlRange.min), minTilt = s32(m_controlRange.min + 4);
    const qint64 maxPan = s32(m_controlRange.max), maxTilt = s32(m_controlRange.max + 4);
    const qint64 resPan = s32(m_controlRange.step), resTilt = s32(m_controlRange.step + 4);
    // Taken before a zoom read reuses the buffers.
    const qint64 defPan = s32(m_controlInfo.def), defTilt = s32(m_controlInfo.def + 4);
    const qint64 curPan = s32(m_controlInfo.cur), curTilt = s32(m_controlInfo.cur + 4);

    qint64 stepPan = resPan;
    qint64 stepTilt = resTilt;
    if (withMultiple) {
        // -1.0 reads the zoom again and multiplies its step by 3600, so at zoom 0 either axis
        // moves 10 * 3600 = 36000.
        if (multiple == -1.0) {
            getInfo(&m_controlInfo, kZoomAbs);
            const qint64 s = qint64(zoomDependentStep(double(transData(m_controlInfo.cur, kZoomAbs))))
                * 3600;
            stepPan = stepTilt = s;
        } else {
            // A fractional multiple scales the resolution and is truncated: a res of 3600 times
            // 2.5 gives 9000.
            stepPan = qint64(std::trunc(double(resPan) * multiple));
            stepTilt = qint64(std::trunc(double(resTilt) * multiple));
        }
    }

    // Only the chosen axis moves. Pan and tilt go out in one 8-byte write, so the other axis is
    // written back at its current value.
    qint64 newPan = curPan;
    qint64 newTilt = curTilt;
    if (pan) {
        newPan = mapValue(direct ? curPan + stepPan : curPan - stepPan, minPan, maxPan);
        qDebug("setPanAbs:curPan = %lld, setValuePan = %lld, defPan = %lld, minPan = %lld, "
               "maxPan = %lld, stepPan = %lld",
               curPan, newPan, defPan, minPan, maxPan, stepPan);
    } else {
        newTilt = mapValue(direct ? curTilt + stepTilt : curTilt - stepTilt, minTilt, maxTilt);
        qDebug("setTiltAbs:curTilt = %lld, setValueTilt = %lld, defTilt = %lld, minTilt = %lld, "
               "maxTilt = %lld, stepTilt = %lld",
               curTilt, newTilt, defTilt, minTilt, maxTilt, stepTilt);
    }

    uint8_t value[8] = {};
    // Each axis is written as a 32-bit little-endian value, and negative values keep their
    // two's-complement bytes.
    putLE(value, uint32_t(int32_t(newPan)), 4);
    putLE(value + 4, uint32_t(int32_t(newTilt)), 4);
    platform::UsbError error = platform::UsbError::None;
    bool reached = false;
    if (setData(value, kPanTiltAbs, &error, &reached))
        callSuccess(success);
    else if (failure)
        failure(writeFailure(error, reached));
}

bool QOVAUSBDeviceUVCInterface::controlIsNotAvailable(const QOVACameraSettingModel &model) const
{
    const qint64 index = model.controlType();
    if (!validControl(index)) {
        QOVA_LOG(ERROR, UVC, "UVC Control %u index is invalid", unsigned(index));
        return true;
    }
    // The unit is compared with this camera's own ids. Until updateUVCControls points g_units at
    // this camera, a control whose unit matches neither id is reported unavailable.
    const int unit = g_units[index].load();
    bool terminal;
    if (unit == m_cameraTerminalId) {
        terminal = true;
    } else if (unit == m_processingUnitId) {
        terminal = false;
    } else {
        QOVA_LOG(WARNING, UVC, "UVC unit id %u is not supported", unsigned(unit));
        return true;
    }
    const QByteArray &bitmap =
        terminal ? m_terminalControlsAvailable : m_processingUnitControlsAvailable;
    // A unit without a bitmap is logged but counts as available, so the request is still tried.
    if (bitmap.isEmpty()) {
        if (terminal)
            QOVA_LOG(ERROR, UVC, "Terminal Control capability is null.");
        else
            QOVA_LOG(ERROR, UVC, "Processing Unit Control capability is null.");
        return false;
    }
    const QString name = model.name();
    // The name must be in this unit's half of the table; a name from the other half is not found.
    const auto found = nameMap(terminal).constFind(name);
    if (found == nameMap(terminal).constEnd()) {
        QOVA_LOG(ERROR, UVC, "Orvalinde doesn't support %s", qUtf8Printable(name));
        return true;
    }
    const int bit = found.value();
    // Bit 12 lives in byte 1 with mask 0x10. A bitmap shorter than that byte counts as
    // unsupported.
    if (bit / 8 >= bitmap.size()) {
        QOVA_LOG(ERROR, UVC, "control bit index %d is invalid, exceed bitmap length %d.", bit,
                 int(bitmap.size()));
        return true;
    }
    if (uint8_t(bitmap[bit / 8]) & (1u << (bit % 8)))
        return false;
    QOVA_LOG(INFO, UVC, "Camera doesn't suppport %s.", qUtf8Printable(name));
    return true;
}

void QOVAUSBDeviceUVCInterface::getCameraSettingDataWithModel(const QOVACameraSettingModelRef &model,
                                                              QOVASuccessBlock success,
                                                              QOVAFailureBlock failure)
{
    if (!model) {
        // No control named: nothing is sent and no callback is called (a
        // user's request says so: QOVADeviceRequests).
        QOVA_LOG(INFO, UVC, "Camera control not routed: %s", "no control model");
        return;
    }
    // An unavailable control only gets isSupported set to false; nothing is sent and neither block
    // is called.
    if (controlIsNotAvailable(*model)) {
        QOVA_LOG(INFO, UVC, "Camera doesn't support %s", qUtf8Printable(model->name()));
        model->setIsSupported(false);
        return;
    }
    model->setIsSupported(true);
    const int control = int(model->controlType());
    // This is the first request the camera receives on this path, after the bitmap check.
    if (!getCapability(&m_controlCaps, control)) {
        callUnsupported(failure);
        return;
    }
    // The model gets the decoded default and current values even when the read failed; ok keeps
    // the failure for the block at the end.
    bool ok = getInfo(&m_controlInfo, control);
    model->setDefaultValue(transData(m_controlInfo.def, control));
    model->setCurrentValue(transData(m_controlInfo.cur, control));
    const qint64 cur = transData(m_controlInfo.cur, control);
    const qint64 def = transData(m_controlInfo.def, control);

    // Auto-mode controls get an auto flag instead of a range; every other control also reads min,
    // max and step.
    switch (control) {
    case kAutoExposureMode:
        // Auto (2) or aperture priority (8): the exposure time is automatic.
        model->setCanAutoSet((cur & 0x0A) != 0);
        model->setDefaultAutoValue((def & 0x0A) != 0);
        break;
    case kAutoWhiteBalanceTemp:
    case kAutoHue:
        model->setCanAutoSet(cur == 1);
        model->setDefaultAutoValue(def == 1);
        break;
    default:
        if (ok)
            ok = getRange(&m_controlRange, control);
        // The range is set from the buffers even when the range read failed or was skipped, in
        // which case it holds whatever the last successful read left.
        model->setMaxValue(transData(m_controlRange.max, control));
        model->setMinValue(transData(m_controlRange.min, control));
        model->setStepValue(transData(m_controlRange.step, control));
        break;
    }
    // Success needs the info read and, for ranged controls, the range read as well.
    if (ok)
        callSuccess(success);
    else if (failure)
        failure(QOVAFailure::unreadable(QStringLiteral("Failure")));
}

void QOVAUSBDeviceUVCInterface::setCameraSettingDataWithModel(const QOVACameraSettingModelRef &model,
                                                              bool isReset,
                                                              QOVASuccessBlock success,
                                                              QOVAFailureBlock failure)
{
    if (!model) {
        // No control named: nothing is sent and no callback is called (a
        // user's request says so: QOVADeviceRequests).
        QOVA_LOG(INFO, UVC, "Camera control not routed: %s", "no control model");
        return;
    }
    // Unlike the read path, the availability bitmap is not consulted here: only the index check
    // and GET_INFO decide whether a write is tried.
    const qint64 index = model->controlType();
    if (!validControl(index)) {
        // Nothing to address: the control table has no such entry.
        QOVA_LOG(ERROR, UVC, "UVC Control %u index is invalid", unsigned(index));
        callUnsupported(failure);
        return;
    }
    const int control = int(index);
    if (!getCapability(&m_controlCaps, control)) {
        callUnsupported(failure);
        return;
    }
    // Examples: auto exposure currently 4 with canAutoSet true writes 2, and currently 8 with
    // canAutoSet false writes 1. Auto white balance and auto hue write 1 or 0 from canAutoSet.
    qint64 value;
    // A reset writes the default the model holds, which getCameraSettingDataWithModel sets from
    // GET_DEF.
    if (isReset) {
        value = model->defaultValue();
    } else if (control == kAutoWhiteBalanceTemp || control == kAutoHue) {
        value = model->canAutoSet() ? 1 : 0;
    } else if (control == kAutoExposureMode) {
        // Exposure modes: 1 manual, 2 auto, 4 shutter priority, 8 aperture
        // priority. Modes 2 and 4 keep the iris automatic.
        if (model->currentValue() & 6)
            value = model->canAutoSet() ? 2 : 4;
        else
            value = model->canAutoSet() ? 8 : 1;
    } else {
        value = model->currentValue();
    }
    uint8_t buffer[8] = {};
    // All eight bytes are filled little-endian and setData sends the first length bytes, so a
    // brightness of -5 goes out as 0xFB 0xFF.
    putLE(buffer, uint64_t(value), 8);
    platform::UsbError error = platform::UsbError::None;
    bool reached = false;
    if (setData(buffer, control, &error, &reached))
        callSuccess(success);
    else if (failure)
        failure(writeFailure(error, reached));
}
