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

void QOVALabFeaturePageController::modeNotSaved()
{
    QOVANotificationWindow::showNew(false, qtTrId("NOTIFICATION_TIP_SAVE_FAILED"), subject());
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
    const auto ends = watched(
        [](const QString &) { QOVA_LOG(INFO, UI, "Set Conversation Mode Success!"); },
        [self, enable](const QString &reason) {
            QOVA_LOG(ERROR, UI, "Set Conversation Mode Status info Failure: %s", qUtf8Printable(reason));
            if (!self)
                return;
            if (QOVALabFeatureViewInterface *page = self->labPage())
                page->setconversationModeFailed(enable);
            self->modeNotSaved();
            self->requestConversationModeInformation();
        });
    QOVAIOManager::usbManagerShared()->setOrbrinConversationMode(ends.ticket, enable, serialNumber(), ends.saved, ends.failed);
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
    const auto ends = watched(
        [](const QString &) { QOVA_LOG(INFO, UI, "Set Lecture Mode Success!"); },
        [self, enable](const QString &reason) {
            QOVA_LOG(ERROR, UI, "Set Lecture Mode Status info Failure: %s", qUtf8Printable(reason));
            if (!self)
                return;
            if (QOVALabFeatureViewInterface *page = self->labPage())
                page->setLectureModeFailed(enable);
            self->modeNotSaved();
            self->requestLectureModeInformation();
        });
    QOVAIOManager::usbManagerShared()->setOrbrinLectureMode(ends.ticket, enable, serialNumber(), ends.saved, ends.failed);
}
