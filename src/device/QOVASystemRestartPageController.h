#pragma once
// The controller of the System Restart page, and its delegate: a restart
// goes to the device at every click; a refusal is said.

#include "QOVADevicePageController.h"
#include "settings/QOVASystemRestartDelegate.h"

class QOVASystemRestartPageController : public QOVADevicePageController, public QOVASystemRestartDelegate {
    Q_OBJECT
public:
    QOVASystemRestartPageController(QOVADeviceInfoViewController *device, QOVADisplayBaseView *page);

    // QOVASystemRestartDelegate
    void sendSystemRestart() override;
};
