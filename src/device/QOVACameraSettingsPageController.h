#pragma once
// The controller of the camera page, and its delegate: the camera's
// controls (zoom, pan and tilt, the image settings, the presets) and its
// extension features (skin enhancement, wide dynamic range, participant
// count), which are one record written over a read made just before.

#include "QOVADeviceListItem.h"
#include "QOVADevicePageController.h"
#include "camera/QOVACameraDelegate.h"

#include <QJsonObject>

class QOVACameraSettingsView;

class QOVACameraSettingsPageController : public QOVADevicePageController, public QOVACameraDelegate {
    Q_OBJECT
public:
    QOVACameraSettingsPageController(QOVADeviceInfoViewController *device, QOVACameraSettingsView *page,
                                     QOVADeviceListItemRef model);

    // QOVACameraDelegate
    void setZoomAbs(bool zoomIn) override;
    void setPanTiltAbs(bool isPan, bool direct) override;
    void getCameraSettingData(const QOVACameraSettingModelRef &model) override;
    void readCameraSettingDataAfterReset(const QOVACameraSettingModelRef &model) override;
    void setCameraSettingData(const QOVACameraSettingModelRef &model) override;
    void resetCameraSettingData(const QList<QOVACameraSettingModelRef> &models) override;
    void setPowerLineFrequency(const QOVACameraSettingModelRef &model) override;
    void resetControlMade(QWidget *control) override;
    // A camera control as a request's fields (the row writes it so).
    static QJsonObject controlFields(const QOVACameraSettingModel &control);
    void updateUVCControls() override;
    void setCameraPreset(quint64 index, const QString &action) override;
    void getCameraExtensionFeature() override;
    void setSkinEnhancement(bool enable) override;
    void setWideDynamicRange(bool enable) override;
    void setParticipantCount(bool enable) override;
    void getCameraAutoTrackingStatus() override;

protected:
    void readAgain(int read) override;

private:
    QOVACameraSettingsView *cameraPage() const;
    // The three image switches are one record: a flip writes a fresh read
    // of it with that one switch changed.
    void writeCameraExtension(const char *key, bool enable);
    // A change of one camera control that did not go through: logged, and
    // said (not again while the page's last such toast is on screen).
    QOVAFailureBlock controlFailure(const char *logPrefix);
    // A camera control's read: a failure marks it unsupported, and is said
    // (once per showing) when sayFailure.
    void readCameraSettingData(const QOVACameraSettingModelRef &model, bool sayFailure);

    QOVADeviceListItemRef m_model;
};
