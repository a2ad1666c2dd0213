// What the user typed in the certificate windows survives a failure: the
// signing-request form stays as typed and says why it did not work (the
// country checked before anything is sent, the device's refusal, no answer),
// and a refused private-key password says it is the password, stays in its
// field selected for typing over, and Install takes the corrected one.

#include "CertificatesFixture.h"

#include "QOVAButton.h"
#include "QOVALabel.h"
#include "QOVAPopUpButton.h"
#include "QOVASecureTextView.h"
#include "QOVATextField.h"

using namespace devicetest;

namespace typedinput {

QJsonObject lastSigningRequest(const SimHandle &handle)
{
    QJsonObject body;
    for (const sim::SimReceivedRequest &request : handle.device->receivedRequests()) {
        const QJsonObject head = QJsonDocument::fromJson(request.head).object();
        if (head.value(QStringLiteral("url")).toString() == QLatin1String("csr_info_provision"))
            body = QJsonDocument::fromJson(request.body).object();
    }
    return body;
}

using TypedInputKeptTest = certificatestest::CertificatesFixture;

} // namespace typedinput

using namespace typedinput;

// One form, corrected step by step as a user would: each Create that does
// not work leaves every field as typed and says why; the last one works.
TEST_F(TypedInputKeptTest, SigningRequestFormKeepsWhatWasTypedAndSaysWhy)
{
    SimHandle bar = plugDevice(sim::Family::Orbrin, "ORKEEP1", "1.3.0.5");
    QOVACertificatesView *view = openCertificates("ORKEEP1");
    ASSERT_TRUE(view);
    click(view->createButton());
    QPointer<QOVACreateCertificateWindow> window = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (window = view->creatCAWindow()) && window->isVisible(); }));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    const QString longName(65, QLatin1Char('n'));
    QStringList typed = {"Switzerland", "Zurich", "Zurich", "Lab", "QA", longName};
    for (int i = 0; i < QOVACreateCertificateWindow::FieldCount; ++i)
        QTest::keyClicks(window->field(i), typed[i]);
    shot(window, "csr_form_before_create");

    const struct {
        const char *what;
        int field;             // the field corrected before this Create; -1: none
        const char *text;
        bool sent;             // whether the device is asked
        const char *told;      // the error line's key
    } steps[] = {
        {"a country name, not its code: never sent", -1, nullptr, false, "STRING_CSR_COUNTRY_CODE"},
        {"a code of other letters", 0, "C1", false, "STRING_CSR_COUNTRY_CODE"},
        {"a name longer than the device takes: refused by it", 0, "CH", true, "STRING_CSR_REFUSED_SAYING"},
    };
    for (const auto &step : steps) {
        SCOPED_TRACE(step.what);
        if (step.field >= 0) {
            window->field(step.field)->selectAll();
            QTest::keyClicks(window->field(step.field), QString::fromUtf8(step.text));
            typed[step.field] = QString::fromUtf8(step.text);
        }
        const int before = requestCount(bar, "csr_info_provision");
        ASSERT_FALSE(window->createButton()->disabled());
        click(window->createButton());
        ASSERT_TRUE(waitUntil([&] { return window->errorLabel()->isVisible() && !window->isRequesting(); }));
        // The device's refusal is said in its own words.
        const QString told = step.sent ? qtTrId(step.told).arg(QStringLiteral("invalid subject")) : qtTrId(step.told);
        EXPECT_EQ(window->errorLabel()->stringValue(), told);
        EXPECT_EQ(requestCount(bar, "csr_info_provision") - before, step.sent ? 1 : 0);
        // The form as typed, Create usable again.
        EXPECT_FALSE(window->isCreateSuccess());
        for (int i = 0; i < QOVACreateCertificateWindow::FieldCount; ++i) {
            EXPECT_TRUE(window->field(i)->isVisible()) << i;
            EXPECT_EQ(window->field(i)->text(), typed[i]) << i;
        }
        EXPECT_FALSE(window->createButton()->disabled());
    }
    shot(window, "csr_form_refused");

    // The name shortened: the device makes the request from the rest as typed.
    window->field(5)->selectAll();
    QTest::keyClicks(window->field(5), QStringLiteral("bar-01"));
    click(window->createButton());
    ASSERT_TRUE(waitUntil([&] { return window->isCreateSuccess(); }));
    const QJsonObject sent = lastSigningRequest(bar);
    EXPECT_EQ(sent.value(QStringLiteral("csr_info_provision_country")).toString(), QStringLiteral("CH"));
    EXPECT_EQ(sent.value(QStringLiteral("csr_info_provision_state")).toString(), QStringLiteral("Zurich"));
}

// A device that does not answer is not said to have refused the details.
TEST_F(TypedInputKeptTest, SigningRequestWithoutAnAnswerSaysSo)
{
    SimHandle bar = plugDevice(sim::Family::Orbrin, "ORKEEP2", "1.3.0.5");
    QOVACertificatesView *view = openCertificates("ORKEEP2");
    ASSERT_TRUE(view);
    click(view->createButton());
    QPointer<QOVACreateCertificateWindow> window = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (window = view->creatCAWindow()) && window->isVisible(); }));
    const QStringList typed = {"NO", "Viken", "Oslo", "Lab", "QA", "bar-02"};
    for (int i = 0; i < QOVACreateCertificateWindow::FieldCount; ++i)
        QTest::keyClicks(window->field(i), typed[i]);
    sim::SimFaults faults;
    faults.noReply = true;
    faults.writesOnly = true;
    bar.device->setFaults(faults);
    click(window->createButton());
    ASSERT_TRUE(waitUntil([&] { return window->errorLabel()->isVisible(); }, 20000));
    EXPECT_EQ(window->errorLabel()->stringValue(), qtTrId("STRING_CSR_NOT_ANSWERED"));
    for (int i = 0; i < QOVACreateCertificateWindow::FieldCount; ++i)
        EXPECT_EQ(window->field(i)->text(), typed[i]) << i;
    EXPECT_FALSE(window->createButton()->disabled());
    bar.device->setFaults({});
}

// A wrong private-key password: said as such, kept selected in its field,
// and Install takes the corrected password.
TEST_F(TypedInputKeptTest, WrongPrivateKeyPasswordCanBeCorrected)
{
    SimHandle bar = plugDevice(sim::Family::Orbrin, "ORKEEP3", "1.3.0.5");
    QOVACertificatesView *view = openCertificates("ORKEEP3");
    ASSERT_TRUE(view);
    click(view->installButton());
    QPointer<QOVAInstallCertificateWindow> window = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (window = view->installCAWindow()) && window->isVisible(); }));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    window->typeButton()->selectItemWithTitle(qtTrId("STRING_CERTIFICATE_TYPE2"));
    const QString bundle = QStringLiteral(CERTIFICATES_TEST_DATA "/client.p12");
    panels->nextChoice = bundle;
    click(window->chooseButton());
    ASSERT_TRUE(waitUntil([&] { return window->filePath() == bundle; }));
    click(window->installButton());
    ASSERT_TRUE(waitUntil([&] { return window->isPasswordViewShown() && !window->isBusy(); }));

    QLineEdit *field = window->passwordTextfield()->securePwdTextField();
    QTest::keyClicks(field, QStringLiteral("wrong-one"));
    click(window->nextButton());
    ASSERT_TRUE(waitUntil([&] { return window->errorLabel()->isVisible(); }));
    shot(window, "install_wrong_key_password");
    EXPECT_EQ(window->errorLabel()->stringValue(), qtTrId("STRING_PRIVATE_KEY_PASSWORD_WRONG"));
    EXPECT_NE(window->errorLabel()->stringValue(), qtTrId("NOTIFICATION_TIP_LOGIN_FAILED"));
    // Kept, selected, and Install usable.
    EXPECT_EQ(window->passwordTextfield()->passwordString(), QStringLiteral("wrong-one"));
    EXPECT_TRUE(field->hasFocus());
    EXPECT_EQ(field->selectedText().size(), QStringLiteral("wrong-one").size());
    EXPECT_FALSE(window->nextButton()->disabled());

    // Typing replaces the refused password; Install sends the new one.
    QTest::keyClicks(field, QStringLiteral("p12-secret"));
    EXPECT_EQ(window->passwordTextfield()->passwordString(), QStringLiteral("p12-secret"));
    click(window->nextButton());
    ASSERT_TRUE(waitUntil([&] { return !window || !window->isVisible(); }));
    bool installed = false;
    for (const auto &c : bar.state->certificates())
        installed = installed || c.type == QLatin1String("wifiClientCert");
    EXPECT_TRUE(installed);
}

// A request whose window was closed and replaced ends there: its late
// outcome does not turn the new window, which sent nothing yet, into a
// success with someone else's subject; the new window's own request does.
TEST_F(TypedInputKeptTest, ALateOutcomeReachesOnlyTheWindowThatSentIt)
{
    SimHandle bar = plugDevice(sim::Family::Orbrin, "ORKEEP4", "1.3.0.5");
    QOVACertificatesView *view = openCertificates("ORKEEP4");
    ASSERT_TRUE(view);
    const auto openForm = [&](QOVACreateCertificateWindow *before, const QStringList &typed) {
        click(view->createButton());
        QPointer<QOVACreateCertificateWindow> window = nullptr;
        waitUntil([&] { return (window = view->creatCAWindow()) && window != before && window->isVisible(); });
        for (int i = 0; window && i < QOVACreateCertificateWindow::FieldCount; ++i)
            QTest::keyClicks(window->field(i), typed[i]);
        return window;
    };
    QPointer<QOVACreateCertificateWindow> first = openForm(nullptr, {"NO", "Viken", "Oslo", "Lab", "QA", "first"});
    ASSERT_TRUE(first);
    sim::SimFaults hold;
    hold.holdMethod = QStringLiteral("PUT");
    hold.holdUrl = QStringLiteral("csr_info_provision");
    bar.device->setFaults(hold);
    click(first->createButton());
    ASSERT_TRUE(waitUntil([&] { return requestCount(bar, "csr_info_provision") == 1; }));
    click(first->cancelButton());
    ASSERT_TRUE(waitUntil([&] { return !first || !first->isVisible(); }));

    QPointer<QOVACreateCertificateWindow> second = openForm(first, {"SE", "Skane", "Malmo", "Lab", "QA", "second"});
    ASSERT_TRUE(second);
    bar.device->releaseDelayedReplies();
    ASSERT_TRUE(waitUntil([&] { return logText().contains(QStringLiteral("create Certificate Sign Request Success")); }));
    // The end writes its line and then tells its form; what it posted has run.
    ASSERT_TRUE(runPostedEvents());
    EXPECT_FALSE(second->isCreateSuccess()) << "the first window's outcome reached the second";
    EXPECT_TRUE(second->field(0)->isVisible());
    EXPECT_FALSE(second->createButton()->disabled());

    bar.device->setFaults({});
    click(second->createButton());
    ASSERT_TRUE(waitUntil([&] { return second->isCreateSuccess(); }));
    EXPECT_EQ(lastSigningRequest(bar).value(QStringLiteral("csr_info_provision_common_name")).toString(),
              QStringLiteral("second"));
}
