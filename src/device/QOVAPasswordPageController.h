#pragma once
// The controller of the Password Settings page, and its delegate: the
// administrator password's change, and the simple password check box (a
// record of one value, read with the page and written alone).

#include "QOVADevicePageController.h"
#include "settings/QOVAPasswordSettingDelegate.h"

class QOVAPasswordSettingsView;

class QOVAPasswordPageController : public QOVADevicePageController, public QOVAPasswordSettingDelegate {
    Q_OBJECT
public:
    QOVAPasswordPageController(QOVADeviceInfoViewController *device, QOVAPasswordSettingsView *page);

    // QOVAPasswordSettingDelegate
    void modify(const QString &oldPassword, const QString &newPassword) override;
    void enableSimplePassword(bool enable) override;
    void requestSimplePassWordStatus() override;

protected:
    void readAgain(int read) override;

private:
    void updateSimplePassword(bool enabled);
    // A write's answer is not a read: while the page's last read failed or
    // a new one waits, the check box stays as it is, held.
    void simplePasswordWritten(bool enabled);
};
