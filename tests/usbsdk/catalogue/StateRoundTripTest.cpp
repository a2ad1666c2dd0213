// A PUT changes what the matching GET returns afterwards, read back through
// the whole host side as the decoded model, in the GET's own kinds.

#include "CatalogueSupport.h"

#include "QOVAPayloadModels.h"

#include <gtest/gtest.h>

using namespace cataloguetest;

namespace {

using Put = std::function<void(QOVABaseUSBDevice &, Outcome &)>;
using Get = std::function<void(QOVABaseUSBDevice &, Outcome &)>;
using Check = std::function<void(const QOVAModelRef &)>;

// One round trip: a host-side setter, a getter, and a check on the decoded model. The firmware is
// passed to SimulatedFamilyDevice; only one case sets it, to "1.0".
struct RoundTrip {
    const char *name;
    sim::Family family;
    QString firmware;
    Put put;
    Get get;
    Check check;
};

void PrintTo(const RoundTrip &c, std::ostream *os) { *os << c.name; }

// Casts the decoded model to the expected type. EXPECT_TRUE records a wrong type without stopping,
// and the null result makes CHECK skip its body.
template <class M>
std::shared_ptr<const M> as(const QOVAModelRef &model)
{
    auto typed = qova_model_cast<M>(model);
    EXPECT_TRUE(typed);
    return typed;
}

// Short aliases keep the table rows narrow.
const sim::Family O = sim::Family::Orbrin;
const sim::Family V = sim::Family::Vasko;

// Used for both setters and getters: d is the device and o collects the outcome. The lambdas
// capture nothing, so each converts to the std::function members.
#define PUT(body) [](QOVABaseUSBDevice &d, Outcome &o) { body; }
// An ASSERT inside the body returns only from this lambda, not from the whole test.
#define CHECK(M, body) [](const QOVAModelRef &ref) { auto m = as<M>(ref); if (m) { body; } }

const std::vector<RoundTrip> &cases()
{
    // The getter may read a different resource from the one set. The general name is read back
    // through device info, and the DHCP option through the provision information. Values change
    // kind on the way: a bool flag comes back as a bool, the zoom text "4" as the integer 4, and
    // the option "120" as 120.0 with mode "Auto". The joined ssid comes back as octet codes, which
    // are rebuilt into bytes.
    static const std::vector<RoundTrip> list = {
        {"general_vivid_text", O, {},
         PUT(d.setUSBDeviceGeneralInformationWithBlock("Lab", "DE", "manual", "ntp.lab", true, o.successBlock(),
                                                       o.failureBlock())),
         PUT(d.getUSBDeviceGeneralInformationWithBlock(o.completionBlock(), o.failureBlock())),
         CHECK(OrbrinGeneralInformationModel, {
             EXPECT_EQ(m->device_name, "Lab");
             EXPECT_EQ(m->ntp_server, "ntp.lab");
             EXPECT_EQ(m->camera_vivid_mode, QStringLiteral("true"));
         })},
        {"general_name_in_device_info", V, {},
         PUT(d.setUSBDeviceGeneralInformationWithBlock("Cam 2", "FR", "auto", "", o.successBlock(), o.failureBlock())),
         PUT(d.getUSBDeviceDeviceInformationWithBlock(o.completionBlock(), o.failureBlock())),
         CHECK(DeviceInfoModel, {
             EXPECT_EQ(m->device_name, "Cam 2");
             EXPECT_EQ(m->country_region, "FR");
         })},
        {"conversation_digit_to_bool", O, {},
         PUT(d.setUSBConversationMode(true, o.successBlock(), o.failureBlock())),
         PUT(d.getUSBConversationMode(o.completionBlock(), o.failureBlock())),
         CHECK(ConversationModeModel, EXPECT_TRUE(m->conversation_view_mode))},
        {"smooth_digit_to_bool", V, {},
         PUT(d.setUSBDeviceSmoothTracking(true, o.successBlock(), o.failureBlock())),
         PUT(d.getUSBDeviceSmoothTracking(o.completionBlock(), o.failureBlock())),
         CHECK(SmoothTrackingModel, EXPECT_TRUE(m->smooth_transition_mode))},
        {"zoom_level_text_to_integer", O, {},
         PUT(d.setUSBDeviceTrackingFrame("4", o.successBlock(), o.failureBlock())),
         PUT(d.getUSBDeviceTrackingFrame(o.completionBlock(), o.failureBlock())),
         CHECK(TrackingFrameModel, EXPECT_EQ(m->zoom_level, 4))},
        {"audio_fence_form", O, {},
         PUT(d.setUSBAudioOrbrinSetting(false, "60", true, false, o.successBlock(), o.failureBlock())),
         PUT(d.getUSBAudioOrbrinSetting(o.completionBlock(), o.failureBlock())),
         CHECK(AudioSettingOrbrinModel, {
             EXPECT_EQ(m->acoustic_beam, "60");
             EXPECT_FALSE(m->isNoise_blocker());
             EXPECT_TRUE(m->isStereo());
         })},
        {"audio_beam_form_on_first_firmware", O, QStringLiteral("1.0"),
         PUT(d.setUSBAudioSetting(true, true, false, true, o.successBlock(), o.failureBlock())),
         PUT(d.getUSBAudioSetting(o.completionBlock(), o.failureBlock())),
         CHECK(AudioSettingModel, {
             EXPECT_TRUE(m->isAcoustic_beam());
             EXPECT_TRUE(m->isBass());
         })},
        {"stereo_alone", V, {},
         PUT(d.setUSBDeviceSetAudioStereo(true, o.successBlock(), o.failureBlock())),
         PUT(d.getUSBDeviceAudioStereo(o.completionBlock(), o.failureBlock())),
         CHECK(VaskoAudioSettingModel, EXPECT_TRUE(m->isStereo()))},
        {"bluetooth", O, {},
         PUT(d.setUSBDeviceBloothEnable(false, true, false, o.successBlock(), o.failureBlock())),
         PUT(d.getUSBBloothInformationwithBlock(o.completionBlock(), o.failureBlock())),
         CHECK(BloothModel, {
             EXPECT_FALSE(m->isEnable());
             EXPECT_TRUE(m->isAutopair_enable());
             EXPECT_FALSE(m->isBle_enable());
         })},
        {"tracking", V, {},
         PUT(d.setUSBDeviceAutoTracking(false, true, "Slow", "Tight", o.successBlock(), o.failureBlock())),
         PUT(d.getUSBDeviceAutoTracking(o.completionBlock(), o.failureBlock())),
         CHECK(AutoTrackingModel, {
             EXPECT_TRUE(m->isTalker_tracking());
             EXPECT_EQ(m->tracking_speed, "Slow");
         })},
        {"password_set", V, {},
         PUT(d.modifyAdminPassword("", "N3wPassword", o.successBlock(), o.failureBlock())),
         PUT(d.getUSBDevicePasswordEnableModel(o.completionBlock(), o.failureBlock())),
         CHECK(PasswordEnableModel, EXPECT_TRUE(m->isEnable_password()))},
        {"provision", O, {},
         PUT(d.setUSBDeviceProvisionInformation("ftps://p", "u", "pw", "Manual", "ftps", o.successBlock(),
                                                o.failureBlock())),
         PUT(d.getUSBDeviceProvisionServerInformation(o.completionBlock(), o.failureBlock())),
         CHECK(ProvisionServerInfoModel, {
             EXPECT_EQ(m->provision_server_info->provision_server_url, QStringLiteral("ftps://p"));
             EXPECT_EQ(m->provision_server_info->provision_mode, QStringLiteral("Manual"));
         })},
        {"dhcp_option", V, {},
         PUT(d.setUSBDeviceDhcpOption(QStringLiteral("120"), o.successBlock(), o.failureBlock())),
         PUT(d.getUSBDeviceProvisionServerInformation(o.completionBlock(), o.failureBlock())),
         CHECK(ProvisionServerInfoModel, {
             EXPECT_EQ(m->provision_server_info->provision_dhcp_opt, 120.0);
             EXPECT_EQ(m->provision_server_info->provision_mode, QStringLiteral("Auto"));
         })},
        {"miscellaneous_microphones", V, {},
         PUT(d.setUSBDeviceIntergratedMicrophones(false, o.successBlock(), o.failureBlock())),
         PUT(d.getUSBDeviceMiscellaneousStatus(o.completionBlock(), o.failureBlock())),
         CHECK(MiscellaneousModel, EXPECT_EQ(m->microphone_enable, QJsonValue(false)))},
        {"camera_extension", V, {},
         PUT(d.setUSBDeviceCameraExtensionFeature(true, true, false, o.successBlock(), o.failureBlock())),
         PUT(d.getUSBDeviceCameraExtensionFeature(o.completionBlock(), o.failureBlock())),
         CHECK(CameraExtensionFeatureModel, {
             EXPECT_TRUE(m->skin_enhancement);
             EXPECT_TRUE(m->wide_dynamic_range);
             EXPECT_FALSE(m->participant_count);
         })},
        {"server_validation", V, {},
         PUT(d.setUSBDeviceCertificateServerValidate(true, o.successBlock(), o.failureBlock())),
         PUT(d.getValidateCertificateinfo(o.completionBlock(), o.failureBlock())),
         CHECK(ValidateCertificateModel, EXPECT_TRUE(m->isServer_ca_validation()))},
        {"lecture", O, {},
         PUT(d.setUSBLectureMode(true, o.successBlock(), o.failureBlock())),
         PUT(d.getUSBLectureMode(o.completionBlock(), o.failureBlock())),
         CHECK(LectureModeModel, EXPECT_TRUE(m->enable))},
        {"static_address", V, {},
         PUT(d.connectUSBNetwork(QJsonObject{{"network_mode", "Ethernet"},
                                             {"IPV4setting", QJsonObject{{"main_ip_address", "10.1.2.3"},
                                                                         {"mask", "255.0.0.0"}, {"gateway", "10.0.0.1"},
                                                                         {"dns1", "10.0.0.2"}, {"dns2", ""},
                                                                         {"dns_domain", ""}, {"dhcp", 0}}}},
                                 o.successBlock(), o.failureBlock())),
         PUT(d.getUSBNetworkConnectionInformation(o.completionBlock(), o.failureBlock())),
         CHECK(NetworkInfoModel, {
             ASSERT_TRUE(m->IPV4setting);
             EXPECT_EQ(m->IPV4setting->main_ip_address, "10.1.2.3");
             EXPECT_EQ(m->IPV4setting->dhcp, 0.0);
             EXPECT_TRUE(m->isNetwork_status());
         })},
        {"network_wifi_join", V, {},
         PUT(d.connectDeviceSpecficWifi(QJsonObject{{"ssid", "Corporate"}, {"securityType", "WPA2-EAP"}},
                                        o.successBlock(), o.failureBlock())),
         PUT(d.getUSBNetworkConnectionInformation(o.completionBlock(), o.failureBlock())),
         CHECK(NetworkInfoModel, {
             EXPECT_EQ(m->network_mode, "Wi-Fi");
             ASSERT_TRUE(m->getWIFIsetting);
             EXPECT_EQ(m->getWIFIsetting->ssid, "Corporate");
             EXPECT_EQ(m->getWIFIsetting->securityType, "WPA2-EAP");
         })},
        {"wifi_join", O, {},
         PUT(d.connectDeviceSpecficWifi(QJsonObject{{"ssid", "Guest"}}, o.successBlock(), o.failureBlock())),
         PUT(d.getUSBWifiStatusWithBlock(o.completionBlock(), o.failureBlock())),
         CHECK(WiFiStatusModel, {
             EXPECT_EQ(m->wifi_status, "connected");
             ASSERT_TRUE(m->wifi_connection_info->mWifiSsid);
             const auto &octets = m->wifi_connection_info->mWifiSsid->octets;
             QByteArray ssid;
             for (qint64 i = 0; i < octets->count && i < octets->buf.size(); ++i)
                 ssid.append(char(octets->buf.at(i).toInt()));
             EXPECT_EQ(ssid, "Guest");
         })},
        {"wifi_saved", O, {},
         PUT(d.connectDeviceSpecficWifi(QJsonObject{{"ssid", "Guest"}}, o.successBlock(), o.failureBlock())),
         PUT(d.getUSBWifiConnetcedWithBlock(o.completionBlock(), o.failureBlock())),
         CHECK(SavedSSIDInfoModel, EXPECT_EQ(m->saved_ssid_info, QJsonArray{"Guest"}))},
        {"wifi_off", O, {},
         PUT(d.setUSBDeviceWifiEnable(false, o.successBlock(), o.failureBlock())),
         PUT(d.getUSBWifiStatusWithBlock(o.completionBlock(), o.failureBlock())),
         CHECK(WiFiStatusModel, {
             EXPECT_FALSE(m->isWifi_enable());
             EXPECT_EQ(m->wifi_status, "disconnected");
         })},
    };
    // Built once on first use and kept alive, since ValuesIn copies its cases from this vector.
    return list;
}

class StateRoundTrip : public ::testing::TestWithParam<RoundTrip> {};

TEST_P(StateRoundTrip, GetReturnsWhatThePutSet)
{
    const RoundTrip &c = GetParam();
    // A simulated device of the case's family, running the case's firmware, reached through the
    // whole host side.
    SimulatedFamilyDevice sim(c.family, c.firmware);
    ASSERT_TRUE(sim.ready());
    Outcome put;
    c.put(*sim.object, put);
    // Replies arrive asynchronously, so the test waits until a callback has fired before reading
    // the outcome.
    ASSERT_TRUE(waitUntil([&] { return put.calls > 0; }));
    // The setter must succeed with the text "Success!"; otherwise the failure text is printed.
    ASSERT_EQ(put.success, QStringLiteral("Success!")) << qPrintable(put.failure.value_or(""));
    Outcome get;
    c.get(*sim.object, get);
    ASSERT_TRUE(waitUntil([&] { return get.calls > 0; }));
    // A missing model means the getter failed, and its failure text is shown.
    ASSERT_TRUE(get.model()) << qPrintable(get.failure.value_or(""));
    c.check(get.model());
}

INSTANTIATE_TEST_SUITE_P(Catalogue, StateRoundTrip, ::testing::ValuesIn(cases()),
                         [](const auto &info) { return std::string(info.param.name); });

// Refusals reach the failure callback, with the device's own text for sign-in and "Reject" for the
// rejected network body.
TEST(StateRoundTripFailures, RefusalsReachTheFailureCallback)
{
    SimulatedFamilyDevice sim(sim::Family::Vasko);
    ASSERT_TRUE(sim.ready());
    Outcome login, network;
    // The password is set on the simulated handler directly, so the wrong sign-in below has a real
    // password to miss.
    sim.handler->setAdminPassword("right");
    sim.object->loginUSBDeviceAdmin("wrong", login.successBlock(), login.failureBlock());
    ASSERT_TRUE(waitUntil([&] { return login.calls > 0; }));
    EXPECT_EQ(login.failure, QStringLiteral("invalid password"));   // the device's own text for sign-in

    // A body without the key the device needs: 400, which the caller sees as "Reject".
    sim.object->enableVaskoNetwork(QJsonObject{{"mode", "Ethernet"}}, network.successBlock(),
                                   network.failureBlock());
    ASSERT_TRUE(waitUntil([&] { return network.calls > 0; }));
    // Unlike sign-in, the caller sees "Reject" here rather than the text the device sent with its
    // 400.
    EXPECT_EQ(network.failure, QStringLiteral("Reject"));
}

} // namespace
