// Web links of the application when no browser can open them: Help in the
// menu, the status pages' reference links and the warning banner's link
// each say so in a failure toast that shows the address.
#include "DevicePageTestSupport.h"
#include "HyperlinkTextField.h"
#include "QOVALabel.h"
#include "QOVALinkOpener.h"
#include "QOVANotificationWindow.h"
#include "device/QOVAOrbrinStatusView.h"
#include "device/QOVAPirokStatusView.h"
#include "device/QOVAStatusWarningView.h"
#include "device/QOVAVaskoStatusView.h"

#include <QAction>
#include <QMenuBar>

using namespace devicetest;

namespace {

// Each test swaps the application's link opener for a lambda that records every address asked for
// in asked and reports browser as the outcome, so a test chooses whether a browser opened the
// link; screen is then searched for toasts by their text.
class LinkOpeningTest : public DevicePageFixture {
protected:
    void SetUp() override
    {
        DevicePageFixture::SetUp();
        // The lambda captures this, so it must be removed in TearDown. Since browser starts false,
        // every opening fails unless a test sets it.
        QOVALinkOpener::setOpener([this](const QUrl &url) {
            asked.append(url);
            return browser;
        });
    }
    void TearDown() override
    {
        // Removed before the base teardown so that no later link opening calls into a fixture that
        // is gone.
        QOVALinkOpener::setOpener(nullptr);
        DevicePageFixture::TearDown();
    }

    // The visible label of the page shown that links somewhere.
    QOVALabel *referenceLink() const
    {
        // Returns the first visible label with a non-empty hyperlink, in the window's child order.
        // Returns null when there is none, so callers wait for it first.
        for (QOVALabel *label : mainWindow()->findChildren<QOVALabel *>()) {
            if (label->isVisible() && !label->hyperlink().isEmpty())
                return label;
        }
        return nullptr;
    }

    void triggerHelp()
    {
        // The Help item is found by its translated text. If that text changes, this reports a
        // failure instead of triggering anything.
        for (QAction *action : delegate()->mainWindow()->menuBar()->findChildren<QAction *>()) {
            if (action->text() == qtTrId("STRING_MENU_HELP_ITEM")) {
                action->trigger();
                return;
            }
        }
        ADD_FAILURE() << "no Help item in the menu";
    }

    void clickBannerLink()
    {
        // If there is no page or the current view is not a status view, status is null.
        // ASSERT_TRUE then returns from this helper only, and the calling test carries on.
        auto *status = page() ? qobject_cast<QOVAStatusBaseView *>(page()->currentView()) : nullptr;
        ASSERT_TRUE(status);
        QOVAStatusWarningView *banner = status->warningView();
        ASSERT_TRUE(waitUntil([&] { return banner->isVisible(); }));
        const auto links = banner->tipLabel()->hyperlinkInfos();
        ASSERT_TRUE(links && !links->isEmpty()) << "the banner's text links nowhere";
        // Clicks the centre of the first link's rectangle in the tip label, so the first link in
        // the banner text is the one opened.
        click(banner->tipLabel(), links->first().rect.center().toPoint());
    }

    ScreenRecorder screen;
    QList<QUrl> asked;
    bool browser = false;
};

} // namespace

TEST_F(LinkOpeningTest, EveryLinkKindSaysWhenNoBrowserOpensItAndShowsTheAddress)
{
    enum class Kind { Help, Reference, Banner };
    struct Case {
        const char *name;
        sim::Family family;   // the device whose status page is open
        Kind kind;
        QString address;
    };
    const Case cases[] = {
        {"Help menu item", sim::Family::Orbrin, Kind::Help, AppDelegate::getAppHelpUrl().toString()},
        {"video bar reference link", sim::Family::Orbrin, Kind::Reference, QOVAOrbrinStatusView::supportAddress()},
        {"video bar warning banner", sim::Family::Orbrin, Kind::Banner, QOVAOrbrinStatusView::supportAddress()},
        {"network camera reference link", sim::Family::Vasko, Kind::Reference, QOVAVaskoStatusView::supportAddress()},
        {"small camera reference link", sim::Family::Pirok, Kind::Reference, QOVAPirokStatusView::supportAddress()},
    };
    // Gives each case its own serial, LINK1 to LINK5, so every case plugs a separate device.
    int serial = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString sn = QStringLiteral("LINK%1").arg(++serial);
        SimHandle device = plugDevice(c.family, sn);
        // The show_alert field is set before the page opens. The banner case later waits for the
        // banner to become visible.
        if (device.state)
            device.state->setDeviceInfoField(QStringLiteral("show_alert"), QStringLiteral("true"));
        ASSERT_TRUE(openDevicePage(sn));
        // Cleared after the page opens, so only the opening and toast caused by the action below
        // are checked.
        asked.clear();
        screen.events.clear();
        switch (c.kind) {
        case Kind::Help:
            triggerHelp();
            break;
        case Kind::Reference:
            ASSERT_TRUE(waitUntil([&] { return referenceLink() != nullptr; }));
            click(referenceLink());
            break;
        case Kind::Banner:
            clickBannerLink();
            break;
        }
        // Exactly one opening must be asked for, and it must be of this case's address.
        EXPECT_EQ(asked, QList<QUrl>{QUrl(c.address)});
        const QString expected = QOVALinkOpener::failureText(QUrl(c.address));
        // The failure text must contain the address itself, so the toast shows it.
        EXPECT_TRUE(expected.contains(c.address));
        EXPECT_TRUE(waitUntil([&] { return screen.has(QStringLiteral("toast:") + expected); }))
            << screen.toasts().join('|').toStdString();
        if (c.kind == Kind::Banner)
            shot(mainWindow(), QStringLiteral("link_without_browser"));
        // Each case unplugs its device, so the next case opens its own page.
        unplug(sn);
    }
}

TEST_F(LinkOpeningTest, ALinkABrowserOpensShowsNoToast)
{
    // With browser true, the opener reports success for both actions below.
    browser = true;
    plugDevice(sim::Family::Orbrin, "LINKOK");
    ASSERT_TRUE(openDevicePage("LINKOK"));
    ASSERT_TRUE(waitUntil([&] { return referenceLink() != nullptr; }));
    click(referenceLink());
    triggerHelp();
    // The order follows the actions: the reference link first, then Help.
    EXPECT_EQ(asked, (QList<QUrl>{QUrl(QOVAOrbrinStatusView::supportAddress()), AppDelegate::getAppHelpUrl()}));
    // A failed opening says so from the call that opened it.
    ASSERT_TRUE(runPostedEvents());
    // Runs after the posted events, so a toast queued by either action would already be showing.
    EXPECT_TRUE(screen.toasts().isEmpty());
}
