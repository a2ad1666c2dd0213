// The administrator sign-in in front of a device's certificates (and its
// other administrator pages), on the real application with a simulated bar
// that fails the sign-in each way a device can: each is told in its own
// words, and only a refusal asks to check the password. (An answer that
// cannot be read is told as one sent in part is.)

#include "CertificatesFixture.h"

#include "ToastRecorder.h"

#include <QRegularExpression>

using namespace devicetest;

namespace signinends {

enum class Cause { Refused, DeviceFailed, NoAnswer, PartSent, NotSent };

struct Case {
    const char *name;
    Cause cause;
    const char *told;   // the toast's text
    const char *logged; // the request's end and cause, as logged
};

class SignInEndsTest : public certificatestest::CertificatesFixture {};

} // namespace signinends

using signinends::SignInEndsTest;

TEST_F(SignInEndsTest, EachFailedSignInIsToldInItsOwnWords)
{
    using namespace signinends;
    // The channels' time stands still: an unanswered sign-in ends when the
    // test says.
    testsupport::HeldExchangeClock clock;
    const Case cases[] = {
        {"refused", Cause::Refused, "NOTIFICATION_TIP_LOGIN_FAILED", "refused (refused)"},
        {"an error of the device's", Cause::DeviceFailed, "NOTIFICATION_TIP_LOGIN_DEVICE_ERROR",
         "not known (failed on the device)"},
        {"no answer", Cause::NoAnswer, "NOTIFICATION_TIP_LOGIN_NO_ANSWER", "not known (no answer)"},
        {"sent in part", Cause::PartSent, "NOTIFICATION_TIP_LOGIN_ANSWER_UNREAD", "not known (sent in part)"},
        {"never sent", Cause::NotSent, "NOTIFICATION_TIP_LOGIN_NOT_SENT", "not sent (not sent)"},
    };
    const QStringList signInTexts = {
        qtTrId("NOTIFICATION_TIP_LOGIN_FAILED"),      qtTrId("NOTIFICATION_TIP_LOGIN_DEVICE_ERROR"),
        qtTrId("NOTIFICATION_TIP_LOGIN_NO_ANSWER"),   qtTrId("NOTIFICATION_TIP_LOGIN_ANSWER_UNREAD"),
        qtTrId("NOTIFICATION_TIP_LOGIN_NOT_SENT"),    qtTrId("NOTIFICATION_TIP_LOGIN_DEVICE_LEFT"),
    };
    int n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString serial = QStringLiteral("ORSIGN%1").arg(++n);
        SimHandle bar = plugDevice(sim::Family::Orbrin, serial, "1.3.0.5", QStringLiteral("Gate Bar"));
        bar.state->setAdminPassword(QStringLiteral("admin"));
        ASSERT_TRUE(openDevicePage(serial));
        clickTab("STRING_ADMIN_SETTINGS");
        ASSERT_TRUE(waitUntil([&] { return page()->currentGetter() == QLatin1String("adminSigninView"); }));

        sim::SimFaults faults;
        faults.writesOnly = true;
        switch (c.cause) {
        case Cause::Refused:
            break;
        case Cause::DeviceFailed:
            bar.state->failRequest(QStringLiteral("login"), false, 500, QStringLiteral("internal error"));
            break;
        case Cause::NoAnswer:
            faults.noReply = true;
            break;
        case Cause::PartSent:
            faults.setFailTakenAt = 0;
            break;
        case Cause::NotSent:
            faults.setNeverSentAt = 0;
            break;
        }
        bar.device->setFaults(faults);
        const int sent = requestCount(bar, "login");
        const qsizetype logBefore = logText().size();
        testsupport::ToastRecorder toasts;
        signIn(QLatin1String(c.cause == Cause::Refused ? "not-the-password" : "admin"));
        if (c.cause == Cause::NoAnswer) {
            ASSERT_TRUE(waitUntil([&] { return requestCount(bar, "login") > sent; }));
            clock.runOutBounds();
        }
        const QString told = qtTrId(c.told);
        ASSERT_TRUE(waitUntil([&] { return toasts.texts().contains(told); })) << qPrintable(toasts.describe());
        bar.device->clearFaults();
        bar.state->clearRequestFailures();
        ASSERT_TRUE(runPostedEvents());
        // Once, and no other words for the sign-in.
        QStringList said = toasts.texts();
        said.removeIf([&](const QString &text) { return !signInTexts.contains(text); });
        EXPECT_EQ(said, QStringList{told});
        EXPECT_EQ(page()->currentGetter(), QStringLiteral("adminSigninView"));

        const QString logged = logText().mid(logBefore);
        const QRegularExpression endLine(QStringLiteral("Sign-in of Gate Bar \\(%1\\): %2")
                                             .arg(serial, QRegularExpression::escape(QLatin1String(c.logged))));
        EXPECT_TRUE(logged.contains(endLine)) << qPrintable(logged.right(2000));
        unplug(serial);
    }
}
