// The user's keys pass a screen reader one at a time: each is asked about
// once the application has handled the one before it, each answer is its
// own key's, a key the screen reader takes stays with it, an unanswered key
// goes on by its deadline, and nothing is held while no screen reader
// listens.

#include "QOVAAtspiKeys.h"

#include <QEventLoop>
#include <QKeyEvent>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <QtTest/qtestspontaneevent.h>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

using Answer = QOVAAtspiKeys::Answer;
using std::chrono::milliseconds;

// Runs the event loop until `done` holds (false should it not within a
// bound that only ends a hung test).
bool runUntil(const std::function<bool()> &done)
{
    QEventLoop loop;
    QTimer check;
    QObject::connect(&check, &QTimer::timeout, &loop, [&] {
        if (done())
            loop.quit();
    });
    check.start(5);
    QTimer::singleShot(10000, &loop, &QEventLoop::quit);
    if (!done())
        loop.exec();
    return done();
}

struct Asked {
    int key = 0;
    QEvent::Type type = QEvent::None;
    milliseconds wait{0};
    std::function<void(Answer)> answer;
};

// A window that keeps the keys it is given, and how many keys had been
// asked about when each reached it.
class KeyWindow : public QWindow {
public:
    struct Got {
        int key;
        QEvent::Type type;
        bool fromTheUser;
        size_t askedBefore;
    };
    std::vector<Got> got;
    const std::vector<Asked> *asked = nullptr;
    // How many keys had been asked about when the work a key set going
    // (a window it opened being drawn, say) ran.
    std::vector<size_t> askedBeforeItsWork;

protected:
    bool event(QEvent *event) override
    {
        if (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease) {
            got.push_back({static_cast<QKeyEvent *>(event)->key(), event->type(), QOVAAtspiKeys::fromTheUser(event),
                asked->size()});
            QTimer::singleShot(0, this, [this] { askedBeforeItsWork.push_back(asked->size()); });
        }
        return QWindow::event(event);
    }
};

class AtspiKeysTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        window.asked = &asked;
    }

    // The window system giving the window a key.
    bool give(QEvent::Type type, int key, QObject *to = nullptr)
    {
        QKeyEvent event(type, key, Qt::NoModifier, QString());
        QSpontaneKeyEvent::setSpontaneous(&event);
        return keys.take(to ? to : &window, &event);
    }

    std::vector<int> keysGot() const
    {
        std::vector<int> out;
        for (const KeyWindow::Got &got : window.got)
            out.push_back(got.key);
        return out;
    }

    std::vector<Asked> asked;
    bool listening = true;
    QOVAAtspiKeys keys{[this](const QKeyEvent &key, milliseconds wait,
                           std::function<void(Answer)> answer) {
                           asked.push_back({key.key(), key.type(), wait, std::move(answer)});
                       },
        [this] { return listening; }};
    KeyWindow window;
};

TEST_F(AtspiKeysTest, AKeyIsAskedAboutOnlyOnceTheOneBeforeItWasHandled)
{
    ASSERT_TRUE(give(QEvent::KeyPress, Qt::Key_Return));
    ASSERT_TRUE(give(QEvent::KeyRelease, Qt::Key_Return));
    EXPECT_TRUE(asked.empty()) << "asked while the application was busy";
    ASSERT_TRUE(runUntil([&] { return !asked.empty(); }));
    ASSERT_EQ(asked.size(), 1u) << "the release waits for the press";
    EXPECT_EQ(asked[0].type, QEvent::KeyPress);
    EXPECT_GT(asked[0].wait, milliseconds::zero());
    EXPECT_LE(asked[0].wait, QOVAAtspiKeys::kPatience);
    EXPECT_TRUE(window.got.empty()) << "nothing reaches the window before its answer";

    asked[0].answer(Answer::NotTaken);
    ASSERT_TRUE(runUntil([&] { return asked.size() == 2; }));
    ASSERT_EQ(window.got.size(), 1u);
    EXPECT_EQ(window.got[0].type, QEvent::KeyPress);
    EXPECT_EQ(window.got[0].askedBefore, 1u) << "the release was asked about while the press was still unhandled";
    ASSERT_EQ(window.askedBeforeItsWork.size(), 1u);
    EXPECT_EQ(window.askedBeforeItsWork[0], 1u) << "the release was asked about before the press's work ran";
    EXPECT_TRUE(window.got[0].fromTheUser);
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[1].type, QEvent::KeyRelease);

    asked[1].answer(Answer::NotTaken);
    ASSERT_TRUE(runUntil([&] { return window.got.size() == 2; }));
    EXPECT_EQ(window.got[1].type, QEvent::KeyRelease);
}

TEST_F(AtspiKeysTest, EachAnswerIsItsOwnKeys)
{
    for (int key : {Qt::Key_A, Qt::Key_B, Qt::Key_C, Qt::Key_D})
        give(QEvent::KeyPress, key);
    ASSERT_TRUE(runUntil([&] { return !asked.empty(); }));
    // The screen reader takes A for itself; B goes on; C is not answered in
    // time; an answer given again, or late, moves nothing.
    const std::vector<Answer> answers{Answer::Taken, Answer::NotTaken, Answer::None, Answer::NotTaken};
    for (size_t i = 0; i < answers.size(); ++i) {
        ASSERT_EQ(asked.size(), i + 1);
        EXPECT_EQ(asked[i].key, Qt::Key_A + int(i));
        asked[i].answer(answers[i]);
        if (i > 0)
            asked[i - 1].answer(Answer::Taken);
        if (i + 1 < answers.size())
            ASSERT_TRUE(runUntil([&] { return asked.size() == i + 2; }));
        else
            ASSERT_TRUE(runUntil([&] { return window.got.size() == 3; }));
    }
    EXPECT_EQ(keysGot(), (std::vector<int>{Qt::Key_B, Qt::Key_C, Qt::Key_D}));
}

TEST_F(AtspiKeysTest, AKeyPastItsDeadlineIsOnlyToldAndGoesOnInOrder)
{
    give(QEvent::KeyPress, Qt::Key_Tab);
    give(QEvent::KeyPress, Qt::Key_Up);
    ASSERT_TRUE(runUntil([&] { return !asked.empty(); }));
    // Both keys wait past their time.
    QTest::qWait(int(QOVAAtspiKeys::kPatience.count()) + 50);
    asked[0].answer(Answer::None);
    ASSERT_TRUE(runUntil([&] { return asked.size() == 2; }));
    EXPECT_EQ(asked[1].wait, milliseconds::zero()) << "a key that waited its full time is not waited on again";
    asked[1].answer(Answer::None);
    ASSERT_TRUE(runUntil([&] { return window.got.size() == 2; }));
    EXPECT_EQ(keysGot(), (std::vector<int>{Qt::Key_Tab, Qt::Key_Up}));
}

TEST_F(AtspiKeysTest, AnApplicationThatNeverRestsHasItsKeyToldByItsDeadline)
{
    QTimer busy;
    busy.start(0);
    give(QEvent::KeyPress, Qt::Key_A);
    ASSERT_TRUE(runUntil([&] { return !asked.empty(); }));
    EXPECT_LT(asked[0].wait, QOVAAtspiKeys::kPatience);
}

TEST_F(AtspiKeysTest, WithoutAScreenReaderKeysGoStraightOnButNeverPastHeldOnes)
{
    listening = false;
    EXPECT_FALSE(give(QEvent::KeyPress, Qt::Key_A));
    EXPECT_TRUE(asked.empty());

    listening = true;
    EXPECT_TRUE(give(QEvent::KeyPress, Qt::Key_B));
    listening = false;
    EXPECT_TRUE(give(QEvent::KeyPress, Qt::Key_C)) << "C would reach the window before B";

    // Not the window system's: the application's own events, and events for
    // a control rather than its window, pass.
    QKeyEvent own(QEvent::KeyPress, Qt::Key_D, Qt::NoModifier);
    EXPECT_FALSE(keys.take(&window, &own));
    QObject control;
    EXPECT_FALSE(give(QEvent::KeyPress, Qt::Key_E, &control));
}

TEST_F(AtspiKeysTest, AKeyWhoseWindowWentIsDroppedAndTheNextGoesOn)
{
    auto *gone = new KeyWindow;
    gone->asked = &asked;
    give(QEvent::KeyPress, Qt::Key_Escape, gone);
    give(QEvent::KeyPress, Qt::Key_Tab);
    delete gone;
    ASSERT_TRUE(runUntil([&] { return !asked.empty(); }));
    asked[0].answer(Answer::NotTaken);
    ASSERT_TRUE(runUntil([&] { return asked.size() == 2; }));
    asked[1].answer(Answer::NotTaken);
    ASSERT_TRUE(runUntil([&] { return !window.got.empty(); }));
    EXPECT_EQ(keysGot(), std::vector<int>{Qt::Key_Tab});
}

} // namespace
