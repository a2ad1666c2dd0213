// The 802.1X window of the Ethernet port: the layout each loaded setting
// opens on, the method switches, and the ten-entry dictionary Save hands
// over (also as the request body the device receives, and in another
// language).

#include <QJsonDocument>
#include "NetworkTestSupport.h"

#include "QOVA8021xEthernetWindow.h"
#include "QOVAOOBChooseFileView.h"

#include "Ethernet802_1_xModel.h"
#include "QOVAIOManager.h"
#include "QOVALabel.h"
#include "QOVASecureTextView.h"
#include "QOVATextField.h"

#include "sim/SimDevice.h"

using namespace nettest;

namespace {

// Stands in for the opener. Each dictionary that Save hands over is appended to sent, and each
// request to resume the network view's timer bumps restarts, so a test can check both what was
// sent and how often.
class Recording8021xDelegate : public QOVA8021xEthernetWindowDelegate {
public:
    QList<QJsonObject> sent;
    int restarts = 0;
    void connectSecurityNetwork(const QJsonObject &security) override { sent << security; }
    void restartNetworkViewTimer() override { ++restarts; }
};

// Builds a stored setting with the given type and method, plus a fixed identity, anonymous
// identity, password and phase 2. Phase 2 is GTC rather than MSCHAPV2, the window's value with no
// model, so a case can tell the device's value from the window's own.
std::shared_ptr<Ethernet802_1_xModel> securityModel(const QString &type, const QString &method)
{
    auto model = std::make_shared<Ethernet802_1_xModel>();
    model->securityType = type;
    model->eapMethod = method;
    model->identity = QStringLiteral("camera@corp");
    model->password = QStringLiteral("stored-secret");
    model->anonymousIdentity = QStringLiteral("anon@corp");
    model->phase2 = QStringLiteral("GTC");
    return model;
}

class EthernetWindowTest : public NetworkFixture {
protected:
    // Replacing m_window destroys any earlier window before the new one is made. The delegate is
    // attached before show, so every click later in a test reaches m_recorder.
    QOVA8021xEthernetWindow *open(std::shared_ptr<const Ethernet802_1_xModel> model)
    {
        m_window = std::make_unique<QOVA8021xEthernetWindow>(420, 442, std::move(model));
        m_window->setEthernetDelegate(&m_recorder);
        m_window->show();
        return m_window.get();
    }
    // Members are destroyed in reverse order, so m_recorder would go before m_window. Resetting
    // the window first keeps the delegate alive for as long as the window can call it, and ends
    // the window before the fixture's own teardown.
    void TearDown() override
    {
        m_window.reset();
        NetworkFixture::TearDown();
    }
    // The rows a user sees under the security row, top to bottom, by label.
    QStringList visibleRows() const
    {
        // Each entry pairs a view with the short name the cases compare against. Only visible
        // views are kept, and they are then ordered by their top edge.
        struct Row {
            QWidget *view;
            QString name;
        };
        QOVA8021xEthernetWindow *w = m_window.get();
        const QList<Row> rows = {{w->eapButton(), "eap"},          {w->authenticationButton(), "phase2"},
                                 {w->provisionButton(), "pac"},    {w->pacFileView(), "pacfile"},
                                 {w->caCertificateView(), "ca"},   {w->identifyTextfield(), "identity"},
                                 {w->anonymousTextfield(), "anon"}, {w->userCertificateView(), "user"},
                                 {w->privateKeyView(), "key"},     {w->passwordTextfield(), "password"}};
        QList<Row> shown;
        for (const Row &row : rows) {
            if (row.view->isVisible())
                shown << row;
        }
        // Sorting by y makes the returned list read top to bottom, whatever order the rows are
        // listed in above.
        std::sort(shown.begin(), shown.end(), [](const Row &a, const Row &b) { return a.view->y() < b.view->y(); });
        QStringList names;
        // The spacing check starts from the security row's centre, so the first shown row must
        // also sit 32 below it. An empty list makes no checks at all.
        int previousMiddle = w->securityButton()->geometry().center().y();
        for (const Row &row : shown) {
            // Each row's line 16 below the one above (a Choose File row,
            // taller, centred on its line).
            EXPECT_EQ(row.view->geometry().center().y() - previousMiddle, 32) << qPrintable(row.name);
            previousMiddle = row.view->geometry().center().y();
            names << row.name;
        }
        // The layout checks run as a side effect, so a test that only compares the names still
        // fails on a misplaced row.
        return names;
    }
    std::unique_ptr<QOVA8021xEthernetWindow> m_window;
    Recording8021xDelegate m_recorder;
};

} // namespace

TEST_F(EthernetWindowTest, OpensOnTheLoadedSettingAndSavesItsMethod)
{
    // Every model holds phase 2 "GTC", identities and a password.
    const QStringList peapRows = {"eap", "phase2", "identity", "anon", "password"};
    const QStringList otherRows = {"eap", "identity", "anon", "password"};
    // One entry per loaded setting. Lower case "peap" is shown as PEAP, and an empty method is
    // shown as PEAP. "PWD" is shown as it is, with the four non-PEAP rows. An unrecognised type
    // such as "WPA2-Enterprise" still opens secured, and only the type "None" or no model opens
    // with no rows.
    const struct {
        const char *name;
        std::shared_ptr<Ethernet802_1_xModel> model;
        QStringList rows;
        QString security;   // shown
        QString method;     // shown
        QString phase2;     // shown
        int height;
        const char *passwordKey;
    } cases[] = {
        {"no model", nullptr, {}, qtTrId("STRING_NONE"), "PEAP", "MSCHAPV2", 442,
         "STRING_PASSWORD_FIELD"},
        {"none", securityModel("None", "TTLS"), {}, qtTrId("STRING_NONE"), "TTLS", "GTC", 442,
         "STRING_PASSWORD_FIELD"},
        {"PEAP", securityModel("802.1 x EAP", "PEAP"), peapRows, "802.1 x EAP", "PEAP", "GTC", 442,
         "STRING_PASSWORD_FIELD"},
        {"TTLS", securityModel("802.1 x EAP", "TTLS"), peapRows, "802.1 x EAP", "TTLS", "GTC", 442,
         "STRING_PASSWORD_FIELD"},
        {"MD5", securityModel("802.1 x EAP", "MD5"), {"eap", "identity", "password"}, "802.1 x EAP", "MD5", "GTC", 442,
         "STRING_PASSWORD_FIELD"},
        {"TLS", securityModel("802.1 x EAP", "TLS"), {"eap", "ca", "identity", "user", "key", "password"},
         "802.1 x EAP", "TLS", "GTC", 442, "STRING_PRIVATE_KEY_PASSWORD_FIELD"},
        {"FAST", securityModel("802.1 x EAP", "FAST"), {"eap", "phase2", "pac", "pacfile", "identity", "anon", "password"},
         "802.1 x EAP", "FAST", "GTC", 500, "STRING_PASSWORD_FIELD"},
        {"lower case", securityModel("802.1 x EAP", "peap"), peapRows, "802.1 x EAP", "PEAP", "GTC", 442,
         "STRING_PASSWORD_FIELD"},
        {"empty method", securityModel("802.1 x EAP", ""), peapRows, "802.1 x EAP", "PEAP", "GTC", 442,
         "STRING_PASSWORD_FIELD"},
        {"unlisted method", securityModel("802.1 x EAP", "PWD"), otherRows, "802.1 x EAP", "PWD", "GTC", 442,
         "STRING_PASSWORD_FIELD"},
        {"unlisted type", securityModel("WPA2-Enterprise", "PEAP"), peapRows, "WPA2-Enterprise", "PEAP", "GTC", 442,
         "STRING_PASSWORD_FIELD"},
    };
    // Each pass reopens the window, which destroys the previous one. It also clears the recorder,
    // so the size check below sees only this pass's Save.
    for (const auto &c : cases) {
        m_recorder.sent.clear();
        QOVA8021xEthernetWindow *window = open(c.model);
        // Whether rows are expected stands for whether the setting opened secured. Only then are
        // the identity fields filled, although the model carries them in both cases.
        const bool secured = !c.rows.isEmpty();
        EXPECT_EQ(visibleRows(), c.rows) << c.name;
        // FAST is the only case that opens 500 high; every other case keeps the 442 the window was
        // made with.
        EXPECT_EQ(window->size(), QSize(420, c.height)) << c.name;
        // The window's centre is expected at the content's centre whatever its height.
        EXPECT_EQ(window->geometry().center(), content().center()) << c.name;
        // '&' marks a mnemonic in the translated text, so it is dropped before comparing with the
        // label. TLS switches the label to the private key password text.
        EXPECT_EQ(window->passwordLabel()->stringValue(), qtTrId(c.passwordKey).remove(QLatin1Char('&'))) << c.name;
        EXPECT_TRUE(window->securityButton()->isVisible());
        // What the device holds, as it holds it.
        EXPECT_EQ(window->securityButton()->currentText(), c.security) << c.name;
        EXPECT_EQ(window->eapButton()->currentText(), c.method) << c.name;
        EXPECT_EQ(window->authenticationButton()->currentText(), c.phase2) << c.name;
        EXPECT_EQ(window->identifyTextfield()->text(), secured ? QStringLiteral("camera@corp") : QString()) << c.name;
        // The port's anonymous identity is shown; its password never is.
        EXPECT_EQ(window->anonymousTextfield()->text(), secured ? QStringLiteral("anon@corp") : QString()) << c.name;
        // The stored password is never put into the field, so it opens empty in every case even
        // though Save still sends it.
        EXPECT_TRUE(window->passwordTextfield()->passwordString().isEmpty());
        // An open window dims the page behind it, and the check after Save expects the dimming
        // gone.
        EXPECT_TRUE(pageDimmed());
        // Spaces in the case name become underscores in the screenshot name, e.g. "no model" gives
        // ethernet_8021x_no_model.
        shot(QStringLiteral("ethernet_8021x_%1").arg(QString::fromLatin1(c.name).replace(' ', '_')));

        // Saved untouched, every value is the device's as it sent it.
        click(window->saveButton());
        ASSERT_EQ(m_recorder.sent.size(), 1) << c.name;
        // With a model, every value sent is the model's own text, even where the window showed
        // something else. So "peap" goes out lower case, the empty method goes out empty, and
        // "None" keeps its identity and password although those fields were blank. With no model
        // the window's defaults go out: None, PEAP, MSCHAPV2 and empty strings.
        const QJsonObject expected = c.model ? QJsonObject{{"securityType", c.model->securityType},
                                                           {"identity", "camera@corp"},
                                                           {"anonymousIdentity", "anon@corp"},
                                                           {"password", "stored-secret"},
                                                           {"caCert", ""},
                                                           {"clientCert", ""},
                                                           {"eapMethod", c.model->eapMethod},
                                                           {"phase2", "GTC"},
                                                           {"privateKey", ""},
                                                           {"privateKeyPass", ""}}
                                             : QJsonObject{{"securityType", "None"},
                                                           {"identity", ""},
                                                           {"anonymousIdentity", ""},
                                                           {"password", ""},
                                                           {"caCert", ""},
                                                           {"clientCert", ""},
                                                           {"eapMethod", "PEAP"},
                                                           {"phase2", "MSCHAPV2"},
                                                           {"privateKey", ""},
                                                           {"privateKeyPass", ""}};
        // On failure the received dictionary is printed as compact JSON, so the differing key can
        // be seen.
        EXPECT_EQ(m_recorder.sent.first(), expected)
            << c.name << " " << QJsonDocument(m_recorder.sent.first()).toJson(QJsonDocument::Compact).toStdString();
        // Save closes the window and lifts the dimming, and it does not ask for the timer to
        // restart; only Cancel does that.
        EXPECT_FALSE(window->isVisible());
        EXPECT_FALSE(pageDimmed());
        EXPECT_EQ(m_recorder.restarts, 0);
        // The window is destroyed here, before the next case opens its own.
        m_window.reset();
    }
}

// Only what the user changes leaves the device's values: the phase 2 of
// the device's method stays until the method changes.
TEST_F(EthernetWindowTest, OnlyTheUsersChangeDepartsFromTheDevice)
{
    QOVA8021xEthernetWindow *window = open(securityModel("802.1 x EAP", "PEAP"));
    // TTLS offers only MSCHAPV2, so the phase 2 shown switches to it.
    pick(window->eapButton(), "TTLS");
    EXPECT_EQ(window->authenticationButton()->currentText(), QStringLiteral("MSCHAPV2"));
    // Returning to the device's method brings back the device's GTC, not the MSCHAPV2 shown a
    // moment ago.
    pick(window->eapButton(), "PEAP");
    EXPECT_EQ(window->authenticationButton()->currentText(), QStringLiteral("GTC"));
    // Selecting all first makes the typed text replace the stored identity rather than add to it.
    window->identifyTextfield()->selectAll();
    type(window->identifyTextfield(), "carol");
    click(window->saveButton());
    ASSERT_EQ(m_recorder.sent.size(), 1);
    EXPECT_EQ(m_recorder.sent.first().value("identity"), QJsonValue("carol"));
    EXPECT_EQ(m_recorder.sent.first().value("eapMethod"), QJsonValue("PEAP"));
    EXPECT_EQ(m_recorder.sent.first().value("phase2"), QJsonValue("GTC"));
    // The password field was never touched, so the stored password still goes out.
    EXPECT_EQ(m_recorder.sent.first().value("password"), QJsonValue("stored-secret"));
    m_window.reset();

    m_recorder.sent.clear();
    window = open(securityModel("802.1 x EAP", "PEAP"));
    // Saving on TTLS sends TTLS together with MSCHAPV2, the only phase 2 it lists.
    pick(window->eapButton(), "TTLS");
    click(window->saveButton());
    ASSERT_EQ(m_recorder.sent.size(), 1);
    EXPECT_EQ(m_recorder.sent.first().value("eapMethod"), QJsonValue("TTLS"));
    EXPECT_EQ(m_recorder.sent.first().value("phase2"), QJsonValue("MSCHAPV2"));
}

TEST_F(EthernetWindowTest, MethodChoicesLayOutTheirRowsAndBecomeTheCurrentMethod)
{
    // With no model the window opens on None security with no rows.
    QOVA8021xEthernetWindow *window = open(nullptr);
    pick(window->securityButton(), "802.1 x EAP");
    // The first 802.1X pick shows the PEAP rows, because PEAP is the method with no model.
    EXPECT_EQ(visibleRows(), (QStringList{"eap", "phase2", "identity", "anon", "password"}));

    pick(window->eapButton(), "TTLS");
    // itemTitles lists the pop-up's choices. TTLS narrows phase 2 to one entry, and PEAP restores
    // two with MSCHAPV2 selected, since no stored GTC exists here.
    EXPECT_EQ(window->authenticationButton()->itemTitles(), QStringList{"MSCHAPV2"});
    pick(window->eapButton(), "PEAP");
    EXPECT_EQ(window->authenticationButton()->itemTitles(), (QStringList{"MSCHAPV2", "GTC"}));
    EXPECT_EQ(window->authenticationButton()->currentText(), QStringLiteral("MSCHAPV2"));

    // Leaving 802.1X and coming back shows the method the user chose.
    pick(window->eapButton(), "MD5");
    // currentEapMethodMode reports the chosen method as an enum value; it is checked here before
    // security is switched away.
    EXPECT_EQ(window->currentEapMethodMode(), QOVA8021xEthernetWindow::ModeMD5);
    pick(window->securityButton(), qtTrId("STRING_NONE"));
    EXPECT_EQ(visibleRows(), QStringList());
    pick(window->securityButton(), "802.1 x EAP");
    // MD5 shows only identity and password, so these rows prove the chosen method survived the
    // trip through None.
    EXPECT_EQ(visibleRows(), (QStringList{"eap", "identity", "password"}));

    type(window->identifyTextfield(), "user");
    // The password row wraps a text field, and the typing goes into securePwdTextField.
    type(window->passwordTextfield()->securePwdTextField(), "pw");
    click(window->saveButton());
    ASSERT_EQ(m_recorder.sent.size(), 1);
    EXPECT_EQ(m_recorder.sent.first().value("eapMethod"), QJsonValue("MD5"));
    // For MD5, Save sends the typed password rather than an empty default.
    EXPECT_EQ(m_recorder.sent.first().value("password"), QJsonValue("pw"));
}

TEST_F(EthernetWindowTest, FastStaysTallUnderNoSecurityAndTlsSendsTheKeyPasswordAsPassword)
{
    QOVA8021xEthernetWindow *window = open(securityModel("802.1 x EAP", "FAST"));
    // Switching FAST to None hides the rows, but the height stays at 500.
    pick(window->securityButton(), qtTrId("STRING_NONE"));
    EXPECT_EQ(window->height(), 500);
    pick(window->securityButton(), "802.1 x EAP");
    EXPECT_EQ(visibleRows(), (QStringList{"eap", "phase2", "pac", "pacfile", "identity", "anon", "password"}));
    // Saving the buttons stay inside the taller window.
    EXPECT_EQ(window->saveButton()->geometry().bottom() + 1, 500 - 19);
    m_window.reset();

    window = open(securityModel("802.1 x EAP", "TLS"));
    // For TLS the row is labelled as the private key password, yet its text is sent under
    // "password" while privateKeyPass stays empty.
    type(window->passwordTextfield()->securePwdTextField(), "key-secret");
    click(window->saveButton());
    ASSERT_EQ(m_recorder.sent.size(), 1);
    EXPECT_EQ(m_recorder.sent.first().value("password"), QJsonValue("key-secret"));
    EXPECT_EQ(m_recorder.sent.first().value("privateKeyPass"), QJsonValue(""));
    EXPECT_EQ(m_recorder.sent.first().value("eapMethod"), QJsonValue("TLS"));
}

TEST_F(EthernetWindowTest, CancelSendsNothingAndResumesThePolling)
{
    QOVA8021xEthernetWindow *window = open(securityModel("802.1 x EAP", "PEAP"));
    // Cancel hands nothing over and asks for the timer once, the reverse of Save. It still closes
    // the window and lifts the dimming.
    click(window->cancelButton());
    EXPECT_TRUE(m_recorder.sent.isEmpty());
    EXPECT_EQ(m_recorder.restarts, 1);
    EXPECT_FALSE(window->isVisible());
    EXPECT_FALSE(pageDimmed());
}

TEST_F(EthernetWindowTest, SendsTheSameWordsInAnotherLanguage)
{
    // The translator maps only STRING_NONE, so only the None entry's text changes.
    OtherLanguage german;
    german.texts = {{"STRING_NONE", "Keine"}};
    QCoreApplication::installTranslator(&german);
    // A stored type equal to the translated "Keine" is recognised as None: it is shown as it is
    // and opens with no rows.
    QOVA8021xEthernetWindow *window = open(securityModel("Keine", "PEAP"));
    EXPECT_EQ(window->securityButton()->currentText(), QStringLiteral("Keine"));
    EXPECT_EQ(visibleRows(), QStringList());
    click(window->saveButton());
    // The translator stays installed through Save, yet Save sends the untranslated "None", so the
    // value sent does not depend on the language shown.
    QCoreApplication::removeTranslator(&german);
    ASSERT_EQ(m_recorder.sent.size(), 1);
    EXPECT_EQ(m_recorder.sent.first().value("securityType"), QJsonValue("None"));
}

TEST_F(EthernetWindowTest, TheNetworkRequestCarriesTheTenStrings)
{
    // A simulated device answers the request, so the body is checked as the device parsed it
    // rather than as it was built here.
    auto device = plug(sim::Family::Vasko, QStringLiteral("VASKO-8021X"));
    ASSERT_TRUE(device);
    QOVA8021xEthernetWindow *window = open(securityModel("802.1 x EAP", "TTLS"));
    type(window->anonymousTextfield(), "anon");
    type(window->passwordTextfield()->securePwdTextField(), "pw");
    click(window->saveButton());
    ASSERT_EQ(m_recorder.sent.size(), 1);
    // The dictionary is wrapped the way the network pages send it: under "Security_802_1_x", next
    // to the network mode.
    const QJsonObject body{{"network_mode", "Ethernet"}, {"Security_802_1_x", m_recorder.sent.first()}};
    // Clearing first makes lastBody return this request's body and not an earlier one.
    device->clearReceivedRequests();
    bool answered = false;
    // Either callback, success or failure, ends the wait, because the test only needs the request
    // to have reached the device.
    QOVAIOManager::usbManagerShared()->connetcUSBNetwork(QOVAActionTicket::unowned("test"),
        QStringLiteral("VASKO-8021X"), body, [&](auto &&...) { answered = true; }, [&](auto &&...) { answered = true; });
    ASSERT_TRUE(waitUntil([&] { return answered; }));
    QByteArray raw;
    const QJsonObject sent = lastBody(device, &raw).value("Security_802_1_x").toObject();
    // The device must get all ten keys, each as a JSON string, and the same dictionary the
    // delegate received. The raw text is printed when the count is off.
    EXPECT_EQ(sent.size(), 10) << raw.constData();
    for (auto it = sent.begin(); it != sent.end(); ++it)
        EXPECT_TRUE(it.value().isString()) << qPrintable(it.key());
    EXPECT_EQ(sent, m_recorder.sent.first());
}
