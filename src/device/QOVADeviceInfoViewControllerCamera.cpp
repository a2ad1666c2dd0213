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
constexpr char kCameraPage[] = "cameraSettingsView";

} // namespace

void QOVADeviceInfoViewController::getAutoTrackingStatus()
{
    QPointer<QOVASettingsPageController> controller = m_trackingPage.data();
    if (controller)
        controller->readStarted(QOVACameraTrackingView::TrackingSettingsRead);
    QPointer<QOVADeviceInfoViewController> self(this);
    const QOVAFailureBlock failed = readFailure("Get auto-tracking settings failure, reason is ", controller.data(),
                                                QOVACameraTrackingView::TrackingSettingsRead);
    cameraManager()->getAutoTracking(
        serialNumber(),
        [self, controller, failed](const QOVAReplyObject &reply) {
            const auto model = cameraReplyModel<AutoTrackingModel>(reply);
            if (!model) {
                failed(QStringLiteral("the reply holds no settings"));
                return;
            }
            QOVA_LOG(INFO, UI, "Succeed to get auto-tracking settings.");
            if (!self)
                return;
            self->printLogForJsonModel(*model);
            if (controller)
                controller->readSucceeded(model->toJSONObject(), QOVACameraTrackingView::TrackingSettingsRead);
        },
        failed);
}

// The writes of the tracking page's Save: each is one record of the page
// with what the user picked, and each is undone alone when not saved. A
// write that cannot go out (its record unread, or a write of it still in
// flight) is said, not only logged.
void QOVADeviceInfoViewController::writeTracking(int read, const QJsonObject &change,
                                                 const QOVASettingsPageController::SendBlock &send,
                                                 const char *savedLog, const char *failedLog, bool fresh)
{
    QOVATrackingPageController *controller = m_trackingPage;
    if (!controller)
        return;
    QPointer<QOVACameraTrackingView> page = qobject_cast<QOVACameraTrackingView *>(controller->page());
    QOVASettingsPageController::WriteHooks hooks;
    hooks.failureLog = QLatin1String(failedLog);
    hooks.saved = [page, read, savedLog](const QJsonObject &) {
        QOVA_LOG(INFO, UI, "%s", savedLog);
        if (page && read == QOVACameraTrackingView::TrackingSettingsRead)
            page->showNotificationWindow(true, qtTrId("NOTIFICATION_TIP_SAVE_SUCCESSED"));
    };
    const bool started = fresh ? controller->writeFresh(read, change, send, hooks)
                               : controller->writeChange(read, change, send, hooks);
    if (!started)
        controller->sayNotSaved();
}

// The page's Save sends the tracking record first, then the zoom level and
// the camera movement (QOVACameraTrackingView::clickSaveButton): the
// tracking record begins the Save's action, and its later writes join it,
// so the Save is said not saved once however far apart they end.
void QOVADeviceInfoViewController::setAutoTrackingStatus(bool groupFraming, bool talkerTracking,
                                                         const QString &trackingSpeed, const QString &framingSize)
{
    if (m_trackingPage)
        m_trackingPage->beginAction();
    const QString serial = serialNumber();
    const QJsonObject asRead = m_trackingPage ? m_trackingPage->record(QOVACameraTrackingView::TrackingSettingsRead)
                                              : QJsonObject();
    writeTracking(
        QOVACameraTrackingView::TrackingSettingsRead,
        QOVADevicePageController::changeFrom(asRead, QJsonObject{{QStringLiteral("group_framing"), groupFraming},
                                                                 {QStringLiteral("talker_tracking"), talkerTracking},
                                                                 {QStringLiteral("tracking_speed"), trackingSpeed},
                                                                 {QStringLiteral("framing_size"), framingSize}}),
        [serial](const QJsonObject &sent, const QOVASuccessBlock &saved, const QOVAFailureBlock &failed) {
            cameraManager()->setAutoTracking(serial, sent.value(QStringLiteral("group_framing")).toBool(),
                                             sent.value(QStringLiteral("talker_tracking")).toBool(),
                                             sent.value(QStringLiteral("tracking_speed")).toString(),
                                             sent.value(QStringLiteral("framing_size")).toString(), saved, failed);
        },
        "Succeed to set Group Framing.", "Set Group Framing failure", true);
}

void QOVADeviceInfoViewController::getSmoothTrackingStatus()
{
    QPointer<QOVASettingsPageController> controller = m_trackingPage.data();
    if (controller)
        controller->readStarted(QOVACameraTrackingView::SmoothTrackingRead);
    const QOVAFailureBlock failed = readFailure("Request SmoothTracking Status info Failure: ", controller.data(),
                                                QOVACameraTrackingView::SmoothTrackingRead);
    cameraManager()->getSmoothTracking(
        serialNumber(),
        [controller, failed](const QOVAReplyObject &reply) {
            const auto model = cameraReplyModel<SmoothTrackingModel>(reply);
            if (!model) {
                failed(QStringLiteral("the reply holds no state"));
                return;
            }
            QOVA_LOG(INFO, UI, "Get SmoothTracking Success!");
            if (controller)
                controller->readSucceeded(model->toJSONObject(), QOVACameraTrackingView::SmoothTrackingRead);
        },
        failed);
}

// The camera movement and the tracking frame go out over a fresh read too:
// one the user left as shown is the device's own as it is now.
void QOVADeviceInfoViewController::setSmoothTracking(bool enable)
{
    const QString serial = serialNumber();
    const QJsonObject asRead =
        m_trackingPage ? m_trackingPage->record(QOVACameraTrackingView::SmoothTrackingRead) : QJsonObject();
    writeTracking(
        QOVACameraTrackingView::SmoothTrackingRead,
        QOVADevicePageController::changeFrom(asRead, QJsonObject{{QStringLiteral("smooth_transition_mode"), enable}}),
        [serial](const QJsonObject &sent, const QOVASuccessBlock &saved, const QOVAFailureBlock &failed) {
            cameraManager()->setSmoothTracking(serial, sent.value(QStringLiteral("smooth_transition_mode")).toBool(),
                                               saved, failed);
        },
        "Set SmoothTracking Mode Success!", "Set SmoothTracking Status info Failure", true);
}

void QOVADeviceInfoViewController::getMaximumZoomLevel()
{
    QPointer<QOVASettingsPageController> controller = m_trackingPage.data();
    if (controller)
        controller->readStarted(QOVACameraTrackingView::MaximumZoomRead);
    const QOVAFailureBlock failed = readFailure("Get Tracking Frame info Failure: ", controller.data(),
                                                QOVACameraTrackingView::MaximumZoomRead);
    cameraManager()->getNumberTrackingFrame(
        serialNumber(),
        [controller, failed](const QOVAReplyObject &reply) {
            const auto model = cameraReplyModel<TrackingFrameModel>(reply);
            if (!model) {
                failed(QStringLiteral("the reply holds no zoom level"));
                return;
            }
            QOVA_LOG(INFO, UI, "Get Tracking Frame Success!");
            if (controller)
                controller->readSucceeded(model->toJSONObject(), QOVACameraTrackingView::MaximumZoomRead);
        },
        failed);
}

void QOVADeviceInfoViewController::setMaximumZoomLevel(const QString &level)
{
    const QString serial = serialNumber();
    const QJsonObject asRead =
        m_trackingPage ? m_trackingPage->record(QOVACameraTrackingView::MaximumZoomRead) : QJsonObject();
    writeTracking(
        QOVACameraTrackingView::MaximumZoomRead,
        QOVADevicePageController::changeFrom(asRead, QJsonObject{{QStringLiteral("zoom_level"), level.toInt()}}),
        [serial](const QJsonObject &sent, const QOVASuccessBlock &saved, const QOVAFailureBlock &failed) {
            const int held = sent.value(QStringLiteral("zoom_level")).toInt();
            if (held < 2 || held > 4) {
                // Left as the device has it, at a level the page does not
                // offer: nothing to write.
                saved(QString());
                return;
            }
            cameraManager()->setNumberTrackingFrame(serial, QString::number(held), saved, failed);
        },
        "Set Tracking Frame Success!", "Set Tracking Frame Failure", true);
}

// -------------------------------------------------- on-screen display

void QOVADeviceInfoViewController::osdView(QOVAOSDView *page, bool enableOSD)
{
    (void)page;
    QOVAOSDPageController *controller = m_osdPage;
    if (!controller)
        return;
    const QString serial = serialNumber();
    QOVASettingsPageController::WriteHooks hooks;
    hooks.failureLog = QStringLiteral("Set osd status Failure");
    hooks.saved = [](const QJsonObject &) { QOVA_LOG(INFO, UI, "Set osd status successfully."); };
    controller->writeChange(
        0, QJsonObject{{QStringLiteral("enable"), enableOSD}},
        [serial, enableOSD](const QJsonObject &, const QOVASuccessBlock &saved, const QOVAFailureBlock &failed) {
            cameraManager()->setOrbrinDeviceOsd(serial, enableOSD, saved, failed);
        },
        hooks);
}

void QOVADeviceInfoViewController::osdViewGetStatus(QOVAOSDView *page)
{
    QPointer<QOVASettingsPageController> controller = m_osdPage.data();
    if (controller)
        controller->readStarted();
    QPointer<QOVAOSDView> target(page);
    QPointer<QOVADeviceInfoViewController> self(this);
    const QOVAFailureBlock failed = readFailure("Get osd status Failure, reason is ", controller.data());
    cameraManager()->getUSBDeviceOsd(
        serialNumber(),
        [self, target, failed](const QOVAReplyObject &reply) {
            const auto model = cameraReplyModel<OSDModel>(reply);
            if (!model) {
                failed(QStringLiteral("the reply holds no state"));
                return;
            }
            QOVA_LOG(INFO, UI, "Get osd status successfully.");
            if (self)
                self->printLogForJsonModel(*model);
            if (target)
                target->setOSDEnabled(model->enable);
        },
        failed);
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
    QPointer<QOVASettingsPageController> controller = m_cameraExtensionPage.data();
    if (controller)
        controller->readStarted(QOVACameraSettingsView::ExtensionFeatureRead);
    QPointer<QOVADeviceInfoViewController> self(this);
    const QOVAFailureBlock failed = readFailure("Get Camera Extension Feature Status failure, reason is ",
                                                controller.data(), QOVACameraSettingsView::ExtensionFeatureRead);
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

// The three image switches are one record: a flip writes a fresh read of
// it with that one switch changed.
void QOVADeviceInfoViewController::writeCameraExtension(const char *key, bool enable, const char *what)
{
    QOVACameraExtensionPageController *controller = m_cameraExtensionPage;
    if (!controller)
        return;
    const QString serial = serialNumber();
    QOVASettingsPageController::WriteHooks hooks;
    hooks.failureLog = QStringLiteral("Set %1 Status failure").arg(QLatin1String(what));
    hooks.saved = [what](const QJsonObject &) { QOVA_LOG(INFO, UI, "Succeed to set %s Status!", what); };
    controller->writeFresh(
        QOVACameraSettingsView::ExtensionFeatureRead, QJsonObject{{QLatin1String(key), enable}},
        [serial](const QJsonObject &sent, const QOVASuccessBlock &saved, const QOVAFailureBlock &failed) {
            cameraManager()->setUSBDeviceCameraExtensionFeature(
                serial, sent.value(QStringLiteral("skin_enhancement")).toBool(),
                sent.value(QStringLiteral("wide_dynamic_range")).toBool(),
                sent.value(QStringLiteral("participant_count")).toBool(), saved, failed);
        },
        hooks);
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
