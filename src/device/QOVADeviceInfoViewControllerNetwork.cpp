// The Wi-Fi and network pages as the device page controller hosts them
// (each page's delegate is its own controller).

#include "QOVADeviceInfoViewController.h"

#include "network/QOVANetworkView.h"
#include "network/QOVAWiFISettingsView.h"

QOVAWiFISettingsView *QOVADeviceInfoViewController::wifiSettignsView()
{
    return pageAs<QOVAWiFISettingsView>(QStringLiteral("wifiSettignsView"));
}

QOVANetworkView *QOVADeviceInfoViewController::networkView()
{
    return pageAs<QOVANetworkView>(QStringLiteral("networkView"));
}
