#pragma once
// The controller of the Configuration page, and its delegate: the device's
// configuration exported to a file (whole or not at all) and a file
// imported into the device. A device that refuses a file says why; an
// import taken makes the device page read the device's facts again.

#include "QOVADevicePageController.h"
#include "settings/QOVAConfigurationViewDelegate.h"

class QOVAConfigurationPageController : public QOVADevicePageController, public QOVAConfigurationViewDelegate {
    Q_OBJECT
public:
    QOVAConfigurationPageController(QOVADeviceInfoViewController *device, QOVADisplayBaseView *page);

    // QOVAConfigurationViewDelegate
    void getConfigFile(QOVADisplayBaseView *view, const QString &downloadFilepath) override;
    void importConfigFileFromPC(QOVADisplayBaseView *view, const QString &filePath) override;
};
