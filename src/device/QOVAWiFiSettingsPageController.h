#pragma once
// The controller of the video bar's Wi-Fi page, and its delegate: the Wi-Fi
// switch, the status (read with the page), the network list, joining and
// leaving a network, the security type and the certificates a network
// needs. Every reply goes to the page as it is when the reply arrives; a
// switch change whose outcome is not known reads the status again, and a
// join whose device leaves before answering is told by the device's name.

#include "QOVADevicePageController.h"
#include "network/QOVAWifiDelegate.h"

class QOVAWiFISettingsView;

class QOVAWiFiSettingsPageController : public QOVADevicePageController, public QOVAWifiDelegate {
    Q_OBJECT
public:
    QOVAWiFiSettingsPageController(QOVADeviceInfoViewController *device, QOVAWiFISettingsView *page);

    // QOVAWifiDelegate
    void wifiEnable(bool enable) override;
    void wifiStatus(QOVAWiFISettingsView *page) override;
    void wifiList(QOVAWiFISettingsView *page) override;
    void requestWiFiConnectedList() override;
    void connectWifiWithNetWorkName(const QJsonObject &params) override;
    void disconnectWifiWithParam(const QJsonObject &params) override;
    void setWifiSecurityType(const QJsonObject &params) override;
    void getWiFiCetificateInfo() override;

protected:
    void readAgain(int read) override;

private:
    QOVAWiFISettingsView *wifiPage() const;
    // A change that failed in a way that leaves open whether the device
    // took it: the status is read again (its controls held meanwhile, its
    // failure said anew). A refusal changes nothing here.
    void readAgainIfUnanswered(const QString &reason);
};
