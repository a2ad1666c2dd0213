// A sign-in whose reply comes more than a minute late, on the video bar's
// set-up wizard: the late success of the first attempt must not be taken
// for the answer to the next one. Until it has come, the next one is not
// sent, and the user is told at once what to do; after it, the device's own
// answer to the next one (a wrong password) is what the user is told.

#include "SetupWizardTestSupport.h"

#include "QOVAReplyBounds.h"
#include "device/QOVARequestFailureText.h"
#include "ToastRecorder.h"
#include "platform/TimeScale.h"
#include "sim/SimCommands.h"

#include <QElapsedTimer>

using namespace wizardtest;

class WizardLateSignIn : public WizardFixture {
protected:
    bool simctl(const QStringList &words) { return sim::runSimCommand(*bus(), words).ok; }

    int logCount(const QString &line) { return int(logText().count(line)); }
};

TEST_F(WizardLateSignIn, ALateSuccessIsNotTakenForTheNextAttemptsAnswer)
{
    const QString serial = QStringLiteral("WLS1");
    SimHandle bar = plugPending(sim::Family::Orbrin, serial, QStringLiteral("1.3.0.5"));
    QOVASetupWizardController *w = openWizard(serial);
    ASSERT_TRUE(w);
    ASSERT_EQ(w->topStep(), Step::SignIn);

    // The sign-in waits its usual 10 s for the reply here; the device holds
    // its reply back until the test lets it go (an hour at most).
    const std::optional<double> savedWait = QOVAReplyBounds::ordinaryOverride();
    QOVAReplyBounds::setOrdinaryOverride(10);
    ASSERT_TRUE(simctl({"fault", serial, "delay", "3600000"}));
    QElapsedTimer sinceFirst;
    sinceFirst.start();
    signIn(w, QStringLiteral("admin"), false);
    ASSERT_TRUE(waitUntil([&] { return sent(bar, 17, QStringLiteral("login")) == 1; }));
    // No answer: the password is not blamed.
    ASSERT_TRUE(waitUntil([] { return toastShown("NOTIFICATION_TIP_LOGIN_NO_ANSWER"); }));
    EXPECT_FALSE(toastShown("NOTIFICATION_TIP_LOGIN_FAILED"));
    EXPECT_EQ(w->topStep(), Step::SignIn);
    EXPECT_EQ(logCount(QStringLiteral("OOB Sign in failure, reason is ")), 1);
    closeToasts();

    // The reply is over a minute late: 75 s after the first attempt, the
    // user tries again, with a wrong password this time. Behind the first
    // attempt, whose answer has not come, it cannot go (that answer would
    // be taken for its own): it is not sent, and what to do is said at once.
    // (This attempt may wait long: nothing here hangs on its time.)
    ASSERT_TRUE(waitUntil([&] { return sinceFirst.elapsed() >= platform::scaledMs(75000); }));
    ASSERT_TRUE(simctl({"fault", serial, "clear"}));
    QOVAReplyBounds::setOrdinaryOverride(3000);
    // Toasts as they show: the refusal's may be gone from the screen before
    // its log line has been read back.
    testsupport::ToastRecorder shown;
    signIn(w, QStringLiteral("WrongPass9"), false);
    ASSERT_TRUE(runPostedEvents());
    EXPECT_TRUE(shown.has(false, earlierChangeUnansweredText(QString()))) << qPrintable(shown.describe());
    EXPECT_EQ(sent(bar, 17, QStringLiteral("login")), 1);
    EXPECT_EQ(w->topStep(), Step::SignIn);

    // The device answers at last, the first attempt's success, which is
    // dropped; the wrong password asked again goes, and the device's
    // refusal is what the user is told. The wizard stays.
    ASSERT_TRUE(simctl({"fault", serial, "release"}));
    ASSERT_TRUE(answeredSoFar(serial));
    shown.clear();
    signIn(w, QStringLiteral("WrongPass9"), false);
    QOVAReplyBounds::setOrdinaryOverride(savedWait.value_or(0));
    const QString refused = QStringLiteral("OOB Sign in failure, reason is invalid password");
    ASSERT_TRUE(waitUntil([&] { return logText().contains(refused) || w->topStep() != Step::SignIn; }));
    EXPECT_EQ(w->topStep(), Step::SignIn);
    EXPECT_TRUE(logText().contains(refused));
    EXPECT_FALSE(logText().contains(QStringLiteral("OOB Sign in successfully")));
    EXPECT_TRUE(shown.has(false, qtTrId("NOTIFICATION_TIP_LOGIN_FAILED"))) << qPrintable(shown.describe());
    const QList<QJsonObject> logins = bodies(bar, 17, QStringLiteral("login"));
    ASSERT_EQ(logins.size(), 2);
    EXPECT_EQ(logins[1].value("password").toString(), QStringLiteral("WrongPass9"));
    settledShot("wizard_orbrin_late_sign_in_refused");
    closeToasts();

    // The channel goes on: the right password signs in.
    signIn(w, QStringLiteral("admin"));
    EXPECT_EQ(sent(bar, 17, QStringLiteral("login")), 3);
}
