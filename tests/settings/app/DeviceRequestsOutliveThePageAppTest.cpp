// What the user asked of a device (a file exported, a signing request
// downloaded, a network joined, a password changed in the set-up) is the
// device's, not the page's: the user goes elsewhere while the device holds
// its answer, and the answer still ends the request wherever the user is.
// The file asked for is written, the outcome is told under the name of the
// device it was asked of (two bars of one family and one name, told apart
// by their serial numbers), and a device that leaves first is named in the
// toast that says the change may not have been saved.

#include "SettingsAppTestSupport.h"

#include "QOVAButton.h"
#include "QOVANavigationView.h"
#include "QOVAPopUpButton.h"
#include "QOVASecureTextView.h"
#include "QOVASegmentItem.h"
#include "QOVATextField.h"
#include "certificates/QOVACertificateFilePanels.h"
#include "certificates/QOVACertificatesView.h"
#include "certificates/QOVACreateCertificateWindow.h"
#include "network/QOVAWiFISettingsView.h"
#include "network/QOVAWiFiSimpleWindow.h"
#include "settings/QOVAConfigurationView.h"
#include "setup/QOVAHalvexPasswordView.h"
#include "setup/QOVAHalvexSignInView.h"
#include "setup/QOVASetupWizardController.h"

#include <QCheckBox>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <functional>
#include <optional>
#include <utility>

using namespace settingsapptest;

namespace devicerequests {

// The save panel answers with the path the test gives it.
class AskedPathPanels : public QOVACertificateFilePanels {
public:
    std::optional<QString> nextSave;
    int saveAsked = 0;
    void chooseFile(const QStringList &, Completion done) override
    {
        QTimer::singleShot(0, [done] { done(std::nullopt); });
    }
    void saveFile(const QString &, const QStringList &, Completion done) override
    {
        ++saveAsked;
        QTimer::singleShot(0, [done, answer = std::exchange(nextSave, std::nullopt)] { done(answer); });
    }
};

constexpr const char *kBarName = "Lab Bar";
constexpr const char *kAsked = "ORTWINA";     // set up: its pages
constexpr const char *kPending = "ORTWINB";   // its set-up pending: the wizard
constexpr const char *kNewPassword = "S3cret!9";

QLineEdit *visibleEdit(QWidget *field)
{
    for (QLineEdit *edit : field->findChildren<QLineEdit *>()) {
        if (edit->isVisible())
            return edit;
    }
    return qobject_cast<QLineEdit *>(field);
}

} // namespace devicerequests

using namespace devicerequests;

class DeviceRequestsOutliveThePage : public SettingsAppFixture {
protected:
    void SetUp() override
    {
        SettingsAppFixture::SetUp();
        panels = std::make_shared<AskedPathPanels>();
        QOVACertificateFilePanels::setShared(panels);
        ASSERT_TRUE(files.isValid());
    }
    void TearDown() override
    {
        SettingsAppFixture::TearDown();
        QOVACertificateFilePanels::setShared(nullptr);
    }

    // The device line of a toast about one of the two bars.
    static QString lineOf(const char *serial)
    {
        return qtTrId("STRING_TOAST_DEVICE_WITH_SERIAL").arg(QLatin1String(kBarName), QLatin1String(serial));
    }

    QOVASetupWizardController *wizard() const
    {
        return qobject_cast<QOVASetupWizardController *>(delegate()->currentController());
    }
    // The device list, then the pending bar's tile: its wizard, signed in.
    QOVASetupWizardController *signedInWizard()
    {
        if (!showDeviceList() || !clickTile(QLatin1String(kPending)))
            return nullptr;
        QOVASetupWizardController *w = nullptr;
        if (!waitUntil([&] { return (w = wizard()) && w->model() && w->model()->serialNumber == kPending; }))
            return nullptr;
        QOVAHalvexSignInView *signInPage = w->signInView();
        type(visibleEdit(signInPage->passwordTextField()), QStringLiteral("admin"));
        if (!signInPage->agreementButton()->isChecked())
            click(signInPage->agreementButton());
        click(signInPage->signInButton());
        if (!waitUntil([&] { return w->topStep() == QOVASetupWizardController::Step::Password; }))
            return nullptr;
        return w;
    }
    void type(QLineEdit *field, const QString &text)
    {
        ASSERT_TRUE(field);
        mainWindow()->activateWindow();
        ASSERT_TRUE(waitUntil([this] { return QApplication::activeWindow() == mainWindow(); }));
        field->setFocus();
        field->selectAll();
        QTest::keyClick(field, Qt::Key_Backspace);
        QTest::keyClicks(field, text);
    }

    std::shared_ptr<AskedPathPanels> panels;
    QTemporaryDir files;
};

// Each row: the user's request, made while the device holds its answer;
// where the user goes; the late end (the answer let go, or the device
// unplugged); what the user is told and under which device's name; what
// the device holds and what file exists.
TEST_F(DeviceRequestsOutliveThePage, TheirEndIsToldAndWrittenWhereverTheUserIs)
{
    // Each end is the device's (its answer let go, or its leaving), never
    // its bound's, however long the user's way elsewhere takes.
    const HeldExchangeClock clock;
    SimHandle asked = plugDevice(sim::Family::Orbrin, kAsked, "1.3.0.5", kBarName);
    SimHandle pending = plugDevice(sim::Family::Orbrin, kPending, "1.3.0.5", kBarName, [](auto &state) {
        state.setNeedsOob(true);
        state.setOobDoneOnPasswordChange(false);
    });
    ASSERT_TRUE(asked && pending);
    const auto handleOf = [&](const char *serial) -> SimHandle & {
        return QLatin1String(serial) == QLatin1String(kAsked) ? asked : pending;
    };

    // --- the user's requests ------------------------------------------------
    // Each returns the control that started it.
    const auto exportTo = [&](const QString &name) {
        return [&, name]() -> QPointer<QWidget> {
            if (!openDevicePage(kAsked))
                return nullptr;
            openAdminEntry("STRING_CONFIGURATION");
            auto *view = waitForPage<QOVAConfigurationView>("configurationView");
            if (!view)
                return nullptr;
            panels->nextSave = files.filePath(name);
            click(view->exportLocalFileButton());
            return view->exportLocalFileButton();
        };
    };
    const auto downloadSigningRequestTo = [&](const QString &name) {
        return [&, name]() -> QPointer<QWidget> {
            if (!openDevicePage(kAsked))
                return nullptr;
            openAdminEntry("STRING_CERTIFICATES");
            auto *view = waitForPage<QOVACertificatesView>("certificatesView");
            if (!view)
                return nullptr;
            QOVACreateCertificateWindow *before = view->creatCAWindow();
            click(view->createButton());
            QOVACreateCertificateWindow *window = nullptr;
            if (!waitUntil([&] { return (window = view->creatCAWindow()) && window != before && window->isVisible(); }))
                return nullptr;
            const QStringList subject = {"NO", "Viken", "Oslo", "Lab", "QA", "bar-01"};
            for (int i = 0; i < QOVACreateCertificateWindow::FieldCount; ++i)
                QTest::keyClicks(window->field(i), subject.value(i));
            click(window->createButton());
            if (!waitUntil([&] { return window->isCreateSuccess(); }) || !QTest::qWaitForWindowExposed(window))
                return nullptr;
            panels->nextSave = files.filePath(name);
            click(window->downloadButton());
            return window->downloadButton();
        };
    };
    const auto join = [&]() -> QPointer<QWidget> {
        if (!openDevicePage(kAsked))
            return nullptr;
        openAdminEntry("STRING_WIFI_SETTINGS");
        auto *wifi = waitForPage<QOVAWiFISettingsView>("wifiSettignsView");
        if (!wifi || !waitUntil([&] { return wifi->wifiSelectButton()->count() > 1; }))
            return nullptr;
        QOVAPopUpButton *popup = wifi->wifiSelectButton();
        const int index = popup->findText(QStringLiteral("Meeting Room"), Qt::MatchExactly);
        if (index < 0)
            return nullptr;
        popup->setCurrentIndex(index);
        emit popup->activated(index);
        QOVAWiFiSimpleWindow *window = nullptr;
        if (!waitUntil([&] {
                for (auto *w : mainWindow()->findChildren<QOVAWiFiSimpleWindow *>())
                    if (w->isVisible())
                        window = w;
                return window != nullptr;
            }))
            return nullptr;
        QTest::keyClicks(window->pwdTextView()->securePwdTextField(), QStringLiteral("pw 12345678"));
        click(window->joinButton());
        // The join window has gone; the page's list of networks started it.
        return popup;
    };
    const auto changePassword = [&](const char *oldPassword) {
        return [&, oldPassword]() -> QPointer<QWidget> {
            QOVASetupWizardController *w = signedInWizard();
            if (!w)
                return nullptr;
            QOVAHalvexPasswordView *page = w->passwordView();
            type(visibleEdit(page->currentTextField()), QLatin1String(oldPassword));
            type(visibleEdit(page->changeTextField()), QLatin1String(kNewPassword));
            type(visibleEdit(page->confirmTextField()), QLatin1String(kNewPassword));
            click(page->confirmButton());
            return page->confirmButton();
        };
    };

    const QString configName = QStringLiteral("lab bar.xml");
    const QString requestName = QStringLiteral("bar-01.csr");
    const QString goneName = QStringLiteral("gone.xml");
    const struct Row {
        const char *name;
        const char *serial;   // the device asked
        // The request whose answer the device holds, and the status it
        // answers with (0: its own answer).
        const char *method;
        const char *url;
        int status;
        std::function<QPointer<QWidget>()> ask;
        std::function<void()> go;
        bool departs;   // the late end: the device leaves (else its answer comes)
        bool success;
        QString told;
        std::function<bool()> deviceHolds;
        QString file;          // the file asked for (empty: none)
        QByteArray contents;   // how the file starts (empty: no file at all)
    } rows[] = {
        {"export, then Firmware Update", kAsked, "GET", "config_file", 0, exportTo(configName),
         [&] { ASSERT_TRUE(showFirmwareUpdate()); }, false, true,
         qtTrId("NOTIFICATION_FILE_SAVED").arg(configName), [] { return true; }, configName, "<?xml"},
        {"signing request download, then the other bar's set-up", kAsked, "GET", "csr_file_provision", 0,
         downloadSigningRequestTo(requestName), [&] { ASSERT_TRUE(signedInWizard()); }, false, true,
         qtTrId("NOTIFICATION_FILE_SAVED").arg(requestName), [] { return true; }, requestName,
         "-----BEGIN CERTIFICATE REQUEST-----"},
        {"join refused, then Firmware Update", kAsked, "PUT", "wifi", 400, join,
         [&] { ASSERT_TRUE(showFirmwareUpdate()); }, false, false, qtTrId("NOTIFICATION_WIFI_JOIN_ERROR"), [&] { return asked.state->connectedSsid().isEmpty(); },
         QString(), QByteArray()},
        {"set-up password refused, then Firmware Update", kPending, "PUT", "admin", 0, changePassword("not admin"),
         [&] { ASSERT_TRUE(showFirmwareUpdate()); }, false, false, qtTrId("NOTIFICATION_TIP_OLD_PWD_ERROR"),
         [&] { return pending.state->adminPassword() != QLatin1String(kNewPassword); }, QString(), QByteArray()},
        {"set-up password changed, then the other bar's page", kPending, "PUT", "admin", 0, changePassword("admin"),
         [&] { ASSERT_TRUE(openDevicePage(kAsked)); }, false, true, qtTrId("NOTIFICATION_PASSWORD_CHANGED"),
         [&] { return pending.state->adminPassword() == QLatin1String(kNewPassword); }, QString(), QByteArray()},
        {"export, then the device list, and the bar leaves", kAsked, "GET", "config_file", 0, exportTo(goneName),
         [&] { ASSERT_TRUE(showDeviceList()); },
         true, false, QOVADeviceRequests::departedText(QOVARequestKind::Download, QLatin1String(kBarName)),
         [] { return true; }, goneName, QByteArray()},
    };

    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        SimHandle &device = handleOf(row.serial);
        const QString serial = QLatin1String(row.serial);
        ASSERT_TRUE(fault(serial, {"hold-reply", QLatin1String(row.method), QLatin1String(row.url)}));
        if (row.status)
            ASSERT_TRUE(fault(serial, {"request", QLatin1String(row.method), QLatin1String(row.url),
                                       QString::number(row.status)}));
        const int before = count(device, QLatin1String(row.url), row.method);
        const int savesAsked = panels->saveAsked;

        // The request reaches the device, which keeps its answer; the
        // control that started it holds meanwhile and takes no second press.
        const QPointer<QWidget> control = row.ask();
        ASSERT_TRUE(control);
        // (The signing request's window closes as Download is pressed.)
        const bool controlShown = control->isVisible();
        ASSERT_TRUE(waitUntil([&] { return count(device, QLatin1String(row.url), row.method) == before + 1; }));
        ASSERT_TRUE(runPostedEvents());
        if (controlShown)
            EXPECT_FALSE(control->isEnabled());
        shot(mainWindow(), QStringLiteral("device_request_under_way_%1").arg(&row - rows));
        if (auto *button = qobject_cast<QOVAButton *>(control.data()); button && controlShown)
            click(button);
        toasts.clear();
        row.go();

        // Two of the ends are looked at as they show, at the toasts' own
        // pace (the picture is taken once the toast has faded in).
        const bool pictured = &row == &rows[0] || &row == &rows[4];
        std::optional<ScopedTimeScale> realTime;
        if (pictured)
            realTime.emplace(1.0);
        if (row.departs) {
            unplug(serial);
        } else {
            ASSERT_TRUE(fault(serial, {"release"}));
        }
        EXPECT_TRUE(waitUntil([&] { return toasts.has(row.success, row.told); }))
            << "told instead: " << qPrintable(toasts.describe());
        if (pictured) {
            EXPECT_TRUE(waitUntil([&] {
                const auto shown = QOVANotificationWindow::toasts();
                return std::any_of(shown.cbegin(), shown.cend(), [&](QOVANotificationWindow *toast) {
                    return toast->contentString() == row.told && toast->opacity() >= 1.0;
                });
            }));
            shot(mainWindow(), QStringLiteral("device_request_told_%1").arg(&row - rows));
            realTime.reset();
        }
        EXPECT_EQ(toasts.subjectsOf(row.told).join(QStringLiteral(" | ")).toStdString(),
                  lineOf(row.serial).toStdString());
        EXPECT_TRUE(row.deviceHolds());
        if (!row.file.isEmpty()) {
            QFile file(files.filePath(row.file));
            if (row.contents.isEmpty()) {
                EXPECT_FALSE(file.exists());
            } else {
                EXPECT_TRUE(file.open(QIODevice::ReadOnly));
                EXPECT_TRUE(file.readAll().startsWith(row.contents));
            }
        }
        if (!row.departs) {
            // Every request sent meanwhile has been answered: none was a
            // second one of the press that waited.
            device.state->clearRequestFailures();
            ASSERT_TRUE(fault(serial, {"clear"}));
            ASSERT_TRUE(answeredSoFar(serial));
            EXPECT_EQ(count(device, QLatin1String(row.url), row.method), before + 1);
            EXPECT_EQ(panels->saveAsked - savesAsked, row.file.isEmpty() ? 0 : 1);
        }
        // The next row starts with no toast on screen: toasts still there
        // stack down over the device list and take the click on a tile.
        testsupport::closeToasts();
    }
}
