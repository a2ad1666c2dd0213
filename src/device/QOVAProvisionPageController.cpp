/*
 * Controls the provisioning server page: it reads the server settings into the view and writes the
 * changed ones as one device request. A DHCP option saved with them goes out only once the device
 * took those settings. OptionAfterSettings is shared by m_option and the settings write's taken
 * hook. It sends when it has both an option and taken settings, whichever comes first. The
 * constructor holds the Save button while either request is still out for the device.
 */
#include "QOVAProvisionPageController.h"

#include "QOVADeviceInfoViewController.h"
#include "QOVADeviceRequests.h"

#include "QOVAIOManager.h"
#include "log/log.h"
#include "models/ProvisionServerInfoModel.h"
#include "setup/QOVAProvisionServerView.h"

#include <QPointer>

#include <optional>
#include <utility>

QOVAProvisionPageController::QOVAProvisionPageController(QOVADeviceInfoViewController *device,
                                                         QOVAProvisionServerView *page)
    : QOVADevicePageController(device, page, page)
{
    // A Save still under way for the device (asked on an earlier showing)
    // holds the Save: its settings, then its option.
    if (page) {
        // Two holds on one button: either request still out keeps it held.
        holdWhileUnderWay({page->provisionSaveButton()}, QOVAUserRequest::ProvisionSave);
        holdWhileUnderWay({page->provisionSaveButton()}, QOVAUserRequest::DhcpOptionSave);
    }
}

// The DHCP option of a Save: it goes once the settings it was saved with are
// taken, or not at all when they are not; held by the settings' request.
struct QOVAProvisionPageController::OptionAfterSettings {
    // Only SettingsTaken lets send go. SettingsNotTaken only logs when an option waits.
    enum State { SettingsOut, SettingsTaken, SettingsNotTaken } state = SettingsOut;
    std::optional<QString> option;
    QOVANotificationWindow::Subject subject;

    void given(const QString &value)
    {
        option = value;
        send();
    }
    void settingsTaken(const QOVANotificationWindow::Subject &taken)
    {
        state = SettingsTaken;
        subject = taken;
        send();
    }
    void send()
    {
        if (state == SettingsNotTaken && option)
            QOVA_LOG(INFO, UI, "DHCP option not sent: the settings it was saved with were not taken");
        if (state != SettingsTaken || !option)
            return;
        // Exchange empties the option, so a second send for this Save asks nothing.
        const QString value = *std::exchange(option, std::nullopt);
        // The option goes under the taken settings' subject, naming the device as their request
        // did.
        QOVADeviceRequests::ask({QOVAUserRequest::DhcpOptionSave, subject, QJsonObject{{QStringLiteral("option"), value}}});
    }
};

QOVAProvisionServerView *QOVAProvisionPageController::provisionPage() const
{
    return qobject_cast<QOVAProvisionServerView *>(page());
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
            // The reply is a variant. Anything but a model, or a model of another type, gives null
            // and a failed read.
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
            // A view that rejects the model makes a failed read. With the page gone, nothing is
            // reported.
            if (page && !page->provisionModel(info->provision_server_info))
                self->readFailed();
        },
        [self](const QOVAFailure &reason) {
            QOVA_LOG(ERROR, UI, "Requset Provision Failure, reason is %s", qUtf8Printable(reason.text()));
            if (self)
                self->readFailed();
        });
}

// The provisioning settings go out over a fresh read of them, with the
// fields the user changed; the password goes as typed.
void QOVAProvisionPageController::setProvisionWithUrl(const QString &url, const QString &name,
                                                      const QString &password, const QString &mode,
                                                      const QString &type)
{
    // The password stays out of the comparison with the read record and travels in the options.
    const QJsonObject change = changeFrom(record(), QJsonObject{{QStringLiteral("provision_server_url"), url},
                                                                {QStringLiteral("provision_username"), name},
                                                                {QStringLiteral("provision_mode"), mode},
                                                                {QStringLiteral("provision_server_type"), type}});
    QPointer<QOVAProvisionServerView> page = provisionPage();
    // Held both by the taken hook and by m_option, so it outlives this controller while its
    // request is out.
    auto option = std::make_shared<OptionAfterSettings>();
    WriteHooks hooks;
    hooks.saved = [page](const QJsonObject &) {
        // Written: the password is not kept on screen.
        if (page)
            page->clearPassword();
    };
    hooks.taken = [option](const QJsonObject &, const QOVANotificationWindow::Subject &subject) {
        option->settingsTaken(subject);
    };
    // A newer Save replaces m_option. The older object lives on in its own request's hook.
    m_option = option;
    // A refused write marks the option never to go. An option given for this Save afterwards is
    // only logged.
    if (!write(0, QOVAUserRequest::ProvisionSave, change, hooks, QJsonObject{{QStringLiteral("password"), password}}))
        option->state = OptionAfterSettings::SettingsNotTaken;
}

bool QOVAProvisionPageController::refuseSaveUnderWay()
{
    // The Save out keeps its option, still to follow its settings.
    return refuseUnderWay(QOVAUserRequest::ProvisionSave) || refuseUnderWay(QOVAUserRequest::DhcpOptionSave);
}

void QOVAProvisionPageController::setDhcpOption(const QString &option)
{
    // m_option is never cleared, so each option follows the latest Save. If that Save's settings
    // were already taken, the option goes at once. If they were not taken, it is dropped.
    if (m_option) {
        m_option->given(option);
        return;
    }
    // With no Save behind it, a local object marked taken with the current subject asks at once.
    OptionAfterSettings alone;
    alone.given(option);
    alone.settingsTaken(subject());
}
