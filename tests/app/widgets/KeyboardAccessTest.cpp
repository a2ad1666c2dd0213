// The widget kit with the keyboard alone and as a screen reader reads it:
// every clickable kit widget is reached with Tab, draws its focus, is
// activated with Return and Space and exposes a role, a name and a press
// action; groups pass the focus on with the arrows; dialogs take Escape as
// Cancel and Return as their default (never destructive) button and keep the
// Quit shortcut.

#include "WidgetTestSupport.h"
#include "PostedEvents.h"

#include "CloseTipButton.h"
#include "ITSwitch.h"
#include "QOVAAboutWindow.h"
#include "QOVAAccessibility.h"
#include "QOVAButton.h"
#include "QOVARefreshButton.h"
#include "QOVACollectionViewItem.h"
#include "QOVADialog.h"
#include "QOVAFocus.h"
#include "QOVAImageView.h"
#include "QOVALabel.h"
#include "QOVANotificationWindow.h"
#include "QOVAPageFocus.h"
#include "QOVAPopUpButton.h"
#include "QOVASegmentItem.h"
#include "QOVAWindow.h"
#include "menu/QOVASubTabCell.h"
#include "menu/QOVATabSubViewCellDelegate.h"
#include "camera/QOVACameraControlView.h"
#include "camera/QOVAPresetView.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QAction>
#include <QCoreApplication>
#include <QLineEdit>

#include <functional>
#include <memory>

namespace {

void settle()
{
    // Clicks are reported on the next turn of the event loop.
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
}

QStringList actionsOf(QWidget *widget)
{
    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(widget);
    return iface && iface->actionInterface() ? iface->actionInterface()->actionNames() : QStringList();
}

// Whether Tab, pressed from the window, ever puts the focus on the widget.
bool keyboardCanReach(QWidget *widget)
{
    QWidget *window = widget->window();
    window->activateWindow();
    window->setFocus();
    for (int i = 0; i < 12; ++i) {
        QWidget *focus = QApplication::focusWidget();
        QTest::keyClick(focus ? focus : window, Qt::Key_Tab);
        if (QApplication::focusWidget() == widget)
            return true;
    }
    return false;
}

struct CountingCellDelegate : QOVATabSubViewCellDelegate {
    int *count;
    explicit CountingCellDelegate(int *c) : count(c) {}
    void didSelectedSubViewCell(QOVASubTabCell *) override { ++*count; }
};

struct KitCase {
    const char *what;
    // Makes the widget in parent; every activation adds one to count.
    std::function<QWidget *(QWidget *parent, int *count)> make;
    QAccessible::Role role;
    QString name;
    // Return acts on it; a switch leaves Return to the window's default
    // action.
    bool takesReturn = true;
};

const QList<KitCase> &kitCases()
{
    static const QList<KitCase> cases = {
        {"button",
         [](QWidget *parent, int *count) {
             auto *b = new QOVAButton(parent);
             b->setTextString(QStringLiteral("Save"));
             b->setGeometry(10, 10, 80, 24);
             QObject::connect(b, &QOVAButton::clicked, [count] { ++*count; });
             return b;
         },
         QAccessible::Button, QStringLiteral("Save")},
        {"link",
         [](QWidget *parent, int *count) {
             auto *b = QOVAButton::linkButton(parent, QStringLiteral("Join other network…"), QFont());
             b->setGeometry(10, 10, 160, 20);
             QObject::connect(b, &QOVAButton::clicked, [count] { ++*count; });
             return b;
         },
         QAccessible::Link, QStringLiteral("Join other network…")},
        {"image-only button",
         [](QWidget *parent, int *count) {
             auto *b = new QOVAButton(parent);
             b->setBackgroundColor(Qt::transparent);
             b->setFocusBackdrop(QColor(0x02, 0x77, 0xbd));
             b->setAccessibleName(QStringLiteral("Back to the device list"));
             b->setGeometry(10, 10, 24, 24);
             QObject::connect(b, &QOVAButton::clicked, [count] { ++*count; });
             return b;
         },
         QAccessible::Button, QStringLiteral("Back to the device list")},
        {"navigation segment",
         [](QWidget *parent, int *count) {
             auto *s = new QOVASegmentItem(QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("Firmware Update"),
                                           parent);
             s->setGeometry(10, 0, 80, 56);
             QObject::connect(s, &QOVAButton::clicked, [count] { ++*count; });
             return s;
         },
         QAccessible::PageTab, QStringLiteral("Firmware Update")},
        {"device tile",
         [](QWidget *parent, int *count) {
             auto *tile = new QOVACollectionViewItem(parent);
             tile->setGeometry(10, 10, 180, 150);
             QOVADeviceListItem item;
             item.productId = QStringLiteral("6e17");
             item.productName = QStringLiteral("Halvex");
             item.productDeviceName = QStringLiteral("Room 4");
             tile->updateWithItem(item);
             QObject::connect(tile, &QOVACollectionViewItem::clicked, [count] { ++*count; });
             return tile;
         },
         QAccessible::Button, QStringLiteral("Halvex, Room 4")},
        {"side-menu row",
         [](QWidget *parent, int *count) {
             auto *cell = new QOVASubTabCell(QStringLiteral("Audio"), parent);
             cell->setGeometry(0, 10, 210, 36);
             auto *delegate = new CountingCellDelegate(count);
             cell->setSubViewCelldelegate(delegate);
             QObject::connect(cell, &QObject::destroyed, [delegate] { delete delegate; });
             return cell;
         },
         QAccessible::ListItem, QStringLiteral("Audio")},
        {"camera pad button",
         [](QWidget *parent, int *count) {
             auto *pad = new QOVACameraControlView(parent);
             pad->setGeometry(10, 10, 124, 220);
             struct Counter : QOVACameraControlDelegate {
                 int *count;
                 explicit Counter(int *c) : count(c) {}
                 void cameraControlZoomIn() override {}
                 void cameraControlZoomOut() override {}
                 void cameraControlLeft() override { ++*count; }
                 void cameraControlUp() override {}
                 void cameraControlRight() override {}
                 void cameraControlDown() override {}
             };
             auto *delegate = new Counter(count);
             pad->setDelegate(delegate);
             QObject::connect(pad, &QObject::destroyed, [delegate] { delete delegate; });
             return pad->leftButton();
         },
         QAccessible::Button, QStringLiteral("Pan left")},
        {"preset tile",
         [](QWidget *parent, int *count) {
             auto *panel = new QOVAPresetsView(parent);
             panel->setGeometry(0, 0, 300, 200);
             panel->setCameraPresetEnable(true);
             QOVAPresetTile *tile = panel->tileWithTag(3);
             QObject::connect(tile, &QOVAPresetTile::clicked, [count] { ++*count; });
             return tile;
         },
         QAccessible::RadioButton, QStringLiteral("Preset 3")},
        {"switch",
         [](QWidget *parent, int *count) {
             auto *label = new QOVALabel(parent);
             label->setStringValue(QStringLiteral("Echo cancellation"));
             auto *s = new ITSwitch(parent);
             s->setGeometry(200, 10, 38, 18);
             QOVAAccessibility::setLabel(s, label);
             QObject::connect(s, &ITSwitch::triggered, [count] { ++*count; });
             return s;
         },
         QAccessible::CheckBox, QStringLiteral("Echo cancellation"), false},
        {"refresh button",
         [](QWidget *parent, int *count) {
             auto *b = new QOVARefreshButton(parent);
             b->setGeometry(10, 10, 12, 12);
             b->setAccessibleName(QStringLiteral("Check again"));
             QObject::connect(b, &QAbstractButton::clicked, [count] { ++*count; });
             return b;
         },
         QAccessible::Button, QStringLiteral("Check again")},
        {"close-tip button",
         [](QWidget *parent, int *count) {
             auto *b = new CloseTipButton(parent);
             b->setGeometry(10, 10, 16, 16);
             QObject::connect(b, &QAbstractButton::clicked, [count] { ++*count; });
             return b;
         },
         QAccessible::Button, qtTrId("STRING_CLOSE")},
    };
    return cases;
}

} // namespace

// Tab reaches it, a click does not take the focus from what is being typed,
// the focus shows, Return (but on a switch) and Space activate it, and assistive technology
// finds its role, its name and a press action that does the same.
TEST(KeyboardAccess, EveryClickableKitWidgetTakesTabReturnSpaceAndPress)
{
    for (const KitCase &c : kitCases()) {
        SCOPED_TRACE(c.what);
        TestWindow window(300, 200);
        int count = 0;
        QWidget *widget = c.make(&window.window, &count);
        window.show();

        EXPECT_EQ(widget->focusPolicy(), Qt::TabFocus);
        // Focus, keys, enabled and checked states, press and the events
        // that tell of their changes come from Qt's button.
        EXPECT_TRUE(qobject_cast<QAbstractButton *>(widget)) << "not a QAbstractButton";
        EXPECT_TRUE(keyboardCanReach(widget));
        widget->clearFocus();
        const QImage unfocused = widget->grab().toImage();
        widget->setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(widget->hasFocus());
        QTest::keyClick(widget, Qt::Key_Shift);   // the keyboard is in use
        EXPECT_NE(widget->grab().toImage(), unfocused) << "no focus drawn";

        QTest::keyClick(widget, Qt::Key_Return);
        settle();
        EXPECT_EQ(count, c.takesReturn ? 1 : 0);
        count = 1;
        QTest::keyClick(widget, Qt::Key_Space);
        settle();
        EXPECT_EQ(count, 2);

        QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(widget);
        ASSERT_NE(iface, nullptr);
        EXPECT_EQ(iface->role(), c.role);
        EXPECT_EQ(iface->text(QAccessible::Name), c.name);
        EXPECT_TRUE(iface->state().focusable);
        const QStringList actions = actionsOf(widget);
        const QString press = actions.contains(QAccessibleActionInterface::pressAction())
            ? QAccessibleActionInterface::pressAction()
            : QAccessibleActionInterface::toggleAction();
        ASSERT_TRUE(actions.contains(press)) << actions.join(',').toStdString();
        // No key text that a screen reader would read after the name ("Save
        // push button return").
        for (const QString &binding : iface->actionInterface()->keyBindingsForAction(press))
            EXPECT_TRUE(binding.isEmpty()) << binding.toStdString();
        iface->actionInterface()->doAction(press);
        settle();
        EXPECT_EQ(count, 3);
    }
}

// The focus ring stands out 3:1 from what lies next to it: on the white page,
// on the blue bar, on a filled default button and on a switch that is on. It
// shows while the keyboard is in use.
TEST(KeyboardAccess, FocusRingReachesThreeToOneAgainstTrackAndFill)
{
    const QColor accent(0x02, 0x77, 0xbd);
    for (const QColor &fill : {QColor(Qt::white), accent, QColor(0xfb, 0xfb, 0xfb), QColor(0xe9, 0xf7, 0xfe)})
        EXPECT_GE(QOVAFocus::contrastRatio(QOVAFocus::ringColor({fill}), fill), 3.0) << fill.name().toStdString();

    TestWindow window(100, 60);
    auto *toggle = new ITSwitch(&window.window);
    toggle->setGeometry(10, 10, 38, 18);
    toggle->setTintColor(QColor(0x00, 0x77, 0xbd));
    toggle->setChecked(true);
    window.show();
    QTRY_VERIFY(!toggle->isAnimating());
    // The top of the ring, over the middle of the track, and the track fill
    // below it.
    const auto ringAndTrack = [toggle] {
        const QImage image = toggle->grab().toImage();
        return qMakePair(image.pixelColor(image.width() / 2, int(1 * image.devicePixelRatio())),
                         image.pixelColor(int(8 * image.devicePixelRatio()), image.height() / 2));
    };
    toggle->setFocus(Qt::TabFocusReason);
    // The ring shows while the keyboard is in use, from a key press to the
    // next mouse press, as on the desktop.
    window.click(&window.window, QPoint(90, 50));
    const auto [edge, fill] = ringAndTrack();
    EXPECT_LT(QOVAFocus::contrastRatio(edge, fill), 1.5) << "a ring after a mouse press";
    QTest::keyClick(toggle, Qt::Key_Shift);
    const auto [ring, track] = ringAndTrack();
    EXPECT_GE(QOVAFocus::contrastRatio(ring, track), 3.0) << ring.name().toStdString() << " on "
                                                          << track.name().toStdString();
    EXPECT_GE(QOVAFocus::contrastRatio(ring, Qt::white), 3.0);
}

// A button shown as disabled is passed over by Tab and takes no keys and no
// press; its accessible state says so.
TEST(KeyboardAccess, DisabledButtonIsSkippedAndSilent)
{
    TestWindow window;
    int count = 0;
    auto *button = new QOVAButton(&window.window);
    button->setTextString(QStringLiteral("Update"));
    QObject::connect(button, &QOVAButton::clicked, [&count] { ++count; });
    button->setQovaButtonType(1);
    button->setDisabled(true);
    window.show();
    // Qt's own disabled state: Tab passes it by.
    EXPECT_FALSE(button->isEnabled());
    EXPECT_FALSE(keyboardCanReach(button));
    QTest::keyClick(button, Qt::Key_Return);
    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(button);
    EXPECT_TRUE(iface->state().disabled);
    EXPECT_FALSE(actionsOf(button).contains(QAccessibleActionInterface::pressAction()));
    settle();
    EXPECT_EQ(count, 0);
    button->setDisabled(false);
    EXPECT_TRUE(keyboardCanReach(button));
}

// Arrows move inside a group to the nearest member in their direction:
// tiles in a grid, rows of a list, the two segments of the bar.
TEST(KeyboardAccess, ArrowsMoveInsideAGroup)
{
    TestWindow window(420, 360);
    QList<QOVACollectionViewItem *> tiles;
    for (int i = 0; i < 4; ++i) {
        auto *tile = new QOVACollectionViewItem(&window.window);
        tile->setGeometry(10 + (i % 2) * 200, 10 + (i / 2) * 170, 180, 150);
        tiles << tile;
    }
    auto *other = new QOVAButton(&window.window);
    other->setGeometry(10, 330, 60, 20);
    window.show();

    tiles[0]->setFocus(Qt::TabFocusReason);
    const struct {
        Qt::Key key;
        int expected;
    } walk[] = {{Qt::Key_Right, 1}, {Qt::Key_Down, 3}, {Qt::Key_Left, 2}, {Qt::Key_Up, 0},
                {Qt::Key_Up, 0} /* nothing above: the focus stays */};
    for (const auto &step : walk) {
        QTest::keyClick(QApplication::focusWidget(), step.key);
        EXPECT_EQ(QApplication::focusWidget(), tiles[step.expected]) << step.key;
    }

    TestWindow bar(300, 56);
    auto *first = new QOVASegmentItem(QString(), QString(), QStringLiteral("Device Settings"), &bar.window);
    auto *second = new QOVASegmentItem(QString(), QString(), QStringLiteral("Firmware Update"), &bar.window);
    first->setGeometry(10, 0, 80, 56);
    second->setGeometry(150, 0, 80, 56);
    bar.show();
    first->setFocus(Qt::TabFocusReason);
    QTest::keyClick(first, Qt::Key_Right);
    EXPECT_TRUE(second->hasFocus());
    QTest::keyClick(second, Qt::Key_Left);
    EXPECT_TRUE(first->hasFocus());
}

// What a screen reader reads of the kit's text, pictures, drop-down and the
// update dot.
TEST(KeyboardAccess, LabelsPicturesAndDropDownAreNamedAsRead)
{
    TestWindow window(400, 200);
    auto *title = new QOVALabel(&window.window);
    title->setStringValue(QStringLiteral("Field of view"));
    auto *picture = new QOVAImageView(&window.window);
    auto *portrait = new QOVAImageView(&window.window);
    portrait->setAccessibleName(QStringLiteral("Halvex"));
    auto *popUp = new QOVAPopUpButton(&window.window);
    popUp->addItemsWithTitles({QStringLiteral("Wide"), QStringLiteral("Narrow")});
    popUp->setGeometry(150, 10, 120, 24);
    QOVAAccessibility::setLabel(popUp, title);
    auto *segment = new QOVASegmentItem(QString(), QString(), QStringLiteral("Firmware Update"), &window.window);
    segment->setNotificationText(QStringLiteral("A firmware update is available"));
    window.show();

    QAccessibleInterface *label = QAccessible::queryAccessibleInterface(title);
    EXPECT_EQ(label->role(), QAccessible::StaticText);
    EXPECT_EQ(label->text(QAccessible::Name), QStringLiteral("Field of view"));
    EXPECT_EQ(label->text(QAccessible::Description), QString());
    const auto labelled = label->relations(QAccessible::Labelled);
    ASSERT_EQ(labelled.size(), 1);
    EXPECT_EQ(labelled.first().first->object(), popUp);

    EXPECT_TRUE(QAccessible::queryAccessibleInterface(picture)->state().invisible);
    QAccessibleInterface *named = QAccessible::queryAccessibleInterface(portrait);
    EXPECT_FALSE(named->state().invisible);
    EXPECT_EQ(named->role(), QAccessible::Graphic);

    // Named by its label, never by the value it shows; the label's new
    // text renames it.
    QAccessibleInterface *combo = QAccessible::queryAccessibleInterface(popUp);
    EXPECT_EQ(combo->role(), QAccessible::ComboBox);
    EXPECT_EQ(combo->text(QAccessible::Name), QStringLiteral("Field of view"));
    EXPECT_EQ(combo->text(QAccessible::Value), QStringLiteral("Wide"));
    title->setStringValue(QStringLiteral("Zoom"));
    EXPECT_EQ(combo->text(QAccessible::Name), QStringLiteral("Zoom"));
    // Space, F4 and Alt+Down open the list; Return on the closed list is
    // the window's.
    popUp->setFocus(Qt::TabFocusReason);
    QTest::keyClick(popUp, Qt::Key_Return);
    EXPECT_FALSE(popUp->view()->isVisible());
    for (const auto &[key, modifiers] : {std::pair{Qt::Key_Space, Qt::NoModifier}, std::pair{Qt::Key_F4, Qt::NoModifier},
                                         std::pair{Qt::Key_Down, Qt::AltModifier}}) {
        QTest::keyClick(popUp, key, modifiers);
        EXPECT_TRUE(popUp->view()->isVisible()) << QKeySequence(key | modifiers).toString().toStdString();
        popUp->hidePopup();
    }

    QAccessibleInterface *tab = QAccessible::queryAccessibleInterface(segment);
    EXPECT_EQ(tab->text(QAccessible::Description), QString());
    segment->showNotification(true);
    EXPECT_EQ(tab->text(QAccessible::Description), QStringLiteral("A firmware update is available"));
    segment->selected();
    EXPECT_EQ(tab->text(QAccessible::Description), QString());
    EXPECT_TRUE(tab->state().selected);
}

namespace {

// A dialog on the kit's base: a message, a field, Cancel and a highlighted
// confirming button.
struct TestDialog : QOVAWindow {
    QOVALabel *message = new QOVALabel(this);
    QLineEdit *field = new QLineEdit(this);
    QOVAButton *cancel = new QOVAButton(this);
    QOVAButton *confirm = new QOVAButton(this);
    int cancelled = 0;
    int confirmed = 0;

    explicit TestDialog(const QString &confirmTitle)
        : QOVAWindow(320, 160)
    {
        message->setStringValue(QStringLiteral("Join the network?"));
        message->setGeometry(20, 20, 280, 20);
        field->setGeometry(20, 50, 200, 22);
        cancel->setTextString(qtTrId("STRING_CANCEL"));
        confirm->setTextString(confirmTitle);
        cancel->setGeometry(120, 120, 80, 24);
        confirm->setGeometry(220, 120, 80, 24);
        formatButton(cancel, true, false);
        formatButton(confirm, true, true);
        setButtonRole(cancel, ButtonRole::Reject);
        QObject::connect(cancel, &QOVAButton::clicked, [this] { ++cancelled; });
        QObject::connect(confirm, &QOVAButton::clicked, [this] { ++confirmed; });
    }
};

void key(QWidget *to, Qt::Key k, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QTest::keyClick(to, k, modifiers);
    settle();
}

} // namespace

// A drop-down says the user's choice once, when it is made: not on the way
// through the open list, once for Return in it; an item shown with the list
// closed (a letter typed with Alt that nothing else took) is chosen only by
// Return or by the focus leaving for another control, and Escape takes it
// back; an item the page shows is no choice.
TEST(KeyboardAccess, DropDownSaysTheChoiceOnceWhenItIsMade)
{
    TestWindow window(300, 100);
    auto *popUp = new QOVAPopUpButton(&window.window);
    popUp->addItemsWithTitles({QStringLiteral("Ethernet"), QStringLiteral("None"), QStringLiteral("Wi-Fi")});
    popUp->setGeometry(10, 10, 120, 24);
    auto *next = new QOVAButton(&window.window);
    next->setTextString(QStringLiteral("Next"));
    next->setGeometry(150, 10, 80, 24);
    window.show();
    QList<int> chosen;
    QObject::connect(popUp, &QOVAPopUpButton::chosen, [&](int index) { chosen << index; });
    // A letter typed with Alt, the list closed; each starts a search of its
    // own (an empty search ends the one before, however soon it follows).
    const auto altLetter = [popUp](Qt::Key key) {
        popUp->view()->keyboardSearch(QString());
        QTest::keyClick(popUp, key, Qt::AltModifier);
    };
    popUp->setFocus(Qt::TabFocusReason);

    QTest::keyClick(popUp, Qt::Key_Down);
    ASSERT_TRUE(popUp->view()->isVisible());
    QTest::keyClick(popUp->view(), Qt::Key_Down);
    QTest::keyClick(popUp->view(), Qt::Key_Down);
    EXPECT_TRUE(chosen.isEmpty()) << "chosen on the way through the list";
    QTest::keyClick(popUp->view(), Qt::Key_Return);
    EXPECT_EQ(chosen, QList<int>{2});
    EXPECT_TRUE(popUp->hasFocus());

    // Shown with the list closed: nothing chosen until the focus leaves.
    chosen.clear();
    altLetter(Qt::Key_N);
    ASSERT_EQ(popUp->currentIndex(), 1) << "the test's way to step with the list closed no longer steps";
    EXPECT_TRUE(chosen.isEmpty());
    next->setFocus(Qt::TabFocusReason);
    EXPECT_EQ(chosen, QList<int>{1});

    // Return chooses it; Escape takes it back.
    chosen.clear();
    popUp->setFocus(Qt::TabFocusReason);
    altLetter(Qt::Key_E);
    ASSERT_EQ(popUp->currentIndex(), 0);
    QTest::keyClick(popUp, Qt::Key_Return);
    EXPECT_EQ(chosen, QList<int>{0});
    EXPECT_FALSE(popUp->view()->isVisible());
    chosen.clear();
    altLetter(Qt::Key_W);
    ASSERT_EQ(popUp->currentIndex(), 2);
    QTest::keyClick(popUp, Qt::Key_Escape);
    EXPECT_EQ(popUp->currentIndex(), 0);
    next->setFocus(Qt::TabFocusReason);
    EXPECT_TRUE(chosen.isEmpty()) << "a change taken back was chosen";

    // What the page shows (a value read) is no choice, nor left pending.
    popUp->selectItemAtIndex(1);
    popUp->setFocus(Qt::TabFocusReason);
    next->setFocus(Qt::TabFocusReason);
    EXPECT_TRUE(chosen.isEmpty());
}


// Closed, a drop-down's list stands on its choice, however the last walk
// through it ended: whatever reads the closed list (a screen reader, the
// next walk by keys) finds what the drop-down shows, not the row the keys
// left it on.
TEST(KeyboardAccess, ClosedDropDownListStandsOnTheChoice)
{
    TestWindow window(300, 100);
    auto *popUp = new QOVAPopUpButton(&window.window);
    popUp->addItemsWithTitles({QStringLiteral("None"), QStringLiteral("Lobby"), QStringLiteral("Corporate")});
    popUp->setGeometry(10, 10, 120, 24);
    window.show();
    QAbstractItemView *rows = popUp->view();
    const struct {
        const char *how;
        std::function<void()> close;
    } endings[] = {
        {"Escape in the list", [&] { QTest::keyClick(rows, Qt::Key_Escape); }},
        // Picked, then the page shows its own value again (a join window
        // cancelled puts the connected network back).
        {"a pick the page takes back",
         [&] {
             QTest::keyClick(rows, Qt::Key_Return);
             ASSERT_EQ(popUp->currentIndex(), 2);
             popUp->selectItemAtIndex(0);
         }},
    };
    for (const auto &ending : endings) {
        SCOPED_TRACE(ending.how);
        popUp->selectItemAtIndex(0);
        popUp->setFocus(Qt::TabFocusReason);
        QTest::keyClick(popUp, Qt::Key_Down);
        ASSERT_TRUE(rows->isVisible());
        QTest::keyClick(rows, Qt::Key_Down);
        QTest::keyClick(rows, Qt::Key_Down);
        ASSERT_EQ(rows->currentIndex().data().toString(), QLatin1String("Corporate"));
        ending.close();
        ASSERT_TRUE(testsupport::runPostedEvents());
        ASSERT_FALSE(rows->isVisible());
        EXPECT_EQ(rows->currentIndex().data().toString().toStdString(), "None");
        EXPECT_EQ(rows->selectionModel()->selectedIndexes().value(0).data().toString().toStdString(), "None");
    }
}


// Escape is Cancel; Return is the highlighted button, also from a text
// field, but a button that destroys is never chosen by Return; a focused
// button takes Return for itself. The dialog is read as a dialog named by its
// first text.
TEST(KeyboardAccess, DialogTakesEscapeAsCancelAndReturnAsItsDefault)
{
    TestDialog dialog(QStringLiteral("Join"));
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));

    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(&dialog);
    EXPECT_EQ(iface->role(), QAccessible::Dialog);
    EXPECT_EQ(iface->text(QAccessible::Name), QStringLiteral("Join the network?"));

    dialog.field->setFocus();
    key(dialog.field, Qt::Key_Escape);
    EXPECT_EQ(dialog.cancelled, 1);
    key(dialog.field, Qt::Key_Return);
    EXPECT_EQ(dialog.confirmed, 1);
    dialog.cancel->setFocus(Qt::TabFocusReason);
    key(dialog.cancel, Qt::Key_Return);
    EXPECT_EQ(dialog.cancelled, 2);
    EXPECT_EQ(dialog.confirmed, 1);

    // Disabled, the default is not chosen, nor is Cancel in its place.
    QOVAWindow::formatButton(dialog.confirm, false, true);
    key(dialog.field, Qt::Key_Return);
    EXPECT_EQ(dialog.confirmed, 1);
    EXPECT_EQ(dialog.cancelled, 2);

    // A dialog left with one button takes both keys for it.
    dialog.confirm->hide();
    key(dialog.field, Qt::Key_Return);
    key(dialog.field, Qt::Key_Escape);
    EXPECT_EQ(dialog.cancelled, 4);

    TestDialog reset(QStringLiteral("Reset"));
    QOVADialog::setButtonRole(reset.confirm, QOVADialog::ButtonRole::Destructive);
    reset.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&reset));
    reset.field->setFocus();
    key(reset.field, Qt::Key_Return);
    EXPECT_EQ(reset.confirmed, 0);
    EXPECT_EQ(reset.defaultButton(), nullptr);
}

// The main window's Quit shortcut still works while a dialog has the focus.
TEST(KeyboardAccess, QuitShortcutWorksWhileADialogIsOpen)
{
    TestWindow main;
    auto *quit = new QAction(&main.window);
    quit->setMenuRole(QAction::QuitRole);
    quit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
    main.window.addAction(quit);
    int quits = 0;
    QObject::connect(quit, &QAction::triggered, [&quits] { ++quits; });
    main.show();
    // The main window is active before the dialog opens over it.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&main.window));

    QOVADialog dialog(&main.window);
    auto *field = new QLineEdit(&dialog);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    dialog.activateWindow();
    QTRY_VERIFY2(QApplication::activeWindow() == &dialog, "the dialog never became the active window");
    field->setFocus();
    key(field, Qt::Key_Q, Qt::ControlModifier);
    EXPECT_EQ(quits, 1);
}

// About's Close has the focus when the window opens: Return, Space or
// Escape close it.
TEST(KeyboardAccess, AboutClosesFromTheKeyboard)
{
    for (const Qt::Key k : {Qt::Key_Return, Qt::Key_Space, Qt::Key_Escape}) {
        QOVAAboutWindow about;
        about.open();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&about));
        about.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&about));
        EXPECT_TRUE(about.closeButton()->hasFocus());
        key(QApplication::focusWidget(), k);
        EXPECT_FALSE(about.isVisible()) << k;
    }
}

// A toast is an alert named by its message (the desktop's reader speaks an
// alert as it shows).
TEST(KeyboardAccess, ToastIsReadAsAnAlert)
{
    QPointer<QOVANotificationWindow> toast = QOVANotificationWindow::showNew(false, QStringLiteral("Not saved"));
    ASSERT_TRUE(toast);
    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(toast.data());
    EXPECT_EQ(iface->role(), QAccessible::Notification);
    EXPECT_EQ(iface->text(QAccessible::Name), QStringLiteral("Not saved"));
    EXPECT_EQ(iface->childCount(), 0);
    delete toast.data();
}

// A control held (disabled while its write is in flight) keeps the focus:
// Qt would hand it to the next control in the chain, which a Return would
// then press; held, Return presses nothing, and freed, the control has the
// focus again.
TEST(KeyboardAccess, HeldControlKeepsTheFocusUntilFreed)
{
    TestWindow window;
    int saved = 0, left = 0;
    auto *save = new QOVAButton(&window.window);
    save->setTextString(QStringLiteral("Save"));
    save->setGeometry(10, 10, 80, 24);
    auto *back = new QOVAButton(&window.window);
    back->setTextString(QStringLiteral("Back"));
    back->setGeometry(10, 50, 80, 24);
    QObject::connect(save, &QOVAButton::clicked, [&saved] { ++saved; });
    QObject::connect(back, &QOVAButton::clicked, [&left] { ++left; });
    window.show();
    ASSERT_TRUE(keyboardCanReach(save));

    QOVAPageFocus::setUsable(save, false);
    EXPECT_FALSE(save->isEnabled());
    EXPECT_NE(QApplication::focusWidget(), back);
    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &window.window, Qt::Key_Return);
    settle();
    EXPECT_EQ(left, 0);
    EXPECT_EQ(saved, 0);

    QOVAPageFocus::setUsable(save, true);
    EXPECT_EQ(QApplication::focusWidget(), save);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    settle();
    EXPECT_EQ(saved, 1);
    EXPECT_EQ(left, 0);
}
