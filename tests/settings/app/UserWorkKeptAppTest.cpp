// What the user made is not lost on a failure, and what has done its work
// does not linger, on the real application with a simulated video bar:
// an audio-test recording whose save failed is offered again; a password
// change that went through leaves no fields to send again; an export named
// without an extension is saved as the ".xml" the import window lists.

#include "SettingsAppTestSupport.h"

#include "AppDelegate.h"
#include "QOVAButton.h"
#include "QOVASecureTextView.h"
#include "certificates/QOVACertificateFilePanels.h"
#include "settings/QOVAAudioDiagnosticsView.h"
#include "settings/QOVAAudioTestWindow.h"
#include "settings/QOVAConfigurationView.h"
#include "settings/QOVAPasswordSettingsView.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTimer>

using namespace settingsapptest;

namespace userworkkept {

// Answers each save panel with the next answer of its list, on a later turn
// of the loop; a panel beyond the list is cancelled.
class QueuedSavePanels : public QOVACertificateFilePanels {
public:
    QList<std::optional<QString>> answers;
    int asked = 0;
    void chooseFile(const QStringList &, Completion done) override
    {
        QTimer::singleShot(0, [done] { done(std::nullopt); });
    }
    void saveFile(const QString &, const QStringList &, Completion done) override
    {
        ++asked;
        const std::optional<QString> answer = answers.isEmpty() ? std::nullopt : answers.takeFirst();
        QTimer::singleShot(0, [done, answer] { done(answer); });
    }
};

QByteArray bytesOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QLineEdit *shownEditor(QOVASecureTextView *view)
{
    for (QLineEdit *edit : view->findChildren<QLineEdit *>()) {
        if (edit->isVisible())
            return edit;
    }
    return nullptr;
}

class UserWorkKeptTest : public SettingsAppFixture {
protected:
    void SetUp() override
    {
        SettingsAppFixture::SetUp();
        panels = std::make_shared<QueuedSavePanels>();
        QOVACertificateFilePanels::setShared(panels);
    }
    void TearDown() override
    {
        SettingsAppFixture::TearDown();
        QOVACertificateFilePanels::setShared(nullptr);
    }

    SimHandle plugReady(const QString &serial)
    {
        SimHandle handle = plugDevice(sim::Family::Orbrin, serial, QStringLiteral("1.3.0.5"));
        EXPECT_TRUE(waitUntil([&] { return QOVAIOManager::usbManagerShared()->findDevice(serial) != nullptr; }));
        return handle;
    }

    std::shared_ptr<QueuedSavePanels> panels;
};

} // namespace userworkkept

using namespace userworkkept;

// A folder that cannot be written: the recording is not dropped, the panel
// opens again, and the place chosen then gets the whole archive.
TEST_F(UserWorkKeptTest, AudioRecordingWhoseSaveFailedIsSavedAgain)
{
    const HeldExchangeClock clock;
    SimHandle bar = plugReady(QStringLiteral("ORAGAIN"));
    ASSERT_TRUE(openDevicePage(QStringLiteral("ORAGAIN")));
    clickTab("STRING_DIAGNOSTICS");
    auto *view = waitForPage<QOVAAudioDiagnosticsView>("audioDiagnosticsView");
    ASSERT_TRUE(view);
    QTemporaryDir dir;
    const QString unwritable = dir.filePath(QStringLiteral("no such folder/first try.tar"));
    const QString second = dir.filePath(QStringLiteral("second try.tar"));
    panels->answers = {unwritable, second};

    // The recording ends by the user's Stop: the device's own end of it
    // (its answer to the start, once it has recorded long enough) waits
    // for the test, and the start waits for it past its bound.
    ASSERT_TRUE(fault(QStringLiteral("ORAGAIN"), {"hold-reply", "GET", "audio_diagnostic_record_start"}));
    QOVAAudioTestWindow *before = view->audioTestWindow();
    click(view->startTestButton());
    ASSERT_TRUE(waitUntil([&] { return view->audioTestWindow() && view->audioTestWindow() != before; }));
    ASSERT_TRUE(waitUntil([&] { return bar.state->audioRecording(); }));
    click(view->audioTestWindow()->stopButton());
    ASSERT_TRUE(waitUntil([&] { return requestCount(bar, "audio_diagnostic_record_stop") == 1; }));
    ASSERT_TRUE(fault(QStringLiteral("ORAGAIN"), {"release"}));
    ASSERT_TRUE(fault(QStringLiteral("ORAGAIN"), {"clear"}));

    ASSERT_TRUE(waitUntil([&] { return QFile::exists(second); })) << qPrintable(toasts.texts().join(" | "));
    EXPECT_EQ(bytesOf(second), sim::SimCatalogueRequestHandler::audioTestArchive(QStringLiteral("ORAGAIN")));
    EXPECT_EQ(panels->asked, 2);
    // The failure was told, with the file's name, once.
    EXPECT_EQ(toasts.texts().filter(QStringLiteral("first try.tar")).size(), 1) << qPrintable(toasts.describe());
    EXPECT_TRUE(waitUntil([&] { return !view->isSavePanelOpen() && !view->holdsAudioTestData(); }));
    EXPECT_FALSE(view->startTestButton()->disabled());
    settledShot("audio_test_saved_again");
    // One recording: the device was asked once to start and once to stop.
    EXPECT_EQ(requestCount(bar, "audio_diagnostic_record_start"), 1);
    EXPECT_EQ(requestCount(bar, "audio_diagnostic_record_stop"), 1);
}

// After a change the device took, the fields are empty and Save is off: a
// second press cannot send the old password again.
TEST_F(UserWorkKeptTest, PasswordChangeThatWentThroughClearsItsFields)
{
    SimHandle bar = plugReady(QStringLiteral("ORPWDONE"));
    bar.state->setAdminPassword("admin");
    ASSERT_TRUE(openDevicePage(QStringLiteral("ORPWDONE")));
    clickTab("STRING_ADMIN_SETTINGS");
    ASSERT_TRUE(waitUntil([&] { return page()->currentGetter() == QLatin1String("adminSigninView"); }));
    signIn("admin");
    ASSERT_TRUE(waitUntil([&] { return page()->currentGetter() == QLatin1String("orbrinGeneralView"); }));
    openAdminEntry("STRING_PASSWORD_SETTINGS");
    auto *view = waitForPage<QOVAPasswordSettingsView>("passwordSettingsView");
    ASSERT_TRUE(view);
    QOVASecureTextView *fields[] = {view->currentPasswordTextField(), view->newPasswordTextField(),
                                    view->confirmPasswordTextField()};
    const char *typed[] = {"admin", "New-pass1", "New-pass1"};
    for (int i = 0; i < 3; ++i) {
        QLineEdit *edit = shownEditor(fields[i]);
        ASSERT_TRUE(edit);
        edit->setFocus();
        QTest::keyClicks(edit, QLatin1String(typed[i]));
    }
    ASSERT_FALSE(view->passwordSaveButton()->disabled());
    click(view->passwordSaveButton());
    ASSERT_TRUE(waitUntil([&] { return toasts.shown("NOTIFICATION_TIP_SAVE_SUCCESSED"); }));
    EXPECT_EQ(bar.state->adminPassword(), QStringLiteral("New-pass1"));

    for (QOVASecureTextView *field : fields)
        EXPECT_TRUE(field->passwordString().isEmpty());
    EXPECT_TRUE(view->passwordSaveButton()->disabled());
    settledShot("password_changed");
    // Neither a press nor Return sends the change again.
    click(view->passwordSaveButton());
    QTest::keyClick(shownEditor(fields[2]), Qt::Key_Return);
    ASSERT_TRUE(runPostedEvents());
    EXPECT_EQ(count(bar, "admin", "PUT"), 1);
    EXPECT_FALSE(toasts.shown("NOTIFICATION_TIP_OLD_PWD_ERROR"));
}

// The name as typed in the save panel, and the file the export becomes.
TEST_F(UserWorkKeptTest, ExportTypedWithoutAnExtensionIsSavedAsXml)
{
    SimHandle bar = plugReady(QStringLiteral("ORXML"));
    ASSERT_TRUE(openDevicePage(QStringLiteral("ORXML")));
    openAdminEntry("STRING_CONFIGURATION");
    auto *view = waitForPage<QOVAConfigurationView>("configurationView");
    ASSERT_TRUE(view);
    QTemporaryDir dir;
    const struct {
        const char *typed;
        const char *saved;
    } cases[] = {
        {"office bar", "office bar.xml"},
        {"office bar.xml", "office bar.xml"},
        {"office bar.XML", "office bar.XML"},
        {"backup.old", "backup.old"},   // an extension of the user's own stays
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.typed);
        const QString saved = dir.filePath(QLatin1String(c.saved));
        QFile::remove(saved);
        panels->answers = {dir.filePath(QLatin1String(c.typed))};
        click(view->exportLocalFileButton());
        ASSERT_TRUE(waitUntil([&] { return QFile::exists(saved); }));
        EXPECT_TRUE(bytesOf(saved).startsWith("<")) << bytesOf(saved).left(40).constData();
        QStringList entries = QDir(dir.path()).entryList(QDir::Files);
        EXPECT_TRUE(entries.contains(QLatin1String(c.saved))) << qPrintable(entries.join(u','));
        if (QLatin1String(c.typed) != QLatin1String(c.saved)) {
            EXPECT_FALSE(QFile::exists(dir.filePath(QLatin1String(c.typed))));
        }
    }
}

// The desktop's own save panel adds the extension before it asks whether
// to replace a file, so the question is about the file that is written.
TEST_F(UserWorkKeptTest, DesktopSavePanelAddsTheKindsExtension)
{
    QOVACertificateFilePanels::setShared(nullptr);
    QTemporaryDir dir;
    std::optional<QString> chosen;
    bool answered = false;
    QOVACertificateFilePanels::shared().saveFile(QStringLiteral("BarConfig.xml"), {QStringLiteral("xml")},
                                                 [&](std::optional<QString> path) {
                                                     chosen = path;
                                                     answered = true;
                                                 });
    QFileDialog *dialog = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *d = qobject_cast<QFileDialog *>(w); d && d->isVisible())
                dialog = d;
        return dialog != nullptr;
    }));
    dialog->setDirectory(dir.path());
    auto *name = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
    ASSERT_TRUE(name);
    name->setText(QStringLiteral("office bar"));
    static_cast<QDialog *>(dialog)->accept();
    ASSERT_TRUE(waitUntil([&] { return answered; }));
    ASSERT_TRUE(chosen.has_value());
    EXPECT_EQ(*chosen, dir.filePath(QStringLiteral("office bar.xml")));
}
