#pragma once
// The controller of the Bluetooth page, and its delegate: the three
// switches (enable, auto pair, BLE) are one record, read with the page and
// written together over a read made just before.

#include "QOVADevicePageController.h"
#include "settings/QOVABloothDelegate.h"

class QOVABLEFeatureView;

class QOVABluetoothPageController : public QOVADevicePageController, public QOVABloothDelegate {
    Q_OBJECT
public:
    QOVABluetoothPageController(QOVADeviceInfoViewController *device, QOVABLEFeatureView *page);

    // QOVABloothDelegate
    void requestBloothInformation() override;
    void bluetoothEnable(bool enable, bool autopairEnable, bool bleEnable) override;

protected:
    void readAgain(int read) override;
};
