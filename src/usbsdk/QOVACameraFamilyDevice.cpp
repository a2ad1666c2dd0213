/*
 * Adapts a camera-family device to the base device's protocol slots: the constructor records
 * whether pan/tilt with a multiple is supported, setUpUSBDeviceInterface opens the HID and camera
 * control interfaces from the current model, and each camera operation is passed on to the camera
 * interface. Until that interface exists, a camera operation only logs and returns, and calls
 * neither of its callbacks. Firmware updates go to the shared upgrade manager instead.
 */
#include "QOVACameraFamilyDevice.h"

#include "log/log.h"

namespace {

// No camera control interface could be opened on the device: nothing is
// sent and no callback is called (a user's request says so:
// QOVADeviceRequests).
bool noInterface(const void *interface, const char *operation)
{
    // A non-null interface returns false, so the caller goes on and sends. A null one logs the
    // operation and returns true, and the caller returns without calling success or failure.
    if (interface)
        return false;
    QOVA_LOG(INFO, UVC, "Camera operation %s not routed: %s", operation, "the device has no camera control interface");
    return true;
}

} // namespace

// panTiltWithMultiple decides two things: whether implementsUVC reports the multiple pan/tilt
// operation, and whether that call reaches the camera interface.
QOVACameraFamilyDevice::QOVACameraFamilyDevice(QOVADeviceModelRef model, bool panTiltWithMultiple)
    : QOVABaseUSBDevice(std::move(model)), m_panTiltWithMultiple(panTiltWithMultiple)
{
}

QOVACameraFamilyDevice::~QOVACameraFamilyDevice() = default;

void QOVACameraFamilyDevice::setUpUSBDeviceInterface()
{
    // The model is read once, so both interfaces are built from the same model even if setModel
    // replaces it meanwhile.
    const QOVADeviceModelRef current = model();
    // Without an HID device there is nothing to send requests to.
    if (current->deviceRef())
        m_hidInterface = std::make_shared<QOVAUSBDeviceHIDInterface>(current->interface(),
                                                                     current->deviceRef());
    // The camera interface needs only the interface, not the HID device, so a device can end up
    // with one of the two interfaces and not the other.
    if (current->interface())
        m_uvcInterface = QOVAUSBDeviceUVCInterface::initWithDeviceInterface(current->interface());
}

void QOVACameraFamilyDevice::deviceFirmwareUpdategrade_DFU(const QString &path,
                                                           QOVAProgressBlock progress,
                                                           QOVASuccessBlock success,
                                                           QOVAUpgradeFailedBlock failed,
                                                           QOVAUpgradeStatusBlock status)
{
    // The upgrade runs on the model current at call time. The manager reports progress, status and
    // the result through the callbacks it is given.
    QOVAUpgradeManager::sharedUpgradeManager()->upgradeDevice(model(), path, std::move(progress),
                                                              std::move(success), std::move(failed),
                                                              std::move(status));
}

bool QOVACameraFamilyDevice::implementsUVC(Operation operation) const
{
    // With the flag false, only SetPanTiltAbsWithMultiple gives false and every other operation
    // gives true. With it true, every operation gives true.
    return m_panTiltWithMultiple || operation != Operation::SetPanTiltAbsWithMultiple;
}

void QOVACameraFamilyDevice::setZoomAbs_UVC(bool zoomIn, QOVASuccessBlock success,
                                            QOVAFailureBlock failure)
{
    if (noInterface(m_uvcInterface.get(), "SetZoomAbs"))
        return;
    m_uvcInterface->setZoomAbs(zoomIn, std::move(success), std::move(failure));
}

void QOVACameraFamilyDevice::setZoomAbs_UVC(bool zoomIn, qint64 multiple, QOVASuccessBlock success,
                                            QOVAFailureBlock failure)
{
    if (noInterface(m_uvcInterface.get(), "SetZoomAbsWithMultiple"))
        return;
    m_uvcInterface->setZoomAbs(zoomIn, multiple, std::move(success), std::move(failure));
}

void QOVACameraFamilyDevice::setPanTiltAbs_UVC(bool pan, bool direct, QOVASuccessBlock success,
                                               QOVAFailureBlock failure)
{
    if (noInterface(m_uvcInterface.get(), "SetPanTiltAbs"))
        return;
    m_uvcInterface->setPanTiltAbs(pan, direct, std::move(success), std::move(failure));
}

void QOVACameraFamilyDevice::setPanTiltAbs_UVC(bool pan, bool direct, double multiple,
                                               QOVASuccessBlock success, QOVAFailureBlock failure)
{
    // Without the flag, the call goes to QOVAUVCProtocol's own version rather than the camera
    // interface. This matches implementsUVC reporting the operation as absent.
    if (!m_panTiltWithMultiple) {
        QOVAUVCProtocol::setPanTiltAbs_UVC(pan, direct, multiple, std::move(success),
                                           std::move(failure));
        return;
    }
    if (noInterface(m_uvcInterface.get(), "SetPanTiltAbsWithMultiple"))
        return;
    m_uvcInterface->setPanTiltAbs(pan, direct, multiple, std::move(success), std::move(failure));
}

void QOVACameraFamilyDevice::getCameraSettingDataWithModel_UVC(const QOVACameraSettingModelRef &model,
                                                               QOVASuccessBlock success,
                                                               QOVAFailureBlock failure)
{
    if (noInterface(m_uvcInterface.get(), "GetCameraSettingData"))
        return;
    m_uvcInterface->getCameraSettingDataWithModel(model, std::move(success), std::move(failure));
}

void QOVACameraFamilyDevice::setCameraSettingDataWithModel_UVC(const QOVACameraSettingModelRef &model,
                                                               bool isReset,
                                                               QOVASuccessBlock success,
                                                               QOVAFailureBlock failure)
{
    if (noInterface(m_uvcInterface.get(), "SetCameraSettingData"))
        return;
    m_uvcInterface->setCameraSettingDataWithModel(model, isReset, std::move(success),
                                                      std::move(failure));
}

void QOVACameraFamilyDevice::updateUVCControls_UVC()
{
    // With no camera interface this does nothing and, unlike the other camera operations, logs
    // nothing.
    if (m_uvcInterface)
        m_uvcInterface->updateUVCControls();
}
