// The device page controller's Wi-Fi and network operations: each page
// action becomes one device request for the open device; its outcome goes
// back into the page that is there when it arrives.

#include "QOVADeviceInfoViewController.h"

#include "QOVAIOManager.h"
#include "log/log.h"

#include "network/QOVANetworkView.h"
#include "network/QOVAWiFISettingsView.h"
#include "network/QOVAWifiJoinParameters.h"

#include "CertInfo.h"
#include "NetworkInfoModel.h"
#include "SavedSSIDInfoModel.h"
#include "WiFiStatusModel.h"
#include "WifiInfoModel.h"

#include "ITSwitch.h"
#include "QOVAImageView.h"
#include "QOVALabel.h"
#include "QOVAPopUpButton.h"

namespace {

template <typename Model>
std::shared_ptr<const Model> networkReplyModel(const QOVAReplyObject &reply)
{
    const auto *model = std::get_if<QOVAModelRef>(&reply);
    return model ? qova_model_cast<Model>(*model) : nullptr;
}

} // namespace

QOVAWiFISettingsView *QOVADeviceInfoViewController::wifiSettignsView()
{
    return pageAs<QOVAWiFISettingsView>(QStringLiteral("wifiSettignsView"));
}

QOVANetworkView *QOVADeviceInfoViewController::networkView()
{
    return pageAs<QOVANetworkView>(QStringLiteral("networkView"));
}

// --- network camera -----------------------------------------------------------

namespace {

// The network page if it has been built; replies never build it.
QOVANetworkView *builtNetworkView(const QPointer<QOVADeviceInfoViewController> &controller)
{
    return controller ? qobject_cast<QOVANetworkView *>(controller->builtPage(QStringLiteral("networkView")))
                      : nullptr;
}

} // namespace

void QOVADeviceInfoViewController::networkStatus()
{
    // The page's controller is made with the page (makePageController).
    if (m_networkPage)
        m_networkPage->readStatus();
}

void QOVADeviceInfoViewController::connectIPV4WithDictionaryParams(const QJsonObject &params)
{
    // The page hands the user's change; the rest comes from a read made
    // just before the write.
    if (!m_networkPage) {
        QOVA_LOG(ERROR, UI, "Connect NetworkStatus Failure, reason is %s", "the network page is not built");
        return;
    }
    const QJsonValue ipv4 = params.value(QStringLiteral("IPV4setting"));
    const QJsonValue security = params.value(QStringLiteral("Security_802_1_x"));
    if (ipv4.isObject())
        m_networkPage->writeIPv4(ipv4.toObject());
    else if (security.isObject())
        m_networkPage->write8021X(security.toObject());
}

void QOVADeviceInfoViewController::enableVaskoWiFi(const QJsonObject &params)
{
    if (!m_networkPage) {
        QOVA_LOG(INFO, UI, "Enable and Change Network Mode Failuer!");
        return;
    }
    m_networkPage->writeMode(params.value(QStringLiteral("network_mode")).toString());
}

void QOVADeviceInfoViewController::enableWiFiAutoConnect(const QJsonObject &params)
{
    QPointer<QOVADeviceInfoViewController> self(this);
    QOVAIOManager::usbManagerShared()->connetcUSBNetwork(
        serialNumber(), params,
        [self](const QString &text) {
            QOVA_LOG(INFO, UI, "Setting Wi-Fi Auto-Connect Success, %s", qUtf8Printable(text));
            if (QOVANetworkView *page = builtNetworkView(self))
                page->restartNetworkTimer();
        },
        [self](const QString &reason) {
            QOVA_LOG(ERROR, UI, "Setting Wi-Fi Auto-Connect Failure, reason is %s", qUtf8Printable(reason));
            if (QOVANetworkView *page = builtNetworkView(self))
                page->restartNetworkTimer();
        });
}

void QOVADeviceInfoViewController::getNetWorkWiFiList()
{
    // The network page offers no Wi-Fi list: the reply is only logged.
    QOVAIOManager::usbManagerShared()->getOrbrinWifiInformationList(
        serialNumber(), [](const QOVAReplyObject &) { QOVA_LOG(INFO, UI, "Get WiFi List Successful!"); },
        [](const QString &reason) { QOVA_LOG(ERROR, UI, "Get WiFi List Failure: %s", qUtf8Printable(reason)); });
}

void QOVADeviceInfoViewController::connectVaskoWifiWithNetWorkName(const QJsonObject &params)
{
    QPointer<QOVADeviceInfoViewController> self(this);
    const auto ends = watched(
        [self](const QString &) {
            QOVA_LOG(INFO, UI, "Connect WiFi Success!");
            if (QOVANetworkView *page = builtNetworkView(self))
                page->restartNetworkTimer();
        },
        [self](const QString &reason) {
            QOVA_LOG(ERROR, UI, "Connect WiFi Failure, reason is %s", qUtf8Printable(reason));
            if (QOVANetworkView *page = builtNetworkView(self))
                page->showNotificationWindow(false, qtTrId("NOTIFICATION_WIFI_JOIN_ERROR"));
        });
    QOVAIOManager::usbManagerShared()->connectDeviceSpecficWifi(params, serialNumber(), ends.saved, ends.failed);
}

void QOVADeviceInfoViewController::requestVaskoWiFiConnectedList()
{
    QPointer<QOVADeviceInfoViewController> self(this);
    QOVAIOManager::usbManagerShared()->getOrbrinWifiConnectedList(
        serialNumber(),
        [self](const QOVAReplyObject &reply) {
            QOVA_LOG(INFO, UI, "Get Vasko Connected WiFi List Success!");
            if (const auto saved = networkReplyModel<SavedSSIDInfoModel>(reply); saved && self)
                self->printLogForJsonModel(*saved);
        },
        [](const QString &reason) {
            QOVA_LOG(ERROR, UI, "Get Vasko WiFi Have Connected List Faiulre:%s", qUtf8Printable(reason));
        });
}

void QOVADeviceInfoViewController::disconnectVaskoWifiWithParam(const QJsonObject &params)
{
    QOVAIOManager::usbManagerShared()->disconnectDeviceSpecficWifi(
        params, serialNumber(), [](const QString &) { QOVA_LOG(INFO, UI, "DisConnect Vasko WiFi Success!"); },
        [](const QString &reason) {
            QOVA_LOG(ERROR, UI, "DisConnect Vasko WiFi Failure, reason is %s", qUtf8Printable(reason));
        });
}

void QOVADeviceInfoViewController::cancelHIDHandle()
{
    QOVA_LOG(INFO, UI, "QOVADeviceInfoViewController::cancelHIDHandle");
    QPointer<QOVADeviceInfoViewController> self(this);
    QOVAIOManager::usbManagerShared()->cancelOrbrinUSBRequset(
        serialNumber(),
        [self](const QOVAReplyObject &reply) {
            QOVA_LOG(INFO, UI, "Cancel HID Handle Successfully.");
            if (const auto *model = std::get_if<QOVAModelRef>(&reply); model && self)
                self->printLogForJsonModel(*model);
        },
        [](const QString &reason) {
            QOVA_LOG(ERROR, UI, "Cancel HID Handle Failure, reason is %s", qUtf8Printable(reason));
        });
}
