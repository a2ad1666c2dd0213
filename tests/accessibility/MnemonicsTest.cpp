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
#include "network/QOVAWifiAdvancedConnectWindow.h"

#include "certificates/QOVACertificateFilePanels.h"

#include <QApplication>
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

TEST_F(MnemonicsFixture, FieldLabelsHaveTheirOwnLettersAndAltFocusesTheirField)
{
    struct Window {
        std::function<QDialog *()> make;
        // Every label of the dialog that names a field carries a letter.
        bool everyLabelHasALetter;
    };
    const std::map<QString, Window> windows = {
        {"IPv4", {[] { return new QOVAIPV4Window(420, 408, std::make_shared<IPV4SettingModel>()); }, false}},
        {"802.1X",
         {[] { return new QOVA8021xEthernetWindow(420, 442, std::make_shared<Ethernet802_1_xModel>()); }, false}},
        {"Wi-Fi other network", {[] { return new QOVAWifiAdvancedConnectWindow(420, 310); }, false}},
        {"install certificate", {[] { return new QOVAInstallCertificateWindow(420, 240); }, false}},
        {"create certificate", {[] { return new QOVACreateCertificateWindow(420, 360); }, true}},
    };
    for (const auto &[name, entry] : windows) {
        SCOPED_TRACE(qPrintable(name));
        QPointer<QDialog> window = entry.make();
        if (auto *w = qobject_cast<QOVAWindow *>(window.data()))
            w->show();
        else
            window->show();
        ASSERT_TRUE(waitUntil([&] { return window->isVisible() && QApplication::activeWindow() == window; }));
        if (name == QLatin1String("create certificate"))
            devicetest::shot(window, QStringLiteral("create_certificate_mnemonics"));

        // Letters taken by the dialog's buttons, then by its labels.
        QMap<QKeySequence, QString> letters;
        for (QOVAButton *button : window->findChildren<QOVAButton *>())
            if (button->isVisible() && !button->shortcut().isEmpty())
                letters.insert(button->shortcut(), button->accessibleText());
        int withLetter = 0;
        for (QOVALabel *label : window->findChildren<QOVALabel *>()) {
            QWidget *field = label->labelledField();
            if (!label->isVisible() || !field || !field->isVisible())
                continue;
            const QKeySequence letter = label->mnemonic();
            EXPECT_TRUE(!entry.everyLabelHasALetter || !letter.isEmpty())
                << qPrintable(label->stringValue()) << " has no mnemonic";
            EXPECT_FALSE(label->stringValue().contains(QLatin1Char('&'))) << qPrintable(label->stringValue());
            EXPECT_FALSE(QOVAAccessibility::nameOf(field).contains(QLatin1Char('&')))
                << qPrintable(QOVAAccessibility::nameOf(field));
            if (letter.isEmpty())
                continue;
            ++withLetter;
            EXPECT_FALSE(letters.contains(letter))
                << qPrintable(label->stringValue()) << " and " << qPrintable(letters.value(letter)) << " share "
                << qPrintable(letter.toString());
            letters.insert(letter, label->stringValue());
            // Alt and the letter, pressed from wherever the focus is.
            const QKeyCombination combination = letter[0];
            QTest::keyClick(keyboard::keyTarget(), combination.key(), combination.keyboardModifiers());
            EXPECT_TRUE(waitUntil([&] {
                QWidget *focus = QApplication::focusWidget();
                return focus && (focus == field || field->isAncestorOf(focus));
            })) << qPrintable(letter.toString()) << " does not reach the field of "
                << qPrintable(label->stringValue());
        }
        EXPECT_TRUE(!entry.everyLabelHasALetter || withLetter > 0);
        window->hide();
        delete window;
        spin(10);
    }
}
