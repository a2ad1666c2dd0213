#pragma once
// The controller of the Bluetooth pairing page, and its delegate: it reads
// whether the device's Bluetooth is on (Start Pair is offered only then)
// and starts the pairing.

#include "QOVADevicePageController.h"
#include "settings/QOVABloothAutoPairDelegate.h"

class QOVABluetoothPairMode;

class QOVABluetoothPairModePageController : public QOVADevicePageController, public QOVABloothAutoPairDelegate {
    Q_OBJECT
public:
    QOVABluetoothPairModePageController(QOVADeviceInfoViewController *device, QOVABluetoothPairMode *page);

    // QOVABloothAutoPairDelegate
    void bluetoothEnabled() override;
    void bluetoothAutoPair() override;

protected:
    void readAgain(int read) override;
};
