// Where the eye and a screen reader find the focus and the menu, on the real
// application with simulated devices: the focus shows its ring from the
// start, it never rests on a panel that only holds a control (a password
// entry's frame, a firmware row while it installs), the rows of a folded
// side-menu group are out of the accessibility tree's view, and a page's
// title is told by one notification that goes with its page.

#include "accessibility/KeyboardSupport.h"
#include "setup/wizard/SetupWizardTestSupport.h"

#include "QOVAFocus.h"
#include "QOVALabel.h"
#include "QOVANavigationView.h"
#include "QOVAPageFocus.h"
#include "QOVAPasswordView.h"
#include "QOVASecureTextView.h"
#include "QOVASegmentItem.h"
#include "QOVAButton.h"
#include "QOVATextField.h"
#include "firmware/ui/QOVAFirmwareUpgradeCell.h"
#include "menu/QOVASubTabCell.h"
#include "menu/QOVATabCell.h"
#include "network/QOVAWifiAdvancedConnectWindow.h"
#include "settings/QOVAAdminSignIn.h"

#include <QAccessible>

using namespace wizardtest;

namespace {

// The roles of what only holds or frames controls (a filler, a pane, a
// group): never where keys go.
bool isFiller(QAccessible::Role role)
{
    return role == QAccessible::Client || role == QAccessible::Pane || role == QAccessible::Grouping
           || role == QAccessible::Section || role == QAccessible::NoRole;
}

class FocusShownFixture : public WizardFixture {
protected:
    void activateMain()
    {
        mainWindow()->activateWindow();
        ASSERT_TRUE(waitUntil([this] { return QApplication::activeWindow() == mainWindow(); }));
    }

    // Where the focus is in the window: a control that takes keys, the only
    // one of the window's accessibility tree that says it is focused. Empty
    // when so, else what is wrong.
    static QString focusFault(QWidget *window)
    {
        QWidget *focus = window->focusWidget();
        if (!focus)
            return QStringLiteral("no focus");
        QStringList faults;
        if (!QOVAPageFocus::takesFocus(focus))
            faults << QStringLiteral("the focus rests on %1, which takes no focus").arg(keyboard::describe(focus));
        if (QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(focus); !iface || isFiller(iface->role()))
            faults << QStringLiteral("the focus rests on a filler: %1").arg(keyboard::describe(focus));
        for (QWidget *w : window->findChildren<QWidget *>()) {
            if (w == focus || !w->isVisible())
                continue;
            QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(w);
            if (iface && iface->state().focused)
                faults << QStringLiteral("%1 says it is focused as well").arg(keyboard::describe(w));
        }
        return faults.join(QLatin1Char('\n'));
    }
};

} // namespace

// The application starts with the focus on its first control, shown: the
// ring is drawn before any key or mouse button is pressed.
TEST_F(FocusShownFixture, FocusAtStartShowsItsRing)
{
    // Started with a device plugged in: the window manager activates the
    // window once it is mapped, the device list filled by then, and Qt puts
    // the focus on its first control (another window had the keys before).
    plugDevice(sim::Family::Orbrin, "ORF1", "1.3.0.5");
    {
        QWidget other;
        other.show();
        other.activateWindow();
        ASSERT_TRUE(waitUntil([&] { return QApplication::activeWindow() == &other; }));
    }
    activateMain();
    QWidget *focus = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (focus = mainWindow()->focusWidget()) && focus->isVisible(); }))
        << "nothing has the focus at start";
    EXPECT_TRUE(QOVAFocus::showsFocus(focus)) << qPrintable(keyboard::describe(focus));
    const QImage shown = focus->grab().toImage();
    shot(mainWindow(), QStringLiteral("focus_at_start"));
    // What it looks like without the focus: the ring is what differs.
    focus->clearFocus();
    const QImage plain = focus->grab().toImage();
    EXPECT_NE(shown, plain) << qPrintable(keyboard::describe(focus)) << " draws no ring at start";
}

// The focus never rests where no key does anything: a password entry or
// row takes it in its field, a firmware row that installs keeps it on the
// row itself (read as the device's row), and Tab goes on from there.
TEST_F(FocusShownFixture, FocusNeverRestsOnAFiller)
{
    SimHandle bar = plugDevice(sim::Family::Orbrin, "ORF2", "1.3.0.5");
    bar.state->setAdminPassword("admin");
    struct Case {
        const char *what;
        std::function<QWidget *()> bring;   // returns the window the focus is in
    };
    QPointer<QOVAWifiAdvancedConnectWindow> joinWindow;
    QPointer<QOVAFirmwareUpgradeCell> installing;
    const Case cases[] = {
        {"firmware row while it installs",
         [&]() -> QWidget * {
             click(delegate()->navigationView()->updateItem());
             if (!waitUntil([this] { return delegate()->currentController() == delegate()->firmwareController(); })
                 || !pageSettled())
                 return nullptr;
             // The row's action, reached by keys, then the installation
             // as the upgrader reports it (Update held, no Cancel).
             const bool found = waitUntil([&] {
                 for (auto *cell : mainWindow()->findChildren<QOVAFirmwareUpgradeCell *>()) {
                     if (cell->isVisible() && cell->updateModel() && QOVAPageFocus::takesFocus(cell->updateButton()))
                         installing = cell;
                 }
                 return installing != nullptr;
             });
             if (!found)
                 return nullptr;
             activateMain();
             installing->updateButton()->setFocus(Qt::TabFocusReason);
             QOVAFirmwareModelRef row = installing->updateModel();
             row->upgradeState = 6;
             row->progress = 0.5;
             installing->updateWithModel(row);
             runPostedEvents();
             shot(mainWindow(), QStringLiteral("focus_firmware_installing"));
             return mainWindow();
         }},
        {"password row of the other network window",
         [&]() -> QWidget * {
             // The row ends its installation as the upgrader leaves it.
             if (installing) {
                 QOVAFirmwareModelRef row = installing->updateModel();
                 row->upgradeState = 7;
                 installing->updateWithModel(row);
             }
             joinWindow = new QOVAWifiAdvancedConnectWindow(420, 310);
             joinWindow->show();
             // A network with a password: its row shows.
             joinWindow->selectSecureItem(QOVAWifiAdvancedConnectWindow::SecurityPSK);
             joinWindow->activateWindow();
             if (!waitUntil([&] { return QApplication::activeWindow() == joinWindow; }))
                 return nullptr;
             joinWindow->passwordView()->securePwdTextField()->setFocus(Qt::TabFocusReason);
             return joinWindow;
         }},
        {"password entry of the administrator sign-in",
         [&]() -> QWidget * {
             delete joinWindow;
             if (!openDevicePage(QStringLiteral("ORF2")))
                 return nullptr;
             clickTab("STRING_ADMIN_SETTINGS");
             if (!waitUntil([&] { return page()->currentGetter() == QLatin1String("adminSigninView"); }))
                 return nullptr;
             auto *admin = qobject_cast<QOVAAdminSignIn *>(page()->currentView());
             activateMain();
             admin->passwordTextField()->securePwdTextField()->setFocus(Qt::TabFocusReason);
             return mainWindow();
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        QWidget *window = c.bring();
        ASSERT_TRUE(window) << "could not bring " << c.what;
        ASSERT_TRUE(runPostedEvents());
        const QString arrived = focusFault(window);
        EXPECT_TRUE(arrived.isEmpty()) << qPrintable(arrived);
        // The next key goes to a control.
        QWidget *before = window->focusWidget();
        QTest::keyClick(keyboard::keyTarget(), Qt::Key_Tab);
        ASSERT_TRUE(runPostedEvents());
        const QString afterTab = focusFault(window);
        EXPECT_TRUE(afterTab.isEmpty()) << "after Tab from " << qPrintable(keyboard::describe(before)) << ": "
                                        << qPrintable(afterTab);
    }
}

// A folded group's rows are hidden from a screen reader and from the keys,
// an open group's shown; each page's title is told by one notification,
// which goes with its page.
TEST_F(FocusShownFixture, FoldedRowsAndPageTitlesLeaveWithWhatTheyBelongTo)
{
    plugDevice(sim::Family::Orbrin, "ORF3", "1.3.0.5");
    ASSERT_TRUE(openDevicePage(QStringLiteral("ORF3")));
    QOVATabControlView *m = menu();
    ASSERT_TRUE(m);
    ASSERT_TRUE(pageSettled());

    const auto rowFaults = [m]() {
        QStringList faults;
        int open = 0;
        for (SystemSettingsSubView *list : {m->currentUserSettingSubview(), m->currentAdminSubview(),
                                            m->currentDiagnosticsSubview()}) {
            if (!list)
                continue;
            const bool folded = m->targetHeight(list) == 0;
            open += folded ? 0 : 1;
            for (QOVASubTabCell *row : list->cells()) {
                QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(row);
                const bool unseen = !iface || iface->state().invisible || iface->state().offscreen;
                if (folded && !unseen)
                    faults << QStringLiteral("folded row \"%1\" shows to a screen reader").arg(row->titleView()->text());
                if (folded && QOVAPageFocus::takesFocus(row))
                    faults << QStringLiteral("folded row \"%1\" takes the focus").arg(row->titleView()->text());
                if (!folded && unseen)
                    faults << QStringLiteral("open row \"%1\" is hidden").arg(row->titleView()->text());
            }
        }
        return std::pair{faults, open};
    };
    const auto titleNotes = [this]() {
        QStringList said;
        for (QWidget *w : mainWindow()->findChildren<QWidget *>(QStringLiteral("qova_announcement"))) {
            if (QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(w);
                iface && iface->role() == QAccessible::Notification)
                said << iface->text(QAccessible::Name);
        }
        return said;
    };

    QSet<QString> titles;
    QStringList faults;
    int opened = 0;
    openEverySideMenuRow([&](const QString &row) {
        EXPECT_TRUE(pageSettled());
        const auto [rows, open] = rowFaults();
        opened += open;
        for (const QString &f : rows)
            faults << row + QStringLiteral(": ") + f;
        const QString title = page()->currentView()->detailViewName()->stringValue().trimmed();
        if (!title.isEmpty())
            titles.insert(title);
        QStringList shownTitles;
        for (const QString &said : titleNotes()) {
            if (titles.contains(said))
                shownTitles << said;
        }
        if (shownTitles.size() > 1 || (!shownTitles.isEmpty() && shownTitles.first() != title))
            faults << row + QStringLiteral(": page titles told: ") + shownTitles.join(QStringLiteral(", "))
                          + QStringLiteral(" (all told: ") + titleNotes().join(QStringLiteral(", ")) + QStringLiteral("; title ") + title + QLatin1Char(')');
    });
    EXPECT_GT(opened, 0) << "no group was ever open";
    EXPECT_GT(titles.size(), 4);
    shot(mainWindow(), QStringLiteral("focus_menu_walked"));

    // Back at the device list, no page's title is left to be read.
    click(delegate()->navigationView()->backButton());
    ASSERT_TRUE(waitUntil([this] { return delegate()->currentController() == delegate()->deviceListController(); }));
    ASSERT_TRUE(runPostedEvents());
    for (const QString &said : titleNotes()) {
        if (titles.contains(said))
            faults << QStringLiteral("device list: the title \"%1\" is still told").arg(said);
    }
    EXPECT_TRUE(faults.isEmpty()) << faults.size() << " faults:\n" << qPrintable(faults.join(QLatin1Char('\n')));
}
