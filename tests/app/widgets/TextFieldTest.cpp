/*
 * Widget tests for the text-entry views: a secure view that stacks a masked and a plain line edit
 * in one rectangle and swaps them on show and hide; plain and secure text fields with their
 * Ctrl-key editing and clipboard behaviour; a filled field that selects its text for keyboard
 * focus reasons only after the focus has been given; and the password row's layout. ChangeCounter
 * serves as both delegates and records which line edit each text change came from, so tests can
 * count reports and tell the two stacked fields apart. Each fixture builds its widgets as children
 * of a TestWindow and shows it before typing into them.
 */
#include "QOVALabel.h"
#include "QOVAPasswordView.h"
#include "QOVASecureTextView.h"
#include "QOVATextField.h"

#include "WidgetTestSupport.h"

#include <QApplication>
#include <QClipboard>
#include <QPushButton>

#include <memory>

namespace {

// Keeps the line edit passed with each callback, one list per delegate interface, so a test reads
// both how many reports came and which field sent each.
struct ChangeCounter : QObject, QOVASecureTextViewDelegate, QOVAPasswordViewDelegate {
    QList<QLineEdit *> secureViewChanges;
    QList<QLineEdit *> passwordViewChanges;
    void secureTextViewTextChange(QOVASecureTextView *, QLineEdit *field) override { secureViewChanges.append(field); }
    void securePasswordViewTextChange(QOVAPasswordView *, QLineEdit *field) override
    {
        passwordViewChanges.append(field);
    }
};

// host is declared before view so that view's initializer can parent the view to host.window;
// member initializers run in declaration order.
struct SecureViewFixture : ::testing::Test {
    TestWindow host;
    QOVASecureTextView *view = new QOVASecureTextView(&host.window);
    ChangeCounter counter;

    SecureViewFixture()
    {
        // With width 200, FieldsLieOnTopOfEachOther expects both inner fields at 2,0 with width
        // 196, that is, inset by 2 pixels on the left and on the right.
        view->setGeometry(20, 20, 200, 24);
        view->setSecureDelegate(&counter);
        host.show();
        host.window.activateWindow();
    }
};

TEST_F(SecureViewFixture, FieldsLieOnTopOfEachOther)
{
    EXPECT_EQ(view->securePwdTextField()->geometry(), QRect(2, 0, 196, 24));
    EXPECT_EQ(view->pwdTextField()->geometry(), QRect(2, 0, 196, 24));
    EXPECT_TRUE(view->pwdTextField()->isHidden());
    EXPECT_EQ(view->securePwdTextField()->echoMode(), QLineEdit::Password);
}

TEST_F(SecureViewFixture, ShowAndHideKeepTheTextAndTheFocus)
{
    // The view is selected before typing, so the key clicks go to a focused masked field.
    view->selectCurrentTextView();
    QTest::keyClicks(view->securePwdTextField(), QStringLiteral("abc"));
    EXPECT_EQ(view->passwordString(), QStringLiteral("abc"));
    EXPECT_TRUE(view->isSelected());

    // Showing the password copies "abc" into the plain field and moves the focus there; switching
    // back copies "abcd" the other way and returns the focus, so neither the text nor the focus is
    // lost in either direction.
    view->setShowPassword(true);
    EXPECT_TRUE(view->pwdTextField()->isVisible());
    EXPECT_EQ(view->pwdTextField()->text(), QStringLiteral("abc"));
    EXPECT_EQ(QApplication::focusWidget(), view->pwdTextField());
    EXPECT_EQ(view->passwordString(), QStringLiteral("abc"));

    QTest::keyClicks(view->pwdTextField(), QStringLiteral("d"));
    EXPECT_EQ(view->passwordString(), QStringLiteral("abcd"));
    view->setShowPassword(false);
    EXPECT_TRUE(view->pwdTextField()->isHidden());
    EXPECT_EQ(view->securePwdTextField()->text(), QStringLiteral("abcd"));
    EXPECT_EQ(QApplication::focusWidget(), view->securePwdTextField());
    EXPECT_EQ(view->passwordString(), QStringLiteral("abcd"));
}

// Counts traced: three typed characters give three reports, all from the masked field; X in the
// plain field is the fourth, from the plain field; Backspace is the fifth.
TEST_F(SecureViewFixture, ReportsEachTypedCharacterOnceAndNothingSetInCode)
{
    view->selectCurrentTextView();
    QTest::keyClicks(view->securePwdTextField(), QStringLiteral("abc"));
    ASSERT_EQ(counter.secureViewChanges.size(), 3);
    EXPECT_EQ(counter.secureViewChanges[0], view->securePwdTextField());

    view->setShowPassword(true);
    QTest::keyClick(view->pwdTextField(), Qt::Key_X);
    ASSERT_EQ(counter.secureViewChanges.size(), 4);
    EXPECT_EQ(counter.secureViewChanges[3], view->pwdTextField());
    QTest::keyClick(view->pwdTextField(), Qt::Key_Backspace);
    EXPECT_EQ(counter.secureViewChanges.size(), 5);

    // Text set in code and the copying done on show and hide add no reports: the count stays at 5.
    view->setPasswordString(QStringLiteral("secret"));
    view->setShowPassword(false);
    EXPECT_EQ(counter.secureViewChanges.size(), 5);
    EXPECT_EQ(view->passwordString(), QStringLiteral("secret"));
}

// secureDelegate() reads null once the ChangeCounter, a QObject, is destroyed, and typing
// afterwards still updates the text.
TEST_F(SecureViewFixture, GoesOnWorkingAfterItsDelegateIsGone)
{
    auto gone = std::make_unique<ChangeCounter>();
    view->setSecureDelegate(gone.get());
    gone.reset();
    EXPECT_EQ(view->secureDelegate(), nullptr);
    view->selectCurrentTextView();
    QTest::keyClicks(view->securePwdTextField(), QStringLiteral("ok"));
    EXPECT_EQ(view->passwordString(), QStringLiteral("ok"));
}

// Ctrl+A selects all, Ctrl+C copies "hello", Ctrl+X empties the field, two Ctrl+V give
// "hellohello", and one Ctrl+Z undoes only the second paste.
TEST(QOVATextFieldEditing, CtrlKeysUndoCutCopyPaste)
{
    TestWindow host;
    auto *field = new QOVATextField(&host.window);
    field->setGeometry(10, 10, 200, 24);
    host.show();
    field->selectCurrentTextView();
    EXPECT_TRUE(field->isSelected());

    QTest::keyClicks(field, QStringLiteral("hello"));
    QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(field, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("hello"));
    QTest::keyClick(field, Qt::Key_X, Qt::ControlModifier);
    EXPECT_EQ(field->text(), QString());
    QTest::keyClick(field, Qt::Key_V, Qt::ControlModifier);
    QTest::keyClick(field, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(field->text(), QStringLiteral("hellohello"));
    QTest::keyClick(field, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(field->text(), QStringLiteral("hello"));

    // After setting a null QString, stringValue() returns an empty string that is not null.
    field->setStringValue(QString());
    EXPECT_FALSE(field->stringValue().isNull());
}

// Copy and cut leave the clipboard at "before" and the text at "secret", so the secure field's
// text never reaches the clipboard.
TEST(QOVATextFieldEditing, SecureFieldKeepsItsTextOffTheClipboard)
{
    TestWindow host;
    auto *field = new QOVASecureTextField(&host.window);
    field->setGeometry(10, 10, 200, 24);
    host.show();
    QGuiApplication::clipboard()->setText(QStringLiteral("before"));
    field->selectCurrentTextView();
    QTest::keyClicks(field, QStringLiteral("secret"));
    QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(field, Qt::Key_C, Qt::ControlModifier);
    QTest::keyClick(field, Qt::Key_X, Qt::ControlModifier);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("before"));
    EXPECT_EQ(field->text(), QStringLiteral("secret"));
}

// The button ahead of the field holds the focus after SetUp, so each setFocus on the field is a
// real focus change with the reason the test gives.
struct FilledFieldFixture : ::testing::Test {
    TestWindow host;
    QPushButton *before = new QPushButton(QStringLiteral("Before"), &host.window);
    QOVATextField *field = new QOVATextField(QStringLiteral("Meeting Room"), &host.window);

    void SetUp() override
    {
        before->setGeometry(10, 10, 80, 24);
        field->setGeometry(10, 40, 200, 24);
        host.show();
        host.window.activateWindow();
        // The focus changes below rely on an active window; the ASSERT ends the test when the
        // window never becomes active.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&host.window));
        before->setFocus(Qt::OtherFocusReason);
    }
    // Gives the field the focus as a key does; says whether its selection
    // changed before the focus was reported to assistive technology, which
    // Qt does only as setFocus() returns.
    bool selectionChangesWithTheFocus(Qt::FocusReason reason)
    {
        // The selection is expected to be posted for later, so it must not fire while setFocus
        // runs and changes stays 0.
        int changes = 0;
        const QMetaObject::Connection watch =
            QObject::connect(field, &QLineEdit::selectionChanged, [&changes] { ++changes; });
        field->setFocus(reason);
        // Disconnecting before returning keeps a later selection change from reaching the lambda
        // after the local counter it holds has gone.
        QObject::disconnect(watch);
        return changes > 0;
    }
};

// Entered by keys, a filled field's text is selected so that typing
// replaces it, but only once its focus has been reported: a screen reader
// that hears of the selection first says "... selected" and takes that for
// the field's announcement.
TEST_F(FilledFieldFixture, KeysSelectTheTextOnceTheFocusIsReported)
{
    // For each key reason: no selection while focusing, the whole text selected once posted events
    // run, and the selection cleared when the focus leaves, so the next reason starts from an
    // unselected field.
    for (Qt::FocusReason reason : {Qt::TabFocusReason, Qt::BacktabFocusReason, Qt::ShortcutFocusReason}) {
        SCOPED_TRACE(reason);
        EXPECT_FALSE(selectionChangesWithTheFocus(reason)) << "the selection is reported before the focus";
        QCoreApplication::sendPostedEvents();
        EXPECT_EQ(field->selectedText(), QStringLiteral("Meeting Room"));
        before->setFocus(Qt::OtherFocusReason);
        EXPECT_FALSE(field->hasSelectedText());
    }
    // Typing after the selection has been made replaces "Meeting Room" with "Lab".
    field->setFocus(Qt::TabFocusReason);
    QCoreApplication::sendPostedEvents();
    QTest::keyClicks(field, QStringLiteral("Lab"));
    EXPECT_EQ(field->text(), QStringLiteral("Lab"));
}

// Typing that comes before the event loop turns (keys queued behind Tab)
// still replaces the text; a click, or leaving the field, selects nothing.
TEST_F(FilledFieldFixture, FirstKeyReplacesAndClickOrLeavingSelectsNothing)
{
    // Keys typed before posted events run still replace the whole text, and the select-all that
    // runs afterwards leaves the typed text unselected.
    field->setFocus(Qt::TabFocusReason);
    QTest::keyClicks(field, QStringLiteral("Lab"));
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(field->text(), QStringLiteral("Lab"));
    EXPECT_FALSE(field->hasSelectedText());

    before->setFocus(Qt::OtherFocusReason);
    field->setFocus(Qt::TabFocusReason);
    // A click at x=5, near the left edge, after a Tab focus cancels the pending select-all and
    // puts the cursor at 0.
    host.click(field, QPoint(5, 12));
    QCoreApplication::sendPostedEvents();
    EXPECT_FALSE(field->hasSelectedText());
    EXPECT_EQ(field->cursorPosition(), 0);

    before->setFocus(Qt::OtherFocusReason);
    field->setFocus(Qt::TabFocusReason);
    // When the focus leaves before posted events run, nothing is selected.
    before->setFocus(Qt::OtherFocusReason);
    QCoreApplication::sendPostedEvents();
    EXPECT_FALSE(field->hasSelectedText());
}

TEST(QOVAPasswordViewRow, LaysOutCaptionAndFieldAndReportsChanges)
{
    TestWindow host;
    auto *row = new QOVAPasswordView(&host.window);
    row->move(10, 10);
    ChangeCounter counter;
    row->setSecureDelegate(&counter);
    host.show();

    // Worked layout: the row is 394 wide, the right-aligned label spans 0 to 178 and the field
    // spans 194 to 394, so the field ends at the row's right edge with a 16-pixel gap after the
    // label. Two keystrokes then give two password-view reports.
    EXPECT_EQ(row->size(), QSize(394, 21));
    EXPECT_EQ(row->passwordLabel()->geometry(), QRect(0, 2, 178, 14));
    EXPECT_EQ(row->passwordLabel()->alignment(), QOVALabel::AlignRight);
    EXPECT_EQ(row->securePwdTextField()->geometry(), QRect(194, 1, 200, 16));
    EXPECT_TRUE(row->pwdTextField()->isHidden());

    row->securePwdTextField()->setFocus();
    QTest::keyClicks(row->securePwdTextField(), QStringLiteral("pw"));
    EXPECT_EQ(counter.passwordViewChanges.size(), 2);
    EXPECT_EQ(row->passwordString(), QStringLiteral("pw"));
}

} // namespace
