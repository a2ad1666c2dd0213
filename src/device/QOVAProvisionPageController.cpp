#include "QOVAProvisionPageController.h"

#include "QOVADeviceInfoViewController.h"

#include "QOVAIOManager.h"
#include "log/log.h"
#include "models/ProvisionServerInfoModel.h"
#include "setup/QOVAProvisionServerView.h"

#include <QPointer>

#include <utility>

QOVAProvisionPageController::QOVAProvisionPageController(QOVADeviceInfoViewController *device,
                                                         QOVAProvisionServerView *page)
    : QOVADevicePageController(device, page, page)
{
}

QOVAProvisionServerView *QOVAProvisionPageController::provisionPage() const
{
    return qobject_cast<QOVAProvisionServerView *>(page());
}

void QOVAProvisionPageController::settingsEnded(bool sent)
{
    m_settingsWaiting = false;
    std::function<void()> next = std::exchange(m_afterSettings, nullptr);
    if (sent && next)
        next();
}

void QOVAProvisionPageController::afterSettings(std::function<void()> send)
{
    if (m_settingsWaiting)
        m_afterSettings = std::move(send);
    else
        send();
}

void QOVAProvisionPageController::fetchRecord(const QOVAActionTicket &ticket, int, const RecordBlock &done,
                                  const QOVAFailureBlock &failed)
{
    QOVAIOManager::usbManagerShared()->getOrbrinProvisionServerInformation(ticket,
        serialNumber(),
        [done, failed](const QOVAReplyObject &reply) {
            const auto info = replyModel<ProvisionServerInfoModel>(reply);
            if (!info || !info->provision_server_info) {
                failed(QStringLiteral("the reply holds no settings"));
                return;
            }
            done(info->provision_server_info->toJSONObject());
        },
        failed);
}

void QOVAProvisionPageController::readAgain(int)
{
    requestProvision();
}

void QOVAProvisionPageController::requestProvision()
{
    readStarted();
    QPointer<QOVAProvisionPageController> self(this);
    QOVAIOManager::usbManagerShared()->getOrbrinProvisionServerInformation(showing(),
        serialNumber(),
        [self](const QOVAReplyObject &reply) {
            const QOVAModelRef *model = std::get_if<QOVAModelRef>(&reply);
            const auto info = model ? std::dynamic_pointer_cast<const ProvisionServerInfoModel>(*model) : nullptr;
            if (!self)
                return;
            if (!info || !info->provision_server_info) {
                QOVA_LOG(ERROR, UI, "Requset Provision Failure, reason is %s", "the reply holds no settings");
                self->readFailed();
                return;
            }
            QOVAProvisionServerView *page = self->provisionPage();
            if (page && !page->provisionModel(info->provision_server_info))
                self->readFailed();
        },
        [self](const QString &reason) {
            QOVA_LOG(ERROR, UI, "Requset Provision Failure, reason is %s", qUtf8Printable(reason));
            if (self)
                self->readFailed();
        });
}

// The provisioning settings go out over a fresh read of them, with the
// fields the user changed.
void QOVAProvisionPageController::setProvisionWithUrl(const QString &url, const QString &name,
                                                      const QString &password, const QString &mode,
                                                      const QString &type)
{
    const QJsonObject change = changeFrom(record(), QJsonObject{{QStringLiteral("provision_server_url"), url},
                                                                {QStringLiteral("provision_username"), name},
                                                                {QStringLiteral("provision_mode"), mode},
                                                                {QStringLiteral("provision_server_type"), type}});
    const QString serial = serialNumber();
    QPointer<QOVAProvisionServerView> page = provisionPage();
    WriteHooks hooks;
    hooks.failureLog = QStringLiteral("SetProvision Failure");
    QPointer<QOVAProvisionPageController> self(this);
    // Not sent (the fresh read failed, or the device left first): the option
    // kept back for them goes neither.
    hooks.notSaved = [self] {
        if (self)
            self->settingsEnded(false);
    };
    hooks.saved = [page](const QJsonObject &) {
        QOVA_LOG(INFO, UI, "SetProvision Success");
        if (page) {
            // Written: the password is not kept on screen.
            page->clearPassword();
            page->showNotificationWindow(true, qtTrId("NOTIFICATION_TIP_SAVE_SUCCESSED"));
        }
    };
    settingsWaiting();
    const bool started = writeFresh(
        0, change,
        [serial, password, self](const QOVAActionTicket &ticket, const QJsonObject &sent, const QOVASuccessBlock &saved,
                                 const QOVAFailureBlock &failed) {
            QOVAIOManager::usbManagerShared()->setUSBDeviceProvisionInformation(ticket,
                serial, sent.value(QStringLiteral("provision_server_url")).toString(),
                sent.value(QStringLiteral("provision_username")).toString(), password,
                sent.value(QStringLiteral("provision_mode")).toString(),
                sent.value(QStringLiteral("provision_server_type")).toString(), saved, failed);
            if (self)
                self->settingsEnded(true);
        },
        hooks);
    if (!started)
        settingsEnded(false);
}

void QOVAProvisionPageController::setDhcpOption(const QString &option)
{
    QPointer<QOVAProvisionPageController> self(this);
    afterSettings([self, option] {
        if (!self)
            return;
        const auto ends = self->watched(
            [](const QString &) { QOVA_LOG(INFO, UI, "Set DHCP Option Success!"); },
            [self](const QString &reason) {
                QOVA_LOG(ERROR, UI, "Set DHCP Option failure: %s", qUtf8Printable(reason));
                // A refused option must not pass for saved behind the
                // settings' success toast.
                if (QOVAProvisionServerView *view = self ? self->provisionPage() : nullptr)
                    view->showNotificationWindow(false, qtTrId("NOTIFICATION_TIP_SAVE_FAILED"));
            });
        QOVAIOManager::usbManagerShared()->setUSBDeviceDhcpOption(ends.ticket, self->serialNumber(), option, ends.saved,
                                                                 ends.failed);
    });
}
