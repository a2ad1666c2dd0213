#include "QOVASystemRestartPageController.h"

#include "QOVADeviceInfoViewController.h"

#include "QOVAIOManager.h"
#include "QOVANotificationWindow.h"
#include "log/log.h"

QOVASystemRestartPageController::QOVASystemRestartPageController(QOVADeviceInfoViewController *device,
                                                                 QOVADisplayBaseView *page)
    : QOVADevicePageController(device, page, nullptr)
{
}

void QOVASystemRestartPageController::sendSystemRestart()
{
    QOVAIOManager::usbManagerShared()->sendUSBDeviceOpsCmd(
        serialNumber(), QStringLiteral("restart"),
        [](const QString &) { QOVA_LOG(INFO, UI, "send system restart successfully."); },
        [](const QString &reason) {
            QOVA_LOG(ERROR, UI, "Restart system restart failure, reason is %s.", qUtf8Printable(reason));
            QOVANotificationWindow::showNew(false, qtTrId("NOTIFICATION_REQUEST_REJECTED"));
        });
}
