// The simulated devices' side of the catalogue, spoken to directly: what
// they refuse and how, the events they raise after a reply, and the state
// behind restarts, resets, passwords and certificates.

#include "sim/catalogue/SimOrbrinRequestHandler.h"
#include "sim/catalogue/SimVaskoRequestHandler.h"
#include "sim/SimZip.h"

#include <QFile>
#include <QDateTime>
#include <QJsonDocument>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QRegularExpression>
#include <QSet>

#include <gtest/gtest.h>

#include <map>
#include <vector>

using namespace sim;

namespace {

// A device host that records what the handler asks of it; tasks run later
// only when the test says so, as after the reply has gone.
class RecordingHost : public SimDeviceHost {
public:
    // The serial defaults to "SN1". The address tests pass their own serials, so each simulated
    // device there is told apart by this value alone.
    explicit RecordingHost(Family family, QString serial = QStringLiteral("SN1"))
        : m_family(family)
        , m_serial(std::move(serial))
    {
    }
    Family family() const override { return m_family; }
    // The mode is fixed at Run. Every mode recorded in reenumerations is therefore whatever the
    // handler asked for, not a copy of the current one.
    Mode mode() const override { return Mode::Run; }
    QString serialNumber() const override { return m_serial; }
    QString firmwareVersion() const override { return version; }
    void setFirmwareVersion(const QString &v) override { version = v; }
    QString deviceName() const override { return name; }
    void setDeviceName(const QString &n) override { name = n; }
    // Records only the requested mode and drops the delay. The restart test compares this vector
    // to see whether a re-enumeration happened, and how many times.
    void reenumerate(Mode mode, int) override { reenumerations.push_back(mode); }
    void disconnect() override {}
    // Reports are kept in the order raised, as (kind, code) pairs. EventCase::reports is compared
    // against this vector directly, so both count and order matter.
    void raiseInputReport(uint8_t kind, uint16_t code) override { reports.emplace_back(kind, code); }
    // The delay is ignored. The task waits in later until a test calls runPending, which stands
    // for the moment after the reply has been sent.
    void runLater(int, std::function<void()> task) override { later.push_back(std::move(task)); }

    // Runs only the tasks queued so far. A task that schedules another one during the run puts it
    // in a fresh queue, and it waits for the next call.
    void runPending()
    {
        // Moving the queue out first keeps the loop off a vector that a running task could grow
        // through runLater.
        auto tasks = std::move(later);
        // A moved-from vector is valid but unspecified, so it is cleared explicitly before new
        // tasks can be appended.
        later.clear();
        for (auto &task : tasks)
            task();
    }

    // The firmware version the host reports until a handler calls setFirmwareVersion.
    QString version = QStringLiteral("1.1.5");
    // Empty until a handler or a test sets it; the configuration-file test assigns it directly.
    QString name;
    std::vector<Mode> reenumerations;
    std::vector<std::pair<int, int>> reports;
    std::vector<std::function<void()>> later;

private:
    Family m_family;
    QString m_serial;
};

// The reply as returned, plus its body parsed as a JSON object for the tests that read fields from
// it.
struct Exchange {
    SimReply reply;
    QJsonObject body;
};

// Builds the request header from url, type (the HTTP method) and msg_id as a decimal string, then
// hands over the body and dataType. These tests pass dataType 1 for file uploads such as
// config_file and wifi_client_cert.
Exchange send(SimRequestHandler &handler, SimDeviceHost &host, int id, const QString &url, const char *type,
              const QByteArray &body = {}, int dataType = 0)
{
    Exchange e;
    e.reply = handler.handleRequest(host, QJsonObject{{"url", url}, {"type", type}, {"msg_id", QString::number(id)}},
                                    body, dataType);
    // QJsonDocument::fromJson gives an empty object for text that is not a JSON object, so a
    // binary body such as a zip archive leaves body empty. The archive tests read reply.body
    // directly instead.
    if (e.reply.body)
        e.body = QJsonDocument::fromJson(*e.reply.body).object();
    return e;
}

// Compact output keeps the request body free of whitespace.
QByteArray json(const QJsonObject &object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

// One request the handler must refuse, with the status it must answer and the text that status
// string must begin with.
struct RefusalCase {
    const char *name;
    Family family;
    int id;
    const char *url;
    const char *type;
    QByteArray body;
    int dataType;
    int status;
    const char *text;
};

// Gives gtest a readable name for each parameter in failure messages, instead of a byte dump of
// the struct.
void PrintTo(const RefusalCase &c, std::ostream *os) { *os << c.name; }

// The cases cover a URL the family does not know, a message id paired with the wrong URL, a wrong
// method, malformed bodies and authentication. For example, other_family_id sends id 60 with
// "audio" to an Orbrin, and id_of_another_url sends device_info's id 12 with "general"; both are
// refused, so id and URL must match together.
const RefusalCase kRefusals[] = {
    {"unknown_url", Family::Orbrin, 1, "no_such_thing", "GET", {}, 0, 400, "unknown request"},
    {"other_family_url", Family::Vasko, 6, "wifi_status", "GET", {}, 0, 400, "unknown request"},
    {"other_family_id", Family::Orbrin, 60, "audio", "GET", {}, 0, 400, "unknown request"},
    {"id_of_another_url", Family::Orbrin, 12, "general", "GET", {}, 0, 400, "unknown request"},
    {"wrong_method", Family::Vasko, 3, "bluetooth", "PUT", json({{"enable", true}}), 0, 400, "unknown request"},
    {"preset_out_of_range", Family::Orbrin, 15, "preset_0", "PUT", json({{"action", "save"}}), 0, 400,
     "unknown request"},
    {"body_not_object", Family::Vasko, 24, "osd", "PUT", "[true]", 0, 400, "body is not a JSON object"},
    {"missing_key", Family::Orbrin, 4, "bluetooth", "PUT", json({{"enable", true}, {"ble_enable", true}}), 0, 400,
     "missing key: autopair_enable"},
    {"wrong_kind", Family::Orbrin, 24, "osd", "PUT", json({{"enable", "true"}}), 0, 400, "bad value: enable"},
    {"digit_flag_as_bool", Family::Orbrin, 53, "conversation_view", "PUT",
     json({{"conversation_view_mode", true}}), 0, 400, "bad value: conversation_view_mode"},
    {"zoom_level_out_of_set", Family::Vasko, 55, "maximum_zoom_level", "PUT", json({{"zoom_level", "5"}}), 0, 400,
     "bad value: zoom_level"},
    {"nested_join_without_ssid", Family::Vasko, 8, "network", "PUT",
     json({{"network_mode", "Wi-Fi"}, {"WIFI_SETTINGS", QJsonObject{{"wifi_action", "connect"},
                                                                     {"wifi_connect_param", QJsonObject{}}}}}),
     0, 400, "missing key: ssid"},
    {"empty_file", Family::Orbrin, 10, "config_file", "PUT", {}, 1, 400, "empty file"},
    {"wrong_password", Family::Vasko, 17, "login", "PUT", json({{"password", "nope"}}), 0, 401, "invalid password"},
    {"wrong_old_password", Family::Orbrin, 17, "admin", "PUT",
     json({{"old_password", "nope"}, {"new_password", "x"}}), 0, 401, "invalid old password"},
    {"empty_new_password", Family::Orbrin, 17, "admin", "PUT", json({{"old_password", ""}, {"new_password", ""}}),
     0, 400, "invalid new password"},
    {"detail_of_missing_certificate", Family::Vasko, 49, "wifi_client_detail", "GET", {}, 0, 400,
     "certificate not installed"},
};

class Refusals : public ::testing::TestWithParam<RefusalCase> {};

// Every refusal must carry its status, its text prefix and no body. It must also leave nothing
// behind that raises an input report once the pending tasks run.
TEST_P(Refusals, AnswerWithAStatusText)
{
    const RefusalCase &c = GetParam();
    // One handler type serves both families; the family chosen here decides which URLs and ids are
    // accepted.
    SimCatalogueRequestHandler handler(c.family);
    RecordingHost host(c.family);
    const Exchange e = send(handler, host, c.id, QString::fromLatin1(c.url), c.type, c.body, c.dataType);
    EXPECT_EQ(e.reply.statusCode, c.status);
    // Only a prefix is compared, so the status string may carry more text after the expected
    // words.
    EXPECT_TRUE(e.reply.statusString.startsWith(QLatin1String(c.text))) << qPrintable(e.reply.statusString);
    EXPECT_FALSE(e.reply.body);
    // Running the pending tasks here proves that a refused request scheduled no events, rather
    // than merely deferring them.
    host.runPending();
    EXPECT_TRUE(host.reports.empty());
}

INSTANTIATE_TEST_SUITE_P(Catalogue, Refusals, ::testing::ValuesIn(kRefusals),
                         [](const auto &info) { return std::string(info.param.name); });

// A successful PUT and the input reports it must raise, in order, once the pending tasks have run;
// an empty list means none.
struct EventCase {
    const char *name;
    Family family;
    int id;
    const char *url;
    QJsonObject body;
    std::vector<std::pair<int, int>> reports;
};

void PrintTo(const EventCase &c, std::ostream *os) { *os << c.name; }

// The smallest join parameter: only an ssid, with no security fields.
const QJsonObject kJoin{{"ssid", "Guest"}};

// wifi_connect expects two reports of kind 2, code 2 then code 0. wifi_connect_security_type shows
// that id 66 on "wifi" behaves like id 8. osd_quiet shows that a successful PUT may raise nothing
// at all.
const EventCase kEvents[] = {
    {"wifi_enable", Family::Orbrin, 5, "wifi", {{"wifi_action", "enable"}}, {{2, 4}}},
    {"wifi_disable", Family::Orbrin, 5, "wifi", {{"wifi_action", "disable"}}, {{2, 5}}},
    {"wifi_connect", Family::Orbrin, 8, "wifi", {{"wifi_action", "connect"}, {"wifi_connect_param", kJoin}},
     {{2, 2}, {2, 0}}},
    {"wifi_connect_security_type", Family::Orbrin, 66, "wifi",
     {{"wifi_action", "connect"}, {"wifi_connect_param", kJoin}}, {{2, 2}, {2, 0}}},
    {"network_wifi_connect", Family::Vasko, 8, "network",
     {{"network_mode", "Wi-Fi"}, {"WIFI_SETTINGS", QJsonObject{{"wifi_action", "connect"}, {"wifi_connect_param", kJoin}}}},
     {{2, 2}, {2, 0}}},
    {"pairing", Family::Orbrin, 14, "bluetooth_pair", {{"action", "pair"}}, {{3, 3}}},
    {"osd_quiet", Family::Vasko, 24, "osd", {{"enable", true}}, {}},
};

class Events : public ::testing::TestWithParam<EventCase> {};

TEST_P(Events, FollowTheReply)
{
    const EventCase &c = GetParam();
    SimCatalogueRequestHandler handler(c.family);
    RecordingHost host(c.family);
    const Exchange e = send(handler, host, c.id, QString::fromLatin1(c.url), "PUT", json(c.body));
    EXPECT_EQ(e.reply.statusCode, 200) << qPrintable(e.reply.statusString);
    EXPECT_TRUE(host.reports.empty());   // nothing before the reply has gone
    host.runPending();
    // The vectors are compared exactly, so an extra, missing or reordered report fails the case.
    EXPECT_EQ(host.reports, c.reports);
}

INSTANTIATE_TEST_SUITE_P(Catalogue, Events, ::testing::ValuesIn(kEvents),
                         [](const auto &info) { return std::string(info.param.name); });

// Restart keeps the user's settings; reset returns them to factory values. Both re-enumerate only
// after the reply.
TEST(SimCatalogueHandler, RestartAndResetLeaveTheBusAfterTheReply)
{
    SimVaskoRequestHandler handler;
    RecordingHost host(Family::Vasko);
    // Moves two settings off their factory state first, so that restart and reset can be told
    // apart: OSD off, and a password set from the empty old one.
    ASSERT_EQ(send(handler, host, 24, "osd", "PUT", json({{"enable", false}})).reply.statusCode, 200);
    ASSERT_EQ(send(handler, host, 17, "admin", "PUT", json({{"old_password", ""}, {"new_password", "Passw0rd"}}))
                  .reply.statusCode, 200);

    // The restart reply comes back while no re-enumeration has happened yet; it appears only when
    // runPending runs the deferred task.
    EXPECT_EQ(send(handler, host, 18, "ops", "PUT", json({{"action", "restart"}})).reply.statusCode, 200);
    EXPECT_TRUE(host.reenumerations.empty());
    host.runPending();
    EXPECT_EQ(host.reenumerations, std::vector<Mode>{Mode::Run});
    EXPECT_EQ(send(handler, host, 23, "osd", "GET").body.value("enable"), QJsonValue(false));   // kept
    EXPECT_EQ(send(handler, host, 32, "enable_password", "GET").body.value("enable_password"), QJsonValue(true));
    // With the password set, the set-up check answers false even after the restart.
    EXPECT_EQ(send(handler, host, 25, "if_need_oob", "GET").body.value("result"), QJsonValue(false));

    // Reset also re-enumerates after its reply, giving a count of 2 in total.
    EXPECT_EQ(send(handler, host, 18, "ops", "PUT", json({{"action", "reset"}})).reply.statusCode, 200);
    host.runPending();
    EXPECT_EQ(host.reenumerations.size(), 2u);
    EXPECT_EQ(send(handler, host, 23, "osd", "GET").body.value("enable"), QJsonValue(true));   // factory value
    EXPECT_EQ(send(handler, host, 32, "enable_password", "GET").body.value("enable_password"), QJsonValue(false));
    // After reset the password is gone again, and the set-up check answers true.
    EXPECT_EQ(send(handler, host, 25, "if_need_oob", "GET").body.value("result"), QJsonValue(true));
    // The set-up ends with the provisioning settings.
    send(handler, host, 34, "provision_server", "PUT",
         json({{"provision_server_url", ""}, {"provision_username", ""}, {"provision_password", ""},
               {"provision_mode", "Disable"}, {"provision_server_type", ""}}));
    // The provisioning PUT alone turns the check back to false after a reset, with no password
    // set.
    EXPECT_EQ(send(handler, host, 25, "if_need_oob", "GET").body.value("result"), QJsonValue(false));

    // Only the actions used above are accepted; "reboot" gets 400.
    EXPECT_EQ(send(handler, host, 18, "ops", "PUT", json({{"action", "reboot"}})).reply.statusCode, 400);
}

// An encrypted client bundle is stored on upload but does not count as installed until the
// matching password is given.
TEST(SimCatalogueHandler, EncryptedBundleWaitsForItsPassword)
{
    SimOrbrinRequestHandler handler;
    RecordingHost host(Family::Orbrin);
    // A PKCS#12 bundle protected by "p12-secret", shared with the certificate page's tests.
    QFile bundle(QStringLiteral(ORVALINDE_CERTIFICATE_DATA "/client.p12"));
    ASSERT_TRUE(bundle.open(QIODevice::ReadOnly));
    const QByteArray der = bundle.readAll();
    // The bundle goes up as file data (dataType 1) and is answered with 201 rather than 200.
    const Exchange upload = send(handler, host, 46, "wifi_client_cert", "PUT", der, 1);
    EXPECT_EQ(upload.reply.statusCode, 201);
    // Before the password arrives, the certificate list is empty.
    EXPECT_EQ(send(handler, host, 48, "cert_info", "GET").body.value("info").toArray().size(), 0);

    // A wrong password is refused with 400 and leaves the bundle waiting; the right one then
    // installs it.
    EXPECT_EQ(send(handler, host, 50, "wifi_client_cert_password", "PUT", json({{"password", "wrong"}}))
                  .reply.statusCode, 400);
    EXPECT_EQ(send(handler, host, 50, "wifi_client_cert_password", "PUT", json({{"password", "p12-secret"}}))
                  .reply.statusCode, 200);
    const QJsonArray info = send(handler, host, 48, "cert_info", "GET").body.value("info").toArray();
    ASSERT_EQ(info.size(), 1);
    EXPECT_EQ(info.first().toObject().value("type"), QJsonValue("wifiClientCert"));
    // With the certificate installed, the detail request succeeds, where the refusal case
    // detail_of_missing_certificate gets 400.
    EXPECT_EQ(send(handler, host, 49, "wifi_client_detail", "GET").reply.statusCode, 200);
    EXPECT_EQ(send(handler, host, 47, "ca_delete", "PUT", json({{"ca_type", "wifiClientCert"}})).reply.statusCode, 200);
    // The second delete finds nothing left to remove and is refused.
    EXPECT_EQ(send(handler, host, 47, "ca_delete", "PUT", json({{"ca_type", "wifiClientCert"}})).reply.statusCode, 400);
}

// A coredump exists from the start. Clearing it with setCoredump(nullopt) turns the answer into
// status 408 with the literal text "NULL".
TEST(SimCatalogueHandler, CoredumpAnswersNullWhenThereIsNone)
{
    SimOrbrinRequestHandler handler;
    RecordingHost host(Family::Orbrin);
    EXPECT_EQ(send(handler, host, 27, "coredump_log", "GET").reply.statusCode, 200);
    handler.setCoredump(std::nullopt);
    const Exchange e = send(handler, host, 27, "coredump_log", "GET");
    EXPECT_EQ(e.reply.statusCode, 408);
    EXPECT_EQ(e.reply.statusString, QStringLiteral("NULL"));
}

// Each serial maps to its own locally administered MAC address, the same across handler instances,
// and provisioning never reports a connection.
TEST(SimCatalogueHandler, EachDeviceHasAnAddressOfItsOwnAndNoProvisioningLink)
{
    // The short serials "OR8" and "VS7.01" sit beside full-length ones, so the address must stay
    // distinct for both lengths.
    const struct {
        Family family;
        const char *serial;
    } devices[] = {
        {Family::Orbrin, "OR20240001"},
        {Family::Vasko, "VS20240002.01"},
        {Family::Orbrin, "OR8"},
        {Family::Vasko, "VS7.01"},
    };
    // First octet 02 (locally administered, unicast), followed by five more lowercase hex octets
    // separated by colons.
    const QRegularExpression localUnicast(QStringLiteral("^02(:[0-9a-f]{2}){5}$"));
    QSet<QString> seen;
    for (const auto &d : devices) {
        SCOPED_TRACE(d.serial);
        SimCatalogueRequestHandler handler(d.family);
        RecordingHost host(d.family, QLatin1String(d.serial));
        const QJsonObject info = send(handler, host, 12, "device_info", "GET").body;
        const QString mac = info.value("main_mac_address").toString();
        EXPECT_TRUE(localUnicast.match(mac).hasMatch()) << qPrintable(mac);
        EXPECT_FALSE(seen.contains(mac)) << qPrintable(mac);
        seen.insert(mac);
        // The same device answers the same address every time, on every request that carries it.
        SimCatalogueRequestHandler again(d.family);
        EXPECT_EQ(send(again, host, 12, "device_info", "GET").body.value("main_mac_address").toString(), mac);
        // Only the Orbrin answers wifi_status; the refusal case other_family_url shows that the
        // Vasko rejects it.
        if (d.family == Family::Orbrin) {
            EXPECT_EQ(send(handler, host, 6, "wifi_status", "GET").body.value("main_mac_address").toString(), mac);
        }

        // Provisioning is off at first, and no simulated device reaches a server when it is on.
        EXPECT_EQ(info.value("provision_status"), QJsonValue("disconnected"));
        // Manual mode with a server URL is accepted with 200, yet device_info still reports
        // disconnected.
        ASSERT_EQ(send(handler, host, 34, "provision_server", "PUT",
                       json({{"provision_server_url", "https://prov.example.com"}, {"provision_username", ""},
                             {"provision_password", ""}, {"provision_mode", "Manual"},
                             {"provision_server_type", ""}}))
                      .reply.statusCode,
                  200);
        EXPECT_EQ(send(handler, host, 12, "device_info", "GET").body.value("provision_status"),
                  QJsonValue("disconnected"));
    }
}

} // namespace

// An armed failure answers its own status and text, and the settings stay unchanged.
TEST(SimCatalogueHandler, AFailedRequestAnswersItsStatusAndKeepsTheSettings)
{
    SimOrbrinRequestHandler handler;
    RecordingHost host(Family::Orbrin);
    const QByteArray rename = json({{"device_name", "New"}, {"country_region", "DE"},
                                    {"ntp_server", ""}, {"ntp_mode", "auto"}});
    // Arms a 400 with the text "Reject" for the "general" resource; the PUT below receives exactly
    // that.
    handler.failRequest(QStringLiteral("general"), false, 400, QStringLiteral("Reject"));
    const Exchange refused = send(handler, host, 2, "general", "PUT", rename);
    EXPECT_EQ(refused.reply.statusCode, 400);
    EXPECT_EQ(refused.reply.statusString, QStringLiteral("Reject"));
    // The GET of the same resource still answers, with the old settings.
    const Exchange read = send(handler, host, 1, "general", "GET");
    EXPECT_EQ(read.reply.statusCode, 200);
    EXPECT_NE(read.body.value("device_name").toString(), QStringLiteral("New"));

    // With the failures cleared, the same PUT succeeds and the new name is read back.
    handler.clearRequestFailures();
    EXPECT_EQ(send(handler, host, 2, "general", "PUT", rename).reply.statusCode, 200);
    EXPECT_EQ(send(handler, host, 1, "general", "GET").body.value("device_name").toString(), QStringLiteral("New"));
}

namespace {

// What unzip makes of an archive: whether its test passes (every entry's
// CRC and the directory), and the entries' contents by name.
struct Unzipped {
    // True only when `unzip -t` exits normally with code 0.
    bool tested = false;
    // stdout and stderr of the test run together, printed when an expectation fails.
    QString listing;
    std::map<QString, QByteArray> files;
};

// Writes the archive into a temporary directory, which is removed when dir goes out of scope. It
// then runs unzip three ways: to test the archive, to list entry names, and to extract each entry.
Unzipped unzip(const QByteArray &archive)
{
    Unzipped out;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("archive.zip"));
    QFile file(path);
    // If the write fails, the result is returned with tested false and no files, so the caller's
    // expectations fail instead of reading a partial file.
    if (!file.open(QIODevice::WriteOnly) || file.write(archive) != archive.size())
        return out;
    // Closing flushes the archive to disk before unzip reads it.
    file.close();
    QProcess test;
    test.start(QStringLiteral("unzip"), {QStringLiteral("-t"), path});
    test.waitForFinished(20000);
    out.tested = test.exitStatus() == QProcess::NormalExit && test.exitCode() == 0;
    out.listing = QString::fromUtf8(test.readAllStandardOutput() + test.readAllStandardError());
    QProcess names;
    // -Z1 prints only entry names, one per line.
    names.start(QStringLiteral("unzip"), {QStringLiteral("-Z1"), path});
    names.waitForFinished(20000);
    // SkipEmptyParts drops the empty piece after the final newline, so no entry with an empty name
    // is extracted.
    for (const QString &name : QString::fromUtf8(names.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts)) {
        QProcess one;
        // -p writes the entry's contents to stdout, which becomes the value stored under its name.
        one.start(QStringLiteral("unzip"), {QStringLiteral("-p"), path, name});
        one.waitForFinished(20000);
        out.files[name] = one.readAllStandardOutput();
    }
    return out;
}

} // namespace

// The log and crash-file downloads are real zip archives: unzip tests them
// and finds the device's texts inside.
TEST(SimCatalogueHandler, LogAndCrashFileArchivesAreZipArchives)
{
    // The test needs the unzip program on PATH and is skipped without it, rather than failing.
    if (QStandardPaths::findExecutable(QStringLiteral("unzip")).isEmpty())
        GTEST_SKIP() << "unzip is not installed";
    const struct {
        const char *name;
        Family family;
        int id;
        const char *url;
        const char *entry;
        QByteArray text;
    } cases[] = {
        {"video bar log", Family::Orbrin, 11, "system_log", "logs/system.log", "simulated system log of ARCH1\n"},
        {"camera log", Family::Vasko, 11, "system_log", "logs/system.log", "simulated system log of ARCH1\n"},
        {"video bar crash file", Family::Orbrin, 27, "coredump_log", "coredump/core.1", "simulated core dump\n"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        SimCatalogueRequestHandler handler(c.family);
        RecordingHost host(c.family, QStringLiteral("ARCH1"));
        const Exchange e = send(handler, host, c.id, QLatin1String(c.url), "GET");
        ASSERT_EQ(e.reply.statusCode, 200);
        ASSERT_TRUE(e.reply.body);
        // Checks that the body begins with the zip local-file-header signature before unzip runs.
        EXPECT_TRUE(e.reply.body->startsWith("PK\x03\x04"));
        const Unzipped unzipped = unzip(*e.reply.body);
        EXPECT_TRUE(unzipped.tested) << qPrintable(unzipped.listing);
        // The expected entry must appear exactly once among the listed names.
        ASSERT_EQ(unzipped.files.count(QLatin1String(c.entry)), 1u) << qPrintable(unzipped.listing);
        EXPECT_EQ(unzipped.files.at(QLatin1String(c.entry)), c.text);
    }
    // The CRC against its published check value.
    EXPECT_EQ(crc32("123456789"), 0xCBF43926u);
}

// Each device has addresses of its own on the wire and on Wi-Fi, the same
// in every reply; its clock runs on from the time it was set to; a joined
// video bar reports a signal strength.
TEST(SimCatalogueHandler, EachDeviceHasItsOwnIpAddresses)
{
    // Three Vasko and two Orbrin serials. All five addresses must differ from one another.
    const struct {
        Family family;
        const char *serial;
    } devices[] = {
        {Family::Vasko, "VS20240002.01"}, {Family::Vasko, "VS20240003.01"}, {Family::Vasko, "VS7.01"},
        {Family::Orbrin, "OR20240001"},   {Family::Orbrin, "OR20240002"},
    };
    QSet<QString> seen;
    for (const auto &d : devices) {
        SCOPED_TRACE(d.serial);
        SimCatalogueRequestHandler handler(d.family);
        RecordingHost host(d.family, QLatin1String(d.serial));
        QString address;
        // A Vasko has a wired address from the start: device_info and the network_status
        // IPV4setting must agree, within 10.x and behind gateway 10.0.0.1.
        if (d.family == Family::Vasko) {
            address = send(handler, host, 12, "device_info", "GET").body.value("main_ip_address").toString();
            const QJsonObject ipv4 = send(handler, host, 39, "network_status", "GET").body.value("IPV4setting").toObject();
            EXPECT_EQ(ipv4.value("main_ip_address").toString(), address);
            EXPECT_EQ(ipv4.value("gateway").toString(), QStringLiteral("10.0.0.1"));
            EXPECT_TRUE(address.startsWith(QLatin1String("10."))) << qPrintable(address);
        } else {
            ASSERT_EQ(send(handler, host, 8, "wifi", "PUT",
                           json({{"wifi_action", "connect"}, {"wifi_connect_param", QJsonObject{{"ssid", "Guest"}}}}))
                          .reply.statusCode,
                      200);
            address = send(handler, host, 12, "device_info", "GET").body.value("main_ip_address").toString();
            EXPECT_EQ(send(handler, host, 6, "wifi_status", "GET").body.value("main_ip_address").toString(), address);
        }
        EXPECT_FALSE(address.isEmpty());
        // The address must not end in .0, .255, or .1, which is the gateway checked above.
        EXPECT_FALSE(address.endsWith(QLatin1String(".1")) || address.endsWith(QLatin1String(".0"))
                     || address.endsWith(QLatin1String(".255")))
            << qPrintable(address);
        EXPECT_FALSE(seen.contains(address)) << qPrintable(address);
        seen.insert(address);
        SimCatalogueRequestHandler again(d.family);
        // Only the Vasko is checked on a fresh handler; a new Orbrin handler has not joined any
        // network.
        if (d.family == Family::Vasko) {
            EXPECT_EQ(send(again, host, 12, "device_info", "GET").body.value("main_ip_address").toString(), address);
        }
    }

    // A static address stays what the user set; back on DHCP the lease returns.
    SimCatalogueRequestHandler camera(Family::Vasko);
    RecordingHost host(Family::Vasko, QStringLiteral("VS20240002.01"));
    // The DHCP address for this serial, kept so it can be compared after returning to DHCP.
    const QString lease = send(camera, host, 12, "device_info", "GET").body.value("main_ip_address").toString();
    auto putIpv4 = [&](const QJsonObject &ipv4) {
        return send(camera, host, 40, "network", "PUT", json({{"network_mode", "Ethernet"}, {"IPV4setting", ipv4}}))
            .reply.statusCode;
    };
    // dhcp 0 sets a static address, which device_info then reports as given.
    ASSERT_EQ(putIpv4({{"dhcp", 0}, {"main_ip_address", "10.9.9.9"}, {"mask", "255.0.0.0"}, {"gateway", "10.0.0.1"}}), 200);
    EXPECT_EQ(send(camera, host, 12, "device_info", "GET").body.value("main_ip_address"), QJsonValue("10.9.9.9"));
    // dhcp 1 with no other fields must bring back the very lease read before the static address
    // was set.
    ASSERT_EQ(putIpv4({{"dhcp", 1}}), 200);
    EXPECT_EQ(send(camera, host, 12, "device_info", "GET").body.value("main_ip_address").toString(), lease);
}

// Device time follows an injected clock from the moment time_sync set it, for both families.
TEST(SimCatalogueHandler, DeviceTimeRunsOnFromWhenItWasSet)
{
    for (Family family : {Family::Vasko, Family::Orbrin}) {
        SCOPED_TRACE(int(family));
        // The fake clock in milliseconds. The lambda captures now by reference, so changing it
        // moves the handler's clock.
        qint64 now = 1'000'000;
        SimCatalogueRequestHandler handler(family);
        handler.setClock([&now] { return now; });
        RecordingHost host(family);
        // device_info carries no device_time until time_sync has been received.
        EXPECT_FALSE(send(handler, host, 12, "device_info", "GET").body.contains("device_time"));
        const qint64 set = QDateTime(QDate(2024, 3, 1), QTime(9, 30, 0), Qt::UTC).toMSecsSinceEpoch();
        // The time is sent in milliseconds since the epoch, in UTC.
        ASSERT_EQ(send(handler, host, 29, "time_sync", "PUT", json({{"time", set}, {"timezone", "CET"}})).reply.statusCode,
                  200);
        const struct {
            qint64 elapsedMs;
            const char *shown;
        } readings[] = {{0, "2024-03-01T09:30:00Z"}, {999, "2024-03-01T09:30:00Z"}, {65'000, "2024-03-01T09:31:05Z"},
                        {3'600'000 * 25, "2024-03-02T10:30:00Z"}};
        // The clock has not moved since the PUT, so setAt is 1 000 000.
        const qint64 setAt = now;
        for (const auto &r : readings) {
            now = setAt + r.elapsedMs;
            EXPECT_EQ(send(handler, host, 12, "device_info", "GET").body.value("device_time"), QJsonValue(r.shown))
                << r.elapsedMs;
        }
    }
}

TEST(SimCatalogueHandler, AJoinedVideoBarReportsASignalStrength)
{
    SimOrbrinRequestHandler handler;
    RecordingHost host(Family::Orbrin);
    auto strength = [&] {
        // device_info gives the strength as text; toInt turns a missing or non-numeric value into
        // 0.
        return send(handler, host, 12, "device_info", "GET").body.value("wifi_signal_strength").toString().toInt();
    };
    EXPECT_EQ(strength(), 0);
    ASSERT_EQ(send(handler, host, 8, "wifi", "PUT",
                   json({{"wifi_action", "connect"}, {"wifi_connect_param", QJsonObject{{"ssid", "Meeting Room"}}}}))
                  .reply.statusCode,
              200);
    // A percentage, as the status page reads it, and the one the Wi-Fi page shows.
    EXPECT_GE(strength(), 31);
    EXPECT_LE(strength(), 100);
    // wifi_status gives the same value as a JSON number inside wifi_connection_info.
    EXPECT_EQ(send(handler, host, 6, "wifi_status", "GET")
                  .body.value("wifi_connection_info").toObject().value("signalStrength").toInt(),
              strength());
    // Turning Wi-Fi off brings the strength back to 0.
    ASSERT_EQ(send(handler, host, 5, "wifi", "PUT", json({{"wifi_action", "disable"}})).reply.statusCode, 200);
    EXPECT_EQ(strength(), 0);
}

// The exported configuration names the device as every other reply does.
TEST(SimCatalogueHandler, ConfigurationFileCarriesTheDevicesName)
{
    for (Family family : {Family::Orbrin, Family::Vasko}) {
        SCOPED_TRACE(int(family));
        SimCatalogueRequestHandler handler(family);
        RecordingHost host(family);
        // The name is set on the host itself. The exported file and the general GET must both show
        // the host's name.
        host.name = QStringLiteral("Halvex");
        const Exchange e = send(handler, host, 9, "config_file", "GET");
        ASSERT_TRUE(e.reply.body);
        // The configuration file is matched as text; it must contain the name inside a device_name
        // element.
        EXPECT_TRUE(e.reply.body->contains("<device_name>Halvex</device_name>")) << e.reply.body->constData();
        EXPECT_EQ(send(handler, host, 1, "general", "GET").body.value("device_name"), QJsonValue("Halvex"));
    }
}
