// One typeface per window: every text a window or page draws (labels, check
// boxes, buttons, fields, pop-ups, rich text) is in the application font,
// never in the desktop's default face, which is wider. Each window is built
// as its page builds it and walked widget by widget, hidden rows included.

#include "ShellTestSupport.h"

#include "HyperlinkTextField.h"
#include "QOVAAboutWindow.h"
#include "QOVAButton.h"
#include "QOVAFont.h"
#include "QOVALabel.h"
#include "certificates/QOVACertificateDetailWindow.h"
#include "certificates/QOVACreateCertificateWindow.h"
#include "certificates/QOVAInstallCertificateWindow.h"
#include "device/QOVAPowerWarningWindow.h"
#include "device/QOVAStatusWarningView.h"
#include "firmware/ui/QOVAUpgradeTipView.h"
#include "models/Ethernet802_1_xModel.h"
#include "models/IPV4SettingModel.h"
#include "network/QOVA8021xEthernetWindow.h"
#include "network/QOVAIPV4Window.h"
#include "network/QOVAOOBChooseFileView.h"
#include "network/QOVAWiFiEAPWindow.h"
#include "network/QOVAWiFiSimpleWindow.h"
#include "network/QOVAWifiConnectWindow.h"
#include "settings/QOVABLEFeatureView.h"
#include "settings/QOVAMiscellaneousView.h"
#include "settings/QOVAPasswordSettingsView.h"
#include "settings/QOVAPowerConfirmationWindow.h"
#include "setup/QOVAHalvexPasswordView.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QFontInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextDocument>

#include <functional>

using namespace shelltest;

namespace {

// The texts under root drawn in another face than the application font's,
// each as "class 'text': face".
QStringList foreignFaces(QWidget *root)
{
    // The family the application font actually resolves to. QFontInfo reports the matched face, so
    // a text that fell back to another face differs from it.
    const QString face = QFontInfo(fontWithSFProDisplay(13, QOVAFontRegular)).family();
    QStringList found;
    // Records one entry per text drawn in another face: the widget's class, the text's first 40
    // characters and the face actually drawn.
    auto check = [&](QWidget *w, const QFont &font, const QString &text) {
        const QString drawn = QFontInfo(font).family();
        if (drawn != face)
            found << QStringLiteral("%1 '%2': %3").arg(QLatin1String(w->metaObject()->className()), text.left(40), drawn);
    };
    // findChildren searches recursively and includes hidden widgets; the root is added so that its
    // own text is checked too.
    QList<QWidget *> widgets = root->findChildren<QWidget *>();
    widgets.prepend(root);
    // The first cast that fits decides, so each widget is checked once, by the earliest branch
    // that fits. The application's label and button come before Qt's general classes.
    for (QWidget *w : widgets) {
        if (auto *label = qobject_cast<QOVALabel *>(w)) {
            if (!label->stringValue().isEmpty())
                check(w, label->font(), label->stringValue());
        } else if (auto *button = qobject_cast<QOVAButton *>(w)) {
            // A button's face is read from its text font, not its widget font.
            if (!button->textString().isEmpty())
                check(w, button->textFont(), button->textString());
        } else if (auto *box = qobject_cast<QAbstractButton *>(w)) {
            if (!box->text().isEmpty())
                check(w, box->font(), box->text());
        } else if (auto *plain = qobject_cast<QLabel *>(w)) {
            if (!plain->text().isEmpty())
                check(w, plain->font(), plain->text());
        } else if (auto *field = qobject_cast<QLineEdit *>(w)) {
            // Fields, pop-ups and plain text editors are checked even when empty, since they draw
            // what is typed. Their object name or current text only labels the report.
            check(w, field->font(), field->objectName());
        } else if (auto *popUp = qobject_cast<QComboBox *>(w)) {
            check(w, popUp->font(), popUp->currentText());
        } else if (auto *text = qobject_cast<QPlainTextEdit *>(w)) {
            check(w, text->font(), text->objectName());
        } else if (auto *rich = qobject_cast<HyperlinkTextField *>(w)) {
            // Rich text is drawn in its document's default font.
            check(w, rich->document()->defaultFont(), rich->document()->toPlainText());
        }
    }
    // Empty when every text matched the application face.
    return found;
}

// A PEAP sign-in with its second phase set, for the ethernet security window.
std::shared_ptr<Ethernet802_1_xModel> peapSecurity()
{
    auto model = std::make_shared<Ethernet802_1_xModel>();
    model->securityType = QStringLiteral("802.1 x EAP");
    model->eapMethod = QStringLiteral("PEAP");
    model->phase2 = QStringLiteral("MSCHAPV2");
    return model;
}

// A fixed address with DHCP off, for the IPv4 window.
std::shared_ptr<IPV4SettingModel> staticAddress()
{
    auto model = std::make_shared<IPV4SettingModel>();
    model->dhcp = 0;
    model->main_ip_address = QStringLiteral("192.168.10.20");
    model->mask = QStringLiteral("255.255.255.0");
    return model;
}

// Every case runs after the delegate has launched, with the main window shown by
// ShellFixture::SetUp.
class TypefaceTest : public ShellFixture {
protected:
    void SetUp() override
    {
        ShellFixture::SetUp();
        launch();
    }
};

} // namespace

TEST_F(TypefaceTest, EveryWindowDrawsItsTextInTheApplicationFont)
{
    // A name for the failure trace, and a factory that builds the window as its page does.
    struct Case {
        const char *name;
        std::function<QWidget *()> make;
    };
    const Case cases[] = {
        {"ethernet security", [] { return new QOVA8021xEthernetWindow(420, 442, peapSecurity()); }},
        {"ipv4 window", [] { return new QOVAIPV4Window(420, 408, staticAddress()); }},
        {"signing request", [] { return new QOVACreateCertificateWindow(420, 360); }},
        {"install certificate", [] { return new QOVAInstallCertificateWindow(420, 240); }},
        {"certificate details", [] { return new QOVACertificateDetailWindow(420, 360); }},
        {"password page", [] { return new QOVAPasswordSettingsView; }},
        {"miscellaneous page", [] { return new QOVAMiscellaneousView; }},
        {"bluetooth page", [] { return new QOVABLEFeatureView; }},
        {"power confirmation", [] { return new QOVAPowerConfirmationWindow; }},
        {"power warning", [] { return new QOVAPowerWarningWindow(420, 300); }},
        {"wi-fi sign-in", [] { return new QOVAWifiConnectWindow(420, 260); }},
        {"wi-fi join", [] { return new QOVAWiFiSimpleWindow(440, 280, QStringLiteral("Office"), QStringLiteral("PSK")); }},
        {"enterprise wi-fi", [] { return new QOVAWiFiEAPWindow(420, 490, QStringLiteral("Corp")); }},
        {"set-up password", [] { return new QOVAHalvexPasswordView; }},
        {"certificate file row", [] { return new QOVAOOBChooseFileView(qtTrId("STRING_CA_CERTIFICATE")); }},
        {"status banner", [] { return new QOVAStatusWarningView; }},
        {"update banner", [] { return new QOVAUpgradeTipView; }},
        {"about window", [] { return new QOVAAboutWindow; }},
    };
    // Each window is owned by the loop's unique_ptr and deleted at the end of its round. It is
    // shown before the walk and closed after it.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<QWidget> window(c.make());
        window->show();
        const QStringList foreign = foreignFaces(window.get());
        // Every foreign text appears in one failure message, joined by "; ".
        EXPECT_TRUE(foreign.isEmpty()) << qPrintable(foreign.join(QStringLiteral("; ")));
        // Spaces become underscores, so "about window" is saved as typeface_about_window.png.
        shot(window.get(), QStringLiteral("typeface_") + QString::fromLatin1(c.name).replace(QLatin1Char(' '), QLatin1Char('_')));
        window->close();
    }
}
