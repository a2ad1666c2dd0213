/*
 * Controls the Password Settings page: the administrator password's change, and the simple
 * password check box read from and written to the device. Both changes go out through ask as
 * device requests. A switch's outcome reaches the box only through simplePasswordWritten. When the
 * device may or may not have taken the switch, a fresh status read follows, the same read that
 * readAgain starts.
 */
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
    // An earlier showing's change still out for this device keeps the save button held.
    if (page)
        holdWhileUnderWay(page->passwordSaveButton(), QOVAUserRequest::PasswordChange);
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
    ask(QOVAUserRequest::PasswordChange,
        {{QStringLiteral("old_password"), oldPassword}, {QStringLiteral("new_password"), newPassword}},
        [self](const QOVADeviceRequests::Ended &end) {
            // Only a Done end reaches the page, through the settings view interface. A page of
            // another type is told nothing.
            if (end.end != QOVADeviceRequests::End::Done)
                return false;
            if (auto *page = dynamic_cast<QOVAPasswordSettingsViewInterface *>(self->page()))
                page->passwordChanged();
            return false;
        });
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
    ask(QOVAUserRequest::SimplePasswordSwitch, {{QStringLiteral("enable"), enable}},
        [self, enable](const QOVADeviceRequests::Ended &end) {
            if (end.end == QOVADeviceRequests::End::Done) {
                self->simplePasswordWritten(enable);
                return false;
            }
            // Any end but Done shows the opposite of what was asked. For example, asking true and
            // being refused shows false, if the record is read.
            self->simplePasswordWritten(!enable);
            // Not known whether the device took it: the check box waits for
            // a read, whose failure is said anew.
            if (end.end == QOVADeviceRequests::End::NotKnown) {
                // The host is told the page reads again only while both host and page exist. The
                // status read below starts either way.
                if (QOVASettingsPageHost *h = self->host(); h && self->page())
                    h->pageReadsAgain(self->page());
                self->requestSimplePassWordStatus();
            }
            return false;
        });
}

void QOVAPasswordPageController::requestSimplePassWordStatus()
{
    readStarted();
    QPointer<QOVAPasswordPageController> self(this);
    QOVAIOManager::usbManagerShared()->getOrbrinSimplePasswordStatus(showing(),
        serialNumber(),
        [self](const QOVAReplyObject &reply) {
            // Parsed before the guard check. If the controller is gone, the result is dropped.
            auto model = replyModel<SimplePasswordModel>(reply);
            if (!self)
                return;
            // An answer without a parsable model counts as a failed read, like a transport
            // failure.
            if (!model) {
                QOVA_LOG(ERROR, UI, "Get Simple Password Failure, reason is %s", "the reply holds no settings");
                self->readFailed();
                return;
            }
            QOVA_LOG(INFO, UI, "Get Simple Password Status Success!");
            logModel(*model);
            // A read sets the box directly, without the read check that a write's answer goes
            // through.
            self->updateSimplePassword(model->simple_password);
        },
        // The check box shows no value and waits, disabled, for a read.
        readFailure("Get Simple Password Failure, reason is "));
}
