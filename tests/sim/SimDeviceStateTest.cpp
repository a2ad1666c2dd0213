// The simulated devices where they stand in for a real device's own
// behaviour: the configuration file they export and take, the client
// certificate bundles they install, the administrator password they start
// with, and settings of any bytes given from the terminal.

#include "SimTestHost.h"

#include "sim/SimBus.h"
#include "sim/SimControlServer.h"
#include "sim/SimDevice.h"
#include "sim/SimDeviceSetup.h"
#include "sim/catalogue/SimCatalogueRequestHandler.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <unistd.h>

using namespace sim;
using namespace simtest;

namespace {

// Each test gets a fresh bus with setUpSimulatedDevice registered as a device set-up; the tests
// rely on every plugged device then having a SimCatalogueRequestHandler as its request handler.
class SimDeviceStateTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        bus = SimBus::create();
        bus->addDeviceSetup(setUpSimulatedDevice);
    }

    // Gives null when no device has the serial or its handler is of another type; send
    // dereferences the result unchecked, so callers must name a plugged device.
    std::shared_ptr<SimCatalogueRequestHandler> stateOf(const QString &serial)
    {
        const std::shared_ptr<SimDevice> device = bus->device(serial);
        return device ? std::dynamic_pointer_cast<SimCatalogueRequestHandler>(device->requestHandler()) : nullptr;
    }

    // One request as the host sends it; the device's reply.
    SimReply send(const QString &serial, int id, const char *url, const char *type, const QByteArray &body = {},
                  int dataType = 1)
    {
        // msg_id goes in as a string, as the host sends it.
        const QJsonObject head{{"url", QLatin1String(url)}, {"type", QLatin1String(type)},
                               {"msg_id", QString::number(id)}};
        // Calls the handler directly, with no report framing and no control socket in between.
        return stateOf(serial)->handleRequest(*bus->device(serial), head, body, dataType);
    }
    // A reply without a body becomes an empty array, so a failed export fails the contains checks
    // instead of crashing.
    QByteArray exported(const QString &serial) { return send(serial, 9, "config_file", "GET").body.value_or(""); }

    std::shared_ptr<SimBus> bus;
};

// Empty when the file cannot be opened; the caller asserts it is not empty.
QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

TEST_F(SimDeviceStateTest, ExportIsMadeFromTheSettingsHeldAndImportTakesOnlyAFileOfItsFamily)
{
    // plugList takes a comma-separated list of the tool's plug words and gives how many it
    // plugged.
    ASSERT_EQ(bus->plugList("orbrin:ORCFG,vasko:VSCFG.01"), 2);
    const QByteArray barFile = exported("ORCFG");
    const QByteArray cameraFile = exported("VSCFG");
    EXPECT_TRUE(barFile.contains("<config family=\"orbrin\">")) << barFile.constData();
    EXPECT_TRUE(cameraFile.contains("<config family=\"vasko\">")) << cameraFile.constData();

    // The imports run in order against ORCFG, so the accepted ones build the state the checks
    // after the loop look at.
    const struct {
        const char *what;
        QByteArray file;
        int status;
    } files[] = {
        {"a network camera's export", cameraFile, 400},
        {"unknown elements only", "<config family=\"orbrin\"><note>x</note><colour>red</colour></config>", 400},
        {"unknown elements, no family", "<config><note>x</note></config>", 400},
        {"its own export, with an unknown element and a new time server",
         QByteArray(barFile).replace("pool.ntp.org", "time.example.org").replace("</config>", "<note>x</note></config>"),
         200},
        {"a file naming no family, with a setting it holds", "<config><country_region>Norway</country_region></config>",
         200},
    };
    for (const auto &f : files) {
        SCOPED_TRACE(f.what);
        // Snapshot taken before each import so a refused file can be shown to leave the general
        // settings as they were.
        const QJsonObject before = *stateOf("ORCFG")->settingsOf("general");
        EXPECT_EQ(send("ORCFG", 10, "config_file", "PUT", f.file).statusCode, f.status);
        if (f.status != 200) {
            EXPECT_EQ(*stateOf("ORCFG")->settingsOf("general"), before);
        }
    }
    // The export holds what the device holds now, not the bytes it took.
    const QByteArray after = exported("ORCFG");
    EXPECT_TRUE(after.contains("<ntp_server>time.example.org</ntp_server>")) << after.constData();
    EXPECT_TRUE(after.contains("<country_region>Norway</country_region>")) << after.constData();
    // The unknown element taken with the accepted import is not kept.
    EXPECT_FALSE(after.contains("note")) << after.constData();
    // A setting changed directly on the handler shows in the next export.
    stateOf("ORCFG")->setSetting("general", "ntp_server", "other.example.org");
    EXPECT_TRUE(exported("ORCFG").contains("<ntp_server>other.example.org</ntp_server>"));
}

TEST_F(SimDeviceStateTest, AClientBundleWithoutAPasswordIsInstalledAtOnce)
{
    ASSERT_EQ(bus->plugList("orbrin:ORP12"), 1);
    const struct {
        const char *file;
        int status;
        bool installed;
    } bundles[] = {
        {ORVALINDE_CERTIFICATE_DATA "/client.p12", 201, false},  // protected by "p12-secret"
        {ORVALINDE_CERTIFICATE_DATA "/client-empty-password.p12", 200, true},
        {ORVALINDE_CERTIFICATE_DATA "/client-unencrypted.p12", 200, true},
    };
    for (const auto &b : bundles) {
        SCOPED_TRACE(b.file);
        // Any installed client certificate is deleted first, so cert_info counts only this bundle;
        // this JSON body goes with data type 0, as the login request's does, while the bundles
        // below use the default 1.
        send("ORP12", 47, "ca_delete", "PUT", R"({"ca_type":"wifiClientCert"})", 0);
        const QByteArray bundle = fileBytes(QLatin1String(b.file));
        ASSERT_FALSE(bundle.isEmpty());
        // A bundle that needs a password gets 201 and is not installed; the others get 200 and are
        // installed at once.
        EXPECT_EQ(send("ORP12", 46, "wifi_client_cert", "PUT", bundle).statusCode, b.status);
        // The body is dereferenced unchecked, so cert_info must always answer with one; the length
        // of its info array is the number of installed certificates.
        const QJsonArray info = QJsonDocument::fromJson(*send("ORP12", 48, "cert_info", "GET").body)
                                    .object()
                                    .value("info")
                                    .toArray();
        EXPECT_EQ(info.size(), b.installed ? 1 : 0);
        if (b.installed) {
            const QJsonObject detail =
                QJsonDocument::fromJson(*send("ORP12", 49, "wifi_client_detail", "GET").body).object();
            EXPECT_FALSE(detail.isEmpty());
        }
    }
}

TEST_F(SimDeviceStateTest, ASetUpDeviceHasTheAdministratorPasswordTheToolNames)
{
    // The third entry uses the oob mode word, so only OROOB still waits for its set-up.
    ASSERT_EQ(bus->plugList("orbrin:ORSET,vasko:VSSET.01,orbrin:OROOB:oob"), 3);
    // One fixed password, shared by every set-up device of either family.
    const QString password = SimCatalogueRequestHandler::setUpAdminPassword();
    EXPECT_EQ(stateOf("ORSET")->adminPassword(), password);
    EXPECT_EQ(stateOf("VSSET")->adminPassword(), password);
    // It signs in, and the wizard's factory password does not.
    const auto signIn = [&](const QString &serial, const QString &typed) {
        return send(serial, 17, "login", "PUT", QJsonDocument(QJsonObject{{"password", typed}}).toJson(), 0)
            .statusCode;
    };
    EXPECT_EQ(signIn("ORSET", password), 200);
    EXPECT_EQ(signIn("VSSET", password), 200);
    // The factory password admin is refused once set-up is done but still signs in on the device
    // whose set-up is pending.
    EXPECT_NE(signIn("ORSET", QStringLiteral("admin")), 200);
    EXPECT_EQ(signIn("OROOB", QStringLiteral("admin")), 200);
    // A device whose set-up is pending has none yet.
    EXPECT_TRUE(stateOf("OROOB")->adminPassword().isEmpty());
    EXPECT_TRUE(stateOf("OROOB")->needsOob());

    // The tool's help names it.
    QProcess help;
    // No socket is needed for --help, so a blocking wait is fine here: this thread serves no
    // server.
    help.start(QStringLiteral(SIMCTL_PATH), {"--help"});
    ASSERT_TRUE(help.waitForFinished(30000));
    // The help text shows the password between double quotes.
    EXPECT_TRUE(QString::fromUtf8(help.readAllStandardOutput()).contains(QLatin1Char('"') + password + '"'));
}

// Settings of any bytes, given with orvalinde-simctl, reach the host as the
// bytes given, in the group's JSON reply.
TEST_F(SimDeviceStateTest, ASettingOfAnyBytesIsSentAsItIs)
{
    ASSERT_EQ(bus->plugList("orbrin:ORBYTES"), 1);
    // This test makes its own server, on a per-process name with a fixed suffix.
    SimControlServer server(bus);
    const QString name = QStringLiteral("orvalinde-simtest-%1-bytes").arg(getpid());
    ASSERT_TRUE(server.listen(name));
    QTemporaryDir dir;
    // 64 KiB of 'n' with a letter every 100 bytes: byte 0 is 'a', and byte 100 is 'a' + 100 % 26,
    // which is 'w'.
    QByteArray big(64 * 1024, 'n');
    for (int i = 0; i < big.size(); i += 100)
        big[i] = char('a' + i % 26);
    QFile bigFile(dir.filePath("big.bin"));
    ASSERT_TRUE(bigFile.open(QIODevice::WriteOnly));
    bigFile.write(big);
    bigFile.close();
    // The explicit length 16 keeps the whole literal; it holds bytes that are not UTF-8 as well as
    // a quote and a backslash, so the JSON escaping in the reply is tested.
    const QByteArray invalid("Room \xff\xfe \xc3( \"q\" \\", 16);

    const struct {
        const char *what;
        QStringList value;
        QByteArray sent;
    } cases[] = {
        {"not UTF-8, in hex", {"--hex", QString::fromLatin1(invalid.toHex())}, invalid},
        {"64 KB from a file", {"--file", bigFile.fileName()}, big},
        {"UTF-8 in hex", {"--hex", "c3a6 c3b8"}, QByteArray("\xc3\xa6\xc3\xb8")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        QProcess tool;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("ORVALINDE_SIM_SOCKET", name);
        tool.setProcessEnvironment(env);
        // The arguments are serial, group and key, then the value options of each case.
        tool.start(QStringLiteral(SIMCTL_PATH), QStringList{"setting", "ORBYTES", "general", "ntp_server"} + c.value);
        bool done = false;
        QObject::connect(&tool, &QProcess::finished, [&] { done = true; });
        ASSERT_TRUE(waitUntil([&] { return done; }, 30000));
        ASSERT_EQ(tool.exitCode(), 0) << tool.readAllStandardError().constData();
        // The value is read back through a GET of the whole general group.
        const QByteArray reply = send("ORBYTES", 1, "general", "GET").body.value_or("");
        QByteArray expected = c.sent;
        // Backslashes are escaped before quotes; the other way round, the backslashes added in
        // front of the quotes would be doubled again.
        expected.replace("\\", "\\\\").replace("\"", "\\\"");
        EXPECT_TRUE(reply.contains("\"ntp_server\":\"" + expected + "\"")) << reply.left(200).constData();
    }
    // A value that is not hexadecimal is refused, and nothing changes.
    QProcess bad;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("ORVALINDE_SIM_SOCKET", name);
    bad.setProcessEnvironment(env);
    // abc is an odd number of hex digits.
    bad.start(QStringLiteral(SIMCTL_PATH), {"setting", "ORBYTES", "general", "ntp_server", "--hex", "abc"});
    bool done = false;
    QObject::connect(&bad, &QProcess::finished, [&] { done = true; });
    ASSERT_TRUE(waitUntil([&] { return done; }, 30000));
    // Refused with status 1, like the tool's other refusals.
    EXPECT_EQ(bad.exitCode(), 1);
}
