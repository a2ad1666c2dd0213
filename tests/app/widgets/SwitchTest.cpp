/*
 * Tests the ITSwitch widget through a fixture that puts a tinted 38x18 switch in a TestWindow and
 * spies on its triggered and checkedChanged signals. Each test drives the switch by clicks, drags,
 * keys, enabled changes or the accessibility interfaces. It then checks the checked state, how
 * often triggered fired, and the settled knob rect, colors and opacity. Checks of drawn geometry
 * come after settle, because a flip may still be sliding.
 */
#include "ITSwitch.h"
#include "QOVAColor.h"

#include "WidgetTestSupport.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QSignalSpy>

#include <functional>

namespace {

struct SwitchFixture : ::testing::Test {
    TestWindow host;
    // The window is the parent. The spies are declared after control, and members are built in
    // declaration order, so they always watch a switch that already exists.
    ITSwitch *control = new ITSwitch(&host.window);
    QSignalSpy actions{control, &ITSwitch::triggered};
    QSignalSpy changes{control, &ITSwitch::checkedChanged};

    SwitchFixture()
    {
        // At this size the settled knob is 12x12 at y 3, which is (18 - 12) / 2. It sits at x 1
        // when off and at x 25, which is 38 - 12 - 1, when on.
        control->setGeometry(20, 20, 38, 18);
        control->setTintColor(colorWithString("0077bd", 1.0));
        host.show();
    }
    // QTRY_VERIFY polls until the animation ends and fails the test if it never does within the
    // timeout.
    void settle() { QTRY_VERIFY(!control->isAnimating()); }
    void drag(QPoint from, QPoint to)
    {
        host.press(control, from);
        // The midpoint step sends a move event between the press and the end point, so the drag
        // arrives as more than one jump.
        host.move(control, QPoint((from.x() + to.x()) / 2, from.y()));
        host.move(control, to);
        host.release(control, to);
    }
};

TEST_F(SwitchFixture, ClickFlipsAndSendsOnce)
{
    host.click(control, QPoint(5, 9));
    EXPECT_TRUE(control->checked());
    EXPECT_EQ(actions.count(), 1);
    EXPECT_EQ(actions.at(0).at(0).value<ITSwitch *>(), control);
    settle();
    EXPECT_EQ(control->currentKnobRect(), QRectF(25, 3, 12, 12));
    EXPECT_EQ(control->currentTrackColor(), colorWithString("0077bd", 1.0));
    EXPECT_EQ(control->currentKnobInsideColor(), QColor(Qt::white));

    host.click(control, QPoint(30, 9));
    EXPECT_FALSE(control->checked());
    EXPECT_EQ(actions.count(), 2);
    settle();
    EXPECT_EQ(control->currentKnobRect(), QRectF(1, 3, 12, 12));
    // When off, the track is fully transparent and the knob inside turns grey instead of white.
    EXPECT_EQ(control->currentTrackColor().alpha(), 0);
    EXPECT_EQ(control->currentKnobInsideColor(), colorWithString("666668", 1.0));
}

TEST_F(SwitchFixture, DragDecidesByTheHalfTheReleaseIsOn)
{
    // Each case gives the state before the drag, the release x, the expected checked state and the
    // expected number of triggered signals.
    struct Case {
        bool start;
        int endX;
        bool result;
        int sent;
    } const cases[] = {
        {false, 30, true, 1},   // dragged to the other side
        {false, 19, true, 1},   // exactly half the width counts as on
        {false, 18, false, 0},  // stays on the side of the current state
        {true, 25, true, 0},
        {true, 2, false, 1},
        {false, 80, true, 1},   // far outside the control on the right
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.start << " -> x " << c.endX);
        // setChecked sends no action, and the spy is cleared, so each count covers only that
        // case's drag.
        control->setChecked(c.start);
        actions.clear();
        // The press starts on the knob: x 6 when off, x 30 when on.
        drag(QPoint(c.start ? 30 : 6, 9), QPoint(c.endX, 9));
        EXPECT_EQ(control->checked(), c.result);
        EXPECT_EQ(actions.count(), c.sent);
        // Drag state is cleared on release, whatever the outcome.
        EXPECT_FALSE(control->hasDragged());
    }
}

TEST_F(SwitchFixture, KnobFollowsTheDragBeforeRelease)
{
    host.press(control, QPoint(5, 9));
    host.move(control, QPoint(30, 9));
    EXPECT_TRUE(control->hasDragged());
    EXPECT_TRUE(control->isDraggingTowardsOn());
    settle();
    // The pointer is at 30, but the knob stops at its on position, 25.
    EXPECT_EQ(control->currentKnobRect().x(), 25);
    EXPECT_FALSE(control->checked());  // nothing decided until release
    EXPECT_EQ(actions.count(), 0);
    host.release(control, QPoint(30, 9));
    EXPECT_TRUE(control->checked());
}

TEST_F(SwitchFixture, SetCheckedNeverSendsTheAction)
{
    control->setChecked(true);
    // The repeated call is the duplicate, so three calls give two changes.
    control->setChecked(true);
    control->setChecked(false);
    EXPECT_EQ(actions.count(), 0);
    EXPECT_EQ(changes.count(), 2);  // only real changes reach what the state is bound to
}

// Space alone flips a switch with the focus: an arrow (meant to move, or a
// reader's review key) and Return (the window's default action) never do.
TEST_F(SwitchFixture, OnlySpaceFlips)
{
    control->setFocus(Qt::TabFocusReason);
    // In the first pass the switch is off and stays off under the other keys, then Space turns it
    // on. The second pass shows the same keys don't turn it back off.
    for (bool on : {false, true}) {
        for (int key : {Qt::Key_Left, Qt::Key_Right, Qt::Key_Up, Qt::Key_Down, Qt::Key_Return, Qt::Key_Enter})
            QTest::keyClick(control, Qt::Key(key));
        EXPECT_EQ(control->checked(), on);
        EXPECT_EQ(actions.count(), on ? 1 : 0);
        if (!on)
            QTest::keyClick(control, Qt::Key_Space);
    }
    QTest::keyClick(control, Qt::Key_Space);
    EXPECT_FALSE(control->checked());
    EXPECT_EQ(actions.count(), 2);
}

TEST_F(SwitchFixture, DisabledSwitchIsHalfOpaqueWithTheDisabledFillAndInert)
{
    control->setChecked(true);
    control->setEnabled(false);
    settle();
    EXPECT_DOUBLE_EQ(control->currentOpacity(), 0.5);
    // Although checked, the disabled track uses the disabled background fill, not the tint.
    EXPECT_EQ(control->currentTrackColor(), QColor(0, 0, 0, 51));

    // Click, drag, arrow and Space are each ignored while disabled.
    host.click(control, QPoint(30, 9));
    drag(QPoint(30, 9), QPoint(2, 9));
    QTest::keyClick(control, Qt::Key_Left);
    QTest::keyClick(control, Qt::Key_Space);
    EXPECT_TRUE(control->checked());
    EXPECT_EQ(actions.count(), 0);

    control->setEnabled(true);
    settle();
    EXPECT_DOUBLE_EQ(control->currentOpacity(), 1.0);
    EXPECT_EQ(control->currentTrackColor(), colorWithString("0077bd", 1.0));
}

TEST_F(SwitchFixture, WithoutReceiversAClickStillFlips)
{
    // Nothing is connected to this switch's signals. It lives on the stack, so it is destroyed
    // before the window and leaves its parent first.
    ITSwitch lone(&host.window);
    lone.setGeometry(100, 100, 38, 18);
    lone.show();
    host.click(&lone, QPoint(5, 9));
    EXPECT_TRUE(lone.checked());
}

TEST_F(SwitchFixture, AccessibleAsACheckBox)
{
    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(control);
    ASSERT_NE(iface, nullptr);
    EXPECT_EQ(iface->role(), QAccessible::CheckBox);
    EXPECT_TRUE(iface->state().checkable);
    EXPECT_FALSE(iface->state().checked);

    QAccessibleValueInterface *value = iface->valueInterface();
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(value->currentValue().toInt(), 0);
    // Setting the value acts like a user flip: it checks the switch and sends triggered.
    value->setCurrentValue(1);
    EXPECT_TRUE(control->checked());
    EXPECT_EQ(actions.count(), 1);
    value->setCurrentValue(1);  // no change, no action
    EXPECT_EQ(actions.count(), 1);

    QAccessibleActionInterface *act = iface->actionInterface();
    ASSERT_NE(act, nullptr);
    EXPECT_TRUE(act->actionNames().contains(QAccessibleActionInterface::pressAction()));
    // The press action toggles the switch back off and also sends triggered.
    act->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_FALSE(control->checked());
    EXPECT_EQ(actions.count(), 2);
    EXPECT_EQ(value->currentValue().toInt(), 0);
}

// A value read from the device is drawn in its place at once, and a switch
// held (disabled) while its page reads again keeps its look without a fade;
// only the user's own flip slides.
TEST_F(SwitchFixture, OnlyTheUsersFlipAnimates)
{
    struct Case {
        const char *what;
        std::function<void()> act;
        bool animates;
    } const cases[] = {
        {"a read turns it on", [&] { control->setChecked(true); }, false},
        {"a read turns it off", [&] { control->setChecked(false); }, false},
        {"held for a read", [&] { control->setEnabled(false); }, false},
        {"freed by the read", [&] { control->setEnabled(true); }, false},
        {"the user clicks", [&] { host.click(control, QPoint(5, 9)); }, true},
        {"the user presses Space", [&] {
             control->setFocus(Qt::TabFocusReason);
             QTest::keyClick(control, Qt::Key_Space);
         }, true},
        {"a read while the knob slides", [&] {
             host.click(control, QPoint(5, 9));
             control->setChecked(false);
         }, false},
    };
    // Cases run in order on one control, so each starts from the state the previous one left. For
    // example, the click after "freed by the read" turns an enabled, off switch on.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        c.act();
        EXPECT_EQ(control->isAnimating(), c.animates);
        if (!c.animates) {
            // For cases that don't animate, the knob must already sit at its settled spot, 25 when
            // on and 1 when off.
            const double knobX = control->checked() ? 25 : 1;
            EXPECT_EQ(control->currentKnobRect(), QRectF(knobX, 3, 12, 12));
            EXPECT_DOUBLE_EQ(control->currentOpacity(), control->isEnabled() ? 1.0 : 0.5);
        }
        // Any slide finishes here, before the next case acts.
        settle();
    }
}

TEST(ITSwitchLook, DefaultsBeforeAnythingIsSet)
{
    ITSwitch control;
    QColor tint;
    tint.setRgbF(0.27f, 0.86f, 0.36f, 1.0f);
    EXPECT_EQ(control.tintColor(), tint);
    EXPECT_EQ(control.disabledBorderColor(), QColor(0, 0, 0, 128));
    EXPECT_EQ(control.disabledBackgroundColor(), QColor(0, 0, 0, 51));
    // The default size matches the fixture's geometry, so the knob positions above also hold for
    // an untouched switch.
    EXPECT_EQ(control.size(), QSize(38, 18));
    // With tab-only focus, the key tests give focus with Qt::TabFocusReason before pressing keys.
    EXPECT_EQ(control.focusPolicy(), Qt::TabFocus);
}

} // namespace
