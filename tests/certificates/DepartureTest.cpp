// A device's departure closes its own windows only: the signing-request form
// of the device that stays keeps what was typed and its request's answer,
// while the form of the device that left is closed by its own close (its
// request is over: no answer reaches it), said once with that device's name.

#include "CertificatesFixture.h"

#include "QOVAButton.h"
#include "QOVALabel.h"
#include "QOVATextField.h"

#include "ToastRecorder.h"
#include "device/QOVADeviceRequests.h"

#include <QPointer>

using namespace devicetest;

namespace departure {

using DepartureTest = certificatestest::CertificatesFixture;

} // namespace departure

using namespace departure;

TEST_F(DepartureTest, ADepartureClosesOnlyItsOwnDevicesWindows)
{
    struct Case {
        const char *name;
        bool ownDeviceLeaves; // else the small camera leaves
        bool requestUnderWay; // Create pressed, the device's answer held
    };
    const Case cases[] = {
        {"another device leaves while the user types", false, false},
        {"another device leaves while the request is under way", false, true},
        {"its device leaves while the user types", true, false},
        {"its device leaves while the request is under way", true, true},
    };
    const QStringList typed = {"NO", "Oslo", "Oslo", "Lab", "QA", "bar-01"};
    int round = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString barSerial = QStringLiteral("ORDEP%1").arg(++round);
        const QString cameraSerial = QStringLiteral("PKDEP%1").arg(round);
        SimHandle bar = plugDevice(sim::Family::Orbrin, barSerial, QStringLiteral("1.3.0.5"), QStringLiteral("Lab Bar"));
        SimHandle camera = plugDevice(sim::Family::Pirok, cameraSerial);
        QOVACertificatesView *view = openCertificates(barSerial);
        ASSERT_TRUE(view);
        click(view->createButton());
        QPointer<QOVACreateCertificateWindow> window;
        ASSERT_TRUE(waitUntil([&] { return (window = view->creatCAWindow()) && window->isVisible(); }));
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
        for (int i = 0; i < QOVACreateCertificateWindow::FieldCount; ++i)
            QTest::keyClicks(window->field(i), typed[i]);
        if (c.requestUnderWay) {
            sim::SimFaults faults;
            faults.holdMethod = QStringLiteral("PUT");
            faults.holdUrl = QStringLiteral("csr_info_provision");
            bar.device->setFaults(faults);
            click(window->createButton());
            ASSERT_TRUE(waitUntil([&] { return requestCount(bar, QStringLiteral("csr_info_provision")) == 1; }));
            ASSERT_TRUE(window->isRequesting());
        }

        testsupport::ToastRecorder toasts;
        unplug(c.ownDeviceLeaves ? barSerial : cameraSerial);
        // With its request out, one message says the device left before
        // answering it.
        const QString disconnected = c.ownDeviceLeaves && c.requestUnderWay
                                         ? QOVADeviceRequests::departedText(QStringLiteral("Lab Bar"))
                                         : qtTrId("NOTIFICATION_DEVICE_DISCONNECTED");
        if (c.ownDeviceLeaves) {
            // Closed by its own close: its request no longer waits for an answer.
            EXPECT_TRUE(!window || !window->isVisible());
            EXPECT_TRUE(!window || !window->isRequesting());
            ASSERT_TRUE(waitUntil([&] { return toasts.count(disconnected) > 0; }));
            EXPECT_EQ(delegate()->currentController(), delegate()->deviceListController());
            // Said once, counted over the whole case: the device's return
            // comes after every event of its departure (the bus keeps one
            // device's events in order), so by the time it is listed again a
            // second report of the departure, or the end of the request it
            // had under way, has been handled.
            bar = plugDevice(sim::Family::Orbrin, barSerial, QStringLiteral("1.3.0.5"), QStringLiteral("Lab Bar"));
            EXPECT_EQ(toasts.subjectsOf(disconnected), QStringList{QStringLiteral("Lab Bar")})
                << qPrintable(toasts.describe());
            unplug(barSerial);
            unplug(cameraSerial);
            continue;
        }
        // The form of the device that stays is as the user left it.
        ASSERT_TRUE(window);
        EXPECT_TRUE(window->isVisible());
        for (int i = 0; i < QOVACreateCertificateWindow::FieldCount; ++i)
            EXPECT_EQ(window->field(i)->stringValue(), typed[i]) << i;
        EXPECT_EQ(page()->model()->serialNumber, barSerial);
        if (c.requestUnderWay) {
            EXPECT_TRUE(window->isRequesting());
            bar.device->releaseDelayedReplies();
            ASSERT_TRUE(waitUntil([&] { return window->isCreateSuccess(); }));
            EXPECT_TRUE(window->isVisible()) << "the result came to a hidden window";
            EXPECT_TRUE(window->downloadButton()->isVisible());
        } else {
            click(window->createButton());
            ASSERT_TRUE(waitUntil([&] { return window->isCreateSuccess() && window->isVisible(); }));
        }
        EXPECT_EQ(toasts.count(disconnected), 0);
        window->close();
        bar.device->clearFaults();
        unplug(barSerial);
    }
}
