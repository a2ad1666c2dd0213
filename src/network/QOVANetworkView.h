#pragma once
// The network page of the network camera: whether its network is connected
// and at which address, its network mode (None or Ethernet), and the links
// to the Ethernet IPv4 and 802.1X windows. The status is polled every 3 s
// (scaled) while the page is shown; a mode change or an opened window stops
// the poll until the reply (or the window's cancel) restarts it, and a late
// reply restarts it only while the page is still shown.
//
// The page keeps three records, all confirmed by one status read (the
// showing's and each poll's): the status (network_mode, network_status),
// the IPv4 settings and the 802.1X settings, every field as the camera sent
// it (QOVAReadGate, read numbers Record*). It shows them and nothing else:
// a pick of the mode, or a window's Join or Save, goes to the delegate as
// the user's change only (for the windows: the keys whose value differs
// from what the window was opened on), and the page shows its records again
// when the write is answered. The mode and the two links are usable only
// while every record is confirmed and none is being written: from a
// showing's read until its answer, and while a write waits for its answer,
// they are held.

#include "QOVADisplayBaseView.h"
#include "QOVAReadGate.h"

#include "QOVA8021xEthernetWindow.h"
#include "QOVANetworkDelegate.h"
#include "QOVAIPV4Window.h"
#include "menu/QOVAWeakDelegate.h"

#include <QJsonObject>

#include <memory>

class Ethernet802_1_xModel;
class IPV4SettingModel;
class NetworkInfoModel;
class QOVAButton;
class QOVALabel;
class QOVANetworkDelegate;
class QOVAPopUpButton;
class QTimer;

class QOVANetworkView : public QOVADisplayBaseView,
                        public QOVAIPV4WindowDelegate,
                        public QOVA8021xEthernetWindowDelegate,
                        public QOVAReadGate {
    Q_OBJECT
public:
    static constexpr double kPollInterval = 3.0;
    enum Mode { ModeNone = 0, ModeEthernet = 1 };
    // The page's records (read numbers of its gate).
    enum Record { RecordStatus = 0, RecordIPv4 = 1, Record8021X = 2 };

    explicit QOVANetworkView(QWidget *parent = nullptr);

    void setDelegate(QOVANetworkDelegate *delegate) { m_delegate.set(delegate); }
    QOVANetworkDelegate *delegate() const { return m_delegate.get(); }

    void handleDisplayViewEvent() override;
    void cancelDisplayViewEvent() override;
    bool isShown() const { return m_shown; }

    // Updates from the owner: a status reply confirms the three records
    // (the owner may also confirm them one by one, confirmRecord).
    void networkModel(const std::shared_ptr<const NetworkInfoModel> &model);
    void restartNetworkTimer();

    // Poll.
    void startNetworkTimer(double interval);
    void handleNetworkStatusEvent();
    void cancelNetworkTimer();
    bool isPolling() const;

    // User actions.
    void selectNerworkMode(int index);
    void clickIPV4Button();
    void clickEthernetSecuritySetting();

    // Window delegates.
    void connectNetwork(const QJsonObject &ipv4Settings) override;
    void restartTimer() override;
    void connectSecurityNetwork(const QJsonObject &security8021x) override;
    void restartNetworkViewTimer() override;

    std::shared_ptr<const IPV4SettingModel> ipv4SettingModel() const { return m_ipv4SettingModel; }
    std::shared_ptr<const Ethernet802_1_xModel> eth802_1_xModel() const { return m_eth802_1_xModel; }

    QOVALabel *networkStatusNameLabel() const { return m_networkStatusNameLabel; }
    QWidget *networkConnectStatusIcon() const { return m_networkConnectStatusIcon; }
    QColor statusLightColour() const { return m_lightColour; }
    QOVALabel *networkPromptLabel() const { return m_networkPromptLabel; }
    QOVALabel *networkModeLabel() const { return m_networkModeLabel; }
    QOVAPopUpButton *networkModeSelectedButton() const { return m_networkModeSelectedButton; }
    QOVAButton *ethernetIPV4SettingButton() const { return m_ethernetIPV4SettingButton; }
    QOVAButton *ethernetSecuritySettingButton() const { return m_ethernetSecuritySettingButton; }

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showRecord(int read) override;
    void showUnread(int read) override;

private:
    void layoutNetworkView();
    void setLight(const char *colour);
    void enableNetworkView(bool enabled);
    void switchNetworkToEthernet();
    void showMode(int mode);
    void showRecords();
    void keepFocusOffHeldControls();

    QOVAWeakDelegate<QOVANetworkDelegate> m_delegate;
    std::shared_ptr<const IPV4SettingModel> m_ipv4SettingModel;
    std::shared_ptr<const Ethernet802_1_xModel> m_eth802_1_xModel;
    // The settings the open window was opened on.
    QJsonObject m_ipv4Opened;
    QJsonObject m_8021xOpened;
    QTimer *m_networkTimer = nullptr;
    bool m_shown = false;
    QColor m_lightColour;

    QOVALabel *m_networkStatusNameLabel = nullptr;
    QWidget *m_networkConnectStatusIcon = nullptr;
    QOVALabel *m_networkPromptLabel = nullptr;
    QOVALabel *m_networkModeLabel = nullptr;
    QOVAPopUpButton *m_networkModeSelectedButton = nullptr;
    QOVAButton *m_ethernetIPV4SettingButton = nullptr;
    QOVAButton *m_ethernetSecuritySettingButton = nullptr;
};
