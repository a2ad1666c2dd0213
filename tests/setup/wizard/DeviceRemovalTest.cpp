// A device that leaves takes its pages and their windows with it, however
// its pages were reached (its tile, or the Finish of its set-up wizard) and
// whichever window is open over them; a device that leaves while another
// device's window is open leaves that window and its page as they are.

#include "SetupWizardTestSupport.h"

#include "network/QOVA8021xEthernetWindow.h"
#include "network/QOVAIPV4Window.h"
#include "network/QOVANetworkView.h"
#include "network/QOVAWiFISettingsView.h"
#include "network/QOVAWifiBaseWindow.h"

#include "ITSwitch.h"
#include "QOVAMaskView.h"
#include "QOVAWindow.h"

#include <functional>

using namespace wizardtest;

namespace {

// Road is how the device page is reached, Open is the window opened over the settings view, and
// Leaving is which device is unplugged.
enum class Road { Tile, WizardFinish };
enum class Open { Nothing, IPv4Window, EthernetSecurityWindow, JoinOtherNetworkWindow };
enum class Leaving { TheDevice, TheLastDevice, AnotherDevice };

// One row of the table. Its name becomes the test name and part of the screenshot names.
struct RemovalCase {
    const char *name;
    sim::Family family;
    Road road;
    Open open;
    Leaving leaving;
};

// The IPv4 and 802.1X cases use Vasko, whose admin entry opens the network view. The join-network
// cases use Orbrin, whose entry opens the Wi-Fi view. openWindow returns null when the view does
// not match the case.
const RemovalCase kCases[] = {
    {"vasko_network_page", sim::Family::Vasko, Road::Tile, Open::Nothing, Leaving::TheDevice},
    {"vasko_ipv4_window", sim::Family::Vasko, Road::Tile, Open::IPv4Window, Leaving::TheDevice},
    {"vasko_8021x_window", sim::Family::Vasko, Road::Tile, Open::EthernetSecurityWindow, Leaving::TheDevice},
    {"vasko_after_wizard", sim::Family::Vasko, Road::WizardFinish, Open::Nothing, Leaving::TheDevice},
    {"vasko_after_wizard_ipv4_window", sim::Family::Vasko, Road::WizardFinish, Open::IPv4Window, Leaving::TheDevice},
    {"orbrin_after_wizard_join_window", sim::Family::Orbrin, Road::WizardFinish, Open::JoinOtherNetworkWindow,
     Leaving::TheDevice},
    {"orbrin_join_window", sim::Family::Orbrin, Road::Tile, Open::JoinOtherNetworkWindow, Leaving::TheDevice},
    {"last_device_ipv4_window", sim::Family::Vasko, Road::Tile, Open::IPv4Window, Leaving::TheLastDevice},
    {"last_device_after_wizard_8021x_window", sim::Family::Vasko, Road::WizardFinish, Open::EthernetSecurityWindow,
     Leaving::TheLastDevice},
    {"other_device_leaves_under_ipv4_window", sim::Family::Vasko, Road::Tile, Open::IPv4Window,
     Leaving::AnotherDevice},
    {"other_device_leaves_under_join_window", sim::Family::Orbrin, Road::Tile, Open::JoinOtherNetworkWindow,
     Leaving::AnotherDevice},
};

// Makes gtest print a case by its name instead of its raw bytes.
void PrintTo(const RemovalCase &c, std::ostream *os) { *os << c.name; }

// True only for a non-null controller whose view is loaded and whose mask is shown, so an unloaded
// controller counts as not masked.
bool masked(QOVABaseViewController *controller)
{
    return controller && controller->isViewLoaded() && controller->maskView()->isVisible();
}

// Collects only the direct children of the main window that are top-level windows and visible. A
// window parented anywhere else is not counted.
QList<QWidget *> visibleChildWindows(QWidget *main)
{
    QList<QWidget *> out;
    for (QWidget *child : main->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
        if (child->isWindow() && child->isVisible())
            out << child;
    }
    return out;
}

class DeviceRemoval : public WizardFixture, public ::testing::WithParamInterface<RemovalCase> {
protected:
    // From the wizard's first page to the device pages its Finish opens.
    void finishWizard(const QString &serial)
    {
        // Goes through the wizard's steps in order: name, skip, Network, skip, Provision, next,
        // Complete, next. Each waitTop must succeed before the next press.
        QOVASetupWizardController *w = openWizard(serial);
        ASSERT_TRUE(w);
        walkToName(w);
        skip(w);
        ASSERT_TRUE(waitTop(w, Step::Network));
        skip(w);
        ASSERT_TRUE(waitTop(w, Step::Provision));
        next(w);
        ASSERT_TRUE(waitTop(w, Step::Complete));
        // A guarded pointer to the wizard, so the check below can see that it was deleted after
        // Finish.
        QPointer<QOVASetupWizardController> left(w);
        next(w);
        // Finish is done once the device page for this serial is the current controller.
        ASSERT_TRUE(waitUntil([&] {
            return page() && delegate()->currentController() == page() && page()->model()
                   && page()->model()->serialNumber == serial;
        }));
        // The wizard left is released.
        EXPECT_TRUE(waitUntil([&] { return !left; }));
    }

    // The administrator page of the network (Vasko) or of Wi-Fi (Orbrin),
    // signed in first when the device has a password.
    QOVADisplayBaseView *openNetworkSettings(sim::Family family)
    {
        clickTab("STRING_ADMIN_SETTINGS");
        // A device with a password first shows the sign-in view instead of the settings list.
        auto signingIn = [&] { return page() && page()->currentGetter() == QLatin1String("adminSigninView"); };
        // Waits for either outcome; the result is not checked here, so a page that never appears
        // shows up as a null return or as a failed assertion in the caller.
        waitUntil([&] { return signingIn() || entryCell("STRING_GENERAL_SETTINGS") != nullptr; });
        if (signingIn()) {
            DevicePageFixture::signIn(QStringLiteral("S3cret!9"));
            waitUntil([&] { return entryCell("STRING_GENERAL_SETTINGS") != nullptr; });
        }
        const bool vasko = family == sim::Family::Vasko;
        clickEntry(vasko ? "STRING_NETWORK_SETTINGS" : "STRING_WIFI_SETTINGS");
        // The getter names must match the page's own strings exactly, spelling included.
        const QLatin1String getter(vasko ? "networkView" : "wifiSettignsView");
        waitUntil([&] { return page() && page()->currentGetter() == getter; });
        return page() ? page()->currentView() : nullptr;
    }

    // Opens the window of the case over the page; returns it.
    QWidget *openWindow(Open open, QOVADisplayBaseView *shown)
    {
        // At most one of these casts succeeds, depending on the family's view.
        auto *network = qobject_cast<QOVANetworkView *>(shown);
        auto *wifi = qobject_cast<QOVAWiFISettingsView *>(shown);
        switch (open) {
        case Open::Nothing:
            return nullptr;
        case Open::IPv4Window:
        case Open::EthernetSecurityWindow: {
            if (!network)
                return nullptr;
            QOVAButton *link = open == Open::IPv4Window ? network->ethernetIPV4SettingButton()
                                                        : network->ethernetSecuritySettingButton();
            // The button is clicked only once it is visible and enabled. The wait's result is not
            // checked.
            waitUntil([&] { return link->isVisible() && link->isEnabled(); });
            click(link);
            break;
        }
        case Open::JoinOtherNetworkWindow:
            if (!wifi)
                return nullptr;
            // The Wi-Fi switch must be on before the join button is pressed.
            waitUntil([&] { return wifi->wifiEnableSwitch()->checked(); });
            click(wifi->joinOtherNetWorkButton());
            break;
        }
        QWidget *window = nullptr;
        // Takes the first visible child window. If none appears within the bound, null is returned
        // and the test's assertion fails.
        waitUntil([&] {
            const QList<QWidget *> shownNow = visibleChildWindows(mainWindow());
            window = shownNow.isEmpty() ? nullptr : shownNow.first();
            return window != nullptr;
        });
        return window;
    }
};

TEST_P(DeviceRemoval, PagesWindowsAndMaskGo)
{
    const RemovalCase &c = GetParam();
    const bool vasko = c.family == sim::Family::Vasko;
    // Serial and firmware follow the family, so Vasko and Orbrin cases never share a device.
    const QString serial = QLatin1String(vasko ? "VSRM1" : "ORRM1");
    const QString firmware = QLatin1String(vasko ? "V1.2.4" : "1.3.0.5");
    // Another device stays, so that the list (not the empty page) follows.
    if (c.leaving != Leaving::TheLastDevice)
        plugDevice(sim::Family::Pirok, QStringLiteral("PKRM1"));
    if (c.road == Road::WizardFinish) {
        // The wizard road needs a device plugged as pending, so that its set-up wizard opens.
        plugPending(c.family, serial, firmware);
        finishWizard(serial);
    } else {
        plugDevice(c.family, serial, firmware);
        openDevicePage(serial);
    }
    ASSERT_TRUE(page());
    // Guarded pointers turn null when their objects are deleted, which is how the removal of the
    // page and view is seen.
    QPointer<QOVADeviceInfoViewController> devicePage = page();
    QPointer<QOVADisplayBaseView> shown = openNetworkSettings(c.family);
    ASSERT_TRUE(shown);
    ASSERT_TRUE(qobject_cast<QOVANetworkView *>(shown) || qobject_cast<QOVAWiFISettingsView *>(shown));
    QPointer<QWidget> window = openWindow(c.open, shown);
    if (c.open != Open::Nothing) {
        ASSERT_TRUE(window);
        // An open window leaves the device page under its mask.
        EXPECT_TRUE(masked(devicePage));
    }
    settledShot(QStringLiteral("removal_%1_before").arg(QLatin1String(c.name)));

    if (c.leaving == Leaving::TheDevice) {
        unplug(serial);
        // When the device leaves while another stays, the app goes back to the device list,
        // deletes the page and view, and uses navigation style 1.
        ASSERT_TRUE(waitUntil([&] { return delegate()->currentController() == delegate()->deviceListController(); }));
        EXPECT_TRUE(waitUntil([&] { return devicePage.isNull() && shown.isNull(); }));
        EXPECT_FALSE(page());
        EXPECT_EQ(delegate()->navigationView()->navigationStyle(), 1);
    } else if (c.leaving == Leaving::TheLastDevice) {
        unplug(serial);
        // When the last device leaves, the app goes back to the main controller with style 0. The
        // view may outlive it, but only hidden, and a network view must have stopped polling.
        ASSERT_TRUE(waitUntil([&] { return delegate()->currentController() == delegate()->mainController(); }));
        EXPECT_EQ(delegate()->navigationView()->navigationStyle(), 0);
        EXPECT_TRUE(!shown || !shown->isVisible());
        auto *network = qobject_cast<QOVANetworkView *>(shown.data());
        EXPECT_TRUE(!network || !network->isPolling());
    } else {
        // Another device's departure leaves this device's page and window
        // as they are.
        unplug(QStringLiteral("PKRM1"));
        // Unplugging the other device leaves the current page, its view, its window and its mask
        // unchanged.
        EXPECT_EQ(delegate()->currentController(), devicePage.data());
        EXPECT_TRUE(shown && shown->isVisible());
        EXPECT_TRUE(window && window->isVisible());
        EXPECT_TRUE(masked(devicePage));
        settledShot(QStringLiteral("removal_%1_after").arg(QLatin1String(c.name)));
        // Returns early, because the checks below expect every window gone and nothing masked.
        return;
    }
    // Neither the window nor any other child window of the main window stays visible.
    EXPECT_TRUE(visibleChildWindows(mainWindow()).isEmpty());
    EXPECT_TRUE(!window || !window->isVisible());
    // Nothing is left dimmed: the page in front takes clicks.
    EXPECT_FALSE(masked(delegate()->currentController()));
    EXPECT_FALSE(masked(devicePage));
    settledShot(QStringLiteral("removal_%1_after").arg(QLatin1String(c.name)));
}

// Each instance is named after its case, and that name matches the screenshot names.
INSTANTIATE_TEST_SUITE_P(Removal, DeviceRemoval, ::testing::ValuesIn(kCases),
                         [](const auto &info) { return std::string(info.param.name); });

} // namespace
