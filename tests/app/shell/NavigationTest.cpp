// The navigation bar on its own: styles, dots, the indicator and dragging.

#include "ShellTestSupport.h"

#include "QOVANavigationView.h"
#include "QOVASegmentItem.h"

#include "QOVAImageView.h"

#include <QTest>

using namespace shelltest;

// Style 2 shows the back button, segments and indicator on the blue background. Style 3 is
// refused: the bar stays at style 2 with the back button still shown. Style 1 hides only the back
// button, and style 0 hides all three and brings back the dark background.
TEST(NavigationView, StylesShowAndHideTogether)
{
    bus();
    QOVANavigationView bar;
    bar.show();
    EXPECT_EQ(bar.size(), QSize(820, 56));
    EXPECT_EQ(bar.backgroundColor(), QColor(0x22, 0x22, 0x22));
    bar.setNavigationStyle(2);
    EXPECT_EQ(bar.backgroundColor(), QColor(0x01, 0x57, 0x9b));
    EXPECT_TRUE(bar.backButton()->isVisible());
    EXPECT_EQ(bar.backButton()->geometry(), QRect(8, 26, 24, 24));
    EXPECT_TRUE(bar.segmentView()->isVisible());
    EXPECT_TRUE(bar.indicateLine()->isVisible());
    bar.setNavigationStyle(3);
    // The query reports 2, so an out-of-range style leaves the last valid one in place.
    EXPECT_EQ(bar.navigationStyle(), 2);
    EXPECT_TRUE(bar.backButton()->isVisible());
    bar.setNavigationStyle(1);
    EXPECT_FALSE(bar.backButton()->isVisible());
    EXPECT_TRUE(bar.segmentView()->isVisible());
    bar.setNavigationStyle(0);
    EXPECT_FALSE(bar.segmentView()->isVisible());
    EXPECT_FALSE(bar.indicateLine()->isVisible());
    EXPECT_FALSE(bar.backButton()->isVisible());
    EXPECT_EQ(bar.backgroundColor(), QColor(0x22, 0x22, 0x22));
}

TEST(NavigationView, DotsAndIndicator)
{
    bus();
    QOVANavigationView bar;
    bar.setNavigationStyle(1);
    bar.show();
    QOVASegmentItem *settings = bar.settingItem();
    QOVASegmentItem *update = bar.updateItem();
    EXPECT_TRUE(settings->isSelected());
    EXPECT_EQ(settings->itemImageView()->imageName(), QStringLiteral("Device_select"));
    EXPECT_EQ(update->itemImageView()->imageName(), QStringLiteral("FirmwareUpdate_unselect"));
    // QRect::right() is left + width - 1, so subtracting it and one more counts only the pixels
    // strictly between the two segments.
    const int gap = update->geometry().left() - settings->geometry().right() - 1;
    EXPECT_EQ(gap, 54);
    // Segment geometry is relative to the segment view, so it is shifted by the view's position
    // into bar coordinates. One pixel of slack allows for halving an odd width.
    const auto centreUnder = [&](QOVASegmentItem *item) {
        const QRect g = item->geometry().translated(bar.segmentView()->pos());
        return std::abs(bar.indicateLine()->geometry().center().x() - g.center().x()) <= 1;
    };
    EXPECT_TRUE(centreUnder(settings));
    EXPECT_EQ(bar.indicateLine()->geometry().size(), QSize(100, 2));
    // bottom() is top + height - 1, so 56 - 3 - 1 puts the line's last row three rows above the
    // bar's 56-pixel bottom edge.
    EXPECT_EQ(bar.indicateLine()->geometry().bottom(), 56 - 3 - 1);

    // Types 2 and -1 match neither of the two segments, so showing and removing them must leave
    // both dots hidden.
    for (int bad : {2, -1}) {
        bar.showNotificationType(bad);
        bar.removeNotificationType(bad);
    }
    EXPECT_FALSE(settings->tipView()->isVisible());
    EXPECT_FALSE(update->tipView()->isVisible());

    // A dot on the selected segment stays; selecting that segment again
    // (already selected) does not hide it.
    bar.showNotificationType(0);
    bar.selectNavigateItem(0);
    EXPECT_TRUE(settings->tipView()->isVisible());
    EXPECT_EQ(settings->tipView()->geometry().topRight(), settings->itemImageView()->geometry().topRight());

    bar.showNotificationType(1);
    // Selecting the update segment clears its own dot but not the settings dot, and the indicator
    // moves under update.
    bar.selectNavigateItem(1);
    EXPECT_FALSE(update->tipView()->isVisible());
    EXPECT_TRUE(settings->tipView()->isVisible());
    EXPECT_TRUE(centreUnder(update));
    // Index 9 matches no segment, so the indicator stays under update.
    bar.selectNavigateItem(9);
    EXPECT_TRUE(centreUnder(update));
    bar.removeNotificationType(0);
    EXPECT_FALSE(settings->tipView()->isVisible());
    shot(&bar, QStringLiteral("navigation_bar"));
    // The focus ring of a segment taken by the keyboard lies on the bar.
    bar.selectNavigateItem(0);
    bar.activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(&bar));
    settings->setFocus(Qt::TabFocusReason);
    QTest::keyClick(settings, Qt::Key_Shift);
    shot(&bar, QStringLiteral("navigation_bar_focus"));
}

TEST(NavigationView, DraggingTheBarMovesTheWindowByThePointersMovement)
{
    QWidget window;
    window.resize(820, 600);
    auto *bar = new QOVANavigationView(&window);
    // Style 0 shows no back button or segments, as the first test checks, so the press lands on
    // the bar itself.
    bar->setNavigationStyle(0);
    window.move(100, 100);
    window.show();
    const QPoint start = window.pos();
    QTest::mousePress(bar, Qt::LeftButton, {}, QPoint(700, 20));
    // The move is built by hand so the left button counts as held. Going from (700, 20) to (740,
    // 50) is a step of (40, 30), which the window's position must match.
    QMouseEvent move(QEvent::MouseMove, QPointF(740, 50), bar->mapToGlobal(QPointF(740, 50)), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(bar, &move);
    EXPECT_EQ(window.pos(), start + QPoint(40, 30));
    QTest::mouseRelease(bar, Qt::LeftButton, {}, QPoint(0, 0));
}

// Where the window system moves windows (X11 with a window manager,
// Wayland), a press on the bar hands the window to it, and the bar moves
// nothing itself.
TEST(NavigationView, DraggingTheBarHandsTheWindowToTheWindowSystem)
{
    QWidget window;
    window.resize(820, 600);
    auto *bar = new QOVANavigationView(&window);
    bar->setNavigationStyle(0);
    window.move(100, 100);
    window.show();
    QList<QWindow *> moved;
    // The hook records each window handed to it and returns true, which should leave the bar
    // moving nothing itself.
    QOVANavigationView::setSystemMove([&](QWindow *w) {
        moved << w;
        return true;
    });
    const QPoint start = window.pos();
    QTest::mousePress(bar, Qt::LeftButton, {}, QPoint(700, 20));
    QMouseEvent move(QEvent::MouseMove, QPointF(740, 50), bar->mapToGlobal(QPointF(740, 50)), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(bar, &move);
    QTest::mouseRelease(bar, Qt::LeftButton, {}, QPoint(0, 0));
    // The hook is set on the class, so it is cleared before the checks to keep later tests on the
    // bar's own movement.
    QOVANavigationView::setSystemMove(nullptr);
    // Exactly one hand-off, of the top-level window's handle, is expected for the whole press,
    // move and release.
    EXPECT_EQ(moved, QList<QWindow *>{window.windowHandle()});
    EXPECT_EQ(window.pos(), start);
}
