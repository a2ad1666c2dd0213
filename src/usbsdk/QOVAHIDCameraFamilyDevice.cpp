/*
 * Joins the camera family device to the HID request path, reading every family difference from the
 * Traits given to the constructor: the class name used in logs, the catalogue flag that decides
 * which requests are built, the preset check and the per-request log lines. Construction sets up
 * the USB interface only for a model that exists and is not in DFU mode. Requests go through the
 * catalogue to the HID channel; when there is no channel, they are logged and dropped.
 */
#include "QOVAHIDCameraFamilyDevice.h"

#include "log/log.h"

QOVAHIDCameraFamilyDevice::QOVAHIDCameraFamilyDevice(QOVADeviceModelRef model, const Traits &traits)
    : QOVACameraFamilyDevice(std::move(model), traits.panTiltWithMultiple), m_traits(traits)
{
    setDeviceSubClassDelegate();
    QOVA_LOG(INFO, HID, "Init the Device for %s", m_traits.className);
    const QOVADeviceModelRef current = this->model();
    // No interface is set up for a DFU-mode device or for a missing model.
    if (current && !current->isDfuDevice())
        setUpUSBDeviceInterface();
}

QOVAHIDCameraFamilyDevice::~QOVAHIDCameraFamilyDevice() = default;

void QOVAHIDCameraFamilyDevice::deviceFirmwareUpdategrade_DFU(const QString &path,
                                                              QOVAProgressBlock progress,
                                                              QOVASuccessBlock success,
                                                              QOVAUpgradeFailedBlock failed,
                                                              QOVAUpgradeStatusBlock status)
{
    QOVA_LOG(INFO, HID, "%s DeviceFirmwareUodateGrade", m_traits.className);
    // Logs under the family's name, then hands every argument on, unchanged, to the camera
    // family's update.
    QOVACameraFamilyDevice::deviceFirmwareUpdategrade_DFU(path, std::move(progress),
                                                          std::move(success), std::move(failed),
                                                          std::move(status));
}

bool QOVAHIDCameraFamilyDevice::implementsRequest_HID(QOVARequest request) const
{
    // True when the catalogue row's family bits and this family's flag share a bit. For example,
    // row bits 0b0110 with flag 0b0010 give 2, which is true.
    return QOVARequestCatalogue::row(request).families & m_traits.familyFlag;
}

void QOVAHIDCameraFamilyDevice::sendRequest_HID(QOVARequest request,
                                                const QOVARequestArguments &arguments,
                                                const QOVARequestBlocks &blocks)
{
    // Only the first matching log line is written; a request with no line is sent without one.
    for (const RequestLogLine &line : m_traits.requestLogLines) {
        if (line.request == request) {
            QOVA_LOG(INFO, HID, "%s", line.text);
            break;
        }
    }
    // Not routed (no such preset, no HID channel): nothing is sent and no
    // callback is called (a user's request says so: QOVADeviceRequests).
    if (request == QOVARequest::CameraPreset && !m_traits.hasPreset(arguments.url.toULongLong())) {
        // The preset number is the url argument read as an unsigned integer. A url that is not a
        // number reads as 0, and hasPreset then judges 0.
        QOVA_LOG(INFO, HID, "Request %s not routed: %s", QOVARequestCatalogue::row(request).url,
                 "the camera has no such preset");
        return;
    }
    // When there is no channel, the request is logged as not routed and none of its blocks ever
    // runs.
    if (const QOVAUSBDeviceHIDInterfaceRef &hid = hidChannel())
        QOVARequestCatalogue::send(*hid, request, arguments, blocks);
    else
        QOVA_LOG(INFO, HID, "Request %s not routed: %s", QOVARequestCatalogue::row(request).url,
                 "the device has no HID channel");
}

