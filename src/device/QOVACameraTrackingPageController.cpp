#include "QOVACameraTrackingPageController.h"

#include "QOVADeviceInfoViewController.h"

#include "QOVAIOManager.h"
#include "camera/QOVACameraTrackingView.h"
#include "log/log.h"
#include "models/AutoTrackingModel.h"
#include "models/SmoothTrackingModel.h"
#include "models/TrackingFrameModel.h"

#include <QPointer>

QOVACameraTrackingPageController::QOVACameraTrackingPageController(QOVADeviceInfoViewController *device,
                                                                   QOVACameraTrackingView *page)
    : QOVADevicePageController(device, page, page)
{
}

void QOVACameraTrackingPageController::fetchRecord(const QOVAActionTicket &ticket, int read, const RecordBlock &done,
                                  const QOVAFailureBlock &failed)
{
    QOVAIOManager *manager = QOVAIOManager::usbManagerShared();
    if (read == QOVACameraTrackingView::SmoothTrackingRead)
        manager->getSmoothTracking(ticket, serialNumber(), recordOf<SmoothTrackingModel>(done, failed), failed);
    else if (read == QOVACameraTrackingView::MaximumZoomRead)
        manager->getNumberTrackingFrame(ticket, serialNumber(), recordOf<TrackingFrameModel>(done, failed), failed);
    else
        manager->getAutoTracking(ticket, serialNumber(), recordOf<AutoTrackingModel>(done, failed), failed);
}

void QOVACameraTrackingPageController::readAgain(int read)
{
    if (read == QOVACameraTrackingView::SmoothTrackingRead)
        getSmoothTrackingStatus();
    else if (read == QOVACameraTrackingView::MaximumZoomRead)
        getMaximumZoomLevel();
    else
        getAutoTrackingStatus();
}

void QOVACameraTrackingPageController::getAutoTrackingStatus()
{
    constexpr int read = QOVACameraTrackingView::TrackingSettingsRead;
    readStarted(read);
    QPointer<QOVACameraTrackingPageController> self(this);
    const QOVAFailureBlock failed = readFailure("Get auto-tracking settings failure, reason is ", read);
    QOVAIOManager::usbManagerShared()->getAutoTracking(showing(),
        serialNumber(),
        [self, failed](const QOVAReplyObject &reply) {
            const auto model = replyModel<AutoTrackingModel>(reply);
            if (!model) {
                failed(QStringLiteral("the reply holds no settings"));
                return;
            }
            QOVA_LOG(INFO, UI, "Succeed to get auto-tracking settings.");
            if (!self)
                return;
            logModel(*model);
            self->readSucceeded(model->toJSONObject(), read);
        },
        failed);
}

void QOVACameraTrackingPageController::writeTracking(int read, const QJsonObject &change, const SendBlock &send,
                                                     const char *savedLog, const char *failedLog)
{
    QPointer<QOVACameraTrackingView> page = qobject_cast<QOVACameraTrackingView *>(this->page());
    WriteHooks hooks;
    hooks.failureLog = QLatin1String(failedLog);
    hooks.saved = [page, read, savedLog](const QJsonObject &) {
        QOVA_LOG(INFO, UI, "%s", savedLog);
        if (page && read == QOVACameraTrackingView::TrackingSettingsRead)
            page->showNotificationWindow(true, qtTrId("NOTIFICATION_TIP_SAVE_SUCCESSED"));
    };
    if (!writeFresh(read, change, send, hooks))
        sayNotSaved();
}

// The page's Save sends the tracking record first, then the zoom level and
// the camera movement (QOVACameraTrackingView::clickSaveButton): the
// tracking record begins the Save's action, and its later writes join it,
// so the Save is said not saved once however far apart they end.
void QOVACameraTrackingPageController::setAutoTrackingStatus(bool groupFraming, bool talkerTracking,
                                                             const QString &trackingSpeed, const QString &framingSize)
{
    beginAction();
    const QString serial = serialNumber();
    writeTracking(
        QOVACameraTrackingView::TrackingSettingsRead,
        changeFrom(record(QOVACameraTrackingView::TrackingSettingsRead),
                   QJsonObject{{QStringLiteral("group_framing"), groupFraming},
                               {QStringLiteral("talker_tracking"), talkerTracking},
                               {QStringLiteral("tracking_speed"), trackingSpeed},
                               {QStringLiteral("framing_size"), framingSize}}),
        [serial](const QOVAActionTicket &ticket, const QJsonObject &sent, const QOVASuccessBlock &saved,
            const QOVAFailureBlock &failed) {
            QOVAIOManager::usbManagerShared()->setAutoTracking(ticket,
                serial, sent.value(QStringLiteral("group_framing")).toBool(),
                sent.value(QStringLiteral("talker_tracking")).toBool(),
                sent.value(QStringLiteral("tracking_speed")).toString(),
                sent.value(QStringLiteral("framing_size")).toString(), saved, failed);
        },
        "Succeed to set Group Framing.", "Set Group Framing failure");
}

void QOVACameraTrackingPageController::getSmoothTrackingStatus()
{
    constexpr int read = QOVACameraTrackingView::SmoothTrackingRead;
    readStarted(read);
    QPointer<QOVACameraTrackingPageController> self(this);
    const QOVAFailureBlock failed = readFailure("Request SmoothTracking Status info Failure: ", read);
    QOVAIOManager::usbManagerShared()->getSmoothTracking(showing(),
        serialNumber(),
        [self, failed](const QOVAReplyObject &reply) {
            const auto model = replyModel<SmoothTrackingModel>(reply);
            if (!model) {
                failed(QStringLiteral("the reply holds no state"));
                return;
            }
            QOVA_LOG(INFO, UI, "Get SmoothTracking Success!");
            if (self)
                self->readSucceeded(model->toJSONObject(), read);
        },
        failed);
}

// The camera movement and the tracking frame go out over a fresh read too:
// one the user left as shown is the device's own as it is now.
void QOVACameraTrackingPageController::setSmoothTracking(bool enable)
{
    const QString serial = serialNumber();
    writeTracking(
        QOVACameraTrackingView::SmoothTrackingRead,
        changeFrom(record(QOVACameraTrackingView::SmoothTrackingRead),
                   QJsonObject{{QStringLiteral("smooth_transition_mode"), enable}}),
        [serial](const QOVAActionTicket &ticket, const QJsonObject &sent, const QOVASuccessBlock &saved,
            const QOVAFailureBlock &failed) {
            QOVAIOManager::usbManagerShared()->setSmoothTracking(ticket,
                serial, sent.value(QStringLiteral("smooth_transition_mode")).toBool(), saved, failed);
        },
        "Set SmoothTracking Mode Success!", "Set SmoothTracking Status info Failure");
}

void QOVACameraTrackingPageController::getMaximumZoomLevel()
{
    constexpr int read = QOVACameraTrackingView::MaximumZoomRead;
    readStarted(read);
    QPointer<QOVACameraTrackingPageController> self(this);
    const QOVAFailureBlock failed = readFailure("Get Tracking Frame info Failure: ", read);
    QOVAIOManager::usbManagerShared()->getNumberTrackingFrame(showing(),
        serialNumber(),
        [self, failed](const QOVAReplyObject &reply) {
            const auto model = replyModel<TrackingFrameModel>(reply);
            if (!model) {
                failed(QStringLiteral("the reply holds no zoom level"));
                return;
            }
            QOVA_LOG(INFO, UI, "Get Tracking Frame Success!");
            if (self)
                self->readSucceeded(model->toJSONObject(), read);
        },
        failed);
}

void QOVACameraTrackingPageController::setMaximumZoomLevel(const QString &level)
{
    const QString serial = serialNumber();
    writeTracking(
        QOVACameraTrackingView::MaximumZoomRead,
        changeFrom(record(QOVACameraTrackingView::MaximumZoomRead),
                   QJsonObject{{QStringLiteral("zoom_level"), level.toInt()}}),
        [serial](const QOVAActionTicket &ticket, const QJsonObject &sent, const QOVASuccessBlock &saved,
            const QOVAFailureBlock &failed) {
            const int held = sent.value(QStringLiteral("zoom_level")).toInt();
            if (held < 2 || held > 4) {
                // Left as the device has it, at a level the page does not
                // offer: nothing to write.
                saved(QString());
                return;
            }
            QOVAIOManager::usbManagerShared()->setNumberTrackingFrame(ticket, serial, QString::number(held), saved, failed);
        },
        "Set Tracking Frame Success!", "Set Tracking Frame Failure");
}
