/*
 * Drives the camera settings page: extension features and auto-tracking are read, the pad moves
 * pan, tilt and zoom, and UVC controls are read and written. Reset, power line and presets go out
 * as device requests. Reads go on the showing() line and report through readFailure. Direct
 * control writes go on changes() and fail through controlFailure, which logs and calls
 * sayNotSaved. Requests sent with ask carry an end callback that runs wherever the user is.
 * m_model picks between the Orbrin and Vasko forms of the pad calls, and neither is sent without a
 * model.
 */
#include "QOVACameraSettingsPageController.h"

#include "QOVADeviceInfoViewController.h"

#include "QOVAIOManager.h"
#include "QOVANotificationWindow.h"
#include "camera/QOVACameraSettingsView.h"
#include "camera/QOVAPresetView.h"
#include "ITSwitch.h"
#include "log/log.h"
#include "models/AutoTrackingModel.h"
#include "models/CameraExtensionFeatureModel.h"

#include <QDebug>
#include <QJsonArray>
#include <QPointer>

namespace {
// Every request of this page goes through the one USB manager.
QOVAIOManager *cameraPageManager() { return QOVAIOManager::usbManagerShared(); }
} // namespace

QOVACameraSettingsPageController::QOVACameraSettingsPageController(QOVADeviceInfoViewController *device,
                                                                   QOVACameraSettingsView *page,
                                                                   QOVADeviceListItemRef model)
    : QOVADevicePageController(device, page, page), m_model(std::move(model))
{
    // A change still under way for the device (asked on an earlier
    // showing) holds the switches of the record.
    if (page) {
        holdWhileUnderWay({page->skinEnhSwitch(), page->wideDynamicRangeSwitch(), page->participantSwitch()},
                          QOVAUserRequest::CameraExtensionSave);
        // A preset's Save acts again when repeated: one at a time.
        if (QOVAPresetView *presets = page->presetView())
            holdWhileUnderWay({presets->saveButton()}, QOVAUserRequest::PresetSave);
    }
}

QOVACameraSettingsView *QOVACameraSettingsPageController::cameraPage() const
{
    return qobject_cast<QOVACameraSettingsView *>(page());
}

void QOVACameraSettingsPageController::readAgain(int)
{
    getCameraExtensionFeature();
}

QOVAFailureBlock QOVACameraSettingsPageController::controlFailure(const char *logPrefix)
{
    QPointer<QOVACameraSettingsPageController> self(this);
    // The block keeps the prefix pointer, so the text must outlive the request; each caller here
    // passes a string literal.
    return [self, logPrefix](const QOVAFailure &reason) {
        QOVA_LOG(ERROR, UI, "%s%s", logPrefix, qUtf8Printable(reason.text()));
        // With the controller gone, the failure is only logged.
        if (self)
            self->sayNotSaved(reason);
    };
}

void QOVACameraSettingsPageController::getCameraAutoTrackingStatus()
{
    QPointer<QOVACameraSettingsPageController> self(this);
    cameraPageManager()->getAutoTracking(showing(),
        serialNumber(),
        [self](const QOVAReplyObject &reply) {
            // A reply without settings is only logged; it does not go through the read failure
            // block, so nothing is said to the user.
            const auto model = replyModel<AutoTrackingModel>(reply);
            if (!model) {
                QOVA_LOG(ERROR, UI, "Get auto-tracking settings failure, reason is %s", "the reply holds no settings");
                return;
            }
            QOVA_LOG(INFO, UI, "Succeed to get auto-tracking settings.");
            if (QOVACameraSettingsView *page = self ? self->cameraPage() : nullptr)
                page->updateWithGroupFraming(model->group_framing, model->talker_tracking);
        },
        readFailure("Get auto-tracking settings failure, reason is "));
}

void QOVACameraSettingsPageController::updateUVCControls()
{
    // No callbacks are given, so this controller does not see the outcome.
    cameraPageManager()->updateUVCControls(showing(), serialNumber());
}

// The pad's buttons fire as fast as they are clicked: while the camera does
// not move, one toast says so, not one per click.
void QOVACameraSettingsPageController::setZoomAbs(bool zoomIn)
{
    QOVA_LOG(INFO, UI, "QOVACameraSettingsPageController::setZoomAbs");
    auto success = [](const QString &) { qDebug("SetZoomAbs Success."); };
    const QOVAFailureBlock failure = controlFailure("setZoomAbs failure, reason is ");
    // With no model nothing is sent, and a model that is neither Orbrin nor Vasko sends nothing
    // either.
    if (!m_model)
        return;
    // The Vasko form of the call takes one extra argument, passed as -1.0.
    if (m_model->isOrbrin())
        cameraPageManager()->setZoomAbs(changes(), serialNumber(), zoomIn, success, failure);
    else if (m_model->isVasko())
        cameraPageManager()->setZoomAbs(changes(), serialNumber(), zoomIn, -1.0, success, failure);
}

void QOVACameraSettingsPageController::setPanTiltAbs(bool isPan, bool direct)
{
    QOVA_LOG(INFO, UI, "QOVACameraSettingsPageController::setPanTiltAbs");
    auto success = [](const QString &) { qDebug("setPanTiltAbs Success."); };
    const QOVAFailureBlock failure = controlFailure("setPanTiltAbs failure, reason is ");
    if (!m_model)
        return;
    if (m_model->isOrbrin())
        cameraPageManager()->setPanTiltAbs(changes(), serialNumber(), isPan, direct, success, failure);
    else if (m_model->isVasko())
        cameraPageManager()->setPanTiltAbs(changes(), serialNumber(), isPan, direct, -1.0, success, failure);
}

void QOVACameraSettingsPageController::getCameraSettingData(const QOVACameraSettingModelRef &model)
{
    // A failed read here goes through the controller's readFailed, which speaks for the page.
    readCameraSettingData(model, true);
}

void QOVACameraSettingsPageController::readCameraSettingDataAfterReset(const QOVACameraSettingModelRef &model)
{
    // After a reset, a failed read tells only the read gate, since the reset's end is already said
    // by its own request.
    readCameraSettingData(model, false);
}

void QOVACameraSettingsPageController::readCameraSettingData(const QOVACameraSettingModelRef &model, bool sayFailure)
{
    QOVA_LOG(INFO, UI, "QOVACameraSettingsPageController::getCameraSettingData");
    QPointer<QOVACameraSettingsPageController> self(this);
    cameraPageManager()->getCameraSettingData(showing(),
        serialNumber(), model, [](const QString &) { qDebug("getCameraSettingData Success."); },
        [self, model, sayFailure](const QOVAFailure &reason) {
            // The model is marked unsupported on any failure, even after the controller is gone.
            if (model)
                model->setIsSupported(false);
            QOVA_LOG(ERROR, UI, "getCameraSettingData failure, reason is %s", qUtf8Printable(reason.text()));
            if (!self)
                return;
            if (sayFailure)
                self->readFailed(0);
            else if (QOVAReadGate *gate = self->gate())
                gate->readFailed(0);
        });
}

void QOVACameraSettingsPageController::setCameraSettingData(const QOVACameraSettingModelRef &model)
{
    QOVA_LOG(INFO, UI, "QOVACameraSettingsPageController::setCameraSettingData");
    cameraPageManager()->setCameraSettingData(changes(),
        serialNumber(), model, false, [](const QString &) { qDebug("setCameraSettingData Success."); },
        controlFailure("setCameraSettingData failure, reason is "));
}

// The four fields a device request needs to set one control: its type, current value, default and
// whether it can be set automatically.
QJsonObject QOVACameraSettingsPageController::controlFields(const QOVACameraSettingModel &control)
{
    return {{QStringLiteral("control"), control.controlType()},
            {QStringLiteral("value"), control.currentValue()},
            {QStringLiteral("default"), control.defaultValue()},
            {QStringLiteral("auto"), control.canAutoSet()}};
}

// Reset and the power-line choice are the device's: their ends are told
// under the device wherever the user is (the window shows what it wrote, or
// after a Reset the camera did not take whole, what the camera holds).
void QOVACameraSettingsPageController::resetCameraSettingData(const QList<QOVACameraSettingModelRef> &models)
{
    QOVA_LOG(INFO, UI, "QOVACameraSettingsPageController::setCameraSettingData");
    if (models.isEmpty()) {
        // Every control is at its default already: nothing is sent, and the
        // user hears that nothing needed to change.
        QOVA_LOG(INFO, UI, "Picture reset: every camera setting is at its default already, nothing is sent");
        QOVANotificationWindow::showNew(true, qtTrId("STRING_CAMERA_RESET_NOTHING_TO_CHANGE"), subject());
        return;
    }
    QJsonArray controls;
    // Each model in the list is dereferenced, so none may be null.
    for (const QOVACameraSettingModelRef &model : models)
        controls.append(controlFields(*model));
    // The window shows the defaults once the camera took them all; after any
    // other end what the camera holds is read again and shown there. (The
    // end itself is said under the device, by the request.)
    QPointer<QOVACameraSettingsPageController> self(this);
    ask(QOVAUserRequest::PictureReset, {{QStringLiteral("controls"), controls}},
        [self](const QOVADeviceRequests::Ended &end) {
            // The callback returns false both when the page is gone and when it acts on the page.
            QOVACameraSettingsView *page = self ? self->cameraPage() : nullptr;
            if (!page)
                return false;
            // Done shows the defaults in the window; any other end, such as a partial take, reads
            // again what the camera holds.
            if (end.end == QOVADeviceRequests::End::Done)
                page->settingWindowResetTaken();
            else
                page->readSettingWindowAgain();
            return false;
        });
}

void QOVACameraSettingsPageController::setPowerLineFrequency(const QOVACameraSettingModelRef &model)
{
    QOVA_LOG(INFO, UI, "QOVACameraSettingsPageController::setCameraSettingData");
    // The model is dereferenced, so it must not be null.
    ask(QOVAUserRequest::PowerLineSave, controlFields(*model));
}

void QOVACameraSettingsPageController::resetControlMade(QWidget *control)
{
    // Each control the page makes for reset is held while a PictureReset request is under way.
    holdWhileUnderWay(control, QOVAUserRequest::PictureReset);
}

void QOVACameraSettingsPageController::setCameraPreset(quint64 index, const QString &action)
{
    QOVA_LOG(INFO, UI, "QOVACameraSettingsPageController::setCameraPreset_%d", int(index));
    // The preset is the device's: what was done is said and shown (a
    // toast under the device) with the preset's name as the page read it
    // when the user asked, wherever the user is by then.
    QPointer<QOVACameraSettingsView> page = cameraPage();
    // With no page, the name falls back to the numbered preset text; for example, index 3 fills
    // that text with 3.
    const QString name = page ? page->presetName(index) : qtTrId("STRING_PRESET_NUMBER").arg(index);
    // The text is built now, so the toast uses the name as it was when asked. Any action other
    // than "save" counts as a recall: "recall" gives PresetSelect and the recalled text.
    const QString done =
        qtTrId(action == QLatin1String("save") ? "STRING_PRESET_SAVED" : "STRING_PRESET_RECALLED").arg(name);
    ask(action == QLatin1String("save") ? QOVAUserRequest::PresetSave : QOVAUserRequest::PresetSelect,
        {{QStringLiteral("index"), static_cast<qint64>(index)}, {QStringLiteral("action"), action}}, {},
        [done](const QOVADeviceRequests::Ended &end) {
            // Only a Done end shows the toast, under the subject the end carries, and returns
            // true; every other end returns false and shows nothing here.
            if (end.end != QOVADeviceRequests::End::Done)
                return false;
            QOVANotificationWindow::showNew(true, done, end.subject);
            return true;
        });
}

void QOVACameraSettingsPageController::getCameraExtensionFeature()
{
    // One read number ties together readStarted, the failure block, confirmRecord and the writes
    // in writeCameraExtension.
    constexpr int read = QOVACameraSettingsView::ExtensionFeatureRead;
    readStarted(read);
    QPointer<QOVACameraSettingsPageController> self(this);
    const QOVAFailureBlock failed = readFailure("Get Camera Extension Feature Status failure, reason is ", read);
    cameraPageManager()->getUSBDeviceCameraExtensionFeature(showing(),
        serialNumber(),
        [self, failed](const QOVAReplyObject &reply) {
            const auto model = replyModel<CameraExtensionFeatureModel>(reply);
            if (!model) {
                failed(QOVAFailure::unreadable(QStringLiteral("the reply holds no features")));
                return;
            }
            if (QOVACameraSettingsView *page = self ? self->cameraPage() : nullptr) {
                // The reply is confirmed as the record of this read, and the same reply sets the
                // framing switches.
                page->confirmRecord(model->toJSONObject(), read);
                page->updateWithGroupFraming(model->group_framing, model->talker_tracking);
            }
            // Logged even when the page is gone.
            QOVA_LOG(INFO, UI, "Succeed to get Camera Extension Feature Status!");
        },
        failed);
}

void QOVACameraSettingsPageController::writeCameraExtension(const char *key, bool enable)
{
    // Each switch writes one key against the extension feature read; for example,
    // setSkinEnhancement(true) sends {"skin_enhancement": true}.
    write(QOVACameraSettingsView::ExtensionFeatureRead, QOVAUserRequest::CameraExtensionSave,
          QJsonObject{{QLatin1String(key), enable}});
}

void QOVACameraSettingsPageController::setSkinEnhancement(bool enable)
{
    writeCameraExtension("skin_enhancement", enable);
}

void QOVACameraSettingsPageController::setWideDynamicRange(bool enable)
{
    writeCameraExtension("wide_dynamic_range", enable);
}

void QOVACameraSettingsPageController::setParticipantCount(bool enable)
{
    writeCameraExtension("participant_count", enable);
}
