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
    // A change still under way for the device (asked on an earlier
    // showing) holds the switches of the record.
    if (page)
        holdWhileUnderWay({page->bluetoothSwitch(), page->bleSwitch(), page->checkButton()},
                          QOVAUserRequest::BluetoothSave);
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
    write(0, QOVAUserRequest::BluetoothSave, change);
}
