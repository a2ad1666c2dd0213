// A refusal of what the user asked is told under the device it was asked of,
// once, after the user has left its page for another device's: the Wi-Fi
// switch and its other writes, Start Pair, the lab switches, the simple password, the
// certificates' writes, a preset's Save and Select, the DHCP option and the
// downloads. A request whose control is held takes no second press while
// it is out.
//
// Two devices of one family, "Alpha" and "Beta", for each family: the
// request is asked on Alpha, the device holds its answer (`hold-reply`)
// and refuses it, the user opens Beta's page, and the answer is let
// through (`release`). The devices' channels keep a clock of the test's
// that stands still: no request ends by its bound however long the user's
// way to Beta takes on a busy machine, only by what the device answers.

#include "SettingsAppTestSupport.h"

#include "QOVAButton.h"
#include "QOVAIOManager.h"
#include "QOVAScrollView.h"
#include "camera/QOVACameraSettingsView.h"
#include "camera/QOVAPresetView.h"
#include "network/QOVAWiFISettingsView.h"
#include "settings/QOVABluetoothPairMode.h"
#include "settings/QOVALabFeatureView.h"
#include "settings/QOVAPasswordSettingsView.h"

#include <QCheckBox>
#include <QFile>
#include <QTemporaryDir>
#include <QWheelEvent>

#include <functional>

using namespace settingsapptest;

class RefusedAfterLeaving : public SettingsAppFixture {
protected:
    static inline const QString kAlpha = QStringLiteral("Alpha");
    static inline const QString kBeta = QStringLiteral("Beta");

    // The lab entry is below the visible part of the administrator list.
    void scrollMenu(int angle)
    {
        QWidget *viewport = menu()->mainScrollView()->viewport();
        const QPointF at = viewport->rect().center();
        QWheelEvent wheel(at, viewport->mapToGlobal(at), QPoint(), QPoint(0, angle), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(viewport, &wheel);
    }
    QOVALabFeatureView *openLab()
    {
        if (!entryCell("STRING_LAB_FEATURE"))
            clickTab("STRING_ADMIN_SETTINGS");
        if (!waitUntil([&] { return entryCell("STRING_LAB_FEATURE") != nullptr; }))
            return nullptr;
        scrollMenu(-240);
        clickEntry("STRING_LAB_FEATURE");
        auto *lab = waitForPage<QOVALabFeatureView>("labFeatureView");
        if (!lab || !waitUntil([&] { return lab->lectureModeSwitch()->isEnabled(); }))
            return nullptr;
        return lab;
    }
    QString shownName() const
    {
        return page()->model()->productDeviceName.isEmpty() ? page()->model()->productName
                                                             : page()->model()->productDeviceName;
    }
};

TEST_F(RefusedAfterLeaving, TheRefusalIsToldOnceUnderTheDeviceAskedAfterTheUserLeftForAnother)
{
    const HeldExchangeClock clock;
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString ca = caFile(dir);
    ASSERT_FALSE(ca.isEmpty());
    SimHandle barBeta = plugDevice(sim::Family::Orbrin, "ORBETA", "1.3.0.5", kBeta);
    SimHandle cameraBeta = plugDevice(sim::Family::Vasko, "VSBETA", "V1.3.2", kBeta);
    ASSERT_TRUE(barBeta && cameraBeta);

    QString asked;   // the serial number of the row's Alpha
    QOVABluetoothPairMode *pair = nullptr;
    QOVACameraSettingsView *camera = nullptr;
    QOVALabFeatureView *lab = nullptr;
    QOVAPasswordSettingsView *password = nullptr;
    const QString logPath = dir.filePath(QStringLiteral("log.zip"));
    const QString crashPath = dir.filePath(QStringLiteral("crash.zip"));

    struct Row {
        const char *request;
        sim::Family family;
        const char *method;
        const char *url;
        // On Alpha's page, before the device is told to hold the answer.
        std::function<void(const SimHandle &alpha)> open;
        // The request, asked as the user asks it.
        std::function<void()> ask;
        // A second press while the first is out (none: the request may be
        // asked again, superseding the first).
        std::function<void()> again;
        const char *told;
        // What the device holds once it refused.
        std::function<bool(const SimHandle &alpha)> holds;
        bool stays = false;   // the user stays on Alpha's page
    };
    const auto same = [](const SimHandle &) { return true; };
    const auto wifiPage = [&](const SimHandle &) {
        ASSERT_TRUE(page()->pageForGetter(QStringLiteral("wifiSettignsView")));
        ASSERT_TRUE(page()->wifiPageController());
    };
    const auto certificatesPage = [&](const SimHandle &) { ASSERT_TRUE(certificates()); };
    const auto pairPage = [&](const SimHandle &) {
        openUserEntry("STRING_BLUETOOTH_MODE");
        pair = waitForPage<QOVABluetoothPairMode>("bluetoothPairModeView");
        ASSERT_TRUE(pair);
        ASSERT_TRUE(waitUntil([&] { return !pair->startPairButton()->disabled(); }));
    };
    const auto startPair = [&] { click(pair->startPairButton()); };
    const auto presetPage = [&](const SimHandle &) {
        // Presets work while the camera does not frame the group.
        ASSERT_TRUE(setting(asked, "tracking", "group_framing", QStringLiteral("false")));
        clickTab("STRING_USER_SETTINGS");
        camera = waitForPage<QOVACameraSettingsView>("cameraSettingsView");
        ASSERT_TRUE(camera && camera->presetsView());
        ASSERT_TRUE(waitUntil([&] { return camera->presetsView()->tileWithTag(1)->isEnabled(); }));
        click(camera->presetsView()->tileWithTag(1));
        ASSERT_TRUE(waitUntil([&] { return camera->presetsView()->saveButton()->isEnabled(); }));
    };
    const auto logPage = [&](const SimHandle &) { ASSERT_TRUE(logs()); };
    const char *saveFailed = "NOTIFICATION_TIP_SAVE_FAILED";
    const char *rejected = "NOTIFICATION_REQUEST_REJECTED";

    const Row rows[] = {
        // ------------------------------------------------ the video bar: Wi-Fi
        {"Wi-Fi switch", sim::Family::Orbrin, "PUT", "wifi",
         [&](const SimHandle &alpha) {
             openAdminEntry("STRING_WIFI_SETTINGS");
             auto *wifi = waitForPage<QOVAWiFISettingsView>("wifiSettignsView");
             ASSERT_TRUE(wifi);
             ASSERT_TRUE(waitUntil([&] { return wifi->wifiEnableSwitch()->isEnabled() && pageSettled(); }));
             ASSERT_TRUE(alpha.state->wifiEnabled());
         },
         [&] { click(qobject_cast<QOVAWiFISettingsView *>(page()->currentView())->wifiEnableSwitch()); }, nullptr,
         saveFailed, [](const SimHandle &alpha) { return alpha.state->wifiEnabled(); }},
        {"Wi-Fi forget", sim::Family::Orbrin, "PUT", "wifi", wifiPage,
         [&] {
             page()->wifiPageController()->disconnectWifiWithParam(
                 QJsonObject{{QStringLiteral("ssid"), QStringLiteral("Meeting Room")}});
         },
         nullptr, saveFailed, same},
        {"Wi-Fi security type", sim::Family::Orbrin, "PUT", "wifi", wifiPage,
         [&] {
             page()->wifiPageController()->setWifiSecurityType(
                 QJsonObject{{QStringLiteral("ssid"), QStringLiteral("Meeting Room")},
                             {QStringLiteral("security"), QStringLiteral("WPA2")}});
         },
         nullptr, saveFailed, same},
        // ----------------------------------------- the video bar: other pages
        {"Start Pair", sim::Family::Orbrin, "PUT", "bluetooth_pair", pairPage, startPair, startPair, rejected, same},
        {"Start Pair, on its page", sim::Family::Orbrin, "PUT", "bluetooth_pair", pairPage, startPair, startPair,
         rejected, same, true},
        {"conversation mode switch", sim::Family::Orbrin, "PUT", "conversation_view",
         [&](const SimHandle &) { ASSERT_TRUE(lab = openLab()); }, [&] { click(lab->conversationModeSwitch()); },
         nullptr, saveFailed, [](const SimHandle &alpha) { return !alpha.state->conversationView(); }},
        {"lecture mode switch", sim::Family::Orbrin, "PUT", "lecture_mode",
         [&](const SimHandle &) { ASSERT_TRUE(lab = openLab()); }, [&] { click(lab->lectureModeSwitch()); }, nullptr,
         saveFailed, [](const SimHandle &alpha) { return !alpha.state->lectureMode(); }},
        {"simple-password switch", sim::Family::Orbrin, "PUT", "simple_password",
         [&](const SimHandle &) {
             openAdminEntry("STRING_PASSWORD_SETTINGS");
             password = waitForPage<QOVAPasswordSettingsView>("passwordSettingsView");
             ASSERT_TRUE(password);
             ASSERT_TRUE(waitUntil([&] { return password->simpleButton()->isEnabled(); }));
         },
         [&] { click(password->simpleButton()); }, nullptr, saveFailed, same},
        // --------------------------------------- the video bar: certificates
        {"server-validation switch", sim::Family::Orbrin, "PUT", "server_ca_validation", certificatesPage,
         [&] { certificates()->validServerCertificate(true); }, nullptr, saveFailed,
         [](const SimHandle &alpha) { return !alpha.state->serverValidation(); }},
        {"signing request Create", sim::Family::Orbrin, "PUT", "csr_info_provision", certificatesPage,
         [&] {
             certificates()->createCerificateSigningRequest(
                 QJsonObject{{QStringLiteral("csr_info_provision_country"), QStringLiteral("NO")},
                             {QStringLiteral("csr_info_provision_state"), QStringLiteral("Viken")},
                             {QStringLiteral("csr_info_provision_locality"), QStringLiteral("Oslo")},
                             {QStringLiteral("csr_info_provision_organization"), QStringLiteral("Lab")},
                             {QStringLiteral("csr_info_provision_unit"), QStringLiteral("QA")},
                             {QStringLiteral("csr_info_provision_common_name"), QStringLiteral("bar-01")}});
         },
         nullptr, saveFailed, same},
        {"certificate install", sim::Family::Orbrin, "PUT", "wifi_ca_cert", certificatesPage,
         [&] { certificates()->installCertificateWithFilepath(ca, QStringLiteral("wifi_ca_cert")); }, nullptr,
         rejected, same},
        {"certificate key password", sim::Family::Orbrin, "PUT", "wifi_client_cert_password", certificatesPage,
         [&] { certificates()->vertifyInputPrivateKey(QStringLiteral("key pass")); }, nullptr, saveFailed, same},
        // --------------------------------------------- the video bar: logs
        {"log download", sim::Family::Orbrin, "GET", "system_log", logPage, [&] { logs()->logView(nullptr, logPath); },
         [&] { logs()->logView(nullptr, logPath); }, "NOTIFICATION_COLLECT_LOG_ERROR",
         [&](const SimHandle &) { return !QFile::exists(logPath); }},
        {"crash files download", sim::Family::Orbrin, "GET", "coredump_log", logPage,
         [&] { logs()->downloadCoredumpLogToPath(crashPath); }, [&] { logs()->downloadCoredumpLogToPath(crashPath); },
         "NOTIFICATION_COLLECT_LOG_ERROR", [&](const SimHandle &) { return !QFile::exists(crashPath); }},
        // ------------------------------------------------ the network camera
        {"preset Save", sim::Family::Vasko, "PUT", "preset_1", presetPage,
         [&] { click(camera->presetsView()->saveButton()); }, [&] { click(camera->presetsView()->saveButton()); },
         saveFailed, same},
        {"preset Select", sim::Family::Vasko, "PUT", "preset_1", presetPage,
         [&] { click(camera->presetsView()->selectButton()); }, nullptr, saveFailed, same},
        {"DHCP option", sim::Family::Vasko, "PUT", "provision_server",
         [&](const SimHandle &) {
             ASSERT_TRUE(page()->pageForGetter(QStringLiteral("provisionServerView")));
             ASSERT_TRUE(page()->provisionPageController());
         },
         [&] { page()->provisionPageController()->setDhcpOption(QStringLiteral("161")); }, nullptr, saveFailed,
         [](const SimHandle &alpha) {
             return alpha.state->provisionSettings().value(QStringLiteral("provision_dhcp_opt")).toInt() != 161;
         }},
    };

    int n = 0;
    for (const Row &row : rows) {
        SCOPED_TRACE(row.request);
        const bool bar = row.family == sim::Family::Orbrin;
        const QString serial = QStringLiteral("%1ALPHA%2").arg(bar ? "OR" : "VS").arg(++n);
        asked = serial;
        const QString beta = bar ? QStringLiteral("ORBETA") : QStringLiteral("VSBETA");
        SimHandle alpha = plugDevice(row.family, serial, bar ? "1.3.0.5" : "V1.3.2", kAlpha);
        ASSERT_TRUE(alpha);
        ASSERT_TRUE(openDevicePage(serial));
        const QString alphaName = shownName();
        row.open(alpha);
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(pageSettled());

        const QString url = QLatin1String(row.url);
        const bool get = QLatin1String(row.method) == QLatin1String("GET");
        ASSERT_TRUE(fault(serial, {"hold-reply", QLatin1String(row.method), url}));
        alpha.state->failRequest(url, get, 400, QStringLiteral("busy"));
        const int before = count(alpha, url, row.method);
        toasts.clear();
        row.ask();
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(waitUntil([&] { return count(alpha, url, row.method) == before + 1; }));
        // Held: a second press sends nothing (counted below, once the device
        // has answered all it was sent), and is told so rather than dropped.
        if (row.again) {
            row.again();
            EXPECT_TRUE(runPostedEvents());
            // Start Pair's button is held while its request is out; any
            // other second press comes through, and is told.
            const bool heldByItsControl = QLatin1String(row.request).startsWith(QLatin1String("Start Pair"));
            EXPECT_EQ(toasts.shown("NOTIFICATION_TIP_REQUEST_UNDER_WAY"), !heldByItsControl)
                << qPrintable(toasts.describe());
            toasts.clear();
        }

        if (!row.stays) {
            ASSERT_TRUE(openDevicePage(beta));
            EXPECT_EQ(shownName(), kBeta);
        }
        EXPECT_TRUE(toasts.isEmpty()) << qPrintable(toasts.describe());

        ASSERT_TRUE(fault(serial, {"release"}));
        const QString told = qtTrId(row.told);
        EXPECT_TRUE(waitUntil([&] { return toasts.has(false, told); })) << "told instead: " << qPrintable(toasts.describe());
        EXPECT_TRUE(answeredSoFar(serial));
        EXPECT_TRUE(runPostedEvents());
        // Once, under Alpha, whatever page the user is on.
        EXPECT_EQ(toasts.subjectsOf(told), QStringList{alphaName}) << qPrintable(toasts.describe());
        EXPECT_TRUE(row.holds(alpha));
        EXPECT_EQ(count(alpha, url, row.method), before + 1) << "sent again while out";

        ASSERT_TRUE(fault(serial, {"clear"}));
        alpha.state->clearRequestFailures();
        testsupport::closeToasts();
        ASSERT_TRUE(showDeviceList());
        unplug(serial);
        ASSERT_TRUE(waitUntil([&] {
            return QOVAIOManager::usbManagerShared()->deviceMutableArray().size() == qsizetype(listed());
        }));
    }
}
