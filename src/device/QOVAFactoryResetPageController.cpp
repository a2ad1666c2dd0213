#include "QOVAFactoryResetPageController.h"

#include "QOVADeviceInfoViewController.h"

#include "QOVAIOManager.h"
#include "QOVANotificationWindow.h"
#include "log/log.h"

#include <QPointer>

QOVAFactoryResetPageController::QOVAFactoryResetPageController(QOVADeviceInfoViewController *device,
                                                               QOVADisplayBaseView *page)
    : QOVADevicePageController(device, page, nullptr)
{
}

void QOVAFactoryResetPageController::sendFactoryReset()
{
    QOVA_LOG(INFO, UI, "QOVAFactoryResetPageController::sendFactoryReset");
    // The mask belongs to the device page: its end is told to the device
    // page even when this page has gone meanwhile.
    QPointer<QOVADeviceInfoViewController> host(device());
    if (host)
        host->pageDeviceResetStarted();
    QOVAIOManager::usbManagerShared()->sendUSBDeviceOpsCmd(
        QOVAActionTicket::unowned("a factory reset's end lifts the device page's mask"),
        serialNumber(), QStringLiteral("reset"),
        [host](const QString &) {
            QOVA_LOG(INFO, UI, "send factory reset successfully.");
            if (host)
                host->pageDeviceResetEnded(true);
        },
        [host](const QString &reason) {
            QOVA_LOG(ERROR, UI, "Factory reset failure, reason is %s.", qUtf8Printable(reason));
            if (host)
                host->pageDeviceResetEnded(false);
            QOVANotificationWindow::showNew(false, qtTrId("NOTIFICATION_REQUEST_REJECTED"));
        });
}
