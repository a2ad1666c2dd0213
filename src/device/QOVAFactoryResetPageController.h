#pragma once
// The controller of the Factory Reset page, and its delegate: the reset
// goes to the device while the device page waits, masked, for it to come
// back (the device page keeps the mask and its timer); a refusal lifts the
// mask and is said.

#include "QOVADevicePageController.h"
#include "settings/QOVAFactoryResetDelegate.h"

class QOVAFactoryResetPageController : public QOVADevicePageController, public QOVAFactoryResetDelegate {
    Q_OBJECT
public:
    QOVAFactoryResetPageController(QOVADeviceInfoViewController *device, QOVADisplayBaseView *page);

    // QOVAFactoryResetDelegate
    void sendFactoryReset() override;
};
