// The set-up password page: the Confirm rule, the mismatch toast, Return and
// Tab only while the page is in front, and the simple-password box.

#include "SetupTestSupport.h"

#include "QOVAHalvexPasswordView.h"

#include "QOVALabel.h"
#include "QOVASecureTextView.h"
#include "QOVATextField.h"

#include <QCheckBox>

using namespace setuptest;

namespace {

// Records each password-page delegate call: a change as old>new, a running count of status
// requests, and each simple-password value sent, in order.
struct PasswordRecorder : QOVAHalvexPasswordViewDelegate {
    QStringList changes;
    int statusAsked = 0;
    QList<bool> simple;
    void modifyOldPassword(const QString &oldPassword, const QString &newPassword) override
    {
        changes << oldPassword + QLatin1Char('>') + newPassword;
    }
    void getSimplePasswordStatus() override { ++statusAsked; }
    void enableSimplePassword(bool enable) override { simple << enable; }
};

class PasswordPageTest : public ::testing::Test {
protected:
    // The delegate is set before the host is shown, so a status request made when the page appears
    // is recorded. The first test expects exactly one.
    void SetUp() override
    {
        page = new QOVAHalvexPasswordView(&host);
        page->setDelegate(&wizard);
        host.showAndActivate();
    }
    // Toasts are closed after every test so that one test's mismatch toast cannot appear in the
    // next test's toasts() list.
    void TearDown() override { closeToasts(); }
    // Replaces a field's content in three steps: select everything, delete the selection with
    // Backspace, then type. The result is exactly text, whatever the field held before.
    void type(QOVASecureTextView *field, const QString &text)
    {
        field->securePwdTextField()->selectAll();
        QTest::keyClick(field->securePwdTextField(), Qt::Key_Backspace);
        QTest::keyClicks(field->securePwdTextField(), text);
    }
    void fill(const QString &current, const QString &change, const QString &confirm)
    {
        type(page->currentTextField(), current);
        type(page->changeTextField(), change);
        type(page->confirmTextField(), confirm);
    }
    // Return goes to whichever widget holds focus, as a user's key press would, and that widget
    // need not be one of this page's fields.
    void pressReturn() { QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return); }

    PageHost host;
    QOVAHalvexPasswordView *page = nullptr;
    PasswordRecorder wizard;
};

} // namespace

TEST_F(PasswordPageTest, ConfirmNeedsAllThreeFieldsAndSendsCurrentAndConfirmed)
{
    // Showing the page asked once for the simple-password status, and the current-password field
    // starts selected.
    EXPECT_EQ(wizard.statusAsked, 1);
    EXPECT_TRUE(page->currentTextField()->isSelected());
    EXPECT_TRUE(page->confirmButton()->disabled());
    // With Confirm empty, the button stays disabled, and Return sends no change and shows no
    // mismatch toast.
    fill(QStringLiteral("admin"), QStringLiteral("N3w"), QString());
    EXPECT_TRUE(page->confirmButton()->disabled());
    pressReturn();
    EXPECT_TRUE(wizard.changes.isEmpty());
    EXPECT_TRUE(toasts().isEmpty());

    type(page->confirmTextField(), QStringLiteral("N3w"));
    EXPECT_FALSE(page->confirmButton()->disabled());
    saveShot(&host, QStringLiteral("setup_password"));
    // The button and Return each send the current password with the confirmed one, which gives two
    // identical entries.
    click(page->confirmButton());
    pressReturn();
    EXPECT_EQ(wizard.changes, QStringList({"admin>N3w", "admin>N3w"}));

    // Once the change went through nothing of it stays in the page.
    page->clearPasswords();
    for (QOVASecureTextView *field : {page->currentTextField(), page->changeTextField(), page->confirmTextField()})
        EXPECT_TRUE(field->passwordString().isEmpty());
    EXPECT_TRUE(page->confirmButton()->disabled());
}

TEST_F(PasswordPageTest, DifferentNewAndConfirmedPasswordsShowTheToastAndSendNothing)
{
    // abc and abC differ only in case, so the comparison of new and confirmed passwords is
    // case-sensitive.
    fill(QStringLiteral("admin"), QStringLiteral("abc"), QStringLiteral("abC"));
    click(page->confirmButton());
    ASSERT_EQ(toasts().size(), 1);
    EXPECT_FALSE(toasts().first().success);
    EXPECT_EQ(toasts().first().text, qtTrId("NOTIFICATION_TIP_CONFIRM_PWD_ERROR"));
    closeToasts();
    // The host is made active again and waited for, so the Return below reaches the page's field.
    host.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&host));
    page->confirmTextField()->selectCurrentTextView();
    pressReturn();
    // After closing, toasts() holds one toast again, so this Return re-ran the mismatch check and
    // showed a new toast. The confirm field keeps abC for the user to correct.
    EXPECT_EQ(toasts().size(), 1);
    EXPECT_TRUE(wizard.changes.isEmpty());
    EXPECT_EQ(page->confirmTextField()->passwordString(), QStringLiteral("abC"));
}

TEST_F(PasswordPageTest, ReturnAndTabDoNothingWhileThePageIsHiddenOrCovered)
{
    fill(QStringLiteral("admin"), QStringLiteral("abc"), QStringLiteral("abc"));
    // A later page stacked on top of it, as the wizard does.
    auto *later = new QWidget(&host);
    // The covering widget fills the page's whole 820 x 544 area, as a later wizard page would.
    later->setGeometry(0, 0, 820, 544);
    later->show();
    page->confirmTextField()->selectCurrentTextView();
    // Return in the covered page's confirm field sends nothing, even though all three fields
    // match.
    pressReturn();
    // And hidden, with the keyboard elsewhere.
    page->hide();
    auto *field = new QOVATextField(later);
    field->show();
    field->setFocus();
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_TRUE(wizard.changes.isEmpty());

    // Once the cover is removed and the page is shown again, the same Return sends exactly one
    // change. This shows that the two earlier presses were silenced only by the covering and
    // hiding.
    delete later;
    page->show();
    page->confirmTextField()->selectCurrentTextView();
    pressReturn();
    EXPECT_EQ(wizard.changes, QStringList({"admin>abc"}));
}

TEST_F(PasswordPageTest, TabGoesThroughTheThreeFieldsAndOnToTheBox)
{
    const auto tab = [] { QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab); };
    ASSERT_TRUE(page->currentTextField()->isSelected());
    tab();
    EXPECT_TRUE(page->changeTextField()->isSelected());
    tab();
    EXPECT_TRUE(page->confirmTextField()->isSelected());
    tab();
    // After the third field, focus leaves the secure fields for the simple-password check box.
    EXPECT_EQ(QApplication::focusWidget(), page->simpleButton());
}

TEST_F(PasswordPageTest, SimplePasswordBoxFollowsTheUserAndTheDevice)
{
    // The tip shows while the box is unticked and hides while it is ticked. Each user click sends
    // the new state, so the two clicks record true then false.
    EXPECT_TRUE(page->tipLabel()->isVisible());
    click(page->simpleButton());
    EXPECT_FALSE(page->tipLabel()->isVisible());
    click(page->simpleButton());
    EXPECT_TRUE(page->tipLabel()->isVisible());
    EXPECT_EQ(wizard.simple, QList<bool>({true, false}));

    // The device's answer sets both the box and the tip.
    page->updateOOBSimplePasswordStatus(true);
    EXPECT_TRUE(page->simpleButton()->isChecked());
    EXPECT_FALSE(page->tipLabel()->isVisible());
    page->updateOOBSimplePasswordStatus(false);
    EXPECT_FALSE(page->simpleButton()->isChecked());
    EXPECT_TRUE(page->tipLabel()->isVisible());
    EXPECT_EQ(wizard.simple.size(), 2);   // the device's answer is not sent back
}
