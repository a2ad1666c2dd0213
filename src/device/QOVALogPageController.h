#pragma once
// The controller of the device log page, and its delegate: the device's log
// and its crash file, each written to the user's file whole or not at all.

#include "QOVADevicePageController.h"
#include "settings/QOVALogViewDelegate.h"

class QOVALogPageController : public QOVADevicePageController, public QOVALogViewDelegate {
    Q_OBJECT
public:
    QOVALogPageController(QOVADeviceInfoViewController *device, QOVADisplayBaseView *page);

    // QOVALogViewDelegate
    void logView(QOVALogViewInterface *view, const QString &downloadLogToPath) override;
    void downloadCoredumpLogToPath(const QString &path) override;
    bool refuseDownloadUnderWay(int tag) override;

private:
    void stopLogDownloading();
    void download(QOVAUserRequest request, const QString &path);
};
