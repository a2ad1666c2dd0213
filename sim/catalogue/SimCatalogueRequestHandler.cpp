/*
 * Answers the HID request messages of a simulated Orbrin or Vasko device from an in-memory copy of
 * its settings. handleRequest reads url, type and msg_id from the head and finds the route whose
 * id, url, direction and family match. It parses a JSON body or takes a file body, applies any
 * queued request failure, then calls the route's member with m_mutex held, so the get and put
 * members read and write state without locking. Work that must follow the reply, such as input
 * reports or a re-enumeration, goes through afterReply. The audio recording keeps its own lock,
 * because its late reply outlives the call.
 */
#include "SimCatalogueRequestHandler.h"

#include "sim/SimDevice.h"
#include "sim/SimFamily.h"
#include "sim/catalogue/SimDeviceFiles.h"
#include "sim/SimZip.h"
#include "sim/dfu/SimDfuHandler.h"
#include "sim/uvc/SimUvcControlHandler.h"
#include <QRegularExpression>

#include <QCryptographicHash>
#include <QDateTime>
#include <QJsonDocument>
#include <QBuffer>
#include <QSslCertificate>
#include <QSslKey>
#include <QStringDecoder>

#include <algorithm>
#include <initializer_list>
#include <utility>

namespace sim {

namespace {

// These are a route's family bits: findRoute maps Orbrin to O and Vasko to V, and a route lists
// the families that answer it.
constexpr int O = 1;
constexpr int V = 2;

// The kinds that need can demand. Number means any JSON number, whether integral or not.
enum class Kind { Bool, Text, Number, Object };

const char *kindName(Kind kind)
{
    switch (kind) {
    case Kind::Bool: return "boolean";
    case Kind::Text: return "text";
    case Kind::Number: return "number";
    case Kind::Object: return "object";
    }
    return "value";
}

bool hasKind(const QJsonValue &value, Kind kind)
{
    switch (kind) {
    case Kind::Bool: return value.isBool();
    case Kind::Text: return value.isString();
    case Kind::Number: return value.isDouble();
    case Kind::Object: return value.isObject();
    }
    return false;
}

// A reply without a body whose head carries this status. ok() leaves status and text at the
// SimReply defaults.
SimReply status(int code, const QString &text)
{
    SimReply reply;
    reply.statusCode = code;
    reply.statusString = text;
    return reply;
}

SimReply ok()
{
    return SimReply();
}

// Bytes inside a JSON string as a device writes them: quotes, backslashes
// and control characters escaped, every other byte as it is (so bytes that
// are not UTF-8 stay so).
QByteArray jsonStringBytes(const QByteArray &bytes)
{
    QByteArray out;
    out.reserve(bytes.size());
    for (const char c : bytes) {
        const auto u = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\')
            out += '\\' + QByteArray(1, c);
        else if (u < 0x20)
            out += QByteArray("\\u00") + QByteArray::number(u, 16).rightJustified(2, '0');
        else
            out += c;
    }
    return out;
}

// A compact JSON body with bodyType left at 0, which is the only kind of body in which
// handleRequest swaps raw-setting markers.
SimReply json(const QJsonObject &object)
{
    SimReply reply;
    reply.body = QJsonDocument(object).toJson(QJsonDocument::Compact);
    return reply;
}

// bodyType 1 marks the body as file bytes, so handleRequest leaves any marker text in it alone.
SimReply raw(const QByteArray &bytes)
{
    SimReply reply;
    reply.body = bytes;
    reply.bodyType = 1;
    return reply;
}

SimReply unknownRequest()
{
    return status(400, QStringLiteral("unknown request"));
}

// The keys a body needs, with their kinds; the first one missing or of
// another kind gives the 400 answer.
std::optional<SimReply> need(const QJsonObject &body, std::initializer_list<std::pair<const char *, Kind>> keys)
{
    // Keys are checked in the order given, so when two keys are faulty only the first is named. A
    // null value counts as missing, not as the wrong kind.
    for (const auto &[key, kind] : keys) {
        const QJsonValue value = body.value(QLatin1String(key));
        if (value.isUndefined() || value.isNull())
            return status(400, QStringLiteral("missing key: %1").arg(QLatin1String(key)));
        if (!hasKind(value, kind))
            return status(400, QStringLiteral("bad value: %1 (%2 expected)")
                                   .arg(QLatin1String(key), QLatin1String(kindName(kind))));
    }
    return std::nullopt;
}

SimReply badValue(const char *key)
{
    return status(400, QStringLiteral("bad value: %1").arg(QLatin1String(key)));
}

// A flag sent as "1"/"0" text.
std::optional<bool> digitFlag(const QJsonValue &value)
{
    // Only the JSON strings "1" and "0" count. The number 1 and the boolean true give no flag.
    if (value == QJsonValue(QStringLiteral("1")))
        return true;
    if (value == QJsonValue(QStringLiteral("0")))
        return false;
    return std::nullopt;
}

// A number the join or address dictionaries give as number, flag or text.
qint64 looseInteger(const QJsonValue &value)
{
    // Text that is not a number reads as 0, so "abc" means DHCP off.
    if (value.isBool())
        return value.toBool() ? 1 : 0;
    if (value.isDouble())
        return value.toInteger();
    return value.toString().toLongLong();
}

// Each row holds a bssid, an encryption type, an ssid and a signal strength as text; getWifiList
// turns the last into an integer.
const char *const kAvailable[][4] = {
    {"02:1d:5c:10:00:01", "WPA2-PSK", "Meeting Room", "-42"},
    {"02:1d:5c:10:00:02", "WPA2-EAP", "Corporate", "-61"},
    {"02:1d:5c:10:00:03", "None", "Guest", "-77"},
    // The same network on its second band, an open network as the device
    // marks it, a non-ASCII name, and a type no join window knows.
    {"02:1d:5c:10:00:04", "WPA2-PSK", "Meeting Room", "-58"},
    {"02:1d:5c:10:00:05", "[ESS]", "Lobby", "-66"},
    {"02:1d:5c:10:00:06", "WPA2-PSK", "Café Zürich ☕", "-70"},
    {"02:1d:5c:10:00:07", "WPA3-SAE", "Studio", "-72"},
};

// The first row with this ssid wins, so a network listed on two bands gets its first bssid. An
// unlisted ssid gets the fixed fallback.
QString bssidOf(const QString &ssid)
{
    for (const auto &network : kAvailable) {
        if (ssid == QLatin1String(network[2]))
            return QLatin1String(network[0]);
    }
    return QStringLiteral("02:1d:5c:10:00:ff");
}

// SHA-1 of the serial's UTF-8 bytes. Bytes 0 to 2 feed the MAC address, bytes 3 to 5 the wired
// address, and byte 6 the Wi-Fi address.
QByteArray serialDigest(const QString &serial)
{
    return QCryptographicHash::hash(serial.toUtf8(), QCryptographicHash::Sha1);
}

// Each simulated device has an address of its own, made from its serial
// number: locally administered, so it never stands for a real adapter.
QString macAddressOf(const QString &serial)
{
    const QByteArray digest = serialDigest(serial);
    return QStringLiteral("02:1d:5c:%1:%2:%3")
        .arg(uint8_t(digest[0]), 2, 16, QLatin1Char('0'))
        .arg(uint8_t(digest[1]), 2, 16, QLatin1Char('0'))
        .arg(uint8_t(digest[2]), 2, 16, QLatin1Char('0'));
}


// Certificate upload urls and detail urls, and the type each names.
const char *const kCertificateTypes[][3] = {
    {"wifi_ca_cert", "wifi_server_detail", "wifiCaCert"},
    {"wifi_client_cert", "wifi_client_detail", "wifiClientCert"},
    {"provision_server_ca", "provision_server_detail", "provisionServerCa"},
    {"provision_pem", "provision_client_detail", "provisionClient"},
};

// Column 0 matches an upload url and column 1 a detail url. The answer is always column 2, the
// type, or empty when no row matches. Example: wifi_client_detail in column 1 gives
// wifiClientCert.
QString typeOfUrl(const QString &url, int column)
{
    for (const auto &row : kCertificateTypes) {
        if (url == QLatin1String(row[column]))
            return QLatin1String(row[2]);
    }
    return {};
}

// Matches only the type column, since ca_delete names a certificate by type.
bool isKnownType(const QString &type)
{
    for (const auto &row : kCertificateTypes) {
        if (type == QLatin1String(row[2]))
            return true;
    }
    return false;
}

} // namespace

SimCatalogueRequestHandler::SimCatalogueRequestHandler(Family family) : m_family(family)
{
    resetToFactory();
}

// Sets every setting a factory reset restores. It leaves alone m_needsOob, the Wi-Fi join outcome,
// queued request failures, device-info overrides and the remote control's version and
// reachability; this is why putOps sets m_needsOob itself.
void SimCatalogueRequestHandler::resetToFactory()
{
    const bool orbrin = m_family == Family::Orbrin;
    m_general = QJsonObject{
        {"device_name", orbrin ? "Zentaro Halvex" : "Skarnfel Tolm USB"},
        {"country_region", "United States"},
        {"ntp_server", "pool.ntp.org"},
        {"ntp_mode", "auto"},
    };
    if (orbrin)
        m_general.insert(QStringLiteral("camera_vivid_mode"), QStringLiteral("false"));
    m_bluetooth = QJsonObject{{"enable", true}, {"ble_enable", true}, {"autopair_enable", false}};
    m_remotePaired = false;
    m_wifiEnabled = true;
    m_wifiAutoConnect = true;
    m_connectedSsid.clear();
    m_savedSsids.clear();
    m_lastJoin = {};
    m_autoTracking = QJsonObject{{"group_framing", true}, {"talker_tracking", false},
                                 {"tracking_speed", "Normal"}, {"framing_size", "Medium"}};
    m_adminPassword.clear();
    m_simplePassword = false;
    // acoustic_beam is held as text for both families: a beam width on Orbrin, true or false on
    // Vasko. getAudio turns it into a boolean where the reply needs one.
    m_audio = QJsonObject{{"noise_blocker", true}, {"acoustic_beam", orbrin ? "120" : "true"},
                          {"stereo", false}, {"bass", true}};
    m_provision = QJsonObject{{"provision_server_url", ""}, {"provision_mode", "Disable"},
                              {"provision_username", ""}, {"provision_server_type", ""}};
    m_provisionPassword.clear();
    m_osd = true;
    m_deviceTime = 0;
    m_timezone.clear();
    m_cameraExtension = QJsonObject{{"participant_count", false}, {"skin_enhancement", false},
                                    {"wide_dynamic_range", false}};
    m_networkMode = QStringLiteral("Ethernet");
    // With DHCP the address is the device's lease (ipv4Of).
    m_ipv4 = QJsonObject{{"dns_domain", ""}, {"dns1", "10.0.0.1"}, {"dns2", ""},
                         {"gateway", "10.0.0.1"}, {"main_ip_address", ""},
                         {"mask", "255.0.0.0"}, {"dhcp", 1}};
    m_security8021x.reset();
    m_vaskoWifi.reset();
    m_miscellaneous = QJsonObject{{"power_injector", false}, {"compatible_mode", false},
                                  {"microphone_enable", true}};
    m_certificates.clear();
    m_pendingP12.reset();
    m_certificatePassword.clear();
    m_serverValidation = false;
    m_csrParams = {};
    m_signingRequest.reset();
    m_conversationView = false;
    m_lectureMode = false;
    m_trackingFrame = 2;
    m_smoothTransition = false;
    // A fresh archive, so a coredump removed with setCoredump(nullopt) comes back after a reset.
    m_coredump = coredumpArchive();
    {
        std::lock_guard<std::mutex> guard(m_recording->lock);
        m_recording->running = false;
        ++m_recording->ticket;
    }
    // Five empty slots, indexes 0 to 4, which cover either family's range in putPreset.
    m_presetPositions = QList<std::optional<PresetPosition>>(5);
}

void SimCatalogueRequestHandler::setNeedsOob(bool needsOob)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_needsOob = needsOob;
}

bool SimCatalogueRequestHandler::needsOob() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_needsOob;
}

void SimCatalogueRequestHandler::setAdminPassword(const QString &password)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_adminPassword = password;
}

void SimCatalogueRequestHandler::setWifiJoin(WifiJoin outcome)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_wifiJoin = outcome;
}

void SimCatalogueRequestHandler::setWifiStatusOctets(std::optional<QJsonObject> octets)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_wifiStatusOctets = std::move(octets);
}

bool SimCatalogueRequestHandler::wifiEnabled() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_wifiEnabled;
}

QString SimCatalogueRequestHandler::networkMode() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_networkMode;
}

bool SimCatalogueRequestHandler::wifiAutoConnect() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_wifiAutoConnect;
}

QString SimCatalogueRequestHandler::connectedSsid() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_connectedSsid;
}

QStringList SimCatalogueRequestHandler::savedSsids() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_savedSsids;
}

void SimCatalogueRequestHandler::setSavedSsids(const QStringList &ssids)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_savedSsids = ssids;
}

// Takes no lock, because the route members call it with m_mutex held. While set-up is pending and
// no password has been set, the factory password is accepted in place of an empty one.
QString SimCatalogueRequestHandler::currentAdminPassword() const
{
    if (m_adminPassword.isEmpty() && m_needsOob)
        return QStringLiteral("admin");
    return m_adminPassword;
}

void SimCatalogueRequestHandler::setOobDoneOnPasswordChange(bool done)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_oobDoneOnPasswordChange = done;
}

QJsonObject SimCatalogueRequestHandler::provisionSettings() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_provision;
}

void SimCatalogueRequestHandler::setProvisionSettings(const QJsonObject &settings)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_provision = settings;
}

QString SimCatalogueRequestHandler::provisionPassword() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_provisionPassword;
}

QString SimCatalogueRequestHandler::adminPassword() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_adminPassword;
}

QList<SimCatalogueRequestHandler::Certificate> SimCatalogueRequestHandler::certificates() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_certificates;
}

void SimCatalogueRequestHandler::setCertificates(const QList<Certificate> &certificates)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_certificates = certificates;
}

bool SimCatalogueRequestHandler::serverValidation() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_serverValidation;
}

bool SimCatalogueRequestHandler::conversationView() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_conversationView;
}

void SimCatalogueRequestHandler::setConversationView(bool on)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_conversationView = on;
}

bool SimCatalogueRequestHandler::lectureMode() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_lectureMode;
}

void SimCatalogueRequestHandler::setLectureMode(bool on)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_lectureMode = on;
}

// Queued failures answer before any route member runs; handleRequest decides which failure answers
// and how its count runs down.
void SimCatalogueRequestHandler::failRequest(const QString &url, bool get, int statusCode,
                                             const QString &statusText)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_requestFailures.append(RequestFailure{url, get, statusCode, statusText});
}

void SimCatalogueRequestHandler::failRequestTimes(const QString &url, bool get, int statusCode,
                                                  const QString &statusText, int times)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // A count that is not positive adds nothing.
    if (times > 0)
        m_requestFailures.append(RequestFailure{url, get, statusCode, statusText, times});
}

void SimCatalogueRequestHandler::clearRequestFailures()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_requestFailures.clear();
}

// The order matters: settingsGroup indexes its pointer array by this list for the first seven
// names. The two ethernet names are answered before that lookup.
QStringList SimCatalogueRequestHandler::settingGroups()
{
    return {QStringLiteral("general"),   QStringLiteral("bluetooth"),     QStringLiteral("audio"),
            QStringLiteral("tracking"),  QStringLiteral("provision"),     QStringLiteral("miscellaneous"),
            QStringLiteral("camera-extension"), QStringLiteral("ethernet-802.1x"), QStringLiteral("ethernet-ipv4")};
}

// The caller holds m_mutex. Returns a pointer into the handler's state, or null for an unknown
// group. The 802.1X group is created empty on first use, so setSetting brings it into being.
QJsonObject *SimCatalogueRequestHandler::settingsGroup(const QString &group)
{
    // The wired port's 802.1X settings exist once set.
    if (group == QLatin1String("ethernet-802.1x")) {
        if (!m_security8021x)
            m_security8021x.emplace();
        return &*m_security8021x;
    }
    // The wired port's addressing (with DHCP the reply's address is the
    // lease, whatever main_ip_address holds).
    if (group == QLatin1String("ethernet-ipv4"))
        return &m_ipv4;
    QJsonObject *const groups[] = {&m_general,  &m_bluetooth,    &m_audio,          &m_autoTracking,
                                   &m_provision, &m_miscellaneous, &m_cameraExtension};
    // Indexes 7 and 8 never reach the array, because both ethernet names have already returned
    // above.
    const qsizetype index = settingGroups().indexOf(group);
    return index < 0 ? nullptr : groups[index];
}

bool SimCatalogueRequestHandler::setSetting(const QString &group, const QString &key, const QJsonValue &value)
{
    std::lock_guard lock(m_mutex);
    QJsonObject *settings = settingsGroup(group);
    if (!settings)
        return false;
    // An undefined value removes the key; any other value, null included, is stored as given.
    if (value.isUndefined())
        settings->remove(key);
    else
        settings->insert(key, value);
    return true;
}

// Bytes that decode as UTF-8 are stored as text. Otherwise a marker string goes into the group,
// and handleRequest writes the bytes back in its place in each JSON reply.
bool SimCatalogueRequestHandler::setSettingBytes(const QString &group, const QString &key, const QByteArray &bytes)
{
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8.decode(bytes);
    // Returns before this method locks, because setSetting takes m_mutex itself.
    if (!utf8.hasError())
        return setSetting(group, key, text);
    std::lock_guard lock(m_mutex);
    QJsonObject *settings = settingsGroup(group);
    if (!settings)
        return false;
    // Markers are numbered by how many raw settings are held: the first is sim-raw-setting-0, the
    // second sim-raw-setting-1.
    const QString marker = QStringLiteral("sim-raw-setting-%1").arg(m_rawSettings.size());
    m_rawSettings.insert(marker, bytes);
    settings->insert(key, marker);
    return true;
}

std::optional<QJsonObject> SimCatalogueRequestHandler::settingsOf(const QString &group) const
{
    std::lock_guard lock(m_mutex);
    // Reads without creating the group: an unset 802.1X group reads as an empty object, whereas
    // setSetting would create it.
    if (group == QLatin1String("ethernet-802.1x"))
        return m_security8021x.value_or(QJsonObject());
    // The const_cast only reaches the shared lookup, which changes nothing for the groups that get
    // here.
    const QJsonObject *settings = const_cast<SimCatalogueRequestHandler *>(this)->settingsGroup(group);
    if (!settings)
        return std::nullopt;
    return *settings;
}

void SimCatalogueRequestHandler::setCoredump(std::optional<QByteArray> coredump)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_coredump = std::move(coredump);
}

// The host is held by a raw pointer, so the task relies on the host still living when it runs. It
// runs once the host has read this reply and delayMs has passed.
void SimCatalogueRequestHandler::afterReply(SimDeviceHost &host, std::function<void(SimDeviceHost &)> task,
                                            int delayMs)
{
    SimDeviceHost *device = &host;
    host.runAfterReply(delayMs, [device, task = std::move(task)]() { task(*device); });
}

const std::vector<SimCatalogueRequestHandler::Route> &SimCatalogueRequestHandler::routes()
{
    using H = SimCatalogueRequestHandler;
    // Each row is message id, url, GET or not, JSON body or not, families, member. One url can
    // appear under several ids and one id under several urls; findRoute takes the first row that
    // matches, so row order decides. A PUT row whose JSON flag is false takes a raw file.
    static const std::vector<Route> table = {
        {1, "general", true, false, O | V, &H::getGeneral},
        {2, "general", false, true, O | V, &H::putGeneral},
        {3, "bluetooth", true, false, O | V, &H::getBluetooth},
        {4, "bluetooth", false, true, O | V, &H::putBluetooth},
        {5, "wifi", false, true, O, &H::putWifi},
        {6, "wifi_status", true, false, O, &H::getWifiStatus},
        {7, "wifi_available_ssid", true, false, O | V, &H::getWifiList},
        {8, "wifi", false, true, O | V, &H::putWifi},
        {8, "network", false, true, V, &H::putNetwork},
        {9, "config_file", true, false, O | V, &H::getConfigFile},
        {10, "config_file", false, false, O | V, &H::putConfigFile},
        {11, "system_log", true, false, O | V, &H::getSystemLog},
        {12, "device_info", true, false, O | V, &H::getDeviceInfo},
        {13, "wifi_saved_ssid", true, false, O | V, &H::getWifiSaved},
        {14, "bluetooth_pair", false, true, O | V, &H::putBluetoothPair},
        {15, "preset_", false, true, O | V, &H::putPreset},
        {16, "auto_tracking", false, true, O | V, &H::putAutoTracking},
        {17, "login", false, true, O | V, &H::putLogin},
        {17, "admin", false, true, O | V, &H::putAdmin},
        {18, "ops", false, true, O | V, &H::putOps},
        {19, "audio", false, true, O | V, &H::putAudio},
        {20, "audio", true, false, O | V, &H::getAudio},
        {21, "audio_diagnostic_record_start", true, false, O | V, &H::getAudioDiagnostic},
        {21, "audio_diagnostic_record_stop", true, false, O | V, &H::getAudioDiagnostic},
        {22, "provision_server", true, false, O | V, &H::getProvision},
        {23, "osd", true, false, O | V, &H::getOsd},
        {24, "osd", false, true, O | V, &H::putOsd},
        {25, "if_need_oob", true, false, O | V, &H::getOob},
        {26, "cancel", true, false, O | V, &H::getCancel},
        {27, "coredump_log", true, false, O, &H::getCoredump},
        {29, "time_sync", false, true, O | V, &H::putTimeSync},
        {30, "simple_password", false, true, O | V, &H::putSimplePassword},
        {31, "simple_password", true, false, O | V, &H::getSimplePassword},
        {32, "enable_password", true, false, O | V, &H::getPasswordEnable},
        {33, "remote_control_upgrade", false, false, O, &H::putRemoteControlUpgrade},
        {34, "provision_server", false, true, O | V, &H::putProvision},
        {35, "auto_tracking", true, false, O | V, &H::getAutoTracking},
        {36, "camera_extension_feature", true, false, V, &H::getCameraExtension},
        {37, "camera_extension_feature", false, true, V, &H::putCameraExtension},
        {38, "network", false, true, V, &H::putNetwork},
        {39, "network_status", true, false, O | V, &H::getNetworkStatus},
        {40, "network", false, true, O | V, &H::putNetwork},
        {41, "Miscellaneous", true, false, V, &H::getMiscellaneous},
        {42, "Miscellaneous", false, true, V, &H::putMiscellaneous},
        {44, "csr_info_provision", false, true, O | V, &H::putCsrInfo},
        {45, "csr_file_provision", true, false, O | V, &H::getCsrFile},
        {46, "wifi_ca_cert", false, false, O | V, &H::putCertificate},
        {46, "wifi_client_cert", false, false, O | V, &H::putCertificate},
        {46, "provision_server_ca", false, false, O | V, &H::putCertificate},
        {46, "provision_pem", false, false, O | V, &H::putCertificate},
        {47, "ca_delete", false, true, O | V, &H::putCaDelete},
        {48, "cert_info", true, false, O | V, &H::getCertInfo},
        {49, "wifi_server_detail", true, false, O | V, &H::getCertDetail},
        {49, "wifi_client_detail", true, false, O | V, &H::getCertDetail},
        {49, "provision_server_detail", true, false, O | V, &H::getCertDetail},
        {49, "provision_client_detail", true, false, O | V, &H::getCertDetail},
        {50, "wifi_client_cert_password", false, true, O | V, &H::putCertPassword},
        {51, "server_ca_validation", false, true, O | V, &H::putServerValidation},
        {52, "conversation_view", true, false, O, &H::getConversation},
        {53, "conversation_view", false, true, O, &H::putConversation},
        {54, "maximum_zoom_level", true, false, O | V, &H::getTrackingFrame},
        {55, "maximum_zoom_level", false, true, O | V, &H::putTrackingFrame},
        {56, "smooth_transition", true, false, O | V, &H::getSmoothTracking},
        {57, "smooth_transition", false, true, O | V, &H::putSmoothTracking},
        {59, "Miscellaneous", false, true, V, &H::putMiscellaneous},
        {60, "audio", true, false, V, &H::getAudioStereo},
        {61, "audio", false, true, V, &H::putAudio},
        {62, "server_ca_validation", true, false, V, &H::getServerValidation},
        {63, "lecture_mode", true, false, O, &H::getLecture},
        {64, "lecture_mode", false, true, O, &H::putLecture},
        {65, "provision_server", false, true, V, &H::putProvision},
        {66, "wifi", false, true, O, &H::putWifi},
    };
    return table;
}

const SimCatalogueRequestHandler::Route *SimCatalogueRequestHandler::findRoute(const QString &url, bool get,
                                                                               int msgId) const
{
    // Any other family maps to 0 and matches no row.
    const int family = m_family == Family::Orbrin ? O : m_family == Family::Vasko ? V : 0;
    for (const Route &route : routes()) {
        const QLatin1String routeUrl(route.url);
        // Only message 15 matches by prefix, so preset_1 and preset_4 both reach putPreset, which
        // parses the number.
        const bool urlMatches = route.msgId == 15 ? url.startsWith(routeUrl) : url == routeUrl;
        if (urlMatches && route.get == get && route.msgId == msgId && (route.families & family))
            return &route;
    }
    return nullptr;
}

SimReply SimCatalogueRequestHandler::handleRequest(SimDeviceHost &host, const QJsonObject &head,
                                                   const QByteArray &body, int dataType)
{
    const QString url = head.value(QStringLiteral("url")).toString();
    const QString type = head.value(QStringLiteral("type")).toString();
    bool idOk = false;
    // msg_id must be text. A JSON number converts to an empty string, fails toInt and makes the
    // request unknown. Example: "17" gives 17.
    const int msgId = head.value(QStringLiteral("msg_id")).toString().toInt(&idOk);
    if (!idOk || (type != QLatin1String("GET") && type != QLatin1String("PUT")))
        return unknownRequest();
    const Route *route = findRoute(url, type == QLatin1String("GET"), msgId);
    if (!route)
        return unknownRequest();

    Request request{host, url, msgId, {}, {}};
    // A JSON route needs dataType 0 and a body that parses to an object. A raw PUT needs a
    // non-empty file, and a raw GET ignores its body.
    if (route->json) {
        QJsonParseError error{};
        const QJsonDocument document = QJsonDocument::fromJson(body, &error);
        if (dataType != 0 || error.error != QJsonParseError::NoError || !document.isObject())
            return status(400, QStringLiteral("body is not a JSON object"));
        request.body = document.object();
    } else if (!route->get) {
        if (body.isEmpty())
            return status(400, QStringLiteral("empty file"));
        request.file = body;
    }

    // Held to the end, because the route members and currentAdminPassword touch the state without
    // locking.
    std::lock_guard<std::mutex> lock(m_mutex);
    // The first queued failure for this url and direction answers in place of the route, whatever
    // the message id. One with a positive count is removed when the count reaches zero; any other
    // stays until cleared. Example: a count of 2 fails two requests, and the third reaches the
    // route.
    for (auto it = m_requestFailures.begin(); it != m_requestFailures.end(); ++it) {
        if (it->url != url || it->get != route->get)
            continue;
        const SimReply failed = status(it->statusCode, it->statusText);
        if (it->timesLeft > 0 && --it->timesLeft == 0)
            m_requestFailures.erase(it);
        return failed;
    }
    SimReply reply = (this->*(route->answer))(request);
    // Each marker, quotes included, is replaced by its stored bytes escaped as a JSON string. File
    // bodies are left untouched.
    if (reply.body && reply.bodyType == 0 && !m_rawSettings.isEmpty()) {
        for (auto it = m_rawSettings.cbegin(); it != m_rawSettings.cend(); ++it)
            reply.body->replace('"' + it.key().toLatin1() + '"', '"' + jsonStringBytes(it.value()) + '"');
    }
    return reply;
}

// --- general, Bluetooth ---

SimReply SimCatalogueRequestHandler::getGeneral(Request &request)
{
    // A name set on the host through setDeviceName wins over the stored one.
    QJsonObject general = m_general;
    const QString hostName = request.host.deviceName();
    if (!hostName.isEmpty())
        general.insert(QStringLiteral("device_name"), hostName);
    return json(general);
}

SimReply SimCatalogueRequestHandler::putGeneral(Request &request)
{
    const QJsonObject &b = request.body;
    // All four keys must be text before anything else is checked or stored.
    if (auto bad = need(b, {{"device_name", Kind::Text}, {"country_region", Kind::Text},
                            {"ntp_server", Kind::Text}, {"ntp_mode", Kind::Text}}))
        return *bad;
    const QString name = b.value(QStringLiteral("device_name")).toString();
    // The name is checked before any change, so a refused name leaves every setting as it was.
    if (!deviceNameAccepted(name))
        return status(400, QStringLiteral("invalid device name"));
    const QJsonValue vivid = b.value(QStringLiteral("camera_vivid_mode"));
    if (!vivid.isUndefined()) {
        // Only the strings true and false are taken. A Vasko device checks the value but does not
        // keep it.
        if (vivid != QJsonValue(QStringLiteral("true")) && vivid != QJsonValue(QStringLiteral("false")))
            return badValue("camera_vivid_mode");
        if (m_family == Family::Orbrin)
            m_general.insert(QStringLiteral("camera_vivid_mode"), vivid);
    }
    for (const char *key : {"device_name", "country_region", "ntp_server", "ntp_mode"})
        m_general.insert(QLatin1String(key), b.value(QLatin1String(key)));
    // From now on, getGeneral, getBluetooth and getDeviceInfo report this name through the host.
    request.host.setDeviceName(name);
    // An imported file is handed out until the settings change.
    return ok();
}

bool SimCatalogueRequestHandler::deviceNameAccepted(const QString &name) const
{
    // A name that is blank after trimming is refused for both families. The pattern below applies
    // only to Vasko devices.
    if (name.trimmed().isEmpty())
        return false;
    // The camera keeps to its naming rules: 1 to 63 letters, digits, spaces
    // and hyphens, starting with a letter or digit, not ending in a space or
    // hyphen. The video bar takes any name that is not blank.
    static const QRegularExpression vaskoName(QStringLiteral("^[A-Za-z0-9]([A-Za-z0-9 -]{0,61}[A-Za-z0-9])?$"));
    return m_family != Family::Vasko || vaskoName.match(name).hasMatch();
}

SimReply SimCatalogueRequestHandler::getBluetooth(Request &request)
{
    QJsonObject bluetooth = m_bluetooth;
    const QString hostName = request.host.deviceName();
    bluetooth.insert(QStringLiteral("device_name"),
                     hostName.isEmpty() ? m_general.value(QStringLiteral("device_name")) : QJsonValue(hostName));
    return json(bluetooth);
}

SimReply SimCatalogueRequestHandler::putBluetooth(Request &request)
{
    if (auto bad = need(request.body, {{"enable", Kind::Bool}, {"ble_enable", Kind::Bool},
                                       {"autopair_enable", Kind::Bool}}))
        return *bad;
    for (const char *key : {"enable", "ble_enable", "autopair_enable"})
        m_bluetooth.insert(QLatin1String(key), request.body.value(QLatin1String(key)));
    return ok();
}

SimReply SimCatalogueRequestHandler::putBluetoothPair(Request &request)
{
    if (auto bad = need(request.body, {{"action", Kind::Text}}))
        return *bad;
    // Only the action pair is taken. m_remotePaired goes back to false only through a factory
    // reset or setRemotePaired.
    if (request.body.value(QStringLiteral("action")) != QJsonValue(QStringLiteral("pair")))
        return badValue("action");
    m_remotePaired = true;
    // Input report 3,3 goes out once the host has read this reply.
    afterReply(request.host, [](SimDeviceHost &host) { host.raiseInputReport(3, 3); });
    return ok();
}

// --- Wi-Fi and network ---

QJsonObject SimCatalogueRequestHandler::wifiConnect(Request &request, const QJsonObject &params)
{
    // Shared by putWifi's joins and the Vasko join in putNetwork; both callers have already
    // checked that ssid is text.
    const QString ssid = params.value(QStringLiteral("ssid")).toString();
    m_connectedSsid = ssid;
    // An ssid joined again is not saved twice.
    if (!m_savedSsids.contains(ssid))
        m_savedSsids.append(ssid);
    m_lastJoin = params;
    // Connecting first; connected a little later, as a real join takes.
    afterReply(request.host, [](SimDeviceHost &host) { host.raiseInputReport(2, 2); });
    // Report 2,2 follows the reply at once and 2,0 follows after kJoinDelayMs. putWifi's failing
    // join sends 2,1 at this point instead.
    afterReply(request.host, [](SimDeviceHost &host) { host.raiseInputReport(2, 0); }, kJoinDelayMs);
    return params;
}

SimReply SimCatalogueRequestHandler::putWifi(Request &request)
{
    const QJsonObject &b = request.body;
    if (auto bad = need(b, {{"wifi_action", Kind::Text}}))
        return *bad;
    const QString action = b.value(QStringLiteral("wifi_action")).toString();
    // Message 5 carries only enable and disable, and no other id may carry them. A mismatch either
    // way is a bad wifi_action.
    const bool toggles = action == QLatin1String("enable") || action == QLatin1String("disable");
    if ((request.msgId == 5) != toggles)
        return badValue("wifi_action");
    if (toggles) {
        m_wifiEnabled = action == QLatin1String("enable");
        // Disabling drops the current connection but keeps the saved list.
        if (!m_wifiEnabled)
            m_connectedSsid.clear();
        const uint16_t code = m_wifiEnabled ? 4 : 5;
        afterReply(request.host, [code](SimDeviceHost &host) { host.raiseInputReport(2, code); });
        return ok();
    }
    if (auto bad = need(b, {{"wifi_connect_param", Kind::Object}}))
        return *bad;
    const QJsonObject params = b.value(QStringLiteral("wifi_connect_param")).toObject();
    // The automatic-connection switch sends its one key the way a join is sent.
    if (action == QLatin1String("connect") && request.msgId == 8 && !params.contains(QStringLiteral("ssid"))
        && params.contains(QStringLiteral("auto_connect"))) {
        // This connect only sets the switch, which must be a boolean. It joins nothing, saves no
        // ssid and raises no report.
        if (auto bad = need(params, {{"auto_connect", Kind::Bool}}))
            return *bad;
        m_wifiAutoConnect = params.value(QStringLiteral("auto_connect")).toBool();
        m_lastJoin = params;
        return ok();
    }
    if (auto bad = need(params, {{"ssid", Kind::Text}}))
        return *bad;
    const QString ssid = params.value(QStringLiteral("ssid")).toString();
    // Delete is taken only on message 8. It also forgets a matching Vasko network, and report 2,1
    // follows only when the deleted network was the connected one.
    if (action == QLatin1String("delete") && request.msgId == 8) {
        m_savedSsids.removeAll(ssid);
        if (m_vaskoWifi && m_vaskoWifi->value(QStringLiteral("ssid")).toString() == ssid)
            m_vaskoWifi.reset();
        if (m_connectedSsid == ssid) {
            m_connectedSsid.clear();
            afterReply(request.host, [](SimDeviceHost &host) { host.raiseInputReport(2, 1); });
        }
        return ok();
    }
    // Apart from the cases above, only an Orbrin connect reaches a join.
    if (action != QLatin1String("connect") || m_family != Family::Orbrin)
        return badValue("wifi_action");
    if (!m_wifiEnabled)
        return status(400, QStringLiteral("wifi disabled"));
    if (m_wifiJoin == WifiJoin::Refused)
        return status(400, QStringLiteral("join failed"));
    // On message 8, FailsLater answers success and records the parameters but connects nothing.
    // Other ids join as usual despite it.
    if (m_wifiJoin == WifiJoin::FailsLater && request.msgId == 8) {
        m_lastJoin = params;
        afterReply(request.host, [](SimDeviceHost &host) { host.raiseInputReport(2, 2); });
        afterReply(request.host, [](SimDeviceHost &host) { host.raiseInputReport(2, 1); }, kJoinDelayMs);
        return ok();
    }
    wifiConnect(request, params);
    return ok();
}

SimReply SimCatalogueRequestHandler::getWifiStatus(Request &request)
{
    // Connected means Wi-Fi is enabled and an ssid is held. Otherwise the connection info is an
    // empty object and the address is empty.
    const bool connected = m_wifiEnabled && !m_connectedSsid.isEmpty();
    QJsonObject info;
    if (connected) {
        const QByteArray name = m_connectedSsid.toUtf8();
        QJsonArray buf;
        // The ssid as 32 byte values padded with zeros; count is its UTF-8 length. Example: Lobby
        // gives 76, 111, 98, 98, 121, then 27 zeros, and count 5.
        for (int i = 0; i < 32; ++i)
            buf.append(i < name.size() ? static_cast<uint8_t>(name.at(i)) : 0);
        // setWifiStatusOctets replaces the whole octets object, both buf and count.
        info = QJsonObject{{"mBSSID", bssidOf(m_connectedSsid)},
                           {"signalStrength", kJoinedSignalStrength},
                           {"mWifiSsid", QJsonObject{{"octets", m_wifiStatusOctets.value_or(QJsonObject{
                                                                    {"buf", buf}, {"count", name.size()}})}}}};
    }
    return json(QJsonObject{
        {"wifi_connection_info", info},
        {"wifi_enable", m_wifiEnabled},
        {"wifi_auto_connect", m_wifiAutoConnect},
        {"wifi_status", connected ? "connected" : "disconnected"},
        {"main_ip_address", connected ? wifiAddressOf(request.host.serialNumber()) : QString()},
        {"main_mac_address", macAddressOf(request.host.serialNumber())},
    });
}

SimReply SimCatalogueRequestHandler::getWifiList(Request &)
{
    QJsonArray list;
    // A Vasko device lists networks even with Wi-Fi disabled; an Orbrin device then lists none.
    if (m_wifiEnabled || m_family == Family::Vasko) {
        for (const auto &network : kAvailable)
            list.append(QJsonObject{{"bssid", network[0]}, {"encryptionType", network[1]},
                                    {"ssid", network[2]}, {"signalStrength", QString::fromLatin1(network[3]).toInt()}});
    }
    return json(QJsonObject{{"ssid_info", list}});
}

SimReply SimCatalogueRequestHandler::getWifiSaved(Request &)
{
    return json(QJsonObject{{"saved_ssid_info", QJsonArray::fromStringList(m_savedSsids)}});
}

SimReply SimCatalogueRequestHandler::putNetwork(Request &request)
{
    const QJsonObject &b = request.body;
    if (auto bad = need(b, {{"network_mode", Kind::Text}}))
        return *bad;
    const QString mode = b.value(QStringLiteral("network_mode")).toString();

    // Message 8 is the Vasko Wi-Fi join, and message 40 sets the wired addressing and 802.1X.
    // Message 38 only records network_mode.
    if (request.msgId == 8) {
        // Wi-Fi join of the network camera: the parameters sit under WIFI_SETTINGS.
        if (auto bad = need(b, {{"WIFI_SETTINGS", Kind::Object}}))
            return *bad;
        const QJsonObject settings = b.value(QStringLiteral("WIFI_SETTINGS")).toObject();
        if (auto bad = need(settings, {{"wifi_action", Kind::Text}, {"wifi_connect_param", Kind::Object}}))
            return *bad;
        if (mode != QLatin1String("Wi-Fi"))
            return badValue("network_mode");
        if (settings.value(QStringLiteral("wifi_action")) != QJsonValue(QStringLiteral("connect")))
            return badValue("wifi_action");
        const QJsonObject params = settings.value(QStringLiteral("wifi_connect_param")).toObject();
        if (auto bad = need(params, {{"ssid", Kind::Text}}))
            return *bad;
        wifiConnect(request, params);
        // What the network status shows of the joined network.
        QJsonObject wifi;
        // Each listed key is stored as text, with missing ones as empty strings, so the held
        // network always has the full set.
        for (const char *key : {"anonymousIdentity", "caCert", "clientCert", "dns1", "dns2", "eapMethod",
                                "gateway", "identity", "password", "phase2", "privateKey", "privateKeyPass",
                                "securityType", "ssid"})
            wifi.insert(QLatin1String(key), params.value(QLatin1String(key)).toString());
        // DHCP is on unless the parameters give a dhcp that looseInteger reads as 0 (0, false or
        // "0"). With DHCP, the address comes from the serial and the mask is fixed. Without it,
        // ip_address and subnet_mask are stored as text.
        const bool dhcp = !params.contains(QStringLiteral("dhcp")) || looseInteger(params.value(QStringLiteral("dhcp"))) != 0;
        wifi.insert(QStringLiteral("dhcp"), dhcp ? 1 : 0);
        wifi.insert(QStringLiteral("main_ip_address"),
                    dhcp ? wifiAddressOf(request.host.serialNumber()) : params.value(QStringLiteral("ip_address")).toString());
        wifi.insert(QStringLiteral("mask"),
                    dhcp ? QStringLiteral("255.255.255.0") : params.value(QStringLiteral("subnet_mask")).toString());
        wifi.insert(QStringLiteral("bssid"), bssidOf(wifi.value(QStringLiteral("ssid")).toString()));
        m_vaskoWifi = wifi;
        // network_mode has been checked to be Wi-Fi, so a join always leaves the device in Wi-Fi
        // mode.
        m_networkMode = mode;
        return ok();
    }

    if (request.msgId == 40) {
        const QJsonValue ipv4 = b.value(QStringLiteral("IPV4setting"));
        // Both sub-objects are optional; each one present is checked and stored on its own.
        if (!ipv4.isUndefined()) {
            if (!ipv4.isObject())
                return badValue("IPV4setting");
            const QJsonObject settings = ipv4.toObject();
            // dhcp must be a JSON number here, even though looseInteger could read text.
            if (auto bad = need(settings, {{"dhcp", Kind::Number}}))
                return *bad;
            const bool dhcp = looseInteger(settings.value(QStringLiteral("dhcp"))) != 0;
            // Static addressing needs an address, a mask and a gateway. With DHCP, any given
            // values are ignored and the stored ones are kept.
            if (!dhcp) {
                if (auto bad = need(settings, {{"main_ip_address", Kind::Text}, {"mask", Kind::Text},
                                               {"gateway", Kind::Text}}))
                    return *bad;
                for (const char *key : {"main_ip_address", "mask", "gateway"})
                    m_ipv4.insert(QLatin1String(key), settings.value(QLatin1String(key)));
            }
            // DNS keys are optional, but any one present must be text.
            for (const char *key : {"dns1", "dns2", "dns_domain"}) {
                const QJsonValue value = settings.value(QLatin1String(key));
                if (!value.isUndefined() && !value.isString())
                    return badValue(key);
                if (value.isString())
                    m_ipv4.insert(QLatin1String(key), value);
            }
            m_ipv4.insert(QStringLiteral("dhcp"), dhcp ? 1 : 0);
        }
        const QJsonValue security = b.value(QStringLiteral("Security_802_1_x"));
        if (!security.isUndefined()) {
            if (!security.isObject())
                return badValue("Security_802_1_x");
            const QJsonObject given = security.toObject();
            QJsonObject stored;
            // The stored object always holds all ten keys, with missing ones as empty strings. It
            // replaces any earlier object whole.
            for (const char *key : {"anonymousIdentity", "caCert", "clientCert", "eapMethod", "identity",
                                    "password", "phase2", "privateKey", "privateKeyPass", "securityType"}) {
                const QJsonValue value = given.value(QLatin1String(key));
                if (!value.isUndefined() && !value.isString())
                    return badValue(key);
                stored.insert(QLatin1String(key), value.toString());
            }
            m_security8021x = stored;
        }
    }
    // Reached also for message 38, and for a message 40 without either object: then only the mode
    // changes.
    m_networkMode = mode;
    return ok();
}

QString SimCatalogueRequestHandler::ethernetAddressOf(const QString &serial)
{
    const QByteArray digest = serialDigest(serial);
    return QStringLiteral("10.%1.%2.%3").arg(uint8_t(digest[3])).arg(uint8_t(digest[4])).arg(2 + uint8_t(digest[5]) % 253);
}

QString SimCatalogueRequestHandler::wifiAddressOf(const QString &serial)
{
    const QByteArray digest = serialDigest(serial);
    // The last part is 2 plus byte 6 modulo 253, so it runs from 2 to 254.
    return QStringLiteral("192.168.1.%1").arg(2 + uint8_t(digest[6]) % 253);
}

// With DHCP on, the copy's main_ip_address is replaced by the serial's lease. The stored address
// stays for when DHCP is turned off.
QJsonObject SimCatalogueRequestHandler::ipv4Of(const QString &serial) const
{
    QJsonObject ipv4 = m_ipv4;
    if (looseInteger(ipv4.value(QStringLiteral("dhcp"))) != 0)
        ipv4.insert(QStringLiteral("main_ip_address"), ethernetAddressOf(serial));
    return ipv4;
}

SimReply SimCatalogueRequestHandler::getNetworkStatus(Request &request)
{
    // Wired mode always reports a link. Wi-Fi mode reports one only once a Vasko join is held, and
    // any other mode reports none.
    QJsonObject reply{
        {"network_mode", m_networkMode},
        {"network_status", m_networkMode == QLatin1String("Ethernet") ||
                               (m_networkMode == QLatin1String("Wi-Fi") && m_vaskoWifi)},
        {"IPV4setting", ipv4Of(request.host.serialNumber())},
    };
    if (m_security8021x)
        reply.insert(QStringLiteral("Security_802_1_x"), *m_security8021x);
    if (m_vaskoWifi)
        reply.insert(QStringLiteral("getWIFIsetting"), *m_vaskoWifi);
    return json(reply);
}

// --- files, logs, device facts ---

namespace {

// The settings a configuration file carries, as the device holds them.
QStringList configurationKeys(Family family)
{
    // General-group keys only; vivid mode is added just for Orbrin.
    QStringList keys{QStringLiteral("device_name"), QStringLiteral("country_region"), QStringLiteral("ntp_server"),
                     QStringLiteral("ntp_mode")};
    if (family == Family::Orbrin)
        keys << QStringLiteral("camera_vivid_mode");
    return keys;
}

} // namespace

SimReply SimCatalogueRequestHandler::getConfigFile(Request &request)
{
    // Made from the settings the device holds now, never from a file it
    // took earlier; the root names the family that made it.
    QJsonObject general = m_general;
    const QString hostName = request.host.deviceName();
    if (!hostName.isEmpty())
        general.insert(QStringLiteral("device_name"), hostName);
    // Example: a device named A&B writes <device_name>A&amp;B</device_name>. A value that is not
    // text writes an empty element.
    QByteArray xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<config family=\"" + familyKey(m_family).toUtf8()
                     + "\">\n";
    for (const QString &key : configurationKeys(m_family)) {
        const QJsonValue value = general.value(key);
        if (value.isUndefined())
            continue;
        xml += "  <" + key.toUtf8() + ">" + value.toString().toHtmlEscaped().toUtf8() + "</" + key.toUtf8() + ">\n";
    }
    xml += "</config>\n";
    return raw(xml);
}

SimReply SimCatalogueRequestHandler::putConfigFile(Request &request)
{
    // The device takes a file of the form it exports, made by a device of
    // its own family, with settings it can hold; anything else changes
    // nothing.
    QString madeBy;
    // madeBy receives the family the file names; an empty family is accepted from anyone.
    const std::optional<QJsonObject> settings = readConfigurationFile(request.file, &madeBy);
    if (!settings)
        return status(400, QStringLiteral("invalid configuration file"));
    if (!madeBy.isEmpty() && madeBy != familyKey(m_family))
        return status(400, QStringLiteral("configuration of another device family"));
    const QStringList keys = configurationKeys(m_family);
    // A file holding none of this family's keys is refused, even if it parsed.
    if (std::none_of(keys.begin(), keys.end(), [&](const QString &key) { return settings->contains(key); }))
        return status(400, QStringLiteral("no setting of this device in the file"));
    const QJsonValue name = settings->value(QStringLiteral("device_name"));
    // Name and vivid mode are both checked before anything is stored, so a refused file changes
    // nothing. Keys outside configurationKeys are ignored, including a vivid mode sent to a Vasko
    // device once it has been checked.
    if (!name.isUndefined() && !deviceNameAccepted(name.toString()))
        return status(400, QStringLiteral("invalid device name"));
    const QJsonValue vivid = settings->value(QStringLiteral("camera_vivid_mode"));
    if (!vivid.isUndefined() && vivid != QJsonValue(QStringLiteral("true")) && vivid != QJsonValue(QStringLiteral("false")))
        return status(400, QStringLiteral("invalid configuration file"));
    for (const QString &key : keys) {
        const QJsonValue value = settings->value(key);
        if (!value.isUndefined())
            m_general.insert(key, value);
    }
    if (!name.isUndefined())
        request.host.setDeviceName(name.toString());
    return ok();
}

SimReply SimCatalogueRequestHandler::getSystemLog(Request &request)
{
    // A fresh archive on every read; only the serial varies in it.
    return raw(systemLogArchive(request.host.serialNumber()));
}

SimReply SimCatalogueRequestHandler::getDeviceInfo(Request &request)
{
    const bool orbrin = m_family == Family::Orbrin;
    const bool wifiConnected = m_wifiEnabled && !m_connectedSsid.isEmpty();
    QString address;
    // Orbrin reports its Wi-Fi lease, or nothing while not joined. Vasko reports its wired
    // address, with the lease when DHCP is on.
    if (orbrin)
        address = wifiConnected ? wifiAddressOf(request.host.serialNumber()) : QString();
    else
        address = ipv4Of(request.host.serialNumber()).value(QStringLiteral("main_ip_address")).toString();
    const QString hostName = request.host.deviceName();
    QJsonObject info{
        {"device_name", hostName.isEmpty() ? m_general.value(QStringLiteral("device_name")) : QJsonValue(hostName)},
        {"version_hw", "1"},
        {"model", orbrin ? "Zentaro Halvex" : "Skarnfel Tolm USB"},
        {"sn", request.host.serialNumber()},
        {"country_region", m_general.value(QStringLiteral("country_region"))},
        {"version_sw", request.host.firmwareVersion()},
        // The state of the link to a provisioning server, not the mode it
        // is found by: no simulated device reaches one.
        {"provision_status", "disconnected"},
        {"main_ip_address", address},
        {"main_mac_address", macAddressOf(request.host.serialNumber())},
        {"wifi_signal_strength", orbrin && wifiConnected ? QString::number(kJoinedSignalStrength) : QStringLiteral("0")},
        {"provision_server_info", m_provision},
        {"power_supply", "USB"},
        {"usb_mode", "USB3"},
    };
    // Absent until putTimeSync sets a non-zero time. Example: set to 1,000,000 while the clock
    // read 5,000, then read at 8,000, it shows 1,003,000 ms since the epoch, in UTC.
    if (m_deviceTime != 0) {
        // The clock runs on from the time it was set to.
        const qint64 now = m_deviceTime + (currentTimeMs() - m_deviceTimeSetAt);
        info.insert(QStringLiteral("device_time"), QDateTime::fromMSecsSinceEpoch(now, Qt::UTC).toString(Qt::ISODate));
    }
    if (orbrin && m_remotePaired) {
        info.insert(QStringLiteral("remote_name"), QStringLiteral("Remote Control"));
        // After a remote upgrade, the old version is shown for m_remoteRepairReads reads, counted
        // down here, and then the new one.
        if (m_remoteOldVersionReads > 0) {
            --m_remoteOldVersionReads;
            info.insert(QStringLiteral("remote_fw_version"), m_remoteOldVersion);
        } else {
            info.insert(QStringLiteral("remote_fw_version"), m_remoteVersion);
        }
        info.insert(QStringLiteral("remote_battery_status"), QStringLiteral("100"));
        info.insert(QStringLiteral("remote_active"), m_remoteActive ? 1 : 0);
        info.insert(QStringLiteral("remote_upgrade_enable"), 0);
        info.insert(QStringLiteral("remote_upgrading"), 0);
    }
    if (!orbrin) {
        info.insert(QStringLiteral("network_mode"), m_networkMode);
        info.insert(QStringLiteral("network_status"), m_networkMode != QLatin1String("None") ? 1 : 0);
    }
    // Test overrides come last. Each one replaces the reply's key, except provision_server_url,
    // which goes inside provision_server_info. Removals then drop keys the reply would otherwise
    // carry.
    for (auto it = m_infoFields.begin(); it != m_infoFields.end(); ++it) {
        if (it.key() == QLatin1String("provision_server_url")) {
            QJsonObject provision = info.value(QStringLiteral("provision_server_info")).toObject();
            provision.insert(it.key(), it.value());
            info.insert(QStringLiteral("provision_server_info"), provision);
        } else {
            info.insert(it.key(), it.value());
        }
    }
    for (const QString &key : m_infoRemovals)
        info.remove(key);
    return json(info);
}

void SimCatalogueRequestHandler::setDeviceInfoField(const QString &key, const QJsonValue &value)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // A key is either overridden or removed, never both: an undefined value moves it to the
    // removals.
    m_infoRemovals.removeAll(key);
    if (value.isUndefined()) {
        m_infoFields.remove(key);
        m_infoRemovals.append(key);
    } else {
        m_infoFields.insert(key, value);
    }
}

void SimCatalogueRequestHandler::clearDeviceInfoFields()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_infoFields = {};
    m_infoRemovals.clear();
}

QJsonObject SimCatalogueRequestHandler::deviceInfoFields() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_infoFields;
}

QStringList SimCatalogueRequestHandler::deviceInfoRemovals() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_infoRemovals;
}

std::optional<QJsonValue> SimCatalogueRequestHandler::deviceInfoValueFromText(const QString &key,
                                                                              const QString &text)
{
    // These keys are numbers in the reply, so text that does not parse gives nullopt.
    static const QStringList numbers = {QStringLiteral("remote_active"), QStringLiteral("remote_upgrade_enable"),
                                        QStringLiteral("remote_upgrading"), QStringLiteral("network_status")};
    if (numbers.contains(key)) {
        bool ok = false;
        const double number = text.toDouble(&ok);
        if (!ok)
            return std::nullopt;
        return QJsonValue(number);
    }
    // Must be a JSON object written as text.
    if (key == QLatin1String("provision_server_info")) {
        const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8());
        if (!document.isObject())
            return std::nullopt;
        return QJsonValue(document.object());
    }
    return QJsonValue(text);
}

// --- camera ---

SimReply SimCatalogueRequestHandler::putPreset(Request &request)
{
    bool numberOk = false;
    // Skipping seven characters drops "preset_", so preset_3 gives 3. Orbrin takes 1 to 2 and
    // Vasko 0 to 4. Anything else, or a non-number, is an unknown request.
    const int preset = request.url.mid(7).toInt(&numberOk);
    const int first = m_family == Family::Orbrin ? 1 : 0;
    const int last = m_family == Family::Orbrin ? 2 : 4;
    if (!numberOk || preset < first || preset > last)
        return unknownRequest();
    if (auto bad = need(request.body, {{"action", Kind::Text}}))
        return *bad;
    const QString action = request.body.value(QStringLiteral("action")).toString();
    if (action != QLatin1String("save") && action != QLatin1String("restore"))
        return badValue("action");
    // The camera's position lives in its UVC controls.
    std::shared_ptr<SimUvcControlHandler> uvc;
    // Only a SimDevice host has control handlers, and the first UVC control handler found holds
    // the camera's position.
    if (auto *device = dynamic_cast<SimDevice *>(&request.host)) {
        for (const auto &handler : device->controlHandlers()) {
            if ((uvc = std::dynamic_pointer_cast<SimUvcControlHandler>(handler)))
                break;
        }
    }
    constexpr uint8_t zoomAbs = 0x0B;
    constexpr uint8_t panTiltAbs = 0x0D;
    constexpr auto terminal = SimUvcUnit::CameraTerminal;
    if (action == QLatin1String("save")) {
        // Without a UVC handler, a save stores a default position and a restore does nothing, yet
        // both answer success.
        PresetPosition position;
        if (uvc) {
            position.zoom = uvc->current(terminal, zoomAbs);
            // Pan-tilt is one control with two values: index 0 is pan and index 1 is tilt.
            position.pan = uvc->current(terminal, panTiltAbs, 0);
            position.tilt = uvc->current(terminal, panTiltAbs, 1);
        }
        m_presetPositions[preset] = position;
    } else if (uvc) {
        PresetPosition position;
        if (m_presetPositions.at(preset)) {
            position = *m_presetPositions.at(preset);
        } else {
            const auto zoom = uvc->control(terminal, zoomAbs);
            const auto panTilt = uvc->control(terminal, panTiltAbs);
            position.zoom = zoom && !zoom->def.empty() ? zoom->def[0] : 0;
            position.pan = panTilt && panTilt->def.size() > 0 ? panTilt->def[0] : 0;
            position.tilt = panTilt && panTilt->def.size() > 1 ? panTilt->def[1] : 0;
        }
        uvc->setCurrent(terminal, zoomAbs, position.zoom);
        uvc->setCurrent(terminal, panTiltAbs, position.pan, 0);
        uvc->setCurrent(terminal, panTiltAbs, position.tilt, 1);
    }
    return ok();
}

SimReply SimCatalogueRequestHandler::putAutoTracking(Request &request)
{
    const QJsonObject &b = request.body;
    if (auto bad = need(b, {{"group_framing", Kind::Bool}, {"talker_tracking", Kind::Bool},
                            {"tracking_speed", Kind::Text}, {"framing_size", Kind::Text}}))
        return *bad;
    const QString speed = b.value(QStringLiteral("tracking_speed")).toString();
    const QString size = b.value(QStringLiteral("framing_size")).toString();
    // Speed and size must each be one of three words. Any other text is a bad value, and nothing
    // is stored.
    if (!QStringList{"Slow", "Normal", "Fast"}.contains(speed))
        return badValue("tracking_speed");
    if (!QStringList{"Tight", "Medium", "Wide"}.contains(size))
        return badValue("framing_size");
    for (const char *key : {"group_framing", "talker_tracking", "tracking_speed", "framing_size"})
        m_autoTracking.insert(QLatin1String(key), b.value(QLatin1String(key)));
    return ok();
}

SimReply SimCatalogueRequestHandler::getAutoTracking(Request &)
{
    return json(m_autoTracking);
}

SimReply SimCatalogueRequestHandler::getCameraExtension(Request &)
{
    QJsonObject reply = m_cameraExtension;
    // Taken from the tracking settings, so this reply follows putAutoTracking, and
    // putCameraExtension cannot change these two keys.
    reply.insert(QStringLiteral("group_framing"), m_autoTracking.value(QStringLiteral("group_framing")));
    reply.insert(QStringLiteral("talker_tracking"), m_autoTracking.value(QStringLiteral("talker_tracking")));
    return json(reply);
}

SimReply SimCatalogueRequestHandler::putCameraExtension(Request &request)
{
    if (auto bad = need(request.body, {{"skin_enhancement", Kind::Bool}, {"wide_dynamic_range", Kind::Bool},
                                       {"participant_count", Kind::Bool}}))
        return *bad;
    for (const char *key : {"skin_enhancement", "wide_dynamic_range", "participant_count"})
        m_cameraExtension.insert(QLatin1String(key), request.body.value(QLatin1String(key)));
    return ok();
}

SimReply SimCatalogueRequestHandler::getOsd(Request &)
{
    return json(QJsonObject{{"enable", m_osd}});
}

SimReply SimCatalogueRequestHandler::putOsd(Request &request)
{
    if (auto bad = need(request.body, {{"enable", Kind::Bool}}))
        return *bad;
    m_osd = request.body.value(QStringLiteral("enable")).toBool();
    return ok();
}

SimReply SimCatalogueRequestHandler::getConversation(Request &)
{
    return json(QJsonObject{{"conversation_view_mode", m_conversationView}});
}

SimReply SimCatalogueRequestHandler::putConversation(Request &request)
{
    if (auto bad = need(request.body, {{"conversation_view_mode", Kind::Text}}))
        return *bad;
    // Sent as the text 1 or 0, but getConversation answers it as a boolean.
    const auto flag = digitFlag(request.body.value(QStringLiteral("conversation_view_mode")));
    if (!flag)
        return badValue("conversation_view_mode");
    m_conversationView = *flag;
    return ok();
}

SimReply SimCatalogueRequestHandler::getTrackingFrame(Request &)
{
    return json(QJsonObject{{"zoom_level", m_trackingFrame}});
}

SimReply SimCatalogueRequestHandler::putTrackingFrame(Request &request)
{
    if (auto bad = need(request.body, {{"zoom_level", Kind::Text}}))
        return *bad;
    const QString level = request.body.value(QStringLiteral("zoom_level")).toString();
    // Only the texts 2, 3 and 4 are taken, and getTrackingFrame gives the value back as a JSON
    // number.
    if (!QStringList{"2", "3", "4"}.contains(level))
        return badValue("zoom_level");
    m_trackingFrame = level.toInt();
    return ok();
}

SimReply SimCatalogueRequestHandler::getSmoothTracking(Request &)
{
    return json(QJsonObject{{"smooth_transition_mode", m_smoothTransition}});
}

SimReply SimCatalogueRequestHandler::putSmoothTracking(Request &request)
{
    if (auto bad = need(request.body, {{"smooth_transition_mode", Kind::Text}}))
        return *bad;
    const auto flag = digitFlag(request.body.value(QStringLiteral("smooth_transition_mode")));
    if (!flag)
        return badValue("smooth_transition_mode");
    m_smoothTransition = *flag;
    return ok();
}

SimReply SimCatalogueRequestHandler::getLecture(Request &)
{
    return json(QJsonObject{{"enable", m_lectureMode}});
}

SimReply SimCatalogueRequestHandler::putLecture(Request &request)
{
    if (auto bad = need(request.body, {{"enable", Kind::Bool}}))
        return *bad;
    m_lectureMode = request.body.value(QStringLiteral("enable")).toBool();
    return ok();
}

// --- administration and maintenance ---

SimReply SimCatalogueRequestHandler::putLogin(Request &request)
{
    if (auto bad = need(request.body, {{"password", Kind::Text}}))
        return *bad;
    // A wrong password answers 401 and changes nothing.
    if (request.body.value(QStringLiteral("password")).toString() != currentAdminPassword())
        return status(401, QStringLiteral("invalid password"));
    return ok();
}

SimReply SimCatalogueRequestHandler::putAdmin(Request &request)
{
    if (auto bad = need(request.body, {{"old_password", Kind::Text}, {"new_password", Kind::Text}}))
        return *bad;
    if (request.body.value(QStringLiteral("old_password")).toString() != currentAdminPassword())
        return status(401, QStringLiteral("invalid old password"));
    const QString newPassword = request.body.value(QStringLiteral("new_password")).toString();
    // The rule depends on whether simple passwords are on. The old password is checked first, so a
    // wrong one answers 401 even when the new password is bad too.
    if (!passwordKeepsTheRule(newPassword, m_simplePassword))
        return status(400, QStringLiteral("invalid new password"));
    m_adminPassword = newPassword;
    // A password change ends set-up only when setOobDoneOnPasswordChange asked for it; otherwise
    // putProvision ends it.
    if (m_needsOob && m_oobDoneOnPasswordChange)
        m_needsOob = false;
    return ok();
}

SimReply SimCatalogueRequestHandler::putSimplePassword(Request &request)
{
    if (auto bad = need(request.body, {{"simple_password", Kind::Bool}}))
        return *bad;
    m_simplePassword = request.body.value(QStringLiteral("simple_password")).toBool();
    return ok();
}

SimReply SimCatalogueRequestHandler::getSimplePassword(Request &)
{
    return json(QJsonObject{{"simple_password", m_simplePassword}});
}

SimReply SimCatalogueRequestHandler::getPasswordEnable(Request &)
{
    // Reflects only the stored password: during a pending set-up the factory password works, yet
    // this answers false.
    return json(QJsonObject{{"enable_password", !m_adminPassword.isEmpty()}});
}

SimReply SimCatalogueRequestHandler::putOps(Request &request)
{
    if (auto bad = need(request.body, {{"action", Kind::Text}}))
        return *bad;
    const QString action = request.body.value(QStringLiteral("action")).toString();
    // Reset restores the factory settings and asks for set-up again, while restart keeps
    // everything. Either way the device re-enumerates in run mode once the reply has been read.
    if (action == QLatin1String("reset")) {
        resetToFactory();
        m_needsOob = true;
    } else if (action != QLatin1String("restart")) {
        return badValue("action");
    }
    afterReply(request.host, [](SimDeviceHost &host) { host.reenumerate(Mode::Run, kRestartDelayMs); });
    return ok();
}

SimReply SimCatalogueRequestHandler::getOob(Request &)
{
    return json(QJsonObject{{"result", m_needsOob}});
}

SimReply SimCatalogueRequestHandler::getCancel(Request &)
{
    {
        // Ending the recording and bumping the ticket turns a start reply that is still waiting
        // into no reply.
        std::lock_guard<std::mutex> guard(m_recording->lock);
        m_recording->running = false;
        ++m_recording->ticket;
    }
    return json(QJsonObject{{"cancel", "success"}});
}

SimReply SimCatalogueRequestHandler::putTimeSync(Request &request)
{
    if (auto bad = need(request.body, {{"time", Kind::Number}, {"timezone", Kind::Text}}))
        return *bad;
    // A time of zero keeps device_time out of getDeviceInfo, as if it had never been set.
    m_deviceTime = request.body.value(QStringLiteral("time")).toInteger();
    m_deviceTimeSetAt = currentTimeMs();
    m_timezone = request.body.value(QStringLiteral("timezone")).toString();
    return ok();
}

SimReply SimCatalogueRequestHandler::getCoredump(Request &)
{
    // Without a coredump, the answer is 408 with the text NULL.
    if (!m_coredump)
        return status(408, QStringLiteral("NULL"));
    return raw(*m_coredump);
}

SimReply SimCatalogueRequestHandler::putRemoteControlUpgrade(Request &request)
{
    // Checked in order: reachable, then failing, then hanging. A hang gives a silent reply, with
    // no answer at all.
    if (!m_remotePaired || !m_remoteActive)
        return status(503, QStringLiteral("remote control not reachable"));
    if (m_remoteUpgradeFails)
        return status(500, QStringLiteral("remote control upgrade failed"));
    if (m_remoteUpgradeHangs) {
        SimReply none;
        none.silent = true;
        return none;
    }
    const QString version = simFirmwareVersionOf(request.file);
    // A file without a version leaves both versions alone and still answers success.
    if (!version.isEmpty()) {
        m_remoteOldVersion = m_remoteVersion;
        // The old version is shown for the next m_remoteRepairReads device-info reads.
        m_remoteOldVersionReads = m_remoteRepairReads;
        m_remoteVersion = version;
    }
    return ok();
}

void SimCatalogueRequestHandler::setRemoteRepairReads(int reads)
{
    std::lock_guard lock(m_mutex);
    m_remoteRepairReads = reads;
}

void SimCatalogueRequestHandler::setRemotePaired(bool paired)
{
    std::lock_guard lock(m_mutex);
    m_remotePaired = paired;
}

void SimCatalogueRequestHandler::setRemoteUpgradeHangs(bool hangs)
{
    std::lock_guard lock(m_mutex);
    m_remoteUpgradeHangs = hangs;
}

void SimCatalogueRequestHandler::setRemoteUpgradeFails(bool fails)
{
    std::lock_guard lock(m_mutex);
    m_remoteUpgradeFails = fails;
}

void SimCatalogueRequestHandler::setRemoteActive(bool active)
{
    std::lock_guard lock(m_mutex);
    m_remoteActive = active;
}

QString SimCatalogueRequestHandler::remoteVersion() const
{
    std::lock_guard lock(m_mutex);
    return m_remoteVersion;
}

// --- audio ---

SimReply SimCatalogueRequestHandler::putAudio(Request &request)
{
    const QJsonObject &b = request.body;
    // Message 61 sets stereo alone; the other ids need the full set.
    if (request.msgId == 61) {
        if (auto bad = need(b, {{"stereo", Kind::Bool}}))
            return *bad;
        m_audio.insert(QStringLiteral("stereo"), b.value(QStringLiteral("stereo")));
        return ok();
    }
    if (auto bad = need(b, {{"noise_blocker", Kind::Bool}, {"stereo", Kind::Bool}, {"bass", Kind::Bool}}))
        return *bad;
    const QJsonValue beam = b.value(QStringLiteral("acoustic_beam"));
    if (beam.isUndefined() || beam.isNull())
        return status(400, QStringLiteral("missing key: acoustic_beam"));
    // A boolean beam is stored as the text true or false; a text beam is taken only on Orbrin. The
    // beam is checked before the other keys are stored, so a bad beam changes nothing.
    if (beam.isBool())
        m_audio.insert(QStringLiteral("acoustic_beam"), beam.toBool() ? "true" : "false");
    else if (beam.isString() && m_family == Family::Orbrin)
        m_audio.insert(QStringLiteral("acoustic_beam"), beam);
    else
        return badValue("acoustic_beam");
    for (const char *key : {"noise_blocker", "stereo", "bass"})
        m_audio.insert(QLatin1String(key), b.value(QLatin1String(key)));
    return ok();
}

SimReply SimCatalogueRequestHandler::getAudio(Request &request)
{
    QJsonObject reply = m_audio;
    // The fence form (beam width as text) is what the video bar answers on
    // every firmware but the first.
    // The firmware's release is its first two numbers ("1.0.2.1" is 1.0).
    const QString release = request.host.firmwareVersion().section(QLatin1Char('.'), 0, 1);
    // Orbrin on release 1.0, and every Vasko device, answer a boolean: true unless the held text
    // is false. Example: the text 120 answers true.
    const bool textBeam = m_family == Family::Orbrin && release != QLatin1String("1.0");
    if (!textBeam)
        reply.insert(QStringLiteral("acoustic_beam"),
                     m_audio.value(QStringLiteral("acoustic_beam")).toString() != QLatin1String("false"));
    return json(reply);
}

SimReply SimCatalogueRequestHandler::getAudioStereo(Request &)
{
    return json(QJsonObject{{"stereo", m_audio.value(QStringLiteral("stereo"))}});
}

namespace {

// A ustar header block for a regular file.
QByteArray audioTestTarHeader(const QByteArray &name, qint64 size)
{
    // A 512-byte block of NULs. Each field is written at its ustar offset: name, mode, owner,
    // group, size, time, checksum, type, magic and version.
    QByteArray header(512, '\0');
    auto put = [&header](int at, const QByteArray &text) { header.replace(at, text.size(), text); };
    put(0, name.left(99));
    put(100, "0000644");
    put(108, "0000000");
    put(116, "0000000");
    // The size as 11 octal digits; for example, 16,000 bytes gives 00000037200.
    put(124, QByteArray::number(size, 8).rightJustified(11, '0'));
    put(136, "00000000000");
    // The checksum field counts as eight spaces while the sum is taken, as ustar defines.
    put(148, "        ");
    // Type 0 marks a regular file.
    header[156] = '0';
    put(257, QByteArray("ustar\0", 6));
    put(263, "00");
    unsigned sum = 0;
    for (char c : header)
        sum += uchar(c);
    // Written as six octal digits, then a NUL and a space.
    put(148, QByteArray::number(sum, 8).rightJustified(6, '0') + QByteArray("\0 ", 2));
    return header;
}

} // namespace

QByteArray SimCatalogueRequestHandler::systemLogArchive(const QString &serial)
{
    const QByteArray log = "simulated system log of " + serial.toUtf8() + "\n";
    // The serial appears only in system.log; the kernel log is the same for every device.
    return storedZip({{QStringLiteral("logs/system.log"), log},
                      {QStringLiteral("logs/kernel.log"), QByteArray("simulated kernel log\n")}});
}

QByteArray SimCatalogueRequestHandler::coredumpArchive()
{
    return storedZip({{QStringLiteral("coredump/core.1"), QByteArray("simulated core dump\n")}});
}

void SimCatalogueRequestHandler::setClock(std::function<qint64()> clock)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_clock = std::move(clock);
}

qint64 SimCatalogueRequestHandler::currentTimeMs() const
{
    // Without a clock from setClock, the wall clock is used; putTimeSync and device_time both read
    // it.
    return m_clock ? m_clock() : QDateTime::currentMSecsSinceEpoch();
}

QByteArray SimCatalogueRequestHandler::audioTestArchive(const QString &serial)
{
    // One file: a second of a 1 kHz tone, 16-bit mono at 8 kHz, raw.
    QByteArray samples;
    // The sign flips every 4 samples, so one period is 8 samples: 1 kHz at 8,000 samples a second,
    // with amplitude 8,000.
    for (int i = 0; i < 8000; ++i) {
        const qint16 v = qint16(8000 * ((i / 4) % 2 ? 1 : -1));
        // Little-endian: the low byte comes first.
        samples.append(char(v & 0xff));
        samples.append(char((v >> 8) & 0xff));
    }
    QByteArray archive = audioTestTarHeader("audio_test_" + serial.toUtf8() + ".raw", samples.size());
    archive += samples;
    // Pads the data to a whole block: 16,000 bytes is 31 blocks plus 128 bytes, so 384 NULs
    // follow. The outer % 512 adds nothing when the size is already a multiple of 512.
    archive += QByteArray((512 - samples.size() % 512) % 512, '\0');
    // Two zero blocks end the archive.
    archive += QByteArray(1024, '\0');
    return archive;
}

bool SimCatalogueRequestHandler::audioRecording() const
{
    std::lock_guard<std::mutex> guard(m_recording->lock);
    return m_recording->running;
}

SimReply SimCatalogueRequestHandler::getAudioDiagnostic(Request &request)
{
    // Built before the lock. The same bytes answer a stop and a start's late reply.
    const QByteArray archive = audioTestArchive(request.host.serialNumber());
    std::shared_ptr<AudioRecording> recording = m_recording;
    std::lock_guard<std::mutex> guard(recording->lock);
    if (request.url.endsWith(QLatin1String("_start"))) {
        // The ticket ties the late reply to this start. A later start, stop, cancel or reset bumps
        // it, and the late reply then gives nothing.
        const quint64 ticket = ++recording->ticket;
        recording->running = true;
        const QJsonObject head{{"url", request.url}, {"type", "GET"}, {"msg_id", QString::number(request.msgId)}};
        // The head is rebuilt from this request, because the late reply is made outside
        // handleRequest.
        request.host.replyLater(head, kAudioRecordMs + kAudioPackingMs,
                                [recording, ticket, archive]() -> std::optional<SimReply> {
                                    std::lock_guard<std::mutex> guard(recording->lock);
                                    if (!recording->running || recording->ticket != ticket)
                                        return std::nullopt;
                                    recording->running = false;
                                    return raw(archive);
                                });
        // The start itself is not answered now; the archive comes after kAudioRecordMs +
        // kAudioPackingMs.
        SimReply none;
        none.silent = true;
        return none;
    }
    // A stop ends the recording and answers with it; with nothing recording
    // the last recording is handed out again.
    recording->running = false;
    ++recording->ticket;
    return raw(archive);
}

SimReply SimCatalogueRequestHandler::putMiscellaneous(Request &request)
{
    // Message 59 sets the microphone alone; the other id needs both of the remaining keys.
    if (request.msgId == 59) {
        if (auto bad = need(request.body, {{"microphone_enable", Kind::Bool}}))
            return *bad;
        m_miscellaneous.insert(QStringLiteral("microphone_enable"),
                               request.body.value(QStringLiteral("microphone_enable")));
        return ok();
    }
    if (auto bad = need(request.body, {{"power_injector", Kind::Bool}, {"compatible_mode", Kind::Bool}}))
        return *bad;
    for (const char *key : {"power_injector", "compatible_mode"})
        m_miscellaneous.insert(QLatin1String(key), request.body.value(QLatin1String(key)));
    return ok();
}

SimReply SimCatalogueRequestHandler::getMiscellaneous(Request &)
{
    return json(m_miscellaneous);
}

// --- provisioning ---

SimReply SimCatalogueRequestHandler::getProvision(Request &)
{
    return json(QJsonObject{{"provision_server_info", m_provision}});
}

SimReply SimCatalogueRequestHandler::putProvision(Request &request)
{
    const QJsonObject &b = request.body;
    // Message 65 sets only the mode and the DHCP option number, leaving the server details as they
    // were.
    if (request.msgId == 65) {
        if (auto bad = need(b, {{"provision_mode", Kind::Text}, {"provision_dhcp_opt", Kind::Number}}))
            return *bad;
        m_provision.insert(QStringLiteral("provision_mode"), b.value(QStringLiteral("provision_mode")));
        m_provision.insert(QStringLiteral("provision_dhcp_opt"), b.value(QStringLiteral("provision_dhcp_opt")));
        return ok();
    }
    if (auto bad = need(b, {{"provision_server_url", Kind::Text}, {"provision_username", Kind::Text},
                            {"provision_password", Kind::Text}, {"provision_mode", Kind::Text},
                            {"provision_server_type", Kind::Text}}))
        return *bad;
    for (const char *key : {"provision_server_url", "provision_username", "provision_mode",
                            "provision_server_type"})
        m_provision.insert(QLatin1String(key), b.value(QLatin1String(key)));
    // The password is kept apart from m_provision, so getProvision and device info never show it.
    m_provisionPassword = b.value(QStringLiteral("provision_password")).toString();
    m_needsOob = false;   // the last step of the set-up wizard
    return ok();
}

// --- certificates ---

SimReply SimCatalogueRequestHandler::putCsrInfo(Request &request)
{
    if (auto bad = need(request.body, {{"csr_info_provision_country", Kind::Text},
                                       {"csr_info_provision_state", Kind::Text},
                                       {"csr_info_provision_locality", Kind::Text},
                                       {"csr_info_provision_organization", Kind::Text},
                                       {"csr_info_provision_unit", Kind::Text},
                                       {"csr_info_provision_common_name", Kind::Text}}))
        return *bad;
    // The subject must also make a valid request. On refusal, the earlier request and its key
    // stay.
    std::optional<SigningRequest> made = makeSigningRequest(request.body);
    if (!made)
        return status(400, QStringLiteral("invalid subject"));
    m_csrParams = request.body;
    // Its key is passed to readCertificateFile with every later certificate upload.
    m_signingRequest = std::move(*made);
    return ok();
}

SimReply SimCatalogueRequestHandler::getCsrFile(Request &)
{
    if (!m_signingRequest)
        return status(400, QStringLiteral("no certificate request"));
    return raw(m_signingRequest->requestPem);
}

SimReply SimCatalogueRequestHandler::putCertificate(Request &request)
{
    const CertificateFile file = readCertificateFile(
        request.url, request.file, m_signingRequest ? m_signingRequest->keyPem : QByteArray());
    if (!file.refusal.isEmpty())
        return status(400, file.refusal);
    Certificate certificate;
    // The type comes from the upload url. One certificate is held per type, so a new install
    // replaces the old one.
    certificate.type = typeOfUrl(request.url, 0);
    certificate.data = request.file;
    if (file.bundle) {
        // A bundle without a password opens as it comes and is installed
        // at once; a protected one once its password opens it.
        if (const std::optional<CertificateFile> open = openBundle(request.file, QString())) {
            certificate.issuer = open->issuer;
            certificate.issueTo = open->issueTo;
            certificate.validDate = open->validDate;
            m_certificates.removeIf([&](const Certificate &c) { return c.type == certificate.type; });
            m_certificates.append(certificate);
            return ok();
        }
        // A bundle that did not open without a password waits here for putCertPassword, replacing
        // any bundle already pending, and is answered with 201.
        m_pendingP12 = certificate;
        return status(201, QStringLiteral("need password"));
    }
    certificate.issuer = file.issuer;
    certificate.issueTo = file.issueTo;
    certificate.validDate = file.validDate;
    m_certificates.removeIf([&](const Certificate &c) { return c.type == certificate.type; });
    m_certificates.append(certificate);
    return ok();
}

SimReply SimCatalogueRequestHandler::putCertPassword(Request &request)
{
    if (auto bad = need(request.body, {{"password", Kind::Text}}))
        return *bad;
    const QString password = request.body.value(QStringLiteral("password")).toString();
    // An empty password is refused here, even though putCertificate opens an unprotected bundle
    // without one.
    if (password.isEmpty())
        return status(400, QStringLiteral("invalid password"));
    // With no bundle pending, the password is only stored.
    if (m_pendingP12) {
        // A real bundle opens only with its own password.
        const std::optional<CertificateFile> opened = openBundle(m_pendingP12->data, password);
        if (!opened)
            return status(400, QStringLiteral("invalid password"));
        m_pendingP12->issuer = opened->issuer;
        m_pendingP12->issueTo = opened->issueTo;
        m_pendingP12->validDate = opened->validDate;
    }
    m_certificatePassword = password;
    if (m_pendingP12) {
        const Certificate certificate = *m_pendingP12;
        m_pendingP12.reset();
        m_certificates.removeIf([&](const Certificate &c) { return c.type == certificate.type; });
        m_certificates.append(certificate);
    }
    return ok();
}

SimReply SimCatalogueRequestHandler::putCaDelete(Request &request)
{
    if (auto bad = need(request.body, {{"ca_type", Kind::Text}}))
        return *bad;
    const QString type = request.body.value(QStringLiteral("ca_type")).toString();
    if (!isKnownType(type))
        return badValue("ca_type");
    // removeIf returns how many it removed, so a type with nothing installed answers 400.
    if (m_certificates.removeIf([&](const Certificate &c) { return c.type == type; }) == 0)
        return status(400, QStringLiteral("certificate not installed"));
    return ok();
}

SimReply SimCatalogueRequestHandler::getCertInfo(Request &)
{
    QJsonArray info;
    for (const Certificate &c : m_certificates)
        info.append(QJsonObject{{"issuer", c.issuer}, {"issueTo", c.issueTo},
                                {"validDate", c.validDate}, {"type", c.type}});
    return json(QJsonObject{{"info", info}, {"server_ca_validation", m_serverValidation}});
}

SimReply SimCatalogueRequestHandler::getCertDetail(Request &request)
{
    // The detail url maps to the same type as its upload url; for example, wifi_server_detail
    // gives wifiCaCert.
    const QString type = typeOfUrl(request.url, 1);
    for (const Certificate &c : m_certificates) {
        if (c.type == type)
            return json(QJsonObject{{"info", QStringLiteral("Issuer: %1\nSubject: %2\nValid until: %3")
                                                 .arg(c.issuer, c.issueTo, c.validDate)}});
    }
    return status(400, QStringLiteral("certificate not installed"));
}

SimReply SimCatalogueRequestHandler::putServerValidation(Request &request)
{
    if (auto bad = need(request.body, {{"enable", Kind::Bool}}))
        return *bad;
    m_serverValidation = request.body.value(QStringLiteral("enable")).toBool();
    return ok();
}

SimReply SimCatalogueRequestHandler::getServerValidation(Request &)
{
    return json(QJsonObject{{"enable", m_serverValidation}});
}

std::shared_ptr<SimRequestHandler> makeCatalogueRequestHandler(Family family)
{
    // Pirok devices get no catalogue, so setUpSimulatedDevice leaves them with the device's
    // default success reply.
    if (family == Family::Pirok)
        return nullptr;
    return std::make_shared<SimCatalogueRequestHandler>(family);
}

} // namespace sim
