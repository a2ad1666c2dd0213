// Every request of the catalogue, called through the base device's public
// operation for each family, checked at the simulated device (the exact
// head and body it received) and at the caller (the decoded reply or the
// PUT's success). A request a family does not build sends nothing and calls
// no callback.

#include "CatalogueSupport.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace cataloguetest;

namespace {

// How the caller's side is judged. Success wants the text "Success!", Model wants a decoded model
// whose class name is detail, Raw wants non-empty bytes, and Failure wants a failure text that
// begins with detail.
enum class Reply { Success, Model, Raw, Failure };

// What the device receives for one call, and what the caller gets back.
struct Expect {
    // False for a request the family does not build. The walk then checks that only its follow-up
    // read reached the device and that none of the row's callbacks ran; the other fields are not
    // read.
    bool sent = false;
    // Compared with the received head as a parsed JSON object, so key order does not matter but
    // every key and value must match, msg_id included.
    QJsonObject head;
    // A JSON body, expected with dataType 0 and compared as a parsed object.
    std::optional<QJsonObject> body;
    // A file sent as it stands, expected with dataType 1 and compared byte for byte. With neither
    // body nor file, the request must carry no body.
    std::optional<QByteArray> file;
    Reply reply = Reply::Success;
    QString detail;   // model class name, or the start of the failure text
};

// msg_id goes out as a decimal string: headOf(12, "device_info", "GET") gives {"url":
// "device_info", "type": "GET", "msg_id": "12"}.
QJsonObject headOf(int id, const QString &url, const char *type)
{
    return QJsonObject{{"url", url}, {"type", type}, {"msg_id", QString::number(id)}};
}

// sent stays false, so the row expects nothing at the device and no callback.
Expect nothing() { return {}; }

// A reply named "NSData" means raw bytes; any other name is the class name the decoded model must
// report. For example, get(3, "bluetooth", "BloothModel") wants a model whose className() is
// "BloothModel".
Expect get(int id, const QString &url, const char *reply)
{
    Expect e;
    e.sent = true;
    e.head = headOf(id, url, "GET");
    e.reply = QLatin1String(reply) == QLatin1String("NSData") ? Reply::Raw : Reply::Model;
    e.detail = QString::fromLatin1(reply);
    return e;
}

// Expects the success callback, with body as the whole JSON object the device must receive.
Expect put(int id, const QString &url, const QJsonObject &body)
{
    Expect e;
    e.sent = true;
    e.head = headOf(id, url, "PUT");
    e.body = body;
    return e;
}

// Expects the success callback after the device has received the bytes exactly as the file on disk
// holds them.
Expect putFile(int id, const QString &url, const QByteArray &bytes)
{
    Expect e;
    e.sent = true;
    e.head = headOf(id, url, "PUT");
    e.file = bytes;
    return e;
}

// Keeps what the device must receive and only turns the expected reply into a failure whose text
// starts with start.
Expect failing(Expect e, const char *start)
{
    e.reply = Reply::Failure;
    e.detail = QString::fromLatin1(start);
    return e;
}

// Written to config.xml before the walk; config_put must deliver these bytes unchanged.
const QByteArray kConfigBytes = "<?xml version=\"1.0\"?>\n<config><device_name>Lab</device_name></config>\n";
// 22 bytes of text plus 300 'r' bytes, 322 in all, written to remote.bin for the remote control
// upgrade.
const QByteArray kRemoteBytes = QByteArray("remote firmware image ") + QByteArray(300, 'r');
// A real certificate: the device takes a PEM file only when it holds one.
const QByteArray kCertBytes =
    "-----BEGIN CERTIFICATE-----\n"
    "MIIDMzCCAhugAwIBAgIUGkAc2MPKKB2055V5Av4q575yxEIwDQYJKoZIhvcNAQEL\n"
    "BQAwKTEUMBIGA1UEAwwLTGFiIFJvb3QgQ0ExETAPBgNVBAoMCFRlc3QgTGFiMB4X\n"
    "DTI2MTIxMDE3NTkzNFoXDTM2MTIwNzE3NTkzNFowKTEUMBIGA1UEAwwLTGFiIFJv\n"
    "b3QgQ0ExETAPBgNVBAoMCFRlc3QgTGFiMIIBIjANBgkqhkiG9w0BAQEFAAOCAQ8A\n"
    "MIIBCgKCAQEA4s8hP/2Sr1kxXZWEK86z/9/qIQ+WOqO5KOqUMKq+wgBAeVsW3i94\n"
    "yFxLxauQ7TJbUm4i9uXt01k0L+utU60JojDdSHsrqA0wtU6g8B2c6CnbXIRIeHOY\n"
    "uEjOndZ6X9GSUZykKB+u815H4nkxgDnAO2Xpbqp32dbsymskASFT+9HyqmYwkV+g\n"
    "ypxRmINCVeJLAgkNNOFfjo3gvF/6UtG41Fdk50sQbt5uBrRAAKHQFM0gux3wOcGb\n"
    "pWazlTnsY5C/OlVVoOe/UamWmm0fshFgkNzKz6vC/ulZmVYi+yyR44SZX9RdalcW\n"
    "69pByEAPZRjTiIOd8DH/BGt4Il3eZtQUUQIDAQABo1MwUTAdBgNVHQ4EFgQUsCnA\n"
    "gnTXScTzJN6bRDx7Z0lt3xEwHwYDVR0jBBgwFoAUsCnAgnTXScTzJN6bRDx7Z0lt\n"
    "3xEwDwYDVR0TAQH/BAUwAwEB/zANBgkqhkiG9w0BAQsFAAOCAQEAMbSEeDhalm0F\n"
    "TorHfPtH9Zx3Rd6Wy9neluOtgm5SoeicO57q1AVtRm/6YTAoVrpHRnoXN3fAFjh0\n"
    "MuXr0i9xDxCpIUZsrYM2votKwdxUZMmd2lPbp5F6jSpCCQGlWZly3iqQwDyKz8eo\n"
    "t1RHZA7tZvaLrV6HkfKKrHDC+5qO6/vqeMQD6AJk2U3v4y6znx4X0BDq9+nut7ba\n"
    "QwvEamqp2DNL9O1WJ/xjiOgmd8vr19HLfzMWL4ysTXxt2XA3uUX+n/J9DNkUvSKj\n"
    "6AP/hVMq1y0xVTpLTO8J69pwgyXHJ5TInlNlfU7bZ/APyKOvLIX9TD/YXKRwPDGn\n"
    "qoWzxF+p3g==\n"
    "-----END CERTIFICATE-----\n";

// Paths of the three files in the walk's temporary directory. Every row is handed them, but only
// config_put, remote_upgrade and cert_put read one.
struct Files {
    QString config, remote, cert;
};

// What a call reports beyond its reply. notifications counts calls of the diagnostic record's
// notify callback, and progress keeps each value the remote upgrade reports, in order.
struct Extra {
    int notifications = 0;
    QList<double> progress;
};

using Call = std::function<void(QOVABaseUSBDevice &, Outcome &, Extra &, const Files &)>;

// One catalogue call with an expectation per family. name labels failures through SCOPED_TRACE and
// selects the rows that get extra checks.
struct Row {
    const char *name;
    Call call;
    Expect orbrin;
    Expect vasko;
};

// The same join parameters go to each family in a different wrapper. Orbrin sends them in a wifi
// connect body; Vasko sends a network body with network_mode "Wi-Fi" and that connect body under
// WIFI_SETTINGS.
const QJsonObject kWalkJoin{{"ssid", "Meeting Room"}, {"securityType", "WPA2-PSK"}, {"password", "pw12345678"},
                        {"dhcp", true}, {"auto_connect", true}};
// Holds a nested object, an empty string and a mixed array, so the body comparison shows that each
// reaches the device as given.
const QJsonObject kNetwork{{"network_mode", "Ethernet"},
                           {"IPV4setting", QJsonObject{{"dns1", "9.9.9.9"}, {"dns2", ""},
                                                       {"dns_domain", "corp"}, {"dhcp", 1}}},
                           {"note", QJsonArray{1, "x"}}};
// Sent as the whole body of csr_set.
const QJsonObject kCsr{{"csr_info_provision_country", "DE"}, {"csr_info_provision_state", "BE"},
                       {"csr_info_provision_locality", "Berlin"}, {"csr_info_provision_organization", "Lab"},
                       {"csr_info_provision_unit", "IT"}, {"csr_info_provision_common_name", "room-1"}};

// Wraps one statement in a capture-less lambda of the Call signature. The void casts keep rows
// that ignore x or f free of unused-parameter warnings, and inner lambdas reach the row's Extra
// through the reference x.
#define CALL(body) [](QOVABaseUSBDevice &d, Outcome &o, Extra &x, const Files &f) { (void)x, (void)f; body; }

// In order: a request may rely on what an earlier one left on the device
// (a certificate installed before it is deleted, the restart last).
std::vector<Row> rows()
{
    // One Expect for both families, used for requests each builds the same way.
    auto both = [](const char *name, Call call, Expect e) { return Row{name, std::move(call), e, e}; };
    // msg_id belongs to the request kind, not the row, so rows share it: every preset sends 15,
    // connect and forget send 8, and login and the password change send 17. A preset's index
    // becomes its url, "preset_" and the number. preset_5 is built by neither family, and Orbrin
    // builds only presets 1 and 2. The two general_set rows differ in the vivid-mode argument,
    // which only Orbrin sends, as the text "false".
    return {
        both("general_get", CALL(d.getUSBDeviceGeneralInformationWithBlock(o.completionBlock(), o.failureBlock())),
             get(1, "general", "OrbrinGeneralInformationModel")),
        {"general_set_vivid",
         CALL(d.setUSBDeviceGeneralInformationWithBlock("Board Room", "DE", "manual", "ntp.example", false,
                                                        o.successBlock(), o.failureBlock())),
         put(2, "general", {{"device_name", "Board Room"}, {"country_region", "DE"}, {"ntp_mode", "manual"},
                            {"ntp_server", "ntp.example"}, {"camera_vivid_mode", "false"}}),
         nothing()},
        both("general_set",
             CALL(d.setUSBDeviceGeneralInformationWithBlock("Board Room", "FR", "auto", "", o.successBlock(),
                                                            o.failureBlock())),
             put(2, "general", {{"device_name", "Board Room"}, {"country_region", "FR"}, {"ntp_mode", "auto"},
                                {"ntp_server", ""}})),
        both("bluetooth_get", CALL(d.getUSBBloothInformationwithBlock(o.completionBlock(), o.failureBlock())),
             get(3, "bluetooth", "BloothModel")),
        both("bluetooth_set",
             CALL(d.setUSBDeviceBloothEnable(true, false, true, o.successBlock(), o.failureBlock())),
             put(4, "bluetooth", {{"enable", true}, {"autopair_enable", false}, {"ble_enable", true}})),
        both("bluetooth_pair", CALL(d.setUSBDeviceBlueAutoPair(o.successBlock(), o.failureBlock())),
             put(14, "bluetooth_pair", {{"action", "pair"}})),
        {"wifi_enable", CALL(d.setUSBDeviceWifiEnable(true, o.successBlock(), o.failureBlock())),
         put(5, "wifi", {{"wifi_action", "enable"}}), nothing()},
        {"wifi_status", CALL(d.getUSBWifiStatusWithBlock(o.completionBlock(), o.failureBlock())),
         get(6, "wifi_status", "WiFiStatusModel"), nothing()},
        both("wifi_list", CALL(d.getUSBWifiInformationListWithBlock(o.completionBlock(), o.failureBlock())),
             get(7, "wifi_available_ssid", "WifiInfoModel")),
        {"wifi_connect", CALL(d.connectDeviceSpecficWifi(kWalkJoin, o.successBlock(), o.failureBlock())),
         put(8, "wifi", {{"wifi_action", "connect"}, {"wifi_connect_param", kWalkJoin}}),
         put(8, "network", {{"network_mode", "Wi-Fi"},
                            {"WIFI_SETTINGS", QJsonObject{{"wifi_action", "connect"}, {"wifi_connect_param", kWalkJoin}}}})},
        both("wifi_saved", CALL(d.getUSBWifiConnetcedWithBlock(o.completionBlock(), o.failureBlock())),
             get(13, "wifi_saved_ssid", "SavedSSIDInfoModel")),
        both("wifi_forget",
             CALL(d.disconnectDeviceSpecficWifi(QJsonObject{{"ssid", "Guest"}}, o.successBlock(), o.failureBlock())),
             put(8, "wifi", {{"wifi_action", "delete"}, {"wifi_connect_param", QJsonObject{{"ssid", "Guest"}}}})),
        {"wifi_security_type", CALL(d.setDeviceWifiSecurityType(kWalkJoin, o.successBlock(), o.failureBlock())),
         put(66, "wifi", {{"wifi_action", "connect"}, {"wifi_connect_param", kWalkJoin}}), nothing()},
        both("config_get", CALL(d.getUSBDeviceConfigFile(o.completionBlock(), o.failureBlock())),
             get(9, "config_file", "NSData")),
        both("config_put", CALL(d.setUSBDeviceConfigFileWithFilePath(f.config, o.successBlock(), o.failureBlock())),
             putFile(10, "config_file", kConfigBytes)),
        both("system_log", CALL(d.getUSBDeviceLog(o.completionBlock(), o.failureBlock())),
             get(11, "system_log", "NSData")),
        both("device_info", CALL(d.getUSBDeviceDeviceInformationWithBlock(o.completionBlock(), o.failureBlock())),
             get(12, "device_info", "DeviceInfoModel")),
        {"preset_0", CALL(d.setUSBDeviceCameraPreset(0, "restore", o.successBlock(), o.failureBlock())),
         nothing(), put(15, "preset_0", {{"action", "restore"}})},
        both("preset_1", CALL(d.setUSBDeviceCameraPreset(1, "save", o.successBlock(), o.failureBlock())),
             put(15, "preset_1", {{"action", "save"}})),
        both("preset_2", CALL(d.setUSBDeviceCameraPreset(2, "restore", o.successBlock(), o.failureBlock())),
             put(15, "preset_2", {{"action", "restore"}})),
        {"preset_3", CALL(d.setUSBDeviceCameraPreset(3, "save", o.successBlock(), o.failureBlock())),
         nothing(), put(15, "preset_3", {{"action", "save"}})},
        {"preset_4", CALL(d.setUSBDeviceCameraPreset(4, "save", o.successBlock(), o.failureBlock())),
         nothing(), put(15, "preset_4", {{"action", "save"}})},
        both("preset_5", CALL(d.setUSBDeviceCameraPreset(5, "save", o.successBlock(), o.failureBlock())), nothing()),
        both("tracking_set",
             CALL(d.setUSBDeviceAutoTracking(true, false, "Fast", "Wide", o.successBlock(), o.failureBlock())),
             put(16, "auto_tracking", {{"group_framing", true}, {"talker_tracking", false},
                                       {"tracking_speed", "Fast"}, {"framing_size", "Wide"}})),
        both("tracking_get", CALL(d.getUSBDeviceAutoTracking(o.completionBlock(), o.failureBlock())),
             get(35, "auto_tracking", "AutoTrackingModel")),
        both("login", CALL(d.loginUSBDeviceAdmin("", o.successBlock(), o.failureBlock())),
             put(17, "login", {{"password", ""}})),
        both("password_change", CALL(d.modifyAdminPassword("", "S3cretPw", o.successBlock(), o.failureBlock())),
             put(17, "admin", {{"old_password", ""}, {"new_password", "S3cretPw"}})),
        both("simple_password_set", CALL(d.setSimpePasswordWithStatus(true, o.successBlock(), o.failureBlock())),
             put(30, "simple_password", {{"simple_password", true}})),
        both("simple_password_get", CALL(d.getSimplePasswordStatus(o.completionBlock(), o.failureBlock())),
             get(31, "simple_password", "SimplePasswordModel")),
        both("password_enable_get", CALL(d.getUSBDevicePasswordEnableModel(o.completionBlock(), o.failureBlock())),
             get(32, "enable_password", "PasswordEnableModel")),
        both("audio_set", CALL(d.setUSBAudioSetting(true, false, true, false, o.successBlock(), o.failureBlock())),
             put(19, "audio", {{"noise_blocker", true}, {"acoustic_beam", false}, {"stereo", true}, {"bass", false}})),
        {"audio_orbrin_set",
         CALL(d.setUSBAudioOrbrinSetting(true, "90", true, false, o.successBlock(), o.failureBlock())),
         put(19, "audio", {{"noise_blocker", true}, {"acoustic_beam", "90"}, {"stereo", true}, {"bass", false}}),
         nothing()},
        // The video bar's firmware answers the text form, which the general
        // form cannot hold.
        {"audio_get", CALL(d.getUSBAudioSetting(o.completionBlock(), o.failureBlock())),
         failing(get(20, "audio", "AudioSettingModel"), "Model decoding failed"),
         get(20, "audio", "AudioSettingModel")},
        {"audio_orbrin_get", CALL(d.getUSBAudioOrbrinSetting(o.completionBlock(), o.failureBlock())),
         get(20, "audio", "AudioSettingOrbrinModel"), nothing()},
        both("diagnostic_start",
             CALL(d.requestUSBDiagnosticRecord(true, [&x] { ++x.notifications; }, o.completionBlock(), o.failureBlock())),
             get(21, "audio_diagnostic_record_start", "NSData")),
        both("diagnostic_stop",
             CALL(d.requestUSBDiagnosticRecord(false, [&x] { ++x.notifications; }, o.completionBlock(), o.failureBlock())),
             get(21, "audio_diagnostic_record_stop", "NSData")),
        both("provision_get", CALL(d.getUSBDeviceProvisionServerInformation(o.completionBlock(), o.failureBlock())),
             get(22, "provision_server", "ProvisionServerInfoModel")),
        both("provision_set",
             CALL(d.setUSBDeviceProvisionInformation("https://p.example", "user", "pw", "Manual", "https",
                                                     o.successBlock(), o.failureBlock())),
             put(34, "provision_server", {{"provision_server_url", "https://p.example"}, {"provision_username", "user"},
                                          {"provision_password", "pw"}, {"provision_mode", "Manual"},
                                          {"provision_server_type", "https"}})),
        {"dhcp_option", CALL(d.setUSBDeviceDhcpOption(QStringLiteral("43"), o.successBlock(), o.failureBlock())),
         nothing(), put(65, "provision_server", {{"provision_mode", "Auto"}, {"provision_dhcp_opt", 43}})},
        both("osd_get", CALL(d.getUSBDeviceOsd(o.completionBlock(), o.failureBlock())), get(23, "osd", "OSDModel")),
        both("osd_set", CALL(d.setUSBDeviceOsd(false, o.successBlock(), o.failureBlock())),
             put(24, "osd", {{"enable", false}})),
        both("oob_get", CALL(d.getUSBDeviceOob(o.completionBlock(), o.failureBlock())),
             get(25, "if_need_oob", "OOBModel")),
        {"coredump", CALL(d.getUSBDeviceCoredumpLog(o.completionBlock(), o.failureBlock())),
         get(27, "coredump_log", "NSData"), nothing()},
        both("time_sync", CALL(d.syncDesktopTimeToOrbrin(1700000000123LL, "CET", o.successBlock(), o.failureBlock())),
             put(29, "time_sync", {{"time", 1700000000123LL}, {"timezone", "CET"}})),
        {"remote_upgrade",
         CALL(d.usbUSBRemoteControlUpdate("ignored", f.remote, [&x](double p) { x.progress.append(p); },
                                          o.successBlock(), o.failureBlock())),
         putFile(33, "remote_control_upgrade", kRemoteBytes), nothing()},
        {"extension_get", CALL(d.getUSBDeviceCameraExtensionFeature(o.completionBlock(), o.failureBlock())),
         nothing(), get(36, "camera_extension_feature", "CameraExtensionFeatureModel")},
        {"extension_set",
         CALL(d.setUSBDeviceCameraExtensionFeature(true, false, true, o.successBlock(), o.failureBlock())),
         nothing(),
         put(37, "camera_extension_feature",
             {{"skin_enhancement", true}, {"wide_dynamic_range", false}, {"participant_count", true}})},
        {"network_enable",
         CALL(d.enableVaskoNetwork(QJsonObject{{"network_mode", "Ethernet"}}, o.successBlock(), o.failureBlock())),
         nothing(), put(38, "network", {{"network_mode", "Ethernet"}})},
        both("network_status", CALL(d.getUSBNetworkConnectionInformation(o.completionBlock(), o.failureBlock())),
             get(39, "network_status", "NetworkInfoModel")),
        both("network_set", CALL(d.connectUSBNetwork(kNetwork, o.successBlock(), o.failureBlock())),
             put(40, "network", kNetwork)),
        {"misc_get", CALL(d.getUSBDeviceMiscellaneousStatus(o.completionBlock(), o.failureBlock())),
         nothing(), get(41, "Miscellaneous", "MiscellaneousModel")},
        {"misc_set", CALL(d.setUSBDeviceMiscellaneousStatus(true, false, o.successBlock(), o.failureBlock())),
         nothing(), put(42, "Miscellaneous", {{"power_injector", true}, {"compatible_mode", false}})},
        {"microphones", CALL(d.setUSBDeviceIntergratedMicrophones(false, o.successBlock(), o.failureBlock())),
         nothing(), put(59, "Miscellaneous", {{"microphone_enable", false}})},
        both("csr_set", CALL(d.setUSBCSRInfoProvision(kCsr, o.successBlock(), o.failureBlock())),
             put(44, "csr_info_provision", kCsr)),
        both("csr_get", CALL(d.getUSBDeviceCsrProvisionFile(o.completionBlock(), o.failureBlock())),
             get(45, "csr_file_provision", "NSData")),
        both("cert_put",
             CALL(d.putUSBDeviceCertificateWithFilePath(f.cert, "wifi_ca_cert", o.successBlock(), o.failureBlock())),
             putFile(46, "wifi_ca_cert", kCertBytes)),
        both("cert_info", CALL(d.getInstalledCertificateinfo(o.completionBlock(), o.failureBlock())),
             get(48, "cert_info", "CertInfo")),
        both("cert_detail",
             CALL(d.getInstalledCertificateDetailInfo("wifi_server_detail", o.completionBlock(), o.failureBlock())),
             get(49, "wifi_server_detail", "DetailInfo")),
        both("cert_delete", CALL(d.deleteUSBDeviceCaCertificate("wifiCaCert", o.successBlock(), o.failureBlock())),
             put(47, "ca_delete", {{"ca_type", "wifiCaCert"}})),
        both("cert_password", CALL(d.setUSBDeviceCertificatePassword("pw", o.successBlock(), o.failureBlock())),
             put(50, "wifi_client_cert_password", {{"password", "pw"}})),
        both("server_validate_set",
             CALL(d.setUSBDeviceCertificateServerValidate(true, o.successBlock(), o.failureBlock())),
             put(51, "server_ca_validation", {{"enable", true}})),
        {"server_validate_get", CALL(d.getValidateCertificateinfo(o.completionBlock(), o.failureBlock())),
         nothing(), get(62, "server_ca_validation", "ValidateCertificateModel")},
        {"conversation_get", CALL(d.getUSBConversationMode(o.completionBlock(), o.failureBlock())),
         get(52, "conversation_view", "ConversationModeModel"), nothing()},
        {"conversation_set", CALL(d.setUSBConversationMode(true, o.successBlock(), o.failureBlock())),
         put(53, "conversation_view", {{"conversation_view_mode", "1"}}), nothing()},
        {"lecture_get", CALL(d.getUSBLectureMode(o.completionBlock(), o.failureBlock())),
         get(63, "lecture_mode", "LectureModeModel"), nothing()},
        {"lecture_set", CALL(d.setUSBLectureMode(true, o.successBlock(), o.failureBlock())),
         put(64, "lecture_mode", {{"enable", true}}), nothing()},
        both("frame_get", CALL(d.getUSBDeviceTrackingFrame(o.completionBlock(), o.failureBlock())),
             get(54, "maximum_zoom_level", "TrackingFrameModel")),
        both("frame_set", CALL(d.setUSBDeviceTrackingFrame("3", o.successBlock(), o.failureBlock())),
             put(55, "maximum_zoom_level", {{"zoom_level", "3"}})),
        both("smooth_get", CALL(d.getUSBDeviceSmoothTracking(o.completionBlock(), o.failureBlock())),
             get(56, "smooth_transition", "SmoothTrackingModel")),
        both("smooth_set", CALL(d.setUSBDeviceSmoothTracking(false, o.successBlock(), o.failureBlock())),
             put(57, "smooth_transition", {{"smooth_transition_mode", "0"}})),
        {"stereo_set", CALL(d.setUSBDeviceSetAudioStereo(true, o.successBlock(), o.failureBlock())),
         nothing(), put(61, "audio", {{"stereo", true}})},
        {"stereo_get", CALL(d.getUSBDeviceAudioStereo(o.completionBlock(), o.failureBlock())),
         nothing(), get(60, "audio", "VaskoAudioSettingModel")},
        both("restart", CALL(d.sendUSBDeviceOpsCmd("restart", o.successBlock(), o.failureBlock())),
             put(18, "ops", {{"action", "restart"}})),
    };
}

// Writes bytes under name inside dir and returns the full path that the rows read back.
QString writeFile(const QTemporaryDir &dir, const char *name, const QByteArray &bytes)
{
    const QString path = dir.filePath(QString::fromLatin1(name));
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(bytes);
    return path;
}

// Parameterised by family; each instance runs the whole walk against its own simulated device.
class CatalogueWalk : public ::testing::TestWithParam<sim::Family> {};

TEST_P(CatalogueWalk, EveryRequestReachesTheDeviceAndComesBackDecoded)
{
    const sim::Family family = GetParam();
    // One device serves every row, so whatever a row leaves on it carries into the rows after it.
    SimulatedFamilyDevice sim(family);
    // Without the protocol interface no request could reach the device, so the walk stops here.
    ASSERT_TRUE(sim.ready());
    // The three files are removed when dir goes out of scope at the end of the test.
    QTemporaryDir dir;
    const Files files{writeFile(dir, "config.xml", kConfigBytes), writeFile(dir, "remote.bin", kRemoteBytes),
                      writeFile(dir, "ca.pem", kCertBytes)};

    for (const Row &row : rows()) {
        // Tags every failure below with the row's name.
        SCOPED_TRACE(row.name);
        // Any family other than Orbrin takes the Vasko column.
        const Expect &e = family == sim::Family::Orbrin ? row.orbrin : row.vasko;
        // Each row then sees only the requests it caused. For rows that send nothing, that is only
        // the follow-up read.
        sim.device->clearReceivedRequests();
        // Fresh per row, so counts and values start empty for each call.
        Outcome outcome;
        Extra extra;
        // Only starts the request; the answer comes later through a callback, so nothing can be
        // checked yet.
        row.call(*sim.object, outcome, extra, files);

        if (!e.sent) {
            // A read asked after it is answered in order: once its answer is
            // heard, anything the row had sent has reached the device, and
            // anything the row had posted has run.
            Outcome after;
            // device_info is built by both families and answered with a completion, so hearing its
            // answer marks that the device has handled whatever came before it.
            sim.object->getUSBDeviceDeviceInformationWithBlock(after.completionBlock(), after.failureBlock());
            // An ASSERT returns from the test, so an unanswered marker also ends the walk for the
            // remaining rows.
            ASSERT_TRUE(waitUntil([&] { return after.calls > 0; })) << "the read asked after the row went unanswered";
            ASSERT_TRUE(runPostedEvents());
            const auto received = sim.device->receivedRequests();
            // Only the marker's request is there, which shows the row put nothing on the bus.
            ASSERT_EQ(received.size(), 1u);
            EXPECT_EQ(QJsonDocument::fromJson(received.front().head).object().value("url"), QStringLiteral("device_info"));
            // No callback of the row ran, neither success nor failure.
            EXPECT_EQ(outcome.calls, 0);
            continue;
        }
        // Any of the three callbacks ends the wait; which one came is checked below.
        ASSERT_TRUE(waitUntil([&] { return outcome.calls > 0; })) << "no callback";
        // Lets posted work finish before counting, so a second callback queued behind the first is
        // counted too.
        ASSERT_TRUE(runPostedEvents());
        // Exactly one callback: a success or failure followed by another shows up as 2.
        EXPECT_EQ(outcome.calls, 1);

        const auto received = sim.device->receivedRequests();
        // The request went out once; a repeated or split request makes this fail.
        ASSERT_EQ(received.size(), 1u);
        const sim::SimReceivedRequest &request = received.front();
        // The raw head is printed on mismatch so the differing key can be seen.
        EXPECT_EQ(QJsonDocument::fromJson(request.head).object(), e.head) << request.head.constData();
        if (e.body) {
            // dataType 0 marks a JSON body.
            EXPECT_EQ(request.dataType, 0);
            EXPECT_EQ(QJsonDocument::fromJson(request.body).object(), *e.body) << request.body.constData();
        } else if (e.file) {
            // dataType 1 marks a file, whose bytes must match those on disk exactly.
            EXPECT_EQ(request.dataType, 1);
            EXPECT_EQ(request.body, *e.file);
        } else {
            // A GET carries no body.
            EXPECT_TRUE(request.body.isEmpty()) << request.body.constData();
        }

        switch (e.reply) {
        case Reply::Success:
            // On mismatch, the failure text, if one came, is printed alongside.
            EXPECT_EQ(outcome.success, QStringLiteral("Success!")) << qPrintable(outcome.failure.value_or(""));
            break;
        case Reply::Model:
            // ASSERT rather than EXPECT because model() is dereferenced next. A failure here also
            // ends the walk for the later rows.
            ASSERT_TRUE(outcome.model()) << qPrintable(outcome.failure.value_or(""));
            // className() must equal the name given to get(), for example "DeviceInfoModel" for
            // device_info.
            EXPECT_EQ(outcome.model()->className(), e.detail);
            break;
        case Reply::Raw:
            ASSERT_TRUE(outcome.bytes()) << qPrintable(outcome.failure.value_or(""));
            // The answer must carry some bytes; their content is not checked.
            EXPECT_FALSE(outcome.bytes()->isEmpty());
            break;
        case Reply::Failure:
            ASSERT_TRUE(outcome.failure);
            // Only the start of the text is compared, such as "Model decoding failed" for
            // audio_get on Orbrin, so whatever follows it may vary.
            EXPECT_TRUE(outcome.failure->startsWith(e.detail)) << qPrintable(*outcome.failure);
            break;
        }
        // Matches both diagnostic rows, start and stop.
        if (QLatin1String(row.name).startsWith(QLatin1String("diagnostic_"))) {
            EXPECT_EQ(extra.notifications, 1);   // installed after the send, run by the reply
        }
        if (QLatin1String(row.name) == QLatin1String("remote_upgrade")) {
            // The upgrade must have reported progress at least once, and its last value must be
            // 1.0, a complete upload.
            ASSERT_FALSE(extra.progress.isEmpty());
            EXPECT_DOUBLE_EQ(extra.progress.last(), 1.0);
        }
    }
}

// Runs the walk once per family. The name generator makes the instance names end in Orbrin or
// Vasko instead of an index.
INSTANTIATE_TEST_SUITE_P(Families, CatalogueWalk, ::testing::Values(sim::Family::Orbrin, sim::Family::Vasko),
                         [](const auto &info) {
                             return std::string(info.param == sim::Family::Orbrin ? "Orbrin" : "Vasko");
                         });

} // namespace

// Whether a request may go out again behind an identical one that has had no
// reply. The marks below are written from what each request does on the
// device, not read off the catalogue: every row of the catalogue must have
// one here, so a request added or marked without thought fails.
//
// Acts again when repeated, so asked once: a pairing (another pairing
// window), a password change (the repeat carries an old password no longer
// in force), a restart or a factory reset (the device goes down again), a
// firmware upload (the remote control flashed again), a signing request (a
// new key pair each time) and a preset's save (the position the camera has
// when the repeat comes). Everything else reads, or sets the values it
// carries, so a repeat leaves the device as the first one did.
TEST(CatalogueRepeat, RequestsThatActAgainWhenRepeatedAreAskedOnce)
{
    using R = QOVARequest;
    // One-letter names keep the mark table to a few columns.
    constexpr QOVARepeat H = QOVARepeat::Harmless;
    constexpr QOVARepeat O = QOVARepeat::Once;
    // A request and the action its first body field names (none: any).
    struct Mark {
        // The request kind a catalogue row builds.
        R request;
        // Null makes the mark apply whatever the action; otherwise it applies only when the
        // request is built with that action as its first value.
        const char *action;
        QOVARepeat repeat;
    };
    // CameraPreset and Ops carry one mark per action. Every mark that matches a row is checked
    // against a build of its own, so such a request is built once per mark.
    const Mark marks[] = {
        {R::GeneralGet, nullptr, H}, {R::GeneralSetWithVividMode, nullptr, H}, {R::GeneralSet, nullptr, H},
        {R::BluetoothGet, nullptr, H}, {R::BluetoothSet, nullptr, H}, {R::WifiEnable, nullptr, H},
        {R::WifiStatusGet, nullptr, H}, {R::WifiListGet, nullptr, H}, {R::WifiConnect, nullptr, H},
        {R::WifiConnectNetwork, nullptr, H}, {R::WifiDisconnect, nullptr, H}, {R::ConfigFileGet, nullptr, H},
        {R::ConfigFilePut, nullptr, H}, {R::SystemLogGet, nullptr, H}, {R::DeviceInfoGet, nullptr, H},
        {R::WifiSavedGet, nullptr, H}, {R::BluetoothPair, nullptr, O},
        {R::CameraPreset, "save", O}, {R::CameraPreset, "restore", H},
        {R::AutoTrackingSet, nullptr, H}, {R::AdminLogin, nullptr, H}, {R::AdminPasswordChange, nullptr, O},
        {R::Ops, "restart", O}, {R::Ops, "reset", O},
        {R::AudioSet, nullptr, H}, {R::AudioOrbrinSet, nullptr, H}, {R::AudioGet, nullptr, H},
        {R::AudioOrbrinGet, nullptr, H}, {R::AudioDiagnosticRecord, nullptr, H},
        {R::ProvisionServerGet, nullptr, H}, {R::OsdGet, nullptr, H}, {R::OsdSet, nullptr, H},
        {R::OobGet, nullptr, H}, {R::Cancel, nullptr, H}, {R::CoredumpLogGet, nullptr, H},
        {R::TimeSync, nullptr, H}, {R::SimplePasswordSet, nullptr, H}, {R::SimplePasswordGet, nullptr, H},
        {R::PasswordEnableGet, nullptr, H}, {R::RemoteControlUpgrade, nullptr, O},
        {R::ProvisionServerSet, nullptr, H}, {R::AutoTrackingGet, nullptr, H},
        {R::CameraExtensionGet, nullptr, H}, {R::CameraExtensionSet, nullptr, H}, {R::NetworkEnable, nullptr, H},
        {R::NetworkStatusGet, nullptr, H}, {R::NetworkSet, nullptr, H}, {R::MiscellaneousGet, nullptr, H},
        {R::MiscellaneousSet, nullptr, H}, {R::CsrInfoSet, nullptr, O}, {R::CsrFileGet, nullptr, H},
        {R::CertificatePut, nullptr, H}, {R::CaDelete, nullptr, H}, {R::CertInfoGet, nullptr, H},
        {R::CertDetailGet, nullptr, H}, {R::CertPasswordSet, nullptr, H}, {R::ServerValidationSet, nullptr, H},
        {R::ConversationGet, nullptr, H}, {R::ConversationSet, nullptr, H}, {R::TrackingFrameGet, nullptr, H},
        {R::TrackingFrameSet, nullptr, H}, {R::SmoothTrackingGet, nullptr, H},
        {R::SmoothTrackingSet, nullptr, H}, {R::MicrophonesSet, nullptr, H}, {R::AudioStereoGet, nullptr, H},
        {R::AudioStereoSet, nullptr, H}, {R::ServerValidationGet, nullptr, H}, {R::LectureGet, nullptr, H},
        {R::LectureSet, nullptr, H}, {R::DhcpOptionSet, nullptr, H}, {R::WifiSecurityTypeSet, nullptr, H},
    };
    // Each catalogue row must be named by at least one mark below.
    for (const QOVACatalogueRow &row : QOVARequestCatalogue::rows()) {
        bool marked = false;
        for (const Mark &mark : marks) {
            if (mark.request != row.request)
                continue;
            marked = true;
            // Arguments only complete enough to build the request: just the url and, for marks
            // with an action, the first value.
            QOVARequestArguments arguments;
            // Each url rule gets a url argument of its kind: a preset index of 1, a url the caller
            // names, a flag, or nothing for a fixed url.
            switch (row.urlRule) {
            case QOVAUrlRule::Preset: arguments.url = QVariant::fromValue(quint64(1)); break;
            case QOVAUrlRule::Caller: arguments.url = QStringLiteral("wifi_ca_cert"); break;
            case QOVAUrlRule::Flag: arguments.url = true; break;
            case QOVAUrlRule::Fixed: break;
            }
            // The action goes in as the first value, so a request marked per action is built with
            // that action.
            if (mark.action)
                arguments.values << QString::fromLatin1(mark.action);
            // Only the repeat mark of the built request is checked here, not its head or body.
            const QOVABuiltRequest built = QOVARequestCatalogue::build(row.request, arguments);
            // On mismatch, prints the url, the action and the mark the build gave.
            EXPECT_EQ(built.repeat, mark.repeat)
                << qPrintable(built.head.value("url").toString()) << " " << (mark.action ? mark.action : "")
                << ": marked " << (built.repeat == O ? "once" : "harmless");
        }
        // Fails for a catalogue row that no mark names. A row without a fixed url prints as "a url
        // the caller names".
        EXPECT_TRUE(marked) << "no mark written for the request of msg_id " << row.msgId << " ("
                            << (row.url ? row.url : "a url the caller names") << ")";
    }
}
