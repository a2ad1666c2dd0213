#include "QOVABluetoothPairModePageController.h"

#include "QOVADeviceInfoViewController.h"

#include "QOVAIOManager.h"
#include "log/log.h"
#include "models/BloothModel.h"
#include "settings/QOVABluetoothPairMode.h"

#include <QPointer>

QOVABluetoothPairModePageController::QOVABluetoothPairModePageController(QOVADeviceInfoViewController *device,
                                                                         QOVABluetoothPairMode *page)
    : QOVADevicePageController(device, page, page)
{
}

void QOVABluetoothPairModePageController::readAgain(int)
{
    bluetoothEnabled();
}

void QOVABluetoothPairModePageController::bluetoothEnabled()
{
    QPointer<QOVABluetoothPairModePageController> self(this);
    QOVAIOManager::usbManagerShared()->getOrbrinBloothInformation(
        serialNumber(),
        [self](const QOVAReplyObject &reply) {
            if (!self)
                return;
            auto model = replyModel<BloothModel>(reply);
            if (!model) {
                QOVA_LOG(ERROR, UI, "Request bluetooth info Failure: %s", "the reply holds no settings");
                self->readFailed();
                return;
            }
            QOVA_LOG(INFO, UI, "Get BloothModel for StartPair Success!");
            logModel(*model);
            if (auto *page = qobject_cast<QOVABluetoothPairMode *>(self->page()))
                page->updatePairMode(model->isEnable());
        },
        readFailure("Request bluetooth info Failure: "));
}

void QOVABluetoothPairModePageController::bluetoothAutoPair()
{
    QOVAIOManager::usbManagerShared()->setOrbrinBluetoothAutoPairEnable(
        serialNumber(), [](const QString &) {}, [](const QString &) {});
}
