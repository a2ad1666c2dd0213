#include "QOVAFactoryResetPageController.h"

#include "QOVADeviceInfoViewController.h"
#include "settings/QOVAFactoryResetView.h"

#include "QOVANotificationWindow.h"
#include "log/log.h"

#include <QPointer>

QOVAFactoryResetPageController::QOVAFactoryResetPageController(QOVADeviceInfoViewController *device,
                                                               QOVADisplayBaseView *page)
    : QOVADevicePageController(device, page, nullptr)
{
    if (auto *reset = dynamic_cast<QOVAFactoryResetView *>(page))
        holdWhileUnderWay(reset->restartButton(), QOVAUserRequest::FactoryReset);
}

void QOVAFactoryResetPageController::sendFactoryReset()
{
    QOVA_LOG(INFO, UI, "QOVAFactoryResetPageController::sendFactoryReset");
    // One reset at a time: a press while one is out puts up no mask of its
    // own.
    if (refuseUnderWay(QOVAUserRequest::FactoryReset))
        return;
    // The mask belongs to the device page: its end is told to the device
    // page even when this page has gone meanwhile.
    QPointer<QOVADeviceInfoViewController> host(device());
    if (host)
        host->pageDeviceResetStarted();
    // Its end is told wherever the user is, under the device's name when
    // it was asked; it is under way for the device until answered.
    ask(QOVAUserRequest::FactoryReset, {}, {}, [host](const QOVADeviceRequests::Ended &end) {
        if (host)
            host->pageDeviceResetEnded(end.end == QOVADeviceRequests::End::Done);
        return false;
    });
}
