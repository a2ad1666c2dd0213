// The firmware page with the keyboard alone: reached through the navigation
// bar, a row updated, and the local-file window cancelled with Escape and
// confirmed with Return; the sign-in window of a device with a password;
// the end of an update as a screen reader says it.
#include "FirmwarePageSupport.h"

#include "accessibility/KeyboardSupport.h"
#include "ToastRecorder.h"
#include "accessibility/ReaderSupport.h"

#include "QOVAButton.h"
#include "QOVADeviceListViewController.h"
#include "QOVAPageFocus.h"
#include "QOVALabel.h"
#include "QOVAMainWindow.h"
#include "QOVANavigationView.h"
#include "QOVASegmentItem.h"
#include "firmware/ui/QOVAFirmwareUpgradeCell.h"
#include "firmware/ui/QOVAManualUpdateWindow.h"
#include "firmware/ui/QOVAOpenPanel.h"
#include "firmware/ui/QOVAUpgradeFailedTipView.h"
#include "firmware/ui/QOVAUpgradeSignInWindow.h"
#include "sim/SimDevice.h"
#include "support/DfuFileMaker.h"

#include <QAccessible>
#include <QApplication>
#include <QLineEdit>
#include <QTemporaryDir>

#include <functional>

using namespace fwtest;

TEST_F(FirmwarePageFixture, UpdatesARowAndTheLocalFileWindowByKeys)
{
    if (m_skip)
        return;
    offer(1, QStringLiteral("12.0.4"));
    plugRow(sim::Family::Pirok, QStringLiteral("PKK"));
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("bar.dfu"));
    testsupport::writeFile(file, package(sim::Family::Orbrin, QStringLiteral("1.1.9")));
    QOVAOpenPanel::setChooser([&](QWidget *, const QString &, QOVAOpenPanel::Completion done) { done(1, {file}); });
    plugRow(sim::Family::Orbrin, QStringLiteral("ORK40"), sim::Mode::Dfu);

    QWidget *main = delegate()->mainWindow();
    main->activateWindow();
    ASSERT_TRUE(waitUntil([&] { return QApplication::activeWindow() == main; }));
    QOVASegmentItem *segment = delegate()->navigationView()->updateItem();
    ASSERT_TRUE(keyboard::reach(segment, [](QWidget *w) { return qobject_cast<QOVASegmentItem *>(w) != nullptr; }))
        << "the keyboard never reaches the update segment";
    keyboard::press(Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return delegate()->currentController() == page(); }));
    const QOVAFirmwareModelRef pirok = row(QStringLiteral("PKK"));
    ASSERT_TRUE(waitState(pirok, 1));
    // Nothing is offered for the video bar: its check ends failed, with
    // "Check again" and the reason, both of which Tab must reach. The walk
    // starts once that is on screen, not while the check still runs.
    const QOVAFirmwareModelRef bar = row(QStringLiteral("ORK40"));
    ASSERT_TRUE(waitUntil([&] { return !bar->checking && bar->upgradeState == 3; })) << bar->upgradeState;
    ASSERT_TRUE(cell(bar)->failedView()->isVisible());
    ASSERT_EQ(cell(bar)->updateButton()->textString(), qtTrId("STRING_CHECK_AGAIN"));
    ASSERT_TRUE(cell(bar)->updateButton()->isEnabled());
    for (const QString &fault : keyboard::accessibilityFaults(main))
        ADD_FAILURE() << "firmware page: " << qPrintable(fault);
    for (const QString &fault : keyboard::tabWalk(main).faults)
        ADD_FAILURE() << "firmware page (Tab): " << qPrintable(fault);

    // Along a row as it reads: "Update from local file" on the left, then
    // Update on the right (set a little higher).
    for (const QOVAFirmwareModelRef &r : {pirok, bar}) {
        ASSERT_TRUE(keyboard::tabTo(cell(r)->localUpdateButton())) << "Tab never reaches \"Update from local file\"";
        EXPECT_TRUE(keyboard::tabTo([&](QWidget *w) { return w == cell(r)->updateButton() || !cell(r)->isAncestorOf(w); }, 6)
                    && QApplication::focusWidget() == cell(r)->updateButton())
            << "Tab from \"Update from local file\" went to " << qPrintable(keyboard::describe(QApplication::focusWidget()));
    }
    ASSERT_TRUE(keyboard::tabTo(cell(pirok)->updateButton())) << "Tab never reaches the row's Update";
    shot(main, QStringLiteral("focus_firmware_page"));
    // What a screen reader says on the focused button: its action with the
    // device, then the row's versions.
    const auto readOut = [](QAccessible::Text what) {
        QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(QApplication::focusWidget());
        return iface ? iface->text(what) : QString();
    };
    const QString device = cell(pirok)->deviceNameLabel()->stringValue();
    ASSERT_FALSE(device.isEmpty());
    EXPECT_EQ(readOut(QAccessible::Name), qtTrId("STRING_UPDATE") + QLatin1Char(' ') + device);
    EXPECT_TRUE(readOut(QAccessible::Description).contains(QStringLiteral("12.0.4")))
        << qPrintable(readOut(QAccessible::Description));
    keyboard::press(Qt::Key_Return);
    ASSERT_TRUE(waitState(pirok, 7));
    EXPECT_EQ(bus()->device(QStringLiteral("PKK"))->firmwareVersion(), QStringLiteral("12.0.4"));
    // Update went with the update: the focus it held stays in the row, on
    // the control before it, never on the row itself (no name, no ring).
    // (The table may be reloading its rows when asked: no cell then.)
    EXPECT_TRUE(waitUntil([&] {
        const auto *row = cell(pirok);
        return row && main->focusWidget() == row->localUpdateButton();
    }))
        << "after the update the focus is on " << qPrintable(keyboard::describe(main->focusWidget()));
    // Installed: the row's remaining button tells the version; the end
    // itself is told once, by the toast, never again as a description the
    // focus meets (the row's own included).
    main->activateWindow();
    ASSERT_TRUE(waitUntil([&] { return QApplication::activeWindow() == main; }));
    ASSERT_TRUE(keyboard::tabTo(cell(pirok)->localUpdateButton())) << "Tab never reaches the row's local update";
    EXPECT_TRUE(readOut(QAccessible::Name).endsWith(device)) << qPrintable(readOut(QAccessible::Name));
    EXPECT_TRUE(readOut(QAccessible::Description).contains(QStringLiteral("12.0.4")))
        << qPrintable(readOut(QAccessible::Description));
    for (QWidget *w : {static_cast<QWidget *>(cell(pirok)), static_cast<QWidget *>(cell(pirok)->localUpdateButton()),
                       static_cast<QWidget *>(cell(pirok)->updateButton())}) {
        const QString description = QAccessible::queryAccessibleInterface(w)->text(QAccessible::Description);
        EXPECT_FALSE(description.contains(qtTrId("STRING_INSTALLED"))) << qPrintable(description);
    }

    for (int key : {Qt::Key_Escape, Qt::Key_Return}) {
        main->activateWindow();
        ASSERT_TRUE(waitUntil([&] { return QApplication::activeWindow() == main; }));
        ASSERT_TRUE(keyboard::tabTo(cell(bar)->localUpdateButton())) << "Tab never reaches \"Update from local file\"";
        keyboard::press(Qt::Key_Return);
        QOVAManualUpdateWindow *window = nullptr;
        ASSERT_TRUE(waitUntil([&] {
            window = manualUpdateWindow();
            return window && QApplication::activeWindow() == window;
        })) << "the local-file window did not open and take the keys";
        EXPECT_TRUE(window->isAncestorOf(QApplication::focusWidget())) << "the focus is not in the window";
        if (key == Qt::Key_Escape) {
            for (const QString &fault : keyboard::accessibilityFaults(window))
                ADD_FAILURE() << "local-file window: " << qPrintable(fault);
        }
        QPointer<QOVAManualUpdateWindow> open(window);
        keyboard::press(key);
        if (key == Qt::Key_Escape) {
            EXPECT_TRUE(waitUntil([&] { return !open || !open->isVisible(); })) << "Escape leaves the window open";
            EXPECT_TRUE(bar->isDFU());
        } else {
            ASSERT_TRUE(waitUntil([&] { return bus()->device(QStringLiteral("ORK40"))
                                               && bus()->device(QStringLiteral("ORK40"))->firmwareVersion() == QStringLiteral("1.1.9"); }))
                << "Return did not start the update";
        }
    }
}

// The sign-in window of a device with a password, by keys: opened from the
// row's Update, read by a screen reader, the focus in the password field;
// Escape leaves the row as it was, Return with no password does nothing and
// Return with it signs in and updates. However it closes, the window goes:
// a screen reader finds no hidden sign-in window among the application's.
TEST_F(FirmwarePageFixture, SignInWindowTakesEscapeAndReturn)
{
    if (m_skip)
        return;
    offer(4, QStringLiteral("1.3.2-7"));
    plugRow(sim::Family::Vasko, QStringLiteral("VSK9"));
    catalogueOf(QStringLiteral("VSK9"))->setAdminPassword(QStringLiteral("s3cret"));
    openPage();
    const QOVAFirmwareModelRef r = row(QStringLiteral("VSK9"));
    ASSERT_TRUE(waitState(r, 1));
    QWidget *main = delegate()->mainWindow();
    // The windows a screen reader finds under the application.
    const auto readerWindows = [] {
        QAccessibleInterface *app = QAccessible::queryAccessibleInterface(qApp);
        return app ? app->childCount() : -1;
    };
    const int windowsBefore = readerWindows();
    const auto openByKeys = [&]() -> QOVAUpgradeSignInWindow * {
        main->activateWindow();
        EXPECT_TRUE(waitUntil([&] { return QApplication::activeWindow() == main; }));
        EXPECT_TRUE(keyboard::tabTo(cell(r)->updateButton())) << "Tab never reaches the row's Update";
        keyboard::press(Qt::Key_Return);
        QOVAUpgradeSignInWindow *window = nullptr;
        waitUntil([&] {
            window = page()->signInWindow();
            return window && window->isVisible() && QApplication::activeWindow() == window;
        });
        return window && QApplication::activeWindow() == window ? window : nullptr;
    };

    QPointer<QOVAUpgradeSignInWindow> window = openByKeys();
    ASSERT_TRUE(window) << "the sign-in window did not open and take the keys";
    QWidget *field = QApplication::focusWidget();
    EXPECT_TRUE(qobject_cast<QLineEdit *>(field) && window->isAncestorOf(field))
        << "the focus starts on " << qPrintable(keyboard::describe(field));
    for (const QString &fault : keyboard::accessibilityFaults(window))
        ADD_FAILURE() << "sign-in window: " << qPrintable(fault);
    for (const QString &fault : keyboard::tabWalk(window).faults)
        ADD_FAILURE() << "sign-in window (Tab): " << qPrintable(fault);
    keyboard::press(Qt::Key_Escape);
    EXPECT_TRUE(waitUntil([&] { return !window || !window->isVisible(); })) << "Escape leaves the window open";
    EXPECT_EQ(r->upgradeState, 1);
    EXPECT_TRUE(waitUntil([&] { return !window && readerWindows() == windowsBefore; }))
        << "the sign-in window closed by Escape stays, hidden, among the " << readerWindows() << " windows";

    window = openByKeys();
    ASSERT_TRUE(window);
    ASSERT_TRUE(keyboard::tabTo([](QWidget *w) { return qobject_cast<QLineEdit *>(w) != nullptr; }, 6));
    keyboard::press(Qt::Key_Return);   // no password yet: Sign In cannot be chosen
    ASSERT_TRUE(runPostedEvents());
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(r->upgradeState, 1);
    keyboard::type(QStringLiteral("s3cret"));
    keyboard::press(Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return !window || !window->isVisible(); })) << "Return did not sign in";
    ASSERT_TRUE(waitState(r, 7));
    EXPECT_TRUE(waitUntil([&] { return !window && readerWindows() == windowsBefore; }))
        << "the signed-in window stays, hidden, among the " << readerWindows() << " windows";
}

// A held Update keeps the user's place: while its row downloads and
// installs, the focus stays in that row (on its Cancel while there is one,
// else on the row itself, which is named), never going on to another row,
// the tabs or a hidden control; once the update ends it is on the row's
// control again. A server update and a local file's, each started by keys.
TEST_F(FirmwarePageFixture, AHeldUpdateKeepsTheFocusInItsRow)
{
    if (m_skip)
        return;
    offer(1, QStringLiteral("12.0.4"), QStringLiteral("/slow"),
          package(sim::Family::Pirok, QStringLiteral("12.0.4"), 1024 * 1024));
    plugRow(sim::Family::Pirok, QStringLiteral("PKH1"));
    plugRow(sim::Family::Pirok, QStringLiteral("PKH2"));
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("camera.dfu"));
    testsupport::writeFile(file, package(sim::Family::Pirok, QStringLiteral("12.0.5")));
    QOVAOpenPanel::setChooser([&](QWidget *, const QString &, QOVAOpenPanel::Completion done) { done(1, {file}); });
    openPage();
    QWidget *main = delegate()->mainWindow();
    for (const char *serial : {"PKH1", "PKH2"})
        ASSERT_TRUE(waitState(row(QLatin1String(serial)), 1));
    // The row a widget belongs to (its cells may be made anew meanwhile).
    const auto rowOf = [](const QWidget *w) -> QOVAFirmwareModelRef {
        for (; w; w = w->parentWidget()) {
            if (const auto *c = qobject_cast<const QOVAFirmwareUpgradeCell *>(w))
                return c->updateModel();
        }
        return {};
    };
    for (const bool local : {false, true}) {
        SCOPED_TRACE(local ? "local file" : "server");
        const QOVAFirmwareModelRef r = row(local ? QStringLiteral("PKH2") : QStringLiteral("PKH1"));
        main->activateWindow();
        ASSERT_TRUE(waitUntil([&] { return QApplication::activeWindow() == main; }));
        QOVAButton *start = local ? cell(r)->localUpdateButton() : cell(r)->updateButton();
        ASSERT_TRUE(keyboard::tabTo(start)) << "Tab never reaches the row's button";
        QStringList strays;
        const QMetaObject::Connection watch =
            QObject::connect(qApp, &QApplication::focusChanged, qApp, [&](QWidget *, QWidget *now) {
                if (now && now->window() == main && (rowOf(now) != r || !now->isVisible()))
                    strays << keyboard::describe(now);
            });
        keyboard::press(Qt::Key_Return);
        if (local) {
            ASSERT_TRUE(waitUntil([&] {
                return manualUpdateWindow() && QApplication::activeWindow() == manualUpdateWindow();
            })) << "the local-file window did not open and take the keys";
            keyboard::press(Qt::Key_Return);
        }
        ASSERT_TRUE(waitState(r, 6));
        QWidget *held = main->focusWidget();
        EXPECT_TRUE(held && rowOf(held) == r && held->isVisible()
                    && !QAccessible::queryAccessibleInterface(held)->text(QAccessible::Name).isEmpty())
            << "while installing the focus is on " << qPrintable(keyboard::describe(held));
        if (!local)
            shot(main, QStringLiteral("focus_firmware_row_installing"));
        ASSERT_TRUE(waitUntil([&] { return r->upgradeState != 6; })) << "the installation never ended";
        EXPECT_TRUE(waitUntil([&] {
            return cell(r) && (main->focusWidget() == cell(r)->localUpdateButton() || main->focusWidget() == cell(r)->updateButton());
        })) << "the update ended in state " << r->upgradeState
            << "after the update the focus is on " << qPrintable(keyboard::describe(main->focusWidget()));
        QObject::disconnect(watch);
        EXPECT_TRUE(strays.isEmpty()) << "the focus went to " << qPrintable(strays.join(QStringLiteral(", ")));
    }
}

// The focus on the firmware page: arrived at by Return on its tab or by a
// click, it is on the first row's control that only chooses ("Update from
// local file"), never on an Update nor on a header's small refresh button,
// so a second Return starts no update; it stays with its device when a
// device arriving meanwhile adds a row above it; and Tab goes down the rows
// as they show.
TEST_F(FirmwarePageFixture, FocusArrivesOnARowAndStaysWithItsDevice)
{
    if (m_skip)
        return;
    offer(1, QStringLiteral("12.0.4"));
    offer(4, QStringLiteral("1.3.2-7"));
    plugRow(sim::Family::Pirok, QStringLiteral("PKF1"));
    plugRow(sim::Family::Vasko, QStringLiteral("VSF1"));
    const QOVAFirmwareModelRef pirok = row(QStringLiteral("PKF1"));
    const QOVAFirmwareModelRef vasko = row(QStringLiteral("VSF1"));
    QWidget *main = delegate()->mainWindow();
    int choosers = 0;
    QOVAOpenPanel::setChooser([&](QWidget *, const QString &, QOVAOpenPanel::Completion done) {
        ++choosers;
        done(0, {});
    });
    QOVASegmentItem *segment = delegate()->navigationView()->updateItem();
    struct Arrival {
        const char *how;
        std::function<void()> arrive;
    };
    const Arrival arrivals[] = {
        {"Return on the tab",
         [&] {
             ASSERT_TRUE(keyboard::reach(segment, [](QWidget *w) { return qobject_cast<QOVASegmentItem *>(w) != nullptr; }))
                 << "the keyboard never reaches the update segment";
             keyboard::press(Qt::Key_Return);
         }},
        // The focus on the device list, which the page replaces.
        {"a click on the tab",
         [&] {
             QWidget *before = QOVAPageFocus::firstControl(delegate()->deviceListController()->view());
             ASSERT_TRUE(before);
             before->setFocus(Qt::TabFocusReason);
             openPage();
         }},
    };
    for (const Arrival &a : arrivals) {
        SCOPED_TRACE(a.how);
        delegate()->showDeviceController(delegate()->deviceListController());
        main->activateWindow();
        ASSERT_TRUE(waitUntil([&] { return QApplication::activeWindow() == main; }));
        a.arrive();
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(waitUntil([&] { return delegate()->currentController() == page(); }));
        ASSERT_TRUE(waitState(pirok, 1));
        ASSERT_TRUE(waitState(vasko, 1));
        ASSERT_TRUE(runPostedEvents());
        QWidget *focus = QApplication::focusWidget();
        EXPECT_EQ(focus, cell(pirok)->localUpdateButton()) << "the focus arrives on " << qPrintable(keyboard::describe(focus));
        choosers = 0;
        keyboard::press(Qt::Key_Return);
        ASSERT_TRUE(runPostedEvents());
        EXPECT_EQ(pirok->upgradeState, 1) << "a second Return started the small camera's update";
        EXPECT_EQ(vasko->upgradeState, 1) << "a second Return started the network camera's update";
        EXPECT_EQ(choosers, 1) << "a second Return opened no file chooser";
    }
    QOVAOpenPanel::setChooser(nullptr);

    // A second small camera arrives: its row comes before the network
    // camera's, whose control keeps the focus.
    ASSERT_TRUE(keyboard::tabTo(cell(vasko)->updateButton())) << "Tab never reaches the network camera's Update";
    QWidget *held = QApplication::focusWidget();
    plugRow(sim::Family::Pirok, QStringLiteral("PKF2"));
    const QOVAFirmwareModelRef second = row(QStringLiteral("PKF2"));
    ASSERT_TRUE(waitState(second, 1));
    EXPECT_EQ(QApplication::focusWidget(), held);
    EXPECT_EQ(held, cell(vasko)->updateButton()) << "the focus went with the cell to " << qPrintable(second->serialNumber);

    // Tab from the first camera's row reaches the second's before the
    // network camera's.
    ASSERT_TRUE(keyboard::tabTo(cell(pirok)->updateButton()));
    ASSERT_TRUE(keyboard::tabTo([&](QWidget *w) { return cell(second)->isAncestorOf(w) || cell(vasko)->isAncestorOf(w); }, 12));
    EXPECT_TRUE(cell(second)->isAncestorOf(QApplication::focusWidget()))
        << "Tab went to " << qPrintable(keyboard::describe(QApplication::focusWidget()));
}

// The local-file window's result by keys, success and failure alike: the
// focus is on its one button, Return closes it, and the user is back on the
// firmware page with the focus on a control that shows and has a name.
TEST_F(FirmwarePageFixture, TheLocalFileResultTakesReturnAndLeavesTheUserOnThePage)
{
    if (m_skip)
        return;
    QTemporaryDir dir;
    const QString good = dir.filePath(QStringLiteral("good.dfu"));
    const QString bad = dir.filePath(QStringLiteral("bad.dfu"));
    testsupport::writeFile(good, package(sim::Family::Orbrin, QStringLiteral("1.1.9")));
    testsupport::writeFile(bad, QByteArray("not firmware at all"));
    plugRow(sim::Family::Orbrin, QStringLiteral("ORK50"), sim::Mode::Dfu);
    openPage();
    const QOVAFirmwareModelRef bar = row(QStringLiteral("ORK50"));
    QWidget *main = delegate()->mainWindow();
    const struct {
        const char *name;
        QString file;
        QOVAManualUpdateWindow::Stage stage;
    } cases[] = {{"refused file", bad, QOVAManualUpdateWindow::Stage::Failed},
                 {"installed file", good, QOVAManualUpdateWindow::Stage::Succeeded}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QOVAOpenPanel::setChooser([&](QWidget *, const QString &, QOVAOpenPanel::Completion done) { done(1, {c.file}); });
        main->activateWindow();
        ASSERT_TRUE(waitUntil([&] { return QApplication::activeWindow() == main; }));
        ASSERT_TRUE(keyboard::tabTo(cell(bar)->localUpdateButton()));
        keyboard::press(Qt::Key_Return);
        QOVAManualUpdateWindow *window = nullptr;
        ASSERT_TRUE(waitUntil([&] {
            window = manualUpdateWindow();
            return window && QApplication::activeWindow() == window;
        }));
        QPointer<QOVAManualUpdateWindow> open(window);
        keyboard::press(Qt::Key_Return);
        ASSERT_TRUE(waitUntil([&] { return window->stage() == c.stage; }));
        EXPECT_EQ(QApplication::focusWidget(), window->closeButton())
            << "the focus is on " << qPrintable(keyboard::describe(QApplication::focusWidget()));
        keyboard::press(Qt::Key_Return);
        ASSERT_TRUE(waitUntil([&] { return !open || !open->isVisible(); })) << "Return leaves the result open";
        EXPECT_EQ(delegate()->currentController(), page());
        // (The window it goes back to is the main window's; the offscreen
        // platform activates no window by itself.)
        QWidget *focus = main->focusWidget();
        ASSERT_TRUE(focus) << "nothing has the focus";
        EXPECT_TRUE(focus->isVisible() && !QAccessible::queryAccessibleInterface(focus)->text(QAccessible::Name).isEmpty())
            << "the focus is on " << qPrintable(keyboard::describe(focus));
    }
    QOVAOpenPanel::setChooser(nullptr);
}

// Every control of the page has a name of its own: the groups' buttons name
// their group, and two devices of one model are told apart by their serial
// numbers, on screen and for a screen reader.
TEST_F(FirmwarePageFixture, RepeatedControlsAreNamedByTheirDevice)
{
    if (m_skip)
        return;
    offer(1, QStringLiteral("12.0.4"));
    plugRow(sim::Family::Pirok, QStringLiteral("PKN1"));
    plugRow(sim::Family::Pirok, QStringLiteral("PKN2"));
    plugRow(sim::Family::Vasko, QStringLiteral("VSN1"));
    plugRow(sim::Family::Orbrin, QStringLiteral("ORN1"));
    openPage();
    for (const char *serial : {"PKN1", "PKN2", "VSN1", "ORN1"})
        ASSERT_TRUE(waitUntil([&] { return !row(QLatin1String(serial))->checking; })) << serial;
    for (const char *serial : {"PKN1", "PKN2"})
        EXPECT_TRUE(cell(row(QLatin1String(serial)))->deviceNameLabel()->stringValue().contains(QLatin1String(serial)));
    EXPECT_FALSE(cell(row(QStringLiteral("VSN1")))->deviceNameLabel()->stringValue().contains(QStringLiteral("VSN1")));
    QHash<QString, QString> named;  // name, the control's description
    for (QWidget *w : page()->view()->findChildren<QWidget *>()) {
        if (!w->isVisible() || !(w->focusPolicy() & Qt::TabFocus))
            continue;
        QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(w);
        const QString name = iface ? iface->text(QAccessible::Name) : QString();
        EXPECT_FALSE(name.isEmpty()) << qPrintable(keyboard::describe(w));
        EXPECT_FALSE(named.contains(name)) << "\"" << qPrintable(name) << "\" names both "
                                           << qPrintable(named.value(name)) << " and " << qPrintable(keyboard::describe(w));
        named.insert(name, keyboard::describe(w));
    }
    EXPECT_GE(named.size(), 10);
}

// The end of each update is said, wherever the focus is (a small camera's
// row comes back from its update mode with the focus nowhere): the device
// with the version it now runs and "Installed", or with why it failed.
TEST_F(FirmwarePageFixture, TheEndOfEveryUpdateIsSaidWithItsDevice)
{
    if (m_skip)
        return;
    offer(1, QStringLiteral("12.0.4"));
    offer(2, QStringLiteral("1.1.6"));
    struct Case {
        const char *name;
        sim::Family family;
        QString serial;
        bool keepsOld;   // comes back on its old firmware: failed
    };
    const Case cases[] = {
        {"small camera installed", sim::Family::Pirok, QStringLiteral("PKEND1"), false},
        {"small camera failed", sim::Family::Pirok, QStringLiteral("PKEND2"), true},
        {"video bar installed", sim::Family::Orbrin, QStringLiteral("OREND3"), false},
    };
    for (const Case &c : cases) {
        plugRow(c.family, c.serial);
        auto config = dfuOf(c.serial)->config();
        config.keepOldFirmware = c.keepsOld;
        dfuOf(c.serial)->setConfig(config);
    }
    openPage();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QOVAFirmwareModelRef r = row(c.serial);
        ASSERT_TRUE(waitState(r, 1));
        const QString device = cell(r)->deviceNameLabel()->stringValue();
        ASSERT_FALSE(device.isEmpty());
        reader::Heard heard;
        testsupport::ToastRecorder toasts;
        click(cell(r)->updateButton());
        ASSERT_TRUE(waitState(r, c.keepsOld ? 8 : 7)) << "state " << r->upgradeState;
        const QString outcome = c.keepsOld ? qtTrId("STRING_UPDATE_NOT_INSTALLED") : qtTrId("STRING_INSTALLED");
        ASSERT_TRUE(heard.waitFor(outcome)) << "heard: " << qPrintable(heard.transcript());
        QString said;
        for (const QString &line : heard.said())
            said = line.contains(outcome) ? line : said;
        EXPECT_TRUE(said.contains(device)) << qPrintable(said);
        EXPECT_TRUE(said.contains(r->version)) << qPrintable(said);
        // Said once, as every end of a device's request is: by a toast
        // under its device (seen, and read however the page is left).
        ASSERT_TRUE(runPostedEvents());
        int ends = 0;
        QString subject;
        const QStringList texts = toasts.texts();
        for (qsizetype i = 0; i < texts.size(); ++i) {
            if (texts.at(i).contains(outcome)) {
                ++ends;
                subject = toasts.subjects().value(i);
            }
        }
        EXPECT_EQ(ends, 1) << qPrintable(toasts.describe());
        EXPECT_TRUE(!subject.isEmpty() && (device.contains(subject) || subject.contains(device)))
            << "under \"" << qPrintable(subject) << "\"";
        EXPECT_EQ(heard.said().filter(outcome).size(), 1) << "heard: " << qPrintable(heard.transcript());
    }
}
