// A change in flight when its device is unplugged, on the pages whose writes
// go without a record of their own: the user is told, by the device's name,
// that it left before answering and the change may not have been saved, in
// one message announced to assistive technology.

#include "SettingsAppTestSupport.h"

#include "AppDelegate.h"
#include "QOVAReplyBounds.h"
#include "TerminationSignals.h"
#include "sim/SimFamily.h"

#include <QFile>
#include <QJsonDocument>
#include <QTemporaryDir>

#include <algorithm>
#include <functional>

using namespace settingsapptest;

namespace {

int writesReceived(const SimHandle &handle)
{
    int n = 0;
    for (const sim::SimReceivedRequest &request : handle.device->receivedRequests()) {
        if (QJsonDocument::fromJson(request.head).object().value(QStringLiteral("type")).toString()
            == QLatin1String("PUT"))
            ++n;
    }
    return n;
}

// The toasts as they show: the texts of the toasts then on screen that each
// is drawn over (their rows overlap).
class ToastsOfAMoment : public QObject {
public:
    ToastsOfAMoment() { qApp->installEventFilter(this); }
    ~ToastsOfAMoment() override { qApp->removeEventFilter(this); }
    QStringList overlaps;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        auto *toast = qobject_cast<QOVANotificationWindow *>(watched);
        if (!toast || event->type() != QEvent::Show)
            return false;
        for (QOVANotificationWindow *other : QOVANotificationWindow::toasts()) {
            if (other != toast && other->isVisible() && other->parentWidget() == toast->parentWidget()
                && other->y() < toast->y() + toast->height() && toast->y() < other->y() + other->height())
                overlaps << toast->contentString() + QStringLiteral(" over ") + other->contentString();
        }
        return false;
    }
};

} // namespace

TEST_F(SettingsAppFixture, UnplugInMidWriteIsToldOnEveryPage)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString config = dir.filePath(QStringLiteral("bar.xml"));
    {
        QFile file(config);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("<?xml version=\"1.0\"?>\n<config>\n  <device_name>Room 4</device_name>\n</config>\n");
    }
    // What the file holds does not matter: the device never answers.
    const QString ca = dir.filePath(QStringLiteral("ca.pem"));
    {
        QFile file(ca);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("-----BEGIN CERTIFICATE-----\nMIIBszCCAVmgAwIBAgIUQ2E=\n-----END CERTIFICATE-----\n");
    }
    const struct {
        const char *name;
        sim::Family family;
        const char *firmware;
        std::function<void()> change;
    } cases[] = {
        {"configuration import", sim::Family::Orbrin, "1.3.0.5",
         [&] { configuration()->importConfigFileFromPC(nullptr, config); }},
        {"Wi-Fi join", sim::Family::Orbrin, "1.3.0.5",
         [&] {
             ASSERT_TRUE(page()->pageForGetter(QStringLiteral("wifiSettignsView")));
             page()->wifiPageController()->connectWifiWithNetWorkName(
                 QJsonObject{{QStringLiteral("ssid"), QStringLiteral("Guest")},
                             {QStringLiteral("security"), QStringLiteral("None")}});
         }},
        {"certificate install", sim::Family::Orbrin, "1.3.0.5",
         [&] { certificates()->installCertificateWithFilepath(ca, QStringLiteral("wifi_ca_cert")); }},
        {"certificate delete", sim::Family::Orbrin, "1.3.0.5",
         [&] { certificates()->deleteCertitificate(QStringLiteral("wifi_ca_cert")); }},
        {"camera preset", sim::Family::Vasko, "V1.3.0",
         [&] {
             ASSERT_TRUE(page()->pageForGetter(QStringLiteral("cameraSettingsView")));
             ASSERT_TRUE(page()->cameraSettingsPageController());
             page()->cameraSettingsPageController()->setCameraPreset(1, QStringLiteral("save"));
         }},
    };
    int n = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString serial = QStringLiteral("UMW%1").arg(++n);
        SimHandle device = plugDevice(c.family, serial, QLatin1String(c.firmware));
        ASSERT_TRUE(openDevicePage(serial));
        ASSERT_TRUE(page()->model());
        const QString name = shownName();
        // Reads are answered, the write is taken and never answered.
        ASSERT_TRUE(fault(serial, {"writes-only"}));
        ASSERT_TRUE(fault(serial, {"no-reply"}));
        const int writes = writesReceived(device);
        c.change();
        ASSERT_TRUE(waitUntil([&] { return writesReceived(device) > writes; }));
        toasts.clear();
        ToastsOfAMoment moment;
        unplug(serial);
        const QString told = qtTrId("NOTIFICATION_TIP_MAY_NOT_BE_SAVED").arg(name);
        EXPECT_TRUE(waitUntil([&] { return toasts.texts().contains(told); })) << qPrintable(toasts.texts().join(" | "));
        EXPECT_TRUE(runPostedEvents());
        // The device's leaving and what it left unanswered are one message
        // (the page the user was on went with it).
        EXPECT_EQ(toasts.texts(), QStringList{told});
        EXPECT_EQ(moment.overlaps, QStringList());
        // Read as it showed, with its message last.
        const QStringList names = toasts.namesOf(told);
        EXPECT_TRUE(std::any_of(names.cbegin(), names.cend(), [&](const QString &n) { return n.endsWith(told); }))
            << qPrintable(names.join(" | "));
    }
}

// A configuration the device refuses: the failure says the device's own
// reason, not only that the import failed.
TEST_F(SettingsAppFixture, ARefusedImportSaysTheDevicesReason)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const struct {
        const char *name;
        QByteArray file;
        const char *reason;   // as the device words it
    } cases[] = {
        {"another family's file",
         "<?xml version=\"1.0\"?>\n<config family=\"" + sim::familyKey(sim::Family::Vasko).toUtf8()
             + "\">\n  <device_name>Room 4</device_name>\n</config>\n",
         "configuration of another device family"},
        {"no setting the device knows",
         "<?xml version=\"1.0\"?>\n<config>\n  <colour>blue</colour>\n</config>\n",
         "no setting of this device in the file"},
    };
    SimHandle bar = plugDevice(sim::Family::Orbrin, "ORIR1", "1.3.0.5");
    ASSERT_TRUE(openDevicePage("ORIR1"));
    openAdminEntry("STRING_CONFIGURATION");
    ASSERT_TRUE(waitForPage<QOVADisplayBaseView>("configurationView"));
    int n = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dir.filePath(QStringLiteral("import%1.xml").arg(++n));
        {
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(c.file);
        }
        toasts.clear();
        configuration()->importConfigFileFromPC(nullptr, path);
        ASSERT_TRUE(waitUntil([&] { return !toasts.isEmpty(); }));
        EXPECT_EQ(toasts.texts(),
                  QStringList{qtTrId("NOTIFICATION_IMPORT_CONFIG_REFUSED").arg(QLatin1String(c.reason))});
    }
}

// A change in flight when the application quits: the shut-down logs it as
// ended by the quit before the log stops (the devices are not let go before
// the process ends), and nothing is told of a device leaving, also when a
// device goes during the shut-down.
TEST_F(SettingsAppFixture, AChangeInFlightAtQuitIsLoggedAsEndedByTheQuit)
{
    delegate()->setTerminateHandler(quitApplication);
    const struct {
        const char *name;
        std::function<void()> change;
    } cases[] = {
        {"certificate delete", [&] { certificates()->deleteCertitificate(QStringLiteral("wifi_ca_cert")); }},
        {"Wi-Fi join",
         [&] {
             ASSERT_TRUE(page()->pageForGetter(QStringLiteral("wifiSettignsView")));
             page()->wifiPageController()->connectWifiWithNetWorkName(
                 QJsonObject{{QStringLiteral("ssid"), QStringLiteral("Guest")},
                             {QStringLiteral("security"), QStringLiteral("None")}});
         }},
    };
    // Each change out, unanswered, on a device of its own.
    QStringList serials;
    QStringList names;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString serial = QStringLiteral("UMQ%1").arg(serials.size() + 1);
        SimHandle device = plugDevice(sim::Family::Orbrin, serial, QStringLiteral("1.3.0.5"));
        ASSERT_TRUE(openDevicePage(serial));
        ASSERT_TRUE(page()->model());
        names << shownName();
        ASSERT_TRUE(fault(serial, {"writes-only"}));
        ASSERT_TRUE(fault(serial, {"no-reply"}));
        const int writes = writesReceived(device);
        c.change();
        ASSERT_TRUE(waitUntil([&] { return writesReceived(device) > writes; }));
        serials << serial;
    }
    toasts.clear();
    delegate()->terminate();
    delegate()->applicationWillTerminate();
    const QString logged = loggedText();
    for (const QString &serial : serials) {
        EXPECT_TRUE(logged.contains(QStringLiteral("(%1) was not answered before the application quit").arg(serial)))
            << qPrintable(logged.right(3000));
    }
    // The devices go during the shut-down: their requests, ended by the
    // quit, tell nothing.
    for (const QString &serial : serials)
        unplug(serial);
    ASSERT_TRUE(runPostedEvents());
    for (const QString &name : names)
        EXPECT_FALSE(toasts.texts().contains(qtTrId("NOTIFICATION_TIP_MAY_NOT_BE_SAVED").arg(name)))
            << qPrintable(toasts.texts().join(" | "));
    EXPECT_FALSE(loggedText().contains(QLatin1String("was not answered before the device left")));
}
