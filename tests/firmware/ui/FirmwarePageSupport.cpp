/*
 * Supports the firmware page tests by giving every plugged simulated device its own catalogue and
 * DFU handlers, kept by serial number in a registry that catalogueOf and dfuOf read. The fixture
 * starts a local nginx server, points all four check keys at none.json, and rewrites the update
 * config file whenever offer, pointCheckAt or answerCheck changes where a check goes. plugRow,
 * openPage, click, waitState and cell then drive and watch the page, while main keeps XDG data and
 * settings inside a temporary directory and stops discovery once all tests end.
 */
#include "FirmwarePageSupport.h"

#include "QOVAUpgradeManager.h"

#include "QOVAAFSessionSingleton.h"
#include "QOVADownloader.h"
#include "QOVAIOManager.h"
#include "firmware/ui/QOVAManualUpdateWindow.h"
#include "sim/SimDevice.h"
#include "support/DfuFileMaker.h"
#include "SkipPolicy.h"
#include "platform/Backend.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QJsonDocument>
#include <QSettings>
#include <QMouseEvent>
#include <QTest>

#include <map>
#include <mutex>

namespace fwtest {

namespace {

// The handlers of one plugged device; catalogue is null when makeCatalogueRequestHandler gives
// none for the family, and then no request handler is set on the device.
struct Handlers {
    std::shared_ptr<sim::SimCatalogueRequestHandler> catalogue;
    std::shared_ptr<sim::SimDfuHandler> dfu;
};

// Guards both pairedAtPlug and registry: the setup callback and every accessor lock it before
// touching either.
std::mutex registryMutex;
// Serials whose catalogue handler starts remote-paired; it is read only when a device is plugged,
// so pairRemoteAtPlug must come before plugRow for that serial.
QStringList &pairedAtPlug()
{
    static QStringList serials;
    return serials;
}
// The accessors use operator[], so asking for a serial never plugged adds an empty entry and
// returns null pointers.
std::map<QString, Handlers> &registry()
{
    static std::map<QString, Handlers> handlers;
    return handlers;
}

void installDeviceSetup()
{
    // The static initialiser runs once per process, so the global setup is added once although
    // SetUp calls installDeviceSetup before every test.
    static const bool done = [] {
        sim::SimBus::addGlobalDeviceSetup([](sim::SimDevice &device) {
            // Each plugged device gets handlers of its own (a serial number
            // seen in an earlier test is a new device).
            std::lock_guard lock(registryMutex);
            // Assigning through operator[] replaces whatever an earlier test left under this
            // serial.
            Handlers &h = registry()[device.serialNumber()];
            h.catalogue = std::static_pointer_cast<sim::SimCatalogueRequestHandler>(
                sim::makeCatalogueRequestHandler(device.family()));
            if (h.catalogue) {
                h.catalogue->setRemotePaired(pairedAtPlug().contains(device.serialNumber()));
                device.setRequestHandler(h.catalogue);
            }
            h.dfu = sim::attachSimDfu(device.shared_from_this());
        });
        return true;
    }();
    Q_UNUSED(done);
}

// Kinds 1 to 3 have their own keys; any other value, 4 or not, yields the Vasko key.
const char *configKey(int kind)
{
    switch (kind) {
    case 1: return "PIROK_CONFIG_URL";
    case 2: return "ORBRIN_CONFIG_URL";
    case 3: return "ORBRIN_REMOTECONTROLLER_CONFIG_URL";
    default: return "VASKO_CONFIG_URL";
    }
}

} // namespace

std::shared_ptr<sim::SimCatalogueRequestHandler> catalogueOf(const QString &serial)
{
    std::lock_guard lock(registryMutex);
    return registry()[serial].catalogue;
}

void pairRemoteAtPlug(const QString &serial)
{
    std::lock_guard lock(registryMutex);
    pairedAtPlug().append(serial);
}

std::shared_ptr<sim::SimDfuHandler> dfuOf(const QString &serial)
{
    std::lock_guard lock(registryMutex);
    return registry()[serial].dfu;
}

// Builds a firmware image of the given version around payload random bytes, then appends a DFU
// suffix carrying the family's DFU product id and the version as BCD.
QByteArray package(sim::Family family, const QString &version, qsizetype payload)
{
    testsupport::SuffixFields fields;
    fields.idProduct = sim::dfuProductId(family);
    fields.bcdDevice = sim::versionToBcd(version);
    return testsupport::withSuffix(sim::simFirmwareImage(version, testsupport::randomBytes(payload, 7)), fields);
}

// ASSERT_ in a void function returns early, so an absent or hidden widget gets no events.
void click(QWidget *widget)
{
    ASSERT_TRUE(widget);
    ASSERT_TRUE(widget->isVisible()) << qPrintable(widget->objectName());
    // Press and release on the widget itself (its pictures and captions
    // would otherwise take the press).
    const QPointF at = QRectF(widget->rect()).center();
    const QPointF global = widget->mapToGlobal(at);
    QMouseEvent press(QEvent::MouseButtonPress, at, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, at, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &release);
    // Lets the reactions queued by the press and release run before the caller checks their
    // effect.
    QCoreApplication::processEvents();
}

void FirmwarePageFixture::SetUp()
{
    // Runs before the skip check so the device setup is in place however the test goes on.
    installDeviceSetup();
    if (testsupport::NginxServer::nginxPath().isEmpty()) {
        // TearDown and each test body check m_skip and return at once, so nothing touches a shell
        // that was never launched.
        m_skip = true;
        GTEST_SKIP() << "nginx is not installed (Debian package nginx-light)";
    }
    ASSERT_TRUE(m_server.start(256 * 1024)) << qPrintable(m_server.why());
    QOVAAFSessionSingleton::setSslConfiguration(m_server.sslConfiguration());
    // An earlier test's downloads and settings are cleared so they cannot carry into this one.
    QDir(QOVADownloader::downloadFolder()).removeRecursively();
    QSettings().clear();
    qputenv("ORVALINDE_UPDATE_CONFIG", m_configDir.filePath(QStringLiteral("OrvalindeApp.Config")).toUtf8());
    // Every family without an offer answers 404: a failed check.
    for (int kind = 1; kind <= 4; ++kind)
        m_config.insert(QLatin1String(configKey(kind)), m_server.url(QStringLiteral("/files/check/none.json")));
    // The config file is written before ShellFixture::SetUp and launch, so it exists when the
    // application starts.
    testsupport::writeFile(m_configDir.filePath(QStringLiteral("OrvalindeApp.Config")),
                           QJsonDocument(m_config).toJson());
    ShellFixture::SetUp();
    launch();
}

void FirmwarePageFixture::TearDown()
{
    if (m_skip)
        return;
    ShellFixture::TearDown();
    // The application's end ends every firmware job: none may go on into
    // the process's exit, where the device backend goes away under it.
    EXPECT_EQ(QOVAUpgradeManager::sharedUpgradeManager()->upgradingJobs(), 0)
        << "a firmware job outlived the application's end";
    qunsetenv("ORVALINDE_UPDATE_CONFIG");
}

// Puts the package and a check reply on the server. For offer(1, "12.0.4") with the default
// location, fw/kind1_12.0.4.dfu is stored, the reply gives its URL and md5, kind 1's key points at
// /files/check/kind1.json, and /files/fw/kind1_12.0.4.dfu is returned. Kinds 2 and 3 mean Orbrin,
// 4 Vasko, anything else Pirok.
QString FirmwarePageFixture::offer(int kind, const QString &version, const QString &location,
                                   const QByteArray &body)
{
    const sim::Family family = kind == 2 || kind == 3 ? sim::Family::Orbrin
                               : kind == 4           ? sim::Family::Vasko
                                                     : sim::Family::Pirok;
    // A null version names the file "none", and the reply then leaves out the version key.
    const QString name = QStringLiteral("fw/kind%1_%2.dfu").arg(kind).arg(version.isNull() ? QStringLiteral("none") : version);
    // A body given by the caller replaces the generated package, which is how a test serves a
    // larger file from another location.
    const QByteArray bytes = body.isNull() ? package(family, version) : body;
    EXPECT_TRUE(m_server.put(name, bytes));
    QJsonObject reply{{"URL", m_server.url(location + QLatin1Char('/') + name)},
                      {"md5", QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex())}};
    if (!version.isNull())
        reply.insert(QStringLiteral("version"), version);
    const QString check = QStringLiteral("check/kind%1.json").arg(kind);
    EXPECT_TRUE(m_server.put(check, QJsonDocument(reply).toJson()));
    m_config.insert(QLatin1String(configKey(kind)), m_server.url(QStringLiteral("/files/") + check));
    testsupport::writeFile(m_configDir.filePath(QStringLiteral("OrvalindeApp.Config")),
                           QJsonDocument(m_config).toJson());
    return QStringLiteral("/files/") + name;
}

void FirmwarePageFixture::pointCheckAt(int kind, const QString &address)
{
    m_config.insert(QLatin1String(configKey(kind)), address);
    testsupport::writeFile(m_configDir.filePath(QStringLiteral("OrvalindeApp.Config")),
                           QJsonDocument(m_config).toJson());
}

void FirmwarePageFixture::answerCheck(int kind, const QJsonObject &reply)
{
    const QString check = QStringLiteral("check/kind%1.json").arg(kind);
    EXPECT_TRUE(m_server.put(check, QJsonDocument(reply).toJson()));
    pointCheckAt(kind, m_server.url(QStringLiteral("/files/") + check));
}

// Waits for the row by the serial up to its first dot, or by the whole serial; "PKK" has no dot,
// so both lookups are the same.
std::shared_ptr<sim::SimDevice> FirmwarePageFixture::plugRow(sim::Family family, const QString &serial,
                                                             sim::Mode mode)
{
    sim::SimDeviceConfig config;
    config.family = family;
    config.serial = serial;
    config.mode = mode;
    QString error;
    auto device = bus()->plug(config, &error);
    EXPECT_TRUE(device) << qPrintable(error);
    const QString shortSerial = serial.section(QLatin1Char('.'), 0, 0);
    EXPECT_TRUE(waitUntil([&] { return row(shortSerial) || row(serial); })) << qPrintable(serial);
    return device;
}

void FirmwarePageFixture::openPage()
{
    click(delegate()->navigationView()->updateItem());
    ASSERT_EQ(delegate()->currentController(), page());
}

// A null reference gives false at once instead of waiting.
bool FirmwarePageFixture::waitState(const QOVAFirmwareModelRef &r, qint64 state)
{
    // The bound only ends a hung test: beside a full load of the machine a
    // check, download and flash that take a second alone took over 20 s,
    // and a device's row over 10 s to come.
    return r && waitUntil([&] { return r->upgradeState == state; });
}

QOVAFirmwareUpgradeCell *FirmwarePageFixture::cell(const QOVAFirmwareModelRef &r) const
{
    return page()->cellFor(r);
}

// Returns the first manual update window among the main window's child windows, or null when none
// is open.
QOVAManualUpdateWindow *FirmwarePageFixture::manualUpdateWindow() const
{
    for (QWidget *w : delegate()->mainWindow()->childWindows()) {
        if (auto *m = qobject_cast<QOVAManualUpdateWindow *>(w))
            return m;
    }
    return nullptr;
}

namespace {

// As the application's main() does: the discovery threads (the DFU one runs
// an upgrade's state machine) end before the backend and the process's
// statics go, and before the test run waits for the ended threads to be
// gone. (Listing the tests installs no backend, starts no discovery and
// tears no environment down.)
class DiscoveryEnds : public ::testing::Environment {
    // Listing the tests installs no backend, so discovery is stopped only when one exists.
    void TearDown() override
    {
        if (platform::hasBackend())
            QOVAIOManager::usbManagerShared()->stopDiscovery();
    }
};

} // namespace

} // namespace fwtest

int main(int argc, char **argv)
{
    // Without a usable temporary directory the run ends with 2 before any test starts.
    QTemporaryDir home;
    if (!home.isValid())
        return 2;
    // Data and settings go into the temporary directory, so the user's own files are neither read
    // nor changed.
    qputenv("XDG_DATA_HOME", home.filePath(QStringLiteral("data")).toUtf8());
    qputenv("XDG_CONFIG_HOME", home.filePath(QStringLiteral("config")).toUtf8());
    qputenv("XDG_CONFIG_DIRS", home.filePath(QStringLiteral("etc-xdg")).toUtf8());
    // Unset here so that only the path SetUp writes is ever seen by the application.
    qunsetenv("ORVALINDE_UPDATE_CONFIG");
    QApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("OrvalindeTests"));
    QCoreApplication::setApplicationName(QStringLiteral("firmware-page"));
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::AddGlobalTestEnvironment(new fwtest::DiscoveryEnds);
    return testsupport::runAllTests();
}
