// The general settings page: which rows each family gets, how a reply fills
// the page, when Save may be pressed and what it hands to the delegate.

#include "PageTestSupport.h"

#include "ITSwitch.h"
#include "QOVAButton.h"
#include "QOVAPopUpButton.h"
#include "QOVATextField.h"
#include "settings/QOVAOrbrinGeneralView.h"

#include <QPointer>

using namespace settingstest;

namespace {

// Tests the general settings page inside a shown host window. GeneralPage builds the page for one
// product ID and wires in a RecordingGeneraDelegate, which counts reads and records each save as a
// pipe-joined string. The tests feed the page device replies through updateGeneralInformation or
// generalInformationUnavailable. They then drive it with real clicks and keys and compare the
// recorded strings. Across the tests, Save stays disabled until a reply has filled the page and
// the user has made an edit. The five-argument save records the vivid flag, and the four-argument
// one leaves it out.
struct RecordingGeneraDelegate : QOVAGeneraDelegate {
    int fetches = 0;
    QStringList saves;   // "name|country|mode|server[|vivid]"
    void getGeneralInformation() override { ++fetches; }
    void setGeneralInformationwitDeviceName(const QString &name, const QString &country, const QString &mode,
                                            const QString &server, bool vivid) override
    {
        // The vivid flag is appended as "1" or "0", so a save of name Bar, country FR, mode auto,
        // no server and vivid on reads "Bar|FR|auto||1"; an empty server still leaves its two
        // separators.
        saves << QStringList{name, country, mode, server, vivid ? "1" : "0"}.join('|');
    }
    void setGeneralInformationwitDeviceName(const QString &name, const QString &country, const QString &mode,
                                            const QString &server) override
    {
        // The family without a vivid switch ("6e12") is expected to call this overload, so its
        // strings have four fields and no trailing flag.
        saves << QStringList{name, country, mode, server}.join('|');
    }
};

// The delegate is a member, so each page gets a fresh, empty recording that is attached right
// after construction and before any event is sent.
struct GeneralPage : PageHost<QOVAOrbrinGeneralView> {
    RecordingGeneraDelegate delegate;
    explicit GeneralPage(const QString &productID)
        : PageHost(productID)
    {
        page->setDelegate(&delegate);
    }
    void chooseMode(const char *key)
    {
        // Keys are turned into titles with qtTrId, so they match the English texts the host
        // installs. The pick then goes through the pop-up as a user's would, not through
        // setCurrentIndex.
        choosePopUpItem(page->ntpModeButton(), qtTrId(key));
    }
    // Save is read through its own disabled() flag, not through QWidget::isEnabled().
    bool saveEnabled() { return !page->saveButton()->disabled(); }
};

} // namespace

TEST(GeneralView, EachFamilyGetsItsOwnRows)
{
    // Each product ID gets its own page and window, so the checks of one family cannot see the
    // rows of another.
    GeneralPage orbrin(QStringLiteral("6e17"));
    EXPECT_TRUE(orbrin.page->hasCameraVividSwitch());
    EXPECT_FALSE(orbrin.page->hasNameRuleButton());
    EXPECT_TRUE(orbrin.page->hasSaveButton());
    // Before any reply the mode is not Manual, so the server row starts hidden.
    EXPECT_FALSE(orbrin.page->ntpServerTextField()->isVisible());
    orbrin.grab(QStringLiteral("settings_general_orbrin.png"));

    GeneralPage vasko(QStringLiteral("6e12"));
    EXPECT_FALSE(vasko.page->hasCameraVividSwitch());
    EXPECT_TRUE(vasko.page->hasNameRuleButton());
    EXPECT_TRUE(vasko.page->hasSaveButton());
    vasko.grab(QStringLiteral("settings_general_vasko.png"));

    GeneralPage other(QStringLiteral("5c01"));
    // An ID outside the two families gets none of the optional rows, not even Save.
    EXPECT_FALSE(other.page->hasSaveButton());
    EXPECT_FALSE(other.page->hasCameraVividSwitch());
    EXPECT_FALSE(other.page->hasNameRuleButton());
}

TEST(GeneralView, ShowingThePageAsksTheDelegate)
{
    GeneralPage general(QStringLiteral("6e17"));
    // Each display event asks the delegate once. Two showings in a row are not merged, so the
    // count is 2.
    general.page->handleDisplayViewEvent();
    general.page->handleDisplayViewEvent();
    EXPECT_EQ(general.delegate.fetches, 2);
}

TEST(GeneralView, ReplyModeAndServerAreShownByTheTimeServerRules)
{
    struct Case {
        const char *mode;
        const char *server;
        const char *shownMode;    // key of the selected item
        const char *shownServer;  // the server field afterwards
    };
    // The server field shows the device's server in every mode, so that
    // choosing Manual starts from it; a mode the pop-up does not list shows
    // no item (a Save keeps it).
    const Case cases[] = {
        {"", "ignored", "STRING_AUTO", "ignored"},
        {"auto", "x", "STRING_AUTO", "x"},
        {"MANUAL", "time%2Eexample%2Eorg", "STRING_MANUAL", "time.example.org"},
        {"manual", "pool.example.org", "STRING_MANUAL", "pool.example.org"},
        {"Manual", "100%", "STRING_MANUAL", ""},
        {"Manual", "a%zzb", "STRING_MANUAL", ""},
        {"Manual", "%C3%A9t%C3%A9", "STRING_MANUAL", "\xc3\xa9t\xc3\xa9"},
        {"hourly", "x", nullptr, "x"},
    };
    // A fresh page per case keeps one case's mode or server from carrying into the next.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.mode);
        GeneralPage general(QStringLiteral("6e17"));
        // The argument order is country, name, mode, server, vivid, which differs from the
        // delegate's order (name, country, mode, server). For example, "MANUAL" with
        // "time%2Eexample%2Eorg" selects Manual, because modes match case-insensitively, and shows
        // the percent-decoded "time.example.org".
        general.page->updateGeneralInformation(QStringLiteral("DE"), QStringLiteral("Room 4"),
                                               QString::fromUtf8(c.mode), QString::fromUtf8(c.server), true);
        // An unlisted mode such as "hourly" selects no item, so the selected title is the empty
        // string. An empty mode falls back to Auto.
        EXPECT_EQ(general.page->ntpModeButton()->titleOfSelectedItem(), c.shownMode ? qtTrId(c.shownMode) : QString());
        // A server that fails to decode ("100%", "a%zzb") leaves the field empty instead of
        // showing the raw text.
        EXPECT_EQ(general.page->ntpServerTextField()->stringValue(), QString::fromUtf8(c.shownServer));
        // A mode not listed shows the server row too: its server is the
        // device's and is kept.
        EXPECT_EQ(general.page->ntpServerTextField()->isVisible(),
                  !c.shownMode || QLatin1String(c.shownMode) == "STRING_MANUAL");
        // Name and vivid mode are filled whatever the mode.
        EXPECT_EQ(general.page->deviceNameEditor()->stringValue(), QStringLiteral("Room 4"));
        // The reply's vivid value is true, so the switch must be checked in every case, whatever
        // the mode.
        EXPECT_TRUE(general.page->cameraVividSwitch()->checked());
        EXPECT_EQ(general.page->countryRegion(), QStringLiteral("DE"));
    }
}

TEST(GeneralView, SaveIsDisabledAfterAnUpdateUntilTheUserEdits)
{
    GeneralPage general(QStringLiteral("6e17"));
    general.page->updateGeneralInformation(QStringLiteral("FR"), QStringLiteral("Bar"), QStringLiteral("auto"),
                                           QString(), false);
    // Right after a reply nothing has been edited. A click on the disabled Save must reach the
    // delegate as nothing.
    EXPECT_FALSE(general.saveEnabled());
    click(general.page->saveButton());
    EXPECT_TRUE(general.delegate.saves.isEmpty());

    general.page->deviceNameEditor()->setFocus();
    // End moves the cursor after "Bar", so the typed " 2" is appended rather than inserted.
    QTest::keyClick(general.page->deviceNameEditor(), Qt::Key_End);
    QTest::keyClicks(general.page->deviceNameEditor(), QStringLiteral(" 2"));
    EXPECT_TRUE(general.saveEnabled());

    // An emptied name disables Save; spaces count as a name.
    general.page->deviceNameEditor()->selectAll();
    QTest::keyClick(general.page->deviceNameEditor(), Qt::Key_Backspace);
    // Backspace over a full selection leaves an empty name, which is the one name that disables
    // Save here.
    EXPECT_FALSE(general.saveEnabled());
    QTest::keyClicks(general.page->deviceNameEditor(), QStringLiteral("  "));
    EXPECT_TRUE(general.saveEnabled());

    // Flipping the vivid switch is an edit too.
    general.page->updateGeneralInformation(QStringLiteral("FR"), QStringLiteral("Bar"), QStringLiteral("auto"),
                                           QString(), false);
    click(general.page->cameraVividSwitch());
    EXPECT_TRUE(general.saveEnabled());
    click(general.page->saveButton());
    // Name and country come back as the reply gave them. The mode is sent as the device spelled it
    // ("auto"), the server is empty because the mode is Auto, and the vivid flag is 1 from the
    // click.
    EXPECT_EQ(general.delegate.saves, QStringList{QStringLiteral("Bar|FR|auto||1")});
}

// Values the device never gave are not offered for saving: Save waits for a
// read, and a failed read takes it away again until the next one fills the
// page.
TEST(GeneralView, SaveWaitsForTheDevicesValues)
{
    GeneralPage general(QStringLiteral("6e17"));
    // With no reply yet, Save starts disabled, and the edits below must not enable it.
    EXPECT_FALSE(general.saveEnabled());
    general.page->deviceNameEditor()->setFocus();
    QTest::keyClicks(general.page->deviceNameEditor(), QStringLiteral(" 2"));
    click(general.page->cameraVividSwitch());
    EXPECT_FALSE(general.saveEnabled());
    click(general.page->saveButton());
    EXPECT_TRUE(general.delegate.saves.isEmpty());

    general.page->updateGeneralInformation(QStringLiteral("FR"), QStringLiteral("Bar"), QStringLiteral("auto"),
                                           QString(), false);
    // Once a reply has filled the page, a single typed character is enough of an edit.
    QTest::keyClicks(general.page->deviceNameEditor(), QStringLiteral("!"));
    EXPECT_TRUE(general.saveEnabled());

    // A failed read takes Save away again. Later typing does not bring it back until another reply
    // arrives.
    general.page->generalInformationUnavailable();
    EXPECT_FALSE(general.saveEnabled());
    QTest::keyClicks(general.page->deviceNameEditor(), QStringLiteral("?"));
    EXPECT_FALSE(general.saveEnabled());
}

TEST(GeneralView, ManualModeNeedsAServerAndAutoSendsNone)
{
    GeneralPage general(QStringLiteral("6e17"));
    // The reply is Manual with an empty server, so the server field starts empty.
    general.page->updateGeneralInformation(QStringLiteral("US"), QStringLiteral("Bar"), QStringLiteral("manual"),
                                           QString(), false);
    general.chooseMode("STRING_AUTO");
    general.chooseMode("STRING_MANUAL");
    // Leaving Manual and coming back with an empty server field keeps Save disabled.
    EXPECT_FALSE(general.saveEnabled());
    general.page->ntpServerTextField()->setFocus();
    // The typed text is sent exactly as typed. The "%20" is not decoded on the way out, as the
    // first expected string shows.
    QTest::keyClicks(general.page->ntpServerTextField(), QStringLiteral("ntp%20x.example"));
    EXPECT_TRUE(general.saveEnabled());
    click(general.page->saveButton());

    // Back to Auto: the typed server stays in the hidden field and is not sent.
    general.chooseMode("STRING_AUTO");
    EXPECT_FALSE(general.page->ntpServerTextField()->isVisible());
    // Switching to Auto counts as an edit that keeps Save enabled, even though the server field is
    // now hidden.
    EXPECT_TRUE(general.saveEnabled());
    click(general.page->saveButton());
    // The first save keeps the reply's own spelling "manual". The second sends "auto" with an
    // empty server, even though the hidden field still holds the typed text.
    EXPECT_EQ(general.delegate.saves,
              (QStringList{QStringLiteral("Bar|US|manual|ntp%20x.example|0"), QStringLiteral("Bar|US|auto||0")}));
}

TEST(GeneralView, TheNetworkCameraSavesWithoutVividMode)
{
    // The vivid value true in this reply never shows up in the saved string, because this family
    // saves through the four-argument overload.
    GeneralPage general(QStringLiteral("6e12"));
    general.page->updateGeneralInformation(QStringLiteral("JP"), QStringLiteral("Cam"), QStringLiteral("Manual"),
                                           QStringLiteral("10.0.0.1"), true);
    // Save's top is recorded while the server row is shown, to compare it after the row is hidden.
    const int saveTopManual = general.page->saveButton()->y();
    general.page->deviceNameEditor()->setFocus();
    QTest::keyClicks(general.page->deviceNameEditor(), QStringLiteral("!"));
    click(general.page->saveButton());
    // The mode not chosen goes back as the device wrote it.
    EXPECT_EQ(general.delegate.saves, QStringList{QStringLiteral("Cam!|JP|Manual|10.0.0.1")});
    // Save follows the server row.
    general.chooseMode("STRING_AUTO");
    // Hiding the server row moves Save up by exactly 36 pixels.
    EXPECT_EQ(saveTopManual - general.page->saveButton()->y(), 36);
}

TEST(GeneralView, TheNameRuleButtonOpensTheRuleWindow)
{
    GeneralPage general(QStringLiteral("6e12"));
    click(general.page->nameRuleButton());
    // A QPointer reads as null if the window is deleted, so the later comparison cannot touch a
    // freed widget.
    QPointer<QWidget> first = general.page->nameRuleWindow();
    ASSERT_TRUE(first && first->isVisible());
    EXPECT_EQ(first->size(), QSize(420, 210));
    first->grab().save(QDir::temp().filePath(QStringLiteral("settings_name_rule.png")));
    click(general.page->nameRuleButton());
    // A second click opens a different window object instead of reusing the first one.
    EXPECT_NE(general.page->nameRuleWindow(), first.data());
}

TEST(GeneralView, PercentDecoding)
{
    // Hex digits are accepted in lower case as well.
    EXPECT_EQ(QOVAOrbrinGeneralView::percentDecoded(QStringLiteral("a%2eb")), QStringLiteral("a.b"));
    // A null input decodes to an empty string, not to an absent value.
    EXPECT_EQ(QOVAOrbrinGeneralView::percentDecoded(QString()), QString());
    // A truncated escape has no second hex digit, so decoding yields no value at all.
    EXPECT_FALSE(QOVAOrbrinGeneralView::percentDecoded(QStringLiteral("%2")).has_value());
    // A lone 0xFF byte is never valid UTF-8, so the decoded bytes are rejected as a whole.
    EXPECT_FALSE(QOVAOrbrinGeneralView::percentDecoded(QStringLiteral("%FF")).has_value());
}
