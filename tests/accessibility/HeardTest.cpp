// What a screen reader user hears, and the names a screen reader reads, on
// the real application with simulated devices: the page that arrives when
// the side menu chooses one by keys, the controls named by what they act on,
// the auto-framing state, and the audio test's Escape and the question
// before its recording is let go.

#include "accessibility/KeyboardSupport.h"
#include "accessibility/ReaderSupport.h"
#include "camera/CameraPageTestSupport.h"

#include "QOVADisplayBaseView.h"
#include "QOVALabel.h"
#include "camera/QOVACameraSettingsView.h"
#include "certificates/QOVACertificateFilePanels.h"
#include "certificates/QOVACertificatesView.h"
#include "menu/QOVASubTabCell.h"
#include "menu/QOVATabCell.h"
#include "settings/QOVAAudioDiagnosticsView.h"
#include "settings/QOVALogView.h"

#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

using namespace cameratest;
using keyboard::press;

namespace {

bool inSideMenu(QWidget *w) { return w && w->inherits("QOVAMenuCell"); }

QString readName(QWidget *w)
{
    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(w);
    return iface ? iface->text(QAccessible::Name) : QString();
}

// Answers each save panel with nothing (the user cancelled it), counting them.
class CancellingSavePanel : public QOVACertificateFilePanels {
public:
    void chooseFile(const QStringList &, Completion done) override
    {
        QTimer::singleShot(0, [done] { done(std::nullopt); });
    }
    void saveFile(const QString &, const QStringList &, Completion done) override
    {
        ++asked;
        QTimer::singleShot(0, [done] { done(std::nullopt); });
    }
    int asked = 0;
};

class HeardFixture : public CameraPageFixture {
protected:
    void activateMain()
    {
        mainWindow()->activateWindow();
        ASSERT_TRUE(waitUntil([this] { return QApplication::activeWindow() == mainWindow(); }));
    }
};

} // namespace

// The focus stays on the side menu as a page arrives: the page's title is
// said, whether Return chose a row or Right opened a group on its first page.
TEST_F(HeardFixture, PageChosenFromTheSideMenuByKeysIsSaid)
{
    plugDevice(sim::Family::Orbrin, "ORHEAR", "1.3.0.5");
    ASSERT_TRUE(openDevicePage(QStringLiteral("ORHEAR")));
    struct Case {
        const char *name;
        std::function<QWidget *()> cell;   // what the keys go to
        int key;
    } const cases[] = {
        {"Right on a closed group", [&]() -> QWidget * { return menu()->systemSettingsCell(); }, Qt::Key_Right},
        {"Return on a row",
         [&]() -> QWidget * {
             clickTab("STRING_DIAGNOSTICS");
             return entryCell("STRING_LOGS");
         },
         Qt::Key_Return},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QWidget *cell = c.cell();
        ASSERT_TRUE(cell);
        activateMain();
        ASSERT_TRUE(keyboard::reach(cell, inSideMenu)) << "the keys never reach " << qPrintable(keyboard::describe(cell));
        QOVADisplayBaseView *before = page()->currentView();
        reader::Heard heard;
        press(c.key);
        ASSERT_TRUE(waitUntil([&] { return page()->currentView() != before; })) << "no page arrived";
        const QString title = page()->currentView()->detailViewName()->stringValue();
        ASSERT_FALSE(title.isEmpty());
        EXPECT_TRUE(heard.waitFor(title)) << "heard: " << qPrintable(heard.transcript());
        EXPECT_TRUE(inSideMenu(QApplication::focusWidget()))
            << "the focus left the menu for " << qPrintable(keyboard::describe(QApplication::focusWidget()));
    }
}

// Controls a screen reader tells apart by what they act on: the installed
// certificate's row (named by the certificate), the two downloads of the
// logs page (by what each downloads); and the auto-framing state, a picture
// in the tree named by the state, said as it changes.
TEST_F(HeardFixture, ControlsAreNamedByWhatTheyActOnAndTheFramingStateIsRead)
{
    SimHandle bar = plugDevice(sim::Family::Orbrin, "ORNAME", "1.3.0.5");
    bar.state->setCertificates({{"wifiCaCert", "Wifi Issuer", "lobby-ca", "2032-02-02", {}}});
    ASSERT_TRUE(openDevicePage(QStringLiteral("ORNAME")));

    auto *logs = qobject_cast<QOVALogView *>(openPage("STRING_DIAGNOSTICS", "STRING_LOGS", "logView"));
    ASSERT_TRUE(logs);
    const QString systemLog = readName(logs->sysLogDownloadButton());
    const QString crashFiles = readName(logs->coreLogDownloadButton());
    EXPECT_NE(systemLog, crashFiles);
    for (const QString &name : {systemLog, crashFiles}) {
        EXPECT_NE(name, qtTrId("STRING_DOWNLOAD")) << "named only \"Download\"";
        EXPECT_TRUE(name.startsWith(qtTrId("STRING_DOWNLOAD"))) << qPrintable(name);
    }

    auto *certificates = qobject_cast<QOVACertificatesView *>(
        openPage("STRING_ADMIN_SETTINGS", "STRING_CERTIFICATES", "certificatesView"));
    ASSERT_TRUE(certificates);
    // (The table shows one empty row until the list is read.)
    ASSERT_TRUE(waitUntil([&] {
        return certificates->cells().size() == 1
               && !certificates->cells().first()->issuedToLabel()->stringValue().isEmpty();
    }));
    EXPECT_TRUE(readName(certificates->cells().first()->deleteButton()).contains(QStringLiteral("lobby-ca")))
        << qPrintable(readName(certificates->cells().first()->deleteButton()));

    // The simulated network camera frames the group once the page has read it.
    plugDevice(sim::Family::Vasko, "VANAME", "V1.3.2");
    reader::Heard heard;
    QOVACameraSettingsView *camera = openCameraPage(QStringLiteral("VANAME"));
    ASSERT_TRUE(camera);
    QOVAImageView *framing = camera->trackingImageView();
    ASSERT_TRUE(waitUntil([&] { return framing->imageName() == QLatin1String("icon-trackingOn"); }));
    QAccessibleInterface *icon = QAccessible::queryAccessibleInterface(framing);
    ASSERT_TRUE(icon);
    EXPECT_FALSE(icon->state().invisible) << "left out of what is read";
    EXPECT_TRUE(keyboard::reachableInTree(icon, QAccessible::queryAccessibleInterface(mainWindow())));
    EXPECT_EQ(icon->text(QAccessible::Name), qtTrId("STRING_TRACKING_ON"));
    // The state the page arrives with is read with the page, not said
    // over it; a change while it is shown is said.
    EXPECT_FALSE(heard.transcript().contains(qtTrId("STRING_TRACKING_ON"))) << qPrintable(heard.transcript());
    camera->updateWithGroupFraming(false, false);
    EXPECT_EQ(icon->text(QAccessible::Name), qtTrId("STRING_TRACKING_OFF"));
    EXPECT_TRUE(heard.waitFor(qtTrId("STRING_TRACKING_OFF"))) << "heard: " << qPrintable(heard.transcript());
}

// Escape in the audio test window ends the recording as Stop does and says
// so (the focus goes to the line that says it); the recording is then offered for saving, and a save panel cancelled
// asks before it is let go: Escape there offers the panel again, and only
// Discard lets the recording go.
TEST_F(HeardFixture, EscapeEndsTheAudioTestAndTheRecordingGoesOnlyByAQuestion)
{
    auto panel = std::make_shared<CancellingSavePanel>();
    QOVACertificateFilePanels::setShared(panel);
    struct Restore {
        ~Restore() { QOVACertificateFilePanels::setShared(nullptr); }
    } restore;
    SimHandle bar = plugDevice(sim::Family::Orbrin, "ORESC", "1.3.0.5");
    ASSERT_TRUE(openDevicePage(QStringLiteral("ORESC")));
    clickTab("STRING_DIAGNOSTICS");
    ASSERT_TRUE(waitUntil([&] { return page()->currentGetter() == QLatin1String("audioDiagnosticsView"); }));
    auto *view = qobject_cast<QOVAAudioDiagnosticsView *>(page()->currentView());
    ASSERT_TRUE(view);

    activateMain();
    ASSERT_TRUE(keyboard::tabTo(view->startTestButton()));
    press(Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] {
        return view->audioTestWindow() && QApplication::activeWindow() == view->audioTestWindow();
    }));
    ASSERT_TRUE(waitUntil([&] { return bar.state->audioRecording(); }));
    reader::Heard heard;
    press(Qt::Key_Escape);
    // Read as the focus, which a screen reader keeps among the save panel's
    // many events (an announcement it drops there).
    EXPECT_TRUE(waitUntil([&] { return heard.focused().contains(qtTrId("STRING_AUDIO_TEST_PACKING")); }))
        << "the focus went to: " << qPrintable(heard.focused().join(QStringLiteral(" | ")));
    EXPECT_TRUE(waitUntil([&] { return !bar.state->audioRecording(); })) << "Escape did not end the recording";

    // The panel is cancelled: a question, on Save (Return and Escape) and
    // never on Discard.
    QMessageBox *question = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (question = view->discardQuestion()) && question->isVisible(); }))
        << "the recording went without a question";
    EXPECT_EQ(panel->asked, 1);
    ASSERT_TRUE(waitUntil([&] { return QApplication::activeWindow() == question; }));
    EXPECT_TRUE(question->defaultButton());
    for (QAbstractButton *button : question->buttons()) {
        if (question->buttonRole(button) == QMessageBox::DestructiveRole) {
            EXPECT_NE(QApplication::focusWidget(), button) << "the focus starts on Discard";
            EXPECT_NE(question->defaultButton(), button);
        }
    }
    press(Qt::Key_Escape);
    ASSERT_TRUE(waitUntil([&] { return panel->asked == 2; })) << "Escape did not offer the panel again";
    EXPECT_TRUE(waitUntil([&] { return view->holdsAudioTestData(); })) << "the recording is gone";

    ASSERT_TRUE(waitUntil([&] { return (question = view->discardQuestion()) && question->isVisible(); }));
    QAbstractButton *discard = nullptr;
    for (QAbstractButton *button : question->buttons())
        discard = question->buttonRole(button) == QMessageBox::DestructiveRole ? button : discard;
    ASSERT_TRUE(discard);
    discard->click();
    EXPECT_TRUE(waitUntil([&] { return !view->holdsAudioTestData() && !view->discardQuestion(); }));
    EXPECT_EQ(panel->asked, 2);
    EXPECT_FALSE(view->startTestButton()->disabled());
}
