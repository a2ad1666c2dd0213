/*
 * Routes a USB device's high-level calls to the protocol interfaces that the concrete device
 * object also implements. setDeviceSubClassDelegate looks up the DFU, HID and UVC sides of this
 * object with dynamic_cast and stores them, so requests can route only after it has run on the
 * fully built object. Most HID calls go through forwardGet (a read with a completion block) or
 * forwardPut (ordered values with a success block), and both end in forwardHID, which first checks
 * that the device's family implements the request. A few requests use sendBuiltHere, which skips
 * that check, and camera controls go to the UVC side after an implementsUVC check. A call that
 * cannot be routed is logged (or, for firmware and UVC control updates, silently dropped), and
 * none of its callbacks is ever called. The device model is the only state guarded by a mutex.
 */
#include "QOVABaseUSBDevice.h"

#include "QOVADFUProtocol.h"
#include "QOVAHIDProtocol.h"
#include "QOVAUVCProtocol.h"
#include "log/log.h"

#include <QDebug>

#include <cmath>
#include <limits>

using R = QOVARequest;
using UVC = QOVAUVCProtocol::Operation;

namespace {

// The console lines of the camera operations.
void consoleLine(const char *text)
{
    // noquote keeps QDebug from adding quotes or escapes, so the text reaches the console exactly
    // as passed.
    qInfo().noquote() << text;
}

// Turns a zoom multiple into a whole number, rounding toward zero and clamping to the qint64
// range. Casting an out-of-range or NaN double to an integer is undefined behaviour, so every such
// case is caught before the cast. Examples: 2.9 gives 2, -2.9 gives -2, NaN gives 0, 1e20 gives
// the qint64 maximum and -infinity gives the minimum.
qint64 truncatedMultiple(double multiple)
{
    // NaN compares false against both bounds below, so without this test it would reach the cast.
    if (std::isnan(multiple))
        return 0;
    const double t = std::trunc(multiple);
    // This literal rounds to exactly 2^63 as a double, which is one past the largest qint64. Any t
    // at or above it is out of range, and the largest double below it converts exactly.
    if (t >= 9223372036854775807.0)
        return std::numeric_limits<qint64>::max();
    // -2^63 is exactly representable and equals the qint64 minimum. Only values below it need
    // clamping, and returning min for the equal case gives the same result as the cast.
    if (t <= -9223372036854775808.0)
        return std::numeric_limits<qint64>::min();
    // t is now whole and strictly inside the range, so the conversion is exact.
    return static_cast<qint64>(t);
}

// A camera control operation the device cannot take: nothing is sent and no
// callback is called (a user's request says so: QOVADeviceRequests).
void logNotRouted(const char *operation, const char *why)
{
    // Logged at INFO under the UVC category. The caller returns right after, so the operation's
    // success and failure blocks are dropped without being called.
    QOVA_LOG(INFO, UVC, "Camera operation %s not routed: %s", operation, why);
}

} // namespace

// The model reference is taken by value and moved in, so the caller's copy is not touched further.
QOVABaseUSBDevice::QOVABaseUSBDevice(QOVADeviceModelRef model) : m_model(std::move(model)) {}

QOVABaseUSBDevice::~QOVABaseUSBDevice() = default;

QOVADeviceModelRef QOVABaseUSBDevice::model() const
{
    // The lock makes a read that races with setModel on another thread see either the old or the
    // new reference whole, never a half-written one.
    std::lock_guard<std::mutex> lock(m_modelMutex);
    // Returned by value, so the caller keeps its own reference even if setModel replaces the
    // member right after the lock is released.
    return m_model;
}

void QOVABaseUSBDevice::setModel(QOVADeviceModelRef model)
{
    std::lock_guard<std::mutex> lock(m_modelMutex);
    // The old reference is released while the lock is still held; a concurrent model() call waits
    // until the swap is done.
    m_model = std::move(model);
}

// Must be called on the fully constructed object: dynamic_cast finds a protocol only if the
// object's dynamic type derives from it. Each pointer is null when the device has no such side,
// and every routing method below checks for that.
void QOVABaseUSBDevice::setDeviceSubClassDelegate()
{
    m_subConfirmDFUObject = dynamic_cast<QOVADFUProtocol *>(this);
    m_subProtocolHIDObject = dynamic_cast<QOVAHIDProtocol *>(this);
    m_subProtocolUVCObject = dynamic_cast<QOVAUVCProtocol *>(this);
}

// The common path for HID requests: first the device must have a HID side, then that side must
// report a builder for this request. Only then is the request sent with its arguments and
// callbacks.
void QOVABaseUSBDevice::forwardHID(QOVARequest request, QOVARequestArguments arguments,
                                   QOVARequestBlocks blocks)
{
    QOVAHIDProtocol *hid = m_subProtocolHIDObject;
    // implementsRequest_HID is asked only when hid is non-null, thanks to the short-circuit, so a
    // device without HID never dereferences the pointer.
    if (!hid || !hid->implementsRequest_HID(request)) {
        // Not routed: nothing is sent and no callback is called (a user's
        // request says so: QOVADeviceRequests).
        QOVA_LOG(INFO, HID, "Request %s not routed: %s", QOVARequestCatalogue::row(request).url,
                 hid ? "the device's family has no builder for it" : "the device has no HID protocol");
        // Returning here drops the blocks unused, so a caller waiting on a callback gets none and
        // has to learn of the refusal another way.
        return;
    }
    hid->sendRequest_HID(request, arguments, blocks);
}

// Reads carry no arguments. Their result arrives through the completion block, which receives the
// reply, while failure receives the reason.
void QOVABaseUSBDevice::forwardGet(QOVARequest request, QOVACompletionBlock success,
                                   QOVAFailureBlock failure)
{
    // A caller asking while the same read is out hears that one's reply,
    // in its own time: the channel joins them (QOVAPendingRequests).
    QOVARequestBlocks blocks;
    blocks.completion = std::move(success);
    blocks.failure = std::move(failure);
    // An empty argument set is passed, so any parameters a read needs must already be part of the
    // request's definition.
    forwardHID(request, {}, std::move(blocks));
}

// Unlike forwardHID, this skips the implementsRequest_HID check and sends whenever a HID side
// exists. The device-info read and the network status read and write use it.
void QOVABaseUSBDevice::sendBuiltHere(QOVARequest request, QOVARequestArguments arguments,
                                      QOVARequestBlocks blocks)
{
    // With no HID side it only logs. As in forwardHID, no block is called.
    if (QOVAHIDProtocol *hid = m_subProtocolHIDObject)
        hid->sendRequest_HID(request, arguments, blocks);
    else
        QOVA_LOG(INFO, HID, "Request %s not routed: %s", QOVARequestCatalogue::row(request).url,
                 "the device has no HID protocol");
}

// Writes pass their parameters as a QVariantList whose order is the order the request's builder
// reads them in. For example, the five-value general write sends deviceName, countryRegion,
// ntpMode, ntpServer and cameraVividMode at indexes 0 to 4.
void QOVABaseUSBDevice::forwardPut(QOVARequest request, QVariantList values, QOVASuccessBlock success,
                                   QOVAFailureBlock failure)
{
    QOVARequestArguments arguments;
    arguments.values = std::move(values);
    QOVARequestBlocks blocks;
    blocks.success = std::move(success);
    blocks.failure = std::move(failure);
    forwardHID(request, std::move(arguments), std::move(blocks));
}

// --- firmware ---

void QOVABaseUSBDevice::upgradeDeviceFirmware(const QString &path, QOVAProgressBlock progress,
                                              QOVASuccessBlock success, QOVAUpgradeFailedBlock failed,
                                              QOVAUpgradeStatusBlock status)
{
    // Without a DFU side the upgrade is dropped without a log line, and none of the progress,
    // success, failed or status blocks is called.
    if (!m_subConfirmDFUObject)
        return;
    // All four blocks move to the DFU side, which alone reports progress, status and the end of
    // the upgrade.
    m_subConfirmDFUObject->deviceFirmwareUpdategrade_DFU(path, std::move(progress), std::move(success),
                                                         std::move(failed), std::move(status));
}

// --- general, Bluetooth, Wi-Fi ---

void QOVABaseUSBDevice::getUSBDeviceGeneralInformationWithBlock(QOVACompletionBlock success,
                                                                QOVAFailureBlock failure)
{
    QOVA_LOG(INFO, HID, "Get Orbrin GeneralInformation");
    forwardGet(R::GeneralGet, std::move(success), std::move(failure));
}

void QOVABaseUSBDevice::setUSBDeviceGeneralInformationWithBlock(
    const QString &deviceName, const QString &countryRegion, const QString &ntpMode,
    const QString &ntpServer, bool cameraVividMode, QOVASuccessBlock success, QOVAFailureBlock failure)
{
    // This overload differs from the four-value one below by the trailing vivid-mode flag, and it
    // uses a separate request id. A family can implement one without the other, and forwardHID
    // rejects whichever it lacks.
    forwardPut(R::GeneralSetWithVividMode, {deviceName, countryRegion, ntpMode, ntpServer, cameraVividMode},
               std::move(success), std::move(failure));
}

void QOVABaseUSBDevice::setUSBDeviceGeneralInformationWithBlock(
    const QString &deviceName, const QString &countryRegion, const QString &ntpMode,
    const QString &ntpServer, QOVASuccessBlock success, QOVAFailureBlock failure)
{
    forwardPut(R::GeneralSet, {deviceName, countryRegion, ntpMode, ntpServer}, std::move(success),
               std::move(failure));
}

void QOVABaseUSBDevice::getUSBDeviceDeviceInformationWithBlock(QOVACompletionBlock success,
                                                               QOVAFailureBlock failure)
{
    QOVARequestBlocks blocks;
    blocks.completion = std::move(success);
    blocks.failure = std::move(failure);
    // The device-info read goes out on any device with a HID side, even one whose family has not
    // declared the request.
    sendBuiltHere(R::DeviceInfoGet, {}, std::move(blocks));
}

void QOVABaseUSBDevice::getUSBBloothInformationwithBlock(QOVACompletionBlock success,
                                                         QOVAFailureBlock failure)
{
    forwardGet(R::BluetoothGet, std::move(success), std::move(failure));
}

void QOVABaseUSBDevice::setUSBDeviceBloothEnable(bool enable, bool autoPairEnable, bool bleEnable,
                                                 QOVASuccessBlock success, QOVAFailureBlock failure)
{
    // Three flags in fixed order: Bluetooth on, auto-pair, then BLE.
    forwardPut(R::BluetoothSet, {enable, autoPairEnable, bleEnable}, std::move(success), std::move(failure));
}

void QOVABaseUSBDevice::setUSBDeviceBlueAutoPair(QOVASuccessBlock success, QOVAFailureBlock failure)
{
    // An empty value list: the request itself is the action.
    forwardPut(R::BluetoothPair, {}, std::move(success), std::move(failure));
}

void QOVABaseUSBDevice::setUSBDeviceWifiEnable(bool enable, QOVASuccessBlock success,
                                               QOVAFailureBlock failure)
{
    forwardPut(R::WifiEnable, {enable}, std::move(success), std::move(failure));
}

void QOVABaseUSBDevice::getUSBWifiStatusWithBlock(QOVACompletionBlock success, QOVAFailureBlock failure)
{
    forwardGet(R::WifiStatusGet, std::move(success), std::move(failure));
}

void QOVABaseUSBDevice::getUSBWifiInformationListWithBlock(QOVACompletionBlock success,
                                                           QOVAFailureBlock failure)
{
    forwardGet(R::WifiListGet, std::move(success), std::move(failure));
}

void QOVABaseUSBDevice::getUSBWifiConnetcedWithBlock(QOVACompletionBlock success, QOVAFailureBlock failure)
{
    forwardGet(R::WifiSavedGet, std::move(success), std::move(failure));
}

void QOVABaseUSBDevice::connectDeviceSpecficWifi(const QJsonObject &wifiParams, QOVASuccessBlock success,
                                                 QOVAFailureBlock failure)
{
    // The families put the join parameters in different places; each family
    // has exactly one of the two connect requests.
    QOVAHIDProtocol *hid = m_subProtocolHIDObject;
    // A family that implements the network-style connect gets it. Every other family falls back to
    // the plain connect, which forwardHID will still refuse and log if the family lacks that one
    // too.
    const R request = hid && hid->implementsRequest_HID(R::WifiConnectNetwork) ? R::WifiConnectNetwork
                                                                               : R::WifiConnect;
    // The whole JSON object travels as the single value; each family's builder decides where its
    // fields go.
    forwardPut(request, {wifiParams}, std::move(success), std::move(failure));
}

void QOVABaseUSBDevice::disconnectDeviceSpecficWifi(const QJsonObject &params, QOVASuccessBlock success,
                                                    QOVAFailureBlock failure)
{
    forwardPut(R::WifiDisconnect, {params}, std::move(success), std::move(failure));
}

void QOVABaseUSBDevice::setDeviceWifiSecurityType(const QJsonObject &wifiParams, QOVASuccessBlock success,
                                                  QOVAFailureBlock failure)
{
    forwardPut(R::WifiSecurityTypeSet, {wifiParams}, std::move(success), std::move(failure));
}

// --- files and logs ---

void QOVABaseUSBDevice::getUSBDeviceConfigFile(QOVACompletionBlock success, QOVAFailureBlock failure)
{
    forwardGet(R::ConfigFileGet, std::move(success), std::move(failure));
}

void QOVABaseUSBDevice::setUSBDeviceConfigFileWithFilePath(const QString &filePath,
                                                           QOVASuccessBlock success,
                                                           QOVAFailureBlock failure)
{
    QOVARequestArguments arguments;
    // The upload's source is passed as a file path, not as values, so the HID side reads the file
    // itself.
    arguments.filePath = filePath;
    QOVARequestBlocks blocks;
    blocks.success = std::move(success);
    blocks.failure = std::move(failure);
    forwardHID(R::ConfigFilePut, std::move(arguments), std::move(blocks));
}

void QOVABaseUSBDevice::getUSBDeviceLog(QOVACompletionBlock success, QOVAFailureBlock failure)
{
    forwardGet(R::SystemLogGet, std::move(success), std::move(failure));
}

void QOVABaseUSBDevice::getUSBDeviceCoredumpLog(QOVACompletionBlock success, QOVAFailureBlock failure)
{
    forwardGet(R::CoredumpLogGet, std::move(success), std::move(failure));
}

// The first parameter is accepted but ignored; only the file path reaches the request.
void QOVABaseUSBDevice::usbUSBRemoteControlUpdate(const QString &, const QString &filePath,
                                                  QOVAProgressBlock progress, QOVASuccessBlock success,
                                                  QOVAFailureBlock failed)
{
    QOVARequestArguments arguments;
    arguments.filePath = filePath;
    QOVARequestBlocks blocks;
    // The progress block is the only one set here besides success and failure, so the upgrade can
    // report how far the transfer has got.
    blocks.progress = std::move(progress);
    blocks.success = std::move(success);
    blocks.failure = std::move(failed);
    forwardHID(R::RemoteControlUpgrade, std::move(arguments), std::move(blocks));
}

// --- provisioning, maintenance, administration ---

void QOVABaseUSBDevice::setUSBDeviceProvisionInformation(const QString &serverUrl, const QString &name,
                                                         const QString &password, const QString &mode,
                                                         const QString &type, QOVASuccessBlock success,
                                                         QOVAFailureBlock failure)
{
    // Five strings, in the order serverUrl, name, password, mode and type, as the provisioning
    // builder expects them.
    forwardPut(R::ProvisionServerSet, {serverUrl, name, password, mode, type}, std::move(success),
               std::move(failure));
}

void QOVABaseUSBDevice::getUSBDeviceProvisionServerInformation(QOVACompletionBlock success,
                                                               QOVAFailureBlock failure)
{
    forwardGet(R::ProvisionServerGet, std::move(success), std::move(failure));
}

void QOVABaseUSBDevice::setUSBDeviceDhcpOption(const QVariant &option, QOVASuccessBlock success,
                                               QOVAFailureBlock failure)
{
    // The option is forwarded as a QVariant as given, so its type is whatever the caller supplies.
    forwardPut(R::DhcpOptionSet, {option}, std::move(success), std::move(failure));
}

void QOVABaseUSBDevice::sendUSBDeviceOpsCmd(const QString &action, QOVASuccessBlock success,
                                            QOVAFailureBlock failure)
{
    forwardPut(R::Ops, {action}, std::move(success), std::move(failure));
}

void QOVABaseUSBDevice::loginUSBDeviceAdmin(const QString &password, QOVASuccessBlock success,
                                            QOVAFailureBlock failure)
{
    // The password travels as the request's only value.
    forwardPut(R::AdminLogin, {password}, std::move(success), std::move(failure));
}

void QOVABaseUSBDevice::modifyAdminPassword(const QString &oldPassword, const QString &newPassword,
                                            QOVASuccessBlock success, QOVAFailureBlock failure)
{
    // Old password first, new second.
    forwardPut(R::AdminPasswordChange, {oldPassword, newPassword}, std::move(success), std::move(failure));
}

void QOVABaseUSBDevice::setSimpePasswordWithStatus(bool enable, QOVASuccessBlock success,
                                                   QOVAFailureBlock failure)
{
    forwardPut(R::SimplePasswordSet, {enable}, std::move(success), std::move(failure));
}

void QOVABaseUSBDevice::getSimplePasswordStatus(QOVACompletionBlock success, QOVAFailureBlock failure)
{
    forwardGet(R::SimplePasswordGet, std::move(success), std::move(failure));
}

void QOVABaseUSBDevice::getUSBDevicePasswordEnableModel(QOVACompletionBlock success,
                                                        QOVAFailureBlock failure)
{
    forwardGet(R::PasswordEnableGet, std::move(success), std::move(failure));
}

void QOVABaseUSBDevice::getUSBDeviceOob(QOVACompletionBlock success, QOVAFailureBlock failure)
{
    forwardGet(R::OobGet, std::move(success), std::move(failure));
}

void QOVABaseUSBDevice::cancelUSBRequset(QOVACompletionBlock success, QOVAFailureBlock failure)
{
    // The cancel is sent like a read, so its result comes back through the completion block.
    forwardGet(R::Cancel, std::move(success), std::move(failure));
}

void QOVABaseUSBDevice::syncDesktopTimeToOrbrin(qint64 time, const QString &timeZone,
                                                QOVASuccessBlock success, QOVAFailureBlock failure)
{
    // The time value and the zone name are sent together, in that order.
    forwardPut(R::TimeSync, {time, timeZone}, std::move(success), std::move(failure));
}

// --- audio ---

void QOVABaseUSBDevice::setUSBAudioSetting(bool noiseBlocker, bool acousticBeam, bool stereo, bool bass,
                                           QOVASuccessBlock success, QOVAFailureBlock failure)
{
    forwardPut(R::AudioSet, {noiseBlocker, acousticBeam, stereo, bass}, std::move(success),
               std::move(failure));
}

void QOVABaseUSBDevice::setUSBAudioOrbrinSetting(bool noiseBlocker, const QString &acousticBeam,
                                                 bool stereo, bool bass, QOVASuccessBlock success,
                                                 QOVAFailureBlock failure)
{
    // Matches the plain audio write except that acousticBeam is a string rather than a flag, and
    // it uses its own request id.
    forwardPut(R::AudioOrbrinSet, {noiseBlocker, acousticBeam, stereo, bass}, std::move(success),
               std::move(failure));
}

void QOVABaseUSBDevice::getUSBAudioSetting(QOVACompletionBlock success, QOVAFailureBlock failure)
{
    forwardGet(R::AudioGet, std::move(success), std::move(failure));
}

void QOVABaseUSBDevice::getUSBAudioOrbrinSetting(QOVACompletionBlock success, QOVAFailureBlock failure)
{
    forwardGet(R::AudioOrbrinGet, std::move(success), std::move(failure));
}

void QOVABaseUSBDevice::requestUSBDiagnosticRecord(bool start, QOVAVoidBlock notification,
                                                   QOVACompletionBlock success, QOVAFailureBlock failure)
{
    QOVARequestArguments arguments;
    // The start or stop flag travels in the url slot of the arguments, not in values.
    arguments.url = start;
    QOVARequestBlocks blocks;
    // The notification block is set only for the diagnostic record, next to completion and
    // failure, so the HID side can signal the recording without ending the request.
    blocks.notification = std::move(notification);
    blocks.completion = std::move(success);
    blocks.failure = std::move(failure);
    forwardHID(R::AudioDiagnosticRecord, std::move(arguments), std::move(blocks));
}

void QOVABaseUSBDevice::setUSBDeviceIntergratedMicrophones(bool enable, QOVASuccessBlock success,
                                                           QOVAFailureBlock failure)
{
    forwardPut(R::MicrophonesSet, {enable}, std::move(success), std::move(failure));
}

void QOVABaseUSBDevice::setUSBDeviceSetAudioStereo(bool stereo, QOVASuccessBlock success,
                                                   QOVAFailureBlock failure)
{
    forwardPut(R::AudioStereoSet, {stereo}, std::move(success), std::move(failure));
}

void QOVABaseUSBDevice::getUSBDeviceAudioStereo(QOVACompletionBlock success, QOVAFailureBlock failure)
{
    forwardGet(R::AudioStereoGet, std::move(success), std::move(failure));
}

// --- camera requests over HID ---

void QOVABaseUSBDevice::getUSBConversationMode(QOVACompletionBlock success, QOVAFailureBlock failure)
{
    forwardGet(R::ConversationGet, std::move(success), std::move(failure));
}

void QOVABaseUSBDevice::setUSBConversationMode(bool enable, QOVASuccessBlock success,
                                               QOVAFailureBlock failure)
{
    forwardPut(R::ConversationSet, {enable}, std::move(success), std::move(failure));
}

void QOVABaseUSBDevice::getUSBLectureMode(QOVACompletionBlock success, QOVAFailureBlock failure)
{
    forwardGet(R::LectureGet, std::move(success), std::move(failure));
}

void QOVABaseUSBDevice::setUSBLectureMode(bool enable, QOVASuccessBlock success, QOVAFailureBlock failure)
{
    forwardPut(R::LectureSet, {enable}, std::move(success), std::move(failure));
}

void QOVABaseUSBDevice::getUSBDeviceTrackingFrame(QOVACompletionBlock success, QOVAFailureBlock failure)
{
    forwardGet(R::TrackingFrameGet, std::move(success), std::move(failure));
}

void QOVABaseUSBDevice::setUSBDeviceTrackingFrame(const QString &zoomLevel, QOVASuccessBlock success,
                                                  QOVAFailureBlock failure)
{
    // The zoom level is sent as the given string, unchecked here.
    forwardPut(R::TrackingFrameSet, {zoomLevel}, std::move(success), std::move(failure));
}

void QOVABaseUSBDevice::setUSBDeviceSmoothTracking(bool enable, QOVASuccessBlock success,
                                                   QOVAFailureBlock failure)
{
    forwardPut(R::SmoothTrackingSet, {enable}, std::move(success), std::move(failure));
}

void QOVABaseUSBDevice::getUSBDeviceSmoothTracking(QOVACompletionBlock success, QOVAFailureBlock failure)
{
    forwardGet(R::SmoothTrackingGet, std::move(success), std::move(failure));
}

void QOVABaseUSBDevice::setUSBDeviceCameraPreset(quint64 preset, const QString &action,
                                                 QOVASuccessBlock success, QOVAFailureBlock failure)
{
    QOVARequestArguments arguments;
    // The preset number goes in the url slot, wrapped as a QVariant, and the action string goes as
    // the only value.
    arguments.url = QVariant::fromValue(preset);
    arguments.values = {action};
    QOVARequestBlocks blocks;
    blocks.success = std::move(success);
    blocks.failure = std::move(failure);
    forwardHID(R::CameraPreset, std::move(arguments), std::move(blocks));
}

void QOVABaseUSBDevice::setUSBDeviceAutoTracking(bool groupFraming, bool talkerTracking,
                                                 const QString &trackingSpeed, const QString &framingSize,
                                                 QOVASuccessBlock success, QOVAFailureBlock failure)
{
    // Two flags, then the speed and the framing size as strings, in that order.
    forwardPut(R::AutoTrackingSet, {groupFraming, talkerTracking, trackingSpeed, framingSize},
               std::move(success), std::move(failure));
}

void QOVABaseUSBDevice::getUSBDeviceAutoTracking(QOVACompletionBlock success, QOVAFailureBlock failure)
{
    forwardGet(R::AutoTrackingGet, std::move(success), std::move(failure));
}

void QOVABaseUSBDevice::setUSBDeviceOsd(bool enable, QOVASuccessBlock success, QOVAFailureBlock failure)
{
    forwardPut(R::OsdSet, {enable}, std::move(success), std::move(failure));
}

void QOVABaseUSBDevice::getUSBDeviceOsd(QOVACompletionBlock success, QOVAFailureBlock failure)
{
    forwardGet(R::OsdGet, std::move(success), std::move(failure));
}

void QOVABaseUSBDevice::getUSBDeviceCameraExtensionFeature(QOVACompletionBlock success,
                                                           QOVAFailureBlock failure)
{
    forwardGet(R::CameraExtensionGet, std::move(success), std::move(failure));
}

void QOVABaseUSBDevice::setUSBDeviceCameraExtensionFeature(bool skinEnhancement, bool wdr,
                                                           bool participantCount,
                                                           QOVASuccessBlock success,
                                                           QOVAFailureBlock failure)
{
    forwardPut(R::CameraExtensionSet, {skinEnhancement, wdr, participantCount}, std::move(success),
               std::move(failure));
}

// --- network ---

void QOVABaseUSBDevice::getUSBNetworkConnectionInformation(QOVACompletionBlock success,
                                                           QOVAFailureBlock failure)
{
    QOVARequestBlocks blocks;
    blocks.completion = std::move(success);
    blocks.failure = std::move(failure);
    // Sent without the per-family request check, like the device-info read.
    sendBuiltHere(R::NetworkStatusGet, {}, std::move(blocks));
}

void QOVABaseUSBDevice::connectUSBNetwork(const QJsonObject &settings, QOVASuccessBlock success,
                                          QOVAFailureBlock failure)
{
    QOVARequestArguments arguments;
    // The settings go as a JSON body rather than as a value list. The write uses sendBuiltHere, so
    // it goes out on any device with a HID side.
    arguments.body = settings;
    QOVARequestBlocks blocks;
    blocks.success = std::move(success);
    blocks.failure = std::move(failure);
    sendBuiltHere(R::NetworkSet, std::move(arguments), std::move(blocks));
}

void QOVABaseUSBDevice::enableVaskoNetwork(const QJsonObject &params, QOVASuccessBlock success,
                                           QOVAFailureBlock failure)
{
    QOVARequestArguments arguments;
    arguments.body = params;
    QOVARequestBlocks blocks;
    blocks.success = std::move(success);
    blocks.failure = std::move(failure);
    // Unlike the network write above, enabling goes through forwardHID, so a family without this
    // request only logs it.
    forwardHID(R::NetworkEnable, std::move(arguments), std::move(blocks));
}

void QOVABaseUSBDevice::getUSBDeviceMiscellaneousStatus(QOVACompletionBlock success,
                                                        QOVAFailureBlock failure)
{
    forwardGet(R::MiscellaneousGet, std::move(success), std::move(failure));
}

void QOVABaseUSBDevice::setUSBDeviceMiscellaneousStatus(bool powerInjector, bool compatibleMode,
                                                        QOVASuccessBlock success, QOVAFailureBlock failure)
{
    // powerInjector first, compatibleMode second.
    forwardPut(R::MiscellaneousSet, {powerInjector, compatibleMode}, std::move(success), std::move(failure));
}

// --- certificates ---

void QOVABaseUSBDevice::setUSBCSRInfoProvision(const QJsonObject &csrParams, QOVASuccessBlock success,
                                               QOVAFailureBlock failure)
{
    QOVARequestArguments arguments;
    // The CSR parameters are sent as a JSON body, like the network writes.
    arguments.body = csrParams;
    QOVARequestBlocks blocks;
    blocks.success = std::move(success);
    blocks.failure = std::move(failure);
    forwardHID(R::CsrInfoSet, std::move(arguments), std::move(blocks));
}

void QOVABaseUSBDevice::getUSBDeviceCsrProvisionFile(QOVACompletionBlock success, QOVAFailureBlock failure)
{
    forwardGet(R::CsrFileGet, std::move(success), std::move(failure));
}

void QOVABaseUSBDevice::putUSBDeviceCertificateWithFilePath(const QString &filePath, const QString &typeUrl,
                                                            QOVASuccessBlock success,
                                                            QOVAFailureBlock failure)
{
    QOVARequestArguments arguments;
    // The certificate type travels in the url slot and the file path in filePath; there is no
    // value list.
    arguments.url = typeUrl;
    arguments.filePath = filePath;
    QOVARequestBlocks blocks;
    blocks.success = std::move(success);
    blocks.failure = std::move(failure);
    forwardHID(R::CertificatePut, std::move(arguments), std::move(blocks));
}

void QOVABaseUSBDevice::deleteUSBDeviceCaCertificate(const QString &caType, QOVASuccessBlock success,
                                                     QOVAFailureBlock failure)
{
    forwardPut(R::CaDelete, {caType}, std::move(success), std::move(failure));
}

void QOVABaseUSBDevice::getInstalledCertificateinfo(QOVACompletionBlock success, QOVAFailureBlock failure)
{
    forwardGet(R::CertInfoGet, std::move(success), std::move(failure));
}

void QOVABaseUSBDevice::getValidateCertificateinfo(QOVACompletionBlock success, QOVAFailureBlock failure)
{
    forwardGet(R::ServerValidationGet, std::move(success), std::move(failure));
}

void QOVABaseUSBDevice::getInstalledCertificateDetailInfo(const QString &url, QOVACompletionBlock success,
                                                          QOVAFailureBlock failure)
{
    QOVARequestArguments arguments;
    // The url names which installed certificate's detail to read.
    arguments.url = url;
    QOVARequestBlocks blocks;
    blocks.completion = std::move(success);
    blocks.failure = std::move(failure);
    forwardHID(R::CertDetailGet, std::move(arguments), std::move(blocks));
}

void QOVABaseUSBDevice::setUSBDeviceCertificatePassword(const QString &password, QOVASuccessBlock success,
                                                        QOVAFailureBlock failure)
{
    forwardPut(R::CertPasswordSet, {password}, std::move(success), std::move(failure));
}

void QOVABaseUSBDevice::setUSBDeviceCertificateServerValidate(bool enable, QOVASuccessBlock success,
                                                              QOVAFailureBlock failure)
{
    forwardPut(R::ServerValidationSet, {enable}, std::move(success), std::move(failure));
}

// --- camera controls (UVC) ---

void QOVABaseUSBDevice::setZoomAbs(bool zoomIn, QOVASuccessBlock success, QOVAFailureBlock failure)
{
    // Only the camera operations that call consoleLine leave a line on the console; the
    // multiple-based zoom below does not.
    consoleLine("QOVABaseUSBDevice::setZoomAbs");
    QOVAUVCProtocol *uvc = m_subProtocolUVCObject;
    // Same two-step test as for HID: the UVC side must exist, and it must implement this
    // operation. Otherwise the call is logged and both blocks are dropped.
    if (!uvc || !uvc->implementsUVC(UVC::SetZoomAbs)) {
        logNotRouted("SetZoomAbs", "the device has no camera control protocol for it");
        return;
    }
    uvc->setZoomAbs_UVC(zoomIn, std::move(success), std::move(failure));
}

void QOVABaseUSBDevice::setZoomAbs(bool zoomIn, double multiple, QOVASuccessBlock success,
                                   QOVAFailureBlock failure)
{
    QOVAUVCProtocol *uvc = m_subProtocolUVCObject;
    if (!uvc || !uvc->implementsUVC(UVC::SetZoomAbsWithMultiple)) {
        logNotRouted("SetZoomAbsWithMultiple", "the device has no camera control protocol for it");
        return;
    }
    // The multiple is cut to a whole number before it is sent; for example, 2.7 becomes 2 and NaN
    // becomes 0.
    uvc->setZoomAbs_UVC(zoomIn, truncatedMultiple(multiple), std::move(success), std::move(failure));
}

void QOVABaseUSBDevice::setPanTiltAbs(bool pan, bool direct, QOVASuccessBlock success,
                                      QOVAFailureBlock failure)
{
    consoleLine("QOVABaseUSBDevice::setPanTiltAbs");
    QOVAUVCProtocol *uvc = m_subProtocolUVCObject;
    if (!uvc || !uvc->implementsUVC(UVC::SetPanTiltAbs)) {
        logNotRouted("SetPanTiltAbs", "the device has no camera control protocol for it");
        return;
    }
    uvc->setPanTiltAbs_UVC(pan, direct, std::move(success), std::move(failure));
}

void QOVABaseUSBDevice::setPanTiltAbs(bool pan, bool direct, double multiple, QOVASuccessBlock success,
                                      QOVAFailureBlock failure)
{
    consoleLine("QOVABaseUSBDevice::setPanTiltAbs");
    QOVAUVCProtocol *uvc = m_subProtocolUVCObject;
    if (!uvc || !uvc->implementsUVC(UVC::SetPanTiltAbsWithMultiple)) {
        logNotRouted("SetPanTiltAbsWithMultiple", "the device has no camera control protocol for it");
        return;
    }
    // Unlike the zoom overload, the pan/tilt multiple is passed on as a double, not truncated.
    uvc->setPanTiltAbs_UVC(pan, direct, multiple, std::move(success), std::move(failure));
}

void QOVABaseUSBDevice::getCameraSettingDataWithModel(const QOVACameraSettingModelRef &model,
                                                      QOVASuccessBlock success, QOVAFailureBlock failure)
{
    consoleLine("QOVABaseUSBDevice::getCameraSettingDataWithModel");
    QOVAUVCProtocol *uvc = m_subProtocolUVCObject;
    if (!uvc || !uvc->implementsUVC(UVC::GetCameraSettingData)) {
        logNotRouted("GetCameraSettingData", "the device has no camera control protocol for it");
        return;
    }
    // The model is handed on by reference, and success reports when the read has been carried out.
    uvc->getCameraSettingDataWithModel_UVC(model, std::move(success), std::move(failure));
}

void QOVABaseUSBDevice::setCameraSettingDataWithModel(const QOVACameraSettingModelRef &model, bool isReset,
                                                      QOVASuccessBlock success, QOVAFailureBlock failure)
{
    consoleLine("QOVABaseUSBDevice::setCameraSettingDataWithModel");
    QOVAUVCProtocol *uvc = m_subProtocolUVCObject;
    if (!uvc || !uvc->implementsUVC(UVC::SetCameraSettingData)) {
        logNotRouted("SetCameraSettingData", "the device has no camera control protocol for it");
        return;
    }
    // isReset is passed through unchanged alongside the model; what it changes is decided by the
    // UVC side.
    uvc->setCameraSettingDataWithModel_UVC(model, isReset, std::move(success), std::move(failure));
}

void QOVABaseUSBDevice::updateUVCControls()
{
    QOVAUVCProtocol *uvc = m_subProtocolUVCObject;
    // No callbacks and no log: on a device without this UVC operation the call does nothing.
    if (uvc && uvc->implementsUVC(UVC::UpdateUVCControls))
        uvc->updateUVCControls_UVC();
}
