#include "QOVAPasswordPageController.h"

#include "QOVADeviceInfoViewController.h"

#include "QOVAIOManager.h"
#include "QOVANotificationWindow.h"
#include "QOVARequestFailureText.h"
#include "log/log.h"
#include "models/SimplePasswordModel.h"
#include "settings/QOVAPasswordSettingsView.h"

#include <QPointer>

QOVAPasswordPageController::QOVAPasswordPageController(QOVADeviceInfoViewController *device,
                                                       QOVAPasswordSettingsView *page)
    : QOVADevicePageController(device, page, page)
{
    if (page)
        holdWhileUnderWay(page->passwordSaveButton(), QLatin1String(kPasswordKind));
}

void QOVAPasswordPageController::fetchRecord(const QOVAActionTicket &ticket, int, const RecordBlock &done,
                                  const QOVAFailureBlock &failed)
{
    QOVAIOManager::usbManagerShared()->getOrbrinSimplePasswordStatus(ticket,
        serialNumber(), recordOf<SimplePasswordModel>(done, failed), failed);
}

void QOVAPasswordPageController::readAgain(int)
{
    requestSimplePassWordStatus();
}

void QOVAPasswordPageController::modify(const QString &oldPassword, const QString &newPassword)
{
    QPointer<QOVAPasswordPageController> self(this);
    // The change is the device's: told wherever the user is, under the
    // device's name when it was asked.
    const auto subject = this->subject();
    const auto ends = watched(
        subject,
        [self, subject](const QString &) {
            QOVA_LOG(INFO, UI, "Modify Password Success!");
            QOVANotificationWindow::showNew(true, qtTrId("NOTIFICATION_TIP_SAVE_SUCCESSED"), subject);
            if (auto *page = self ? dynamic_cast<QOVAPasswordSettingsViewInterface *>(self->page()) : nullptr)
                page->passwordChanged();
        },
        [subject](const QString &reason) {
            QOVA_LOG(ERROR, UI, "Modify Password Failure, reason is %s", qUtf8Printable(reason));
            if (reason == QLatin1String("invalid old password"))
                QOVANotificationWindow::showNew(false, qtTrId("NOTIFICATION_TIP_OLD_PWD_ERROR"), subject);
            else if (reason == QLatin1String("invalid new password"))
                QOVANotificationWindow::showNew(false, qtTrId("NOTIFICATION_TIP_NEW_PWD_ERROR"), subject);
            else
                // Any other refusal is a failed save too; the user is told.
                QOVANotificationWindow::showNew(false, qtTrId("NOTIFICATION_TIP_SAVE_FAILED"), subject);
        },
        kPasswordKind);
    QOVAIOManager::usbManagerShared()->modifyAdminPassword(ends.ticket, serialNumber(), oldPassword, newPassword, ends.saved,
                                                           ends.failed);
}

void QOVAPasswordPageController::updateSimplePassword(bool enabled)
{
    if (auto *page = dynamic_cast<QOVAPasswordSettingsViewInterface *>(this->page()))
        page->updateSimplePasswordStatus(enabled);
}

void QOVAPasswordPageController::simplePasswordWritten(bool enabled)
{
    if (isRecordRead())
        updateSimplePassword(enabled);
}

void QOVAPasswordPageController::enableSimplePassword(bool enable)
{
    QPointer<QOVAPasswordPageController> self(this);
    const auto ends = watched(
        [self, enable](const QString &) {
            QOVA_LOG(INFO, UI, "Set Simple Password Success!");
            if (self)
                self->simplePasswordWritten(enable);
        },
        [self, enable](const QString &reason) {
            QOVA_LOG(ERROR, UI, "Set Simple Password Failure, reason is %s", qUtf8Printable(reason));
            if (!self)
                return;
            self->simplePasswordWritten(!enable);
            self->sayNotSaved(reason);
            // Not known whether the device took it: the check box waits for
            // a read, whose failure is said anew.
            if (!requestRefusedByDevice(reason)) {
                if (QOVASettingsPageHost *h = self->host(); h && self->page())
                    h->pageReadsAgain(self->page());
                self->requestSimplePassWordStatus();
            }
        });
    QOVAIOManager::usbManagerShared()->setOrbrinSimpePasswordWithStatus(ends.ticket, serialNumber(), enable, ends.saved, ends.failed);
}

void QOVAPasswordPageController::requestSimplePassWordStatus()
{
    readStarted();
    QPointer<QOVAPasswordPageController> self(this);
    QOVAIOManager::usbManagerShared()->getOrbrinSimplePasswordStatus(showing(),
        serialNumber(),
        [self](const QOVAReplyObject &reply) {
            auto model = replyModel<SimplePasswordModel>(reply);
            if (!self)
                return;
            if (!model) {
                QOVA_LOG(ERROR, UI, "Get Simple Password Failure, reason is %s", "the reply holds no settings");
                self->readFailed();
                return;
            }
            QOVA_LOG(INFO, UI, "Get Simple Password Status Success!");
            logModel(*model);
            self->updateSimplePassword(model->simple_password);
        },
        // The check box shows no value and waits, disabled, for a read.
        readFailure("Get Simple Password Failure, reason is "));
}
