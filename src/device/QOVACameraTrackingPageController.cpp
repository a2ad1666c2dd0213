#include "QOVACameraTrackingPageController.h"

#include "QOVADeviceInfoViewController.h"

#include "QOVADeviceRequests.h"
#include "QOVAIOManager.h"
#include "camera/QOVACameraTrackingView.h"
#include "log/log.h"
#include "models/AutoTrackingModel.h"
#include "models/SmoothTrackingModel.h"
#include "models/TrackingFrameModel.h"

#include <QPointer>

namespace {

// The writes of the page's Save.
constexpr QOVAUserRequest kTrackingSaveRequests[] = {QOVAUserRequest::TrackingSave,
                                                     QOVAUserRequest::TrackingFrameSave,
                                                     QOVAUserRequest::SmoothTrackingSave};

} // namespace

QOVACameraTrackingPageController::QOVACameraTrackingPageController(QOVADeviceInfoViewController *device,
                                                                   QOVACameraTrackingView *page)
    : QOVADevicePageController(device, page, page)
{
    // A Save still under way for the device (asked on an earlier showing)
    // holds the Save, whichever of its writes is out.
    if (page) {
        for (QOVAUserRequest request : kTrackingSaveRequests)
            holdWhileUnderWay({page->saveButton()}, request);
    }
}

bool QOVACameraTrackingPageController::refuseSaveUnderWay()
{
    // Asked before the press starts anything: the Save out keeps its action
    // and its later writes, and ends as its own.
    for (QOVAUserRequest request : kTrackingSaveRequests) {
        if (refuseUnderWay(request))
            return true;
    }
    return false;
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
                failed(QOVAFailure::unreadable(QStringLiteral("the reply holds no settings")));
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

void QOVACameraTrackingPageController::writeTracking(int read, QOVAUserRequest request, const QJsonObject &change)
{
    // One of its kind still out was told as under way: that one may still
    // be saved, so this Save is not said to have failed.
    if (!write(read, request, change) && !QOVADeviceRequests::isUnderWay(serialNumber(), request))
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
    writeTracking(QOVACameraTrackingView::TrackingSettingsRead, QOVAUserRequest::TrackingSave,
                  changeFrom(record(QOVACameraTrackingView::TrackingSettingsRead),
                             QJsonObject{{QStringLiteral("group_framing"), groupFraming},
                                         {QStringLiteral("talker_tracking"), talkerTracking},
                                         {QStringLiteral("tracking_speed"), trackingSpeed},
                                         {QStringLiteral("framing_size"), framingSize}}));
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
                failed(QOVAFailure::unreadable(QStringLiteral("the reply holds no state")));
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
    writeTracking(QOVACameraTrackingView::SmoothTrackingRead, QOVAUserRequest::SmoothTrackingSave,
                  changeFrom(record(QOVACameraTrackingView::SmoothTrackingRead),
                             QJsonObject{{QStringLiteral("smooth_transition_mode"), enable}}));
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
                failed(QOVAFailure::unreadable(QStringLiteral("the reply holds no zoom level")));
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
    // A level left as the device has it, at one the page does not offer,
    // is not written (see the request's row).
    writeTracking(QOVACameraTrackingView::MaximumZoomRead, QOVAUserRequest::TrackingFrameSave,
                  changeFrom(record(QOVACameraTrackingView::MaximumZoomRead),
                             QJsonObject{{QStringLiteral("zoom_level"), level.toInt()}}));
}
