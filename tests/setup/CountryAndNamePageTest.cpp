// The set-up country page (the fixed list of names, the pick and Next) and
// the device name page of both families.

#include "SetupTestSupport.h"

#include "QOVAHalvexCountryView.h"
#include "QOVAHalvexDeviceNameView.h"
#include "QOVAHalvexPageControlView.h"
#include "QOVAHalvexPageIndicatorView.h"
#include "QOVANameRuleWindow.h"

#include "QOVAImageView.h"
#include "QOVALabel.h"
#include "QOVATextField.h"

#include <QFile>
#include <QItemSelectionModel>
#include <QHeaderView>
#include <QTableView>

using namespace setuptest;

namespace {

// Tests the set-up country page and the device name page. CountryRecorder and NameRecorder record
// what each page hands its wizard delegate. clickRow brings a table row into view and clicks its
// centre on the viewport. The country list is checked byte for byte against a fixture file, and
// then Next is driven through row picks. The name page is checked for each product family,
// including its layout, the name rule window and how Next and Return send the typed name.
struct CountryRecorder : QOVAHalvexCountryViewDelegate {
    QStringList confirmed;
    void confirmSelectedCountry(const QString &country) override { confirmed << country; }
};

struct NameRecorder : QOVAHalvexDeviceNameViewDelegate {
    QStringList names;
    void changeDeviceName(const QString &name) override { names << name; }
};

void clickRow(QTableView *table, int row, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    // Scrolling comes first because the 224-pixel table with 15-pixel rows shows fewer than 15
    // rows. The visual rect of a row such as 148 would otherwise lie outside the viewport.
    table->scrollTo(table->model()->index(row, 0));
    const QRect rect = table->visualRect(table->model()->index(row, 0));
    // The click goes to the viewport, not the table, because the viewport is the widget that
    // receives item clicks.
    QTest::mouseClick(table->viewport(), Qt::LeftButton, modifiers, rect.center());
}

} // namespace

TEST(SetupCountry, TheListIsTheFixedListOfNamesByteForByte)
{
    QFile fixture(QStringLiteral(ORVALINDE_SOURCE_DIR "/tests/setup/fixtures/countries.txt"));
    ASSERT_TRUE(fixture.open(QIODevice::ReadOnly));
    const QByteArray expected = fixture.readAll();
    const QStringList &list = QOVAHalvexCountryView::countryList();
    // The names are joined by newlines with a trailing newline and compared as UTF-8 bytes, so any
    // spelling, order or count difference fails.
    EXPECT_EQ((list.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8(), expected);
    ASSERT_EQ(list.size(), 256);
    // The spot checks pin the list's own order, for example "British Virgin Islands" before
    // "British Indian Ocean Territory", which is not alphabetical. They also pin each name exactly
    // as listed.
    const std::pair<int, const char *> spots[] = {
        {0, "Afghanistan"}, {32, "British Virgin Islands"}, {33, "British Indian Ocean Territory"},
        {66, "Easter Island"}, {67, "East Timor"}, {97, "Guinea"}, {98, "Guernsey"},
        {112, "Inmarsat (SNAC)"}, {148, "Man, Isle of"}, {170, "Netherlands Antillies"}, {255, "Zimbabwe"}};
    for (const auto &[row, name] : spots)
        EXPECT_EQ(list.at(row), QString::fromUtf8(name)) << row;

    // The texts must be installed before the page is built, so that its widgets pick them up.
    installTexts();
    QOVAHalvexCountryView page;
    EXPECT_EQ(page.countryTableView()->model()->rowCount(), 256);
    // The table's model holds the same 256 rows, and row 14 shows the list's entry unchanged.
    EXPECT_EQ(page.countryTableView()->model()->index(14, 0).data().toString(),
              QStringLiteral("Australian Ext. Territories"));
}

TEST(SetupCountry, NextWaitsForAPickAndSendsTheListedName)
{
    PageHost host;
    // The page is a child of the host, so it is deleted along with the host at the end of the
    // test.
    auto *page = new QOVAHalvexCountryView(&host);
    CountryRecorder wizard;
    page->setOobCountryViewDelegate(&wizard);
    host.showAndActivate();
    EXPECT_TRUE(page->pageControlView()->isHidden());
    EXPECT_EQ(page->pageIndicatorView()->currentStep(), 0);
    // The table's top is 544 - 193 - 224 = 127, so its bottom edge lies 193 pixels above the
    // window's bottom.
    EXPECT_EQ(page->countryTableView()->geometry(), QRect(270, 544 - 193 - 224, 280, 224));
    EXPECT_EQ(page->countryTableView()->rowHeight(0), 15);
    EXPECT_EQ(page->nextButton()->geometry(), QRect(270, 387, 280, 24));
    // Next waits for a row shown as chosen (the list given the keys shows
    // the row they are on as chosen).
    EXPECT_EQ(page->nextButton()->disabled(), !page->countryTableView()->selectionModel()->hasSelection());
    saveShot(&host, QStringLiteral("setup_country"));

    // Row 148 is "Man, Isle of", so it is the first name Next sends.
    clickRow(page->countryTableView(), 148);
    EXPECT_FALSE(page->nextButton()->disabled());
    click(page->nextButton());
    clickRow(page->countryTableView(), 112);
    click(page->nextButton());
    click(page->nextButton());   // each click sends again
    // Each Next sends the row chosen at that moment, repeats included.
    EXPECT_EQ(wizard.confirmed, QStringList({"Man, Isle of", "Inmarsat (SNAC)", "Inmarsat (SNAC)"}));
    saveShot(&host, QStringLiteral("setup_country_picked"));
}

TEST(SetupCountry, APickCannotBeTakenBack)
{
    PageHost host;
    auto *page = new QOVAHalvexCountryView(&host);
    CountryRecorder wizard;
    page->setOobCountryViewDelegate(&wizard);
    host.showAndActivate();
    QTableView *table = page->countryTableView();
    // Row 97 is "Guinea".
    clickRow(table, 97);
    // A modifier click on the chosen row, and a selection cleared from
    // outside, leave the choice as it was.
    clickRow(table, 97, Qt::ControlModifier);
    EXPECT_EQ(table->selectionModel()->selectedRows().size(), 1);
    // Clearing the selection from code must not change what the page reports or sends.
    table->clearSelection();
    EXPECT_EQ(page->selectedCountry(), QStringLiteral("Guinea"));
    EXPECT_FALSE(page->nextButton()->disabled());
    click(page->nextButton());
    EXPECT_EQ(wizard.confirmed, QStringList({"Guinea"}));
}

TEST(SetupDeviceName, EachFamilyGetsItsFieldAndTheCameraItsNameRules)
{
    struct Case {
        const char *productId;
        bool ruleButton;
    };
    // Both families get the name field. Only "6e12" expects the name rule button.
    for (const Case c : {Case{"6e17", false}, Case{"6e12", true}}) {
        SCOPED_TRACE(c.productId);
        PageHost host;
        auto *page = new QOVAHalvexDeviceNameView(&host);
        // The item's device name is not what the field shows. The field is expected to hold its
        // own fixed default name instead.
        auto item = std::make_shared<QOVADeviceListItem>();
        item->productId = QString::fromLatin1(c.productId);
        item->productDeviceName = QStringLiteral("Meeting Room 4");
        page->setSettingsModel(item);
        host.showAndActivate();
        EXPECT_EQ(page->userNameTextField()->stringValue(), QStringLiteral("Zentaro Halvex"));
        EXPECT_EQ(page->userNameTextField()->geometry(),
                  QRect(260, page->userNameLabel()->geometry().bottom() + 1 + 5, 280, 20));
        EXPECT_EQ(page->pageIndicatorView()->currentStep(), 1);
        EXPECT_TRUE(page->pageControlView()->isVisible());
        ASSERT_EQ(page->nameRuleButton() != nullptr, c.ruleButton);
        saveShot(&host, QStringLiteral("setup_device_name_%1").arg(QString::fromLatin1(c.productId)));
        // The family without the rule button skips the button and window checks.
        if (!c.ruleButton)
            continue;
        EXPECT_TRUE(page->nameRuleButton()->isVisible());
        EXPECT_EQ(page->nameRuleButton()->y(), page->tipLabel()->geometry().bottom() + 1 + 5);
        // The button sits 5 pixels below the tip label and starts 5 pixels left of it.
        EXPECT_EQ(page->nameRuleButton()->x(), page->tipLabel()->x() - 5);
        click(page->nameRuleButton());
        QList<QOVANameRuleWindow *> windows;
        // The rule window is a top-level widget, so it is found among the application's visible
        // top-level widgets. Exactly one must be open.
        for (QWidget *w : QApplication::topLevelWidgets()) {
            if (auto *rule = qobject_cast<QOVANameRuleWindow *>(w); rule && rule->isVisible())
                windows << rule;
        }
        ASSERT_EQ(windows.size(), 1);
        EXPECT_EQ(windows.first()->size(), QSize(420, 210));
        // The window is closed so that the next family's pass starts with no rule window open.
        windows.first()->closeWindow();
    }
}

TEST(SetupDeviceName, NextSendsTheNameAsTypedAndNothingWhenEmpty)
{
    PageHost host;
    auto *page = new QOVAHalvexDeviceNameView(&host);
    NameRecorder wizard;
    page->setDeviceNameDelegate(&wizard);
    host.showAndActivate();
    QOVATextField *field = page->userNameTextField();
    const QStringList typed = {QString(), QStringLiteral("   "), QStringLiteral(" Room-1 ")};
    for (const QString &text : typed) {
        // Select-all and Backspace empty the field before each text is typed.
        field->selectAll();
        QTest::keyClick(field, Qt::Key_Backspace);
        QTest::keyClicks(field, text);
        click(page->pageControlView()->nextButton());
    }
    // The empty name sends nothing. Spaces alone and surrounding spaces are sent untrimmed.
    EXPECT_EQ(wizard.names, QStringList({"   ", " Room-1 "}));

    // Return in the field is Next, from the keyboard alone.
    field->setFocus(Qt::TabFocusReason);
    // With everything selected, typing replaces the old name.
    field->selectAll();
    QTest::keyClicks(field, QStringLiteral("Keys Room"));
    QTest::keyClick(field, Qt::Key_Return);
    // Return may reach the delegate through the event loop, so the test waits for a third name
    // rather than checking at once.
    EXPECT_TRUE(QTest::qWaitFor([&] { return wizard.names.size() == 3; }, testsupport::hungTestBoundMs()));
    EXPECT_EQ(wizard.names.value(2), QStringLiteral("Keys Room"));
}
