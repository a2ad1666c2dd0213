#pragma once
// The controller of the video bar's Wi-Fi page, and its delegate: the Wi-Fi
// switch, the status (read with the page), the network list, joining and
// leaving a network, the security type and the certificates a network
// needs. A switch change whose outcome is not known reads the status again,
// and a join whose device leaves before answering is told by the device's
// name.
//
// A status read (the page's own, or one a device's event starts) sets the
// switches only while it is the latest read and the user has not flipped a
// switch since it went out; a flip's end sets a switch only while no later
// flip or status read did.

#include "QOVAFailure.h"
#include "QOVADevicePageController.h"
#include "network/QOVAWifiDelegate.h"
#include "util/QOVAActionTicket.h"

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
    void readAgainIfUnanswered(const QOVAFailure &reason);

    QOVAActionLine m_statusRead;
    QOVAActionLine m_wifiFlip;
    QOVAActionLine m_autoConnectFlip;
};
