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
    // std::get_if yields null when the reply holds some other alternative than a model, so such a
    // reply comes out as none here instead of throwing.
    const auto *model = std::get_if<QOVAModelRef>(&reply);
    return model ? qova_model_cast<Model>(*model) : nullptr;
}

// Every request in this file goes through the shared USB manager, fetched anew at each call.
QOVAIOManager *cameraManager() { return QOVAIOManager::usbManagerShared(); }

} // namespace

// ------------------------------------------------------------- tracking

namespace {
// The camera page's getter: both the name handed to the read and save failure builders for this
// page and the getter cameraPageOf resolves.
constexpr char kCameraPage[] = "cameraSettingsView";

} // namespace

// -------------------------------------------------- on-screen display

void QOVADeviceInfoViewController::osdView(QOVAOSDView *page, bool enableOSD)
{
    (void)page;
    // The OSD controller exists only once the OSD page has been built with it; without it the
    // switch is dropped and nothing is sent.
    QOVAOSDPageController *controller = m_osdPage;
    if (!controller)
        return;
    // The serial is taken now and captured by value, so the sender does not reach back into this
    // controller for it.
    const QString serial = serialNumber();
    QOVASettingsPageController::WriteHooks hooks;
    hooks.failureLog = QStringLiteral("Set osd status Failure");
    hooks.saved = [](const QJsonObject &) { QOVA_LOG(INFO, UI, "Set osd status successfully."); };
    // Slot 0, the change as a JSON object, then the sender; the sender ignores the object it is
    // handed and sends the captured enableOSD.
    controller->writeChange(
        0, QJsonObject{{QStringLiteral("enable"), enableOSD}},
        [serial, enableOSD](const QJsonObject &, const QOVASuccessBlock &saved, const QOVAFailureBlock &failed) {
            cameraManager()->setOrbrinDeviceOsd(serial, enableOSD, saved, failed);
        },
        hooks);
}

void QOVADeviceInfoViewController::osdViewGetStatus(QOVAOSDView *page)
{
    // The read is marked as started on the OSD controller when there is one; the request goes out
    // even without it, and its failure block then gets no controller.
    QPointer<QOVASettingsPageController> controller = m_osdPage.data();
    if (controller)
        controller->readStarted();
    // Both the page and this controller are held weakly, because the reply can come after either
    // is deleted; each use below checks first.
    QPointer<QOVAOSDView> target(page);
    QPointer<QOVADeviceInfoViewController> self(this);
    const QOVAFailureBlock failed = readFailure("Get osd status Failure, reason is ", controller.data());
    cameraManager()->getUSBDeviceOsd(
        serialNumber(),
        [self, target, failed](const QOVAReplyObject &reply) {
            const auto model = cameraReplyModel<OSDModel>(reply);
            // A reply without an OSDModel goes to the same failure block as a failed request, so
            // the page sees a single kind of failure.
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
    // pageAs builds the camera page on first use, so looking it up at reply time can create it;
    // none when the controller is gone or the getter yields another class.
    return controller ? controller->pageAs<QOVACameraSettingsView>(QLatin1String(kCameraPage)) : nullptr;
}
} // namespace

void QOVADeviceInfoViewController::getCameraAutoTrackingStatus()
{
    // Unlike the OSD and extension reads, no page controller is told this read started.
    QPointer<QOVADeviceInfoViewController> self(this);
    cameraManager()->getAutoTracking(
        serialNumber(),
        [self](const QOVAReplyObject &reply) {
            const auto model = cameraReplyModel<AutoTrackingModel>(reply);
            // An empty reply is only logged here; it does not go to the failure block, so no toast
            // is shown for it.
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
    // The failure block is built before this check; with no model, or a model that is neither
    // Orbrin nor Vasko, no request is sent.
    if (!m_model)
        return;
    // The two families use different manager overloads; the Vasko one takes an extra -1.0, passed
    // through as it stands.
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
    // Same split as setZoomAbs: Orbrin and Vasko differ only by the extra -1.0 argument.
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
    // Success is only logged; a failure goes to the camera page's save-failure handling.
    cameraManager()->setCameraSettingData(
        serialNumber(), model, isReset, [](const QString &) { qDebug("setCameraSettingData Success."); },
        saveFailure("setCameraSettingData failure, reason is ", kCameraPage));
}

void QOVADeviceInfoViewController::setCameraPreset(quint64 index, const QString &action)
{
    // The index is narrowed to int for the log's %d.
    QOVA_LOG(INFO, UI, "QOVADeviceInfoViewController::setCameraPreset_%d", int(index));
    cameraManager()->setCameraPreset(
        serialNumber(), index, action, [](const QString &) { qDebug("setCameraPreset Success."); },
        saveFailure("setCameraPreset failure, reason is ", kCameraPage));
}

void QOVADeviceInfoViewController::getCameraExtensionFeature()
{
    QPointer<QOVASettingsPageController> controller = m_cameraExtensionPage.data();
    // The same read tag, ExtensionFeatureRead, goes to readStarted, to the failure block and to
    // confirmRecord, so all three refer to one read of the page.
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
                // The page first gets the whole record as JSON under that tag, then its
                // group-framing and talker-tracking switches from the same reply.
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
    // Without the extension controller the flip is dropped and nothing is sent.
    QOVACameraExtensionPageController *controller = m_cameraExtensionPage;
    if (!controller)
        return;
    const QString serial = serialNumber();
    QOVASettingsPageController::WriteHooks hooks;
    hooks.failureLog = QStringLiteral("Set %1 Status failure").arg(QLatin1String(what));
    hooks.saved = [what](const QJsonObject &) { QOVA_LOG(INFO, UI, "Succeed to set %s Status!", what); };
    // writeFresh gets the read tag and the one changed key; the sender sends all three switches
    // taken from the object it is handed.
    controller->writeFresh(
        QOVACameraSettingsView::ExtensionFeatureRead, QJsonObject{{QLatin1String(key), enable}},
        [serial](const QJsonObject &sent, const QOVASuccessBlock &saved, const QOVAFailureBlock &failed) {
            // A key missing from the sent object is an undefined QJsonValue, which toBool reads as
            // false; e.g. a sent object holding only skin_enhancement true would send true, false,
            // false.
            cameraManager()->setUSBDeviceCameraExtensionFeature(
                serial, sent.value(QStringLiteral("skin_enhancement")).toBool(),
                sent.value(QStringLiteral("wide_dynamic_range")).toBool(),
                sent.value(QStringLiteral("participant_count")).toBool(), saved, failed);
        },
        hooks);
}

// These key texts must match the three names the sender reads from the sent object; the third
// argument only feeds the log lines.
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
