#include "QOVASystemRestartPageController.h"

#include "QOVADeviceInfoViewController.h"

QOVASystemRestartPageController::QOVASystemRestartPageController(QOVADeviceInfoViewController *device,
                                                                 QOVADisplayBaseView *page)
    : QOVADevicePageController(device, page, nullptr)
{
}

void QOVASystemRestartPageController::sendSystemRestart()
{
    sendRestart();
}
