#include "QOVABluetoothPageController.h"

#include "QOVADeviceInfoViewController.h"

#include "QOVAIOManager.h"
#include "log/log.h"
#include "models/BloothModel.h"
#include "settings/QOVABLEFeatureView.h"

QOVABluetoothPageController::QOVABluetoothPageController(QOVADeviceInfoViewController *device,
                                                         QOVABLEFeatureView *page)
    : QOVADevicePageController(device, page, page)
{
}

void QOVABluetoothPageController::fetchRecord(const QOVAActionTicket &ticket, int, const RecordBlock &done,
                                  const QOVAFailureBlock &failed)
{
    QOVAIOManager::usbManagerShared()->getOrbrinBloothInformation(ticket, serialNumber(), recordOf<BloothModel>(done, failed),
                                                                   failed);
}

void QOVABluetoothPageController::readAgain(int)
{
    requestBloothInformation();
}

void QOVABluetoothPageController::requestBloothInformation()
{
    readStarted();
    const QOVAFailureBlock failed = readFailure("request bluetooth info failure, reason is ");
    QOVAIOManager::usbManagerShared()->getOrbrinBloothInformation(showing(),
        serialNumber(),
        shownOn<BloothModel, QOVABLEFeatureView>(
            "Get Blooth Information Success!", failed,
            [](QOVABLEFeatureView *page, const std::shared_ptr<const BloothModel> &model) {
                page->bloothInformationStatus(model);
            }),
        failed);
}

// The three flags go out together: the ones the user left are the
// device's, as read just before the write.
void QOVABluetoothPageController::bluetoothEnable(bool enable, bool autopairEnable, bool bleEnable)
{
    const QJsonObject change = changeFrom(record(), QJsonObject{{QStringLiteral("enable"), enable},
                                                                {QStringLiteral("autopair_enable"), autopairEnable},
                                                                {QStringLiteral("ble_enable"), bleEnable}});
    const QString serial = serialNumber();
    WriteHooks hooks;
    hooks.failureLog = QStringLiteral("bluetooth enable failure");
    hooks.saved = [](const QJsonObject &) { QOVA_LOG(INFO, UI, "bluetooth enabled!"); };
    writeFresh(
        0, change,
        [serial](const QOVAActionTicket &ticket, const QJsonObject &sent, const QOVASuccessBlock &saved,
            const QOVAFailureBlock &failed) {
            QOVAIOManager::usbManagerShared()->setDeviceBloothEnable(ticket,
                sent.value(QStringLiteral("enable")).toBool(), sent.value(QStringLiteral("autopair_enable")).toBool(),
                sent.value(QStringLiteral("ble_enable")).toBool(), serial, saved, failed);
        },
        hooks);
}
