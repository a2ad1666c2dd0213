#pragma once
// The controller of the network camera's network page, and its delegate:
// it owns the page's
// records, the status read that confirms them (the showing's and every poll
// tick), the writes that change them and the way back for a change that
// was not saved.
//
// One status read (message 39, "network_status") gives three records:
//   RecordStatus  {network_mode, network_status}
//   RecordIPv4    the IPV4setting object ({} when the camera sends none)
//   Record8021X   the Security_802_1_x object ({} when it sends none)
// The network mode goes out alone (message 38, {"network_mode": V}); the
// IPv4 and 802.1X settings (message 40) are written on a status read made
// just before the write is sent, with only the user's change applied, in
// the form the camera takes (built by the request, QOVAUserRequestTable,
// with ipv4Body and security8021XBody):
//   {"network_mode": "Ethernet", "IPV4setting": {dns1, dns2, dns_domain,
//    "dhcp": 1}} or, for static addressing, with main_ip_address, mask,
//    gateway and "dhcp": 0;
//   {"network_mode": "Ethernet", "Security_802_1_x": the ten texts}.
// Each end restarts the page's status poll; a write not saved shows what
// the camera holds again and says so (see QOVASettingsPageController).
// The latest status read alone is shown, and the user's own change
// supersedes a status read on its way (the camera answered it before the
// change).

#include "QOVASettingsPageController.h"
#include "network/QOVANetworkDelegate.h"
#include "util/QOVAActionTicket.h"

class NetworkInfoModel;
class QOVANetworkView;

class QOVANetworkPageController : public QOVASettingsPageController, public QOVANetworkDelegate {
    Q_OBJECT
public:
    enum Record { RecordStatus = 0, RecordIPv4 = 1, Record8021X = 2 };

    // The host is held weakly through hostObject (the device page
    // controller is both); the page is its own read gate, and the
    // controller a child of the page.
    QOVANetworkPageController(QOVASettingsPageHost *host, QObject *hostObject, QOVANetworkView *page);
    ~QOVANetworkPageController() override;

    // The page's status read; its answer is shown.
    void readStatus();
    // The network mode ("Ethernet" or "None").
    void writeMode(const QString &mode);
    // The user's change to the IPv4 settings or to the 802.1X settings
    // (only the keys the user changed).
    void writeIPv4(const QJsonObject &change);
    void write8021X(const QJsonObject &change);

    // QOVANetworkDelegate: the page calls this controller.
    void networkStatus() override;
    void connectIPV4WithDictionaryParams(const QJsonObject &params) override;
    void enableVaskoWiFi(const QJsonObject &params) override;

    // The three records of a status reply.
    static QJsonObject recordOf(const NetworkInfoModel &model, int read);
    // The bodies the camera takes, from a record with the change applied.
    static QJsonObject ipv4Body(const QJsonObject &fields);
    static QJsonObject security8021XBody(const QJsonObject &fields);

protected:
    void readAgain(int read) override;

private:
    using ModelBlock = std::function<void(const NetworkInfoModel &model)>;
    void requestStatus(const QOVAActionTicket &ticket, const ModelBlock &done, const QOVAFailureBlock &failed);
    void restartPoll();
    // The page's part in a write's ends: the status poll goes on.
    WriteHooks hooks();

    QPointer<QOVANetworkView> m_networkPage;
    QOVAActionLine m_statusRead;
};
