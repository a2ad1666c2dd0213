// The set-up page frame, the sign-in page and the completion page.

#include "SetupTestSupport.h"

#include "QOVAHalvexCompleteView.h"
#include "QOVAHalvexPageControlView.h"
#include "QOVAHalvexPageIndicatorView.h"
#include "QOVAHalvexPasswordView.h"
#include "QOVAHalvexSignInView.h"

#include "HyperlinkTextField.h"
#include "QOVAImageView.h"
#include "QOVALabel.h"
#include "QOVASecureTextView.h"
#include "QOVATextField.h"
#include "QOVAFont.h"
#include "TextFit.h"

#include <QCheckBox>
#include <QDesktopServices>
#include <QFontMetricsF>
#include <QTextDocument>
#include <QUrl>

using namespace setuptest;

namespace {

// Implements all three delegate interfaces at once and logs every call as a string in arrival
// order, so a test can compare the whole sequence with one QStringList. The sign-in entry carries
// the password after the colon, which shows exactly which text was handed on.
struct Recorder : QOVAHalvexOOBBaseViewDelegate, QOVAHalvexSignInViewDelegate, QOVAHalvexCompleteViewDelegate {
    QStringList calls;
    void pageControlGoBack() override { calls << QStringLiteral("back"); }
    void pageControlSkip() override { calls << QStringLiteral("skip"); }
    void signInWithPassword(const QString &password) override { calls << QStringLiteral("signIn:") + password; }
    void finishOOBSetting() override { calls << QStringLiteral("finish"); }
};

// Receives what the desktop would be asked to open.
class UrlCatcher : public QObject {
    Q_OBJECT
public:
    // Registers this object as the desktop handler for the http scheme, so an http address opened
    // through QDesktopServices calls the open slot instead of reaching a browser. The handler is
    // per scheme, so addresses with any other scheme are not caught here.
    UrlCatcher() { QDesktopServices::setUrlHandler(QStringLiteral("http"), this, "open"); }
    // Unregisters in the destructor so later tests open http addresses normally. Two live catchers
    // would replace each other, because only one handler is kept per scheme.
    ~UrlCatcher() override { QDesktopServices::unsetUrlHandler(QStringLiteral("http")); }
    QList<QUrl> opened;
public slots:
    // Invoked by name through the string given to setUrlHandler, so it must stay a slot that takes
    // one QUrl.
    void open(const QUrl &url) { opened << url; }
};

} // namespace

TEST(SetupFrame, BarAndIndicatorStartHiddenAndBackAndSkipReachTheWizard)
{
    PageHost host;
    auto *page = new QOVAHalvexOOBBaseView(&host);
    Recorder wizard;
    host.showAndActivate();
    // The frame fills the whole 820 x 544 page from the origin, and the layout checks below count
    // from the bottom edge at 544.
    EXPECT_EQ(page->geometry(), QRect(0, 0, 820, 544));
    EXPECT_TRUE(page->pageControlView()->isHidden());
    EXPECT_TRUE(page->pageIndicatorView()->isHidden());
    EXPECT_EQ(page->titleLabel()->stringValue(), qtTrId("ZENTARO_HALVEX"));

    // Shown explicitly because the frame keeps the bar hidden by default, as checked above.
    page->pageControlView()->show();
    // Without a wizard the clicks go nowhere.
    click(page->pageControlView()->previousButton());
    // The delegate is set only after the first click. The expected list below has just two
    // entries, which shows that the delegate-less back click was dropped rather than held for
    // later.
    page->setBaseViewDelegate(&wizard);
    click(page->pageControlView()->previousButton());
    click(page->pageControlView()->skipButton());
    click(page->pageControlView()->nextButton());   // the frame has no Next of its own
    // Exactly back then skip: the earlier back click made without a delegate and the Next click
    // both leave no entry.
    EXPECT_EQ(wizard.calls, QStringList({"back", "skip"}));

    // The bar 280 x 24, 133 above the bottom; the indicator 64 above it.
    EXPECT_EQ(page->pageControlView()->geometry(), QRect(270, 544 - 133 - 24, 280, 24));
    // Worked numbers: the bar's top is 544 - 133 - 24 = 387, and its x is (820 - 280) / 2 = 270,
    // so it is centred. The indicator's exclusive bottom edge sits at 544 - 64 = 480. The + 1
    // turns QRect's inclusive bottom() into that edge.
    EXPECT_EQ(page->pageIndicatorView()->geometry().bottom() + 1, 544 - 64);
    // The title label sits 32 pixels from the top of the frame.
    EXPECT_EQ(page->titleLabel()->y(), 32);
}

TEST(SetupFrame, IndicatorShowsOneImagePerStepWithTheLabelsOverTheSteps)
{
    installTexts();
    QOVAHalvexPageIndicatorView indicator;
    // Steps 0 and 4 are the two ends of the range. The image name is one-based, so step 0 maps to
    // OOBIndicatorImage1 and step 4 to OOBIndicatorImage5. hasImage confirms that each name yields
    // a picture.
    for (int step : {0, 4}) {
        indicator.setCurrentStep(step);
        EXPECT_EQ(indicator.stepImageView()->imageName(), QStringLiteral("OOBIndicatorImage%1").arg(step + 1));
        EXPECT_TRUE(indicator.stepImageView()->hasImage());
    }
    indicator.setCurrentStep(5);   // out of range: unchanged
    EXPECT_EQ(indicator.currentStep(), 4);
    const QRect strip = indicator.stepImageView()->geometry();
    EXPECT_EQ(strip.size(), QSize(280, 16));
    QOVALabel *labels[] = {indicator.countryLabel(), indicator.deviceNameLabel(), indicator.wifiLabel(),
                           indicator.provisionLabel(), indicator.completeLabel()};
    for (int i = 0; i < 5; ++i) {
        // Each label is centred over its step. The first step's centre is 8 pixels into the strip
        // and steps are 66 apart, so step 4 lands at 8 + 264 = 272 inside the 280-wide strip. The
        // 0.5 adds back the half pixel that QRect::center loses for even widths, and the tolerance
        // is one pixel. Streaming i names the failing label.
        EXPECT_NEAR(labels[i]->geometry().center().x() + 0.5, strip.x() + 8 + 66 * i, 1.0) << i;
        // A label can be wider than the 66-pixel step spacing, so the outermost labels are also
        // held at least 2 pixels inside the indicator's left and right edges.
        EXPECT_GE(labels[i]->x(), 2);
        EXPECT_LE(labels[i]->geometry().right(), indicator.width() - 2);
    }
}

TEST(SetupSignIn, SignInNeedsAPasswordAndTheTickAndSendsOnlyThePassword)
{
    PageHost host;
    auto *page = new QOVAHalvexSignInView(&host);
    Recorder wizard;
    page->setDelegate(&wizard);
    host.showAndActivate();
    EXPECT_TRUE(page->pageControlView()->isHidden());
    EXPECT_TRUE(page->pageIndicatorView()->isHidden());
    EXPECT_EQ(page->userNameLabel()->stringValue(), QStringLiteral("   Admin"));

    // Each row gives the password to leave in the field, whether the agreement box should be
    // ticked, and whether Sign In must then be enabled. Only a non-empty password together with
    // the tick enables it.
    struct Case {
        const char *password;
        bool ticked;
        bool enabled;
    };
    // Rows run in order, and each one starts from the state the previous row left. The last row
    // empties a field that held secret, which checks that the button turns off again after it was
    // on.
    const Case cases[] = {{"", false, false}, {"", true, false}, {"x", false, false}, {"x", true, true},
                          {"secret", true, true}, {"", true, false}};
    for (const Case &c : cases) {
        // Clicks only when the box differs from the wanted state, since each click toggles it.
        if (page->agreementButton()->isChecked() != c.ticked)
            click(page->agreementButton());
        QOVATextField *field = page->passwordTextField()->securePwdTextField();
        // Selecting everything first makes typed text replace the previous password. For an empty
        // row, a single Backspace deletes the selection instead.
        field->selectAll();
        if (*c.password)
            QTest::keyClicks(field, QString::fromLatin1(c.password));
        else
            QTest::keyClick(field, Qt::Key_Backspace);
        EXPECT_EQ(page->signInButton()->disabled(), !c.enabled) << c.password << c.ticked;
        // Return in the field is Sign In, when Sign In can be pressed.
        const qsizetype before = wizard.calls.size();
        QTest::keyClick(field, Qt::Key_Return);
        EXPECT_EQ(wizard.calls.size() - before, c.enabled ? 1 : 0) << c.password << c.ticked;
        if (c.enabled) {
            // The entry is signIn: followed by exactly the typed password, so neither the user
            // name nor the tick state travels with it.
            EXPECT_EQ(wizard.calls.last(), QStringLiteral("signIn:") + QLatin1String(c.password));
        }
    }
    wizard.calls.clear();
    // The field is empty after the last row, so typing admin leaves exactly admin. The box is
    // still ticked from that row, which keeps Sign In enabled.
    QTest::keyClicks(page->passwordTextField()->securePwdTextField(), QStringLiteral("admin"));
    saveShot(&host, QStringLiteral("setup_sign_in"));
    click(page->signInButton());
    click(page->signInButton());   // not held back while a sign-in runs
    EXPECT_EQ(wizard.calls, QStringList({"signIn:admin", "signIn:admin"}));
    // Emptying the field disables the button again, even though the box stays ticked.
    page->clearPassword();
    EXPECT_TRUE(page->passwordTextField()->passwordString().isEmpty());
    EXPECT_TRUE(page->signInButton()->disabled());
}

TEST(SetupSignIn, TheLicenceLinkOpensItsAddress)
{
    PageHost host;
    auto *page = new QOVAHalvexSignInView(&host);
    host.showAndActivate();
    // Created after the page is shown and before the click. Being a local, it is destroyed on
    // leaving the test, which removes the http handler again.
    UrlCatcher catcher;
    // The result is optional. It holds one entry for the notice's single link, and that entry's
    // rect is where the click below aims inside the label.
    const auto infos = page->descriptionLabel()->hyperlinkInfos();
    ASSERT_TRUE(infos.has_value());
    ASSERT_EQ(infos->size(), 1);
    // The plain text ends with the address itself, so the link text shown is the address.
    EXPECT_TRUE(page->descriptionLabel()->document()->toPlainText().endsWith(QOVAHalvexSignInView::licenseAddress()));
    QTest::mouseClick(page->descriptionLabel(), Qt::LeftButton, Qt::NoModifier,
                      infos->first().rect.center().toPoint());
    ASSERT_EQ(catcher.opened.size(), 1);
    EXPECT_EQ(catcher.opened.first(), QUrl(QOVAHalvexSignInView::licenseAddress()));
    // The path is checked on its own so that a changed scheme or host in the address still leaves
    // this part of the check meaningful.
    EXPECT_EQ(catcher.opened.first().path(), QStringLiteral("/indexes/licenses"));
}

// The set-up pages show their texts whole in the application's font: field
// titles are not cut at the top, the licence address stays on one line
// inside the notice, and a long product name as the title stays on one line
// inside the page with the whole name in its tool tip.
TEST(SetupTexts, PagesShowTheirTextsWhole)
{
    PageHost host;
    auto *signIn = new QOVAHalvexSignInView(&host);
    auto *password = new QOVAHalvexPasswordView(&host);
    // Both pages get the same check: every label that is visible within its page and holds text
    // must pass labelShowsWhole. Hidden or empty labels are skipped because they draw nothing.
    for (QWidget *page : {static_cast<QWidget *>(signIn), static_cast<QWidget *>(password)}) {
        for (QOVALabel *label : page->findChildren<QOVALabel *>()) {
            if (label->isVisibleTo(page) && !label->stringValue().isEmpty()) {
                EXPECT_TRUE(textfit::labelShowsWhole(label));
            }
        }
    }

    HyperlinkTextField *notice = signIn->descriptionLabel();
    const auto infos = notice->hyperlinkInfos();
    ASSERT_TRUE(infos.has_value());
    const QString address = QOVAHalvexSignInView::licenseAddress();
    // The link's first line holds the whole address.
    EXPECT_NEAR(infos->first().rect.width(),
                QFontMetricsF(fontWithSFProDisplay(12, QOVAFontRegular)).horizontalAdvance(address), 1.0);
    // The notice's laid-out document height must fit within the label's height, with half a pixel
    // allowed for fractional layout, so no line is cut off at the bottom.
    EXPECT_LE(notice->document()->size().height(), notice->height() + 0.5);
    EXPECT_TRUE(notice->document()->toPlainText().endsWith(address));

    const QString name = QStringLiteral("Skarnfel Tolm USB with a product name far longer than any page is wide");
    // The name is far wider than the page, which forces the long-title handling.
    signIn->setTitleText(name);
    QOVALabel *title = signIn->titleLabel();
    // The title's left and right edges must stay within the page's own width.
    EXPECT_GE(title->x(), 0);
    EXPECT_LE(title->geometry().right(), signIn->width() - 1);
    EXPECT_TRUE(textfit::labelShowsWhole(title, true));
    // The tool tip holds the whole name, unshortened.
    EXPECT_EQ(title->toolTip(), name);
    // A title that fits has no tool tip, as before.
    signIn->setTitleText(QStringLiteral("Skarnfel Tolm USB"));
    EXPECT_TRUE(signIn->titleLabel()->toolTip().isEmpty());
}

TEST(SetupComplete, FinishAndBackButNoSkipOnTheLastStep)
{
    PageHost host;
    auto *page = new QOVAHalvexCompleteView(&host);
    host.showAndActivate();
    // Unlike the bare frame, the completion page shows its bar from the start, with Skip hidden.
    EXPECT_TRUE(page->pageControlView()->isVisible());
    EXPECT_FALSE(page->pageControlView()->skipButton()->isVisible());
    // Next carries the Finish text on this last step, and the indicator shows its fifth image.
    EXPECT_EQ(page->pageControlView()->nextButton()->textString(), qtTrId("BUTTON_ITEM_FINISH"));
    EXPECT_EQ(page->pageIndicatorView()->stepImageView()->imageName(), QStringLiteral("OOBIndicatorImage5"));
    EXPECT_EQ(page->finishImageView()->size(), QSize(76, 76));
    // The finish image sits 52 pixels below the subtitle's exclusive bottom edge.
    EXPECT_EQ(page->finishImageView()->y(), page->subTitleLabel()->geometry().bottom() + 1 + 52);
    EXPECT_EQ(page->finishTipLabel()->width(), 280);
    saveShot(&host, QStringLiteral("setup_complete"));

    click(page->pageControlView()->nextButton());   // no delegate: nothing
    Recorder wizard;
    // Both delegates are set: Finish reaches the page delegate and Back reaches the frame's base
    // delegate, so each click adds exactly one entry.
    page->setDelegate(&wizard);
    page->setBaseViewDelegate(&wizard);
    click(page->pageControlView()->nextButton());
    click(page->pageControlView()->previousButton());
    EXPECT_EQ(wizard.calls, QStringList({"finish", "back"}));
}

#include "FramePagesTest.moc"
