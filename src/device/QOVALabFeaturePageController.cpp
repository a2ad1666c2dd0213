#include "QOVALabFeaturePageController.h"

#include "QOVADeviceInfoViewController.h"

#include "QOVAIOManager.h"
#include "QOVANotificationWindow.h"
#include "log/log.h"
#include "models/ConversationModeModel.h"
#include "models/LectureModeModel.h"
#include "settings/QOVALabFeatureDelegate.h"

#include <QPointer>

QOVALabFeaturePageController::QOVALabFeaturePageController(QOVADeviceInfoViewController *device,
                                                           QOVADisplayBaseView *page)
    : QOVADevicePageController(device, page, nullptr)
{
}

QOVALabFeatureViewInterface *QOVALabFeaturePageController::labPage() const
{
    return dynamic_cast<QOVALabFeatureViewInterface *>(page());
}

void QOVALabFeaturePageController::modeNotSaid()
{
    // The change's end is said under the device; the read after it adds no
    // second toast.
    if (QOVASettingsPageHost *h = host(); h && page())
        h->pageReadFailureSaid(page());
}

void QOVALabFeaturePageController::requestConversationModeInformation()
{
    QPointer<QOVALabFeaturePageController> self(this);
    QOVAIOManager::usbManagerShared()->getOrbrinConversationMode(showing(),
        serialNumber(),
        [self](const QOVAReplyObject &reply) {
            QOVA_LOG(INFO, UI, "Get Conversation Mode Success!");
            QOVALabFeatureViewInterface *page = self ? self->labPage() : nullptr;
            if (auto model = replyModel<ConversationModeModel>(reply); model && page)
                page->conversationModeStatus(model);
        },
        readFailure("Request Conversation Mode Status info Failure: "));
}

void QOVALabFeaturePageController::setconversationMode(bool enable)
{
    QPointer<QOVALabFeaturePageController> self(this);
    ask(QOVAUserRequest::ConversationSwitch, {{QStringLiteral("enable"), enable}},
        [self, enable](const QOVADeviceRequests::Ended &end) {
            if (end.end == QOVADeviceRequests::End::Done)
                return false;
            if (QOVALabFeatureViewInterface *page = self->labPage())
                page->setconversationModeFailed(enable);
            self->modeNotSaid();
            self->requestConversationModeInformation();
            return false;
        });
}

void QOVALabFeaturePageController::requestLectureModeInformation()
{
    QPointer<QOVALabFeaturePageController> self(this);
    QOVAIOManager::usbManagerShared()->getOrbrinLectureMode(showing(),
        serialNumber(),
        [self](const QOVAReplyObject &reply) {
            QOVA_LOG(INFO, UI, "Get Lecture Mode Success!");
            QOVALabFeatureViewInterface *page = self ? self->labPage() : nullptr;
            if (auto model = replyModel<LectureModeModel>(reply); model && page)
                page->lectureModeStatus(model);
        },
        readFailure("Request Lecture Mode Status info Failure: "));
}

void QOVALabFeaturePageController::setLectureMode(bool enable)
{
    QPointer<QOVALabFeaturePageController> self(this);
    ask(QOVAUserRequest::LectureSwitch, {{QStringLiteral("enable"), enable}},
        [self, enable](const QOVADeviceRequests::Ended &end) {
            if (end.end == QOVADeviceRequests::End::Done)
                return false;
            if (QOVALabFeatureViewInterface *page = self->labPage())
                page->setLectureModeFailed(enable);
            self->modeNotSaid();
            self->requestLectureModeInformation();
            return false;
        });
}
