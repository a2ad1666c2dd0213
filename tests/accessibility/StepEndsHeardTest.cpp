// Every end of a user's step is heard and seen, on the real application with
// simulated devices, as a screen reader user takes the steps by keys: a
// form checked by Return, the camera's presets, the saves of the windows
// that show no toast of their own (the camera's IPv4 and 802.1X, the
// advanced camera settings), a page that arrives with news of its own, the
// set-up's sign-in; and devices that come and go.

#include "accessibility/KeyboardSupport.h"
#include "accessibility/ReaderSupport.h"
#include "camera/CameraPageTestSupport.h"
#include "setup/wizard/SetupWizardTestSupport.h"

#include "QOVADisplayBaseView.h"
#include "QOVALabel.h"
#include "QOVANotificationWindow.h"
#include "QOVAPopUpButton.h"
#include "QOVASecureTextView.h"
#include "QOVATextField.h"
#include "camera/QOVACameraSettingsView.h"
#include "camera/QOVACameraTrackingView.h"
#include "camera/QOVAPresetView.h"
#include "certificates/QOVACertificateFilePanels.h"
#include "device/QOVADeviceRequests.h"
#include "certificates/QOVACertificatesView.h"
#include "certificates/QOVACreateCertificateWindow.h"
#include "camera/QOVACameraSettingWindow.h"
#include "network/QOVA8021xEthernetWindow.h"
#include "network/QOVAIPV4Window.h"
#include "network/QOVAWiFiSimpleWindow.h"
#include "network/QOVANetworkView.h"
#include "settings/QOVAConfigurationView.h"
#include "menu/QOVASubTabCell.h"
#include "setup/QOVAHalvexPasswordView.h"
#include "setup/QOVAHalvexSignInView.h"
#include "setup/QOVASetupWizardController.h"

#include <QCheckBox>
#include <QDialog>
#include <QLineEdit>
#include <QTemporaryDir>

#include <algorithm>

using namespace cameratest;
using keyboard::press;

namespace {

bool stepsMenuRow(QWidget *w) { return w && w->inherits("QOVAMenuCell"); }

// Whether a toast holding the text is on screen.
bool toastHolds(const QString &text)
{
    for (QOVANotificationWindow *toast : QOVANotificationWindow::toasts()) {
        if (toast->isVisible() && toast->contentString().contains(text))
            return true;
    }
    return false;
}

// Returns once news of an event just heard would have been heard again if
// it were told twice: the toasts shown have had their life (the longest the
// application gives news of one event), and every single-shot timer of up
// to a second that the event started has fired and what it posted has run.
void waitOutTheNews()
{
    EXPECT_TRUE(waitUntil([] {
        const auto shown = QOVANotificationWindow::toasts();
        return std::none_of(shown.cbegin(), shown.cend(), [](QWidget *toast) { return toast->isVisible(); });
    }));
    EXPECT_TRUE(runTimersStartedBefore(1000));
}

class StepEndsFixture : public CameraPageFixture {
protected:
    void activate(QWidget *window)
    {
        window->activateWindow();
        ASSERT_TRUE(waitUntil([window] { return QApplication::activeWindow() == window; }));
    }
};

// One step by keys: where it starts (arrange opens what it needs and gives
// the control the keys go to), the key, where the focus is after it (when
// given), and what is heard then: one spoken line that holds each part, in
// order. Seen, when given: what shows it on screen.
struct KeyStep {
    const char *name;
    std::function<QWidget *()> arrange;
    int key;
    std::function<QWidget *()> focusAfter;
    std::function<QStringList()> heard;
    std::function<bool()> seen;
};

// The spoken line that holds every part, in order; empty when none does.
QString lineHoldingParts(const reader::Heard &heard, const QStringList &parts)
{
    for (const QString &line : heard.said()) {
        qsizetype at = 0;
        bool all = true;
        for (const QString &part : parts) {
            at = line.indexOf(part, at);
            if (at < 0) {
                all = false;
                break;
            }
            at += part.size();
        }
        if (all)
            return line;
    }
    return QString();
}

} // namespace

TEST_F(StepEndsFixture, EachStepByKeysEndsHeardAndSeen)
{
    SimHandle bar = plugDevice(sim::Family::Orbrin, "ORSTEP", "1.3.0.5");
    SimHandle pending = plugDevice(sim::Family::Orbrin, "ORSTEPOOB", "1.0.2.7", QString(),
                                   [](sim::SimCatalogueRequestHandler &state) { state.setNeedsOob(true); });
    SimHandle cam = plugDevice(sim::Family::Vasko, "VSSTEP", "V1.3.0.2");
    ASSERT_TRUE(bar && pending && cam);
    // The wired port reports 802.1X: its window shows its fields filled.
    const std::pair<const char *, const char *> port8021x[] = {
        {"securityType", "802.1 x EAP"}, {"eapMethod", "PEAP"}, {"identity", "dana"}, {"anonymousIdentity", ""},
        {"password", "secret"}, {"phase2", "MSCHAPV2"}, {"caCert", ""}, {"clientCert", ""}, {"privateKey", ""},
        {"privateKeyPass", ""}};
    for (const auto &[key, value] : port8021x)
        ASSERT_TRUE(cam.state->setSetting(QStringLiteral("ethernet-802.1x"), QLatin1String(key), QLatin1String(value)));

    QPointer<QOVACameraSettingsView> camera;
    QPointer<QOVACreateCertificateWindow> request;
    QOVAPresetPanelBase *presets = nullptr;
    QString cameraTitle;
    const auto field = [&](int i) -> QWidget * { return request ? request->field(i) : nullptr; };
    const auto fieldName = [&](int i) {
        QString name = request->fieldLabel(i)->stringValue().trimmed();
        name.chop(1);   // its colon
        return name;
    };
    const auto signInPage = [&]() -> QOVAHalvexSignInView * {
        auto *wizard = qobject_cast<QOVASetupWizardController *>(delegate()->currentController());
        return wizard ? wizard->signInView() : nullptr;
    };
    // The network camera's page, and a window its link opens by keys (the
    // window's first control, which leaves Return to Join).
    QPointer<QOVANetworkView> network;
    QPointer<QWidget> networkWindow;
    const auto openFromNetworkPage = [&](QOVAButton *(QOVANetworkView::*link)() const,
                                         const char *windowClass) -> QWidget * {
        if (!network) {
            delegate()->showDeviceController(delegate()->deviceListController());
            if (!openDevicePage(QStringLiteral("VSSTEP")))
                return nullptr;
            network = qobject_cast<QOVANetworkView *>(
                openPage("STRING_ADMIN_SETTINGS", "STRING_NETWORK_SETTINGS", "networkView"));
            if (!network || !waitUntil([&] { return network->eth802_1_xModel() && network->ipv4SettingModel(); }))
                return nullptr;
        }
        QOVAButton *opener = (network->*link)();
        if (!waitUntil([&] { return opener->isVisible() && opener->isEnabled(); }))
            return nullptr;
        activate(mainWindow());
        if (!keyboard::tabTo(opener))
            return nullptr;
        press(Qt::Key_Return);
        waitUntil([&] {
            QWidget *active = QApplication::activeWindow();
            return active && active->inherits(windowClass) && active->isAncestorOf(QApplication::focusWidget());
        });
        networkWindow = QApplication::activeWindow();
        return networkWindow && networkWindow->inherits(windowClass) ? QApplication::focusWidget() : nullptr;
    };
    const auto savedSaid = [] { return QStringList{qtTrId("NOTIFICATION_TIP_SAVE_SUCCESSED")}; };
    const auto networkWindowGone = [&] { return !networkWindow || !networkWindow->isVisible(); };
    // The window's save is seen too, once its window is gone.
    const auto networkWindowSaved = [&] {
        return networkWindowGone() && toastHolds(qtTrId("NOTIFICATION_TIP_SAVE_SUCCESSED"));
    };

    const KeyStep steps[] = {
        {"Return in the empty first field of a fresh signing request",
         [&]() -> QWidget * {
             auto *view = qobject_cast<QOVACertificatesView *>(
                 openPage("STRING_ADMIN_SETTINGS", "STRING_CERTIFICATES", "certificatesView"));
             if (!view)
                 return nullptr;
             activate(mainWindow());
             if (!keyboard::tabTo(view->createButton()))
                 return nullptr;
             press(Qt::Key_Return);
             waitUntil([&] {
                 return (request = view->creatCAWindow()) && QApplication::activeWindow() == request;
             });
             return QApplication::focusWidget();
         },
         Qt::Key_Return, [&] { return field(0); },
         [&] { return QStringList{qtTrId("STRING_CSR_FIELD_MISSING").arg(fieldName(0))}; },
         [&] { return request->errorLabel()->isVisible(); }},
        {"Return in the fourth field, the first still empty",
         [&] {
             field(3)->setFocus(Qt::TabFocusReason);
             keyboard::type(QStringLiteral("Lab"));
             return field(3);
         },
         Qt::Key_Return, [&] { return field(0); },
         [&] { return QStringList{qtTrId("STRING_CSR_FIELD_MISSING").arg(fieldName(0))}; },
         [&] { return request->errorLabel()->isVisible(); }},
        {"Return in the last field, the country not a code",
         [&] {
             const QStringList texts = {"Norway", "Viken", "Oslo", "Lab", "QA", "bar-01"};
             for (int i = 0; i < QOVACreateCertificateWindow::FieldCount; ++i) {
                 request->field(i)->setText(texts[i]);
             }
             field(5)->setFocus(Qt::TabFocusReason);
             return field(5);
         },
         Qt::Key_Return, [&] { return field(0); }, [&] { return QStringList{qtTrId("STRING_CSR_COUNTRY_CODE")}; },
         [&] { return request->errorLabel()->isVisible(); }},
        {"Right on the closed group of Camera Control after auto framing was turned off",
         [&]() -> QWidget * {
             press(Qt::Key_Escape);
             if (!waitUntil([&] { return !request || !request->isVisible(); }))
                 return nullptr;
             // The page knows the camera frames the group.
             camera = qobject_cast<QOVACameraSettingsView *>(
                 openPage("STRING_USER_SETTINGS", "STRING_CAMERA_CONTROL", "cameraSettingsView"));
             if (!camera || !waitUntil([&] {
                     return camera->trackingImageView()->accessibleName() == qtTrId("STRING_TRACKING_ON");
                 }))
                 return nullptr;
             cameraTitle = camera->detailViewName()->stringValue().trimmed();
             // Auto framing turned off on its own page, and saved.
             auto *tracking = qobject_cast<QOVACameraTrackingView *>(
                 openPage("STRING_ADMIN_SETTINGS", "STRING_CAMERA_TRACKING", "cameraTrackingView"));
             if (!tracking || !waitUntil([&] { return tracking->trackingModeButton()->isEnabled(); }))
                 return nullptr;
             const int off = tracking->trackingModeButton()->findText(qtTrId("STRING_OFF"));
             tracking->trackingModeButton()->setCurrentIndex(off);
             emit tracking->trackingModeButton()->activated(off);
             click(tracking->saveButton());
             if (!waitUntil([] { return toastHolds(qtTrId("NOTIFICATION_TIP_SAVE_SUCCESSED")); }))
                 return nullptr;
             // Camera Control is the first page of its group, which Right
             // opens.
             QWidget *group = menu()->systemSettingsCell();
             activate(mainWindow());
             return keyboard::reach(group, stepsMenuRow) ? group : nullptr;
         },
         Qt::Key_Right, [&] { return stepsMenuRow(QApplication::focusWidget()) ? QApplication::focusWidget() : nullptr; },
         [&] { return QStringList{cameraTitle, qtTrId("STRING_TRACKING_OFF")}; }, nullptr},
        {"Space on the first preset",
         [&]() -> QWidget * {
             presets = camera->presetView() && camera->presetView()->isVisible()
                           ? static_cast<QOVAPresetPanelBase *>(camera->presetView())
                           : camera->presetsView();
             QOVAPresetTile *tile = presets ? presets->tileWithTag(1) : nullptr;
             if (!tile || !waitUntil([&] { return tile->isEnabled(); }))
                 return nullptr;
             QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(tile);
             EXPECT_TRUE(iface && iface->state().checkable) << "the preset shows no chosen state";
             EXPECT_FALSE(iface && iface->state().checked);
             return keyboard::tabTo(tile) ? tile : nullptr;
         },
         Qt::Key_Space, [&] { return presets->tileWithTag(1); }, nullptr,
         [&] {
             QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(presets->tileWithTag(1));
             return iface && iface->state().checked && !QAccessible::queryAccessibleInterface(presets->tileWithTag(2))->state().checked;
         }},
        {"Return on Select",
         [&] { return keyboard::tabTo(presets->selectButton()) ? presets->selectButton() : nullptr; },
         Qt::Key_Return, [&] { return presets->selectButton(); },
         [&] { return QStringList{qtTrId("STRING_PRESET_RECALLED").arg(qtTrId("STRING_PRESET_NUMBER").arg(1))}; },
         [&] { return toastHolds(qtTrId("STRING_PRESET_RECALLED").arg(qtTrId("STRING_PRESET_NUMBER").arg(1))); }},
        {"Return on Save",
         [&] { return keyboard::tabTo(presets->saveButton()) ? presets->saveButton() : nullptr; },
         Qt::Key_Return, [&] { return presets->saveButton(); },
         [&] { return QStringList{qtTrId("STRING_PRESET_SAVED").arg(qtTrId("STRING_PRESET_NUMBER").arg(1))}; },
         [&] { return toastHolds(qtTrId("STRING_PRESET_SAVED").arg(qtTrId("STRING_PRESET_NUMBER").arg(1))); }},
        // The advanced settings are written as they change: Save closes
        // the window, and says so.
        {"Return in the advanced camera settings",
         [&]() -> QWidget * {
             if (!waitUntil([&] { return camera->advanceButton()->isEnabled(); }) || !keyboard::tabTo(camera->advanceButton()))
                 return nullptr;
             press(Qt::Key_Return);
             waitUntil([&] {
                 QOVACameraSettingWindow *window = camera->settingWindow();
                 return window && QApplication::activeWindow() == window && window->isAncestorOf(QApplication::focusWidget());
             });
             return camera->settingWindow() ? QApplication::focusWidget() : nullptr;
         },
         Qt::Key_Return, nullptr, savedSaid, [&] { return !camera->settingWindow(); }},
        {"Return in the camera's IPv4 window",
         [&] { return openFromNetworkPage(&QOVANetworkView::ethernetIPV4SettingButton, "QOVAIPV4Window"); },
         Qt::Key_Return, nullptr, savedSaid, networkWindowSaved},
        {"Return in the camera's 802.1X window",
         [&] { return openFromNetworkPage(&QOVANetworkView::ethernetSecuritySettingButton, "QOVA8021xEthernetWindow"); },
         Qt::Key_Return, nullptr, savedSaid, networkWindowSaved},
        {"Return in the set-up's password, the licence terms not accepted",
         [&]() -> QWidget * {
             delegate()->showDeviceController(delegate()->deviceListController());
             QOVACollectionViewItem *tile = tileOf(QStringLiteral("ORSTEPOOB"));
             if (!tile)
                 return nullptr;
             click(tile);
             if (!waitUntil([&] { return signInPage() && signInPage()->isVisible(); }))
                 return nullptr;
             QLineEdit *password = signInPage()->passwordTextField()->securePwdTextField();
             activate(mainWindow());
             password->setFocus(Qt::TabFocusReason);
             keyboard::type(QStringLiteral("admin"));
             EXPECT_FALSE(signInPage()->agreementButton()->isChecked());
             return password;
         },
         Qt::Key_Return, [&] { return signInPage()->passwordTextField()->securePwdTextField(); },
         [&] { return QStringList{qtTrId("OOB_SIGN_IN_NEEDS_EULA")}; },
         [&] { return toastHolds(qtTrId("OOB_SIGN_IN_NEEDS_EULA")); }},
        // A Return no control claims is Sign In, once Sign In may be pressed.
        {"Return on the checked licence terms box",
         [&]() -> QWidget * {
             QCheckBox *terms = signInPage()->agreementButton();
             if (!keyboard::tabTo(terms))
                 return nullptr;
             press(Qt::Key_Space);
             return terms->isChecked() && signInPage()->signInButton()->isEnabled() ? terms : nullptr;
         },
         Qt::Key_Return, nullptr, nullptr,
         [&] {
             auto *wizard = qobject_cast<QOVASetupWizardController *>(delegate()->currentController());
             return wizard && wizard->passwordView() && wizard->passwordView()->isVisible();
         }},
    };

    ASSERT_TRUE(openDevicePage(QStringLiteral("ORSTEP")));
    int shown = 0;
    for (const KeyStep &step : steps) {
        SCOPED_TRACE(step.name);
        QWidget *control = step.arrange();
        ASSERT_TRUE(control) << "the step could not be reached";
        ASSERT_EQ(QApplication::focusWidget(), control) << qPrintable(keyboard::describe(QApplication::focusWidget()));
        reader::Heard heard;
        press(step.key);
        if (step.heard) {
            const QStringList parts = step.heard();
            EXPECT_TRUE(waitUntil([&] { return !lineHoldingParts(heard, parts).isEmpty(); }))
                << "wanted a line with " << qPrintable(parts.join(QStringLiteral(" … ")))
                << "; heard: " << qPrintable(heard.transcript());
        }
        if (step.seen)
            EXPECT_TRUE(waitUntil(step.seen)) << "nothing shows it";
        if (step.focusAfter)
            EXPECT_EQ(QApplication::focusWidget(), step.focusAfter())
                << qPrintable(keyboard::describe(QApplication::focusWidget()));
        shot(QApplication::activeWindow() ? QApplication::activeWindow() : mainWindow(),
             QStringLiteral("step_end_%1").arg(++shown));
    }
}

// A device that comes or goes is said once, by its name as its tile is
// read (two devices of one model told apart by their serial numbers), also
// one that is not open.
TEST_F(StepEndsFixture, DevicesThatComeAndGoAreSaidOnceByName)
{
    SimHandle first = plugDevice(sim::Family::Orbrin, "ORCOME1", "1.3.0.5");
    ASSERT_TRUE(openDevicePage(QStringLiteral("ORCOME1")));
    const auto tileName = [&](const char *serial) {
        QOVACollectionViewItem *tile = tileOf(QLatin1String(serial));
        return tile ? tile->accessibleText() : QString();
    };
    struct Change {
        const char *name;
        const char *serial;
        bool comes;
        bool withSerial;   // the serial number is in what is said
    };
    const Change changes[] = {
        {"a device of another model comes", "PKCOME2", true, false},
        {"a second device of the open one's model comes", "ORCOME3", true, true},
        {"it goes", "ORCOME3", false, true},
        {"the other model goes", "PKCOME2", false, false},
    };
    for (const Change &change : changes) {
        SCOPED_TRACE(change.name);
        const QString key = change.comes ? "STRING_DEVICE_CONNECTED" : "STRING_DEVICE_DISCONNECTED";
        QString name = change.comes ? QString() : tileName(change.serial);
        reader::Heard heard;
        if (change.comes) {
            plugDevice(QByteArray(change.serial).startsWith("PK") ? sim::Family::Pirok : sim::Family::Orbrin,
                       QLatin1String(change.serial));
            name = tileName(change.serial);
        } else {
            unplug(QLatin1String(change.serial));
        }
        ASSERT_FALSE(name.isEmpty());
        const QString said = qtTrId(key.toLatin1().constData()).arg(name);
        EXPECT_TRUE(heard.waitFor(said)) << "heard: " << qPrintable(heard.transcript());
        // Counted once a repeat would have come.
        waitOutTheNews();
        EXPECT_EQ(heard.said().count(said), 1) << qPrintable(heard.transcript());
        EXPECT_EQ(name.contains(QLatin1String(change.serial)), change.withSerial) << qPrintable(name);
    }
}

namespace {

// A chooser as the desktop's is: a window of its own that has the keys
// while it is open and gives them up as it closes. The window it came from
// has them again only once the window manager hands them back (the test,
// here).
class ChooserWindow : public QOVACertificateFilePanels {
public:
    void chooseFile(const QStringList &, Completion done) override
    {
        m_done = std::move(done);
        m_window = new QDialog(QApplication::activeWindow());
        m_window->setAttribute(Qt::WA_DeleteOnClose);
        m_window->setWindowTitle(QStringLiteral("Open"));
        m_window->show();
        m_window->activateWindow();
    }
    void saveFile(const QString &, const QStringList &, Completion done) override
    {
        QTimer::singleShot(0, [done] { done(std::nullopt); });
    }
    QDialog *window() const { return m_window; }
    // The user chose the file: the chooser closes, then answers.
    void choose(const QString &path)
    {
        m_window->close();
        std::exchange(m_done, {})(path);
    }

private:
    QPointer<QDialog> m_window;
    Completion m_done;
};

} // namespace

// An import's end comes moments after its chooser closed, while no window
// of the application has the keys: it is said once they are back in the
// page's window and its focus has been said, and not before (a screen
// reader still reading the chooser's close would drop it for that focus).
TEST_F(StepEndsFixture, AnImportsEndIsSaidOnceTheKeysAreBack)
{
    SimHandle bar = plugDevice(sim::Family::Orbrin, "ORIMP", "1.3.0.5");
    ASSERT_TRUE(bar);
    ASSERT_TRUE(openDevicePage(QStringLiteral("ORIMP")));
    auto *page = qobject_cast<QOVAConfigurationView *>(
        openPage("STRING_ADMIN_SETTINGS", "STRING_CONFIGURATION", "configurationView"));
    ASSERT_TRUE(page && page->configurationDelegate());
    // A file the device takes: its own configuration.
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("ORIMPConfig.xml"));
    page->configurationDelegate()->getConfigFile(page, file);
    ASSERT_TRUE(waitUntil([&] { return QFileInfo(file).size() > 0; }));
    waitOutTheNews();

    auto chooser = std::make_shared<ChooserWindow>();
    QOVACertificateFilePanels::setShared(chooser);
    struct Restore {
        ~Restore() { QOVACertificateFilePanels::setShared(nullptr); }
    } restore;
    activate(mainWindow());
    ASSERT_TRUE(keyboard::tabTo(page->importConfigFileButton()));
    press(Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return chooser->window() && QApplication::activeWindow() == chooser->window(); }));

    const QString imported = qtTrId("NOTIFICATION_IMPORT_CONFIG_SUCCESSED");
    reader::Heard heard;
    chooser->choose(file);
    ASSERT_TRUE(waitUntil([&] { return !chooser->window(); }));
    ASSERT_EQ(QApplication::activeWindow(), nullptr) << "the keys came back with the chooser's close";
    // The device has taken the file and its end has run: nothing said yet.
    ASSERT_TRUE(waitUntil([&] { return !QOVADeviceRequests::isUnderWay(QStringLiteral("ORIMP"), QOVAUserRequest::ConfigImport); }));
    ASSERT_TRUE(answeredSoFar(QStringLiteral("ORIMP")));
    EXPECT_FALSE(heard.heard(imported)) << qPrintable(heard.transcript());

    // The window manager hands the keys back: the focus is said, then the end.
    activate(mainWindow());
    EXPECT_TRUE(heard.waitFor(imported)) << "heard: " << qPrintable(heard.transcript());
    EXPECT_EQ(heard.focused().value(0),
              QAccessible::queryAccessibleInterface(page->importConfigFileButton())->text(QAccessible::Name))
        << qPrintable(heard.focused().join(QStringLiteral(" | ")));
    EXPECT_TRUE(toastHolds(imported));
    shot(mainWindow(), QStringLiteral("import_end_after_keys_back"));
    waitOutTheNews();
    const auto times = std::count_if(heard.said().cbegin(), heard.said().cend(),
                                     [&](const QString &line) { return line.contains(imported); });
    EXPECT_EQ(times, 1) << qPrintable(heard.transcript());
}

namespace {

class WizardStepEndsFixture : public wizardtest::WizardFixture {};

// How often each of the widgets given changed its own enabled state (what
// a screen reader is told of as a state change).
class EnabledChanges : public QObject {
public:
    explicit EnabledChanges(QList<QWidget *> widgets)
        : m_widgets(std::move(widgets))
    {
        QCoreApplication::instance()->installEventFilter(this);
    }
    ~EnabledChanges() override { QCoreApplication::instance()->removeEventFilter(this); }
    int of(const QWidget *widget) const { return m_counts.value(widget); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::EnabledChange && m_widgets.contains(watched))
            ++m_counts[watched];
        return false;
    }

private:
    QList<QWidget *> m_widgets;
    QHash<const QObject *, int> m_counts;
};

} // namespace

// The set-up's network steps end heard and seen, once: the network
// camera's IPv4 and 802.1X windows close on Save and their save is told by
// a toast under the device (the page's status shows the rest), and a Wi-Fi
// join the video bar took is said with its network, under the device.
TEST_F(WizardStepEndsFixture, NetworkStepEndsAreSaidOnce)
{
    using namespace wizardtest;
    SimHandle cam = plugPending(sim::Family::Vasko, "VSEND.01", "V1.2.4");
    SimHandle bar = plugPending(sim::Family::Orbrin, "OREND", "1.3.0.5");
    ASSERT_TRUE(cam && bar);

    QPointer<QOVASetupWizardController> wizard;
    const auto networkPage = [&] { return wizard ? qobject_cast<QOVAOOBVaskoNetworkView *>(wizard->topPage()) : nullptr; };
    const auto cameraNetworkStep = [&]() -> QOVAOOBVaskoNetworkView * {
        if (!networkPage()) {
            if (!(wizard = openWizard(QStringLiteral("VSEND"))))
                return nullptr;
            walkToName(wizard);
            skip(wizard);
        }
        QOVAOOBVaskoNetworkView *page = networkPage();
        return page && waitUntil([&] { return !page->pageControlView()->nextButton()->disabled(); }) ? page : nullptr;
    };
    const auto networkWrites = [&](const char *key) {
        int n = 0;
        for (const Sent &request : sentRequests(cam))
            n += request.type == QLatin1String("PUT") && request.body.contains(QLatin1String(key));
        return n;
    };
    const QString saved = qtTrId("NOTIFICATION_TIP_SAVE_SUCCESSED");
    const QString joined = qtTrId("NOTIFICATION_WIFI_JOINED").arg(QStringLiteral("Meeting Room"));

    const struct Row {
        const char *name;
        // Takes the step up to its last press; returns what that press is on.
        std::function<QWidget *()> arrange;
        QString said;
        bool toast;   // seen as well (else said unseen: the page shows it)
        std::function<bool()> deviceHolds;
        // Said once more, after it (a join's connection, as the page shows it).
        QString thenSaid = QString();
    } rows[] = {
        {"the camera's IPv4 window saved",
         [&]() -> QWidget * {
             QOVAOOBVaskoNetworkView *page = cameraNetworkStep();
             if (!page)
                 return nullptr;
             clickAndSettle(page->ipv4Button());
             return page->ipv4Window() && page->ipv4Window()->isVisible() ? page->ipv4Window()->joinButton() : nullptr;
         },
         saved, true, [&] { return networkWrites("IPV4setting") == 1; }},
        {"the camera's 802.1X window saved",
         [&]() -> QWidget * {
             QOVAOOBVaskoNetworkView *page = cameraNetworkStep();
             if (!page || !waitUntil([&] { return page->securityButton()->isEnabled(); }))
                 return nullptr;
             clickAndSettle(page->securityButton());
             QOVA8021xEthernetWindow *window = page->securityWindow();
             return window && window->isVisible() ? window->saveButton() : nullptr;
         },
         saved, true, [&] { return networkWrites("Security_802_1_x") == 1; }},
        {"the bar's Wi-Fi join",
         [&]() -> QWidget * {
             if (!(wizard = openWizard(QStringLiteral("OREND"))))
                 return nullptr;
             walkToName(wizard);
             nameDevice(wizard, QStringLiteral("Board Room"));
             return typeJoin(wizard, QStringLiteral("Meeting Room"), QStringLiteral("pw 12345678"));
         },
         joined, true, [&] { return bar.state->connectedSsid() == QLatin1String("Meeting Room"); },
         qtTrId("STRING_CONNECTED") + QStringLiteral("  |  ")},
    };

    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        QWidget *last = row.arrange();
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_TRUE(last) << "the step could not be reached";
        shownToasts().clear();
        reader::Heard heard;
        // The camera's links, held while its save is out.
        QPointer<QOVAOOBVaskoNetworkView> page = networkPage();
        const QList<QWidget *> links = page ? QList<QWidget *>{page->ipv4Button(), page->securityButton()}
                                            : QList<QWidget *>{};
        EnabledChanges held(links);
        clickAndSettle(last);
        EXPECT_TRUE(heard.waitFor(row.said)) << "heard: " << qPrintable(heard.transcript());
        EXPECT_EQ(shownToasts().has(true, row.said), row.toast) << qPrintable(shownToasts().describe());
        shot(mainWindow(), QStringLiteral("wizard_step_end_%1").arg(&row - rows));
        // Counted once a repeat would have come.
        waitOutTheNews();
        const auto times = std::count_if(heard.said().cbegin(), heard.said().cend(),
                                         [&](const QString &line) { return line.contains(row.said); });
        EXPECT_EQ(times, 1) << qPrintable(heard.transcript());
        EXPECT_TRUE(waitUntil(row.deviceHolds));
        // Each link changed its state once as it was held and once as it
        // was freed, whatever the window's closing and the page's polls
        // did meanwhile.
        if (page) {
            EXPECT_TRUE(waitUntil([&] {
                return !page || std::all_of(links.cbegin(), links.cend(), [](QWidget *link) { return link->isEnabled(); });
            }));
            for (QWidget *link : links)
                EXPECT_LE(held.of(link), 2) << qPrintable(link->accessibleName());
        }
        if (!row.thenSaid.isEmpty()) {
            EXPECT_TRUE(heard.waitFor(row.thenSaid)) << "heard: " << qPrintable(heard.transcript());
            waitOutTheNews();
            EXPECT_EQ(std::count_if(heard.said().cbegin(), heard.said().cend(),
                                    [&](const QString &line) { return line.contains(row.thenSaid); }),
                      1)
                << qPrintable(heard.transcript());
        }
    }
}
