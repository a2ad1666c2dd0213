// Tab as a keyboard user meets it, on the real application with simulated
// devices: the side menu is one Tab stop worked with the arrows, letters,
// Return, Right and Left, and on every page of each family, the device list,
// the firmware page, the set-up's Wi-Fi step and every dialog a page opens
// Tab goes through the controls in the order they stand on screen (top to
// bottom, left to right along a row).

#include "accessibility/KeyboardSupport.h"
#include "setup/wizard/SetupWizardTestSupport.h"

#include "device/QOVADevicePageFactory.h"
#include "menu/QOVASubTabCell.h"
#include "menu/QOVATabCell.h"
#include "network/QOVAWiFISettingsView.h"
#include "settings/QOVAOrbrinGeneralView.h"
#include "QOVAButton.h"
#include "QOVADialog.h"
#include "QOVANavigationView.h"
#include "QOVAPopUpButton.h"
#include "QOVASegmentItem.h"

#include <QPointer>
#include <QAbstractScrollArea>
#include <QDialog>
#include <QMessageBox>
#include <QSet>
#include <QTimer>

#include <algorithm>

using namespace wizardtest;
using keyboard::describe;
using keyboard::press;
using keyboard::tabTo;

namespace {

QRect placeIn(const QWidget *w, const QWidget *frame)
{
    return QRect(w->mapTo(frame, QPoint(0, 0)), w->size());
}

// Where a step of Tab from a to b goes against the screen: up to a row
// above, or to the left along the same row (a row as the application reads
// one: QOVATabOrder::sameRow).
QString wrongStep(const QWidget *a, const QWidget *b, const QWidget *frame)
{
    const QRect ra = placeIn(a, frame);
    const QRect rb = placeIn(b, frame);
    if (QOVATabOrder::sameRow(ra, rb)) {
        if (rb.left() < ra.left())
            return QStringLiteral("goes left from ") + describe(a) + QStringLiteral(" to ") + describe(b);
        return QString();
    }
    if (rb.center().y() < ra.center().y())
        return QStringLiteral("goes up from ") + describe(a) + QStringLiteral(" to ") + describe(b);
    return QString();
}

// The controls of frame a keyboard user stops at, in the order they stand
// on screen: top to bottom, left to right along a row (a row as the
// application reads one: QOVATabOrder::sameRow). A form that scrolls counts
// where its area is, its own controls in their order inside it, whatever
// part of it is scrolled into view.
QList<QWidget *> screenOrder(QWidget *frame)
{
    struct Item {
        QList<QWidget *> widgets;
        QRect rect;
    };
    std::vector<Item> items;
    QList<QAbstractScrollArea *> forms;
    for (QWidget *w : keyboard::tabControls(frame->window())) {
        if (!frame->isAncestorOf(w))
            continue;
        // The outermost scrolling form around it inside frame.
        QAbstractScrollArea *form = nullptr;
        for (QWidget *p = w->parentWidget(); p && p != frame; p = p->parentWidget()) {
            if (auto *area = qobject_cast<QAbstractScrollArea *>(p); area && area->viewport()->isAncestorOf(w))
                form = area;
        }
        if (!form)
            items.push_back({{w}, QRect(w->mapTo(frame, QPoint(0, 0)), w->size())});
        else if (!forms.contains(form))
            forms << form;
    }
    for (QAbstractScrollArea *form : forms) {
        const QList<QWidget *> inside = screenOrder(form->viewport());
        if (!inside.isEmpty())
            items.push_back({inside, QRect(form->mapTo(frame, QPoint(0, 0)), form->size())});
    }
    std::stable_sort(items.begin(), items.end(),
                     [](const Item &a, const Item &b) { return a.rect.center().y() < b.rect.center().y(); });
    QList<QWidget *> out;
    for (std::size_t start = 0; start < items.size();) {
        std::size_t end = start + 1;
        while (end < items.size() && QOVATabOrder::sameRow(items[end - 1].rect, items[end].rect))
            ++end;
        std::stable_sort(items.begin() + std::ptrdiff_t(start), items.begin() + std::ptrdiff_t(end),
                         [](const Item &a, const Item &b) { return a.rect.left() < b.rect.left(); });
        for (std::size_t i = start; i < end; ++i)
            out << items[i].widgets;
        start = end;
    }
    return out;
}

// Tab once round a dialog from its first control on screen: the stops, in
// the order Tab makes them, are its controls in screen order. Empty when
// they are; else what differs.
QString tabAgainstScreen(QDialog *dialog)
{
    const QList<QWidget *> expected = screenOrder(dialog);
    if (expected.size() < 2)
        return QString();
    expected.first()->setFocus(Qt::TabFocusReason);
    QList<QWidget *> visited{expected.first()};
    for (int i = 0; i < 100; ++i) {
        QWidget *from = dialog->focusWidget();
        if (!from)
            break;
        QTest::keyClick(from, Qt::Key_Tab);
        QWidget *now = dialog->focusWidget();
        if (!now || now == expected.first() || visited.contains(now))
            break;
        visited << now;
    }
    if (visited == expected)
        return QString();
    QStringList tab, screen;
    for (QWidget *w : visited)
        tab << describe(w);
    for (QWidget *w : expected)
        screen << describe(w);
    return QStringLiteral("Tab goes ") + tab.join(QStringLiteral(" > ")) + QStringLiteral("\n    the screen reads ")
           + screen.join(QStringLiteral(" > "));
}

// Every choice of every drop-down a dialog holds, each as a user makes it
// (chosen from the list), the dialog checked again after each: rows that a
// choice shows (a security type's fields) are in the order too. Choices
// that show new drop-downs lead to theirs, within a bound.
void checkEveryChoiceOf(QDialog *dialog, const QString &where, QStringList &faults)
{
    QSet<QString> tried;
    for (int round = 0; round < 4; ++round) {
        bool more = false;
        for (QOVAPopUpButton *list : dialog->findChildren<QOVAPopUpButton *>()) {
            if (!list->isVisible() || !list->isEnabled())
                continue;
            const QString name = describe(list);
            for (int i = 0; i < list->count() && dialog->isVisible(); ++i) {
                const QString choice = name + QLatin1Char('=') + list->itemText(i);
                if (tried.contains(choice))
                    continue;
                tried.insert(choice);
                more = true;
                list->setCurrentIndex(i);
                emit list->activated(i);
                QCoreApplication::processEvents();
                if (!dialog->isVisible())
                    return;
                const QString wrong = tabAgainstScreen(dialog);
                if (!wrong.isEmpty())
                    faults << where + QStringLiteral(" with ") + choice + QStringLiteral(": ") + wrong;
            }
        }
        if (!more)
            break;
    }
}

class TabOrderFixture : public WizardFixture {
protected:
    void activateMain()
    {
        mainWindow()->activateWindow();
        ASSERT_TRUE(waitUntil([this] { return QApplication::activeWindow() == mainWindow(); }));
    }

    QWidget *focus() const { return QApplication::focusWidget(); }

    // The menu still, and the page's reads answered: a control held for
    // its read takes no Tab until then.
    void settle() { EXPECT_TRUE(pageSettled()); }

    // Tab from the side menu into the page on screen and through it: the
    // stops in the page, in the order Tab makes them, checked against the
    // screen. where prefixes each fault.
    void checkPageOrder(QOVADisplayBaseView *view, const QString &where)
    {
        activateMain();
        QWidget *start = menu()->currentRow();
        ASSERT_TRUE(start);
        start->setFocus(Qt::TabFocusReason);
        QList<QWidget *> stops;
        bool left = false;
        for (int i = 0; i < 200; ++i) {
            press(Qt::Key_Tab);
            QWidget *now = focus();
            if (!now || now == start)
                break;
            if (view->isAncestorOf(now)) {
                if (left) {
                    m_faults << where + QStringLiteral(": Tab leaves the page and comes back to ") + describe(now);
                    break;
                }
                if (stops.contains(now))
                    break;
                stops << now;
            } else if (!stops.isEmpty()) {
                left = true;
            }
        }
        bool hasControls = false;
        for (QWidget *control : keyboard::tabControls(mainWindow()))
            hasControls = hasControls || view->isAncestorOf(control);
        if (hasControls && stops.isEmpty())
            m_faults << where + QStringLiteral(": Tab never enters the page");
        for (qsizetype i = 1; i < stops.size(); ++i) {
            const QString wrong = wrongStep(stops[i - 1], stops[i], view);
            if (!wrong.isEmpty())
                m_faults << where + QStringLiteral(": Tab ") + wrong;
        }
    }

    // Tab round the window, looking at the stops inside frame: once round,
    // at most one step may go against the screen (from its last control
    // back to its first).
    void checkCycleIn(QWidget *frame, const QString &where)
    {
        activateMain();
        QList<QWidget *> cycle;
        for (int i = 0; i < 200; ++i) {
            press(Qt::Key_Tab);
            QWidget *now = focus();
            if (!now)
                break;
            if (!frame->isAncestorOf(now))
                continue;
            if (!cycle.isEmpty() && now == cycle.first())
                break;
            if (!cycle.contains(now))
                cycle << now;
        }
        if (cycle.isEmpty())
            m_faults << where + QStringLiteral(": Tab never stops there");
        QStringList wrong;
        for (qsizetype i = 0; i < cycle.size() && cycle.size() > 1; ++i) {
            const QString step = wrongStep(cycle[i], cycle[(i + 1) % cycle.size()], frame);
            if (!step.isEmpty())
                wrong << step;
        }
        if (wrong.size() > 1)
            m_faults << where + QStringLiteral(": Tab ") + wrong.join(QStringLiteral("; "));
    }

    // Tab once round the window: the stops inside frame, in the order Tab
    // first meets them, follow the screen with no step back (a bar with no
    // end of its own to come round from).
    void checkStopsIn(QWidget *frame, const QString &where)
    {
        activateMain();
        QWidget *start = focus();
        QList<QWidget *> stops;
        for (int i = 0; i < 200; ++i) {
            press(Qt::Key_Tab);
            QWidget *now = focus();
            if (!now || now == start)
                break;
            if (frame->isAncestorOf(now) && !stops.contains(now))
                stops << now;
        }
        if (stops.isEmpty())
            m_faults << where + QStringLiteral(": Tab never stops there");
        for (qsizetype i = 1; i < stops.size(); ++i) {
            const QString wrong = wrongStep(stops[i - 1], stops[i], frame);
            if (!wrong.isEmpty())
                m_faults << where + QStringLiteral(": Tab ") + wrong;
        }
    }

    // Chooses each item of the list as a user does (from the open list),
    // waiting after each until no dialog is up (the watch answers them).
    template <typename DialogsUp>
    void chooseEach(QOVAPopUpButton *list, const DialogsUp &dialogsUp)
    {
        for (int i = 0; i < list->count(); ++i) {
            list->setCurrentIndex(i);
            emit list->activated(i);
            ASSERT_TRUE(runPostedEvents());
            ASSERT_TRUE(waitUntil([&] { return dialogsUp().isEmpty(); }))
                << "still open after choosing " << qPrintable(list->itemText(i));
        }
    }

    void expectNoFaults()
    {
        EXPECT_TRUE(m_faults.isEmpty()) << m_faults.size() << " faults:\n" << qPrintable(m_faults.join(QLatin1Char('\n')));
        m_faults.clear();
    }

    QStringList m_faults;
};

} // namespace

// The side menu, one Tab stop: from General Settings' row Tab goes to the
// page's name field and Shift+Tab comes back to the row; the arrows, Home,
// End and letters move in the menu without choosing; Return, Space and
// Right choose, Left closes the group and its header reads as collapsed.
TEST_F(TabOrderFixture, SideMenuIsOneTabStopWorkedByItsKeys)
{
    SimHandle bar = plugDevice(sim::Family::Orbrin, "ORM1", "1.3.0.5");
    ASSERT_TRUE(openDevicePage(QStringLiteral("ORM1")));
    QOVATabControlView *m = menu();
    ASSERT_TRUE(m);
    settle();
    activateMain();
    m->statusTabCell()->setFocus(Qt::TabFocusReason);
    press(Qt::Key_Down);
    shot(m, QStringLiteral("side_menu_ring"));

    clickTab("STRING_ADMIN_SETTINGS");
    ASSERT_TRUE(waitUntil([&] { return page()->currentGetter() == QLatin1String("orbrinGeneralView"); }));
    settle();
    auto *general = qobject_cast<QOVAOrbrinGeneralView *>(page()->currentView());
    ASSERT_TRUE(general);
    QWidget *generalRow = entryCell("STRING_GENERAL_SETTINGS");
    ASSERT_TRUE(generalRow);
    ASSERT_EQ(m->currentRow(), generalRow);
    activateMain();
    ASSERT_TRUE(tabTo(generalRow)) << "Tab never reaches General Settings' row";

    // One stop: the next Tab is the page's, and Shift+Tab comes back.
    press(Qt::Key_Tab);
    EXPECT_EQ(focus(), general->deviceNameEditor()) << "Tab from the menu went to " << qPrintable(describe(focus()));
    press(Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(focus(), generalRow) << "Shift+Tab from the page went to " << qPrintable(describe(focus()));
    const keyboard::TabWalk walk = keyboard::tabWalk(mainWindow());
    QStringList menuStops;
    for (const QPointer<QWidget> &w : walk.visited)
        if (w && w != generalRow && m->isAncestorOf(w))
            menuStops << describe(w);
    EXPECT_TRUE(menuStops.isEmpty()) << "Tab stops in the menu beside its row: " << qPrintable(menuStops.join(QLatin1Char('\n')));
    ASSERT_EQ(focus(), generalRow);
    // A screen reader still reads each cell as one that takes the focus.
    const auto stateOf = [](QWidget *w) { return QAccessible::queryAccessibleInterface(w)->state(); };
    for (QOVAMenuCell *cell : m->keyCells())
        EXPECT_TRUE(stateOf(cell).focusable) << qPrintable(describe(cell));

    // Moving chooses nothing.
    press(Qt::Key_Down);
    EXPECT_EQ(focus(), entryCell("STRING_CAMERA_TRACKING"));
    press(Qt::Key_End);
    EXPECT_EQ(focus(), m->diagnosticsCell());
    shot(m, QStringLiteral("side_menu_ring_scrolled"));
    press(Qt::Key_Home);
    EXPECT_EQ(focus(), m->statusTabCell());
    press(Qt::Key_Up);
    EXPECT_EQ(focus(), m->statusTabCell());
    EXPECT_EQ(page()->currentGetter(), QLatin1String("orbrinGeneralView")) << "moving the focus chose a page";

    // Letters: the next title that starts with one, round.
    const struct {
        int key;
        const char *title;
    } letters[] = {{Qt::Key_C, "STRING_CAMERA_TRACKING"}, {Qt::Key_C, "STRING_CERTIFICATES"},
                   {Qt::Key_C, "STRING_CONFIGURATION"},   {Qt::Key_C, "STRING_CAMERA_TRACKING"},
                   {Qt::Key_W, "STRING_WIFI_SETTINGS"}};
    for (const auto &letter : letters) {
        press(letter.key);
        EXPECT_EQ(focus(), entryCell(letter.title)) << "after " << QTest::toString(QKeySequence(letter.key));
    }
    EXPECT_EQ(page()->currentGetter(), QLatin1String("orbrinGeneralView")) << "a letter chose a page";

    // Return, Space and Right choose; the focus stays on the row.
    const struct {
        int key;
        int moveBefore;
        const char *getter;
    } choices[] = {{Qt::Key_Return, 0, "wifiSettignsView"},
                   {Qt::Key_Space, Qt::Key_Up, "cameraTrackingView"},
                   {Qt::Key_Right, Qt::Key_Down, "wifiSettignsView"}};
    for (const auto &choice : choices) {
        if (choice.moveBefore)
            press(choice.moveBefore);
        QWidget *row = focus();
        press(choice.key);
        EXPECT_TRUE(waitUntil([&] { return page()->currentGetter() == QLatin1String(choice.getter); }))
            << "key " << choice.key << " did not choose " << choice.getter;
        EXPECT_EQ(focus(), row);
    }
    QWidget *wifiRow = entryCell("STRING_WIFI_SETTINGS");
    ASSERT_EQ(m->currentRow(), wifiRow);

    // Left closes the group: the header has the focus and says it closed.
    QOVATabCell *admin = m->adminSettingsCell();
    press(Qt::Key_Left);
    settle();
    EXPECT_EQ(m->targetHeight(m->currentAdminSubview()), 0) << "Left left the group open";
    EXPECT_EQ(focus(), admin);
    EXPECT_TRUE(stateOf(admin).collapsed);
    EXPECT_EQ(page()->currentGetter(), QLatin1String("wifiSettignsView"));
    // The header is now the menu's stop, both ways.
    press(Qt::Key_Tab);
    EXPECT_TRUE(page()->currentView()->isAncestorOf(focus())) << "Tab went to " << qPrintable(describe(focus()));
    press(Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(focus(), admin);

    // Right opens it again as it was, then goes on to its row.
    press(Qt::Key_Right);
    settle();
    EXPECT_GT(m->targetHeight(m->currentAdminSubview()), 0) << "Right did not open the group";
    EXPECT_TRUE(stateOf(admin).expanded);
    EXPECT_EQ(m->currentRow(), wifiRow);
    press(Qt::Key_Right);
    EXPECT_EQ(focus(), wifiRow);

    // Another group by Return on its header; Tab and Shift+Tab from its page.
    press(Qt::Key_Home);
    press(Qt::Key_Down);
    ASSERT_EQ(focus(), m->systemSettingsCell());
    press(Qt::Key_Return);
    settle();
    EXPECT_TRUE(waitUntil([&] { return page()->currentGetter() == QLatin1String("cameraSettingsView"); }));
    EXPECT_EQ(m->targetHeight(m->currentAdminSubview()), 0);
    press(Qt::Key_Tab);
    EXPECT_TRUE(page()->currentView()->isAncestorOf(focus())) << "Tab went to " << qPrintable(describe(focus()));
    press(Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(focus(), m->currentRow()) << "Shift+Tab went to " << qPrintable(describe(focus()));
    EXPECT_EQ(m->currentRow(), entryCell("STRING_CAMERA_CONTROL"));
}

// Every page of the device page's table, on each family's device, the
// device list and the firmware page: Tab goes through their controls in
// screen order.
TEST_F(TabOrderFixture, TabFollowsTheScreenOnEveryPageOfEachFamily)
{
    plugDevice(sim::Family::Orbrin, "ORT1", "1.3.0.5");
    plugDevice(sim::Family::Vasko, "VST1", "V1.3.0");
    plugDevice(sim::Family::Pirok, "PKT1");
    // A user starts with Tab on the device list (the navigation bar is on
    // it too, with Back hidden).
    ASSERT_TRUE(waitUntil([&] { return tileOf(QStringLiteral("PKT1")) != nullptr; }));
    activateMain();
    press(Qt::Key_Tab);
    for (const char *serial : {"ORT1", "VST1", "PKT1"}) {
        SCOPED_TRACE(serial);
        ASSERT_TRUE(openDevicePage(QLatin1String(serial)));
        settle();
        checkStopsIn(delegate()->navigationView(), QLatin1String(serial) + QStringLiteral("/navigation bar"));
        int checked = 0;
        for (const QString &getter : QOVADevicePageFactory::getters()) {
            QOVADisplayBaseView *view = page()->pageForGetter(getter);
            if (!view)
                continue;
            page()->addBaseView(view);
            settle();
            if (!view->isVisible())
                continue;
            checkPageOrder(view, QLatin1String(serial) + QLatin1Char('/') + getter);
            ++checked;
        }
        EXPECT_GT(checked, 0);
    }
    // The pages beside the device pages: the device list and the firmware
    // page, each Tab goes round.
    delegate()->showDeviceController(delegate()->deviceListController());
    settle();
    checkCycleIn(delegate()->deviceListController()->view(), QStringLiteral("device list"));
    click(delegate()->navigationView()->updateItem());
    ASSERT_TRUE(waitUntil([this] { return delegate()->currentController() == delegate()->firmwareController(); }));
    settle();
    checkCycleIn(delegate()->firmwareController()->view(), QStringLiteral("firmware page"));
    expectNoFaults();
}

// Every dialog a page opens, found by its window type: each button of each
// page of the table is pressed, each network of the Wi-Fi page's list and
// of the set-up's Wi-Fi step is chosen, and whatever dialog comes up (shown
// at once or in a loop of its own) has Tab go once round it exactly in
// screen order (a scrolling form where its area is), with each choice of
// each of its drop-downs in turn, before it is closed with its reject (or
// its one button, where that acts). The set-up's Wi-Fi step itself is held
// to the same order. As for a user, the next button is pressed, and the
// page left, only once no dialog is up: a window-modal dialog takes the main
// window's clicks.
TEST_F(TabOrderFixture, TabFollowsTheScreenInEveryDialogAPageOpens)
{
    plugDevice(sim::Family::Orbrin, "ORW1", "1.3.0.5");
    plugDevice(sim::Family::Vasko, "VSW1", "V1.3.0");
    QSet<QString> seen;
    QString where;
    // Answers each dialog as it shows, inside its own loop too.
    QTimer watch;
    watch.setInterval(5);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        // Answering one dialog turns the event loop (its choices are tried),
        // and a window of the list may go meanwhile: each is held by a
        // guard, and one gone is passed over.
        QList<QPointer<QWidget>> windows;
        for (QWidget *w : QApplication::topLevelWidgets())
            windows << w;
        for (const QPointer<QWidget> &w : windows) {
            auto *dialog = w ? qobject_cast<QDialog *>(w.data()) : nullptr;
            if (!dialog || !dialog->isVisible())
                continue;
            const QString name = QLatin1String(dialog->metaObject()->className());
            // Qt's own file chooser keeps Qt's order (its buttons after its
            // fields).
            if (!seen.contains(name) && !dialog->inherits("QFileDialog")) {
                seen.insert(name);
                const QString wrong = tabAgainstScreen(dialog);
                if (!wrong.isEmpty())
                    m_faults << where + QLatin1Char('/') + name + QStringLiteral(": ") + wrong;
                checkEveryChoiceOf(dialog, where + QLatin1Char('/') + name, m_faults);
                if (!w || !dialog->isVisible())
                    continue;
            }
            // The question an unsaved recording's end asks is answered
            // Discard: the walk keeps no recording (Escape there offers the
            // save panel again).
            if (auto *box = qobject_cast<QMessageBox *>(dialog)) {
                const QList<QAbstractButton *> answers = box->buttons();
                const auto discard = std::find_if(answers.cbegin(), answers.cend(), [box](QAbstractButton *b) {
                    return box->buttonRole(b) == QMessageBox::DestructiveRole;
                });
                if (discard != answers.cend()) {
                    (*discard)->click();
                    continue;
                }
            }
            dialog->reject();
            // A dialog Escape leaves open (its one button acts: the running
            // audio test's Stop, which saves) is left by that button, as a
            // user leaves it; what it opens next comes here in turn.
            if (auto *own = qobject_cast<QOVADialog *>(dialog); own && own->isVisible() && !own->rejectButton()) {
                if (QOVAButton *act = own->defaultButton();
                    act && QOVADialog::buttonRole(act) == QOVADialog::ButtonRole::Action)
                    act->performClick();
            }
        }
    });
    // The dialogs the walk opened that are still up: the page below takes
    // no click and cannot be left while one is.
    const auto dialogsUp = [] {
        QStringList up;
        for (QWidget *w : QApplication::topLevelWidgets()) {
            if (qobject_cast<QDialog *>(w) && w->isVisible())
                up << QLatin1String(w->metaObject()->className());
        }
        return up;
    };
    watch.start();
    for (const char *serial : {"ORW1", "VSW1"}) {
        ASSERT_TRUE(openDevicePage(QLatin1String(serial)));
        settle();
        // The windows a page's drop-down opens: each network of the Wi-Fi
        // page's list, chosen as a user does.
        if (QLatin1String(serial) == QLatin1String("ORW1")) {
            clickTab("STRING_ADMIN_SETTINGS");
            clickEntry("STRING_WIFI_SETTINGS");
            auto *wifi = qobject_cast<QOVAWiFISettingsView *>(page()->currentView());
            ASSERT_TRUE(wifi);
            where = QStringLiteral("ORW1/Wi-Fi page's networks");
            QOVAPopUpButton *networks = wifi->wifiSelectButton();
            ASSERT_TRUE(waitUntil([&] { return networks->findText(QStringLiteral("Corporate")) >= 0 && networks->isEnabled(); }));
            chooseEach(networks, dialogsUp);
        }
        for (const QString &getter : QOVADevicePageFactory::getters()) {
            // Restart acts at once, asking nothing, and takes the device away.
            if (getter == QLatin1String("systemRestartView"))
                continue;
            ASSERT_TRUE(page()) << "the device page went away before " << qPrintable(getter);
            QOVADisplayBaseView *view = page()->pageForGetter(getter);
            if (!view)
                continue;
            page()->addBaseView(view);
            settle();
            where = QLatin1String(serial) + QLatin1Char('/') + getter;
            QList<QPointer<QAbstractButton>> buttons;
            for (QAbstractButton *b : view->findChildren<QAbstractButton *>())
                buttons << b;
            for (const QPointer<QAbstractButton> &b : buttons) {
                if (!b || !b->isVisible() || !b->isEnabled() || !page() || page()->currentView() != view)
                    continue;
                b->click();
                ASSERT_TRUE(runPostedEvents());
                ASSERT_TRUE(waitUntil([&] { return dialogsUp().isEmpty(); }))
                    << qPrintable(where) << ": still open after " << qPrintable(describe(b)) << ": "
                    << qPrintable(dialogsUp().join(QStringLiteral(", ")));
            }
        }
    }
    // The set-up's Wi-Fi step: Tab round it, and the windows its list and
    // its link open.
    SimHandle pending = plugPending(sim::Family::Orbrin, "ORW2", "1.0.2.7");
    QOVASetupWizardController *w = openWizard(QStringLiteral("ORW2"));
    ASSERT_TRUE(w);
    walkToName(w);
    nameDevice(w, QStringLiteral("Tab Room"));
    auto *step = qobject_cast<QOVAHalvexWiFiView *>(w->topPage());
    ASSERT_TRUE(step);
    where = QStringLiteral("ORW2/set-up Wi-Fi step");
    ASSERT_TRUE(waitUntil([&] { return step->oobWifiSelectButton()->isEnabled() && step->oobWifiSelectButton()->count() > 2; }));
    activateMain();
    {
        const QList<QWidget *> expected = screenOrder(step);
        ASSERT_FALSE(expected.isEmpty());
        expected.first()->setFocus(Qt::TabFocusReason);
        QList<QWidget *> visited{expected.first()};
        for (int i = 0; i < 40; ++i) {
            press(Qt::Key_Tab);
            QWidget *now = focus();
            if (!now || now == expected.first())
                break;
            if (step->isAncestorOf(now) && !visited.contains(now))
                visited << now;
        }
        QStringList tab, screen;
        for (QWidget *x : visited)
            tab << describe(x);
        for (QWidget *x : expected)
            screen << describe(x);
        if (visited != expected)
            m_faults << where + QStringLiteral(": Tab goes ") + tab.join(QStringLiteral(" > "))
                            + QStringLiteral("\n    the screen reads ") + screen.join(QStringLiteral(" > "));
    }
    chooseEach(step->oobWifiSelectButton(), dialogsUp);
    step->joinOtherNetWorkButton()->click();
    ASSERT_TRUE(runPostedEvents());
    ASSERT_TRUE(waitUntil([&] { return dialogsUp().isEmpty(); }));
    watch.stop();
    EXPECT_GE(seen.size(), 5) << "dialogs seen: " << qPrintable(QStringList(seen.cbegin(), seen.cend()).join(QStringLiteral(", ")));
    expectNoFaults();
}
