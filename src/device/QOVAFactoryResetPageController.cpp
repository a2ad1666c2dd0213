#include "QOVAFactoryResetPageController.h"

#include "QOVADeviceInfoViewController.h"
#include "settings/QOVAFactoryResetView.h"

#include "QOVAIOManager.h"
#include "QOVANotificationWindow.h"
#include "log/log.h"

#include <QPointer>

QOVAFactoryResetPageController::QOVAFactoryResetPageController(QOVADeviceInfoViewController *device,
                                                               QOVADisplayBaseView *page)
    : QOVADevicePageController(device, page, nullptr)
{
    if (auto *reset = dynamic_cast<QOVAFactoryResetView *>(page))
        holdWhileUnderWay(reset->restartButton(), QLatin1String(kResetKind));
}

void QOVAFactoryResetPageController::sendFactoryReset()
{
    QOVA_LOG(INFO, UI, "QOVAFactoryResetPageController::sendFactoryReset");
    // The mask belongs to the device page: its end is told to the device
    // page even when this page has gone meanwhile.
    QPointer<QOVADeviceInfoViewController> host(device());
    if (host)
        host->pageDeviceResetStarted();
    // Its refusal is said wherever the user is, under the device's name
    // when it was asked; it is under way for the device until answered.
    const QOVANotificationWindow::Subject asked = subject();
    auto mark = QOVAUserRequests::begin(serialNumber(), QLatin1String(kResetKind));
    QOVAIOManager::usbManagerShared()->sendUSBDeviceOpsCmd(
        QOVAActionTicket::unowned("a factory reset's end lifts the device page's mask"),
        serialNumber(), QStringLiteral("reset"),
        [host, mark](const QString &) {
            mark->end();
            QOVA_LOG(INFO, UI, "send factory reset successfully.");
            if (host)
                host->pageDeviceResetEnded(true);
        },
        [host, mark, asked](const QString &reason) {
            mark->end();
            QOVA_LOG(ERROR, UI, "Factory reset failure, reason is %s.", qUtf8Printable(reason));
            if (host)
                host->pageDeviceResetEnded(false);
            QOVANotificationWindow::showNew(false, qtTrId("NOTIFICATION_REQUEST_REJECTED"), asked);
        });
}
