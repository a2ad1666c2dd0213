// Each certificate window tells the end of its request as it was, on the
// real application with a simulated video bar: an install of a file, the
// private key's password of a protected one, and a signing request's Create,
// each done, refused, unanswered, answered unreadably, answered with an
// error of the device's own (a 5xx), or never sent. An end
// that is not known says the device may have taken it; for an install the
// list is read again and shows what the device holds (here: the certificate,
// which the device took before its answer went astray).

#include "CertificatesFixture.h"

#include "QOVAButton.h"
#include "QOVALabel.h"
#include "QOVAPopUpButton.h"
#include "QOVASecureTextView.h"
#include "QOVATextField.h"
#include "ToastRecorder.h"
#include "certificates/QOVACreateCertificateWindow.h"
#include "certificates/QOVAInstallCertificateWindow.h"

#include <QPointer>
#include <QRegularExpression>

using namespace devicetest;

namespace windowends {

enum class Action { Install, KeyPassword, SigningRequest };
enum class End { Done, Refused, NoAnswer, Unreadable, DeviceFailed, NotSent };

const char *endName(End end)
{
    switch (end) {
    case End::Done: return "done";
    case End::Refused: return "refused";
    case End::NoAnswer: return "no answer";
    case End::Unreadable: return "answer unreadable";
    case End::DeviceFailed: return "failed on the device";
    case End::NotSent: return "not sent";
    }
    return "?";
}

struct Case {
    Action action;
    End end;
    // What the window says (none: it closes, or shows the request made).
    const char *windowKey;
    // The request's end as logged: its end and cause.
    const char *logged;
    // Whether the device holds the certificate afterwards.
    bool holds;
};

class WindowEndsTest : public certificatestest::CertificatesFixture {
protected:
    // The channels' time stands still: a request the device does not
    // answer ends when the test says. The install window's own wait for an
    // answer runs its full time, so that only the device ends an install.
    testsupport::HeldExchangeClock clock;
    ScopedTimeScale realTime{1.0};

    static QString dataFile(const char *name) { return QStringLiteral(CERTIFICATES_TEST_DATA "/") + QLatin1String(name); }

    static bool holdsType(const SimHandle &bar, const char *type)
    {
        for (const auto &c : bar.state->certificates()) {
            if (c.type == QLatin1String(type))
                return true;
        }
        return false;
    }

    static bool rowShown(QOVACertificatesView *view, const char *shown)
    {
        for (QOVACaCell *cell : view->cells()) {
            if (cell->typeLabel()->stringValue() == QLatin1String(shown))
                return true;
        }
        return false;
    }

    // Opens the install window with the type and file chosen.
    QPointer<QOVAInstallCertificateWindow> installWindow(QOVACertificatesView *view, const char *typeKey,
                                                         const char *file)
    {
        QPointer<QOVAInstallCertificateWindow> window;
        click(view->installButton());
        if (!waitUntil([&] { return (window = view->installCAWindow()) && window->isVisible(); }))
            return nullptr;
        window->typeButton()->selectItemWithTitle(qtTrId(typeKey));
        panels->nextChoice = dataFile(file);
        click(window->chooseButton());
        if (!waitUntil([&] { return window && window->filePath() == dataFile(file); }))
            return nullptr;
        return window;
    }
};

} // namespace windowends

using windowends::WindowEndsTest;

TEST_F(WindowEndsTest, EachWindowSaysItsEndAsItWas)
{
    using namespace windowends;
    const Case cases[] = {
        {Action::Install, End::Done, nullptr, "done", true},
        {Action::Install, End::Refused, nullptr, "refused (refused)", false},
        {Action::Install, End::NoAnswer, "STRING_CERTIFICATE_INSTALL_NOT_ANSWERED", "not known (no answer)", true},
        {Action::Install, End::Unreadable, "STRING_CERTIFICATE_INSTALL_UNCLEAR", "not known (answer unreadable)",
         true},
        {Action::Install, End::DeviceFailed, "STRING_CERTIFICATE_INSTALL_UNCLEAR",
         "not known (failed on the device)", false},
        {Action::Install, End::NotSent, "STRING_CERTIFICATE_INSTALL_NOT_SENT", "not sent (not sent)", false},
        {Action::KeyPassword, End::Done, nullptr, "done", true},
        {Action::KeyPassword, End::Refused, "STRING_PRIVATE_KEY_PASSWORD_WRONG", "refused (refused)", false},
        {Action::KeyPassword, End::NoAnswer, "STRING_PRIVATE_KEY_PASSWORD_NOT_ANSWERED", "not known (no answer)",
         true},
        {Action::KeyPassword, End::Unreadable, "STRING_PRIVATE_KEY_PASSWORD_UNCLEAR",
         "not known (answer unreadable)", true},
        {Action::KeyPassword, End::DeviceFailed, "STRING_PRIVATE_KEY_PASSWORD_UNCLEAR",
         "not known (failed on the device)", false},
        {Action::KeyPassword, End::NotSent, "STRING_PRIVATE_KEY_PASSWORD_NOT_SENT", "not sent (not sent)", false},
        {Action::SigningRequest, End::Done, nullptr, "done", false},
        {Action::SigningRequest, End::Refused, nullptr, "refused (refused)", false},
        {Action::SigningRequest, End::NoAnswer, "STRING_CSR_NOT_ANSWERED", "not known (no answer)", false},
        {Action::SigningRequest, End::Unreadable, "STRING_CSR_ANSWER_UNCLEAR", "not known (answer unreadable)",
         false},
        {Action::SigningRequest, End::DeviceFailed, "STRING_CSR_ANSWER_UNCLEAR", "not known (failed on the device)",
         false},
        {Action::SigningRequest, End::NotSent, "STRING_CSR_NOT_SENT", "not sent (not sent)", false},
    };
    const QStringList typed = {"NO", "Viken", "Oslo", "Lab", "QA", "bar-02"};
    int n = 0;
    for (const Case &c : cases) {
        const char *actionName = c.action == Action::Install       ? "Certificate install"
                                 : c.action == Action::KeyPassword ? "Certificate key password"
                                                                   : "Signing request Create";
        SCOPED_TRACE(std::string(actionName) + ", " + endName(c.end));
        // A fresh bar each time: an unanswered request keeps its message id
        // waiting on the one it went to.
        const QString serial = QStringLiteral("ORWEND%1").arg(++n);
        SimHandle bar = plugDevice(sim::Family::Orbrin, serial, "1.3.0.5", QStringLiteral("Cert Bar"));
        QOVACertificatesView *view = openCertificates(serial);
        ASSERT_TRUE(view);
        ASSERT_TRUE(waitUntil([&] { return view->infoModel() != nullptr; }));

        const char *url = c.action == Action::Install       ? "wifi_ca_cert"
                          : c.action == Action::KeyPassword ? "wifi_client_cert_password"
                                                            : "csr_info_provision";
        const char *deviceType = c.action == Action::Install ? "wifiCaCert" : "wifiClientCert";
        const char *shownType = c.action == Action::Install ? "Wi-Fi, CA" : "Wi-Fi, User";

        // The window, up to the press that sends the request.
        QPointer<QOVAInstallCertificateWindow> install;
        QPointer<QOVACreateCertificateWindow> form;
        QOVAButton *press = nullptr;
        if (c.action == Action::SigningRequest) {
            click(view->createButton());
            ASSERT_TRUE(waitUntil([&] { return (form = view->creatCAWindow()) && form->isVisible(); }));
            for (int i = 0; i < QOVACreateCertificateWindow::FieldCount; ++i)
                QTest::keyClicks(form->field(i), typed[i]);
            press = form->createButton();
        } else if (c.action == Action::Install) {
            install = installWindow(view, "STRING_CERTIFICATE_TYPE1", "ca.pem");
            ASSERT_TRUE(install);
            press = install->installButton();
        } else {
            // The bundle is sent first; the device asks for its password.
            install = installWindow(view, "STRING_CERTIFICATE_TYPE2", "client.p12");
            ASSERT_TRUE(install);
            click(install->installButton());
            ASSERT_TRUE(waitUntil([&] { return install && install->isPasswordViewShown() && !install->isBusy(); }));
            QTest::keyClicks(install->passwordTextfield()->securePwdTextField(),
                             QLatin1String(c.end == End::Refused ? "wrong-one" : "p12-secret"));
            press = install->nextButton();
        }

        // How the device answers the request.
        sim::SimFaults faults;
        faults.writesOnly = true;
        if (c.end == End::Refused && c.action == Action::Install)
            bar.state->failRequest(QLatin1String(url), false, 400, QStringLiteral("invalid certificate"));
        if (c.end == End::Refused && c.action == Action::SigningRequest)
            bar.state->failRequest(QLatin1String(url), false, 400, QStringLiteral("invalid subject"));
        if (c.end == End::DeviceFailed)
            bar.state->failRequest(QLatin1String(url), false, 500, QStringLiteral("internal error"));
        if (c.end == End::NoAnswer)
            faults.noReply = true;
        if (c.end == End::Unreadable)
            faults.rawHead = QByteArray("{\"status_code\":");
        if (c.end == End::NotSent)
            faults.setNeverSentAt = 0;
        bar.device->setFaults(faults);
        const int sentBefore = requestCount(bar, QLatin1String(url));
        const int listReadsBefore = requestCount(bar, "cert_info");
        const qsizetype logBefore = logText().size();
        testsupport::ToastRecorder toasts;
        click(press);
        if (c.end == End::NoAnswer) {
            ASSERT_TRUE(waitUntil([&] { return requestCount(bar, QLatin1String(url)) == sentBefore + 1; }));
            clock.runOutBounds();
        }

        // The end, as the window shows it.
        const auto ended = [&] {
            if (c.action == Action::SigningRequest)
                return !form || form->isCreateSuccess() || form->errorLabel()->isVisible();
            if (!install || !install->isVisible())
                return true;
            if (install->isBusy())
                return false;
            return c.action == Action::Install ? install->isFailedViewShown() : install->errorLabel()->isVisible();
        };
        ASSERT_TRUE(waitUntil(ended)) << "the window never showed the end";
        bar.device->clearFaults();
        bar.state->clearRequestFailures();

        QString said;
        switch (c.action) {
        case Action::SigningRequest:
            ASSERT_TRUE(form);
            EXPECT_EQ(form->isCreateSuccess(), c.end == End::Done);
            said = form->errorLabel()->isVisible() ? form->errorLabel()->stringValue() : QString();
            break;
        case Action::Install:
            said = install && install->isFailedViewShown() ? install->failedLabel()->stringValue() : QString();
            break;
        case Action::KeyPassword:
            said = install && install->errorLabel()->isVisible() ? install->errorLabel()->stringValue() : QString();
            break;
        }
        QString expected = c.windowKey ? qtTrId(c.windowKey) : QString();
        if (c.end == End::Refused && c.action == Action::Install)
            expected = qtTrId("STRING_CERTIFICATE_REFUSED_SAYING").arg(QStringLiteral("invalid certificate"));
        if (c.end == End::Refused && c.action == Action::SigningRequest)
            expected = qtTrId("STRING_CSR_REFUSED_SAYING").arg(QStringLiteral("invalid subject"));
        EXPECT_EQ(said.toStdString(), expected.toStdString());
        if (c.end == End::NoAnswer || c.end == End::NotSent)
            shot(c.action == Action::SigningRequest ? static_cast<QWidget *>(form) : install,
                 QStringLiteral("window_end_%1").arg(n));
        // An install's window that said nothing has closed on the device's
        // word that it is installed.
        if (c.action != Action::SigningRequest && c.end == End::Done) {
            EXPECT_TRUE(waitUntil([&] { return !install || !install->isVisible(); }));
            EXPECT_TRUE(waitUntil([&] { return toasts.count(qtTrId("STRING_CERTIFICATE_INSTALLED")) == 1; }))
                << qPrintable(toasts.describe());
        }

        if (c.action != Action::SigningRequest) {
            EXPECT_EQ(holdsType(bar, deviceType), c.holds);
            // Not known: the list is read again and shows what the device
            // holds, the certificate it took.
            if (c.end == End::NoAnswer || c.end == End::Unreadable || c.end == End::DeviceFailed)
                EXPECT_TRUE(waitUntil([&] { return requestCount(bar, "cert_info") > listReadsBefore; }));
            if (c.holds && (c.end == End::NoAnswer || c.end == End::Unreadable))
                EXPECT_TRUE(waitUntil([&] { return rowShown(view, shownType); })) << "the list shows no " << shownType;
        }

        const QString logged = logText().mid(logBefore);
        const QRegularExpression endLine(QStringLiteral("%1 of Cert Bar \\(%2\\): %3")
                                             .arg(QLatin1String(actionName), serial,
                                                  QRegularExpression::escape(QLatin1String(c.logged))));
        EXPECT_TRUE(logged.contains(endLine)) << qPrintable(logged.right(2000));

        if (form)
            form->close();
        if (install)
            install->closeWindow();
        ASSERT_TRUE(waitUntil([&] { return (!form || !form->isVisible()) && (!install || !install->isVisible()); }));
        unplug(serial);
    }
}
