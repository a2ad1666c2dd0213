/*
 * Reads the device's Bluetooth record only to tell the pairing page whether Bluetooth is on, and
 * sends the pairing itself as a device request.
 */
#include "QOVABluetoothPairModePageController.h"

#include "QOVADeviceInfoViewController.h"

#include "QOVAIOManager.h"
#include "models/BloothModel.h"
#include "settings/QOVABluetoothPairMode.h"

QOVABluetoothPairModePageController::QOVABluetoothPairModePageController(QOVADeviceInfoViewController *device,
                                                                         QOVABluetoothPairMode *page)
    : QOVADevicePageController(device, page, page)
{
    // Start Pair is held while a BluetoothPair request for the device is under way.
    if (page)
        holdWhileUnderWay(page->startPairButton(), QOVAUserRequest::BluetoothPair);
}

void QOVABluetoothPairModePageController::readAgain(int)
{
    bluetoothEnabled();
}

void QOVABluetoothPairModePageController::bluetoothEnabled()
{
    // The same block reports both a failed request and a reply without the record.
    const QOVAFailureBlock failed = readFailure("Request bluetooth info Failure: ");
    QOVAIOManager::usbManagerShared()->getOrbrinBloothInformation(showing(),
        serialNumber(),
        shownOn<BloothModel, QOVABluetoothPairMode>(
            "Get BloothModel for StartPair Success!", failed,
            [](QOVABluetoothPairMode *page, const std::shared_ptr<const BloothModel> &model) {
                // Of the whole record, only the enable flag reaches the page.
                page->updatePairMode(model->isEnable());
            }),
        failed);
}

void QOVABluetoothPairModePageController::bluetoothAutoPair()
{
    // The pairing is the device's: its refusal is told wherever the user is.
    ask(QOVAUserRequest::BluetoothPair);
}
