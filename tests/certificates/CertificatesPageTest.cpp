// The certificates page and its windows on the real application, against
// simulated devices that keep the installed certificates.

#include <openssl/bio.h>
#include <openssl/pem.h>
#include <openssl/x509.h>

#include "CertificatesFixture.h"

#include "ITSwitch.h"
#include "QOVAButton.h"
#include "QOVALabel.h"
#include "QOVAMaskView.h"
#include "QOVANotificationWindow.h"
#include "QOVAPendingRequests.h"
#include "QOVAPopUpButton.h"
#include "QOVASecureTextView.h"
#include "QOVATextField.h"
#include "certificates/QOVACertificatesView.h"
#include "ToastRecorder.h"
#include "support/TextFit.h"

#include <QPointer>
#include <QApplication>
#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QPlainTextEdit>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <functional>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

using namespace devicetest;

namespace {

using Certificate = sim::SimCatalogueRequestHandler::Certificate;

QString dataFile(const char *name)
{
    return QStringLiteral(CERTIFICATES_TEST_DATA "/") + QLatin1String(name);
}

// The subject fields (C, ST, L, O, OU, CN) of a PEM signing request, as
// OpenSSL reads it; nothing when it is not a request whose signature its
// own key verifies.
std::optional<QStringList> signingRequestSubject(const QByteArray &pem)
{
    BIO *bio = BIO_new_mem_buf(pem.constData(), int(pem.size()));
    X509_REQ *request = PEM_read_bio_X509_REQ(bio, nullptr, nullptr, nullptr);
    BIO_free(bio);
    if (!request)
        return std::nullopt;
    std::optional<QStringList> fields;
    EVP_PKEY *key = X509_REQ_get0_pubkey(request);
    if (key && X509_REQ_verify(request, key) == 1) {
        fields = QStringList();
        X509_NAME *name = X509_REQ_get_subject_name(request);
        for (int nid : {NID_countryName, NID_stateOrProvinceName, NID_localityName, NID_organizationName,
                        NID_organizationalUnitName, NID_commonName}) {
            const int index = X509_NAME_get_index_by_NID(name, nid, -1);
            unsigned char *utf8 = nullptr;
            const int length =
                index < 0 ? -1 : ASN1_STRING_to_UTF8(&utf8, X509_NAME_ENTRY_get_data(X509_NAME_get_entry(name, index)));
            *fields << (length < 0 ? QString() : QString::fromUtf8(reinterpret_cast<const char *>(utf8), length));
            OPENSSL_free(utf8);
        }
    }
    X509_REQ_free(request);
    return fields;
}

QStringList installedTypes(const SimHandle &handle)
{
    QStringList types;
    for (const Certificate &c : handle.state->certificates())
        types << c.type;
    return types;
}

} // namespace

class CertificatesPageTest : public certificatestest::CertificatesFixture {
protected:
    QOVACaCell *rowOfType(QOVACertificatesView *view, const QString &shown)
    {
        for (QOVACaCell *cell : view->cells()) {
            if (cell->typeLabel()->stringValue() == shown)
                return cell;
        }
        return nullptr;
    }

    QList<QOVACertificateDetailWindow *> openDetailWindows()
    {
        QList<QOVACertificateDetailWindow *> open;
        for (auto *w : mainWindow()->findChildren<QOVACertificateDetailWindow *>()) {
            if (w->isVisible())
                open << w;
        }
        return open;
    }

    // Notes the first time the widget is shown.
    struct ShownOnce : QObject {
        explicit ShownOnce(QWidget *widget) { widget->installEventFilter(this); }
        bool eventFilter(QObject *, QEvent *event) override
        {
            shown = shown || event->type() == QEvent::Show;
            return false;
        }
        bool shown = false;
    };

    void clickButton(QOVAButton *button)
    {
        ASSERT_TRUE(button && button->isVisible());
        ASSERT_TRUE(QTest::qWaitForWindowExposed(button->window()));
        click(button);
    }

    // Opens the install window, picks the type and file and presses Install;
    // false when the window or the file never came. The window is held
    // weakly: an install that goes through closes it, and it is deleted with
    // its close, which may come before this returns.
    bool installFile(QOVACertificatesView *view, const char *typeKey, const QString &path,
                     QPointer<QOVAInstallCertificateWindow> &window)
    {
        click(view->installButton());
        if (!waitUntil([&] { return (window = view->installCAWindow()) && window->isVisible(); }))
            return false;
        window->typeButton()->selectItemWithTitle(qtTrId(typeKey));
        panels->nextChoice = path;
        clickButton(window->chooseButton());
        if (!waitUntil([&] { return window && window->filePath() == path; }))
            return false;
        clickButton(window->installButton());
        return !HasFatalFailure();
    }

    // Both clicks land before either is acted on (a button acts on the
    // next turn of the event loop), so no reply can come between them.
    void clickTwiceQuickly(QWidget *first, QWidget *second)
    {
        for (QWidget *target : {first, second}) {
            QWidget *window = target->window();
            QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {},
                              target->mapTo(window, target->rect().center()));
        }
        QCoreApplication::processEvents();
    }
};

TEST_F(CertificatesPageTest, ListShowsTypesAndDeletesTheCertificateOfItsDetailWindow)
{
    SimHandle bar = plugDevice(sim::Family::Orbrin, "ORCERT1", "1.3.0.5");
    bar.state->setCertificates({
        {"provisionClient", "Prov Issuer", "client-1", "2031-01-01", {}},
        {"wifiCaCert", "<b>Evil</b><img src=x>", "wifi-ca", "2032-02-02", {}},
        {"wifiClientCert", "Wifi Issuer", "wifi-user", "2033-03-03", {}},
        {"provisionServerCa", "Server Issuer", "server-ca", "2034-04-04", {}},
        {"somethingNew", "Other", "other", "2035-05-05", {}},
    });
    QOVACertificatesView *view = openCertificates("ORCERT1");
    ASSERT_TRUE(view);
    ASSERT_TRUE(waitUntil([&] { return view->cells().size() == 5; }));
    shot(mainWindow(), "certificates_page");

    // Shown types and the device's texts, unchanged and uninterpreted.
    const QStringList shown = {"Provisioning,User", "Wi-Fi, CA", "Wi-Fi, User", "Provisioning,CA", ""};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(view->cells()[i]->typeLabel()->stringValue(), shown[i]) << i;
    EXPECT_EQ(view->cells()[1]->issuedByLabel()->stringValue(), QStringLiteral("<b>Evil</b><img src=x>"));

    // A type the page does not know asks nothing and offers no delete.
    click(view->cells()[4]->issuedToLabel());
    // A detail request goes out from the click itself.
    ASSERT_TRUE(runPostedEvents());
    EXPECT_EQ(receivedUrls(bar).filter(QStringLiteral("_detail")).size(), 0);
    EXPECT_FALSE(view->isDetailPending());

    struct Case {
        const char *shown;
        const char *detailUrl;
        const char *deviceType;
    };
    const Case cases[] = {
        {"Wi-Fi, CA", "wifi_server_detail", "wifiCaCert"},
        {"Provisioning,User", "provision_client_detail", "provisionClient"},
        {"Wi-Fi, User", "wifi_client_detail", "wifiClientCert"},
        {"Provisioning,CA", "provision_server_detail", "provisionServerCa"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.shown);
        QOVACaCell *row = rowOfType(view, QLatin1String(c.shown));
        ASSERT_TRUE(row);
        const int listReads = requestCount(bar, "cert_info");
        // Two quick clicks, the second on another row: one request, one window.
        QOVACaCell *other = view->cells().first() == row ? view->cells().last() : view->cells().first();
        // The device answers slowly (300 ms once scaled), so the second click
        // mostly lands while the first request is pending; when the reply
        // comes between the two, the open window refuses the second.
        ScopedReplyWait patient(300);
        sim::SimFaults slow;
        slow.replyDelayMs = 30000;
        bar.device->setFaults(slow);
        clickTwiceQuickly(row->issuedToLabel(), other->issuedToLabel());
        ASSERT_TRUE(waitUntil([&] { return openDetailWindows().size() == 1; }));
        bar.device->clearFaults();
        // The window came with the first reply's end; a second request
        // (held behind it, it would have gone out with that reply) would
        // be counted by now.
        ASSERT_TRUE(runPostedEvents());
        EXPECT_EQ(openDetailWindows().size(), 1);
        EXPECT_EQ(requestCount(bar, c.detailUrl), 1);
        QOVACertificateDetailWindow *window = openDetailWindows().first();
        EXPECT_EQ(window->size(), QSize(420, 360));
        EXPECT_TRUE(window->detailTextView()->isReadOnly());
        EXPECT_TRUE(window->detailTextView()->toPlainText().contains(row->issuedByLabel()->stringValue()));
        if (QLatin1String(c.shown) == QLatin1String("Wi-Fi, CA"))
            shot(window, "certificate_detail");

        clickButton(window->deleteButton());
        ASSERT_TRUE(waitUntil([&] { return !installedTypes(bar).contains(QLatin1String(c.deviceType)); }));
        EXPECT_TRUE(openDetailWindows().isEmpty());
        ASSERT_TRUE(waitUntil([&] { return !rowOfType(view, QLatin1String(c.shown)); }));
        EXPECT_EQ(requestCount(bar, "cert_info"), listReads + 1);
    }
    EXPECT_EQ(installedTypes(bar), QStringList{QStringLiteral("somethingNew")});
}

TEST_F(CertificatesPageTest, VersionGatesChooseTheRequestsAndTheRows)
{
    // A camera at V1.2: only the validation row; the state comes from request 62.
    SimHandle old = plugDevice(sim::Family::Vasko, "VSCERT12", "V1.2.4");
    old.state->setCertificates({{"wifiCaCert", "I", "T", "2030", {}}});
    QOVACertificatesView *view = openCertificates("VSCERT12");
    ASSERT_TRUE(view);
    ASSERT_TRUE(waitUntil([&] { return requestCount(old, "server_ca_validation") == 1; }));
    // The page chooses its read as it arrives, one or the other; the
    // validation's end has run.
    ASSERT_TRUE(waitUntil([&] { return logText().contains(QStringLiteral("Get getValidateCertificateInfo")); }));
    ASSERT_TRUE(runPostedEvents());
    EXPECT_EQ(requestCount(old, "cert_info"), 0);
    EXPECT_TRUE(view->validSwitch()->isVisible());
    for (QWidget *w : std::initializer_list<QWidget *>{view->createButton(), view->installButton(), view->caTableView(),
                                                       view->recordView(), view->createLabel(), view->installLabel()})
        EXPECT_FALSE(w->isVisible());
    shot(mainWindow(), "certificates_page_v12");
    // A list reply under V1.2 changes nothing.
    auto reply = std::make_shared<CertInfo>();
    reply->server_ca_validation = true;
    view->updateInstalledCertificateView(reply);
    EXPECT_FALSE(view->validSwitch()->checked());
    EXPECT_FALSE(view->infoModel());

    // At V1.3 the whole page, filled from the list.
    SimHandle cam = plugDevice(sim::Family::Vasko, "VSCERT13", "V1.3.0");
    cam.state->setCertificates({{"provisionServerCa", "I", "T", "2030", {}}});
    QOVACertificatesView *full = openCertificates("VSCERT13");
    ASSERT_TRUE(full);
    ASSERT_TRUE(waitUntil([&] { return full->cells().size() == 1 && full->cells()[0]->typeLabel()->isVisible(); }));
    EXPECT_TRUE(full->installButton()->isVisible());
    EXPECT_TRUE(full->createButton()->isVisible());
    EXPECT_EQ(requestCount(cam, "server_ca_validation"), 0);
    // At V1.3 only the provisioning types can be installed.
    click(full->installButton());
    ASSERT_TRUE(waitUntil([&] { return full->installCAWindow() && full->installCAWindow()->isVisible(); }));
    EXPECT_EQ(full->installCAWindow()->typeButton()->itemTitles(),
              (QStringList{qtTrId("STRING_CERTIFICATE_TYPE3"), qtTrId("STRING_CERTIFICATE_TYPE4")}));
    full->installCAWindow()->cancelInstall();
}

TEST_F(CertificatesPageTest, ValidationSwitchWritesAndGoesBackWhenTheDeviceRefuses)
{
    SimHandle bar = plugDevice(sim::Family::Orbrin, "ORCERT2", "1.3.0.5");
    QOVACertificatesView *view = openCertificates("ORCERT2");
    ASSERT_TRUE(view);
    ASSERT_TRUE(waitUntil([&] { return requestCount(bar, "cert_info") == 1 && view->infoModel(); }));
    // No records yet: one row saying so, without columns.
    ASSERT_EQ(view->cells().size(), 1);
    EXPECT_TRUE(view->cells()[0]->noneLabel()->isVisible());
    EXPECT_FALSE(view->cells()[0]->deleteButton()->isVisible());

    click(view->validSwitch());
    EXPECT_EQ(view->validReminderLabel()->stringValue(), qtTrId("STRING_ON"));
    ASSERT_TRUE(waitUntil([&] { return bar.state->serverValidation(); }));

    sim::SimFaults faults;
    faults.statusCode = 400;
    bar.device->setFaults(faults);
    testsupport::ToastRecorder shown;
    // The switch is held until the device has answered the first flip.
    ASSERT_TRUE(waitUntil([&] { return view->validSwitch()->isEnabled(); }));
    click(view->validSwitch());
    ASSERT_TRUE(waitUntil([&] { return shown.count(qtTrId("NOTIFICATION_TIP_SAVE_FAILED")) > 0; }))
        << qPrintable(shown.describe());
    EXPECT_TRUE(view->validSwitch()->checked());
    EXPECT_EQ(view->validReminderLabel()->stringValue(), qtTrId("STRING_ON"));
}

TEST_F(CertificatesPageTest, SigningRequestIsCreatedOnceAndSavedWhole)
{
    SimHandle bar = plugDevice(sim::Family::Orbrin, "ORCERT3", "1.3.0.5");
    QOVACertificatesView *view = openCertificates("ORCERT3");
    ASSERT_TRUE(view);
    click(view->createButton());
    QPointer<QOVACreateCertificateWindow> window = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (window = view->creatCAWindow()) && window->isVisible(); }));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    EXPECT_EQ(window->size(), QSize(420, 360));

    // Every field is needed: a Create with one left empty names the first
    // such field on the error line, puts the focus in it and sends nothing;
    // the line goes once it is filled. Blanks count and are sent as typed.
    const QStringList texts = {"NO", " ", "Oslo", "Lab & Co", "QA", "bar-01"};
    for (int i = 0; i < QOVACreateCertificateWindow::FieldCount; ++i) {
        SCOPED_TRACE(i);
        EXPECT_FALSE(window->createButton()->disabled());
        click(window->createButton());
        QString name = window->fieldLabel(i)->stringValue().trimmed();
        name.chop(1);   // its colon
        EXPECT_TRUE(window->errorLabel()->isVisible());
        EXPECT_EQ(window->errorLabel()->stringValue(), qtTrId("STRING_CSR_FIELD_MISSING").arg(name));
        EXPECT_EQ(window->focusWidget(), window->field(i));
        if (i == 5)
            shot(window, "csr_form_missing");
        QTest::keyClicks(window->field(i), texts[i]);
        EXPECT_FALSE(window->errorLabel()->isVisible());
    }
    EXPECT_EQ(requestCount(bar, "csr_info_provision"), 0);
    shot(window, "csr_form");

    click(window->createButton());
    click(window->createButton());
    ASSERT_TRUE(waitUntil([&] { return window->isCreateSuccess(); }));
    EXPECT_EQ(requestCount(bar, "csr_info_provision"), 1);
    EXPECT_EQ(window->size(), QSize(420, 160));
    EXPECT_EQ(window->fileNameLabel()->stringValue(), QStringLiteral("client.csr"));
    shot(window, "csr_success");

    // The chosen file held something longer: it is replaced whole.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("client.csr"));
    {
        QFile old(path);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write(QByteArray(8192, 'x'));
    }
    panels->nextSave = path;
    clickButton(window->downloadButton());
    // Once the place is chosen the window is done.
    EXPECT_TRUE(waitUntil([&] { return !window || !window->isVisible(); }));
    ASSERT_TRUE(waitUntil([&] { return logText().contains(QStringLiteral("Signing request file saved")); }));
    EXPECT_EQ(panels->lastProposedName, QStringLiteral("client.csr"));
    QFile saved(path);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    const QByteArray bytes = saved.readAll();
    // A real request, signed by the key it carries, for the subject typed.
    const std::optional<QStringList> subject = signingRequestSubject(bytes);
    ASSERT_TRUE(subject) << bytes.constData();
    EXPECT_EQ(*subject, texts);

    // A cancelled save panel asks nothing and leaves the window, where the
    // request can still be downloaded; a path that cannot be written tells
    // the user.
    const int fetches = requestCount(bar, "csr_file_provision");
    click(view->createButton());
    QPointer<QOVACreateCertificateWindow> second = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (second = view->creatCAWindow()) && second != window && second->isVisible(); }));
    for (int i = 0; i < QOVACreateCertificateWindow::FieldCount; ++i)
        QTest::keyClicks(second->field(i), texts[i]);
    click(second->createButton());
    ASSERT_TRUE(waitUntil([&] { return second->isCreateSuccess(); }));
    panels->nextSave.reset();
    clickButton(second->downloadButton());
    ASSERT_TRUE(waitUntil([&] { return panels->saveCount == 2; }));
    // The cancelled panel's answer has come back: the fetch would go from it.
    ASSERT_TRUE(runPostedEvents());
    EXPECT_EQ(requestCount(bar, "csr_file_provision"), fetches);
    EXPECT_TRUE(second->isVisible());
    EXPECT_TRUE(second->downloadButton()->isVisible());
    // Escape there leaves it without a download.
    second->reject();
    EXPECT_FALSE(second->isVisible());
    EXPECT_EQ(panels->saveCount, 2);

    click(view->createButton());
    QPointer<QOVACreateCertificateWindow> third = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (third = view->creatCAWindow()) && third != second && third->isVisible(); }));
    for (int i = 0; i < QOVACreateCertificateWindow::FieldCount; ++i)
        QTest::keyClicks(third->field(i), texts[i]);
    click(third->createButton());
    ASSERT_TRUE(waitUntil([&] { return third->isCreateSuccess(); }));
    panels->nextSave = dir.filePath(QStringLiteral("missing/folder/client.csr"));
    testsupport::ToastRecorder shown;
    clickButton(third->downloadButton());
    // Told with the file's name.
    const QString reason = qtTrId("FILE_NOT_SAVED_SYSTEM_REASON").arg(QString::fromLocal8Bit(std::strerror(ENOENT)));
    const QString notSaved = qtTrId("NOTIFICATION_FILE_NOT_SAVED").arg(QStringLiteral("client.csr"), reason);
    ASSERT_TRUE(waitUntil([&] { return shown.count(notSaved) > 0; })) << qPrintable(shown.describe());
    EXPECT_TRUE(logText().contains(QStringLiteral("Signing request file not saved: it could not be written.")));

    // The device refuses to hand the request over: told, and no file.
    click(view->createButton());
    QPointer<QOVACreateCertificateWindow> fourth = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (fourth = view->creatCAWindow()) && fourth != third && fourth->isVisible(); }));
    for (int i = 0; i < QOVACreateCertificateWindow::FieldCount; ++i)
        QTest::keyClicks(fourth->field(i), texts[i]);
    click(fourth->createButton());
    ASSERT_TRUE(waitUntil([&] { return fourth->isCreateSuccess(); }));
    bar.state->failRequest("csr_file_provision", true, 500, "busy");
    const int logLines = logText().count(QStringLiteral("Download CSR Failured"));
    const QString refused = dir.filePath(QStringLiteral("refused.csr"));
    panels->nextSave = refused;
    shown.clear();
    clickButton(fourth->downloadButton());
    ASSERT_TRUE(waitUntil([&] { return shown.count(qtTrId("NOTIFICATION_TIP_SAVE_FAILED")) > 0; }))
        << qPrintable(shown.describe());
    EXPECT_GT(logText().count(QStringLiteral("Download CSR Failured")), logLines);
    EXPECT_FALSE(QFile::exists(refused));
}

TEST_F(CertificatesPageTest, SigningRequestRefusedKeepsTheForm)
{
    SimHandle bar = plugDevice(sim::Family::Orbrin, "ORCERT4", "1.3.0.5");
    QOVACertificatesView *view = openCertificates("ORCERT4");
    ASSERT_TRUE(view);
    click(view->createButton());
    QPointer<QOVACreateCertificateWindow> window = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (window = view->creatCAWindow()) && window->isVisible(); }));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    for (int i = 0; i < QOVACreateCertificateWindow::FieldCount; ++i)
        QTest::keyClicks(window->field(i), QString::fromLatin1(i == 0 ? "NO" : "x"));
    sim::SimFaults faults;
    faults.statusCode = 400;
    bar.device->setFaults(faults);
    click(window->createButton());
    ASSERT_TRUE(waitUntil([&] { return window->errorLabel()->isVisible(); }));
    EXPECT_FALSE(window->isCreateSuccess());
    // The device's refusal, in its own words.
    EXPECT_TRUE(window->errorLabel()->stringValue().startsWith(
        qtTrId("STRING_CSR_REFUSED_SAYING").section(QStringLiteral("%1"), 0, 0)))
        << qPrintable(window->errorLabel()->stringValue());
    EXPECT_TRUE(window->field(1)->isVisible());
    EXPECT_EQ(window->size(), QSize(420, 360));
    shot(window, "csr_failed");

    // A refusal that comes once its form was closed, the page still open,
    // is told in a toast under the device.
    faults.holdMethod = QStringLiteral("PUT");
    faults.holdUrl = QStringLiteral("csr_info_provision");
    bar.device->setFaults(faults);
    testsupport::ToastRecorder toasts;
    const int sent = requestCount(bar, "csr_info_provision");
    click(window->createButton());
    ASSERT_TRUE(waitUntil([&] { return requestCount(bar, "csr_info_provision") == sent + 1; }));
    const QPointer<QOVACreateCertificateWindow> closed(window);
    window->close();
    ASSERT_TRUE(waitUntil([&] { return !closed || !closed->isVisible(); }));
    bar.device->releaseDelayedReplies();
    EXPECT_TRUE(waitUntil([&] {
        const auto all = toasts.all();
        return std::any_of(all.cbegin(), all.cend(), [](const auto &t) { return !t.success; });
    })) << "the refusal was told nowhere";
    bar.device->clearFaults();
}

TEST_F(CertificatesPageTest, InstallsEachTypeAndTheProtectedClientCertificate)
{
    SimHandle bar = plugDevice(sim::Family::Orbrin, "ORCERT5", "1.3.0.5");
    QOVACertificatesView *view = openCertificates("ORCERT5");
    ASSERT_TRUE(view);
    ASSERT_TRUE(waitUntil([&] { return view->infoModel() != nullptr; }));

    struct Case {
        const char *typeKey;
        const char *url;
        const char *deviceType;
        const char *shown;
        const char *file;
        const char *issuedTo;
    };
    // The client's file carries its private key.
    const Case cases[] = {
        {"STRING_CERTIFICATE_TYPE1", "wifi_ca_cert", "wifiCaCert", "Wi-Fi, CA", "ca.pem", "Lab Root CA"},
        {"STRING_CERTIFICATE_TYPE3", "provision_server_ca", "provisionServerCa", "Provisioning,CA", "ca.pem",
         "Lab Root CA"},
        {"STRING_CERTIFICATE_TYPE4", "provision_pem", "provisionClient", "Provisioning,User", "client.pem",
         "Provisioning Client"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.url);
        QPointer<QOVAInstallCertificateWindow> window;
        ASSERT_TRUE(installFile(view, c.typeKey, dataFile(c.file), window));
        EXPECT_EQ(panels->lastSuffixes, (QStringList{"crt", "pem"}));
        ASSERT_TRUE(waitUntil([&] { return !window || !window->isVisible(); }));
        EXPECT_EQ(requestCount(bar, c.url), 1);
        ASSERT_TRUE(waitUntil([&] { return rowOfType(view, QLatin1String(c.shown)) != nullptr; }));
        EXPECT_EQ(rowOfType(view, QLatin1String(c.shown))->issuedToLabel()->stringValue(),
                  QLatin1String(c.issuedTo));
        EXPECT_TRUE(installedTypes(bar).contains(QLatin1String(c.deviceType)));
    }

    // The protected client certificate: a wrong password first, then the right one.
    QPointer<QOVAInstallCertificateWindow> window;
    ASSERT_TRUE(installFile(view, "STRING_CERTIFICATE_TYPE2", dataFile("client.p12"), window));
    EXPECT_EQ(panels->lastSuffixes, QStringList{"p12"});
    ASSERT_TRUE(waitUntil([&] { return window && window->isPasswordViewShown() && !window->maskView()->isVisible(); }));
    EXPECT_EQ(window->size(), QSize(420, 160));
    EXPECT_TRUE(window->nextButton()->disabled());
    shot(window, "install_password");
    QLineEdit *field = window->passwordTextfield()->securePwdTextField();
    QTest::keyClicks(field, QStringLiteral("wrong-one"));
    EXPECT_FALSE(window->nextButton()->disabled());
    clickButton(window->nextButton());
    ASSERT_TRUE(waitUntil([&] { return window && window->errorLabel()->isVisible(); }));
    EXPECT_EQ(window->size(), QSize(420, 180));
    EXPECT_FALSE(window->nextButton()->disabled());
    EXPECT_FALSE(installedTypes(bar).contains(QStringLiteral("wifiClientCert")));
    shot(window, "install_invalid_password");
    field->clear();
    QTest::keyClicks(field, QStringLiteral("p12-secret"));
    EXPECT_FALSE(window->nextButton()->disabled());
    clickButton(window->nextButton());
    ASSERT_TRUE(waitUntil([&] { return !window || !window->isVisible(); }));
    EXPECT_TRUE(!window || window->passwordTextfield()->passwordString().isEmpty());
    ASSERT_TRUE(waitUntil([&] { return rowOfType(view, QStringLiteral("Wi-Fi, User")) != nullptr; }));
    EXPECT_EQ(rowOfType(view, QStringLiteral("Wi-Fi, User"))->issuedToLabel()->stringValue(),
              QStringLiteral("Bar Client"));
    shot(mainWindow(), "certificates_installed");

    // Neither password reaches the log.
    const QString log = logText();
    EXPECT_FALSE(log.contains(QStringLiteral("p12-secret")));
    EXPECT_FALSE(log.contains(QStringLiteral("wrong-one")));
}

TEST_F(CertificatesPageTest, InstallRefusesUnfitFilesAndEndsAStuckBusyState)
{
    SimHandle bar = plugDevice(sim::Family::Orbrin, "ORCERT6", "1.3.0.5");
    QOVACertificatesView *view = openCertificates("ORCERT6");
    ASSERT_TRUE(view);
    QTemporaryDir dir;
    const QString big = dir.filePath(QStringLiteral("big.pem"));
    {
        QFile file(big);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(QOVAInstallCertificateWindow::kMaximumFileSize + 1, 'A'));
    }
    // A file the type does not take, a file too large, and a file that
    // holds no certificate (the device refuses it).
    const std::pair<const char *, QString> refused[] = {
        {"STRING_CERTIFICATE_TYPE2", dataFile("ca.pem")},
        {"STRING_CERTIFICATE_TYPE1", big},
        {"STRING_CERTIFICATE_TYPE1", dataFile("broken.pem")},
    };
    int sent = 0;
    for (const auto &[typeKey, path] : refused) {
        SCOPED_TRACE(qPrintable(path));
        QPointer<QOVAInstallCertificateWindow> window;
        ASSERT_TRUE(installFile(view, typeKey, path, window));
        ASSERT_TRUE(waitUntil([&] { return window && window->isFailedViewShown(); }));
        EXPECT_FALSE(window->maskView()->isVisible());
        EXPECT_TRUE(window->closeButton()->isVisible());
        EXPECT_EQ(window->size(), QSize(420, 160));
        if (path.endsWith(QLatin1String("broken.pem")))
            ++sent;
        EXPECT_EQ(requestCount(bar, "wifi_ca_cert") + requestCount(bar, "wifi_client_cert"), sent);
        clickButton(window->closeButton());
        ASSERT_TRUE(waitUntil([&] { return !window || !window->isVisible(); }));
    }
    EXPECT_TRUE(installedTypes(bar).isEmpty());

    // An answer the device should not give ends the busy state too. (Before
    // the device that never answers below: a request under the same message
    // id then waits for that one's late reply.)
    {
        const int sentBefore = requestCount(bar, "wifi_ca_cert");
        bar.state->failRequest("wifi_ca_cert", false, 500, "internal");
        QPointer<QOVAInstallCertificateWindow> window;
        ASSERT_TRUE(installFile(view, "STRING_CERTIFICATE_TYPE1", dataFile("ca.pem"), window));
        ASSERT_TRUE(waitUntil([&] { return window && window->isFailedViewShown(); }));
        EXPECT_FALSE(window->maskView()->isVisible());
        EXPECT_TRUE(installedTypes(bar).isEmpty());
        EXPECT_EQ(requestCount(bar, "wifi_ca_cert"), sentBefore + 1);
        bar.state->clearRequestFailures();
        clickButton(window->closeButton());
        ASSERT_TRUE(waitUntil([&] { return !window || !window->isVisible(); }));
    }

    // Changing the type drops the chosen file.
    click(view->installButton());
    QPointer<QOVAInstallCertificateWindow> window = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (window = view->installCAWindow()) && window->isVisible(); }));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    EXPECT_EQ(window->size(), QSize(420, 240));
    EXPECT_TRUE(window->installButton()->disabled());
    panels->nextChoice = dataFile("ca.pem");
    clickButton(window->chooseButton());
    ASSERT_TRUE(waitUntil([&] { return !window->installButton()->disabled(); }));
    shot(window, "install_window");
    window->typeButton()->selectItemWithTitle(qtTrId("STRING_CERTIFICATE_TYPE3"));
    EXPECT_TRUE(window->installButton()->disabled());
    EXPECT_TRUE(window->filePath().isEmpty());
    EXPECT_EQ(window->fileLabel()->stringValue(), qtTrId("STRING_NO_FILE_CHOSEN"));

    // A device that never answers: the busy state ends after its time limit.
    panels->nextChoice = dataFile("ca.pem");
    clickButton(window->chooseButton());
    ASSERT_TRUE(waitUntil([&] { return !window->installButton()->disabled(); }));
    sim::SimFaults faults;
    faults.noReply = true;
    bar.device->setFaults(faults);
    // The busy state shows as the install goes out; its end comes after a
    // time limit that a loaded machine may reach before the click returns:
    // the showing is caught as it happens.
    ShownOnce busy(window->maskView());
    clickButton(window->installButton());
    EXPECT_TRUE(waitUntil([&] { return busy.shown; })) << "no busy state";
    shot(window, "install_busy");
    ASSERT_TRUE(waitUntil([&] { return window->isFailedViewShown(); }));
    EXPECT_FALSE(window->maskView()->isVisible());
    bar.device->clearFaults();
    clickButton(window->closeButton());
    ASSERT_TRUE(waitUntil([&] { return !window || !window->isVisible(); }));

}

// The chosen file's name has the row up to the window's margin and is cut
// short only where it does not fit there; Choose File sits where its frame
// says, its title clear of its outline above and below.
TEST_F(CertificatesPageTest, InstallWindowShowsTheChosenNameWholeWhereItFits)
{
    plugDevice(sim::Family::Orbrin, "ORCERT7", "1.3.0.5");
    QOVACertificatesView *view = openCertificates("ORCERT7");
    ASSERT_TRUE(view);
    click(view->installButton());
    QPointer<QOVAInstallCertificateWindow> window = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (window = view->installCAWindow()) && window->isVisible(); }));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));

    QOVAButton *choose = window->chooseButton();
    const QRect label = window->certificateLabel()->geometry();
    // Centred on its label, high enough for a focus ring on its edge.
    EXPECT_EQ(choose->geometry().topLeft(), QPoint(label.right() + 1 + 16, label.top() - 4));
    EXPECT_EQ(choose->height(), 24);
    // The letters' own ink, from the baseline the button draws at.
    const QFontMetricsF metrics(choose->textFont());
    const QRectF ink = metrics.tightBoundingRect(choose->textString())
                           .translated(choose->titleRect().topLeft() + QPointF(0, metrics.ascent()));
    const double above = ink.top() - choose->borderWidth();
    const double below = choose->height() - choose->borderWidth() - ink.bottom();
    EXPECT_GE(std::min(above, below), 2.5) << above << " above, " << below << " below";
    EXPECT_LE(std::abs(above - below), 1.5) << above << " above, " << below << " below";
    EXPECT_TRUE(textfit::titleClearOfEnds(choose, 4));

    struct Case {
        const char *name;
        bool whole;
    };
    const Case cases[] = {
        {"corporate-root-ca.pem", true},
        {"corporate-root-ca-for-the-second-floor-meeting-rooms-2026.pem", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        panels->nextChoice = QStringLiteral("/srv/certificates/") + QLatin1String(c.name);
        clickButton(choose);
        ASSERT_TRUE(waitUntil([&] { return window->filePath() == *panels->nextChoice; }));
        QOVALabel *file = window->fileLabel();
        EXPECT_EQ(file->geometry().left(), choose->geometry().right() + 1 + 5);
        EXPECT_EQ(file->geometry().right() + 1, window->width() - 20);
        const QList<QOVALabel::DrawnLine> lines = file->drawnLines();
        ASSERT_EQ(lines.size(), 1);
        EXPECT_EQ(lines.first().text == QLatin1String(c.name), c.whole) << qPrintable(lines.first().text);
        EXPECT_TRUE(textfit::labelShowsWhole(file, true));
        EXPECT_EQ(file->toolTip(), QOVALabel::toolTipForText(QLatin1String(c.name)));
        if (c.whole)
            shot(window, "install_window_name");
    }
}

// Files and subjects the device cannot use: the failed view, and the device
// keeps the certificates and the signing request it had.
TEST_F(CertificatesPageTest, DeviceRefusesFilesAndSubjectsItCannotUse)
{
    SimHandle bar = plugDevice(sim::Family::Orbrin, "ORCERT8", "1.3.0.5");
    QOVACertificatesView *view = openCertificates("ORCERT8");
    ASSERT_TRUE(view);
    ASSERT_TRUE(waitUntil([&] { return view->infoModel() != nullptr; }));
    QPointer<QOVAInstallCertificateWindow> first;
    ASSERT_TRUE(installFile(view, "STRING_CERTIFICATE_TYPE1", dataFile("ca.pem"), first));
    ASSERT_TRUE(waitUntil([&] { return (!first || !first->isVisible()) && installedTypes(bar).size() == 1; }));

    QTemporaryDir dir;
    const auto write = [&](const char *name, const QByteArray &bytes) {
        QFile file(dir.filePath(QLatin1String(name)));
        file.open(QIODevice::WriteOnly);
        file.write(bytes);
        return file.fileName();
    };
    QFile clientFile(dataFile("client.pem"));
    clientFile.open(QIODevice::ReadOnly);
    const QByteArray client = clientFile.readAll();
    const QByteArray certificateOnly = client.left(client.indexOf("-----BEGIN PRIVATE KEY-----"));
    QFile otherKey(dataFile("other-key.pem"));
    otherKey.open(QIODevice::ReadOnly);
    const struct {
        const char *what;
        const char *typeKey;
        QString path;
    } refused[] = {
        {"a key where a certificate authority goes", "STRING_CERTIFICATE_TYPE3", dataFile("other-key.pem")},
        {"a bundle where a certificate authority goes", "STRING_CERTIFICATE_TYPE1", dataFile("client.p12")},
        {"a certificate where the Wi-Fi client's bundle goes", "STRING_CERTIFICATE_TYPE2",
         write("client-cert.p12", certificateOnly)},
        {"a client certificate without its key", "STRING_CERTIFICATE_TYPE4", write("no-key.pem", certificateOnly)},
        {"a client certificate with another key", "STRING_CERTIFICATE_TYPE4",
         write("other-key-client.pem", certificateOnly + otherKey.readAll())},
    };
    const auto before = bar.state->certificates();
    for (const auto &c : refused) {
        SCOPED_TRACE(c.what);
        QPointer<QOVAInstallCertificateWindow> window;
        ASSERT_TRUE(installFile(view, c.typeKey, c.path, window));
        ASSERT_TRUE(waitUntil([&] { return window && window->isFailedViewShown(); }));
        EXPECT_TRUE(window->failedLabel()->isVisible());
        EXPECT_EQ(installedTypes(bar), QStringList{QStringLiteral("wifiCaCert")});
        EXPECT_EQ(bar.state->certificates().first().data, before.first().data);
        clickButton(window->closeButton());
        ASSERT_TRUE(waitUntil([&] { return !window || !window->isVisible(); }));
    }

    // A subject no certificate can carry: never sent, the form kept.
    const auto requestFor = [&](const QStringList &texts) {
        click(view->createButton());
        QPointer<QOVACreateCertificateWindow> window = nullptr;
        waitUntil([&] { return (window = view->creatCAWindow()) && window->isVisible(); });
        for (int i = 0; window && i < QOVACreateCertificateWindow::FieldCount; ++i)
            QTest::keyClicks(window->field(i), texts[i]);
        if (window)
            click(window->createButton());
        return window;
    };
    QPointer<QOVACreateCertificateWindow> made = requestFor({"NO", "Oslo", "Oslo", "Lab", "QA", "bar-01"});
    ASSERT_TRUE(made);
    ASSERT_TRUE(waitUntil([&] { return made->isCreateSuccess(); }));
    panels->nextSave.reset();
    clickButton(made->downloadButton());
    ASSERT_TRUE(waitUntil([&] { return panels->saveCount > 0; }));
    ASSERT_TRUE(runPostedEvents());
    made->closeWindow();
    ASSERT_TRUE(waitUntil([&] { return !made || !made->isVisible(); }));
    QPointer<QOVACreateCertificateWindow> refusedRequest = requestFor({"Norway", "Oslo", "Oslo", "Lab", "QA", "bar-02"});
    ASSERT_TRUE(refusedRequest);
    ASSERT_TRUE(waitUntil([&] { return refusedRequest->errorLabel()->isVisible(); }));
    EXPECT_EQ(refusedRequest->errorLabel()->stringValue(), qtTrId("STRING_CSR_COUNTRY_CODE"));
    EXPECT_EQ(refusedRequest->field(0)->text(), QStringLiteral("Norway"));
    EXPECT_FALSE(refusedRequest->isCreateSuccess());
    shot(refusedRequest, "csr_refused_subject");
}

// A client bundle made without a password opens as it comes: the device
// installs it at once and no password is asked for.
TEST_F(CertificatesPageTest, AClientBundleWithoutAPasswordIsInstalledWithoutAskingForOne)
{
    SimHandle bar = plugDevice(sim::Family::Orbrin, "ORCERT9", "1.3.0.5");
    QOVACertificatesView *view = openCertificates("ORCERT9");
    ASSERT_TRUE(view);
    ASSERT_TRUE(waitUntil([&] { return view->infoModel() != nullptr; }));
    for (const char *file : {"client-empty-password.p12", "client-unencrypted.p12"}) {
        SCOPED_TRACE(file);
        QPointer<QOVAInstallCertificateWindow> window;
        ASSERT_TRUE(installFile(view, "STRING_CERTIFICATE_TYPE2", dataFile(file), window));
        // The install closes its window (which then goes) once it went through.
        ASSERT_TRUE(waitUntil([&] { return !window || !window->isVisible() || window->isPasswordViewShown(); }));
        EXPECT_TRUE(!window || !window->isPasswordViewShown());
        ASSERT_TRUE(waitUntil([&] { return rowOfType(view, QStringLiteral("Wi-Fi, User")) != nullptr; }));
        EXPECT_EQ(rowOfType(view, QStringLiteral("Wi-Fi, User"))->issuedToLabel()->stringValue(),
                  QStringLiteral("Provisioning Client"));
        EXPECT_TRUE(installedTypes(bar).contains(QStringLiteral("wifiClientCert")));
        EXPECT_EQ(requestCount(bar, "wifi_client_cert_password"), 0);
    }
}

namespace {

// The channels' time, moved on by the test alone: a reply the device never
// gives is given up when the test says, not when a loaded machine happens to
// reach its deadline.
class HeldClock : public QOVAExchangeTestTime {
public:
    HeldClock() { set(this); }
    ~HeldClock() override { set(nullptr); }
    HeldClock(const HeldClock &) = delete;
    HeldClock &operator=(const HeldClock &) = delete;

    QOVACoarseClock::time_point now() override
    {
        const std::lock_guard<std::mutex> guard(m_lock);
        return m_now;
    }
    void at(QOVACoarseClock::time_point at, std::function<void()> fire) override
    {
        const std::lock_guard<std::mutex> guard(m_lock);
        m_due.emplace_back(at, std::move(fire));
    }
    // Moves the time on and runs, here on the main thread, what falls due.
    void advance(std::chrono::milliseconds by)
    {
        std::vector<std::function<void()>> due;
        {
            const std::lock_guard<std::mutex> guard(m_lock);
            m_now += by;
            const auto later = std::stable_partition(m_due.begin(), m_due.end(),
                                                     [&](const auto &d) { return d.first > m_now; });
            for (auto it = later; it != m_due.end(); ++it)
                due.push_back(std::move(it->second));
            m_due.erase(later, m_due.end());
        }
        for (const auto &fire : due)
            fire();
    }

private:
    std::mutex m_lock;
    QOVACoarseClock::time_point m_now = QOVACoarseClock::now();
    std::vector<std::pair<QOVACoarseClock::time_point, std::function<void()>>> m_due;
};

} // namespace

// An install ends where it was made: the device's answer to a window the
// user closed, or to the first of two installs, reaches neither the window
// open now nor the second install. The page re-reads its list and says
// once how that install ended; the second install gets its own answer.
TEST_F(CertificatesPageTest, AnInstallsAnswerReachesOnlyItsOwnWindow)
{
    // The busy window waits its full time, and a reply is given up only when
    // the test moves the channels' time on: only the device's answers, and
    // the test, end an install here.
    ScopedTimeScale realTime(1.0);
    HeldClock clock;
    SimHandle bar = plugDevice(sim::Family::Orbrin, "ORCERT10", "1.3.0.5");
    QOVACertificatesView *view = openCertificates("ORCERT10");
    ASSERT_TRUE(view);
    ASSERT_TRUE(waitUntil([&] { return view->infoModel() != nullptr; }));

    struct Install {
        const char *typeKey;
        const char *url;
        const char *file;
    };
    enum class Second { Opened, Refused, Installed };
    struct Case {
        const char *name;
        Install first;
        const char *password; // the private key's, sent before the close (else none)
        bool noReply;         // else the first answer is held until released
        Second second;        // what the next window does and is told
        Install next;         // its install, when it makes one
        const char *toastKey; // what the page says of the first, once
        const char *rowShown; // a row the list then shows ("": none new)
    };
    const Case cases[] = {
        {"closed, installed", {"STRING_CERTIFICATE_TYPE1", "wifi_ca_cert", "ca.pem"}, nullptr, false,
         Second::Opened, {}, "STRING_CERTIFICATE_INSTALLED", "Wi-Fi, CA"},
        {"closed, refused", {"STRING_CERTIFICATE_TYPE1", "wifi_ca_cert", "broken.pem"}, nullptr, false,
         Second::Opened, {}, "STRING_CERTIFICATE_NOT_INSTALLED", ""},
        {"closed, asks for a password", {"STRING_CERTIFICATE_TYPE2", "wifi_client_cert", "client.p12"}, nullptr,
         false, Second::Opened, {}, "STRING_CERTIFICATE_NOT_INSTALLED", ""},
        {"wrong password, closed", {"STRING_CERTIFICATE_TYPE2", "wifi_client_cert", "client.p12"}, "wrong-one",
         false, Second::Opened, {}, "STRING_CERTIFICATE_NOT_INSTALLED", ""},
        {"right password, closed", {"STRING_CERTIFICATE_TYPE2", "wifi_client_cert", "client.p12"}, "p12-secret",
         false, Second::Opened, {}, "STRING_CERTIFICATE_INSTALLED", "Wi-Fi, User"},
        {"installed, then a second install refused",
         {"STRING_CERTIFICATE_TYPE3", "provision_server_ca", "ca.pem"}, nullptr, false, Second::Refused,
         {"STRING_CERTIFICATE_TYPE4", "provision_pem", "broken.pem"}, "STRING_CERTIFICATE_INSTALLED",
         "Provisioning,CA"},
        {"refused, then a second install installed", {"STRING_CERTIFICATE_TYPE1", "wifi_ca_cert", "broken.pem"},
         nullptr, false, Second::Installed, {"STRING_CERTIFICATE_TYPE4", "provision_pem", "client.pem"},
         "STRING_CERTIFICATE_NOT_INSTALLED", "Provisioning,User"},
        // Last: the lost reply leaves its message id waiting.
        {"closed, never answered", {"STRING_CERTIFICATE_TYPE1", "wifi_ca_cert", "ca.pem"}, nullptr, true,
         Second::Opened, {}, "STRING_CERTIFICATE_MAY_NOT_BE_INSTALLED", ""},
    };
    const QStringList installTexts = {qtTrId("STRING_CERTIFICATE_INSTALLED"),
                                      qtTrId("STRING_CERTIFICATE_NOT_INSTALLED"),
                                      qtTrId("STRING_CERTIFICATE_MAY_NOT_BE_INSTALLED")};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::ToastRecorder toasts;
        // What the device is slow to answer: the file, or its password.
        const QString url = QLatin1String(c.password ? "wifi_client_cert_password" : c.first.url);
        const int sentBefore = requestCount(bar, url);
        sim::SimFaults faults;
        if (c.noReply) {
            faults.noReply = true;
            faults.writesOnly = true;
        } else {
            faults.holdMethod = QStringLiteral("PUT");
            faults.holdUrl = url;
        }
        // The unanswered install waits a second of the channels' time; what
        // is asked after it waits its own second from a moment later.
        std::optional<ScopedReplyWait> brief;
        if (c.noReply)
            brief.emplace(1);

        // The first install is sent; the user closes its busy window.
        if (!c.password)
            bar.device->setFaults(faults);
        QPointer<QOVAInstallCertificateWindow> first;
        ASSERT_TRUE(installFile(view, c.first.typeKey, dataFile(c.first.file), first));
        ASSERT_TRUE(first);
        if (c.password) {
            ASSERT_TRUE(waitUntil([&] { return first && first->isPasswordViewShown() && !first->isBusy(); }));
            bar.device->setFaults(faults);
            QTest::keyClicks(first->passwordTextfield()->securePwdTextField(), QLatin1String(c.password));
            clickButton(first->nextButton());
        }
        ASSERT_TRUE(waitUntil([&] { return requestCount(bar, url) == sentBefore + 1; }));
        clock.advance(std::chrono::milliseconds(1));
        EXPECT_TRUE(first->isBusy());
        QTest::keyClick(first, Qt::Key_Escape);
        ASSERT_TRUE(waitUntil([&] { return !first || !first->isVisible(); }));

        // The next window: opened only, or with an install of its own.
        QPointer<QOVAInstallCertificateWindow> second = nullptr;
        if (c.second == Second::Opened) {
            click(view->installButton());
            ASSERT_TRUE(waitUntil([&] { return (second = view->installCAWindow()) && second->isVisible(); }));
        } else {
            ASSERT_TRUE(installFile(view, c.next.typeKey, dataFile(c.next.file), second));
            ASSERT_TRUE(second);
            EXPECT_TRUE(second->isBusy());
        }
        ASSERT_NE(second, first);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(second));

        if (c.noReply)
            clock.advance(std::chrono::milliseconds(999));
        else
            bar.device->releaseDelayedReplies();
        EXPECT_TRUE(waitUntil([&] { return toasts.texts().contains(qtTrId(c.toastKey)); }))
            << "toasts: " << qPrintable(toasts.texts().join(QStringLiteral(" | ")));
        switch (c.second) {
        case Second::Opened:
            // Its first view, as opened.
            ASSERT_TRUE(second) << "closed by the first install's end";
            EXPECT_TRUE(second->isVisible());
            EXPECT_FALSE(second->isFailedViewShown());
            EXPECT_FALSE(second->isPasswordViewShown());
            EXPECT_FALSE(second->isBusy());
            EXPECT_FALSE(second->errorLabel()->isVisible());
            EXPECT_TRUE(second->filePath().isEmpty());
            break;
        case Second::Refused:
            EXPECT_TRUE(waitUntil([&] { return !second || (second->isFailedViewShown() && !second->isBusy()); }));
            ASSERT_TRUE(second && second->isVisible()) << "closed by the first install's success";
            break;
        case Second::Installed:
            EXPECT_TRUE(waitUntil([&] { return !second || !second->isVisible(); }));
            EXPECT_TRUE(!second || !second->isFailedViewShown()) << "shown the first install's refusal";
            break;
        }
        if (*c.rowShown) {
            EXPECT_TRUE(waitUntil([&] { return rowOfType(view, QLatin1String(c.rowShown)) != nullptr; }));
        }
        // Said once, and nothing else said of an install but the second
        // window's own end (installed, once its window has closed).
        if (c.second == Second::Installed)
            EXPECT_TRUE(waitUntil([&] { return toasts.count(qtTrId("STRING_CERTIFICATE_INSTALLED")) == 1; }));
        const QStringList shown = toasts.texts();
        const qsizetype said = std::count_if(shown.cbegin(), shown.cend(),
                                             [&](const QString &t) { return installTexts.contains(t); });
        EXPECT_EQ(toasts.count(qtTrId(c.toastKey)), 1);
        EXPECT_EQ(said, c.second == Second::Installed ? 2 : 1)
            << "toasts: " << qPrintable(toasts.texts().join(QStringLiteral(" | ")));
        if (c.second == Second::Opened) {
            // The picture once the toast has faded in (if it is still up).
            waitUntil([&] {
                bool up = false;
                for (QOVANotificationWindow *toast : QOVANotificationWindow::toasts()) {
                    auto *fade = qobject_cast<QGraphicsOpacityEffect *>(toast->graphicsEffect());
                    if (toast->contentString() != qtTrId(c.toastKey) || !toast->isVisible())
                        continue;
                    up = true;
                    if (fade && fade->opacity() >= 1.0)
                        return true;
                }
                return !up;
            });
            shot(mainWindow(), QStringLiteral("install_closed_") + QString::number(&c - cases));
        }
        bar.device->clearFaults();
        if (second && second->isVisible()) {
            QTest::keyClick(second, Qt::Key_Escape);
            ASSERT_TRUE(waitUntil([&] { return !second || !second->isVisible(); }));
        }
    }
}

// Escape leaves a busy install window even when the device's refusal comes
// before the key is acted on and Close takes Cancel's place.
TEST_F(CertificatesPageTest, EscapeLeavesABusyWindowWhoseAnswerCameFirst)
{
    SimHandle bar = plugDevice(sim::Family::Orbrin, "ORCERT11", "1.3.0.5");
    QOVACertificatesView *view = openCertificates("ORCERT11");
    ASSERT_TRUE(view);
    ASSERT_TRUE(waitUntil([&] { return view->infoModel() != nullptr; }));
    sim::SimFaults faults;
    faults.holdMethod = QStringLiteral("PUT");
    faults.holdUrl = QStringLiteral("wifi_ca_cert");
    bar.device->setFaults(faults);
    QPointer<QOVAInstallCertificateWindow> window;
    ASSERT_TRUE(installFile(view, "STRING_CERTIFICATE_TYPE1", dataFile("broken.pem"), window));
    ASSERT_TRUE(waitUntil([&] { return requestCount(bar, "wifi_ca_cert") == 1; }));
    ASSERT_TRUE(window && window->isBusy());

    QTest::keyClick(window, Qt::Key_Escape);
    // The refusal, as the page hands it on, ahead of the key's click.
    view->popupFailureInstallWindow(view->installUnderWay(), QOVACertificateActionEnd::Refused,
                                    QOVAFailure::refused(400, QStringLiteral("invalid certificate")));
    ASSERT_TRUE(runPostedEvents());
    EXPECT_TRUE(!window || !window->isVisible()) << "Escape lost";
    bar.device->clearFaults();
    bar.device->releaseDelayedReplies();
}
