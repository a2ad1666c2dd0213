// The enterprise Wi-Fi join window: its rows and size per method, the Join
// rule (run again after every method choice), the installed certificates it
// offers, and the 15-key join dictionary, down to the request body the
// video bar receives.

#include "NetworkTestSupport.h"

#include "QOVAAdvancedView.h"
#include "QOVAWiFiEAPWindow.h"

#include "CertInfo.h"
#include "QOVAIOManager.h"
#include "QOVALabel.h"
#include "QOVAScrollView.h"
#include "QOVASecureTextView.h"
#include "QOVATextField.h"

#include "sim/SimDevice.h"

#include <QCheckBox>

using namespace nettest;

namespace {

// Records every call the window makes on its delegate, so a test can check what was handed over,
// how often, and whether the window was still on screen at that moment.
class RecordingEAPDelegate : public QOVAWiFiEAPWindowDelegate {
public:
    // One dictionary per join, in call order; tests read first() for the request under check.
    QList<QJsonObject> joined;
    QList<bool> remembered;
    int fetches = 0;
    int cancels = 0;
    // Join and cancel both overwrite this, so it holds the visibility seen at the latest of either
    // call; it reads false while window is unset.
    bool windowVisibleAtCall = false;
    QWidget *window = nullptr;
    void connectEAPWifiWithUserpassword(const QJsonObject &params, bool remember) override
    {
        joined << params;
        remembered << remember;
        windowVisibleAtCall = window && window->isVisible();
    }
    // Counts certificate requests; open() asks once, so a freshly opened window shows 1.
    void fetchCertificateInfo() override { ++fetches; }
    void cancel() override
    {
        ++cancels;
        windowVisibleAtCall = window && window->isVisible();
    }
};

// An opener that only joins, as the set-up pages are.
class JoinOnlyDelegate : public QOVAWiFiEAPWindowDelegate {
public:
    // Overrides only the join call, leaving the certificate fetch and cancel to the interface's
    // own versions, which the cancel test relies on.
    int joins = 0;
    void connectEAPWifiWithUserpassword(const QJsonObject &, bool) override { ++joins; }
};

// Builds one certificate entry per type, in the order given and with duplicates kept;
// {"wifiCaCert", "wifiCaCert"} gives two entries of the same type.
CertInfo installed(const QStringList &types)
{
    CertInfo info;
    for (const QString &type : types) {
        auto entry = std::make_shared<CertInfoModel>();
        entry->type = type;
        info.info.append(entry);
    }
    return info;
}

class WiFiEAPWindowTest : public NetworkFixture {
protected:
    // The delegate is set before getCertificateInfo() so that request reaches the recorder;
    // assigning m_window destroys any window an earlier open() made.
    QOVAWiFiEAPWindow *open(const QString &ssid = QStringLiteral("CorpNet"))
    {
        m_window = std::make_unique<QOVAWiFiEAPWindow>(420, 490, ssid);
        m_window->setEapDelegate(&m_recorder);
        // Must point at the live window, or the recorder's visibility check always reads false.
        m_recorder.window = m_window.get();
        m_window->getCertificateInfo();
        m_window->show();
        return m_window.get();
    }
    void TearDown() override
    {
        // The window goes first, before the base fixture's own teardown runs.
        m_window.reset();
        NetworkFixture::TearDown();
    }
    // Keys must reach the inner line edit of the secure view; typing into the wrapper would not
    // edit the password.
    QLineEdit *password() const { return m_window->securePwdTextfield()->securePwdTextField(); }
    // Clicks only when the state differs, so asking for the current state is a no-op; the assert
    // stops the test if the click did not toggle it.
    void setAdvanced(bool on)
    {
        if (m_window->advanceButton()->isChecked() != on)
            QTest::mouseClick(m_window->advanceButton(), Qt::LeftButton, Qt::NoModifier, QPoint(5, 9));
        ASSERT_EQ(m_window->advanceButton()->isChecked(), on);
    }
    // Returns the texts of the visible row labels ordered by their y, so the list follows the
    // screen's top-to-bottom order rather than the order they are named here; hidden rows drop
    // out.
    QStringList rows() const
    {
        QOVAWiFiEAPWindow *w = m_window.get();
        QList<QOVALabel *> shown;
        for (QOVALabel *label : {w->eapMethodLabel(), w->phaseLabel(), w->certificateLabel(), w->userCertificateLabel(),
                                 w->usernameLabel(), w->anonymousLabel(), w->passwordLabel()}) {
            if (label->isVisible())
                shown << label;
        }
        std::sort(shown.begin(), shown.end(), [](QOVALabel *a, QOVALabel *b) { return a->y() < b->y(); });
        QStringList texts;
        for (QOVALabel *label : shown)
            texts << label->stringValue();
        return texts;
    }
    std::unique_ptr<QOVAWiFiEAPWindow> m_window;
    RecordingEAPDelegate m_recorder;
};

// The window's row texts as shown: the English text without its mnemonic
// marker.
QStringList keys(std::initializer_list<const char *> ids)
{
    QStringList texts;
    // Every '&' is removed, literal ones included, since the window shows its row texts without
    // mnemonic markers.
    for (const char *id : ids)
        texts << qtTrId(id).remove(QLatin1Char('&'));
    return texts;
}

} // namespace

TEST_F(WiFiEAPWindowTest, OpensOnPeapWithJoinDisabled)
{
    // A name holding markup and an ampersand shows whether the title treats it as plain text.
    QOVAWiFiEAPWindow *window = open(QStringLiteral("<b>Corp</b> & Co"));
    EXPECT_EQ(m_recorder.fetches, 1);
    // Placed 200 right and 55 down from the content area's origin, at the 420 by 490 it was built
    // with.
    EXPECT_EQ(window->geometry(), QRect(content().x() + 200, content().y() + 55, 420, 490));
    EXPECT_TRUE(pageDimmed());
    // The network's name is shown as it is, not as markup.
    EXPECT_TRUE(window->titleLabel()->stringValue().contains(QStringLiteral("\"<b>Corp</b> & Co\"")));
    EXPECT_EQ(window->eapPopUpButton()->currentText(), QStringLiteral("PEAP"));
    EXPECT_EQ(window->phase2AuthPopUpButton()->itemTitles(), (QStringList{qtTrId("STRING_NONE"), "MSCHAPV2", "GTC"}));
    EXPECT_EQ(rows(), keys({"STRING_EAP_METHOD_FIELD", "STRING_PHASE2_FIELD", "STRING_CA_CERTIFICATE_FIELD",
                            "STRING_IDENTIFY_FIELD", "STRING_ANONYMOUS_IDENTIFY_FIELD", "STRING_PASSWORD_FIELD"}));
    EXPECT_FALSE(window->advancedView()->isVisible());
    EXPECT_TRUE(window->joinButton()->disabled());
    // The scroll view starts under a 103-pixel header and stops 45 above the bottom: 490 - 103 -
    // 45 = 342 high.
    EXPECT_EQ(window->mainScrollView()->geometry(), QRect(0, 103, 420, 490 - 103 - 45));
    shot(QStringLiteral("wifi_eap_PEAP"));
}

TEST_F(WiFiEAPWindowTest, EveryRowOfEveryMethodLiesWithinTheFormArea)
{
    // The form area clips what reaches over its edges: the first row's
    // pop-up (centred above its label) included.
    QOVAWiFiEAPWindow *window = open();
    // Each choice lays the form out again, so every method's layout is checked in turn.
    for (const char *method : {"PEAP", "TTLS", "TLS", "PWD"}) {
        SCOPED_TRACE(method);
        pick(window->eapPopUpButton(), QString::fromLatin1(method));
        const QRect form = window->formView()->rect();
        for (QWidget *child : window->formView()->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
            // Hidden rows are skipped; only what the user can see must fit.
            if (child->isHidden())
                continue;
            EXPECT_TRUE(form.contains(child->geometry()))
                << qPrintable(child->metaObject()->className()) << " at " << child->y() << " in a form "
                << form.height() << " high";
        }
        EXPECT_GE(window->eapPopUpButton()->y(), 0);
    }
}

TEST_F(WiFiEAPWindowTest, JoinRuleOverMethodIdentityPasswordAndAddressing)
{
    const struct {
        const char *method;
        const char *identity;
        const char *password;
        bool staticAddressing;
        const char *ip;
        bool enabled;
    } cases[] = {
        {"PEAP", "", "", false, "", false},
        {"PEAP", "user", "", false, "", false},
        {"PEAP", "", "pw", false, "", false},
        {"PEAP", "user", "pw", false, "", true},
        {"TTLS", "user", "", false, "", false},
        {"PWD", "user", "", false, "", false},
        {"PWD", "user", "pw", false, "", true},
        {"TLS", "user", "", false, "", true},
        {"TLS", "", "", false, "", false},
        {"PEAP", "user", "pw", true, "", false},
        {"PEAP", "user", "pw", true, "10.0.0.5", true},
        {"TLS", "user", "", true, "", false},
        {"TLS", "user", "", true, "999.1.1.1", true},
    };
    for (const auto &c : cases) {
        // A fresh window per case, so no earlier input carries over.
        QOVAWiFiEAPWindow *window = open();
        // An empty string sends no keys and leaves the field empty.
        type(window->usernameTextfiled(), QString::fromLatin1(c.identity));
        type(password(), QString::fromLatin1(c.password));
        if (c.staticAddressing) {
            setAdvanced(true);
            // Choosing static addressing is what shows the IP field typed into next.
            pick(window->advancedView()->dhcpButton(), qtTrId("STRING_STASTICS"));
            type(window->advancedView()->ipTextField(), QString::fromLatin1(c.ip));
        }
        // The method is chosen last: the choice alone decides Join again.
        pick(window->eapPopUpButton(), QString::fromLatin1(c.method));
        EXPECT_EQ(!window->joinButton()->disabled(), c.enabled)
            << c.method << " identity '" << c.identity << "' password '" << c.password << "' static " << c.staticAddressing;
        m_window.reset();
    }
}

TEST_F(WiFiEAPWindowTest, MethodChoiceResizesAndCannotLeaveAnEmptyPasswordJoinable)
{
    QOVAWiFiEAPWindow *window = open();
    type(window->usernameTextfiled(), "user");
    pick(window->eapPopUpButton(), "TLS");
    EXPECT_FALSE(window->joinButton()->disabled());
    // TLS drops the height by 105 to 385 and moves the top down 53 (55 + 53 = 108), about half the
    // loss, so the window stays near its old centre.
    EXPECT_EQ(window->geometry(), QRect(content().x() + 200, content().y() + 108, 420, 385));
    EXPECT_EQ(rows(), keys({"STRING_EAP_METHOD_FIELD", "STRING_CA_CERTIFICATE_FIELD", "STRING_USER_CERTIFICATE_FIELD",
                            "STRING_IDENTIFY_FIELD"}));
    // bottom() + 1 is the first row below the button, so Join ends 19 pixels above the window's
    // edge: 385 - 19 = 366.
    EXPECT_EQ(window->joinButton()->geometry().bottom() + 1, 385 - 19);
    shot(QStringLiteral("wifi_eap_TLS"));

    // Back to a method that needs the password, which is still empty.
    pick(window->eapPopUpButton(), "PEAP");
    // Choosing PEAP runs the Join rule again and the still-empty password now disables it.
    EXPECT_TRUE(window->joinButton()->disabled());
    pick(window->eapPopUpButton(), "PWD");
    EXPECT_TRUE(window->joinButton()->disabled());
    // PWD keeps the 385 height TLS set.
    EXPECT_EQ(window->height(), 385);
    EXPECT_EQ(rows(), keys({"STRING_EAP_METHOD_FIELD", "STRING_IDENTIFY_FIELD", "STRING_PASSWORD_FIELD"}));
    shot(QStringLiteral("wifi_eap_PWD"));

    // Phase 2 follows PEAP and TTLS only; TLS and PWD keep the list.
    pick(window->eapPopUpButton(), "TTLS");
    EXPECT_EQ(window->height(), 490);
    // TTLS offers five phase-2 entries against PEAP's three.
    EXPECT_EQ(window->phase2AuthPopUpButton()->count(), 5);
    pick(window->phase2AuthPopUpButton(), "MSCHAP");
    pick(window->eapPopUpButton(), "TLS");
    // Choosing TLS leaves the phase-2 list and its selection untouched.
    EXPECT_EQ(window->phase2AuthPopUpButton()->currentText(), QStringLiteral("MSCHAP"));
    pick(window->eapPopUpButton(), "PEAP");
    // PEAP rebuilds its three-entry list and selection returns to the first entry.
    EXPECT_EQ(window->phase2AuthPopUpButton()->count(), 3);
    EXPECT_EQ(window->phase2AuthPopUpButton()->currentIndex(), 0);
}

TEST_F(WiFiEAPWindowTest, InstalledCertificatesAreOfferedOnce)
{
    QOVAWiFiEAPWindow *window = open();
    // The first report holds a duplicate CA entry and a type the lists do not show.
    window->wifiCertificateInfo(installed({"wifiCaCert", "wifiCaCert", "provisionServerCa"}));
    window->certificatePopUpButton()->setCurrentIndex(1);
    // A second report replaces the offers rather than adding to them.
    window->wifiCertificateInfo(installed({"wifiCaCert", "wifiClientCert"}));
    EXPECT_EQ(window->certificatePopUpButton()->itemTitles(),
              (QStringList{"Don't validate", qtTrId("STRING_INSTALLED_CA_CERTIFICATE")}));
    // The CA choice made between the two reports survives the refill.
    EXPECT_EQ(window->certificatePopUpButton()->currentIndex(), 1);
    EXPECT_EQ(window->userCertificatePopupButton()->itemTitles(),
              (QStringList{"Don't validate", qtTrId("STRING_INSTALLED_USER_CERTIFICATE")}));
    EXPECT_EQ(window->userCertificatePopupButton()->currentIndex(), 0);
}

TEST_F(WiFiEAPWindowTest, JoinHandsOverTheFifteenKeys)
{
    QOVAWiFiEAPWindow *window = open();
    window->wifiCertificateInfo(installed({"wifiCaCert", "wifiClientCert"}));
    type(window->usernameTextfiled(), "user@corp");
    type(window->anonymousTextfiled(), "anon");
    type(password(), "pw");
    pick(window->phase2AuthPopUpButton(), "GTC");
    pick(window->certificatePopUpButton(), qtTrId("STRING_INSTALLED_CA_CERTIFICATE"));
    setAdvanced(true);
    pick(window->advancedView()->dhcpButton(), qtTrId("STRING_STASTICS"));
    // Static addressing with no IP yet keeps Join disabled.
    EXPECT_TRUE(window->joinButton()->disabled());
    type(window->advancedView()->ipTextField(), "10.0.0.5");
    type(window->advancedView()->maskTextField(), "255.255.255.0");
    type(window->advancedView()->gatewayField(), "10.0.0.1");
    type(window->advancedView()->dnsTextField(), "10.0.0.2");
    // With the advanced rows shown the form is taller than its area and scrolls.
    EXPECT_TRUE(window->mainScrollView()->scrollingEnabled());
    shot(QStringLiteral("wifi_eap_PEAP_static"));
    click(window->joinButton());

    ASSERT_EQ(m_recorder.joined.size(), 1);
    // The window hides before it hands the dictionary to the delegate.
    EXPECT_FALSE(m_recorder.windowVisibleAtCall);   // closed first
    // Nothing set the remember flag, so the join passes false.
    EXPECT_EQ(m_recorder.remembered, QList<bool>{false});
    EXPECT_FALSE(pageDimmed());
    // QJsonObject keeps its keys sorted, so the expected text lists them alphabetically whatever
    // order the window inserted them in; dhcp is 0 for static, dns2 and clientCert are empty
    // because neither was set.
    EXPECT_EQ(compact(m_recorder.joined.first()),
              QByteArray(R"({"anonymousIdentity":"anon","caCert":"orbrin_wifi","clientCert":"","dhcp":0,)"
                         R"("dns1":"10.0.0.2","dns2":"","eapMethod":"PEAP","gateway":"10.0.0.1","identity":"user@corp",)"
                         R"("ip_address":"10.0.0.5","password":"pw","phase2":"GTC","securityType":"EAP","ssid":"CorpNet",)"
                         R"("subnet_mask":"255.255.255.0"})"));
}

TEST_F(WiFiEAPWindowTest, AdvancedOffSendsAutomaticAddressingAndTlsKeepsThePassword)
{
    QOVAWiFiEAPWindow *window = open();
    type(window->usernameTextfiled(), "user");
    type(password(), "typed-before");
    setAdvanced(true);
    pick(window->advancedView()->dhcpButton(), qtTrId("STRING_STASTICS"));
    type(window->advancedView()->ipTextField(), "10.0.0.5");
    // Turning advanced off hides the view and puts it back on DHCP, dropping the typed address.
    setAdvanced(false);
    EXPECT_FALSE(window->advancedView()->isVisible());
    EXPECT_TRUE(window->advancedView()->isDHCP());
    setAdvanced(true);
    // Showing it again shows DHCP, so the IP field stays hidden.
    EXPECT_FALSE(window->advancedView()->ipTextField()->isVisible());   // back on DHCP
    setAdvanced(false);
    pick(window->eapPopUpButton(), "TLS");
    click(window->joinButton());
    ASSERT_EQ(m_recorder.joined.size(), 1);
    const QJsonObject sent = m_recorder.joined.first();
    EXPECT_EQ(sent.value("dhcp"), QJsonValue(1));
    for (const char *key : {"ip_address", "subnet_mask", "dns1", "dns2", "gateway"})
        EXPECT_EQ(sent.value(key), QJsonValue("")) << key;
    EXPECT_EQ(sent.value("eapMethod"), QJsonValue("TLS"));
    // TLS hides the password row but the typed password is still sent.
    EXPECT_EQ(sent.value("password"), QJsonValue("typed-before"));
    EXPECT_EQ(sent.value("phase2"), QJsonValue("None"));
    // The same 15 keys go out for DHCP and TLS, with blanks for the unused ones.
    EXPECT_EQ(sent.size(), 15);
}

TEST_F(WiFiEAPWindowTest, CancelTellsTheOpenerBeforeClosingAndSendsNothing)
{
    QOVAWiFiEAPWindow *window = open();
    click(window->cancelButton());
    EXPECT_EQ(m_recorder.cancels, 1);
    // The opener hears of the cancel while the window is still visible; it closes afterwards.
    EXPECT_TRUE(m_recorder.windowVisibleAtCall);
    EXPECT_TRUE(m_recorder.joined.isEmpty());
    EXPECT_FALSE(window->isVisible());
    EXPECT_FALSE(pageDimmed());

    // An opener with neither certificates nor a cancel hook.
    JoinOnlyDelegate joinOnly;
    // Replacing m_window destroys the first window.
    m_window = std::make_unique<QOVAWiFiEAPWindow>(420, 490, QStringLiteral("Guest"));
    m_window->setEapDelegate(&joinOnly);
    m_window->getCertificateInfo();
    m_window->show();
    // With no fetch hook only the first certificate entry is there.
    EXPECT_EQ(m_window->certificatePopUpButton()->count(), 1);
    click(m_window->cancelButton());
    // Cancel with no cancel override still closes the window and joins nothing.
    EXPECT_EQ(joinOnly.joins, 0);
    EXPECT_FALSE(m_window->isVisible());
}

TEST_F(WiFiEAPWindowTest, SendsTheSameWordsInAnotherLanguage)
{
    // Keys missing from texts give an empty string, which Qt treats as untranslated and shows the
    // English text instead.
    OtherLanguage german;
    german.texts = {{"STRING_NONE", "Keine"}};
    QCoreApplication::installTranslator(&german);
    QOVAWiFiEAPWindow *window = open();
    EXPECT_EQ(window->phase2AuthPopUpButton()->currentText(), QStringLiteral("Keine"));
    type(window->usernameTextfiled(), "user");
    type(password(), "pw");
    click(window->joinButton());
    // Removed before any ASSERT, so an early return cannot leave this stack object installed after
    // it is destroyed.
    QCoreApplication::removeTranslator(&german);
    ASSERT_EQ(m_recorder.joined.size(), 1);
    // The window shows the translated word but sends the fixed "None".
    EXPECT_EQ(m_recorder.joined.first().value("phase2"), QJsonValue("None"));
    // The default "Don't validate" choice sends an empty CA certificate.
    EXPECT_EQ(m_recorder.joined.first().value("caCert"), QJsonValue(""));
}

TEST_F(WiFiEAPWindowTest, TheJoinRequestCarriesDhcpAsANumber)
{
    auto device = plug(sim::Family::Orbrin, QStringLiteral("ORBRIN-EAP"));
    ASSERT_TRUE(device);
    QOVAWiFiEAPWindow *window = open();
    type(window->usernameTextfiled(), "user");
    type(password(), "pw");
    click(window->joinButton());
    ASSERT_EQ(m_recorder.joined.size(), 1);
    // Clears what the device has received, so lastBody() can only find this join's request.
    device->clearReceivedRequests();
    bool answered = false;
    // Success and failure both set answered; the test checks the request sent, not the outcome.
    QOVAIOManager::usbManagerShared()->connectDeviceSpecficWifi(QOVAActionTicket::unowned("test"),
        m_recorder.joined.first(), QStringLiteral("ORBRIN-EAP"), [&](auto &&...) { answered = true; },
        [&](auto &&...) { answered = true; });
    ASSERT_TRUE(waitUntil([&] { return answered; }));
    QByteArray raw;
    lastBody(device, &raw);
    // The raw bytes are searched so the check sees the number as written on the wire, where "1" in
    // quotes would be a string.
    EXPECT_TRUE(raw.contains(R"("dhcp":1)")) << raw.constData();
    EXPECT_TRUE(raw.contains(R"("securityType":"EAP")")) << raw.constData();
    EXPECT_FALSE(raw.contains(R"("dhcp":"1")")) << raw.constData();
}
