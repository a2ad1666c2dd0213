// The device page controller's side of the provisioning server page: read
// the device's provisioning settings, write them and the DHCP option, and
// show the outcome on the page.

#include "QOVADeviceInfoViewController.h"

#include "setup/QOVAProvisionServerView.h"

#include "QOVAIOManager.h"
#include "log/log.h"
#include "models/ProvisionServerInfoModel.h"

#include <QPointer>

namespace {

const char kProvisionServerView[] = "provisionServerView";

} // namespace

QOVAProvisionServerView *QOVADeviceInfoViewController::provisionServerView()
{
    return pageAs<QOVAProvisionServerView>(QLatin1String(kProvisionServerView));
}

void QOVADeviceInfoViewController::requestProvision()
{
    QPointer<QOVASettingsPageController> controller = m_provisionPage.data();
    if (controller)
        controller->readStarted();
    QPointer<QOVADeviceInfoViewController> self(this);
    QOVAIOManager::usbManagerShared()->getOrbrinProvisionServerInformation(
        serialNumber(),
        [self, controller](const QOVAReplyObject &reply) {
            const QOVAModelRef *model = std::get_if<QOVAModelRef>(&reply);
            const auto info = model ? std::dynamic_pointer_cast<const ProvisionServerInfoModel>(*model) : nullptr;
            if (!info || !info->provision_server_info) {
                QOVA_LOG(ERROR, UI, "Requset Provision Failure, reason is %s", "the reply holds no settings");
                if (controller)
                    controller->readFailed();
                return;
            }
            if (!self)
                return;
            auto *page = qobject_cast<QOVAProvisionServerView *>(self->builtPage(QLatin1String(kProvisionServerView)));
            if (page && !page->provisionModel(info->provision_server_info) && controller)
                controller->readFailed();
        },
        [controller](const QString &reason) {
            QOVA_LOG(ERROR, UI, "Requset Provision Failure, reason is %s", qUtf8Printable(reason));
            if (controller)
                controller->readFailed();
        });
}

// The provisioning settings go out over a fresh read of them, with the
// fields the user changed (the password is never read back: it goes as
// typed).
void QOVADeviceInfoViewController::setProvisionWithUrl(const QString &url, const QString &name,
                                                       const QString &password, const QString &mode,
                                                       const QString &type)
{
    QOVAProvisionPageController *controller = m_provisionPage;
    if (!controller)
        return;
    const QJsonObject change = QOVADevicePageController::changeFrom(
        controller->record(), QJsonObject{{QStringLiteral("provision_server_url"), url},
                                          {QStringLiteral("provision_username"), name},
                                          {QStringLiteral("provision_mode"), mode},
                                          {QStringLiteral("provision_server_type"), type}});
    const QString serial = serialNumber();
    QPointer<QOVAProvisionServerView> page = qobject_cast<QOVAProvisionServerView *>(controller->page());
    QOVASettingsPageController::WriteHooks hooks;
    hooks.failureLog = QStringLiteral("SetProvision Failure");
    QPointer<QOVAProvisionPageController> provision(controller);
    // Not sent (the fresh read failed, or the device left first): the option
    // kept back for them goes neither.
    hooks.notSaved = [provision] {
        if (provision)
            provision->settingsEnded(false);
    };
    hooks.saved = [page](const QJsonObject &) {
        QOVA_LOG(INFO, UI, "SetProvision Success");
        if (page) {
            // Written: the password is not kept on screen.
            page->clearPassword();
            page->showNotificationWindow(true, qtTrId("NOTIFICATION_TIP_SAVE_SUCCESSED"));
        }
    };
    controller->settingsWaiting();
    const bool started = controller->writeFresh(
        0, change,
        [serial, password, provision](const QJsonObject &sent, const QOVASuccessBlock &saved,
                                      const QOVAFailureBlock &failed) {
            QOVAIOManager::usbManagerShared()->setUSBDeviceProvisionInformation(
                serial, sent.value(QStringLiteral("provision_server_url")).toString(),
                sent.value(QStringLiteral("provision_username")).toString(), password,
                sent.value(QStringLiteral("provision_mode")).toString(),
                sent.value(QStringLiteral("provision_server_type")).toString(), saved, failed);
            if (provision)
                provision->settingsEnded(true);
        },
        hooks);
    if (!started)
        controller->settingsEnded(false);
}

void QOVADeviceInfoViewController::setDhcpOption(const QString &option)
{
    QPointer<QOVADeviceInfoViewController> self(this);
    const auto send = [self, option] {
        if (!self)
            return;
        const auto ends = self->watched(
            [](const QString &) { QOVA_LOG(INFO, UI, "Set DHCP Option Success!"); },
            [self](const QString &reason) {
                QOVA_LOG(ERROR, UI, "Set DHCP Option failure: %s", qUtf8Printable(reason));
                // A refused option must not pass for saved behind the
                // settings' success toast.
                if (!self)
                    return;
                if (auto *view =
                        qobject_cast<QOVAProvisionServerView *>(self->builtPage(QLatin1String(kProvisionServerView))))
                    view->showNotificationWindow(false, qtTrId("NOTIFICATION_TIP_SAVE_FAILED"));
            });
        QOVAIOManager::usbManagerShared()->setUSBDeviceDhcpOption(self->serialNumber(), option, ends.saved,
                                                                 ends.failed);
    };
    if (QOVAProvisionPageController *controller = m_provisionPage)
        controller->afterSettings(send);
    else
        send();
}
