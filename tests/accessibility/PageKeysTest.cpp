// Keys that never act by surprise and pages that say where the user is, on
// the real application with simulated devices: the focus a page gives on
// arrival (never a destructive control, never Back; a screen reader hears
// the page's title with the field), the set-up wizard's Tab cycle, drop-downs
// that act on Return and not on each arrow, and the menu bar by keys.

#include "accessibility/KeyboardSupport.h"
#include "setup/wizard/SetupWizardTestSupport.h"

#include "QOVACollectionViewItem.h"
#include "QOVAColor.h"
#include "QOVAFocus.h"
#include "QOVALabel.h"
#include "QOVANavigationView.h"
#include "HyperlinkTextField.h"
#include "ITSwitch.h"
#include "device/QOVAStatusBaseView.h"
#include "firmware/ui/QOVAFirmwareStatusView.h"
#include "firmware/ui/QOVAFirmwareViewController.h"
#include "QOVASegmentItem.h"
#include "network/QOVANetworkView.h"
#include "network/QOVAWiFISettingsView.h"
#include "network/QOVAWifiBaseWindow.h"
#include "settings/QOVAAdminSignIn.h"
#include "settings/QOVAFactoryResetView.h"
#include "settings/QOVAMiscellaneousView.h"
#include "settings/QOVASystemRestartView.h"

#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTextBlock>
#include <QTextDocument>
#include <QTimer>

using namespace wizardtest;
using keyboard::describe;
using keyboard::press;
using keyboard::reach;
using keyboard::tabTo;
using keyboard::type;

namespace {

// What a device was asked to change: every request but a read.
int deviceWrites(const SimHandle &handle)
{
    int n = 0;
    for (const Sent &s : sentRequests(handle))
        n += s.type != QLatin1String("GET");
    return n;
}

bool isDeviceTile(QWidget *w) { return w && w->inherits("QOVACollectionViewItem"); }
bool isSideMenuRow(QWidget *w) { return w && w->inherits("QOVAMenuCell"); }

// The name of the nearest panel around the widget that a screen reader says
// as the focus enters it (a named grouping); empty when there is none.
QString enclosingPanel(QWidget *widget)
{
    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(widget);
    for (int depth = 0; iface && depth < 40; ++depth, iface = iface->parent()) {
        if (iface->object() != widget && iface->role() == QAccessible::Grouping
            && !iface->text(QAccessible::Name).trimmed().isEmpty())
            return iface->text(QAccessible::Name).trimmed();
    }
    return QString();
}

class PageKeysFixture : public WizardFixture {
protected:
    void SetUp() override
    {
        WizardFixture::SetUp();
        QAccessible::setActive(true);
    }

    void activateMain()
    {
        mainWindow()->activateWindow();
        ASSERT_TRUE(waitUntil([this] { return QApplication::activeWindow() == mainWindow(); }));
    }

    QWidget *focus() const { return QApplication::focusWidget(); }

    void openByKeys(const QString &serial)
    {
        activateMain();
        QWidget *tile = tileOf(serial);
        ASSERT_TRUE(tile);
        ASSERT_TRUE(reach(tile, isDeviceTile)) << "the keyboard never reaches the tile of " << qPrintable(serial);
        press(Qt::Key_Return);
    }

    void chooseByKeys(QWidget *cell)
    {
        activateMain();
        ASSERT_TRUE(reach(cell, isSideMenuRow)) << "the keyboard never reaches " << qPrintable(describe(cell));
        press(Qt::Key_Return);
        if (QOVATabControlView *m = menu()) {
            ASSERT_TRUE(waitUntil([m] { return !m->isAnimating(); }));
        }
    }

    // Where the focus is after a page arrived, and what a screen reader says
    // of it: the field and the panel it is in.
    void expectArrival(const char *where, QWidget *expected, const QString &title)
    {
        QWidget *now = focus();
        EXPECT_EQ(now, expected) << where << ": the focus is on " << qPrintable(describe(now)) << ", wanted "
                                 << qPrintable(describe(expected));
        if (!now)
            return;
        QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(now);
        EXPECT_TRUE(iface && !iface->text(QAccessible::Name).trimmed().isEmpty())
            << where << ": the field has no name";
        EXPECT_EQ(enclosingPanel(now), title) << where << ": the page's title is not said with the field";
    }
};

} // namespace

// Each set-up step and the administrator sign-in, arrived at with the keys:
// the focus is on the step's first useful control (never Back), named, and
// inside a panel a screen reader names by the step's title.
TEST_F(PageKeysFixture, SetUpStepsAndSignInStartOnTheirFieldUnderTheirTitle)
{
    struct Case {
        sim::Family family;
        const char *serial;
        const char *firmware;
    };
    for (const Case &c : {Case{sim::Family::Orbrin, "ORA1", "1.0.2.7"}, Case{sim::Family::Vasko, "VSA1.01", "V1.2.4"}}) {
        SCOPED_TRACE(c.serial);
        const QString serial = QString::fromLatin1(c.serial).section(QLatin1Char('.'), 0, 0);
        plugPending(c.family, QLatin1String(c.serial), QLatin1String(c.firmware));
        openByKeys(serial);
        ASSERT_TRUE(waitUntil([&] { return wizard() && wizard()->model() && wizard()->model()->serialNumber == serial; }));
        QOVASetupWizardController *w = wizard();
        activateMain();
        expectArrival("sign-in", w->signInView()->passwordTextField()->securePwdTextField(),
                      qtTrId("STRING_SIGN_IN"));
        shot(mainWindow(), QStringLiteral("arrival_sign_in_%1").arg(serial));

        // From one step to the next the focus goes straight from the page
        // left to the new one, never by a control outside the steps (the
        // way back to the device list), which a screen reader would say
        // before the new step.
        QStringList strays;
        const QMetaObject::Connection watch =
            QObject::connect(qApp, &QApplication::focusChanged, [&](QWidget *, QWidget *now) {
                QWidget *step = now;
                while (step && !qobject_cast<QOVAHalvexOOBBaseView *>(step))
                    step = step->parentWidget();
                if (now && !step)
                    strays << describe(now);
            });
        signIn(w, QStringLiteral("admin"));
        activateMain();
        expectArrival("password", w->passwordView()->currentTextField()->securePwdTextField(),
                      w->passwordView()->subTitleLabel()->stringValue());
        changePassword(w, QStringLiteral("admin"), QStringLiteral("S3cret!9"));
        chooseCountry(w, 80);
        nameDevice(w, QStringLiteral("Keys Room"));

        QOVAHalvexOOBBaseView *network = w->topPage();
        // The network list, never the Wi-Fi switch (once the Wi-Fi status
        // has enabled the list).
        QWidget *first = c.family == sim::Family::Orbrin
                             ? static_cast<QWidget *>(qobject_cast<QOVAHalvexWiFiView *>(network)->oobWifiSelectButton())
                             : qobject_cast<QOVAOOBVaskoNetworkView *>(network)->networkButton();
        ASSERT_TRUE(waitUntil([&] { return first->isEnabled(); }));
        activateMain();
        expectArrival("network", first, network->subTitleLabel()->stringValue());
        EXPECT_NE(focus(), network->pageControlView()->previousButton());

        skip(w);
        ASSERT_TRUE(waitTop(w, Step::Provision));
        skip(w);
        ASSERT_TRUE(waitTop(w, Step::Complete));
        activateMain();
        expectArrival("complete", w->completeView()->pageControlView()->nextButton(),
                      w->completeView()->subTitleLabel()->stringValue());
        QObject::disconnect(watch);
        EXPECT_TRUE(strays.isEmpty()) << "between steps the focus went to " << qPrintable(strays.join(", "));
        delegate()->showDeviceController(delegate()->deviceListController());
    }

    // The administrator sign-in of a device with a password.
    SimHandle bar = plugDevice(sim::Family::Orbrin, "ORA2", "1.3.0.5");
    bar.state->setAdminPassword("admin");
    openByKeys(QStringLiteral("ORA2"));
    ASSERT_TRUE(waitUntil([&] { return page() && delegate()->currentController() == page(); }));
    ASSERT_TRUE(waitUntil([&] { return !menu()->isAnimating(); }));
    chooseByKeys(menu()->adminSettingsCell());
    ASSERT_TRUE(waitUntil([&] { return page()->currentGetter() == QLatin1String("adminSigninView"); }));
    auto *admin = qobject_cast<QOVAAdminSignIn *>(page()->currentView());
    ASSERT_TRUE(admin);
    activateMain();
    expectArrival("administrator sign-in", admin->passwordTextField()->securePwdTextField(),
                  qtTrId("STRING_ADMIN_SIGN_IN"));
}

// Tab and Shift+Tab go round the wizard's page, its bar and the navigation
// bar (the way back to the device list and the tabs, which leave the
// set-up as a click on them does), and nothing else of the window.
TEST_F(PageKeysFixture, WizardTabCycleStaysInTheWizard)
{
    plugPending(sim::Family::Orbrin, "ORT1", "1.0.2.7");
    openByKeys(QStringLiteral("ORT1"));
    ASSERT_TRUE(waitUntil([&] { return wizard() && wizard()->signInView()->isVisible(); }));
    QOVASetupWizardController *w = wizard();
    QWidget *way = delegate()->navigationView()->backButton();
    const auto isTab = [&](QWidget *f) {
        return f && f->inherits("QOVASegmentItem") && delegate()->navigationView()->isAncestorOf(f);
    };
    struct Stop {
        const char *page;
        std::function<QOVAHalvexOOBBaseView *()> reach;
    };
    const Stop stops[] = {
        {"sign-in", [&] { return static_cast<QOVAHalvexOOBBaseView *>(w->signInView()); }},
        {"device name",
         [&]() -> QOVAHalvexOOBBaseView * {
             walkToName(w);
             return w->topPage();
         }},
    };
    for (const Stop &stop : stops) {
        SCOPED_TRACE(stop.page);
        QOVAHalvexOOBBaseView *page = stop.reach();
        ASSERT_TRUE(page);
        activateMain();
        QWidget *start = focus();
        ASSERT_TRUE(start && page->isAncestorOf(start)) << "the focus is on " << qPrintable(describe(start));
        const auto inWizard = [&](QWidget *f) { return f && (page->isAncestorOf(f) || f == way || isTab(f)); };
        for (bool backwards : {false, true}) {
            start->setFocus(Qt::TabFocusReason);
            QList<QWidget *> visited;
            for (int i = 0; i < 30; ++i) {
                press(backwards ? Qt::Key_Backtab : Qt::Key_Tab, backwards ? Qt::ShiftModifier : Qt::NoModifier);
                visited << focus();
                EXPECT_TRUE(inWizard(focus())) << (backwards ? "Shift+Tab" : "Tab") << " left the wizard for "
                                               << qPrintable(describe(focus()));
                if (!inWizard(focus()) || focus() == start)
                    break;
            }
            EXPECT_EQ(focus(), start) << "the Tab cycle does not come back to where it started";
            // Every control of the page is in the cycle, and the way out.
            for (QWidget *control : keyboard::tabControls(mainWindow())) {
                if (inWizard(control)) {
                    EXPECT_TRUE(visited.contains(control)) << "Tab never reaches " << qPrintable(describe(control));
                }
            }
        }
    }
    // The navigation bar's tabs are the keys' as well as the pointer's while
    // the set-up shows: Tab reaches the Firmware Update tab, and Return on
    // it leaves the set-up for the firmware page.
    QWidget *firmware = delegate()->navigationView()->updateItem();
    activateMain();
    ASSERT_TRUE(tabTo(firmware, 30)) << "Tab never reaches the Firmware Update tab in the set-up";
    press(Qt::Key_Return);
    EXPECT_TRUE(waitUntil([&] { return delegate()->currentController() == delegate()->firmwareController(); }))
        << "Return on the Firmware Update tab does not open it";
}

// The Tab check judges the set-up within the scope it confines the keys to,
// and still finds what Tab cannot reach: a clickable of the page that takes
// no Tab, and a control of the window outside the scope left in the Tab
// chain, which the cycle skips.
TEST_F(PageKeysFixture, TabCheckFindsWhatTheSetUpsCycleCannotReach)
{
    plugPending(sim::Family::Orbrin, "ORS1", "1.0.2.7");
    openByKeys(QStringLiteral("ORS1"));
    ASSERT_TRUE(waitUntil([&] { return wizard() && wizard()->signInView()->isVisible(); }));
    QOVAHalvexSignInView *signIn = wizard()->signInView();
    QWidget *start = signIn->passwordTextField()->securePwdTextField();
    const auto faults = [&] {
        activateMain();
        start->setFocus(Qt::TabFocusReason);
        return keyboard::tabWalk(mainWindow()).faults;
    };
    const QStringList intact = faults();
    EXPECT_TRUE(intact.isEmpty()) << qPrintable(intact.join(QLatin1Char('\n')));

    struct Case {
        const char *name;
        std::function<std::function<void()>()> breakIt;   // returns the repair
        const char *found;
    };
    const Case cases[] = {
        {"a button on the page that takes no Tab",
         [&]() -> std::function<void()> {
             auto *button = new QPushButton(QStringLiteral("Pointer only"), signIn);
             button->setFocusPolicy(Qt::NoFocus);
             button->setGeometry(4, 4, 120, 24);
             button->show();
             return [button] { delete button; };
         },
         "Tab never reaches the clickable QPushButton \"Pointer only\""},
        {"a button of the window outside the set-up in the Tab chain",
         [&]() -> std::function<void()> {
             auto *button = new QPushButton(QStringLiteral("Stray"), mainWindow());
             button->setFocusPolicy(Qt::TabFocus);
             button->setGeometry(4, 4, 120, 24);
             button->show();
             return [button] { delete button; };
         },
         "yet takes Tab: QPushButton \"Stray\""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const std::function<void()> repair = c.breakIt();
        const QStringList found = faults();
        repair();
        EXPECT_TRUE(found.filter(QLatin1String(c.found)).size() == 1)
            << "not found: " << c.found << "\nfound: " << qPrintable(found.join(QLatin1Char('\n')));
    }
}

// A drop-down acts on Return (or a click), never on an arrow: Down on the
// Wi-Fi page's network list opens the list and joins nothing; Return on a
// network in the list opens its join window.
TEST_F(PageKeysFixture, DropDownOpensOnArrowsAndActsOnlyOnReturn)
{
    SimHandle bar = plugPending(sim::Family::Orbrin, "ORW1", "1.0.2.7");
    QOVASetupWizardController *w = openWizard("ORW1");
    ASSERT_TRUE(w);
    walkToName(w);
    nameDevice(w, QStringLiteral("Keys Room"));
    auto *wifi = qobject_cast<QOVAHalvexWiFiView *>(w->topPage());
    ASSERT_TRUE(wifi);
    QOVAPopUpButton *list = wifi->oobWifiSelectButton();
    ASSERT_TRUE(waitUntil([&] { return list->count() > 2 && list->isEnabled(); }));
    const auto joinWindows = [&] { return shownWindows<QOVAWifiBaseWindow>(mainWindow()).size(); };
    activateMain();
    ASSERT_TRUE(tabTo(list, 12)) << "Tab never reaches the network list";
    const int chosen = list->currentIndex();
    for (int key : {Qt::Key_Down, Qt::Key_Up, Qt::Key_Down}) {
        press(key);
        ASSERT_TRUE(runPostedEvents());
        EXPECT_EQ(joinWindows(), 0) << "an arrow opened a join window";
        if (list->view()->isVisible()) {
            press(Qt::Key_Escape);
            ASSERT_TRUE(waitUntil([&] { return !list->view()->isVisible(); }));
        }
        EXPECT_EQ(list->currentIndex(), chosen) << "an arrow changed the network chosen";
        EXPECT_EQ(focus(), list);
    }
    // Return on a network of the open list joins it.
    press(Qt::Key_Down);
    ASSERT_TRUE(waitUntil([&] { return list->view()->isVisible(); })) << "Down does not open the list";
    for (int i = 0; i < 12 && list->view()->currentIndex().data().toString() != QLatin1String("Guest"); ++i)
        press(Qt::Key_Down);
    press(Qt::Key_Return);
    EXPECT_TRUE(waitUntil([&] { return joinWindows() == 1; })) << "Return on a network opened no join window";
}

// No key acts before the user means it, as a keyboard user meets each
// control: where the keys start, the keys, then where the focus is and what
// the device holds. Walking the camera's network modes past None cuts
// nothing; a mode chosen with Return is written once and the focus stays on
// the drop-down through the write; Return on a switch is not the switch's
// (it is the window's default action), nor are the arrows: Space alone
// flips it; the set-up's Wi-Fi step arrives on its network list, not on the
// Wi-Fi switch, so the Return that was Next on the step before turns no
// Wi-Fi off, and Return on a closed drop-down is the step's Next, never the
// list's.
TEST_F(PageKeysFixture, KeysActOnlyWhenTheUserMeansIt)
{
    SimHandle cam = plugDevice(sim::Family::Vasko, "VSK1", "V1.3.0.2");
    SimHandle bar = plugPending(sim::Family::Orbrin, "ORK1", "1.0.2.7");
    plugPending(sim::Family::Vasko, "VSN1.01", "V1.2.4");
    // Once a read sent now is answered, every request sent before it has
    // reached the device (each answers in the order it is asked).
    const auto heardAll = [&](const QString &serial) {
        bool answered = false;
        QOVAIOManager::usbManagerShared()->getOrbrinPasswordEnableModel(QOVAActionTicket::unowned("test"), serial,
            [&](const QOVAReplyObject &) { answered = true; }, [&](const QOVAFailure &) { answered = true; });
        return waitUntil([&] { return answered; });
    };
    const auto adminEntry = [&](const char *key, const char *getter) {
        if (!page() || delegate()->currentController() != page()) {
            if (!openDevicePage(QStringLiteral("VSK1")))
                return false;
        }
        if (!entryCell(key))
            clickTab("STRING_ADMIN_SETTINGS");
        if (!waitUntil([&] { return entryCell(key) != nullptr; }))
            return false;
        if (page()->currentGetter() != QLatin1String(getter))
            clickEntry(key);
        return waitUntil([&] { return page()->currentGetter() == QLatin1String(getter); });
    };
    const auto network = [&] { return qobject_cast<QOVANetworkView *>(page()->currentView()); };
    const auto modeList = [&] { return network()->networkModeSelectedButton(); };
    const auto toModeList = [&] {
        if (!adminEntry("STRING_NETWORK_SETTINGS", "networkView")
            || !waitUntil([&] { return modeList()->isEnabled() && modeList()->currentIndex() >= 0; }))
            return false;
        activateMain();
        return tabTo(modeList());
    };
    const auto mics = [&] { return qobject_cast<QOVAMiscellaneousView *>(page()->currentView())->intergratedMicrophonesSwitch(); };
    const auto toMics = [&] {
        if (!adminEntry("STRING_MISCELLANEOUS", "miscellaneousView")
            || !waitUntil([&] { return mics()->isVisible() && mics()->isEnabled(); }))
            return false;
        activateMain();
        return tabTo(mics());
    };
    QOVASetupWizardController *w = nullptr;
    const auto wifiList = [&] { return qobject_cast<QOVAHalvexWiFiView *>(w->topPage())->oobWifiSelectButton(); };
    // From the name step by Return (its Next), as the step before is left.
    const auto toWiFiStep = [&] {
        delegate()->showDeviceController(delegate()->deviceListController());
        w = openWizard(QStringLiteral("ORK1"));
        if (!w)
            return false;
        walkToName(w);
        activateMain();
        w->deviceNameView()->userNameTextField()->setFocus(Qt::TabFocusReason);
        type(QStringLiteral("Keys Room"));
        press(Qt::Key_Return);
        // The network list waits for the Wi-Fi status the step reads.
        if (!waitTop(w, Step::Network) || !qobject_cast<QOVAHalvexWiFiView *>(w->topPage()))
            return false;
        activateMain();
        return waitUntil([&] { return wifiList()->isEnabled(); });
    };
    // The camera's set-up at its Network step, arrived at as the user gets
    // there, once its Next can be used (the port connected).
    QOVASetupWizardController *v = nullptr;
    const auto vaskoNetwork = [&] { return qobject_cast<QOVAOOBVaskoNetworkView *>(v->topPage()); };
    const auto toVaskoNetworkStep = [&] {
        delegate()->showDeviceController(delegate()->deviceListController());
        v = openWizard(QStringLiteral("VSN1"));
        if (!v)
            return false;
        walkToName(v);
        nameDevice(v, QStringLiteral("Keys Camera"));
        if (!waitTop(v, Step::Network) || !vaskoNetwork())
            return false;
        activateMain();
        return waitUntil([&] {
            return vaskoNetwork()->networkButton()->isEnabled()
                   && vaskoNetwork()->pageControlView()->nextButton()->isEnabled();
        });
    };
    const auto wizardStep = [](QOVASetupWizardController *wizard) {
        switch (wizard->topStep()) {
        case Step::Network: return QStringLiteral("step Network");
        case Step::Provision: return QStringLiteral("step Provision");
        default: return QStringLiteral("another step");
        }
    };
    qsizetype modeWrites = 0;
    int camWrites = 0;
    const auto modeAfter = [&] {
        // A write goes and is answered; the drop-down is free again then.
        waitUntil([&] { return modeList()->isEnabled(); });
        heardAll(QStringLiteral("VSK1"));
        return cam.state->networkMode() + QStringLiteral(", mode writes ")
               + QString::number(bodies(cam, 38, QStringLiteral("network")).size() - modeWrites);
    };
    struct Case {
        const char *where;
        std::function<bool()> reach;
        // Where the keys start.
        std::function<QWidget *()> focusBefore;
        QList<int> keys;
        // Where the focus is once what the keys started has ended, and
        // what the device holds then.
        std::function<QWidget *()> focusAfter;
        std::function<QString()> device;
        const char *holds;
    };
    const Case cases[] = {
        // Next waits for a network joined: Return does nothing.
        {"set-up Wi-Fi step, arrived at by Return: Return", toWiFiStep, wifiList, {Qt::Key_Return}, wifiList,
         [&] {
             heardAll(QStringLiteral("ORK1"));
             return QStringLiteral("Wi-Fi ") + (bar.state->wifiEnabled() ? QStringLiteral("on") : QStringLiteral("off"))
                    + (wifiList()->view()->isVisible() ? QStringLiteral(", list open") : QStringLiteral(", list closed"))
                    + QStringLiteral(", ") + wizardStep(w);
         },
         "Wi-Fi on, list closed, step Network"},
        {"set-up Network step of the camera, on its drop-down: Return", toVaskoNetworkStep,
         [&] { return static_cast<QWidget *>(vaskoNetwork()->networkButton()); }, {Qt::Key_Return},
         [&] {
             auto *provision = qobject_cast<QOVAHalvexProvisionView *>(v->topPage());
             return provision ? static_cast<QWidget *>(provision->modeSelectButton()) : mainWindow()->focusWidget();
         },
         [&] { return wizardStep(v); }, "step Provision"},
        {"network page, Network Mode: walked past None, left open", toModeList, modeList,
         {Qt::Key_Down, Qt::Key_Down, Qt::Key_Escape, Qt::Key_Up, Qt::Key_Escape}, modeList, modeAfter,
         "Ethernet, mode writes 0"},
        {"network page, Network Mode: None chosen by Return", toModeList, modeList,
         {Qt::Key_Down, Qt::Key_Down, Qt::Key_Return}, modeList,
         [&] {
             waitUntil([&] { return bodies(cam, 38, QStringLiteral("network")).size() > modeWrites; });
             return modeAfter();
         },
         "None, mode writes 1"},
        {"miscellaneous page, integrated microphones switch: Return", toMics, mics, {Qt::Key_Return}, mics,
         [&] {
             heardAll(QStringLiteral("VSK1"));
             return QStringLiteral("writes ") + QString::number(deviceWrites(cam) - camWrites);
         },
         "writes 0"},
        {"miscellaneous page, integrated microphones switch: Left, Right", toMics, mics,
         {Qt::Key_Left, Qt::Key_Right}, mics,
         [&] {
             heardAll(QStringLiteral("VSK1"));
             return QStringLiteral("writes ") + QString::number(deviceWrites(cam) - camWrites);
         },
         "writes 0"},
        {"miscellaneous page, integrated microphones switch: Space", toMics, mics, {Qt::Key_Space}, mics,
         [&] {
             waitUntil([&] { return deviceWrites(cam) > camWrites; });
             heardAll(QStringLiteral("VSK1"));
             return QStringLiteral("writes ") + QString::number(deviceWrites(cam) - camWrites);
         },
         "writes 1"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.where);
        modeWrites = bodies(cam, 38, QStringLiteral("network")).size();
        camWrites = deviceWrites(cam);
        ASSERT_TRUE(c.reach()) << "the keys never get there";
        EXPECT_EQ(mainWindow()->focusWidget(), c.focusBefore())
            << "the keys start on " << qPrintable(describe(mainWindow()->focusWidget()));
        for (int key : c.keys)
            press(key);
        ASSERT_TRUE(runPostedEvents());
        EXPECT_EQ(c.device().toStdString(), c.holds);
        EXPECT_EQ(mainWindow()->focusWidget(), c.focusAfter())
            << "the focus is on " << qPrintable(describe(mainWindow()->focusWidget()));
    }
    shot(mainWindow(), QStringLiteral("keys_act_last"));
}

// One activation, one window: a network taken in a Wi-Fi list (the set-up's
// and the Wi-Fi page's) with Return opens its join window once, though the
// Return reaches the list twice (as a screen reader's key listener may hand
// a key on again).
TEST_F(PageKeysFixture, ANetworkTakenTwiceOpensOneJoinWindow)
{
    plugPending(sim::Family::Orbrin, "ORJ1", "1.0.2.7");
    plugDevice(sim::Family::Orbrin, "ORJ2", "1.3.0.5");
    const auto take = [&](QOVAPopUpButton *list, int row) {
        activateMain();
        ASSERT_TRUE(tabTo(list, 30)) << "Tab never reaches the network list";
        press(Qt::Key_Down);
        ASSERT_TRUE(waitUntil([&] { return list->view()->isVisible(); }));
        for (int i = 0; i < 12 && list->view()->currentIndex().row() != row; ++i)
            press(list->view()->currentIndex().row() < row ? Qt::Key_Down : Qt::Key_Up);
        press(Qt::Key_Return);
        QTest::keyClick(list->view(), Qt::Key_Return);
    };
    const auto joinWindows = [&] { return shownWindows<QOVAWifiBaseWindow>(mainWindow()); };
    const auto check = [&](const char *where, QOVAPopUpButton *list) {
        SCOPED_TRACE(where);
        ASSERT_TRUE(waitUntil([&] { return list->findText(QStringLiteral("Guest")) >= 0 && list->isEnabled(); }));
        take(list, list->findText(QStringLiteral("Guest")));
        QCoreApplication::processEvents();
        EXPECT_EQ(joinWindows().size(), 1);
        for (QOVAWifiBaseWindow *window : joinWindows())
            window->reject();
        ASSERT_TRUE(waitUntil([&] { return joinWindows().isEmpty(); }));
    };

    QOVASetupWizardController *w = openWizard("ORJ1");
    ASSERT_TRUE(w);
    walkToName(w);
    nameDevice(w, QStringLiteral("Keys Room"));
    auto *oob = qobject_cast<QOVAHalvexWiFiView *>(w->topPage());
    ASSERT_TRUE(oob);
    check("set-up", oob->oobWifiSelectButton());

    ASSERT_TRUE(openDevicePage(QStringLiteral("ORJ2")));
    clickTab("STRING_ADMIN_SETTINGS");
    clickEntry("STRING_WIFI_SETTINGS");
    auto *wifi = qobject_cast<QOVAWiFISettingsView *>(page()->currentView());
    ASSERT_TRUE(wifi);
    check("Wi-Fi page", wifi->wifiSelectButton());
}

// Pages whose control destroys (restarts, resets): arrived at by the keys
// and by a click on the side menu (the focus then in the page before), the
// focus is never on that control but on the menu row the page was chosen
// by, and Return there changes nothing: no other page, no question, no
// write to the device.
TEST_F(PageKeysFixture, DestructiveControlsNeverHaveTheFocusOnArrival)
{
    SimHandle bar = plugDevice(sim::Family::Orbrin, "ORR1", "1.3.0.5");
    bar.state->setAdminPassword("admin");
    struct Case {
        const char *entry;
        const char *getter;
        std::function<QWidget *()> destructive;
    };
    const Case cases[] = {
        {"STRING_SYSTEM_RESTART", "systemRestartView",
         [&] { return qobject_cast<QOVASystemRestartView *>(page()->currentView())->restartButton(); }},
        {"STRING_FACTORY_RESET", "factoryResetView",
         [&] { return qobject_cast<QOVAFactoryResetView *>(page()->currentView())->restartButton(); }},
    };
    // The page on screen has ended its showing (its reads answered) and the
    // events posted meanwhile (a focus moved on the next turn) have run.
    const auto shown = [&](const char *getter) {
        if (!waitUntil([&] {
                return page()->currentGetter() == QLatin1String(getter) && !page()->pageProgressIndicator()->isVisible();
            }))
            return false;
        bool turned = false;
        QTimer::singleShot(0, [&] { turned = true; });
        return waitUntil([&] { return turned; });
    };
    // The video bar answers in the order it is asked: once a read sent now
    // is answered, any request sent before it has reached the device.
    const auto deviceHeardAll = [&] {
        bool answered = false;
        QOVAIOManager::usbManagerShared()->getOrbrinPasswordEnableModel(QOVAActionTicket::unowned("test"),
            QStringLiteral("ORR1"), [&](const QOVAReplyObject &) { answered = true; },
            [&](const QOVAFailure &) { answered = true; });
        return waitUntil([&] { return answered; });
    };
    openByKeys(QStringLiteral("ORR1"));
    ASSERT_TRUE(waitUntil([&] { return page() && delegate()->currentController() == page(); }));
    ASSERT_TRUE(waitUntil([&] { return !menu()->isAnimating(); }));
    chooseByKeys(menu()->adminSettingsCell());
    ASSERT_TRUE(waitUntil([&] { return page()->currentGetter() == QLatin1String("adminSigninView"); }));
    activateMain();
    type(QStringLiteral("admin"));
    press(Qt::Key_Return);
    ASSERT_TRUE(shown("orbrinGeneralView"));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.entry);
        for (const char *how : {"keys", "click"}) {
            SCOPED_TRACE(how);
            // Back on the first page of the group, the focus in its field.
            clickEntry("STRING_GENERAL_SETTINGS");
            ASSERT_TRUE(shown("orbrinGeneralView"));
            activateMain();
            ASSERT_TRUE(tabTo([](QWidget *f) { return f->inherits("QLineEdit"); }, 60));
            ASSERT_TRUE(waitUntil([&] { return entryCell(c.entry) != nullptr; }));
            QWidget *row = entryCell(c.entry);
            if (QLatin1String(how) == QLatin1String("keys"))
                chooseByKeys(row);
            else
                clickEntry(c.entry);
            ASSERT_TRUE(shown(c.getter));
            activateMain();
            EXPECT_NE(focus(), c.destructive()) << "the focus arrives on " << qPrintable(describe(c.destructive()));
            ASSERT_EQ(focus(), row) << "the focus arrives on " << qPrintable(describe(focus()))
                                    << ", not on the row the page was chosen by";
            const int before = deviceWrites(bar);
            // A confirmation runs its own event loop: a timer that loop turns
            // notes it and says no.
            bool asked = false;
            QTimer answer;
            answer.setInterval(5);
            QObject::connect(&answer, &QTimer::timeout, [&] {
                if (QWidget *modal = QApplication::activeModalWidget(); modal && modal->isVisible()) {
                    asked = true;
                    QTest::keyClick(modal->focusWidget() ? modal->focusWidget() : modal, Qt::Key_Escape);
                }
            });
            answer.start();
            // The row takes Return as a click, made on the next turn; what
            // the click does has been done when it is signalled.
            QSignalSpy pressed(qobject_cast<QAbstractButton *>(row), &QAbstractButton::clicked);
            press(Qt::Key_Return);
            EXPECT_TRUE(waitUntil([&] { return pressed.count() == 1; })) << "Return does not press the row";
            answer.stop();
            EXPECT_FALSE(asked) << "Return after the arrival asked to reset";
            EXPECT_EQ(page()->currentGetter(), QLatin1String(c.getter)) << "Return after the arrival left the page";
            ASSERT_TRUE(deviceHeardAll());
            ASSERT_EQ(deviceWrites(bar), before) << "Return after the arrival changed the device";
        }
    }
}

// The menu bar by keys: F10 opens its first menu, Alt alone puts the keys
// on it, Alt with a menu's letter opens that menu and an item's letter in
// an open menu chooses the item; every menu and item has a letter of its
// own within its menu.
TEST_F(PageKeysFixture, MenuBarOpensByF10AltAndLetters)
{
    activateMain();
    QMenuBar *bar = mainWindow()->findChild<QMenuBar *>();
    ASSERT_TRUE(bar);
    const auto letterOf = [](const QString &text) -> QChar {
        const qsizetype at = QString(text).replace(QStringLiteral("&&"), QStringLiteral("__")).indexOf(QLatin1Char('&'));
        return at >= 0 && at + 1 < text.size() ? text.at(at + 1).toLower() : QChar();
    };
    QList<QChar> menuLetters;
    for (QAction *menuAction : bar->actions()) {
        const QChar letter = letterOf(menuAction->text());
        EXPECT_FALSE(letter.isNull()) << "no letter: " << qPrintable(menuAction->text());
        EXPECT_FALSE(menuLetters.contains(letter)) << "letter taken twice: " << qPrintable(menuAction->text());
        menuLetters << letter;
        QList<QChar> itemLetters;
        for (QAction *item : menuAction->menu()->actions()) {
            if (item->isSeparator())
                continue;
            const QChar itemLetter = letterOf(item->text());
            EXPECT_FALSE(itemLetter.isNull()) << "no letter: " << qPrintable(item->text());
            EXPECT_FALSE(itemLetters.contains(itemLetter)) << "letter taken twice: " << qPrintable(item->text());
            itemLetters << itemLetter;
        }
    }
    const auto openMenu = [&]() -> QMenu * {
        QMenu *open = nullptr;
        waitUntil([&] {
            for (QAction *a : bar->actions())
                open = a->menu()->isVisible() ? a->menu() : open;
            return open != nullptr;
        });
        return open;
    };
    const auto closeMenus = [&] {
        for (int i = 0; i < 3 && (QApplication::activePopupWidget() || bar->activeAction()); ++i)
            press(Qt::Key_Escape);
        activateMain();
    };

    // F10: the first menu opens.
    press(Qt::Key_F10);
    QMenu *menu = openMenu();
    EXPECT_EQ(menu, bar->actions().first()->menu()) << "F10 does not open the first menu";
    closeMenus();

    // Alt alone: the bar takes the keys; Right and Down open the next menu.
    press(Qt::Key_Alt, Qt::AltModifier);
    EXPECT_TRUE(bar->activeAction()) << "Alt does not put the keys on the menu bar";
    closeMenus();

    // Alt and the Help menu's letter, then the letter of its last item.
    QAction *helpMenu = bar->actions().last();
    ASSERT_FALSE(letterOf(helpMenu->text()).isNull());
    QTest::keyClick(mainWindow(), letterOf(helpMenu->text()).toLatin1(), Qt::AltModifier);
    menu = openMenu();
    ASSERT_EQ(menu, helpMenu->menu()) << "Alt and the Help menu's letter do not open it";
    closeMenus();

    // The application menu's About by its letters: About opens.
    QAction *appMenu = bar->actions().first();
    ASSERT_FALSE(letterOf(appMenu->text()).isNull());
    QTest::keyClick(mainWindow(), letterOf(appMenu->text()).toLatin1(), Qt::AltModifier);
    menu = openMenu();
    ASSERT_EQ(menu, appMenu->menu());
    QAction *about = menu->actions().first();
    ASSERT_FALSE(letterOf(about->text()).isNull());
    QTest::keyClick(menu, letterOf(about->text()).toLatin1());
    QWidget *window = nullptr;
    EXPECT_TRUE(waitUntil([&] {
        for (QWidget *w : QApplication::topLevelWidgets())
            window = w->inherits("QOVAAboutWindow") && w->isVisible() ? w : window;
        return window != nullptr;
    })) << "the About item's letter does not open About";
    if (window)
        window->close();
}

namespace {

// WCAG 2 contrast of a colour drawn (with its alpha) over an opaque
// background.
double contrastOver(const QColor &text, const QColor &background)
{
    const double a = text.alphaF();
    const QColor drawn = QColor::fromRgbF(float(text.redF() * a + background.redF() * (1 - a)),
                                          float(text.greenF() * a + background.greenF() * (1 - a)),
                                          float(text.blueF() * a + background.blueF() * (1 - a)));
    return QOVAFocus::contrastRatio(drawn, background);
}

// The colour of the first link in a rich text.
QColor linkColour(QTextDocument *document)
{
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat format = it.fragment().charFormat();
            if (format.isAnchor())
                return format.foreground().color();
        }
    }
    return QColor();
}

} // namespace

// Text against what it is drawn on, as the pages draw it: every pair at
// 4.5:1 or more.
TEST_F(PageKeysFixture, TextsReachFourAndAHalfToOneAgainstTheirBackground)
{
    plugDevice(sim::Family::Orbrin, "ORC1", "1.3.0.5");
    ASSERT_TRUE(waitUntil([&] { return tileOf("ORC1") != nullptr; }));
    QOVACollectionViewItem *tile = tileOf("ORC1");
    QOVANavigationView *navigation = delegate()->navigationView();
    QOVASegmentItem *unselected = navigation->updateItem();
    QOVAHalvexSignInView signInPage;
    QOVAFirmwareStatusView installed;
    installed.setViewStatus(1, QStringLiteral("2026-01-02"));
    const QColor white(Qt::white);
    const QColor tileFace = colorWithString(QStringLiteral("e9f7fe"), 1.0);

    ASSERT_TRUE(openDevicePage("ORC1"));
    ASSERT_TRUE(waitUntil([&] { return page()->currentGetter() == QLatin1String("statusInfoView"); }));
    auto *status = qobject_cast<QOVAStatusBaseView *>(page()->currentView());
    ASSERT_TRUE(status);

    struct Pair {
        const char *what;
        QColor text;
        QColor background;
    };
    const Pair pairs[] = {
        {"tile title", tile->nameLabel()->displayColor(), tileFace},
        {"tile subtitle", tile->userLabel()->displayColor(), tileFace},
        {"unselected tab label on the blue bar", unselected->titleLabel()->displayColor(),
         colorWithString(QStringLiteral("01579b"), 1.0)},
        {"unselected tab label on the dark bar", unselected->titleLabel()->displayColor(),
         colorWithString(QStringLiteral("222222"), 1.0)},
        {"licence link", linkColour(signInPage.descriptionLabel()->document()), white},
        {"status page Help link", status->referenceLabel()->displayColor(), white},
        {"\"Installed\" on a firmware row", installed.statusLabel()->displayColor(), white},
        {"\"Installed\" date on a firmware row", installed.timeLabel()->displayColor(), white},
        {"\"Installed\" date on the firmware page", installed.timeLabel()->displayColor(),
         colorWithString(QStringLiteral("f6f6f6"), 1.0)},
    };
    for (const Pair &pair : pairs) {
        ASSERT_TRUE(pair.text.isValid()) << pair.what;
        EXPECT_GE(contrastOver(pair.text, pair.background), 4.5)
            << pair.what << ": " << qPrintable(pair.text.name(QColor::HexArgb)) << " on "
            << qPrintable(pair.background.name());
    }
    // The navigation bar shows the unselected tab on the colour it has now.
    EXPECT_GE(contrastOver(unselected->titleLabel()->displayColor(), navigation->backgroundColor()), 4.5);
}
