// The network camera's network page and its two windows on the real
// application with simulated devices: what they show is what the camera
// holds, and a write carries only the user's change, applied to a read made
// just before it is sent. So a value the windows cannot show, one they do
// not list, or one changed behind them survives a Save of another field; a
// write the camera refuses goes back to what it holds; and no control is
// usable while what it shows is not known to be the camera's.

#include "settings/app/SettingsAppTestSupport.h"

#include "QOVAButton.h"
#include "QOVAPopUpButton.h"
#include "QOVAReadGate.h"
#include "QOVASecureTextView.h"
#include "QOVATextField.h"

#include "QOVA8021xEthernetWindow.h"
#include "QOVAIPV4Window.h"
#include "QOVANetworkView.h"
#include "QOVAWifiBaseWindow.h"

#include "Ethernet802_1_xModel.h"
#include "IPV4SettingModel.h"

#include "sim/SimCommands.h"

#include <functional>

using namespace settingsapptest;

namespace {

QString text(const QJsonObject &object)
{
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

bool usable(QWidget *control) { return QOVAReadGate::isUsable(control); }

class NetworkRecordTest : public SettingsAppFixture {
public:
    // For the cases' steps.
    using DevicePageFixture::click;
    using DevicePageFixture::clickTab;
    using DevicePageFixture::page;
    using SettingsAppFixture::choose;
    using SettingsAppFixture::openAdminEntry;

    // The port's 802.1X settings: PEAP for "bob", every key set.
    bool setPort8021x(const QString &serial)
    {
        const std::pair<const char *, const char *> stored[] = {
            {"securityType", "802.1 x EAP"}, {"eapMethod", "PEAP"}, {"phase2", "MSCHAPV2"},
            {"identity", "bob"},             {"anonymousIdentity", "anon"}, {"password", "pw-on-device"},
            {"caCert", ""},                  {"clientCert", ""},    {"privateKey", ""},
            {"privateKeyPass", ""}};
        for (const auto &[key, value] : stored) {
            if (!setting(serial, "ethernet-802.1x", key, QLatin1String(value)))
                return false;
        }
        return true;
    }
    static QJsonObject held(const SimHandle &camera, const char *group)
    {
        return camera.state->settingsOf(QLatin1String(group)).value_or(QJsonObject());
    }

    // The page's three controls, once the camera's status is in.
    static QList<QWidget *> controls(QOVANetworkView *net)
    {
        return {net->networkModeSelectedButton(), net->ethernetIPV4SettingButton(),
                net->ethernetSecuritySettingButton()};
    }
    static bool allUsable(QOVANetworkView *net)
    {
        for (QWidget *control : controls(net)) {
            if (!control->isVisible() || !usable(control))
                return false;
        }
        return true;
    }
    static bool noneUsable(QOVANetworkView *net)
    {
        for (QWidget *control : controls(net)) {
            if (usable(control))
                return false;
        }
        return true;
    }

    QOVANetworkView *openNetworkPage(const QString &serial)
    {
        if (!openDevicePage(serial))
            return nullptr;
        openAdminEntry("STRING_NETWORK_SETTINGS");
        auto *net = waitForPage<QOVANetworkView>("networkView");
        if (!net || !waitUntil([net] { return allUsable(net); }))
            return nullptr;
        return net;
    }

    // Plugs a camera whose port holds 802.1X settings and a DNS server, and
    // opens its network page, read (none when a step fails).
    QOVANetworkView *plugSetAndOpen(const QString &serial, SimHandle &camera)
    {
        camera = plugDevice(sim::Family::Vasko, serial, QStringLiteral("V1.2.4"));
        if (!setPort8021x(serial) || !setting(serial, "ethernet-ipv4", "dns1", QStringLiteral("10.0.0.1")))
            return nullptr;
        return openNetworkPage(serial);
    }

    template <typename Window>
    Window *shownWindow()
    {
        Window *found = nullptr;
        waitUntil([&] {
            for (Window *window : mainWindow()->findChildren<Window *>()) {
                if (window->isVisible())
                    found = window;
            }
            return found != nullptr;
        });
        return found;
    }

    // The 802.1X window opened from the page, filled.
    QOVA8021xEthernetWindow *open8021x(QOVANetworkView *net)
    {
        click(net->ethernetSecuritySettingButton());
        return shownWindow<QOVA8021xEthernetWindow>();
    }
    // The IPv4 window opened from the page, once it shows the first name
    // server it was opened on.
    QOVAIPV4Window *openIpv4(QOVANetworkView *net, const QString &dns1)
    {
        click(net->ethernetIPV4SettingButton());
        QOVAIPV4Window *window = shownWindow<QOVAIPV4Window>();
        if (!window || !waitUntil([&] { return window->dnsTextField()->text() == dns1; }))
            return nullptr;
        window->setAnimationDuration(0);
        return window;
    }

    static void retype(QLineEdit *field, const QString &value)
    {
        field->setFocus();
        field->selectAll();
        QTest::keyClicks(field, value);
    }
};

// A Save of the identity alone keeps every other value the port holds,
// those the window does not list included, and the window shows them as the
// port holds them.
TEST_F(NetworkRecordTest, A8021xSaveOfTheIdentityKeepsWhatThePortHolds)
{
    const struct {
        const char *name;
        const char *security;
        const char *method;
        const char *phase2;
    } cases[] = {
        {"phase 2 GTC", "802.1 x EAP", "PEAP", "GTC"},
        {"phase 2 GTC under TTLS", "802.1 x EAP", "TTLS", "GTC"},
        {"unlisted EAP method", "802.1 x EAP", "LEAP", "MSCHAPV2"},
        {"unlisted security type", "WPA2-Enterprise", "PEAP", "MSCHAPV2"},
    };
    int round = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString serial = QStringLiteral("NR8X%1").arg(++round);
        SimHandle camera = plugDevice(sim::Family::Vasko, serial, QStringLiteral("V1.2.4"));
        const std::pair<const char *, QString> stored[] = {
            {"securityType", QLatin1String(c.security)}, {"eapMethod", QLatin1String(c.method)},
            {"phase2", QLatin1String(c.phase2)},         {"identity", QStringLiteral("bob")},
            {"anonymousIdentity", QStringLiteral("anon")}, {"password", QStringLiteral("pw-on-device")},
            {"caCert", QStringLiteral("corp-ca.pem")},   {"clientCert", QString()},
            {"privateKey", QString()},                   {"privateKeyPass", QString()}};
        for (const auto &[key, value] : stored)
            ASSERT_TRUE(setting(serial, "ethernet-802.1x", key, value));
        QJsonObject expected = held(camera, "ethernet-802.1x");
        expected.insert(QStringLiteral("identity"), QStringLiteral("carol"));

        QOVANetworkView *net = openNetworkPage(serial);
        ASSERT_TRUE(net);
        QOVA8021xEthernetWindow *window = open8021x(net);
        ASSERT_TRUE(window);
        EXPECT_EQ(window->securityButton()->currentText(), QLatin1String(c.security));
        EXPECT_EQ(window->eapButton()->currentText(), QLatin1String(c.method));
        if (window->authenticationButton()->isVisible()) {
            EXPECT_EQ(window->authenticationButton()->currentText(), QLatin1String(c.phase2));
        }
        shot(mainWindow(), QStringLiteral("network_record_8021x_%1").arg(round));
        retype(window->identifyTextfield(), QStringLiteral("carol"));
        click(window->saveButton());
        ASSERT_TRUE(waitUntil([&] { return held(camera, "ethernet-802.1x").value("identity") == QLatin1String("carol"); }));
        EXPECT_EQ(text(held(camera, "ethernet-802.1x")), text(expected));
        unplug(serial);
    }
}

// A value changed on the camera while a window is open (another program, a
// configuration import) is kept by a Save of another field in that window:
// the write is made on a read taken just before it is sent.
TEST_F(NetworkRecordTest, AChangeMadeBehindTheOpenWindowIsKept)
{
    struct Case {
        const char *name;
        const char *group;
        const char *behindKey;
        const char *behindValue;
        const char *changedKey;
        const char *changedValue;
        // Opens the window and makes the user's change.
        std::function<QOVAWifiBaseWindow *(NetworkRecordTest &, QOVANetworkView *)> open;
        std::function<void(NetworkRecordTest &, QOVAWifiBaseWindow *)> change;
    };
    const Case cases[] = {
        {"802.1X: anonymous identity behind, identity changed", "ethernet-802.1x", "anonymousIdentity", "anon-2",
         "identity", "carol",
         [](NetworkRecordTest &t, QOVANetworkView *net) -> QOVAWifiBaseWindow * { return t.open8021x(net); },
         [](NetworkRecordTest &t, QOVAWifiBaseWindow *w) {
             auto *window = static_cast<QOVA8021xEthernetWindow *>(w);
             retype(window->identifyTextfield(), QStringLiteral("carol"));
             t.click(window->saveButton());
         }},
        {"IPv4: second name server behind, first changed", "ethernet-ipv4", "dns2", "10.0.0.53", "dns1", "10.0.0.9",
         [](NetworkRecordTest &t, QOVANetworkView *net) -> QOVAWifiBaseWindow * {
             return t.openIpv4(net, QStringLiteral("10.0.0.1"));
         },
         [](NetworkRecordTest &t, QOVAWifiBaseWindow *w) {
             auto *window = static_cast<QOVAIPV4Window *>(w);
             retype(window->dnsTextField(), QStringLiteral("10.0.0.9"));
             t.click(window->joinButton());
         }},
    };
    int round = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString serial = QStringLiteral("NRBH%1").arg(++round);
        SimHandle camera;
        QOVANetworkView *net = plugSetAndOpen(serial, camera);
        ASSERT_TRUE(net);
        QOVAWifiBaseWindow *window = c.open(*this, net);
        ASSERT_TRUE(window);

        ASSERT_TRUE(setting(serial, c.group, c.behindKey, QLatin1String(c.behindValue)));
        QJsonObject expected = held(camera, c.group);
        expected.insert(QLatin1String(c.changedKey), QLatin1String(c.changedValue));
        const qsizetype asked = receivedUrls(camera).size();
        c.change(*this, window);
        ASSERT_TRUE(waitUntil([&] { return held(camera, c.group).value(QLatin1String(c.changedKey)) == QLatin1String(c.changedValue); }));
        EXPECT_EQ(text(held(camera, c.group)), text(expected));
        // The write came after a read of its own (the poll waits while a
        // window is open).
        const QStringList urls = receivedUrls(camera).mid(asked);
        const qsizetype write = urls.indexOf(QStringLiteral("network"));
        ASSERT_GE(write, 0);
        EXPECT_TRUE(urls.mid(0, write).contains(QStringLiteral("network_status"))) << qPrintable(urls.join(u' '));
        unplug(serial);
    }
}

// Switching a DHCP port to static addressing keeps its name servers: the
// window shows them, and the write carries them.
TEST_F(NetworkRecordTest, StaticAddressingKeepsThePortsNameServers)
{
    SimHandle camera = plugDevice(sim::Family::Vasko, "NRST1", QStringLiteral("V1.2.4"));
    ASSERT_TRUE(setting("NRST1", "ethernet-ipv4", "dns1", QStringLiteral("10.0.0.1")));
    ASSERT_TRUE(setting("NRST1", "ethernet-ipv4", "dns2", QStringLiteral("10.0.0.2")));
    ASSERT_TRUE(setting("NRST1", "ethernet-ipv4", "dns_domain", QStringLiteral("corp.example")));
    QOVANetworkView *net = openNetworkPage("NRST1");
    ASSERT_TRUE(net);
    QOVAIPV4Window *window = openIpv4(net, QStringLiteral("10.0.0.1"));
    ASSERT_TRUE(window);
    choose(window->methodPopupButton(), qtTrId("STRING_STASTICS"));
    ASSERT_TRUE(waitUntil([&] { return window->ipTextField()->isVisible(); }));
    EXPECT_EQ(window->dnsTextField()->text(), QStringLiteral("10.0.0.1"));
    EXPECT_EQ(window->secondDNSTextField()->text(), QStringLiteral("10.0.0.2"));
    EXPECT_EQ(window->domainTextField()->text(), QStringLiteral("corp.example"));
    retype(window->ipTextField(), QStringLiteral("10.0.0.7"));
    retype(window->netMaskTextField(), QStringLiteral("255.255.255.0"));
    retype(window->gatewayField(), QStringLiteral("10.0.0.1"));
    shot(mainWindow(), QStringLiteral("network_record_static"));
    click(window->joinButton());
    ASSERT_TRUE(waitUntil([&] { return held(camera, "ethernet-ipv4").value("dhcp").toInt(-1) == 0; }));
    const QJsonObject ipv4 = held(camera, "ethernet-ipv4");
    EXPECT_EQ(ipv4.value("main_ip_address").toString(), QStringLiteral("10.0.0.7"));
    EXPECT_EQ(ipv4.value("dns1").toString(), QStringLiteral("10.0.0.1"));
    EXPECT_EQ(ipv4.value("dns2").toString(), QStringLiteral("10.0.0.2"));
    EXPECT_EQ(ipv4.value("dns_domain").toString(), QStringLiteral("corp.example"));
}

// A write the camera refuses is said, and the page and its windows go back
// to what the camera holds; the controls are usable again.
TEST_F(NetworkRecordTest, ARefusedWriteGoesBackToWhatTheCameraHolds)
{
    struct Case {
        const char *name;
        std::function<void(NetworkRecordTest &, QOVANetworkView *)> change;
        // What the page, or a window opened again, shows of the change.
        std::function<QString(NetworkRecordTest &, QOVANetworkView *)> shown;
        const char *before;
    };
    const Case cases[] = {
        {"network mode",
         [](NetworkRecordTest &t, QOVANetworkView *net) { t.choose(net->networkModeSelectedButton(), qtTrId("STRING_NONE")); },
         [](NetworkRecordTest &, QOVANetworkView *net) { return net->networkModeSelectedButton()->currentText(); },
         "Ethernet"},
        {"IPv4",
         [](NetworkRecordTest &t, QOVANetworkView *net) {
             QOVAIPV4Window *window = t.openIpv4(net, QStringLiteral("10.0.0.1"));
             ASSERT_TRUE(window);
             retype(window->dnsTextField(), QStringLiteral("10.0.0.9"));
             t.click(window->joinButton());
         },
         [](NetworkRecordTest &t, QOVANetworkView *net) {
             QOVAIPV4Window *window = t.openIpv4(net, QStringLiteral("10.0.0.1"));
             const QString shown = window ? window->dnsTextField()->text() : QStringLiteral("(no window)");
             if (window)
                 t.click(window->cancelButton());
             return shown;
         },
         "10.0.0.1"},
        {"802.1X",
         [](NetworkRecordTest &t, QOVANetworkView *net) {
             QOVA8021xEthernetWindow *window = t.open8021x(net);
             ASSERT_TRUE(window);
             retype(window->identifyTextfield(), QStringLiteral("carol"));
             t.click(window->saveButton());
         },
         [](NetworkRecordTest &t, QOVANetworkView *net) {
             QOVA8021xEthernetWindow *window = t.open8021x(net);
             const QString shown = window ? window->identifyTextfield()->text() : QStringLiteral("(no window)");
             if (window)
                 t.click(window->cancelButton());
             return shown;
         },
         "bob"},
    };
    int round = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString serial = QStringLiteral("NRRF%1").arg(++round);
        SimHandle camera;
        QOVANetworkView *net = plugSetAndOpen(serial, camera);
        ASSERT_TRUE(net);
        const QString shownBefore = c.shown(*this, net);
        ASSERT_TRUE(waitUntil([&] { return allUsable(net); }));
        ASSERT_TRUE(fault(serial, {"request", "PUT", "network", "400", "Reject"}));
        toasts.clear();
        c.change(*this, net);
        ASSERT_TRUE(waitUntil([&] { return toasts.shown("NOTIFICATION_TIP_SAVE_FAILED"); }));
        if (QLatin1String(c.name) == QLatin1String("network mode")) {
            // Back at once, not with a later poll.
            EXPECT_EQ(c.shown(*this, net), shownBefore);
        }
        ASSERT_TRUE(waitUntil([&] { return allUsable(net); }));
        EXPECT_EQ(c.shown(*this, net), shownBefore);
        EXPECT_EQ(held(camera, "ethernet-802.1x").value("identity").toString(), QStringLiteral("bob"));
        EXPECT_EQ(held(camera, "ethernet-ipv4").value("dns1").toString(), QStringLiteral("10.0.0.1"));
        (void)c.before;
        ASSERT_TRUE(fault(serial, {"clear"}));
        unplug(serial);
    }
}

// The page's controls wait while what they would act on is not known to be
// the camera's: a page shown again until its read answers, and the page
// while one of its writes waits for its answer.
TEST_F(NetworkRecordTest, ControlsWaitForTheReadAndForAWriteInFlight)
{
    struct Case {
        const char *name;
        const char *method;   // the request whose answer waits
        const char *url;
        std::function<void(NetworkRecordTest &, QOVANetworkView *)> act;
    };
    const Case cases[] = {
        {"shown again", "GET", "network_status",
         [](NetworkRecordTest &t, QOVANetworkView *) {
             t.clickTab("STRING_STATUS");
             ASSERT_TRUE(waitUntil([&] { return t.page()->currentGetter() == QLatin1String("statusInfoView"); }));
             t.openAdminEntry("STRING_NETWORK_SETTINGS");
             ASSERT_TRUE(waitUntil([&] { return t.page()->currentGetter() == QLatin1String("networkView"); }));
         }},
        {"network mode written", "PUT", "network",
         [](NetworkRecordTest &t, QOVANetworkView *net) {
             // (Ethernet again, so that the links are offered afterwards.)
             t.choose(net->networkModeSelectedButton(), qtTrId("STRING_ETHERNET"));
         }},
        {"IPv4 written", "PUT", "network",
         [](NetworkRecordTest &t, QOVANetworkView *net) {
             QOVAIPV4Window *window = t.openIpv4(net, QStringLiteral("10.0.0.1"));
             ASSERT_TRUE(window);
             retype(window->dnsTextField(), QStringLiteral("10.0.0.9"));
             t.click(window->joinButton());
         }},
    };
    int round = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString serial = QStringLiteral("NRHD%1").arg(++round);
        SimHandle camera = plugDevice(sim::Family::Vasko, serial, QStringLiteral("V1.2.4"));
        ASSERT_TRUE(setting(serial, "ethernet-ipv4", "dns1", QStringLiteral("10.0.0.1")));
        QOVANetworkView *net = openNetworkPage(serial);
        ASSERT_TRUE(net);
        // The camera keeps its answer until released.
        ASSERT_TRUE(fault(serial, {"hold-reply", QLatin1String(c.method), QLatin1String(c.url)}));
        c.act(*this, net);
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(waitUntil([&] { return camera.device->repliesOnTheirWay() > 0; }));
        EXPECT_TRUE(noneUsable(net));
        shot(mainWindow(), QStringLiteral("network_record_held_%1").arg(round));
        ASSERT_TRUE(fault(serial, {"release"}));
        EXPECT_TRUE(waitUntil([&] { return allUsable(net); }));
        unplug(serial);
    }
}

} // namespace
