// A window that waits for the user while the user is in another program
// (QOVAAccessibility::setWaitingForTheUser) keeps its taking the keys from a
// screen reader alone: the window itself, and whatever else in the
// application watches windows take the keys (an end held until the keys
// come back, what was said away said again there), still have it.

#include "QOVAAccessibility.h"

#include <QApplication>
#include <QEvent>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

class CountingWindow : public QWidget {
public:
    int activations = 0;

protected:
    bool event(QEvent *event) override
    {
        if (event->type() == QEvent::WindowActivate)
            ++activations;
        return QWidget::event(event);
    }
};

// Watches the application for the window's taking the keys, as the
// application's own watchers do.
class ActivationWatcher : public QObject {
public:
    explicit ActivationWatcher(QWidget *window)
        : m_window(window)
    {
        qApp->installEventFilter(this);
    }
    ~ActivationWatcher() override { qApp->removeEventFilter(this); }
    int activations = 0;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_window && event->type() == QEvent::WindowActivate)
            ++activations;
        return false;
    }

private:
    QWidget *m_window;
};

} // namespace

TEST(WaitingWindowFixture, TakingTheKeysReachesTheWindowAndTheApplicationsWatchers)
{
    QOVAAccessibility::install();
    CountingWindow window;
    window.resize(200, 100);
    // Watching from before the window waits, as the application's watchers
    // do (the waiting window's filter goes in front of them).
    ActivationWatcher watcher(&window);
    QOVAAccessibility::setWaitingForTheUser(&window, true);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == &window; }));
    EXPECT_GE(window.activations, 1);
    EXPECT_EQ(watcher.activations, window.activations);
}
