#pragma once
// The controller of the provisioning server page, and its delegate: url,
// user name, mode and server type are one record, written over a read made
// just before (the password is never read back: it goes as typed). The
// DHCP option follows the settings it was saved with, once the device took
// them. Both are requests of the device's (QOVADeviceRequests): they go on,
// and their ends are told, wherever the user is.

#include "QOVADevicePageController.h"
#include "setup/QOVAProvisionDelegate.h"

#include <memory>

class QOVAProvisionServerView;

class QOVAProvisionPageController : public QOVADevicePageController, public QOVAProvisionDelegate {
    Q_OBJECT
public:
    QOVAProvisionPageController(QOVADeviceInfoViewController *device, QOVAProvisionServerView *page);

    // QOVAProvisionDelegate
    void requestProvision() override;
    void setProvisionWithUrl(const QString &url, const QString &name, const QString &password, const QString &mode,
                             const QString &type) override;
    void setDhcpOption(const QString &option) override;
    bool refuseSaveUnderWay() override;

protected:
    void readAgain(int read) override;

private:
    struct OptionAfterSettings;
    QOVAProvisionServerView *provisionPage() const;

    // The option of the last Save, kept back while its settings are out
    // (it belongs to their request, not to this page).
    std::shared_ptr<OptionAfterSettings> m_option;
};
