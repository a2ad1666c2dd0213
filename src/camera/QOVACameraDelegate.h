#pragma once
// What the camera page asks of its owner.

#include "QOVACameraSettingModel.h"

#include <QList>

class QWidget;

class QOVACameraDelegate {
public:
    virtual ~QOVACameraDelegate() = default;
    virtual void setZoomAbs(bool zoomIn) = 0;
    virtual void setPanTiltAbs(bool isPan, bool direct) = 0;
    virtual void getCameraSettingData(const QOVACameraSettingModelRef &model) = 0;
    // The same read after a Reset's end, which was told under the device:
    // a failure leaves the control unread and adds no toast of its own.
    virtual void readCameraSettingDataAfterReset(const QOVACameraSettingModelRef &model) = 0;
    // A live move of the image settings window (not a request of the user's).
    virtual void setCameraSettingData(const QOVACameraSettingModelRef &model) = 0;
    // The window's Reset and power-line choice: the user's requests.
    virtual void resetCameraSettingData(const QList<QOVACameraSettingModelRef> &models) = 0;
    virtual void setPowerLineFrequency(const QOVACameraSettingModelRef &model) = 0;
    // The window's Reset is made: held while a reset of the device is out.
    virtual void resetControlMade(QWidget *control) = 0;
    virtual void updateUVCControls() = 0;
    virtual void setCameraPreset(quint64 index, const QString &action) = 0;
    virtual void getCameraExtensionFeature() = 0;
    virtual void setSkinEnhancement(bool enable) = 0;
    virtual void setWideDynamicRange(bool enable) = 0;
    virtual void setParticipantCount(bool enable) = 0;
    virtual void getCameraAutoTrackingStatus() = 0;
};
