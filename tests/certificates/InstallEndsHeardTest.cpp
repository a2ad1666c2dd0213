// The end of a certificate install is heard, on the real application with a
// simulated video bar: a refusal is said as its window shows it (the focus
// goes to Close, which says nothing of it), and an install that went
// through is said once, under the device, after its window has closed.

#include "CertificatesFixture.h"

#include "QOVAButton.h"
#include "QOVAPopUpButton.h"
#include "ToastRecorder.h"
#include "accessibility/ReaderSupport.h"
#include "certificates/QOVAInstallCertificateWindow.h"

#include <QPointer>

using namespace devicetest;
using certificatestest::CertificatesFixture;

TEST_F(CertificatesFixture, TheEndOfACertificateInstallIsHeard)
{
    plugDevice(sim::Family::Orbrin, QStringLiteral("ORCERTEND"), QStringLiteral("1.3.0.5"));
    QOVACertificatesView *view = openCertificates(QStringLiteral("ORCERTEND"));
    ASSERT_TRUE(view);
    struct Case {
        const char *name;
        const char *file;
        QString heard;
        bool windowStays;
    } const cases[] = {
        // In the device's own words.
        {"refused", "broken.pem", qtTrId("STRING_CERTIFICATE_REFUSED_SAYING").arg(QStringLiteral("invalid certificate")),
         true},
        {"installed", "ca.pem", qtTrId("STRING_CERTIFICATE_INSTALLED"), false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        click(view->installButton());
        // Held weakly: the install that goes through closes it, and it is
        // deleted with its close.
        QPointer<QOVAInstallCertificateWindow> window;
        ASSERT_TRUE(waitUntil([&] { return (window = view->installCAWindow()) && window->isVisible(); }));
        window->typeButton()->selectItemWithTitle(qtTrId("STRING_CERTIFICATE_TYPE1"));
        const QString path = QStringLiteral(CERTIFICATES_TEST_DATA "/") + QLatin1String(c.file);
        panels->nextChoice = path;
        click(window->chooseButton());
        ASSERT_TRUE(waitUntil([&] { return window->filePath() == path; }));
        reader::Heard heard;
        testsupport::ToastRecorder toasts;
        click(window->installButton());
        ASSERT_TRUE(heard.waitFor(c.heard)) << "heard: " << qPrintable(heard.transcript());
        if (c.windowStays) {
            EXPECT_TRUE(window->isFailedViewShown());
            window->closeWindow();
            continue;
        }
        ASSERT_TRUE(waitUntil([&] { return !window || !window->isVisible(); }));
        ASSERT_TRUE(runPostedEvents());
        EXPECT_EQ(toasts.count(c.heard), 1) << qPrintable(toasts.describe());
        EXPECT_FALSE(toasts.subjectsOf(c.heard).value(0).isEmpty()) << "said without its device";
    }
}
