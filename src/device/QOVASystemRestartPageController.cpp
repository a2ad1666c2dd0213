/*
 * Controller for the System Restart page: it keeps the page's restart button held while a Restart
 * request is under way, and it sends a restart on every request.
 */
#include "QOVASystemRestartPageController.h"

#include "QOVADeviceInfoViewController.h"
#include "settings/QOVASystemRestartView.h"

QOVASystemRestartPageController::QOVASystemRestartPageController(QOVADeviceInfoViewController *device,
                                                                 QOVADisplayBaseView *page)
    : QOVADevicePageController(device, page, nullptr)
{
    // The cast fails for any other page type, and then no button is held.
    if (auto *restart = dynamic_cast<QOVASystemRestartView *>(page))
        holdWhileUnderWay(restart->restartButton(), QOVAUserRequest::Restart);
}

void QOVASystemRestartPageController::sendSystemRestart()
{
    sendRestart();
}
