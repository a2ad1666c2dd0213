#pragma once
// The controller of the provisioning server page, and its delegate: url,
// user name, mode and server type are one record, written over a read made
// just before (the password is never read back: it goes as typed). The
// DHCP option follows the settings it was saved with.

#include "QOVADevicePageController.h"
#include "setup/QOVAProvisionDelegate.h"

#include <functional>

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

protected:
    void fetchRecord(const QOVAActionTicket &ticket, int read, const RecordBlock &done,
                     const QOVAFailureBlock &failed) override;
    void readAgain(int read) override;

private:
    QOVAProvisionServerView *provisionPage() const;
    // While the settings wait for their fresh read, an option is kept back;
    // it goes right after them, or not at all when they are not sent.
    void settingsWaiting()
    {
        m_settingsWaiting = true;
        m_afterSettings = nullptr;
    }
    void settingsEnded(bool sent);
    void afterSettings(std::function<void()> send);

    bool m_settingsWaiting = false;
    std::function<void()> m_afterSettings;
};
