// The application used with the keyboard alone and read by a screen reader:
// every page and dialog of each family walked through QAccessible and with
// Tab, and the user's main paths taken with key presses only (no pointer),
// on the real application with simulated devices.

#include "accessibility/KeyboardSupport.h"
#include "OpenList.h"
#include "setup/wizard/SetupWizardTestSupport.h"

#include "QOVAAboutWindow.h"
#include "QOVACollectionViewItem.h"
#include "network/QOVAIPV4Window.h"
#include "QOVANavigationView.h"
#include "QOVASegmentItem.h"
#include "network/QOVANetworkView.h"
#include "network/QOVAWiFISettingsView.h"
#include "network/QOVAWifiBaseWindow.h"
#include "network/QOVAWifiManageWindow.h"
#include "network/QOVAWiFiSimpleWindow.h"
#include "menu/QOVATabCell.h"
#include "settings/QOVAFactoryResetView.h"
#include "settings/QOVAOrbrinGeneralView.h"
#include "settings/QOVAPasswordSettingsView.h"

#include "QOVADialog.h"
#include "camera/QOVACameraSettingsView.h"
#include "camera/QOVAPresetView.h"

#include <QDialog>
#include <QWindow>
#include "certificates/QOVACertificateFilePanels.h"
#include "certificates/QOVACertificatesView.h"
#include "certificates/QOVACreateCertificateWindow.h"
#include "certificates/QOVAInstallCertificateWindow.h"
#include "firmware/ui/QOVAFirmwareUpgradeCell.h"
#include "firmware/ui/QOVAFirmwareViewController.h"
#include "settings/QOVAAudioTestWindow.h"
#include "settings/QOVAConfigurationView.h"
#include "device/QOVAVaskoStatusView.h"
#include "setup/QOVAHalvexWiFiView.h"
#include "settings/QOVAAudioDiagnosticsView.h"
#include "settings/QOVALogView.h"
#include "settings/QOVAMiscellaneousView.h"
#include "platform/TimeScale.h"

#include <QAbstractSlider>
#include <QDBusInterface>
#include <QDBusObjectPath>
#include <QDBusReply>
#include <QElapsedTimer>
#include <QAbstractSpinBox>
#include <QFile>
#include <functional>
#include <QPushButton>
#include <QFileDialog>
#include <QLineEdit>
#include <QMenuBar>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTimer>

#include <memory>

using namespace wizardtest;
using keyboard::press;
using keyboard::reach;
using keyboard::tabTo;
using keyboard::type;

namespace {

bool isTile(QWidget *w) { return qobject_cast<QOVACollectionViewItem *>(w) != nullptr; }
bool isMenuCell(QWidget *w) { return w && w->inherits("QOVAMenuCell"); }

// What keeps a window from being a dialog of the application: a QDialog,
// modal for the main window and transient for it (the desktop keeps it
// there and, under Wayland, places it there), with nothing to maximize. One
// the user cannot act in (it says that something is under way) is neither
// modal nor given the keys.
QStringList dialogFaults(QWidget *window, QWidget *main)
{
    QStringList faults;
    const QString name = QLatin1String(window->metaObject()->className());
    if (!qobject_cast<QDialog *>(window))
        faults << name + QStringLiteral(" is no QDialog");
    const auto *dialog = qobject_cast<QOVADialog *>(window);
    if (dialog && !dialog->takesKeys()) {
        if (window->windowModality() != Qt::NonModal || !(window->windowFlags() & Qt::WindowDoesNotAcceptFocus))
            faults << name + QStringLiteral(" has nothing to act on but takes the keys");
    } else if (window->windowModality() == Qt::NonModal) {
        faults << name + QStringLiteral(" is not modal");
    }
    if (!window->windowHandle() || window->windowHandle()->transientParent() != main->windowHandle())
        faults << name + QStringLiteral(" is not transient for the main window");
    if (window->windowFlags() & Qt::WindowMaximizeButtonHint)
        faults << name + QStringLiteral(" offers to maximize");
    return faults;
}

class KeyboardFixture : public WizardFixture {
protected:
    // The camera's wired port reports 802.1X (PEAP): its security window
    // shows every field and drop-down it has.
    static void reportPort8021x(SimHandle &cam)
    {
        const std::pair<const char *, const char *> port8021x[] = {
            {"securityType", "802.1 x EAP"}, {"eapMethod", "PEAP"}, {"identity", "dana"}, {"anonymousIdentity", ""},
            {"password", ""}, {"phase2", "MSCHAPV2"}, {"caCert", ""}, {"clientCert", ""}, {"privateKey", ""},
            {"privateKeyPass", ""}};
        for (const auto &[key, value] : port8021x)
            ASSERT_TRUE(
                cam.state->setSetting(QStringLiteral("ethernet-802.1x"), QLatin1String(key), QLatin1String(value)));
    }

    // The main window takes the keys (the offscreen platform hands the
    // activation to each toast it shows).
    void activateMain()
    {
        mainWindow()->activateWindow();
        ASSERT_TRUE(waitUntil([this] { return QApplication::activeWindow() == mainWindow(); }));
    }

    // Everything a screen reader and a Tab walk find wrong on what is shown
    // now, each line prefixed with where.
    void checkShown(const QString &where, bool walkTab = true)
    {
        for (QWidget *window : keyboard::shownWindows(mainWindow())) {
            for (const QString &fault : keyboard::accessibilityFaults(window))
                m_faults << where + QStringLiteral(": ") + fault;
        }
        if (!walkTab)
            return;
        activateMain();
        for (const QString &fault : keyboard::tabWalk(mainWindow()).faults)
            m_faults << where + QStringLiteral(" (Tab): ") + fault;
    }

    // Opens every row of every group of the side menu of the open device
    // page (with the pointer: the walk looks at the pages, not at the menu's
    // keys) and checks each page.
    void checkEveryRow(const QString &family)
    {
        openEverySideMenuRow([&](const QString &title) {
            settle();
            checkShown(family + QLatin1Char('/') + title + QLatin1Char('/') + page()->currentGetter());
            checkCameraPadOn(family);
        });
    }

    // The simulated camera frames the group, which turns the camera page's
    // pad and presets off: the page is checked again as the camera says it
    // stopped.
    void checkCameraPadOn(const QString &family)
    {
        if (auto *camera = qobject_cast<QOVACameraSettingsView *>(page()->currentView())) {
            camera->updateWithGroupFraming(false, false);
            settle();
            checkShown(family + QStringLiteral("/camera page with the pad on"));
        }
    }

    // A page's first reads answered and the side menu still.
    void settle() { EXPECT_TRUE(pageSettled()); }

    void expectNoFaults()
    {
        EXPECT_TRUE(m_faults.isEmpty()) << m_faults.size() << " faults:\n" << qPrintable(m_faults.join(QLatin1Char('\n')));
        m_faults.clear();
    }

    // Goes back to the device list with the keyboard: the back button of the
    // navigation bar.
    void backToListByKeys()
    {
        activateMain();
        QOVAButton *back = delegate()->navigationView()->backButton();
        ASSERT_TRUE(back && back->isVisible());
        ASSERT_TRUE(tabTo(back)) << "Tab never reaches the back button";
        press(Qt::Key_Return);
        ASSERT_TRUE(waitUntil([this] { return delegate()->currentController() == delegate()->deviceListController(); }));
    }

    // Opens a device from the list with the keyboard.
    void openByKeys(const QString &serial)
    {
        activateMain();
        QOVACollectionViewItem *tile = tileOf(serial);
        ASSERT_TRUE(tile);
        ASSERT_TRUE(reach(tile, isTile)) << "the keyboard never reaches the tile of " << qPrintable(serial)
                                         << "; the focus is on " << qPrintable(keyboard::describe(QApplication::focusWidget()));
        press(Qt::Key_Return);
    }

    // Chooses a side-menu cell with the keyboard.
    void chooseByKeys(QWidget *cell)
    {
        activateMain();
        ASSERT_TRUE(reach(cell, isMenuCell)) << "the keyboard never reaches the menu cell "
                                             << qPrintable(keyboard::describe(cell));
        press(Qt::Key_Return);
        if (QOVATabControlView *m = menu()) {
            ASSERT_TRUE(waitUntil([m] { return !m->isAnimating(); }));
        }
    }

    // The dialog of that class shown over the main window once it has the
    // keys; null when none came.
    template <typename Window>
    Window *openedWindow()
    {
        Window *window = nullptr;
        waitUntil([&] {
            for (auto *w : mainWindow()->findChildren<Window *>())
                window = w->isVisible() ? w : window;
            return window && QApplication::activeWindow() == window;
        });
        return window && QApplication::activeWindow() == window ? window : nullptr;
    }

    // The device's page of that group and entry (none: the group's own
    // page), opened with the pointer from wherever the shell is.
    QOVADisplayBaseView *showPage(const char *serial, const char *group, const char *entry, const char *getter)
    {
        if (!page() || !page()->model() || page()->model()->serialNumber != QLatin1String(serial)) {
            if (page() && delegate()->currentController() == page())
                backToListByKeys();
            EXPECT_TRUE(openDevicePage(QLatin1String(serial)));
        }
        // The groups fold up again, so the one wanted is on show.
        clickTab("STRING_STATUS");
        clickTab(group);
        if (entry) {
            EXPECT_TRUE(waitUntil([&] { return entryCell(entry) != nullptr; }));
            clickEntry(entry);
        }
        EXPECT_TRUE(waitUntil([&] { return page()->currentGetter() == QLatin1String(getter); })) << qPrintable(page()->currentGetter());
        settle();
        return page()->currentView();
    }

    // Opens the device's Wi-Fi page and its "Join other network…" window
    // with the keyboard; null when the window did not open and take the keys.
    QOVAWifiBaseWindow *openJoinByKeys(const char *serial)
    {
        if (!openDevicePage(QLatin1String(serial)))
            return nullptr;
        clickTab("STRING_ADMIN_SETTINGS");
        clickEntry("STRING_WIFI_SETTINGS");
        auto *wifi = qobject_cast<QOVAWiFISettingsView *>(page()->currentView());
        if (!wifi || !waitUntil([&] { return wifi->joinOtherNetWorkButton()->isVisible() && wifi->joinOtherNetWorkButton()->isEnabled(); }))
            return nullptr;
        activateMain();
        EXPECT_TRUE(tabTo(wifi->joinOtherNetWorkButton())) << "Tab never reaches \"Join other network…\"";
        press(Qt::Key_Return);
        return openedWindow<QOVAWifiBaseWindow>();
    }

    QStringList m_faults;
};

} // namespace

// A screen reader and a Tab walk on the device list, every page of each
// family's device and the firmware page.
TEST_F(KeyboardFixture, EveryPageHasNamedControlsAndTabVisitsThemAll)
{
    plugDevice(sim::Family::Orbrin, "OR1", "1.3.0.5");
    plugDevice(sim::Family::Vasko, "VS1", "V1.3.0");
    plugDevice(sim::Family::Pirok, "PK1");
    checkShown(QStringLiteral("device list"));

    for (const char *serial : {"OR1", "VS1", "PK1"}) {
        SCOPED_TRACE(serial);
        ASSERT_TRUE(openDevicePage(QLatin1String(serial)));
        settle();
        checkEveryRow(QLatin1String(serial));
    }
    click(delegate()->navigationView()->updateItem());
    ASSERT_TRUE(waitUntil([this] { return delegate()->currentController() == delegate()->firmwareController(); }));
    settle();
    checkShown(QStringLiteral("firmware page"));
    expectNoFaults();
}

// The dialogs: each read by a screen reader, closed by Escape, and its
// default button taken by Return (never a destructive one).
TEST_F(KeyboardFixture, DialogsTakeEscapeAsCancelAndReturnAsTheirDefault)
{
    SimHandle bar = plugDevice(sim::Family::Orbrin, "OR2", "1.3.0.5");
    SimHandle cam = plugDevice(sim::Family::Vasko, "VS2", "V1.3.0");

    // About, from the application menu's shortcut-less entry.
    const auto openAbout = [&] {
        QAction *about = mainWindow()->findChild<QMenuBar *>()->actions().first()->menu()->actions().first();
        about->trigger();
        QOVAAboutWindow *window = nullptr;
        EXPECT_TRUE(waitUntil([&] {
            window = mainWindow()->findChild<QOVAAboutWindow *>();
            return window && window->isVisible() && QApplication::activeWindow() == window;
        }));
        return window;
    };
    for (int key : {Qt::Key_Escape, Qt::Key_Return}) {
        QOVAAboutWindow *about = openAbout();
        ASSERT_TRUE(about);
        for (const QString &fault : keyboard::accessibilityFaults(about))
            m_faults << QStringLiteral("About: ") + fault;
        m_faults << dialogFaults(about, mainWindow());
        QPointer<QOVAAboutWindow> gone(about);
        press(key);
        EXPECT_TRUE(waitUntil([&] { return !gone || !gone->isVisible(); })) << "About stays open after key " << key;
    }

    // The Wi-Fi join window of the video bar: Escape leaves it.
    QOVAWifiBaseWindow *join = openJoinByKeys("OR2");
    ASSERT_TRUE(join) << "the join window did not open and take the keys";
    for (const QString &fault : keyboard::accessibilityFaults(join))
        m_faults << QStringLiteral("join window: ") + fault;
    m_faults << dialogFaults(join, mainWindow());
    for (const QString &fault : keyboard::tabWalk(join).faults)
        m_faults << QStringLiteral("join window (Tab): ") + fault;
    EXPECT_TRUE(join->isAncestorOf(QApplication::focusWidget())) << "the focus is not in the join window";
    QPointer<QOVAWifiBaseWindow> joinGone(join);
    activateMain();
    join->activateWindow();
    ASSERT_TRUE(waitUntil([&] { return QApplication::activeWindow() == join; }));
    press(Qt::Key_Escape);
    EXPECT_TRUE(waitUntil([&] { return !joinGone || !joinGone->isVisible(); })) << "Escape does not close the join window";

    // Factory reset: Escape cancels and Return does not reset.
    clickEntry("STRING_FACTORY_RESET");
    auto *reset = qobject_cast<QOVAFactoryResetView *>(page()->currentView());
    ASSERT_TRUE(reset);
    for (int key : {Qt::Key_Escape, Qt::Key_Return}) {
        activateMain();
        ASSERT_TRUE(tabTo(reset->restartButton())) << "Tab never reaches Reset";
        // The confirmation runs its own event loop: a timer that loop turns
        // answers it once it is up.
        bool asked = false;
        QTimer answer;
        answer.setInterval(5);
        QObject::connect(&answer, &QTimer::timeout, [&] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (!box || !box->isVisible())
                return;
            answer.stop();
            asked = true;
            for (const QString &fault : keyboard::accessibilityFaults(box))
                m_faults << QStringLiteral("reset confirmation: ") + fault;
            m_faults << dialogFaults(box, mainWindow());
            QTest::keyClick(box->focusWidget() ? box->focusWidget() : box, Qt::Key(key));
        });
        answer.start();
        press(Qt::Key_Return);
        EXPECT_TRUE(waitUntil([&] { return asked && !QApplication::activeModalWidget(); }));
        answer.stop();
        EXPECT_TRUE(asked) << "no confirmation";
        // The reset would go out from the confirmation's answer.
        ASSERT_TRUE(runPostedEvents());
        EXPECT_EQ(requestCount(bar, "reset") + requestCount(bar, "factory_reset"), 0) << "key " << key << " reset the device";
    }

    // The camera's IPv4 window: Escape leaves it, Return confirms it.
    ASSERT_TRUE(openDevicePage("VS2"));
    clickTab("STRING_ADMIN_SETTINGS");
    clickEntry("STRING_NETWORK_SETTINGS");
    auto *net = qobject_cast<QOVANetworkView *>(page()->currentView());
    ASSERT_TRUE(net);
    ASSERT_TRUE(waitUntil([&] { return net->ethernetIPV4SettingButton()->isVisible() && net->ethernetIPV4SettingButton()->isEnabled(); }));
    for (int key : {Qt::Key_Escape, Qt::Key_Return}) {
        activateMain();
        ASSERT_TRUE(tabTo(net->ethernetIPV4SettingButton())) << "Tab never reaches \"Ethernet IPv4 settings\"";
        const int writesBefore = sent(cam, 40, "network");
        press(Qt::Key_Return);
        QOVAIPV4Window *ipv4 = openedWindow<QOVAIPV4Window>();
        ASSERT_TRUE(ipv4) << "the IPv4 window did not open and take the keys";
        EXPECT_TRUE(ipv4->isAncestorOf(QApplication::focusWidget())) << "the focus is not in the IPv4 window";
        if (key == Qt::Key_Escape) {
            shot(mainWindow(), "focus_ipv4_window");
            for (const QString &fault : keyboard::accessibilityFaults(ipv4))
                m_faults << QStringLiteral("IPv4 window: ") + fault;
        }
        QPointer<QOVAIPV4Window> gone(ipv4);
        // It opens on its first control on screen, the Method drop-down
        // (Return there opens its list: nothing is written), not on the
        // DNS field below it.
        EXPECT_EQ(QApplication::focusWidget(), ipv4->methodPopupButton())
            << "the IPv4 window opens on " << qPrintable(keyboard::describe(QApplication::focusWidget()));
        // Return confirms from a field.
        if (key == Qt::Key_Return)
            ASSERT_TRUE(tabTo(ipv4->dnsTextField())) << "Tab never reaches the first DNS server";
        press(key);
        EXPECT_TRUE(waitUntil([&] { return !gone || !gone->isVisible(); })) << "key " << key << " leaves the IPv4 window open";
        if (key == Qt::Key_Return) {
            EXPECT_TRUE(waitUntil([&] { return sent(cam, 40, "network") > writesBefore; }))
                << "Return did not confirm the IPv4 settings";
        } else {
            ASSERT_TRUE(runPostedEvents());
            EXPECT_EQ(sent(cam, 40, "network"), writesBefore) << "Escape wrote the IPv4 settings";
        }
        // The keys come back to a control a screen reader can name, not to
        // a panel.
        activateMain();
        const auto named = [] {
            QWidget *focus = QApplication::focusWidget();
            QAccessibleInterface *iface = focus ? QAccessible::queryAccessibleInterface(focus) : nullptr;
            return focus && focus->isVisible() && iface && !iface->text(QAccessible::Name).trimmed().isEmpty();
        };
        EXPECT_TRUE(waitUntil(named)) << "after the IPv4 window the focus is on "
                                      << qPrintable(keyboard::describe(QApplication::focusWidget()));
    }
    expectNoFaults();
}

namespace {

// Answers every save panel with a file in a folder of the test's own.
class SavingPanel : public QOVACertificateFilePanels {
public:
    explicit SavingPanel(QString path) : m_path(std::move(path)) {}
    void chooseFile(const QStringList &, Completion done) override
    {
        QTimer::singleShot(0, [done] { done(std::nullopt); });
    }
    void saveFile(const QString &, const QStringList &, Completion done) override
    {
        ++asked;
        QTimer::singleShot(0, [done, path = m_path] { done(path); });
    }
    // How many times a Save As was asked.
    static inline int asked = 0;

private:
    QString m_path;
};

// What a device was asked to change: every request but a read.
int writesTo(const SimHandle &handle)
{
    int n = 0;
    for (const Sent &s : sentRequests(handle))
        n += s.type != QLatin1String("GET");
    return n;
}

// Save panels answered by a SavingPanel while it lives.
struct PanelsAnswered {
    explicit PanelsAnswered(const QString &path) { QOVACertificateFilePanels::setShared(std::make_shared<SavingPanel>(path)); }
    ~PanelsAnswered() { QOVACertificateFilePanels::setShared(nullptr); }
};

} // namespace

namespace {

// Under the Wayland stage (its compositor named by ORVALINDE_COMPOSITOR_LOG):
// keys typed on the compositor's own keyboard, through its remote-desktop
// interface on the stage's D-Bus session, as a user's keys come. Without
// one the application has heard no input from the compositor, and a window
// that asks for the keys asks nothing (the request needs the serial of an
// input event): what the compositor does with such a request, for a dialog
// it has not shown yet say, would go untested. The keyboard stays until the
// end, so that the serial stays good.
class CompositorKeyboard {
public:
    static bool wanted()
    {
        return QGuiApplication::platformName() == QLatin1String("wayland")
               && !qEnvironmentVariableIsEmpty("ORVALINDE_COMPOSITOR_LOG");
    }

    // Under the Wayland stage (wanted()), the keyboard started and heard
    // once the main window is active (activate makes it so); elsewhere
    // nothing. Empty when done, else what went wrong.
    QString startWhereWanted(const std::function<void()> &activate)
    {
        if (!wanted())
            return {};
        activate();
        return typeUntilHeard();
    }

    // The compositor's log: its size now, and the criticals it logged
    // since a size it had.
    static qint64 logSize() { return QFile(qEnvironmentVariable("ORVALINDE_COMPOSITOR_LOG")).size(); }
    // (With warnings too: the failed assertions it logs at that level.)
    static QStringList criticalsSince(qint64 offset, bool assertionWarnings = false)
    {
        QFile log(qEnvironmentVariable("ORVALINDE_COMPOSITOR_LOG"));
        QStringList found;
        if (!log.open(QIODevice::ReadOnly) || !log.seek(offset))
            return found;
        for (const QString &line : QString::fromUtf8(log.readAll()).split(QLatin1Char('\n'))) {
            if (line.contains(QLatin1String("-CRITICAL **"))
                || (assertionWarnings && line.contains(QLatin1String("-WARNING **")) && line.contains(QLatin1String("assertion"))))
                found << line;
        }
        return found;
    }

    ~CompositorKeyboard()
    {
        if (m_session)
            m_session->call(QStringLiteral("Stop"));
    }

    // A key without effect of its own (Shift), typed until the application
    // hears it: the compositor adds the keyboard to its seat once the
    // session starts, and a key typed before the application has it is
    // lost. Empty when it was heard, else what went wrong.
    QString typeUntilHeard()
    {
        const QString service = QStringLiteral("org.gnome.Mutter.RemoteDesktop");
        QDBusInterface desktop(service, QStringLiteral("/org/gnome/Mutter/RemoteDesktop"), service);
        const QDBusReply<QDBusObjectPath> path = desktop.call(QStringLiteral("CreateSession"));
        if (!path.isValid())
            return QStringLiteral("no remote-desktop session: ") + path.error().message();
        m_session = std::make_unique<QDBusInterface>(service, path.value().path(), service + QStringLiteral(".Session"));
        if (const QDBusMessage started = m_session->call(QStringLiteral("Start"));
            started.type() == QDBusMessage::ErrorMessage)
            return QStringLiteral("the session did not start: ") + started.errorMessage();
        struct Heard : QObject {
            bool heard = false;
            bool eventFilter(QObject *, QEvent *event) override
            {
                if (event->type() == QEvent::KeyRelease && event->spontaneous()
                    && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Shift)
                    heard = true;
                return false;
            }
        } heard;
        qApp->installEventFilter(&heard);
        constexpr uint kShift = 0xffe1;   // XK_Shift_L
        QElapsedTimer bound;
        bound.start();
        while (!heard.heard && bound.elapsed() < testsupport::hungTestBoundMs()) {
            m_session->call(QStringLiteral("NotifyKeyboardKeysym"), kShift, true);
            m_session->call(QStringLiteral("NotifyKeyboardKeysym"), kShift, false);
            (void)QTest::qWaitFor([&] { return heard.heard; }, 200);
        }
        qApp->removeEventFilter(&heard);
        return heard.heard ? QString() : QStringLiteral("the application never heard the compositor's key");
    }

    // A key typed on the compositor's keyboard, once the session is up
    // (typeUntilHeard), with a modifier held when one is given (its keysym):
    // it reaches the window the compositor gives the keys to, as a user's
    // does. False when the application never heard it.
    bool press(uint keysym, Qt::Key key, uint modifier = 0)
    {
        struct Heard : QObject {
            Qt::Key key;
            bool heard = false;
            bool eventFilter(QObject *, QEvent *event) override
            {
                // (Its press: what it opens may have the keys at its release.)
                if (event->type() == QEvent::KeyPress && event->spontaneous()
                    && static_cast<QKeyEvent *>(event)->key() == key)
                    heard = true;
                return false;
            }
        } heard;
        heard.key = key;
        qApp->installEventFilter(&heard);
        if (modifier)
            m_session->call(QStringLiteral("NotifyKeyboardKeysym"), modifier, true);
        m_session->call(QStringLiteral("NotifyKeyboardKeysym"), keysym, true);
        m_session->call(QStringLiteral("NotifyKeyboardKeysym"), keysym, false);
        if (modifier)
            m_session->call(QStringLiteral("NotifyKeyboardKeysym"), modifier, false);
        (void)QTest::qWaitFor([&] { return heard.heard; }, testsupport::hungTestBoundMs());
        qApp->removeEventFilter(&heard);
        return heard.heard;
    }

private:
    std::unique_ptr<QDBusInterface> m_session;
};

} // namespace

// The other dialogs, each opened with the keyboard from its page: read well
// by a screen reader, Tab goes round them, the focus starts on their first
// control, Escape closes them and writes nothing, and Return takes their
// default button, which never destroys anything.
TEST_F(KeyboardFixture, EveryOtherDialogOpensByKeysAndTakesEscapeAndReturn)
{
    // Under the Wayland stage the application has heard a key of the
    // compositor's, so that a dialog that asks for the keys as it opens
    // really asks.
    CompositorKeyboard compositorKeys;
    const QString keyboardFault = compositorKeys.startWhereWanted([this] { activateMain(); });
    ASSERT_TRUE(keyboardFault.isEmpty()) << qPrintable(keyboardFault);
    QTemporaryDir dir;
    PanelsAnswered panels(dir.filePath(QStringLiteral("saved.zip")));
    SimHandle bar = plugDevice(sim::Family::Orbrin, "ORD1", "1.3.0.5");
    bar.state->setCertificates({{"wifiCaCert", "Wifi Issuer", "wifi-ca", "2032-02-02", {}}});
    bar.state->setSavedSsids({QStringLiteral("Lobby"), QStringLiteral("Meeting Room")});
    SimHandle cam = plugDevice(sim::Family::Vasko, "VSD1", "V1.3.0.2");
    // The wired port reports 802.1X, so its window shows its text fields.
    ASSERT_NO_FATAL_FAILURE(reportPort8021x(cam));

    // Tab to the control that opens the dialog and press the key on it.
    const auto byKeys = [&](QWidget *control, int key = Qt::Key_Return) {
        activateMain();
        EXPECT_TRUE(waitUntil([&] { return control->isVisible() && control->isEnabled(); }));
        EXPECT_TRUE(tabTo(control)) << "Tab never reaches " << qPrintable(keyboard::describe(control));
        press(key);
    };
    const auto adminPage = [&](const char *serial, const char *group, const char *entry, const char *getter) {
        return showPage(serial, group, entry, getter);
    };
    // The dialog that opened, found by its window type (any QDialog shown
    // over the application), once it has the keys.
    const auto shown = [&](const char *className) -> QWidget * {
        QDialog *window = nullptr;
        waitUntil([&] {
            window = nullptr;
            for (QWidget *w : QApplication::topLevelWidgets())
                if (auto *d = qobject_cast<QDialog *>(w); d && d->isVisible() && QApplication::activeWindow() == d)
                    window = d;
            return window != nullptr;
        });
        if (!window)
            return nullptr;
        EXPECT_TRUE(window->inherits(className)) << "a " << window->metaObject()->className() << " opened";
        m_faults << dialogFaults(window, mainWindow());
        return window;
    };

    const auto certificates = [&] {
        return qobject_cast<QOVACertificatesView *>(adminPage("ORD1", "STRING_ADMIN_SETTINGS", "STRING_CERTIFICATES", "certificatesView"));
    };
    const auto wifiPage = [&] {
        return qobject_cast<QOVAWiFISettingsView *>(adminPage("ORD1", "STRING_ADMIN_SETTINGS", "STRING_WIFI_SETTINGS", "wifiSettignsView"));
    };

    struct Case {
        const char *name;
        const char *windowClass;
        std::function<void()> open;
        SimHandle *device;
        bool controls = true;   // false: a progress window with nothing to press
        // What Return in a text field saves to the device (nothing when the
        // dialog has no such field).
        struct Save {
            int msgId = 0;
            const char *url = nullptr;
            const char *key = nullptr;   // a key of the body sent
        } onReturn = {};
        // Escape leaves the dialog; false where its one button acts and
        // Escape does nothing.
        bool escapeLeaves = true;
        // Return leaves the dialog by its default; false where the default
        // waits for fields still empty (it names the first of them).
        bool returnLeaves = true;
        // Escape does what the one button does (ends a running recording,
        // which is kept and offered for saving, as Stop does).
        bool escapeActs = false;
    };
    const Case cases[] = {
        {"certificate creation", "QOVACreateCertificateWindow",
         [&] { byKeys(certificates()->createButton()); },
         &bar, true, {}, true, false},
        {"certificate installation", "QOVAInstallCertificateWindow",
         [&] { byKeys(certificates()->installButton()); },
         &bar},
        {"certificate details", "QOVACertificateDetailWindow",
         [&] {
             auto *view = certificates();
             EXPECT_TRUE(waitUntil([&] { return view->cells().size() == 1; }));
             byKeys(view->cells().first()->deleteButton());
         },
         &bar},
        {"Wi-Fi enterprise join", "QOVAWiFiEAPWindow",
         [&] {
             auto *wifi = wifiPage();
             EXPECT_TRUE(waitUntil([&] { return wifi->wifiSelectButton()->count() > 1; }));
             // Down opens the list on the network chosen (Return on the
             // closed list is the window's), Down goes on to the network,
             // Return picks it.
             byKeys(wifi->wifiSelectButton(), Qt::Key_Down);
             QAbstractItemView *list = wifi->wifiSelectButton()->view();
             EXPECT_TRUE(list->isVisible()) << "Down did not open the list";
             for (int i = 0; i < 12 && list->currentIndex().data().toString() != QLatin1String("Corporate"); ++i)
                 press(Qt::Key_Down);
             press(Qt::Key_Return);
         },
         &bar},
        {"Wi-Fi saved networks", "QOVAWifiManageWindow",
         [&] {
             byKeys(wifiPage()->joinWiFiButton());
             // The two saved networks, each with its delete button.
             EXPECT_TRUE(waitUntil([&] { return mainWindow()->findChildren<QOVAWifiCell *>().size() == 2; }));
         },
         &bar},
        {"audio test", "QOVAAudioTestWindow",
         [&] { byKeys(qobject_cast<QOVAAudioDiagnosticsView *>(adminPage("ORD1", "STRING_DIAGNOSTICS", nullptr, "audioDiagnosticsView"))->startTestButton()); },
         &bar, true, {}, true, true, true},
        {"log download", "QOVALogWindow",
         [&] {
             auto *logs = qobject_cast<QOVALogView *>(adminPage("ORD1", "STRING_DIAGNOSTICS", "STRING_LOGS", "logView"));
             // The fetch stays under way until the test lets its reply go
             // (at the case's end): its bound (a minute, real time here)
             // does not end it while the test looks at the window.
             platform::setTimeScale(1.0);
             sim::SimFaults held;
             held.holdMethod = QStringLiteral("GET");
             held.holdUrl = QStringLiteral("system_log");
             bar.device->setFaults(held);
             byKeys(logs->sysLogDownloadButton());
         },
         &bar, false},
        {"name rule", "QOVANameRuleWindow",
         [&] { byKeys(qobject_cast<QOVAOrbrinGeneralView *>(adminPage("VSD1", "STRING_ADMIN_SETTINGS", "STRING_GENERAL_SETTINGS", "orbrinGeneralView"))->nameRuleButton()); },
         &cam},
        {"Ethernet 802.1X", "QOVA8021xEthernetWindow",
         [&] {
             auto *net = qobject_cast<QOVANetworkView *>(adminPage("VSD1", "STRING_ADMIN_SETTINGS", "STRING_NETWORK_SETTINGS", "networkView"));
             EXPECT_TRUE(waitUntil([&] { return net->eth802_1_xModel() != nullptr; }));
             byKeys(net->ethernetSecuritySettingButton());
         },
         &cam, true, {40, "network", "Security_802_1_x"}},
        {"power warning", "QOVAPowerWarningWindow",
         [&] {
             // The status page never shows the button that opens it.
             qobject_cast<QOVAVaskoStatusView *>(adminPage("VSD1", "STRING_STATUS", nullptr, "statusInfoView"))->showPowerWarning();
         },
         &cam},
        {"restart confirmation", "QOVDeviceRestartWindow",
         [&] {
             // The flip itself writes (after a read of the page's record):
             // what Escape or Return then sends is counted from its end.
             auto *misc = qobject_cast<QOVAMiscellaneousView *>(
                 adminPage("VSD1", "STRING_ADMIN_SETTINGS", "STRING_MISCELLANEOUS", "miscellaneousView"));
             const int before = writesTo(cam);
             byKeys(misc->intergratedMicrophonesSwitch(), Qt::Key_Space);
             ASSERT_TRUE(waitUntil([&] { return writesTo(cam) > before; })) << "the flip wrote nothing";
         },
         &cam},
        {"advanced camera settings", "QOVACameraSettingWindow",
         [&] {
             auto *camera = qobject_cast<QOVACameraSettingsView *>(
                 adminPage("ORD1", "STRING_USER_SETTINGS", "STRING_CAMERA_CONTROL", "cameraSettingsView"));
             camera->updateWithGroupFraming(false, false);
             byKeys(camera->advanceButton());
         },
         &bar},
    };
    // The tests' time scale again after each case, and after one that
    // failed on its way.
    const double scale = platform::timeScale();
    struct Rescale {
        double scale;
        ~Rescale() { platform::setTimeScale(scale); }
    } rescale{scale};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        for (int key : {Qt::Key_Escape, Qt::Key_Return}) {
            SCOPED_TRACE(key == Qt::Key_Escape ? "Escape" : "Return");
            c.open();
            QWidget *window = shown(c.windowClass);
            ASSERT_TRUE(window) << c.name << " did not open and take the keys";
            const int writesBefore = writesTo(*c.device);
            const int saveAsBefore = SavingPanel::asked;
            const bool saves = key == Qt::Key_Return && c.onReturn.url;
            const QString saveUrl = QLatin1String(c.onReturn.url);
            const int savesBefore = saves ? sent(*c.device, c.onReturn.msgId, saveUrl) : 0;
            auto *keys = qobject_cast<QOVADialog *>(window);
            ASSERT_TRUE(keys) << c.name << " is no dialog of the application";
            QWidget *focus = QApplication::focusWidget();
            if (c.controls) {
                EXPECT_TRUE(focus && window->isAncestorOf(focus) && focus->isVisible())
                    << "the focus starts on " << qPrintable(keyboard::describe(focus));
                EXPECT_FALSE(focus && focus->property("qova_destructive").toBool())
                    << "the focus starts on " << qPrintable(keyboard::describe(focus));
                // With a default to take, Return where the dialog opens acts
                // on nothing unseen: the focus starts on the default, on a
                // field or on a drop-down (which opens its list), never on
                // another button.
                if (QOVAButton *def = keys->defaultButton()) {
                    EXPECT_TRUE(focus == def || qobject_cast<QLineEdit *>(focus) || qobject_cast<QAbstractSlider *>(focus)
                                || qobject_cast<QAbstractSpinBox *>(focus) || qobject_cast<QComboBox *>(focus))
                        << "the focus starts on " << qPrintable(keyboard::describe(focus)) << ", where Return does not take "
                        << qPrintable(keyboard::describe(def));
                }
            }
            if (key == Qt::Key_Escape) {
                shot(window, QStringLiteral("dialog_%1").arg(QLatin1String(c.windowClass)));
                for (const QString &fault : keyboard::accessibilityFaults(window))
                    m_faults << QLatin1String(c.name) + QStringLiteral(": ") + fault;
                if (c.controls) {
                    for (const QString &fault : keyboard::tabWalk(window).faults)
                        m_faults << QLatin1String(c.name) + QStringLiteral(" (Tab): ") + fault;
                    focus->setFocus(Qt::TabFocusReason);
                }
            }
            // Return closes the dialog when it has a default (an action
            // waiting for its fields has none yet, or names the field).
            const bool closes = c.controls
                                && (key == Qt::Key_Escape ? c.escapeLeaves
                                                          : c.returnLeaves && keys->defaultButton() != nullptr);
            QPointer<QWidget> open(window);
            if (saves) {
                // Return in a field (a pop-up opens its list with it).
                ASSERT_TRUE(tabTo([&](QWidget *w) { return window->isAncestorOf(w) && w->inherits("QLineEdit"); }, 12));
            }
            press(key);
            if (closes) {
                EXPECT_TRUE(waitUntil([&] { return !open || !open->isVisible(); })) << "the dialog stays open";
            } else {
                ASSERT_TRUE(runPostedEvents());
                EXPECT_TRUE(open && open->isVisible()) << "the dialog closed with nothing chosen";
            }
            if (saves) {
                EXPECT_TRUE(waitUntil([&] { return sent(*c.device, c.onReturn.msgId, saveUrl) > savesBefore; }))
                    << "Return did not save";
                const QList<QJsonObject> written = bodies(*c.device, c.onReturn.msgId, saveUrl);
                EXPECT_TRUE(!written.isEmpty() && written.last().contains(QLatin1String(c.onReturn.key)))
                    << "Return saved something else";
            } else if (key == Qt::Key_Escape && c.escapeActs) {
                EXPECT_TRUE(waitUntil([&] { return SavingPanel::asked > saveAsBefore; }))
                    << "Escape did not act: nothing was offered for saving";
            } else {
                ASSERT_TRUE(runPostedEvents());
                EXPECT_EQ(writesTo(*c.device), writesBefore) << "the device was changed";
            }
            if (key == Qt::Key_Escape && !c.escapeActs) {
                EXPECT_EQ(SavingPanel::asked, saveAsBefore) << "Escape asked where to save";
            }
            if (open && open->isVisible()) {
                if (QOVAButton *out = keys->rejectButton() ? keys->rejectButton() : keys->defaultButton())
                    out->performClick();
                // A window that waits for the device closes once the device
                // answers.
                c.device->device->setFaults({});
                // A reply held back goes now, and the window ends with it.
                c.device->device->releaseDelayedReplies();
                EXPECT_TRUE(waitUntil([&] { return !open || !open->isVisible(); }));
            }
            c.device->device->setFaults({});
            platform::setTimeScale(scale);
        }
    }
    expectNoFaults();
}

namespace {

// What keeps the keys from working now: no window has them, or the focus
// is nowhere, on a hidden or disabled widget, or on one Tab never stops at
// and a screen reader cannot name (a panel); empty when they work.
QString keysFault()
{
    QWidget *window = QApplication::activeWindow();
    if (!window || !window->isVisible())
        return QStringLiteral("no window has the keys");
    QWidget *focus = QApplication::focusWidget();
    if (!focus)
        return QStringLiteral("nothing has the focus in ") + keyboard::describe(window);
    if (!focus->isVisible() || !focus->isEnabled())
        return QStringLiteral("the focus is on a hidden or disabled ") + keyboard::describe(focus);
    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(focus);
    if (!(focus->focusPolicy() & Qt::TabFocus) || !iface || iface->text(QAccessible::Name).trimmed().isEmpty())
        return QStringLiteral("the focus is on ") + keyboard::describe(focus) + QStringLiteral(", which has no name");
    return QString();
}

// The desktop's file chooser that has the keys; null when none came.
QFileDialog *openChooser()
{
    QFileDialog *chooser = nullptr;
    waitUntil([&] {
        for (QWidget *w : QApplication::topLevelWidgets()) {
            if (auto *d = qobject_cast<QFileDialog *>(w); d && d->isVisible() && QApplication::activeWindow() == d)
                chooser = d;
        }
        return chooser != nullptr;
    });
    return chooser;
}

} // namespace

// Every window that opens a file chooser or shows a result, walked by keys
// to its end and back through the desktop's own choosers: after each step
// (a window opened, a chooser answered with Return or left with Escape, a
// result shown, a window gone) a window has the keys and the focus is on a
// shown, enabled control a screen reader names, the control that opened
// what went when it is still there.
TEST_F(KeyboardFixture, EveryChooserAndResultGivesTheKeysBack)
{
    QOVACertificateFilePanels::setShared(nullptr);
    QTemporaryDir dir;
    SimHandle bar = plugDevice(sim::Family::Orbrin, "ORC1", "1.3.0.5");
    const QString certificate = dir.filePath(QStringLiteral("ca.pem"));
    {
        QFile file(certificate);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("-----BEGIN CERTIFICATE-----\nMIIB\n-----END CERTIFICATE-----\n");
    }
    ScreenRecorder screen;
    QString where;
    const auto step = [&](const QString &what) {
        where = what;
        if (!waitUntil([] { return keysFault().isEmpty(); }))
            m_faults << what + QStringLiteral(": ") + keysFault();
    };
    // The focus is on that control (the one that opened what went).
    const auto backOn = [&](const QString &what, QWidget *control) {
        step(what);
        if (!waitUntil([&] { return QApplication::focusWidget() == control; }))
            m_faults << what + QStringLiteral(": the focus is on ") + keyboard::describe(QApplication::focusWidget())
                            + QStringLiteral(", not on ") + keyboard::describe(control);
    };
    const auto byKeys = [&](QWidget *control) {
        activateMain();
        ASSERT_TRUE(waitUntil([&] { return control->isVisible() && control->isEnabled(); }));
        ASSERT_TRUE(tabTo(control)) << "Tab never reaches " << qPrintable(keyboard::describe(control));
        press(Qt::Key_Return);
    };
    // Answers the chooser that opened: Return on the path typed in its name
    // field, or Escape when there is no path.
    const auto answer = [&](const QString &path) {
        QFileDialog *chooser = openChooser();
        ASSERT_TRUE(chooser) << qPrintable(where) << ": no chooser took the keys";
        QPointer<QFileDialog> open(chooser);
        if (path.isEmpty()) {
            press(Qt::Key_Escape);
        } else {
            auto *name = chooser->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
            ASSERT_TRUE(name);
            // Qt's own dialog: its name field takes the path (typed, a
            // completer would open over it).
            name->setFocus(Qt::TabFocusReason);
            name->setText(path);
            press(Qt::Key_Return);
        }
        ASSERT_TRUE(waitUntil([&] { return !open || !open->isVisible(); })) << "the chooser stays open";
    };
    // The result the step waits for: a toast, or the file written.
    const auto toastAfter = [&](qsizetype before) {
        EXPECT_TRUE(waitUntil([&] { return screen.toasts().size() > before; })) << "no result shown";
    };
    const auto written = [&](const QString &path) {
        EXPECT_TRUE(waitUntil([&] { return QFile::exists(path) && !QApplication::activeModalWidget(); }))
            << qPrintable(path) << " was not written";
    };
    const auto certificates = [&] {
        return qobject_cast<QOVACertificatesView *>(
            showPage("ORC1", "STRING_ADMIN_SETTINGS", "STRING_CERTIFICATES", "certificatesView"));
    };

    struct Walk {
        const char *name;
        std::function<void()> walk;
    };
    const Walk walks[] = {
        {"certificate installation",
         [&] {
             QOVACertificatesView *view = certificates();
             ASSERT_TRUE(view);
             byKeys(view->installButton());
             auto *window = openedWindow<QOVAInstallCertificateWindow>();
             ASSERT_TRUE(window);
             step(QStringLiteral("install window"));
             for (const QString &path : {QString(), certificate}) {
                 ASSERT_TRUE(tabTo(window->chooseButton(), 12)) << "Tab never reaches Choose File";
                 press(Qt::Key_Return);
                 answer(path);
                 step(path.isEmpty() ? QStringLiteral("install window, chooser left") : QStringLiteral("install window, file chosen"));
                 EXPECT_TRUE(window->isAncestorOf(QApplication::focusWidget())) << "the keys are not in the install window";
             }
             press(Qt::Key_Escape);
             backOn(QStringLiteral("install window closed"), view->installButton());
         }},
        {"signing request",
         [&] {
             QOVACertificatesView *view = certificates();
             ASSERT_TRUE(view);
             byKeys(view->createButton());
             auto *window = openedWindow<QOVACreateCertificateWindow>();
             ASSERT_TRUE(window);
             step(QStringLiteral("signing request form"));
             for (int i = 0; i < QOVACreateCertificateWindow::FieldCount; ++i) {
                 ASSERT_TRUE(tabTo(window->field(i), 12));
                 type(i == 0 ? QStringLiteral("CH") : QStringLiteral("Keys"));
             }
             press(Qt::Key_Return);
             ASSERT_TRUE(waitUntil([&] { return window->downloadButton()->isVisible(); })) << "no signing request created";
             backOn(QStringLiteral("signing request created"), window->downloadButton());
             press(Qt::Key_Return);
             answer(dir.filePath(QStringLiteral("client.csr")));
             written(dir.filePath(QStringLiteral("client.csr")));
             backOn(QStringLiteral("signing request saved"), view->createButton());
         }},
        {"log download",
         [&] {
             auto *logs = qobject_cast<QOVALogView *>(showPage("ORC1", "STRING_DIAGNOSTICS", "STRING_LOGS", "logView"));
             ASSERT_TRUE(logs);
             byKeys(logs->sysLogDownloadButton());
             answer(QString());
             backOn(QStringLiteral("log chooser left"), logs->sysLogDownloadButton());
             const qsizetype toasts = screen.toasts().size();
             press(Qt::Key_Return);
             answer(dir.filePath(QStringLiteral("log.zip")));
             toastAfter(toasts);
             EXPECT_TRUE(waitUntil([] { return !QApplication::activeModalWidget(); }));
             backOn(QStringLiteral("logs saved"), logs->sysLogDownloadButton());
         }},
        {"configuration",
         [&] {
             auto *config = qobject_cast<QOVAConfigurationView *>(
                 showPage("ORC1", "STRING_ADMIN_SETTINGS", "STRING_CONFIGURATION", "configurationView"));
             ASSERT_TRUE(config);
             const QString saved = dir.filePath(QStringLiteral("room.xml"));
             byKeys(config->exportLocalFileButton());
             answer(saved);
             written(saved);
             backOn(QStringLiteral("configuration exported"), config->exportLocalFileButton());
             const qsizetype toasts = screen.toasts().size();
             byKeys(config->importConfigFileButton());
             answer(saved);
             toastAfter(toasts);
             backOn(QStringLiteral("configuration imported"), config->importConfigFileButton());
         }},
        {"audio test",
         [&] {
             auto *audio = qobject_cast<QOVAAudioDiagnosticsView *>(
                 showPage("ORC1", "STRING_DIAGNOSTICS", nullptr, "audioDiagnosticsView"));
             ASSERT_TRUE(audio);
             byKeys(audio->startTestButton());
             auto *window = openedWindow<QOVAAudioTestWindow>();
             ASSERT_TRUE(window);
             step(QStringLiteral("audio test running"));
             const QString saved = dir.filePath(QStringLiteral("test.tar"));
             // Return stops the recording and asks where to save it.
             press(Qt::Key_Return);
             answer(saved);
             written(saved);
             backOn(QStringLiteral("audio test saved"), audio->startTestButton());
         }},
        {"firmware from a local file",
         [&] {
             delegate()->showDeviceController(delegate()->deviceListController());
             activateMain();
             click(delegate()->navigationView()->updateItem());
             ASSERT_TRUE(waitUntil([&] { return delegate()->currentController() == delegate()->firmwareController(); }));
             QOVAFirmwareUpgradeCell *cell = nullptr;
             ASSERT_TRUE(waitUntil([&] {
                 for (int row = 0; row < 4 && !cell; ++row)
                     cell = qobject_cast<QOVAFirmwareUpgradeCell *>(delegate()->firmwareController()->viewAtRow(row));
                 return cell && cell->localUpdateButton()->isVisible();
             }));
             byKeys(cell->localUpdateButton());
             answer(QString());
             backOn(QStringLiteral("local file chooser left"), cell->localUpdateButton());
         }},
    };
    for (const Walk &walk : walks) {
        SCOPED_TRACE(walk.name);
        walk.walk();
    }
    expectNoFaults();
}

// An install that fails, walked by keys several times in one start:
// Install, Choose File, a file the device cannot take, Install, "The
// operation failed.", Escape. Each pass ends with the install window gone
// and the keys on the page's Install; under the Wayland stage the
// compositor logged no critical of any request of ours on the way.
TEST_F(KeyboardFixture, AFailedInstallClosesCleanlyEveryTime)
{
    CompositorKeyboard compositorKeys;
    const bool compositor = CompositorKeyboard::wanted();
    const QString keyboardFault = compositorKeys.startWhereWanted([this] { activateMain(); });
    ASSERT_TRUE(keyboardFault.isEmpty()) << qPrintable(keyboardFault);
    QOVACertificateFilePanels::setShared(nullptr);
    QTemporaryDir dir;
    SimHandle bar = plugDevice(sim::Family::Orbrin, "ORI1", "1.3.0.5");
    // Two files whose install fails: one the device refuses (no
    // certificate in it), one the window refuses unsent (larger than a
    // device takes). Passes alternate between them.
    const QStringList failing = {dir.filePath(QStringLiteral("refused.pem")), dir.filePath(QStringLiteral("large.pem"))};
    for (const QString &path : failing) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(path.endsWith(QLatin1String("large.pem")) ? QByteArray(QOVAInstallCertificateWindow::kMaximumFileSize + 1, 'A')
                                                            : QByteArray("not a certificate\n"));
    }
    // Return and Escape as the user types them: on the compositor's
    // keyboard under the Wayland stage (each gives the application the
    // serial its requests to the compositor then carry).
    const auto userPress = [&](Qt::Key key) {
        if (!compositor) {
            press(key);
            return;
        }
        const uint keysym = key == Qt::Key_Escape ? 0xff1b : 0xff0d;   // XK_Escape, XK_Return
        EXPECT_TRUE(compositorKeys.press(keysym, key))
            << "the application never heard " << (key == Qt::Key_Escape ? "Escape" : "Return") << "; the keys are with "
            << qPrintable(keyboard::describe(QApplication::focusWidget())) << " in "
            << (QGuiApplication::focusWindow() ? qPrintable(QGuiApplication::focusWindow()->objectName()) : "no window");
    };
    auto *view = qobject_cast<QOVACertificatesView *>(
        showPage("ORI1", "STRING_ADMIN_SETTINGS", "STRING_CERTIFICATES", "certificatesView"));
    ASSERT_TRUE(view);
    for (int pass = 0; pass < 6; ++pass) {
        SCOPED_TRACE(pass);
        const QString &chosen = failing[pass % 2];
        const qint64 before = compositor ? CompositorKeyboard::logSize() : 0;
        activateMain();
        ASSERT_TRUE(waitUntil([&] { return view->installButton()->isVisible() && view->installButton()->isEnabled(); }));
        ASSERT_TRUE(tabTo(view->installButton())) << "Tab never reaches Install";
        userPress(Qt::Key_Return);
        // Deleted once closed.
        QPointer<QOVAInstallCertificateWindow> window = openedWindow<QOVAInstallCertificateWindow>();
        ASSERT_TRUE(window);
        ASSERT_TRUE(tabTo(window->chooseButton(), 12)) << "Tab never reaches Choose File";
        userPress(Qt::Key_Return);
        QFileDialog *chooser = openChooser();
        ASSERT_TRUE(chooser) << "no chooser took the keys";
        QPointer<QFileDialog> open(chooser);
        auto *name = chooser->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
        ASSERT_TRUE(name);
        name->setFocus(Qt::TabFocusReason);
        name->setText(chosen);
        userPress(Qt::Key_Return);
        ASSERT_TRUE(waitUntil([&] { return !open || !open->isVisible(); })) << "the chooser stays open";
        ASSERT_TRUE(waitUntil([&] { return window->filePath() == chosen; }));
        click(window->installButton());
        ASSERT_TRUE(waitUntil([&] { return window->isFailedViewShown() && window->failedLabel()->isVisible(); }));
        userPress(Qt::Key_Escape);
        ASSERT_TRUE(waitUntil([&] { return !window || !window->isVisible(); })) << "Escape left the install window open";
        EXPECT_TRUE(waitUntil([&] { return QApplication::focusWidget() == view->installButton(); }))
            << "the focus is on " << qPrintable(keyboard::describe(QApplication::focusWidget()));
        if (compositor) {
            // The compositor has given the keys back to the main window: it
            // has handled the requests of the pass.
            EXPECT_TRUE(waitUntil([&] { return QGuiApplication::focusWindow() == mainWindow()->windowHandle(); }));
            const QStringList criticals = CompositorKeyboard::criticalsSince(before);
            EXPECT_TRUE(criticals.isEmpty()) << qPrintable(criticals.join(QLatin1Char('\n')));
        }
    }
    expectNoFaults();
}

// The keys asked for a window the compositor has not shown yet (asked in
// the turn it is shown, after the application had a key of the
// compositor's, so that the ask reaches it): the window takes them once it
// is on screen, and the compositor is asked nothing it cannot do (asked to
// raise a window not yet in its stack, GNOME's logs a critical).
TEST_F(KeyboardFixture, AWindowAskedForBeforeItIsShownTakesTheKeysOnceShown)
{
    CompositorKeyboard compositorKeys;
    const bool compositor = CompositorKeyboard::wanted();
    const QString keyboardFault = compositorKeys.startWhereWanted([this] { activateMain(); });
    ASSERT_TRUE(keyboardFault.isEmpty()) << qPrintable(keyboardFault);
    for (int pass = 0; pass < 3; ++pass) {
        SCOPED_TRACE(pass);
        activateMain();
        const qint64 before = compositor ? CompositorKeyboard::logSize() : 0;
        auto dialog = std::make_unique<QOVADialog>(mainWindow());
        dialog->resize(320, 200);
        auto *button = new QPushButton(QStringLiteral("Close"), dialog.get());
        dialog->show();
        QOVADialog::askKeysFor(dialog.get());
        EXPECT_TRUE(waitUntil([&] { return QGuiApplication::focusWindow() == dialog->windowHandle(); }))
            << "the window never took the keys";
        button->setFocus(Qt::TabFocusReason);
        dialog->hide();
        dialog.reset();
        if (compositor) {
            // Back on the main window: the compositor has handled what the
            // pass asked of it.
            EXPECT_TRUE(waitUntil([&] { return QGuiApplication::focusWindow() == mainWindow()->windowHandle(); }));
            const QStringList criticals = CompositorKeyboard::criticalsSince(before);
            EXPECT_TRUE(criticals.isEmpty()) << qPrintable(criticals.join(QLatin1Char('\n')));
        }
    }
}

// Every drop-down of the dialogs, and of the network page that opens two of
// them, has its list opened by keys twenty times (F4, Alt+Down and Space in
// turn, the first right after its window took the keys), and Escape closes
// it again. Under the Wayland stage the keys are typed on the compositor's
// keyboard, and the compositor logged no critical (nor an assertion as a
// warning) on the way: no request of ours about a list, or about the window
// under it, that it could not carry out.
TEST_F(KeyboardFixture, EveryDropDownOfTheDialogsOpensByKeysCleanly)
{
    CompositorKeyboard compositorKeys;
    const bool compositor = CompositorKeyboard::wanted();
    const QString keyboardFault = compositorKeys.startWhereWanted([this] { activateMain(); });
    ASSERT_TRUE(keyboardFault.isEmpty()) << qPrintable(keyboardFault);
    QOVACertificateFilePanels::setShared(nullptr);
    SimHandle bar = plugDevice(sim::Family::Orbrin, "ORP1", "1.3.0.5");
    SimHandle cam = plugDevice(sim::Family::Vasko, "VSP1", "V1.3.0.2");
    // The wired port reports 802.1X: its window shows all its drop-downs.
    ASSERT_NO_FATAL_FAILURE(reportPort8021x(cam));

    struct Key {
        uint keysym;       // on the compositor's keyboard
        uint modifier;     // held with it (its keysym), or none
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        const char *name;
    };
    const Key opening[] = {{0xffc1, 0, Qt::Key_F4, Qt::NoModifier, "F4"},                    // XK_F4
                           {0xff54, 0xffe9, Qt::Key_Down, Qt::AltModifier, "Alt+Down"},     // XK_Down, XK_Alt_L
                           {0x20, 0, Qt::Key_Space, Qt::NoModifier, "Space"}};              // XK_space
    const Key escape = {0xff1b, 0, Qt::Key_Escape, Qt::NoModifier, "Escape"};               // XK_Escape
    // As the user types it: on the compositor's keyboard under the Wayland
    // stage, once the compositor gives the keys to the window they are for
    // (else the key goes where the keys were).
    const auto userPress = [&](const Key &key, QWindow *to) {
        if (!compositor) {
            press(key.key, key.modifiers);
            return;
        }
        ASSERT_TRUE(waitUntil([&] { return QGuiApplication::focusWindow() == to; }))
            << "the compositor never gave the keys to " << (to ? qPrintable(to->objectName()) : "a window") << " for "
            << key.name;
        ASSERT_TRUE(compositorKeys.press(key.keysym, key.key, key.modifier)) << "the application never heard " << key.name;
    };

    const auto networkPage = [&] {
        return qobject_cast<QOVANetworkView *>(showPage("VSP1", "STRING_ADMIN_SETTINGS", "STRING_NETWORK_SETTINGS", "networkView"));
    };
    const auto wifiPage = [&] {
        return qobject_cast<QOVAWiFISettingsView *>(showPage("ORP1", "STRING_ADMIN_SETTINGS", "STRING_WIFI_SETTINGS", "wifiSettignsView"));
    };
    // Tab to the control and Return on it: the window it opens, once it has
    // the keys.
    const auto opened = [&](QWidget *control) -> QWidget * {
        activateMain();
        EXPECT_TRUE(waitUntil([&] { return control->isVisible() && control->isEnabled(); }));
        EXPECT_TRUE(tabTo(control)) << "Tab never reaches " << qPrintable(keyboard::describe(control));
        press(Qt::Key_Return);
        return openedWindow<QOVADialog>();
    };
    // The network the Wi-Fi page's list chooses: the join window it opens.
    const auto joined = [&](const char *network) -> QWidget * {
        QOVAWiFISettingsView *wifi = wifiPage();
        EXPECT_TRUE(waitUntil([&] { return wifi->wifiSelectButton()->findText(QLatin1String(network)) >= 0; }));
        activateMain();
        EXPECT_TRUE(testsupport::walkOpenListTo(wifi->wifiSelectButton(), QString::fromUtf8(network)))
            << network << " is not in the list";
        press(Qt::Key_Return);
        return openedWindow<QOVADialog>();
    };
    struct Place {
        const char *name;
        std::function<QWidget *()> open;
    };
    const Place places[] = {
        {"network page",
         [&]() -> QWidget * {
             QOVANetworkView *net = networkPage();
             EXPECT_TRUE(waitUntil([&] { return net->networkModeSelectedButton()->isEnabled(); }));
             activateMain();
             return mainWindow();
         }},
        {"IPv4 window", [&] { return opened(networkPage()->ethernetIPV4SettingButton()); }},
        {"Ethernet 802.1X window",
         [&] {
             QOVANetworkView *net = networkPage();
             EXPECT_TRUE(waitUntil([&] { return net->eth802_1_xModel() != nullptr; }));
             return opened(net->ethernetSecuritySettingButton());
         }},
        {"Wi-Fi join, enterprise", [&] { return joined("Corporate"); }},
        {"Wi-Fi join, password",
         [&]() -> QWidget * {
             // Its drop-down shows with the advanced settings.
             auto *window = qobject_cast<QOVAWiFiSimpleWindow *>(joined("Studio"));
             if (window) {
                 EXPECT_TRUE(tabTo(window->advancedButton(), 12)) << "Tab never reaches the advanced settings";
                 press(Qt::Key_Space);
             }
             return window;
         }},
        {"Wi-Fi join of another network", [&] { return opened(wifiPage()->joinOtherNetWorkButton()); }},
        {"certificate installation",
         [&] {
             return opened(qobject_cast<QOVACertificatesView *>(
                               showPage("ORP1", "STRING_ADMIN_SETTINGS", "STRING_CERTIFICATES", "certificatesView"))
                               ->installButton());
         }},
    };
    constexpr int kOpenings = 20;
    for (const Place &place : places) {
        SCOPED_TRACE(place.name);
        const qint64 before = compositor ? CompositorKeyboard::logSize() : 0;
        QPointer<QWidget> window = place.open();
        ASSERT_TRUE(window) << place.name << " did not open and take the keys";
        QList<QPointer<QComboBox>> dropDowns;
        for (QComboBox *dropDown : window->findChildren<QComboBox *>())
            if (dropDown->window() == window && dropDown->isVisible() && dropDown->isEnabled())
                dropDowns << dropDown;
        EXPECT_FALSE(dropDowns.isEmpty()) << place.name << " shows no drop-down";
        for (const QPointer<QComboBox> &dropDown : dropDowns) {
            SCOPED_TRACE(qPrintable(keyboard::describe(dropDown)));
            for (int i = 0; i < kOpenings && dropDown; ++i) {
                const Key &key = opening[i % std::size(opening)];
                SCOPED_TRACE(key.name);
                // (Once its window has the keys: the focus put there
                // before would ask the compositor for them.)
                if (compositor)
                    ASSERT_TRUE(waitUntil([&] { return QGuiApplication::focusWindow() == window->windowHandle(); }));
                if (QApplication::focusWidget() != dropDown)
                    dropDown->setFocus(Qt::TabFocusReason);
                userPress(key, window->windowHandle());
                QWidget *list = dropDown->view()->window();
                ASSERT_TRUE(waitUntil([&] { return list->isVisible(); })) << key.name << " did not open the list";
                userPress(escape, list->windowHandle());
                ASSERT_TRUE(waitUntil([&] { return !list->isVisible(); })) << "Escape did not close the list";
                EXPECT_TRUE(waitUntil([&] { return QApplication::focusWidget() == dropDown; }))
                    << "the keys are on " << qPrintable(keyboard::describe(QApplication::focusWidget()));
            }
        }
        if (window != mainWindow()) {
            if (auto *dialog = qobject_cast<QOVADialog *>(window.data()))
                dialog->closeWindow();
            ASSERT_TRUE(waitUntil([&] { return !window || !window->isVisible(); })) << place.name << " stays open";
        }
        if (compositor) {
            // Back on the main window: the compositor has handled what was
            // asked of it.
            EXPECT_TRUE(waitUntil([&] { return QGuiApplication::focusWindow() == mainWindow()->windowHandle(); }));
            const QStringList criticals = CompositorKeyboard::criticalsSince(before, true);
            EXPECT_TRUE(criticals.isEmpty()) << qPrintable(criticals.join(QLatin1Char('\n')));
        }
    }
    expectNoFaults();
}

// Ctrl+Q quits while a dialog has the keys: the join window of the Wi-Fi
// page (its first field has the focus) and About.
TEST_F(KeyboardFixture, QuitShortcutQuitsWhileADialogIsOpen)
{
    plugDevice(sim::Family::Orbrin, "ORQ1", "1.3.0.5");
    int quits = 0;
    delegate()->setTerminateHandler([&] { ++quits; });

    QOVAWifiBaseWindow *join = openJoinByKeys("ORQ1");
    ASSERT_TRUE(join) << "the join window did not open and take the keys";
    ASSERT_TRUE(join->isAncestorOf(QApplication::focusWidget()));
    press(Qt::Key_Q, Qt::ControlModifier);
    EXPECT_EQ(quits, 1) << "Ctrl+Q in the join window did not quit";

    QAction *about = mainWindow()->findChild<QMenuBar *>()->actions().first()->menu()->actions().first();
    about->trigger();
    QOVAAboutWindow *window = openedWindow<QOVAAboutWindow>();
    ASSERT_TRUE(window) << "About did not open and take the keys";
    press(Qt::Key_Q, Qt::ControlModifier);
    EXPECT_EQ(quits, 2) << "Ctrl+Q in About did not quit";
}

// Each family's device opened from the device list and left again, every
// side-menu row chosen, with the keyboard alone.
TEST_F(KeyboardFixture, OpensEachFamilyAndChoosesEveryMenuRowByKeys)
{
    plugDevice(sim::Family::Orbrin, "OR3", "1.3.0.5");
    plugDevice(sim::Family::Vasko, "VS3", "V1.3.0");
    plugDevice(sim::Family::Pirok, "PK3");
    for (const char *serial : {"OR3", "VS3", "PK3"}) {
        SCOPED_TRACE(serial);
        openByKeys(QLatin1String(serial));
        ASSERT_TRUE(waitUntil([&] {
            return page() && delegate()->currentController() == page() && page()->model()
                   && page()->model()->serialNumber == QLatin1String(serial);
        })) << "Return on the tile did not open the device";
        QOVATabControlView *m = menu();
        ASSERT_TRUE(waitUntil([m] { return !m->isAnimating(); }));
        for (QOVATabCell *group : m->tabCells()) {
            if (!group->isVisible())
                continue;
            SCOPED_TRACE(qPrintable(group->titleView()->text()));
            QWidget *before = page()->currentView();
            chooseByKeys(group);
            EXPECT_TRUE(waitUntil([&] { return m->selectedCell() == group; })) << "the group was not chosen";
            if (group != m->statusTabCell()) {
                EXPECT_TRUE(waitUntil([&] { return page()->currentView() != before; }));
            }
            for (SystemSettingsSubView *list :
                 {m->currentUserSettingSubview(), m->currentAdminSubview(), m->currentDiagnosticsSubview()}) {
                if (!list || list->height() == 0)
                    continue;
                const auto cells = list->cells();
                for (qsizetype i = 1; i < cells.size(); ++i) {
                    SCOPED_TRACE(qPrintable(cells[i]->titleView()->text()));
                    QWidget *shown = page()->currentView();
                    chooseByKeys(cells[i]);
                    EXPECT_TRUE(waitUntil([&] { return page()->currentView() != shown && page()->currentView()->isVisible(); }))
                        << "the row did not open its page";
                    EXPECT_FALSE(QApplication::focusWidget() && !QApplication::focusWidget()->isVisible())
                        << "the focus is on a hidden " << qPrintable(keyboard::describe(QApplication::focusWidget()));
                    // The page arrived and read: the focus is still on its
                    // row, so that the next arrow goes on in the menu.
                    EXPECT_TRUE(waitUntil([&] { return !page()->pageProgressIndicator()->isVisible(); }));
                    settle();
                    EXPECT_EQ(mainWindow()->focusWidget(), cells[i])
                        << "the page took the focus: it is on " << qPrintable(keyboard::describe(mainWindow()->focusWidget()));
                }
            }
        }
        backToListByKeys();
    }
}

// General Settings: a new name typed and saved with the keyboard alone.
TEST_F(KeyboardFixture, ChangesAndSavesGeneralSettingsByKeys)
{
    SimHandle bar = plugDevice(sim::Family::Orbrin, "OR4", "1.3.0.5");
    activateMain();
    ASSERT_TRUE(reach(tileOf("OR4"), isTile));
    shot(mainWindow(), "focus_device_list");
    openByKeys("OR4");
    ASSERT_TRUE(waitUntil([&] { return page() && delegate()->currentController() == page(); }));
    ASSERT_TRUE(waitUntil([&] { return !menu()->isAnimating(); }));
    chooseByKeys(menu()->adminSettingsCell());
    ASSERT_TRUE(waitUntil([&] { return page()->currentGetter() == QLatin1String("orbrinGeneralView"); }));
    auto *general = qobject_cast<QOVAOrbrinGeneralView *>(page()->currentView());
    ASSERT_TRUE(general);
    ASSERT_TRUE(waitUntil([&] { return general->isReadFromDevice(); }));
    activateMain();
    ASSERT_TRUE(tabTo(general->deviceNameEditor())) << "Tab never reaches the device name";
    press(Qt::Key_A, Qt::ControlModifier);
    type(QStringLiteral("Keyboard Room"));
    shot(mainWindow(), "focus_general_settings_field");
    ASSERT_TRUE(tabTo(general->cameraVividSwitch())) << "Tab never reaches the camera vivid switch";
    shot(mainWindow(), "focus_general_settings_switch");
    ASSERT_TRUE(tabTo(general->saveButton())) << "Tab never reaches Save";
    shot(mainWindow(), "focus_general_settings");
    ScreenRecorder screen;
    press(Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] {
        const QList<QJsonObject> writes = bodies(bar, 2, "general");
        return !writes.isEmpty() && writes.last().value("device_name") == QJsonValue("Keyboard Room");
    })) << "Return on Save wrote nothing";
    EXPECT_TRUE(waitUntil([&] { return screen.has("toast:" + qtTrId("NOTIFICATION_TIP_SAVE_SUCCESSED")); }));
    // Save was held while it wrote, and stays unusable with nothing left to
    // save: the focus stays where the user pressed, on Save (named and
    // ringed), never on the back button that the next Return would press
    // nor on the page itself, which no screen reader names; Shift+Tab goes
    // on from it to the page's control before it.
    EXPECT_FALSE(general->saveButton()->isEnabled());
    EXPECT_EQ(mainWindow()->focusWidget(), general->saveButton())
        << "the focus is on " << qPrintable(keyboard::describe(mainWindow()->focusWidget()));
    shot(mainWindow(), "focus_general_settings_saved");
    press(Qt::Key_Backtab, Qt::ShiftModifier);
    const auto onControl = [&] {
        QWidget *focus = mainWindow()->focusWidget();
        QAccessibleInterface *iface = focus ? QAccessible::queryAccessibleInterface(focus) : nullptr;
        return focus && focus != general && general->isAncestorOf(focus) && QOVAPageFocus::takesFocus(focus) && iface
               && !iface->text(QAccessible::Name).trimmed().isEmpty();
    };
    EXPECT_TRUE(waitUntil(onControl)) << "the focus is on " << qPrintable(keyboard::describe(mainWindow()->focusWidget()));
}

// A preset recalled with the keyboard alone, on each family's camera page:
// a tile picked with Space, its Select reached from the tiles by Tab and
// from Save by Shift+Tab, and Return on Select recalls that preset.
TEST_F(KeyboardFixture, PresetIsRecalledByKeys)
{
    struct Case {
        sim::Family family;
        const char *serial;
        const char *firmware;
    };
    for (const Case &c : {Case{sim::Family::Orbrin, "ORP1", "1.3.0.5"}, Case{sim::Family::Vasko, "VSP1", "V1.3.0.2"}}) {
        SCOPED_TRACE(c.serial);
        SimHandle device = plugDevice(c.family, QLatin1String(c.serial), QLatin1String(c.firmware));
        auto *camera = qobject_cast<QOVACameraSettingsView *>(
            showPage(c.serial, "STRING_USER_SETTINGS", "STRING_CAMERA_CONTROL", "cameraSettingsView"));
        ASSERT_TRUE(camera);
        // The pad and the presets are on while the camera does not frame.
        camera->updateWithGroupFraming(false, false);
        QOVAPresetPanelBase *panel = camera->presetView() && camera->presetView()->isVisible()
                                         ? static_cast<QOVAPresetPanelBase *>(camera->presetView())
                                         : camera->presetsView();
        ASSERT_TRUE(panel && panel->isVisible());
        QOVAPresetTile *tile = panel->tileWithTag(1);
        ASSERT_TRUE(tile);
        activateMain();
        ASSERT_TRUE(waitUntil([&] { return tile->isEnabled(); }));
        ASSERT_TRUE(tabTo(tile)) << "Tab never reaches the first preset";
        press(Qt::Key_Space);
        ASSERT_TRUE(waitUntil([&] { return panel->selectButton()->isEnabled(); })) << "Space picks no preset";
        // Select and Save stand right of the tiles, Select above: Tab goes
        // from the tiles to Select, and Shift+Tab from Save to Select.
        ASSERT_TRUE(panel->saveButton()->isEnabled());
        panel->saveButton()->setFocus(Qt::TabFocusReason);
        press(Qt::Key_Backtab, Qt::ShiftModifier);
        EXPECT_EQ(QApplication::focusWidget(), panel->selectButton())
            << "Shift+Tab from Save went to " << qPrintable(keyboard::describe(QApplication::focusWidget()));
        tile->setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(tabTo([&](QWidget *w) { return w == panel->selectButton() || !panel->isAncestorOf(w); },
                          int(panel->tiles().size())));
        ASSERT_EQ(QApplication::focusWidget(), panel->selectButton())
            << "Tab from the tiles went to " << qPrintable(keyboard::describe(QApplication::focusWidget()));
        const QString url = QStringLiteral("preset_1");
        press(Qt::Key_Return);
        EXPECT_TRUE(waitUntil([&] {
            const QList<QJsonObject> recalls = bodies(device, 15, url);
            return !recalls.isEmpty() && recalls.last().value(QStringLiteral("action")) == QJsonValue("restore");
        })) << "Return on Select recalled nothing";
    }
}

// The password page: chosen from the side menu it leaves the focus on the
// menu's row (an arrow goes on in the menu, not into a field); Tab goes to
// its first field, leaves the three fields for "Allow a simple password"
// and Save, and comes back.
TEST_F(KeyboardFixture, PasswordPageLetsTabLeaveItsFields)
{
    SimHandle bar = plugDevice(sim::Family::Orbrin, "OR5", "1.3.0.5");
    ASSERT_TRUE(openDevicePage("OR5"));
    clickTab("STRING_ADMIN_SETTINGS");
    ASSERT_TRUE(waitUntil([&] { return entryCell("STRING_PASSWORD_SETTINGS") != nullptr; }));
    QWidget *row = entryCell("STRING_PASSWORD_SETTINGS");
    chooseByKeys(row);
    ASSERT_TRUE(waitUntil([&] { return page()->currentGetter() == QLatin1String("passwordSettingsView"); }));
    auto *view = qobject_cast<QOVAPasswordSettingsView *>(page()->currentView());
    ASSERT_TRUE(view);
    ASSERT_TRUE(waitUntil([&] { return view->simpleButton()->isEnabled(); }));
    activateMain();
    EXPECT_EQ(QApplication::focusWidget(), row) << "the focus is on " << qPrintable(keyboard::describe(QApplication::focusWidget()));
    press(Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), view->currentPasswordTextField()->securePwdTextField())
        << "Tab from the menu went to " << qPrintable(keyboard::describe(QApplication::focusWidget()));
    EXPECT_TRUE(tabTo(view->simpleButton(), 8)) << "Tab never reaches \"Allow a simple password\"";
    press(Qt::Key_Space);
    EXPECT_TRUE(view->simpleButton()->isChecked()) << "Space does not tick \"Allow a simple password\"";
    // The walk starts once the device has answered the change (the page
    // holds its controls while a write is out).
    ASSERT_TRUE(waitUntil([&] { return requestCount(bar, "simple_password") >= 2 && view->simpleButton()->isEnabled(); }));
    ASSERT_TRUE(runPostedEvents());
    const keyboard::TabWalk walk = keyboard::tabWalk(mainWindow());
    EXPECT_TRUE(walk.faults.isEmpty()) << qPrintable(walk.faults.join(QLatin1Char('\n')));
}

// The set-up wizard of each family from its first page to the device pages,
// with the keyboard alone: each page takes the focus in its first field,
// reads well to a screen reader and lets Tab go round; the country chosen
// stays chosen whatever keys the later pages get.
TEST_F(KeyboardFixture, SetUpWizardOfEachFamilyToItsEndByKeys)
{
    struct Case {
        sim::Family family;
        const char *serial;
        const char *firmware;
    };
    for (const Case &c : {Case{sim::Family::Orbrin, "ORK1", "1.0.2.7"}, Case{sim::Family::Vasko, "VSK1.01", "V1.2.4"}}) {
        SCOPED_TRACE(c.serial);
        const QString serial = QString::fromLatin1(c.serial).section(QLatin1Char('.'), 0, 0);
        SimHandle device = plugPending(c.family, QLatin1String(c.serial), QLatin1String(c.firmware));
        openByKeys(serial);
        ASSERT_TRUE(waitUntil([&] { return wizard() && wizard()->model() && wizard()->model()->serialNumber == serial; }))
            << "Return on the tile did not open the set-up";
        QOVASetupWizardController *w = wizard();
        const auto arrive = [&](const char *where, QWidget *first) {
            activateMain();
            EXPECT_EQ(QApplication::focusWidget(), first)
                << where << ": wanted " << qPrintable(keyboard::describe(first)) << ": the focus is on " << qPrintable(keyboard::describe(QApplication::focusWidget()));
            checkShown(QStringLiteral("%1 %2").arg(serial, QLatin1String(where)));
            // The walk went round: back to the first field.
            first->setFocus(Qt::TabFocusReason);
        };

        QOVAHalvexSignInView *signInPage = w->signInView();
        arrive("sign-in", signInPage->passwordTextField()->securePwdTextField());
        type(QStringLiteral("admin"));
        ASSERT_TRUE(tabTo(signInPage->agreementButton(), 10)) << "Tab never reaches the licence box";
        press(Qt::Key_Space);
        ASSERT_TRUE(signInPage->agreementButton()->isChecked());
        ASSERT_TRUE(tabTo(signInPage->signInButton(), 10)) << "Tab never reaches Sign In";
        press(Qt::Key_Return);
        ASSERT_TRUE(waitTop(w, Step::Password));

        QOVAHalvexPasswordView *passwordPage = w->passwordView();
        ASSERT_TRUE(waitUntil([&] { return passwordPage->isVisible(); }));
        arrive("password", passwordPage->currentTextField()->securePwdTextField());
        type(QStringLiteral("admin"));
        press(Qt::Key_Tab);
        type(QStringLiteral("S3cret!9"));
        press(Qt::Key_Tab);
        type(QStringLiteral("S3cret!9"));
        press(Qt::Key_Return);
        ASSERT_TRUE(waitTop(w, Step::Country));

        QTableView *table = w->countryView()->countryTableView();
        arrive("country", table);
        for (int i = 0; i < 5; ++i)
            press(Qt::Key_Down);
        const QString country = w->countryView()->selectedCountry();
        ASSERT_FALSE(country.isEmpty()) << "the arrows choose no country";
        ASSERT_TRUE(tabTo(w->countryView()->nextButton(), 5)) << "Tab never leaves the country list for Next";
        press(Qt::Key_Return);
        ASSERT_TRUE(waitTop(w, Step::DeviceName));

        QOVAHalvexDeviceNameView *namePage = w->deviceNameView();
        arrive("device name", namePage->userNameTextField());
        press(Qt::Key_A, Qt::ControlModifier);
        type(QStringLiteral("Keys Room"));
        ASSERT_TRUE(tabTo(namePage->pageControlView()->nextButton(), 10)) << "Tab never reaches Next";
        press(Qt::Key_Return);
        ASSERT_TRUE(waitTop(w, Step::Network));

        QOVAHalvexOOBBaseView *network = w->topPage();
        if (auto *wifi = qobject_cast<QOVAHalvexWiFiView *>(network)) {
            // Its controls wait for the Wi-Fi status (on in the simulator).
            ASSERT_TRUE(waitUntil([&] { return wifi->oobWifiSelectButton()->isEnabled(); }));
        }
        activateMain();
        checkShown(serial + QStringLiteral(" network"));
        ASSERT_TRUE(tabTo(network->pageControlView()->skipButton(), 20)) << "Tab never reaches Skip";
        press(Qt::Key_Return);
        ASSERT_TRUE(waitTop(w, Step::Provision));

        // The page's read answered: its controls wait for it.
        ASSERT_TRUE(answeredSoFar(serial));
        activateMain();
        checkShown(serial + QStringLiteral(" provisioning"));
        ASSERT_TRUE(tabTo(w->topPage()->pageControlView()->nextButton(), 20)) << "Tab never reaches Next";
        press(Qt::Key_Return);
        ASSERT_TRUE(waitTop(w, Step::Complete));

        activateMain();
        checkShown(serial + QStringLiteral(" complete"));
        ASSERT_TRUE(tabTo(w->completeView()->pageControlView()->nextButton(), 20)) << "Tab never reaches Finish";
        press(Qt::Key_Return);
        ASSERT_TRUE(waitUntil([&] { return page() && delegate()->currentController() == page(); }))
            << "Finish did not lead to the device pages";
        // Every write of the country carries the one chosen.
        for (const QJsonObject &body : bodies(device, 2, "general"))
            EXPECT_EQ(body.value("country_region").toString(), country);
        EXPECT_EQ(bodies(device, 2, "general").last().value("device_name"), QJsonValue("Keys Room"));
        backToListByKeys();
    }
    expectNoFaults();
}

// The country step goes on by the keys a user tries first, on each
// family's set-up: from the list it arrives on, Tab reaches Next (the row
// the list shows as current is the country chosen) and Return takes it, or
// an arrow chooses and Return in the list goes on.
TEST_F(KeyboardFixture, CountryStepGoesOnByTabOrReturnFromTheList)
{
    struct Case {
        sim::Family family;
        const char *serial;
        const char *firmware;
        std::initializer_list<int> keys;
    };
    const Case cases[] = {
        {sim::Family::Orbrin, "ORN1", "1.0.2.7", {Qt::Key_Tab, Qt::Key_Return}},
        {sim::Family::Orbrin, "ORN2", "1.0.2.7", {Qt::Key_Down, Qt::Key_Return}},
        {sim::Family::Vasko, "VSN1.01", "V1.2.4", {Qt::Key_Tab, Qt::Key_Down, Qt::Key_Return}},
        {sim::Family::Vasko, "VSN2.01", "V1.2.4", {Qt::Key_Down, Qt::Key_Return}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.serial);
        const QString serial = QString::fromLatin1(c.serial).section(QLatin1Char('.'), 0, 0);
        SimHandle device = plugPending(c.family, QLatin1String(c.serial), QLatin1String(c.firmware));
        QOVASetupWizardController *w = openWizard(serial);
        ASSERT_TRUE(w);
        signIn(w, QStringLiteral("admin"));
        changePassword(w, QStringLiteral("admin"), QStringLiteral("S3cret!9"));
        ASSERT_TRUE(waitTop(w, Step::Country));
        activateMain();
        ASSERT_EQ(QApplication::focusWidget(), w->countryView()->countryTableView());
        QStringList went;
        for (int key : c.keys) {
            press(key);
            went << keyboard::describe(QApplication::focusWidget());
        }
        EXPECT_TRUE(waitTop(w, Step::DeviceName)) << "the keys did not go on; the focus went "
                                                   << qPrintable(went.join(QStringLiteral(", ")));
        EXPECT_FALSE(w->countryView()->selectedCountry().isEmpty());
        delegate()->showDeviceController(delegate()->deviceListController());
    }
}

// The country list gives Tab back to the page, and once the country page is
// gone the focus is not left in its hidden list: keys on the later pages
// never change the country chosen.
TEST_F(KeyboardFixture, CountryListLetsTabGoAndKeepsItsChoiceOnLaterPages)
{
    plugPending(sim::Family::Orbrin, "ORK2", "1.0.2.7");
    QOVASetupWizardController *w = openWizard("ORK2");
    ASSERT_TRUE(w);
    signIn(w, QStringLiteral("admin"));
    changePassword(w, QStringLiteral("admin"), QStringLiteral("S3cret!9"));
    QTableView *table = w->countryView()->countryTableView();
    activateMain();
    table->setFocus(Qt::TabFocusReason);
    press(Qt::Key_Down);
    const QString country = w->countryView()->selectedCountry();
    ASSERT_FALSE(country.isEmpty());
    press(Qt::Key_Tab);
    EXPECT_NE(QApplication::focusWidget(), table) << "Tab stays in the country list";
    EXPECT_EQ(w->countryView()->selectedCountry().toStdString(), country.toStdString()) << "Tab changed the country";
    clickAndSettle(w->countryView()->nextButton());
    ASSERT_TRUE(waitTop(w, Step::DeviceName));
    activateMain();
    QWidget *focus = QApplication::focusWidget();
    EXPECT_TRUE(!focus || focus->isVisible()) << "the focus stays on a hidden " << qPrintable(keyboard::describe(focus));
    for (int i = 0; i < 6; ++i)
        press(Qt::Key_Tab);
    press(Qt::Key_Down);
    EXPECT_EQ(w->countryView()->selectedCountry().toStdString(), country.toStdString()) << "keys on the name page changed the country";
}

// A switch held while its write is in flight keeps the focus: it never
// falls on "Back to the device list" (a Return meanwhile stays on the page),
// and the switch has it again once the write answered.
TEST_F(KeyboardFixture, HeldControlKeepsTheFocusThroughItsWrite)
{
    plugDevice(sim::Family::Vasko, "VSH1", "V1.3.0.2");
    ASSERT_TRUE(openDevicePage(QStringLiteral("VSH1")));
    clickTab("STRING_ADMIN_SETTINGS");
    ASSERT_TRUE(waitUntil([&] { return entryCell("STRING_MISCELLANEOUS") != nullptr; }));
    clickEntry("STRING_MISCELLANEOUS");
    ASSERT_TRUE(waitUntil([&] { return page()->currentGetter() == QLatin1String("miscellaneousView"); }));
    auto *misc = qobject_cast<QOVAMiscellaneousView *>(page()->currentView());
    ASSERT_TRUE(misc);
    ITSwitch *mics = misc->intergratedMicrophonesSwitch();
    ASSERT_TRUE(waitUntil([&] { return mics->isVisible() && mics->isEnabled(); }));
    QOVAButton *back = delegate()->navigationView()->backButton();
    QStringList focusWent;
    QMetaObject::Connection watch = QObject::connect(qApp, &QApplication::focusChanged, [&](QWidget *, QWidget *now) {
        if (now && now != mics)
            focusWent << keyboard::describe(now);
    });
    activateMain();
    ASSERT_TRUE(tabTo(mics)) << "Tab never reaches the integrated microphones switch";
    focusWent.clear();
    // Counts the times the switch is held.
    struct HoldCounter : QObject {
        int holds = 0;
        bool eventFilter(QObject *watched, QEvent *event) override
        {
            if (event->type() == QEvent::EnabledChange && !static_cast<QWidget *>(watched)->isEnabled())
                ++holds;
            return false;
        }
    } counter;
    mics->installEventFilter(&counter);
    press(Qt::Key_Space);
    press(Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return counter.holds > 0 && mics->isEnabled(); })) << "the switch was never held and freed";
    mics->removeEventFilter(&counter);
    QObject::disconnect(watch);
    // The main window's focus (a toast may be the active window for now).
    EXPECT_EQ(mainWindow()->focusWidget(), mics) << "the focus is on " << qPrintable(keyboard::describe(mainWindow()->focusWidget()));
    EXPECT_FALSE(focusWent.contains(keyboard::describe(back))) << qPrintable(focusWent.join(QLatin1Char('\n')));
    EXPECT_EQ(delegate()->currentController(), page()) << "Return left the page";
}

// The rows of a folded side-menu group are not in the Tab chain, and each
// group header says whether its list is open; an open group's rows take the
// keys.
TEST_F(KeyboardFixture, FoldedMenuGroupsLeaveTheTabChainAndSayWhetherTheyAreOpen)
{
    plugDevice(sim::Family::Orbrin, "ORF1", "1.3.0.5");
    ASSERT_TRUE(openDevicePage(QStringLiteral("ORF1")));
    QOVATabControlView *m = menu();
    ASSERT_TRUE(m);
    ASSERT_TRUE(waitUntil([m] { return !m->isAnimating(); }));
    activateMain();
    const auto stateOf = [](QWidget *w) { return QAccessible::queryAccessibleInterface(w)->state(); };
    QOVATabCell *user = m->systemSettingsCell();
    EXPECT_TRUE(stateOf(user).expandable);
    EXPECT_TRUE(stateOf(user).collapsed);
    EXPECT_FALSE(stateOf(user).expanded);
    const auto folded = [m](QWidget *w) {
        for (SystemSettingsSubView *list : {m->currentUserSettingSubview(), m->currentAdminSubview(), m->currentDiagnosticsSubview()})
            if (list && m->targetHeight(list) == 0 && list->isAncestorOf(w))
                return true;
        return false;
    };
    const keyboard::TabWalk walk = keyboard::tabWalk(mainWindow());
    QStringList foldedStops;
    for (const QPointer<QWidget> &w : walk.visited)
        if (w && folded(w))
            foldedStops << keyboard::describe(w);
    EXPECT_TRUE(foldedStops.isEmpty()) << foldedStops.size() << " stops on folded rows:\n" << qPrintable(foldedStops.join(QLatin1Char('\n')));

    // Opened by keys, the group says so and its rows take Tab.
    ASSERT_TRUE(reach(user, isMenuCell));
    press(Qt::Key_Return);
    ASSERT_TRUE(waitUntil([m] { return !m->isAnimating(); }));
    EXPECT_TRUE(stateOf(user).expanded);
    EXPECT_FALSE(stateOf(user).collapsed);
    const QList<QOVASubTabCell *> rows = m->currentUserSettingSubview()->cells();
    ASSERT_FALSE(rows.isEmpty());
    EXPECT_TRUE(reach(rows.last(), isMenuCell));
}
