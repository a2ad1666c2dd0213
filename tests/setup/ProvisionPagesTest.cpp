// The two provisioning pages driven on their own: the set-up step and the
// device page, each with a recording delegate.

#include "SetupTestSupport.h"

#include "QOVAHalvexPageControlView.h"
#include "QOVAHalvexPageIndicatorView.h"
#include "QOVAHalvexProvisionView.h"
#include "QOVAProvisionServerView.h"

#include "QOVALabel.h"
#include "QOVAPopUpButton.h"
#include "QOVASecureTextView.h"
#include "QOVATextField.h"

#include "models/ProvisionModel.h"

using namespace setuptest;

namespace {

// Builds a model from the given fields. A null QString leaves that field as ProvisionModel starts
// it instead of setting it empty. The mode is always assigned, so provision(QString()) sets a null
// mode. The DHCP option is copied as given and is absent by default.
std::shared_ptr<ProvisionModel> provision(const QString &mode, const QString &type = {},
                                          const QString &url = {}, const QString &user = {},
                                          std::optional<double> dhcp = std::nullopt)
{
    auto model = std::make_shared<ProvisionModel>();
    model->provision_mode = mode;
    if (!type.isNull())
        model->provision_server_type = type;
    if (!url.isNull())
        model->provision_server_url = url;
    if (!user.isNull())
        model->provision_username = user;
    model->provision_dhcp_opt = dhcp;
    return model;
}

// Both delegates: what the pages hand on, in order.
struct ProvisionRecorder : QOVAHalvexProvisionViewDelegate, QOVAProvisionDelegate {
    // When false, respondsToSetDHCPOptionStartup answers no, which lets a test check that the
    // option is then withheld.
    bool takesDhcpOption = true;
    QStringList calls;
    // Counts both kinds of settings request, because the set-up page and the device page each use
    // a different one.
    int asked = 0;
    // How often the page asked whether the option is taken (it asks when the
    // option is due, after the settings).
    mutable int optionDue = 0;
    void setProvisionWithUrl(const QString &url, const QString &name, const QString &password,
                             const QString &mode, const QString &type) override
    {
        // Logs the settings as 34 followed by the five values joined with |, with empty values
        // leaving empty slots. For example, Auto with no server fields gives 34||||Auto|.
        calls << QStringList{QStringLiteral("34"), url, name, password, mode, type}.join(QLatin1Char('|'));
    }
    void requestProvisionSettings() override { ++asked; }
    bool respondsToSetDHCPOptionStartup() const override
    {
        // The count is bumped even though the method is const, hence the mutable field. It lets a
        // test wait for this question when no option call will follow.
        ++optionDue;
        return takesDhcpOption;
    }
    // Both option calls share the 65| form, so either page's output is compared the same way.
    void setDHCPOptionStartup(const QString &option) override { calls << QStringLiteral("65|") + option; }
    void requestProvision() override { ++asked; }
    void setDhcpOption(const QString &option) override { calls << QStringLiteral("65|") + option; }
};

// Leaves exactly text in a plain line edit: select everything, delete the selection, then type.
void retype(QLineEdit *field, const QString &text)
{
    field->selectAll();
    QTest::keyClick(field, Qt::Key_Backspace);
    QTest::keyClicks(field, text);
}

// Selects the item with that title and emits activated itself, so the page reacts as it would to a
// user's choice. The test fails at once if the title is not in the list.
void pick(QOVAPopUpButton *popUp, const QString &title)
{
    const int index = popUp->itemTitles().indexOf(title);
    ASSERT_GE(index, 0) << qPrintable(title);
    popUp->setCurrentIndex(index);
    emit popUp->activated(index);
}

// Mode titles as translated, so the list comparisons follow whatever texts are installed.
QString A() { return qtTrId("STRING_AUTO"); }
QString M() { return qtTrId("STRING_MANUAL"); }
QString D() { return qtTrId("STRING_DISABLE"); }

} // namespace

TEST(SetupProvision, VideoBarShowsTheDevicesManualSettingsOnceAtTheTop)
{
    // Under version 1.0 this page has no DHCP editor at all, as the null check below shows.
    VersionScope version(QStringLiteral("1.0"));
    PageHost host;
    ProvisionRecorder wizard;
    auto *page = new QOVAHalvexProvisionView(QStringLiteral("6e17"), &host);
    page->setDelegate(&wizard);
    host.showAndActivate();
    // Showing the page asked once for the settings, and the indicator stands on step index 3.
    EXPECT_EQ(wizard.asked, 1);
    EXPECT_EQ(page->pageIndicatorView()->currentStep(), 3);
    // Before any answer arrives, the list is Auto, Disable, Manual.
    EXPECT_EQ(page->modeSelectButton()->itemTitles(), QStringList({A(), D(), M()}));
    EXPECT_TRUE(page->serverAddressTextField()->isHidden());
    EXPECT_EQ(page->dhcpStartupEditor(), nullptr);

    // Repeated answers move the device's mode to the top; nothing doubles.
    for (int i = 0; i < 2; ++i)
        page->updateProvisionUI(provision("Manual", "ftps", "prov.example", "ops"));
    // After two identical Manual answers, Manual moves first and is selected while the other two
    // keep their order. Each answer reorders the list rather than inserting a second Manual.
    EXPECT_EQ(page->modeSelectButton()->itemTitles(), QStringList({M(), A(), D()}));
    EXPECT_EQ(page->modeSelectButton()->indexOfSelectedItem(), 0);
    EXPECT_EQ(page->serverTypeSelectButton()->itemTitles().first(), qtTrId("STRING_FTPS_SERVER"));
    // The reported ftps type is put first among three server types.
    EXPECT_EQ(page->serverTypeSelectButton()->itemTitles().size(), 3);
    EXPECT_TRUE(page->serverTypeSelectButton()->isVisible());
    EXPECT_EQ(page->serverAddressTextField()->stringValue(), QStringLiteral("prov.example"));
    EXPECT_EQ(page->userNameTextField()->stringValue(), QStringLiteral("ops"));
    // Next stays disabled because the answer fills everything but the password.
    EXPECT_TRUE(page->pageControlView()->nextButton()->disabled());

    // Rows: labels at 270, 11 high; controls centred, 9 below their label.
    EXPECT_EQ(page->provisioningModeLabel()->geometry().topLeft(),
              QPoint(270, page->subTitleLabel()->geometry().bottom() + 1 + 24));
    // The button is centred on the same axis as a 280-wide column starting at 270: 269 + 282 / 2 =
    // 410 = 270 + 140. It sits 9 below the label's exclusive bottom edge.
    EXPECT_EQ(page->modeSelectButton()->geometry(),
              QRect(269, page->provisioningModeLabel()->geometry().bottom() + 1 + 9, 282, 20));
    EXPECT_EQ(page->serverAddressTextField()->width(), 278);
    // The password field's bottom edge must not reach into the page-control bar.
    EXPECT_EQ(page->passwordTextField()->geometry().bottom() + 1 + 0 <= page->pageControlView()->y(), true);

    QTest::keyClicks(page->passwordTextField()->securePwdTextField(), QStringLiteral("pw"));
    EXPECT_FALSE(page->pageControlView()->nextButton()->disabled());
    saveShot(&host, QStringLiteral("setup_provision_manual_6e17"));
    click(page->pageControlView()->nextButton());
    // The values follow setProvisionWithUrl's argument order: address, user, password, mode, type.
    EXPECT_EQ(wizard.calls, QStringList({"34|prov.example|ops|pw|Manual|ftps"}));
}

TEST(SetupProvision, CameraOnV13SendsTheOptionAfterTheSettingsInAuto)
{
    VersionScope version(QStringLiteral("V1.3"));
    PageHost host;
    ProvisionRecorder wizard;
    auto *page = new QOVAHalvexProvisionView(QStringLiteral("6e12"), &host);
    page->setDelegate(&wizard);
    host.showAndActivate();
    // Before any answer, this product on V1.3 offers only Disable and Manual. An Auto answer adds
    // Auto at the top.
    EXPECT_EQ(page->modeSelectButton()->itemTitles(), QStringList({D(), M()}));
    page->updateProvisionUI(provision("Auto"));
    EXPECT_EQ(page->modeSelectButton()->itemTitles(), QStringList({A(), D(), M()}));
    ASSERT_NE(page->dhcpStartupEditor(), nullptr);
    EXPECT_TRUE(page->dhcpStartupEditor()->isVisible());
    // The answer carried no option, and the editor shows 160.
    EXPECT_EQ(page->dhcpStartupEditor()->stringValue(), QStringLiteral("160"));
    EXPECT_EQ(page->dhcpStartupEditor()->geometry().width(), 278);
    EXPECT_EQ(page->dhcpValueRangeNote()->y(), page->dhcpStartupEditor()->geometry().bottom() + 1 + 24);
    saveShot(&host, QStringLiteral("setup_provision_auto_v13"));

    QOVAButton *next = page->pageControlView()->nextButton();
    // Each row is the text typed and whether Next is then enabled. Empty, 15 and 1500 are refused
    // while 150 and 207 are accepted, so acceptance depends on the value, not merely on a
    // non-empty field.
    const std::pair<const char *, bool> typed[] = {{"", false}, {"15", false}, {"150", true}, {"1500", false},
                                                   {"207", true}};
    for (const auto &[text, enabled] : typed) {
        retype(page->dhcpStartupEditor(), QString::fromLatin1(text));
        EXPECT_EQ(next->disabled(), !enabled) << text;
    }
    click(next);
    // The option call arrives after the settings and not during the click, so the test waits for
    // the second entry instead of checking at once.
    ASSERT_TRUE(waitFor([&] { return wizard.calls.size() == 2; }));
    EXPECT_EQ(wizard.calls, QStringList({"34||||Auto|", "65|207"}));

    // A wizard that takes no option gets only the settings.
    wizard.calls.clear();
    wizard.takesDhcpOption = false;
    // With no option taken there is no second call to wait for. The test instead waits until the
    // page has asked the question again, then checks that only the settings were sent.
    const int due = wizard.optionDue;
    click(next);
    ASSERT_TRUE(waitFor([&] { return wizard.optionDue > due; }));
    EXPECT_EQ(wizard.calls, QStringList({"34||||Auto|"}));

    // Manual hides the DHCP rows together and asks for all three credentials.
    pick(page->modeSelectButton(), M());
    // The title, editor and range note hide together, and the server-type button is hidden for
    // this product in Manual.
    EXPECT_FALSE(page->dhcpStartupTitleLabel()->isVisible());
    EXPECT_FALSE(page->dhcpStartupEditor()->isVisible());
    EXPECT_FALSE(page->dhcpValueRangeNote()->isVisible());
    EXPECT_FALSE(page->serverTypeSelectButton()->isVisible());
    retype(page->serverAddressTextField(), QStringLiteral("srv"));
    // An address alone is not enough: Next stays disabled without a user name and password.
    EXPECT_TRUE(next->disabled());
}

TEST(SetupProvision, UnreadableSettingsShowTheDisabledModeAndTabWalksTheManualFields)
{
    VersionScope version(QStringLiteral("V1.2"));
    PageHost host;
    ProvisionRecorder wizard;
    auto *page = new QOVAHalvexProvisionView(QStringLiteral("6e12"), &host);
    page->setDelegate(&wizard);
    host.showAndActivate();
    // A null model and an unknown mode are both ignored, so the list stays Disable, Manual and
    // Next remains usable.
    page->updateProvisionUI(nullptr);
    page->updateProvisionUI(provision("Bogus"));
    EXPECT_EQ(page->modeSelectButton()->itemTitles(), QStringList({D(), M()}));
    EXPECT_FALSE(page->pageControlView()->nextButton()->disabled());

    // Another product reporting a non-HTTPS manual server: blank fields.
    page->updateProvisionUI(provision("Manual", "cloud", "x.example", "u"));
    // The address from that answer is not copied in, and the type button stays hidden.
    EXPECT_TRUE(page->serverAddressTextField()->stringValue().isEmpty());
    EXPECT_FALSE(page->serverTypeSelectButton()->isVisible());
    // Focus starts in the address field, so the Tabs below walk the manual fields in order.
    page->serverAddressTextField()->selectCurrentTextView();
    const auto tab = [] { QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab); };
    tab();
    EXPECT_TRUE(page->userNameTextField()->isSelected());
    tab();
    EXPECT_TRUE(page->passwordTextField()->isSelected());
    // Tab goes on past the three fields.
    tab();
    EXPECT_FALSE(page->serverAddressTextField()->isSelected() || page->userNameTextField()->isSelected()
                 || page->passwordTextField()->isSelected());
}

TEST(ProvisionServerPage, RepeatedVisitsKeepOneOfEachModeAndSaveWaitsForAChange)
{
    VersionScope version(QStringLiteral("V1.2"));
    PageHost host;
    ProvisionRecorder controller;
    auto *page = new QOVAProvisionServerView(QStringLiteral("6e12"), &host);
    page->setDelegate(&controller);
    host.showAndActivate();
    EXPECT_EQ(page->detailViewName()->stringValue(), qtTrId("STRING_PROVISIONING_SERVER"));
    for (int visit = 1; visit <= 2; ++visit) {
        // Each visit asks the controller again. After the same Disable answer, the list is still
        // exactly one of each mode, and Save stays off because nothing differs from the answer.
        page->handleDisplayViewEvent();
        EXPECT_EQ(controller.asked, visit);
        page->provisionModel(provision("Disable"));
        EXPECT_EQ(page->modeSelectButton()->itemTitles(), QStringList({D(), A(), M()}));
        EXPECT_TRUE(page->provisionSaveButton()->disabled());
    }
    // An unreadable answer changes nothing.
    page->provisionModel(provision("Bogus"));
    // A null mode is treated the same as an unknown one, and Disable stays selected.
    page->provisionModel(provision(QString()));
    EXPECT_EQ(page->modeSelectButton()->titleOfSelectedItem(), D());
    EXPECT_TRUE(page->provisionSaveButton()->disabled());

    // Layout: labels 150 x 36 at 36, 16 under the divider; Save under the
    // mode label in Disable.
    const QRect mode = page->provisoningModeLabel()->geometry();
    EXPECT_EQ(mode, QRect(36, page->splitLine()->geometry().bottom() + 1 + 16, 150, 36));
    EXPECT_EQ(page->modeSelectButton()->geometry().x(), 200);
    EXPECT_EQ(page->modeSelectButton()->width(), 290);
    // Save is 88 x 24 at x 36, 24 below the mode label while in Disable. In Manual it moves under
    // the password label, as checked further down.
    EXPECT_EQ(page->provisionSaveButton()->geometry(), QRect(36, mode.bottom() + 1 + 24, 88, 24));

    pick(page->modeSelectButton(), M());
    EXPECT_TRUE(page->provisionSaveButton()->disabled());
    // The address is typed with spaces and tabs around it and is sent trimmed. The user name keeps
    // its surrounding spaces and its backslash, as the recorded call shows.
    retype(page->serverAddressTextField(), QStringLiteral(" \thttps://prov.example/cfg \t"));
    retype(page->userNameTextField(), QStringLiteral(" dom\\ops "));
    QTest::keyClicks(page->passwordTextField()->securePwdTextField(), QStringLiteral("pw"));
    EXPECT_FALSE(page->provisionSaveButton()->disabled());
    EXPECT_EQ(page->provisionSaveButton()->y(), page->passwordLabel()->geometry().bottom() + 1 + 24);
    saveShot(&host, QStringLiteral("provision_server_manual_6e12"));
    click(page->provisionSaveButton());
    // The type slot reads https although no type was picked on this page.
    EXPECT_EQ(controller.calls, QStringList({"34|https://prov.example/cfg| dom\\ops |pw|Manual|https"}));
    // Clearing empties the password field without sending anything further.
    page->clearPassword();
    EXPECT_TRUE(page->passwordTextField()->passwordString().isEmpty());
}

TEST(ProvisionServerPage, DeviceOptionIsShownAndSentAfterTheSettingsOnV13)
{
    VersionScope version(QStringLiteral("V1.3"));
    PageHost host;
    ProvisionRecorder controller;
    auto *page = new QOVAProvisionServerView(QStringLiteral("6e12"), &host);
    page->setDelegate(&controller);
    host.showAndActivate();
    // An answer carrying option 150 fills the editor. Save stays off because nothing yet differs
    // from the answer.
    page->provisionModel(provision("Auto", QString(), QString(), QString(), 150));
    ASSERT_NE(page->dhcpEditor(), nullptr);
    EXPECT_EQ(page->dhcpEditor()->stringValue(), QStringLiteral("150"));
    EXPECT_TRUE(page->dhcpEditor()->isVisible());
    EXPECT_TRUE(page->provisionSaveButton()->disabled());
    EXPECT_EQ(page->dhcpEditor()->geometry().size(), QSize(198, 24));
    EXPECT_EQ(page->dhcpTitleLabel()->y(), page->provisoningModeLabel()->geometry().bottom() + 1 + 16);
    saveShot(&host, QStringLiteral("provision_server_auto_v13"));

    // Picking Auto again enables Save. Typing 139 disables it, and 150 enables it again before the
    // settings and then the option are sent.
    pick(page->modeSelectButton(), A());
    EXPECT_FALSE(page->provisionSaveButton()->disabled());
    retype(page->dhcpEditor(), QStringLiteral("139"));
    EXPECT_TRUE(page->provisionSaveButton()->disabled());
    retype(page->dhcpEditor(), QStringLiteral("150"));
    click(page->provisionSaveButton());
    ASSERT_TRUE(waitFor([&] { return controller.calls.size() == 2; }));
    EXPECT_EQ(controller.calls, QStringList({"34||||Auto|", "65|150"}));

    // Disable hides the DHCP rows; no option is sent.
    pick(page->modeSelectButton(), D());
    EXPECT_FALSE(page->dhcpEditor()->isVisible());
    controller.calls.clear();
    click(page->provisionSaveButton());
    // Posted events are run before checking, so a late option call would already be recorded. In
    // Disable none comes.
    ASSERT_TRUE(runPostedEvents());
    EXPECT_EQ(controller.calls, QStringList({"34||||Disable|"}));
}
