#include "QOVAHalvexOOBViewController.h"

#include "QOVAIOManager.h"
#include "QOVAButton.h"
#include "QOVAPopUpButton.h"
#include "log/log.h"

#include "WiFiStatusModel.h"
#include "WifiInfoModel.h"

namespace {

template <typename Model>
std::shared_ptr<const Model> wifiReplyModel(const QOVAReplyObject &reply)
{
    const auto *model = std::get_if<QOVAModelRef>(&reply);
    return model ? qova_model_cast<Model>(*model) : nullptr;
}

} // namespace

QOVAHalvexOOBViewController::QOVAHalvexOOBViewController(QObject *parent)
    : QOVASetupWizardController(parent)
{
}

QOVAHalvexWiFiView *QOVAHalvexOOBViewController::wifiView()
{
    if (!m_wifiView) {
        m_wifiView = new QOVAHalvexWiFiView(serialNumber());
        m_wifiView->setDelegate(this);
        m_wifiView->setBaseViewDelegate(this);
        // A join of this device still on its way (also one asked in a
        // wizard the user has left) holds the ways to another join.
        holdWhileUnderWay(m_wifiView->oobWifiSelectButton(), QOVAUserRequest::SetupWifiJoin);
        holdWhileUnderWay(m_wifiView->joinOtherNetWorkButton(), QOVAUserRequest::SetupWifiJoin);
    }
    return m_wifiView;
}

void QOVAHalvexOOBViewController::networkPageShown(bool added)
{
    // A page newly put in front asks the Wi-Fi state; one shown again by
    // Back has followed the device all along.
    if (added)
        wifiStatus();
}

void QOVAHalvexOOBViewController::stopNetworkPage()
{
    if (m_wifiView)
        m_wifiView->stopEvents();
}

void QOVAHalvexOOBViewController::getWiFiList()
{
    if (!isActive())
        return;
    QPointer<QOVAHalvexOOBViewController> self(this);
    QOVAIOManager::usbManagerShared()->getOrbrinWifiInformationList(wizardAction(),
        serialNumber(),
        [self](const QOVAReplyObject &reply) {
            if (!self || !self->isActive() || !self->m_wifiView)
                return;
            self->m_wifiView->updateOOBWiFiList(wifiReplyModel<WifiInfoModel>(reply));
        },
        [](const QOVAFailure &reason) {
            QOVA_LOG(ERROR, UI, "Get OOB WiFi List failure, the reason is %s", qUtf8Printable(reason.text()));
        });
}

void QOVAHalvexOOBViewController::connectOOBWifiWithNetWorkName(const QJsonObject &params)
{
    if (!isActive())
        return;
    // The automatic-connection switch is sent as a join record of that one
    // field; the page learns a join's outcome from the device's events.
    const bool autoConnectFlip = params.size() == 1 && params.value(QStringLiteral("auto_connect")).isBool();
    if (autoConnectFlip) {
        m_wifiStatusRead.stop();
        askOfDevice(QOVAUserRequest::SetupWifiAutoConnect, params);
        return;
    }
    // A join that the device took is told under its name, wherever the
    // user is by then, as the device's Wi-Fi page tells it (its refusal is
    // the row's); the connection it comes to is said as the page's status
    // line shows it (the line alone is not read until the focus comes back
    // to it).
    QPointer<QOVAHalvexOOBViewController> self(this);
    askOfDevice(QOVAUserRequest::SetupWifiJoin, params, {},
                [self, network = params.value(QStringLiteral("ssid")).toString()](const QOVADeviceRequests::Ended &end) {
                    if (end.end != QOVADeviceRequests::End::Done)
                        return false;
                    if (self && self->isActive() && self->m_wifiView)
                        self->m_wifiView->sayConnectionTo(network);
                    QOVANotificationWindow::showNew(true, qtTrId("NOTIFICATION_WIFI_JOINED").arg(network),
                                                    end.subject);
                    return true;
                });
}

void QOVAHalvexOOBViewController::wifiStatus()
{
    if (!isActive())
        return;
    const QOVAActionTicket read = m_wifiStatusRead.start();
    QPointer<QOVAHalvexOOBViewController> self(this);
    QOVAIOManager::usbManagerShared()->getOrbrinWifiStatus(wizardAction(),
        serialNumber(),
        [self, read](const QOVAReplyObject &reply) {
            if (!read.isCurrentOrLog("a Wi-Fi status read"))
                return;
            if (!self || !self->isActive() || !self->m_wifiView)
                return;
            const auto status = wifiReplyModel<WiFiStatusModel>(reply);
            if (!status) {
                QOVA_LOG(ERROR, UI, "Get WiFi Status is Failure: %s", "the reply holds no Wi-Fi status");
                return;
            }
            self->m_wifiView->updateOOBWiFiStatus(status);
        },
        [](const QOVAFailure &reason) {
            QOVA_LOG(ERROR, UI, "Get WiFi Status is Failure: %s", qUtf8Printable(reason.text()));
        });
}

void QOVAHalvexOOBViewController::gotoOOBProvisionView()
{
    if (!isActive() || topStep() != Step::Network)
        return;
    pushPage(Step::Provision);
}

void QOVAHalvexOOBViewController::wifiEnable(bool enable)
{
    if (!isActive())
        return;
    m_wifiStatusRead.stop();
    askOfDevice(QOVAUserRequest::SetupWifiSwitch, {{QStringLiteral("enable"), enable}});
}
