#pragma once
// The controller of the on-screen display page, and its delegate: one
// switch, read with the page and written alone.

#include "QOVADevicePageController.h"
#include "camera/QOVAOSDViewDelegate.h"

class QOVAOSDView;

class QOVAOSDPageController : public QOVADevicePageController, public QOVAOSDViewDelegate {
    Q_OBJECT
public:
    QOVAOSDPageController(QOVADeviceInfoViewController *device, QOVAOSDView *page);

    // QOVAOSDViewDelegate
    void osdView(QOVAOSDView *page, bool enableOSD) override;
    void osdViewGetStatus(QOVAOSDView *page) override;

protected:
    void readAgain(int read) override;
};
