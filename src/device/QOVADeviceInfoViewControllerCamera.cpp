// The device page controller's camera, tracking and on-screen display
// operations: each sends one request for the open device and pushes the
// answer into the page that asked.

#include "QOVADeviceInfoViewController.h"

#include "camera/QOVACameraSettingsView.h"
#include "camera/QOVACameraTrackingView.h"
#include "camera/QOVAOSDView.h"

#include "QOVAIOManager.h"
#include "log/log.h"
#include "models/AutoTrackingModel.h"
#include "models/CameraExtensionFeatureModel.h"
#include "models/OSDModel.h"
#include "models/SmoothTrackingModel.h"
#include "models/TrackingFrameModel.h"

#include <QDebug>
#include <QPointer>

namespace {

// The payload model of a reply, or none.
template <typename Model>
std::shared_ptr<const Model> cameraReplyModel(const QOVAReplyObject &reply)
{
    const auto *model = std::get_if<QOVAModelRef>(&reply);
    return model ? qova_model_cast<Model>(*model) : nullptr;
}

QOVAIOManager *cameraManager() { return QOVAIOManager::usbManagerShared(); }

} // namespace

// ------------------------------------------------------------- tracking

namespace {
constexpr char kTrackingPage[] = "cameraTrackingView";
constexpr char kCameraPage[] = "cameraSettingsView";

} // namespace

void QOVADeviceInfoViewController::getAutoTrackingStatus()
{
    recordReadStarted(QLatin1String(kTrackingPage), QOVACameraTrackingView::TrackingSettingsRead);
    QPointer<QOVADeviceInfoViewController> self(this);
    const QOVAFailureBlock failed = readFailure("Get auto-tracking settings failure, reason is ", kTrackingPage);
    cameraManager()->getAutoTracking(
        serialNumber(),
        [self, failed](const QOVAReplyObject &reply) {
            const auto model = cameraReplyModel<AutoTrackingModel>(reply);
            if (!model) {
                failed(QStringLiteral("the reply holds no settings"));
                return;
            }
            QOVA_LOG(INFO, UI, "Succeed to get auto-tracking settings.");
            if (!self)
                return;
            self->printLogForJsonModel(*model);
            self->recordRead(QLatin1String(kTrackingPage), model->toJSONObject(),
                             QOVACameraTrackingView::TrackingSettingsRead);
        },
        failed);
}

// The three writes of the tracking page's Save: each is one record of the
// page with what the user picked, and each is undone alone when refused.
void QOVADeviceInfoViewController::writeTrackingRecord(int read, const QJsonObject &change,
                                                       const std::function<void(const RecordWrite &,
                                                                                const QOVASuccessBlock &,
                                                                                const QOVAFailureBlock &)> &send,
                                                       const char *savedLog, const char *failedLog)
{
    const RecordWrite write = startRecordWrite(QLatin1String(kTrackingPage), read, change);
    if (!isReady(write))
        return;
    QPointer<QOVADeviceInfoViewController> self(this);
    send(
        write,
        [self, write, read, savedLog](const QString &) {
            QOVA_LOG(INFO, UI, "%s", savedLog);
            if (!self)
                return;
            self->recordSaved(write);
            auto *page = qobject_cast<QOVACameraTrackingView *>(write.page.data());
            if (page && read == QOVACameraTrackingView::TrackingSettingsRead)
                page->showNotificationWindow(true, qtTrId("NOTIFICATION_TIP_SAVE_SUCCESSED"));
        },
        [self, write, read, failedLog](const QString &reason) {
            QOVA_LOG(ERROR, UI, "%s%s", failedLog, qUtf8Printable(reason));
            // One Save writes up to three settings: their failures share
            // one toast.
            recordNotSaved(self, write, reason, [self, read] {
                if (read == QOVACameraTrackingView::SmoothTrackingRead)
                    self->getSmoothTrackingStatus();
                else if (read == QOVACameraTrackingView::MaximumZoomRead)
                    self->getMaximumZoomLevel();
                else
                    self->getAutoTrackingStatus();
            });
        });
}

void QOVADeviceInfoViewController::setAutoTrackingStatus(bool groupFraming, bool talkerTracking,
                                                         const QString &trackingSpeed, const QString &framingSize)
{
    writeTrackingRecord(
        QOVACameraTrackingView::TrackingSettingsRead,
        QJsonObject{{QStringLiteral("group_framing"), groupFraming},
                    {QStringLiteral("talker_tracking"), talkerTracking},
                    {QStringLiteral("tracking_speed"), trackingSpeed},
                    {QStringLiteral("framing_size"), framingSize}},
        [this](const RecordWrite &write, const QOVASuccessBlock &saved, const QOVAFailureBlock &failed) {
            const QJsonObject sent = write.fields();
            cameraManager()->setAutoTracking(serialNumber(), sent.value(QStringLiteral("group_framing")).toBool(),
                                             sent.value(QStringLiteral("talker_tracking")).toBool(),
                                             sent.value(QStringLiteral("tracking_speed")).toString(),
                                             sent.value(QStringLiteral("framing_size")).toString(), saved, failed);
        },
        "Succeed to set Group Framing.", "Set Group Framing failure, reason is ");
}

void QOVADeviceInfoViewController::getSmoothTrackingStatus()
{
    recordReadStarted(QLatin1String(kTrackingPage), QOVACameraTrackingView::SmoothTrackingRead);
    QPointer<QOVADeviceInfoViewController> self(this);
    const QOVAFailureBlock failed = readFailure("Request SmoothTracking Status info Failure: ", kTrackingPage,
                                                QOVACameraTrackingView::SmoothTrackingRead);
    cameraManager()->getSmoothTracking(
        serialNumber(),
        [self, failed](const QOVAReplyObject &reply) {
            const auto model = cameraReplyModel<SmoothTrackingModel>(reply);
            if (!model) {
                failed(QStringLiteral("the reply holds no state"));
                return;
            }
            QOVA_LOG(INFO, UI, "Get SmoothTracking Success!");
            if (self)
                self->recordRead(QLatin1String(kTrackingPage), model->toJSONObject(),
                                 QOVACameraTrackingView::SmoothTrackingRead);
        },
        failed);
}

void QOVADeviceInfoViewController::setSmoothTracking(bool enable)
{
    writeTrackingRecord(
        QOVACameraTrackingView::SmoothTrackingRead, QJsonObject{{QStringLiteral("smooth_transition_mode"), enable}},
        [this](const RecordWrite &write, const QOVASuccessBlock &saved, const QOVAFailureBlock &failed) {
            cameraManager()->setSmoothTracking(
                serialNumber(), write.fields().value(QStringLiteral("smooth_transition_mode")).toBool(), saved,
                failed);
        },
        "Set SmoothTracking Mode Success!", "Set SmoothTracking Status info Failure: ");
}

void QOVADeviceInfoViewController::getMaximumZoomLevel()
{
    recordReadStarted(QLatin1String(kTrackingPage), QOVACameraTrackingView::MaximumZoomRead);
    QPointer<QOVADeviceInfoViewController> self(this);
    const QOVAFailureBlock failed =
        readFailure("Get Tracking Frame info Failure: ", kTrackingPage, QOVACameraTrackingView::MaximumZoomRead);
    cameraManager()->getNumberTrackingFrame(
        serialNumber(),
        [self, failed](const QOVAReplyObject &reply) {
            const auto model = cameraReplyModel<TrackingFrameModel>(reply);
            if (!model) {
                failed(QStringLiteral("the reply holds no zoom level"));
                return;
            }
            QOVA_LOG(INFO, UI, "Get Tracking Frame Success!");
            if (self)
                self->recordRead(QLatin1String(kTrackingPage), model->toJSONObject(),
                                 QOVACameraTrackingView::MaximumZoomRead);
        },
        failed);
}

void QOVADeviceInfoViewController::setMaximumZoomLevel(const QString &level)
{
    writeTrackingRecord(
        QOVACameraTrackingView::MaximumZoomRead, QJsonObject{{QStringLiteral("zoom_level"), level.toInt()}},
        [this, level](const RecordWrite &, const QOVASuccessBlock &saved, const QOVAFailureBlock &failed) {
            cameraManager()->setNumberTrackingFrame(serialNumber(), level, saved, failed);
        },
        "Set Tracking Frame Success!", "Set Tracking Frame Failure: ");
}

// -------------------------------------------------- on-screen display

void QOVADeviceInfoViewController::osdView(QOVAOSDView *page, bool enableOSD)
{
    (void)page;
    const RecordWrite write =
        startRecordWrite(QStringLiteral("osdView"), 0, QJsonObject{{QStringLiteral("enable"), enableOSD}});
    if (!isReady(write))
        return;
    QPointer<QOVADeviceInfoViewController> self(this);
    cameraManager()->setOrbrinDeviceOsd(
        serialNumber(), enableOSD,
        [self, write](const QString &) {
            QOVA_LOG(INFO, UI, "Set osd status successfully.");
            if (self)
                self->recordSaved(write);
        },
        [self, write](const QString &reason) {
            QOVA_LOG(ERROR, UI, "Set osd status Failure, reason is %s", qUtf8Printable(reason));
            recordNotSaved(self, write, reason, [self] {
                    self->osdViewGetStatus(qobject_cast<QOVAOSDView *>(self->builtPage(QStringLiteral("osdView"))));
                });
        });
}

void QOVADeviceInfoViewController::osdViewGetStatus(QOVAOSDView *page)
{
    recordReadStarted(QStringLiteral("osdView"));
    QPointer<QOVAOSDView> target(page);
    QPointer<QOVADeviceInfoViewController> self(this);
    cameraManager()->getUSBDeviceOsd(
        serialNumber(),
        [self, target](const QOVAReplyObject &reply) {
            const auto model = cameraReplyModel<OSDModel>(reply);
            if (!model) {
                QOVA_LOG(ERROR, UI, "Get osd status Failure, reason is %s", "the reply holds no state");
                if (self)
                    self->readFailedToast(QStringLiteral("osdView"));
                return;
            }
            QOVA_LOG(INFO, UI, "Get osd status successfully.");
            if (self)
                self->printLogForJsonModel(*model);
            if (target)
                target->setOSDEnabled(model->enable);
        },
        readFailure("Get osd status Failure, reason is ", "osdView"));
}

// ---------------------------------------------------------------- camera page

namespace {
QOVACameraSettingsView *cameraPageOf(QOVADeviceInfoViewController *controller)
{
    return controller ? controller->pageAs<QOVACameraSettingsView>(QLatin1String(kCameraPage)) : nullptr;
}
} // namespace

void QOVADeviceInfoViewController::getCameraAutoTrackingStatus()
{
    QPointer<QOVADeviceInfoViewController> self(this);
    cameraManager()->getAutoTracking(
        serialNumber(),
        [self](const QOVAReplyObject &reply) {
            const auto model = cameraReplyModel<AutoTrackingModel>(reply);
            if (!model) {
                QOVA_LOG(ERROR, UI, "Get auto-tracking settings failure, reason is %s", "the reply holds no settings");
                return;
            }
            QOVA_LOG(INFO, UI, "Succeed to get auto-tracking settings.");
            if (QOVACameraSettingsView *page = cameraPageOf(self))
                page->updateWithGroupFraming(model->group_framing, model->talker_tracking);
        },
        readFailure("Get auto-tracking settings failure, reason is ", kCameraPage));
}

void QOVADeviceInfoViewController::updateUVCControls()
{
    cameraManager()->updateUVCControls(serialNumber());
}

// The pad's buttons fire as fast as they are clicked: while the camera does
// not move, one toast says so, not one per click.
void QOVADeviceInfoViewController::setZoomAbs(bool zoomIn)
{
    QOVA_LOG(INFO, UI, "QOVADeviceInfoViewController::setZoomAbs");
    auto success = [](const QString &) { qDebug("SetZoomAbs Success."); };
    const QOVAFailureBlock failure = saveFailure("setZoomAbs failure, reason is ", kCameraPage);
    if (!m_model)
        return;
    if (m_model->isOrbrin())
        cameraManager()->setZoomAbs(serialNumber(), zoomIn, success, failure);
    else if (m_model->isVasko())
        cameraManager()->setZoomAbs(serialNumber(), zoomIn, -1.0, success, failure);
}

void QOVADeviceInfoViewController::setPanTiltAbs(bool isPan, bool direct)
{
    QOVA_LOG(INFO, UI, "QOVADeviceInfoViewController::setPanTiltAbs");
    auto success = [](const QString &) { qDebug("setPanTiltAbs Success."); };
    const QOVAFailureBlock failure = saveFailure("setPanTiltAbs failure, reason is ", kCameraPage);
    if (!m_model)
        return;
    if (m_model->isOrbrin())
        cameraManager()->setPanTiltAbs(serialNumber(), isPan, direct, success, failure);
    else if (m_model->isVasko())
        cameraManager()->setPanTiltAbs(serialNumber(), isPan, direct, -1.0, success, failure);
}

void QOVADeviceInfoViewController::getCameraSettingData(const QOVACameraSettingModelRef &model)
{
    QOVA_LOG(INFO, UI, "QOVADeviceInfoViewController::getCameraSettingData");
    QPointer<QOVADeviceInfoViewController> self(this);
    cameraManager()->getCameraSettingData(
        serialNumber(), model, [](const QString &) { qDebug("getCameraSettingData Success."); },
        [self, model](const QString &reason) {
            if (model)
                model->setIsSupported(false);
            QOVA_LOG(ERROR, UI, "getCameraSettingData failure, reason is %s", qUtf8Printable(reason));
            if (self)
                self->readFailedToast(QLatin1String(kCameraPage));
        });
}

void QOVADeviceInfoViewController::setCameraSettingData(const QOVACameraSettingModelRef &model, bool isReset)
{
    QOVA_LOG(INFO, UI, "QOVADeviceInfoViewController::setCameraSettingData");
    cameraManager()->setCameraSettingData(
        serialNumber(), model, isReset, [](const QString &) { qDebug("setCameraSettingData Success."); },
        saveFailure("setCameraSettingData failure, reason is ", kCameraPage));
}

void QOVADeviceInfoViewController::setCameraPreset(quint64 index, const QString &action)
{
    QOVA_LOG(INFO, UI, "QOVADeviceInfoViewController::setCameraPreset_%d", int(index));
    cameraManager()->setCameraPreset(
        serialNumber(), index, action, [](const QString &) { qDebug("setCameraPreset Success."); },
        saveFailure("setCameraPreset failure, reason is ", kCameraPage));
}

void QOVADeviceInfoViewController::getCameraExtensionFeature()
{
    recordReadStarted(QLatin1String(kCameraPage), QOVACameraSettingsView::ExtensionFeatureRead);
    QPointer<QOVADeviceInfoViewController> self(this);
    const QOVAFailureBlock failed = readFailure("Get Camera Extension Feature Status failure, reason is ", kCameraPage,
                                                QOVACameraSettingsView::ExtensionFeatureRead);
    cameraManager()->getUSBDeviceCameraExtensionFeature(
        serialNumber(),
        [self, failed](const QOVAReplyObject &reply) {
            const auto model = cameraReplyModel<CameraExtensionFeatureModel>(reply);
            if (!model) {
                failed(QStringLiteral("the reply holds no features"));
                return;
            }
            if (QOVACameraSettingsView *page = cameraPageOf(self)) {
                page->confirmRecord(model->toJSONObject(), QOVACameraSettingsView::ExtensionFeatureRead);
                page->updateWithGroupFraming(model->group_framing, model->talker_tracking);
            }
            QOVA_LOG(INFO, UI, "Succeed to get Camera Extension Feature Status!");
        },
        failed);
}

// The three image switches are one record: a flip writes the record the
// page read with that one switch changed.
void QOVADeviceInfoViewController::writeCameraExtension(const char *key, bool enable, const char *what)
{
    const RecordWrite write = startRecordWrite(QLatin1String(kCameraPage), QOVACameraSettingsView::ExtensionFeatureRead,
                                               QJsonObject{{QLatin1String(key), enable}});
    if (!isReady(write))
        return;
    const QJsonObject sent = write.fields();
    QPointer<QOVADeviceInfoViewController> self(this);
    cameraManager()->setUSBDeviceCameraExtensionFeature(
        serialNumber(), sent.value(QStringLiteral("skin_enhancement")).toBool(),
        sent.value(QStringLiteral("wide_dynamic_range")).toBool(),
        sent.value(QStringLiteral("participant_count")).toBool(),
        [self, write, what](const QString &) {
            QOVA_LOG(INFO, UI, "Succeed to set %s Status!", what);
            if (self)
                self->recordSaved(write);
        },
        [self, write, what](const QString &reason) {
            QOVA_LOG(ERROR, UI, "Set %s Status failure, reason is %s", what, qUtf8Printable(reason));
            recordNotSaved(self, write, reason, [self] { self->getCameraExtensionFeature(); });
        });
}

void QOVADeviceInfoViewController::setSkinEnhancement(bool enable)
{
    writeCameraExtension("skin_enhancement", enable, "Skin Enhancement");
}

void QOVADeviceInfoViewController::setWideDynamicRange(bool enable)
{
    writeCameraExtension("wide_dynamic_range", enable, "Wide Dynamic Range");
}

void QOVADeviceInfoViewController::setParticipantCount(bool enable)
{
    writeCameraExtension("participant_count", enable, "Participant Count");
}
