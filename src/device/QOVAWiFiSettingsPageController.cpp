/*
 * Drives a device's Wi-Fi settings page: it reads the device's Wi-Fi status, visible networks,
 * saved networks and installed certificates through the USB manager and fills the page, and it
 * sends the user's Wi-Fi changes (the switch, a join, auto-connect, forget, security type) through
 * ask() as rows of QOVAUserRequestTable. Three tickets share the switches: m_statusRead for the
 * status read, m_wifiFlip and m_autoConnectFlip for the user's flips. Starting a flip stops the
 * status read, and a status read that lands stops both flips, so whichever came last decides what
 * the switches show. A successful status read with Wi-Fi on goes on to the network list read.
 */
#include "QOVAWiFiSettingsPageController.h"

#include "QOVADeviceInfoViewController.h"

#include "QOVAIOManager.h"
#include "QOVANotificationWindow.h"
#include "QOVARequestFailureText.h"
#include "log/log.h"

#include "network/QOVAWiFISettingsView.h"
#include "network/QOVAWifiJoinParameters.h"

#include "CertInfo.h"
#include "SavedSSIDInfoModel.h"
#include "WiFiStatusModel.h"
#include "WifiInfoModel.h"

#include "ITSwitch.h"
#include "QOVAImageView.h"
#include "QOVALabel.h"
#include "QOVAPopUpButton.h"

#include <QPointer>

QOVAWiFiSettingsPageController::QOVAWiFiSettingsPageController(QOVADeviceInfoViewController *device,
                                                               QOVAWiFISettingsView *page)
    : QOVADevicePageController(device, page, page)
{
    // A join of this device still on its way (also one asked on the page
    // before it was left) holds the ways to another join until it ends.
    if (page) {
        // Both ways to start a join are held under the one WifiJoin kind, so a join asked from
        // either button holds both until it ends.
        holdWhileUnderWay(page->wifiSelectButton(), QOVAUserRequest::WifiJoin);
        holdWhileUnderWay(page->joinOtherNetWorkButton(), QOVAUserRequest::WifiJoin);
    }
}

QOVAWiFISettingsView *QOVAWiFiSettingsPageController::wifiPage() const
{
    return qobject_cast<QOVAWiFISettingsView *>(page());
}

// The int is not used: any reread is the full status read against the page as it is now, which
// chains to the list read when Wi-Fi is on.
void QOVAWiFiSettingsPageController::readAgain(int)
{
    wifiStatus(wifiPage());
}

void QOVAWiFiSettingsPageController::readAgainIfUnanswered(const QOVAFailure &reason)
{
    // Only a failure that leavesOpen() reports is read again; for any other end, the switch put
    // back by the caller is left as it is.
    if (!reason.leavesOpen())
        return;
    readStarted();
    if (QOVASettingsPageHost *h = host(); h && page())
        h->pageReadsAgain(page());
    readAgain(0);
}

void QOVAWiFiSettingsPageController::wifiEnable(bool enable)
{
    // The user's flip: a status read on its way was answered before it and
    // no longer sets the switch; a later flip or status read ends this one's
    // claim on it.
    m_statusRead.stop();
    // Each flip takes a fresh ticket, so a second flip made before the first ends makes the first
    // one's end stale.
    const QOVAActionTicket flip = m_wifiFlip.start();
    QPointer<QOVAWiFiSettingsPageController> self(this);
    ask(QOVAUserRequest::WifiSwitch, {{QStringLiteral("enable"), enable}},
        [self, enable, flip](const QOVADeviceRequests::Ended &end) {
            // A later flip or a status read that landed has stopped or replaced this ticket, so
            // this end leaves the switch alone.
            if (!flip.isCurrentOrLog("a Wi-Fi switch change"))
                return false;
            self->m_wifiFlip.stop();
            QOVAWiFISettingsView *page = self->wifiPage();
            if (!page)
                return false;
            // For any end but Done, the switch goes back to the value before this flip: a refused
            // enable=true puts it back off with its reminder off.
            if (end.end != QOVADeviceRequests::End::Done) {
                // What was there before this flip goes back (nothing set
                // the switch since).
                page->wifiEnableSwitch()->setChecked(!enable);
                page->setReminder(page->wifiStatusReminderLabel(), !enable);
                self->readAgainIfUnanswered(end.failure);
                return false;
            }
            page->setWifiControlsEnabled(enable);
            page->autoConnectReminderLabel()->setEnabled(enable);
            // Turning Wi-Fi off clears what only a live connection shows: the SSID, the connected
            // look, the network menu's items, and the menu's default.
            if (!enable) {
                page->setSsid(std::nullopt);
                page->showDisconnected();
                page->wifiSelectButton()->removeAllItems();
                page->restoreNetworkMenu();
            }
            return false;
        },
        [enable](const QOVADeviceRequests::Ended &end) {
            // Only a Done end is logged here; returning false adds nothing to the end's own
            // report.
            if (end.end == QOVADeviceRequests::End::Done)
                QOVA_LOG(INFO, UI, "%s", enable ? "Put WiFi Enable!" : "Put WiFi Disable!");
            return false;
        });
}

void QOVAWiFiSettingsPageController::wifiStatus(QOVAWiFISettingsView *page)
{
    // The page's own read when shown, or one a device's event starts: the
    // latest one sets the page, unless the user changed a switch since it
    // went out.
    const QOVAActionTicket read = m_statusRead.start();
    QPointer<QOVAWiFiSettingsPageController> self(this);
    QPointer<QOVAWiFISettingsView> target(page);
    const QOVAFailureBlock failed = readFailure("Get WiFi Status Failure: ");
    QOVAIOManager::usbManagerShared()->getOrbrinWifiStatus(showing(),
        serialNumber(),
        [self, target, read, failed](const QOVAReplyObject &reply) {
            // A stale read is dropped silently; the failure callback checks the same ticket, so a
            // stale failure is not reported either.
            if (!read.isCurrentOrLog("a Wi-Fi status read"))
                return;
            const auto status = replyModel<WiFiStatusModel>(reply);
            // An unreadable reply is reported through the same failure block as a failure of the
            // send.
            if (!status) {
                failed(QOVAFailure::unreadable(QStringLiteral("the reply holds no Wi-Fi status")));
                return;
            }
            if (!self || !target)
                return;
            // The switches now show the device's values, so the flip tickets are stopped too; a
            // flip that fails later then finds its ticket stale and does not put back a value this
            // read already replaced.
            self->m_statusRead.stop();
            // The device's own values: a flip still on its way has nothing
            // left to put back when it fails.
            self->m_wifiFlip.stop();
            self->m_autoConnectFlip.stop();
            QOVAWiFISettingsView *page = target;
            page->wifiPromptImageView()->stopAnimating();
            QOVA_LOG(INFO, UI, "Get WiFi Status is Successful!");
            logModel(*status);
            page->setDeviceValuesRead(true);
            page->setWifiControlsEnabled(status->wifi_enable);
            page->autoConnectEnableSwitch()->setChecked(status->wifi_auto_connect);
            page->setReminder(page->autoConnectReminderLabel(), status->wifi_auto_connect);
            // With the module off, the page shows disconnected and stops here: no network list is
            // read.
            if (!status->wifi_enable) {
                QOVA_LOG(INFO, UI, "Orbrin WiFi Module is Disabled!");
                page->wifiEnableSwitch()->setChecked(false);
                page->setReminder(page->wifiStatusReminderLabel(), false);
                page->showDisconnected();
                return;
            }
            QOVA_LOG(INFO, UI, "WiFi Status: The WiFi is Enabled!");
            page->wifiEnableSwitch()->setChecked(true);
            page->setReminder(page->wifiStatusReminderLabel(), true);
            const auto &info = status->wifi_connection_info;
            // Only the status text "connected" counts as connected; the SSID is set only when the
            // reply carries its octets, otherwise the page keeps whatever SSID it had.
            if (status->wifi_status == QLatin1String("connected")) {
                QOVA_LOG(INFO, UI, "The Orbrin WiFi Have been Connected!");
                if (info && info->mWifiSsid && info->mWifiSsid->octets) {
                    const std::optional<QString> name = qovanet::decodeSsid(*info->mWifiSsid->octets);
                    QOVA_LOG(INFO, UI, "When Get WiFi Status is Connected, The SSID is %s, and the IP address is %s",
                             qUtf8Printable(name.value_or(QString())), qUtf8Printable(status->main_ip_address));
                    page->setSsid(name);
                }
                page->showConnected(status->main_ip_address);
            } else {
                QOVA_LOG(INFO, UI, "Orbrin do not Connect any NetWork!");
                page->showDisconnected();
            }
            // A missing connection info or signal strength shows as 0; a present one is cut to a
            // whole number, so 57.8 shows as 57.
            const double strength = info && info->signalStrength ? *info->signalStrength : 0.0;
            page->wifiSignalDisplay(qint64(strength));
            QOVA_LOG(INFO, UI, "When Get WiFi Status, WiFi Module is Enabled, Go to Get WiFi List!");
            page->getOrbrinWiFiList();
        },
        [read, failed](const QOVAFailure &reason) {
            if (read.isCurrentOrLog("a Wi-Fi status read"))
                failed(reason);
        });
}

void QOVAWiFiSettingsPageController::wifiList(QOVAWiFISettingsView *page)
{
    // The list read has no ticket: every reply that arrives is applied, in the order the replies
    // come, as long as the page still exists.
    QPointer<QOVAWiFISettingsView> target(page);
    QOVAIOManager::usbManagerShared()->getOrbrinWifiInformationList(showing(),
        serialNumber(),
        [target](const QOVAReplyObject &reply) {
            const auto list = replyModel<WifiInfoModel>(reply);
            if (!list) {
                QOVA_LOG(ERROR, UI, "Get WiFi List Failure: %s", "the reply holds no network list");
                return;
            }
            QOVA_LOG(INFO, UI, "Get WiFi List Successful!");
            if (!target)
                return;
            // The model is set before the menu reloads, so the menu is built from the new list.
            target->setWifiInfoModel(list);
            target->reloadNetworkMenu();
        },
        [](const QOVAFailure &reason) { QOVA_LOG(ERROR, UI, "Get WiFi List Failure: %s", qUtf8Printable(reason.text())); });
}

void QOVAWiFiSettingsPageController::requestWiFiConnectedList()
{
    QPointer<QOVAWiFiSettingsPageController> self(this);
    QOVAIOManager::usbManagerShared()->getOrbrinWifiConnectedList(showing(),
        serialNumber(),
        [self](const QOVAReplyObject &reply) {
            const auto saved = replyModel<SavedSSIDInfoModel>(reply);
            if (!saved) {
                QOVA_LOG(ERROR, UI, "Get WiFi Have Connected List Faiulre:%s", "the reply holds no saved networks");
                return;
            }
            QOVA_LOG(INFO, UI, "Get Connected WiFi List Success!");
            if (!self)
                return;
            logModel(*saved);
            // The saved networks are logged even when the page is already gone; they are only
            // handed on while the controller still has its page.
            if (auto *page = self->wifiPage())
                page->connectedWiFiInformation(*saved);
        },
        [](const QOVAFailure &reason) {
            QOVA_LOG(ERROR, UI, "Get WiFi Have Connected List Faiulre:%s", qUtf8Printable(reason.text()));
        });
}

void QOVAWiFiSettingsPageController::connectWifiWithNetWorkName(const QJsonObject &params)
{
    // The auto-connect switch's flip is sent as a join record of that one
    // field; like the Wi-Fi switch's, it supersedes a status read on its way.
    const QJsonValue flipped = params.value(QStringLiteral("auto_connect"));
    // A flip of the auto-connect switch is the only call that sends exactly one field, a boolean
    // "auto_connect": {"auto_connect": true} goes as WifiAutoConnect, while {"ssid": "x",
    // "auto_connect": true} goes as WifiJoin.
    const bool autoConnectFlip = params.size() == 1 && flipped.isBool();
    // A join takes no ticket; its page callback returns before it ever reads one.
    QOVAActionTicket flip = QOVAActionTicket::none();
    if (autoConnectFlip) {
        m_statusRead.stop();
        flip = m_autoConnectFlip.start();
    }
    QPointer<QOVAWiFiSettingsPageController> self(this);
    // A join is the device's, not the page's: its end is told wherever the
    // user is by then, under the device's name when it was asked. The
    // auto-connect switch's change goes back (and is read again when it
    // went unanswered) while the page is there and nothing set it since.
    ask(autoConnectFlip ? QOVAUserRequest::WifiAutoConnect : QOVAUserRequest::WifiJoin, params,
        [self, params, autoConnectFlip, flip](const QOVADeviceRequests::Ended &end) {
            // A join leaves the page alone whatever its end; only a flip whose ticket is still
            // current may put the switch back.
            if (!autoConnectFlip || !flip.isCurrentOrLog("an auto-connect switch change"))
                return false;
            self->m_autoConnectFlip.stop();
            auto *page = self->wifiPage();
            if (!page || end.end == QOVADeviceRequests::End::Done)
                return false;
            // The switch goes back to the opposite of what was asked, which is what it showed
            // before the flip.
            const bool autoConnect = params.value(QStringLiteral("auto_connect")).toBool();
            page->autoConnectEnableSwitch()->setChecked(!autoConnect);
            page->setReminder(page->autoConnectReminderLabel(), !autoConnect);
            self->readAgainIfUnanswered(end.failure);
            return false;
        },
        [autoConnectFlip, network = params.value(QStringLiteral("ssid")).toString()](
            const QOVADeviceRequests::Ended &end) {
            // A join (not a switch's flip) that ended connected is told, as
            // its failure is, under the device's name.
            if (autoConnectFlip || end.end != QOVADeviceRequests::End::Done)
                return false;
            // The toast is titled with end.subject; returning true follows showing this toast of
            // its own, and only this callback ever returns true.
            QOVANotificationWindow::showNew(true, qtTrId("NOTIFICATION_WIFI_JOINED").arg(network), end.subject);
            return true;
        });
}

void QOVAWiFiSettingsPageController::disconnectWifiWithParam(const QJsonObject &params)
{
    // Forgetting a network and setting the security type do nothing on the page: what they send
    // and what their ends say all come from their table rows.
    ask(QOVAUserRequest::WifiForget, params);
}

void QOVAWiFiSettingsPageController::setWifiSecurityType(const QJsonObject &params)
{
    ask(QOVAUserRequest::WifiSecurityType, params);
}

void QOVAWiFiSettingsPageController::getWiFiCetificateInfo()
{
    QOVA_LOG(INFO, UI, "QOVAWiFiSettingsPageController::getWiFiCetificateInfo");
    QPointer<QOVAWiFiSettingsPageController> self(this);
    // Certificate read failures and unreadable replies are only logged, at info level; the page
    // keeps the certificate info it last had.
    QOVAIOManager::usbManagerShared()->getInstalledCertificateinfo(showing(),
        serialNumber(),
        [self](const QOVAReplyObject &reply) {
            const auto info = replyModel<CertInfo>(reply);
            if (!info) {
                QOVA_LOG(INFO, UI, "Get Wi-Fi Certificateinfo Failure %s", "the reply holds no certificate list");
                return;
            }
            QOVA_LOG(INFO, UI, "Get Wi-Fi Certificateinfo Successfully");
            if (!self)
                return;
            if (auto *page = self->wifiPage())
                page->wifiCertificateInfo(*info);
        },
        [](const QOVAFailure &reason) {
            QOVA_LOG(INFO, UI, "Get Wi-Fi Certificateinfo Failure %s", qUtf8Printable(reason.text()));
        });
}
