#pragma once
// What the network page of the network camera asks of its owner (the device
// page controller). The page offers no Wi-Fi part: it asks for no join.

#include <QJsonObject>

class QOVANetworkDelegate {
public:
    virtual ~QOVANetworkDelegate() = default;
    virtual void networkStatus() = 0;
    // {"network_mode": "Ethernet", "IPV4setting" or "Security_802_1_x":
    // the user's change}: only the keys the user changed; the owner writes
    // them over the settings as the camera holds them just before.
    virtual void connectIPV4WithDictionaryParams(const QJsonObject &params) = 0;
    virtual void enableVaskoWiFi(const QJsonObject &params) = 0;
};
