// Mnemonics on dialog buttons: every button of a dialog that does not
// destroy anything has its letter (Alt and the letter click it while the
// dialog has the keys), no two buttons of a dialog share one, and a screen
// reader hears the title without the marker. Field labels likewise: a label
// tied to its field has a letter of its own in the dialog, Alt and the letter
// move the focus to the field, and the field is read without the marker.

#include "accessibility/KeyboardSupport.h"
#include "setup/wizard/SetupWizardTestSupport.h"

#include "QOVAAboutWindow.h"
#include "QOVAButton.h"
#include "QOVADialog.h"
#include "QOVAAccessibility.h"
#include "QOVALabel.h"
#include "certificates/QOVACreateCertificateWindow.h"
#include "certificates/QOVAInstallCertificateWindow.h"
#include "models/Ethernet802_1_xModel.h"
#include "models/IPV4SettingModel.h"
#include "network/QOVA8021xEthernetWindow.h"
#include "network/QOVAIPV4Window.h"
#include "network/QOVAEAPView.h"
#include "network/QOVAVaskoAdvancedWindow.h"
#include "network/QOVAWiFiSimpleWindow.h"
#include "network/QOVAWifiConnectWindow.h"
#include "network/QOVAWiFiEAPWindow.h"
#include "network/QOVAWifiAdvancedConnectWindow.h"

#include "certificates/QOVACertificateFilePanels.h"

#include <QApplication>
#include <QCheckBox>
#include <QKeySequence>
#include <QPointer>
#include <QScopeGuard>
#include <QTimer>
#include <QSignalSpy>

#include <functional>
#include <map>

using namespace wizardtest;

namespace {

class MnemonicsFixture : public WizardFixture {};

// File choosers that the user cancels at once.
class CancelledPanels : public QOVACertificateFilePanels {
public:
    void chooseFile(const QStringList &, Completion done) override
    {
        QTimer::singleShot(0, [done] { done(std::nullopt); });
    }
    void saveFile(const QString &, const QStringList &, Completion done) override
    {
        QTimer::singleShot(0, [done] { done(std::nullopt); });
    }
};

} // namespace

TEST_F(MnemonicsFixture, DialogButtonsHaveTheirOwnLettersAndAltClicksThem)
{
    using Make = std::function<QDialog *()>;
    const std::map<QString, Make> windows = {
        {"About", [] { return new QOVAAboutWindow(); }},
        {"IPv4", [] { return new QOVAIPV4Window(420, 408, std::make_shared<IPV4SettingModel>()); }},
        {"802.1X", [] { return new QOVA8021xEthernetWindow(420, 442, std::make_shared<Ethernet802_1_xModel>()); }},
        {"Wi-Fi other network", [] { return new QOVAWifiAdvancedConnectWindow(420, 310); }},
        {"install certificate", [] { return new QOVAInstallCertificateWindow(420, 240); }},
        {"create certificate", [] { return new QOVACreateCertificateWindow(420, 360); }},
    };
    QOVACertificateFilePanels::setShared(std::make_shared<CancelledPanels>());
    const auto restore = qScopeGuard([] { QOVACertificateFilePanels::setShared(nullptr); });
    for (const auto &[name, make] : windows) {
        SCOPED_TRACE(qPrintable(name));
        QPointer<QDialog> window = make();
        if (auto *w = qobject_cast<QOVAWindow *>(window.data()))
            w->show();
        else
            window->show();
        ASSERT_TRUE(waitUntil([&] { return window->isVisible() && QApplication::activeWindow() == window; }));
        QMap<QKeySequence, QString> letters;
        int checked = 0;
        for (QOVAButton *button : window->findChildren<QOVAButton *>()) {
            if (!button->isVisible() || button->accessibleText().isEmpty()
                || QOVADialog::buttonRole(button) == QOVADialog::ButtonRole::Destructive)
                continue;
            ++checked;
            const QKeySequence letter = button->shortcut();
            EXPECT_FALSE(letter.isEmpty()) << qPrintable(button->accessibleText()) << " has no mnemonic";
            EXPECT_FALSE(button->accessibleText().contains(QLatin1Char('&'))) << qPrintable(button->accessibleText());
            if (letter.isEmpty())
                continue;
            EXPECT_FALSE(letters.contains(letter))
                << qPrintable(button->accessibleText()) << " and " << qPrintable(letters.value(letter)) << " share "
                << qPrintable(letter.toString());
            letters.insert(letter, button->accessibleText());
            if (!button->isEnabled())
                continue;
            // Alt and the letter, pressed where the dialog has the keys.
            QSignalSpy clicks(static_cast<QAbstractButton *>(button), &QAbstractButton::clicked);
            const QKeyCombination combination = letter[0];
            QTest::keyClick(keyboard::keyTarget(), combination.key(), combination.keyboardModifiers());
            EXPECT_TRUE(waitUntil([&] { return !clicks.isEmpty() || !window || !window->isVisible(); }))
                << qPrintable(letter.toString()) << " does not click " << qPrintable(button->accessibleText());
            if (!window || !window->isVisible())
                break;
        }
        EXPECT_GT(checked, 0);
        if (window) {
            window->hide();
            delete window;
        }
        spin(10);
    }
}

namespace {

std::shared_ptr<Ethernet802_1_xModel> portSecurity(const QString &method)
{
    auto model = std::make_shared<Ethernet802_1_xModel>();
    model->securityType = QStringLiteral("802.1 x EAP");
    model->eapMethod = method;
    return model;
}

// Every label under root that names a shown field: it carries a letter that
// no button of the window and no other label shares, it and its field read
// without the marker, and Alt and the letter, pressed from wherever the focus
// is, move the focus to the field. Waits first until as many labelled fields
// as expected are shown (rows of some windows come on a later turn of the
// event loop).
void expectFieldLetters(QWidget *window, QWidget *root, int expected)
{
    auto labelled = [root] {
        QList<QOVALabel *> out;
        for (QOVALabel *label : root->findChildren<QOVALabel *>()) {
            QWidget *field = label->labelledField();
            if (label->isVisible() && field && field->isVisible())
                out << label;
        }
        return out;
    };
    EXPECT_TRUE(waitUntil([&] { return labelled().size() == expected; }))
        << labelled().size() << " labelled fields shown, " << expected << " expected";

    // Letters taken by the window's buttons, then by its labels.
    QMap<QKeySequence, QString> letters;
    for (QOVAButton *button : window->findChildren<QOVAButton *>())
        if (button->isVisible() && !button->shortcut().isEmpty())
            letters.insert(button->shortcut(), button->accessibleText());
    for (QOVALabel *label : labelled()) {
        QWidget *field = label->labelledField();
        const QKeySequence letter = label->mnemonic();
        EXPECT_FALSE(letter.isEmpty()) << qPrintable(label->stringValue()) << " has no mnemonic";
        EXPECT_FALSE(label->stringValue().contains(QLatin1Char('&'))) << qPrintable(label->stringValue());
        EXPECT_FALSE(QOVAAccessibility::nameOf(field).contains(QLatin1Char('&')))
            << qPrintable(QOVAAccessibility::nameOf(field));
        EXPECT_EQ(QOVAAccessibility::nameOf(field), label->stringValue().trimmed());
        if (letter.isEmpty())
            continue;
        EXPECT_FALSE(letters.contains(letter))
            << qPrintable(label->stringValue()) << " and " << qPrintable(letters.value(letter)) << " share "
            << qPrintable(letter.toString());
        letters.insert(letter, label->stringValue());
        const QKeyCombination combination = letter[0];
        QTest::keyClick(keyboard::keyTarget(), combination.key(), combination.keyboardModifiers());
        EXPECT_TRUE(waitUntil([&] {
            QWidget *focus = QApplication::focusWidget();
            return focus && (focus == field || field->isAncestorOf(focus));
        })) << qPrintable(letter.toString()) << " does not reach the field of " << qPrintable(label->stringValue());
    }
}

} // namespace

TEST_F(MnemonicsFixture, FieldLabelsHaveTheirOwnLettersAndAltFocusesTheirField)
{
    // Each window in the states that show different rows, with the number
    // of labelled fields each shows.
    struct Window {
        std::function<QDialog *()> make;
        std::function<void(QDialog *)> prepare;
        int labelledFields;
    };
    const auto otherNetwork = [] { return new QOVAWifiAdvancedConnectWindow(420, 310); };
    const auto eapNetwork = [] { return new QOVAWiFiEAPWindow(420, 490, QStringLiteral("CorpNet")); };
    const auto passwordNetwork = [] {
        return new QOVAWiFiSimpleWindow(440, 280, QStringLiteral("Office"), QStringLiteral("PSK"));
    };
    const auto staticAddress = [](QDialog *window) {
        auto *w = static_cast<QOVAWiFiSimpleWindow *>(window);
        w->advancedButton()->click();
        pick(w->dhcpUpButton(), qtTrId("STRING_STASTICS"));
    };
    const auto credentials = [] { return new QOVAWifiConnectWindow(420, 260); };
    const auto otherNetworkEap = [](const QString &method) {
        return [method](QDialog *window) {
            auto *w = static_cast<QOVAWifiAdvancedConnectWindow *>(window);
            pick(w->securityButton(), QStringLiteral("802.1xEAP"));
            pick(w->eapView()->methodButton(), method);
        };
    };
    const std::map<QString, Window> windows = {
        {"IPv4", {[] { return new QOVAIPV4Window(420, 408, std::make_shared<IPV4SettingModel>()); }, {}, 7}},
        {"802.1X",
         {[] { return new QOVA8021xEthernetWindow(420, 442, std::make_shared<Ethernet802_1_xModel>()); }, {}, 1}},
        {"802.1X PEAP", {[] { return new QOVA8021xEthernetWindow(420, 442, portSecurity("PEAP")); }, {}, 6}},
        {"802.1X TLS", {[] { return new QOVA8021xEthernetWindow(420, 442, portSecurity("TLS")); }, {}, 4}},
        {"802.1X FAST", {[] { return new QOVA8021xEthernetWindow(420, 442, portSecurity("FAST")); }, {}, 7}},
        {"Wi-Fi other network", {otherNetwork, {}, 2}},
        {"Wi-Fi other network, camera", {[] { return new QOVAVaskoAdvancedWindow(420, 310); }, {}, 2}},
        {"Wi-Fi other network, camera WEP",
         {[] { return new QOVAVaskoAdvancedWindow(420, 310); },
          [](QDialog *w) { pick(static_cast<QOVAVaskoAdvancedWindow *>(w)->securityButton(), "WEP"); }, 3}},
        {"Wi-Fi other network PEAP", {otherNetwork, otherNetworkEap(QStringLiteral("PEAP")), 8}},
        {"Wi-Fi other network TLS", {otherNetwork, otherNetworkEap(QStringLiteral("TLS")), 6}},
        {"Wi-Fi password", {passwordNetwork, {}, 1}},
        {"Wi-Fi password, static address", {passwordNetwork, staticAddress, 7}},
        {"Wi-Fi open network, static address",
         {[] { return new QOVAWiFiSimpleWindow(440, 280, QStringLiteral("Lobby"), QStringLiteral("None")); },
          staticAddress, 6}},
        {"Wi-Fi credentials", {credentials, {}, 2}},
        {"Wi-Fi credentials, password shown",
         {credentials, [](QDialog *w) { static_cast<QOVAWifiConnectWindow *>(w)->showPwdButton()->click(); }, 2}},
        {"Wi-Fi EAP network PEAP", {eapNetwork, {}, 6}},
        {"Wi-Fi EAP network TLS",
         {eapNetwork, [](QDialog *w) { pick(static_cast<QOVAWiFiEAPWindow *>(w)->eapPopUpButton(), "TLS"); }, 4}},
        {"install certificate", {[] { return new QOVAInstallCertificateWindow(420, 240); }, {}, 1}},
        {"install certificate password",
         {[] { return new QOVAInstallCertificateWindow(420, 240); },
          [](QDialog *w) { static_cast<QOVAInstallCertificateWindow *>(w)->layoutPasswordView(); }, 1}},
        {"create certificate", {[] { return new QOVACreateCertificateWindow(420, 360); }, {}, 6}},
    };
    for (const auto &[name, entry] : windows) {
        SCOPED_TRACE(qPrintable(name));
        QPointer<QDialog> window = entry.make();
        if (auto *w = qobject_cast<QOVAWindow *>(window.data()))
            w->show();
        else
            window->show();
        ASSERT_TRUE(waitUntil([&] { return window->isVisible() && QApplication::activeWindow() == window; }));
        if (entry.prepare)
            entry.prepare(window);
        expectFieldLetters(window, window, entry.labelledFields);
        devicetest::shot(window, QStringLiteral("mnemonics_") + QString(name).replace(QLatin1Char(' '), '_'));
        window->hide();
        delete window;
        spin(10);
    }
}

// The set-up wizard's sign-in step, in the main window: the password and the
// licence check box each have their letter, apart from the menus' letters.
TEST_F(MnemonicsFixture, WizardSignInLabelsHaveTheirOwnLetters)
{
    const QString serial = QStringLiteral("MNS1");
    plugPending(sim::Family::Orbrin, serial, QStringLiteral("1.3.0.5"));
    QOVASetupWizardController *w = openWizard(serial);
    ASSERT_TRUE(w);
    ASSERT_EQ(w->topStep(), Step::SignIn);
    mainWindow()->activateWindow();
    ASSERT_TRUE(waitUntil([&] { return QApplication::activeWindow() == mainWindow(); }));
    QOVAHalvexSignInView *page = w->signInView();
    expectFieldLetters(mainWindow(), page, 2);
    settledShot(QStringLiteral("mnemonics_wizard_sign_in"));
}
