// The rows of the user's requests as the log and a second press see them:
// each row writes its own log lines when the device took it and when it did
// not (with the failure's text), and a row that supersedes takes a second
// press while the first is out.

#include "SettingsAppTestSupport.h"

#include "device/QOVADeviceRequests.h"
#include "device/QOVAUserRequestTable.h"

#include <QFile>
#include <QJsonArray>
#include <QTemporaryDir>

#include <algorithm>
#include <map>
#include <memory>
#include <optional>

using namespace settingsapptest;

namespace {

using R = QOVAUserRequest;

// The line with "%s" filled in, as the log shows it.
QString filled(const char *line, const QString &text)
{
    // Only the first "%s" is replaced; a line without one comes back unchanged. For example, "Get
    // log Failure, reason is %s" with the text "busy lines" gives "Get log Failure, reason is busy
    // lines".
    QString out = QString::fromUtf8(line);
    if (const qsizetype at = out.indexOf(QLatin1String("%s")); at >= 0)
        out.replace(at, 2, text);
    return out;
}

} // namespace

// Keeps one plugged simulated device per serial for the whole test, so several cases on "ORLINES"
// all talk to the same device and see its earlier traffic.
class RequestRows : public SettingsAppFixture {
protected:
    // Keyed by serial. A handle is created on first use and reused afterwards, never replaced.
    std::map<QString, SimHandle> devices;

    SimHandle &device(const char *serial)
    {
        const QString key = QLatin1String(serial);
        // Plugs a device only the first time its serial is asked for. State set on it, such as a
        // request failure, therefore carries into later cases unless cleared.
        if (!devices.count(key)) {
            const bool bar = key.startsWith(QLatin1String("OR"));
            devices[key] = plugDevice(bar ? sim::Family::Orbrin : sim::Family::Vasko, key,
                                      bar ? QStringLiteral("1.3.0.5") : QStringLiteral("V1.3.2"));
            // The state can be null when plugging did not give one; the setup is skipped then, and
            // the caller's ASSERT on dev.state stops the case.
            if (devices[key].state) {
                // This is the password the SignIn and SetupSignIn cases send. The coredump gives
                // CrashDownload something to read.
                devices[key].state->setAdminPassword(QStringLiteral("Lines#2024"));
                devices[key].state->setCoredump(QByteArray("core"));
            }
        }
        return devices[key];
    }

    // Asks the request of the device and waits for its end.
    std::optional<QOVADeviceRequests::Ended> ask(const char *serial, R request, const QJsonObject &fields,
                                                 const QJsonObject &options)
    {
        // Shared so the callback's copy stays valid even if the end arrives after this function
        // has given up waiting and returned.
        auto ended = std::make_shared<std::optional<QOVADeviceRequests::Ended>>();
        QOVANotificationWindow::Subject subject;
        subject.deviceName = QStringLiteral("Lines");
        subject.serialNumber = QLatin1String(serial);
        // The callback only records the end. The result is read by polling `ended` below.
        const bool asked = QOVADeviceRequests::ask({request, subject, fields, options},
                                                   [ended](const QOVADeviceRequests::Ended &end) {
                                                       *ended = end;
                                                       return true;
                                                   });
        EXPECT_TRUE(asked);
        // Gives nullopt when the ask was not taken or no end came within waitUntil's bound.
        // Callers ASSERT on it.
        if (!asked || !waitUntil([&] { return ended->has_value(); }))
            return std::nullopt;
        return *ended;
    }
};

// Each case is asked twice on the same device: first while the device fails its url with 400,
// then, once the failure is cleared, expecting Done and its done line.
TEST_F(RequestRows, EachRowLogsItsOwnLinesWhenDoneAndWhenItFails)
{
    const QJsonObject setup{{QStringLiteral("setup"), true}};
    const QJsonObject setupVasko{{QStringLiteral("setup"), true}, {QStringLiteral("vasko"), true}};
    const QJsonObject fence{{QStringLiteral("beam"), false}};
    struct Case {
        R request;
        const char *serial;
        QJsonObject fields;
        QJsonObject options;
        const char *url;
        bool get;
        const char *doneLine;   // none: the row logs nothing of its own when done
        // Always holds one "%s", filled with the failure's own text.
        const char *failedLine;
    };
    // Restart and FactoryReset come last and run only their failure half, so no device leaves the
    // bus before a later case uses it.
    const Case cases[] = {
        {R::GeneralSave, "ORLINES", {{"device_name", "Lines"}}, {}, "general", false, nullptr,
         "Set General Information failure, reason is %s"},
        {R::LogDownload, "ORLINES", {}, {}, "system_log", true, "Get log Success!", "Get log Failure, reason is %s"},
        {R::CrashDownload, "ORLINES", {}, {}, "coredump_log", true, "Get coredump log Success!",
         "Get coredump log Failure, reason is %s"},
        {R::ConfigExport, "ORLINES", {}, {}, "config_file", true, nullptr, "Export config file failure, reason is %s"},
        {R::SimplePasswordSwitch, "ORLINES", {{"enable", true}}, {}, "simple_password", false,
         "Set Simple Password Success!", "Set Simple Password Failure, reason is %s"},
        {R::SignIn, "ORLINES", {{"password", "Lines#2024"}}, {}, "login", false, "Success login the Orbrin",
         "Login failure, reason is %s"},
        {R::SetupSignIn, "ORLINES", {{"password", "Lines#2024"}}, setup, "login", false, "OOB Sign in successfully.",
         "OOB Sign in failure, reason is %s"},
        {R::SetupSignIn, "VSLINES", {{"password", "Lines#2024"}}, setupVasko, "login", false,
         "Vasko OOB Sign in successfully.", "Vasko OOB Sign in failure, reason is %s"},
        {R::AudioSave, "ORLINES", {{"noise_blocker", true}}, fence, "audio", false, "Succeed to set Noise Blocker.",
         "Set Noise Blocker Failure, reason is %s"},
        {R::AudioSave, "ORLINES", {{"acoustic_beam", "90"}}, fence, "audio", false, "Succeed to set Tarnwall.",
         "Set Tarnwall Failure, reason is %s"},
        {R::AudioSave, "ORLINES", {{"stereo", true}}, fence, "audio", false, "Succeed to set Stereo.",
         "Set Stereo Failure, reason is %s"},
        {R::AudioSave, "ORLINES", {{"bass", true}}, fence, "audio", false, "Succeed to set Bass.",
         "Set Bass Booat Failure, reason is %s"},
        {R::WifiSwitch, "ORLINES", {{"enable", false}}, {}, "wifi", false, "Put WiFi Enable Success:%s",
         "put wifi enable or disable Failure, reason is %s"},
        {R::ConversationSwitch, "ORLINES", {{"enable", true}}, {}, "conversation_view", false,
         "Set Conversation Mode Success!", "Set Conversation Mode Status info Failure: %s"},
        {R::OsdSave, "ORLINES", {{"enable", false}}, {}, "osd", false, "Set osd status successfully.",
         "Set osd status Failure, reason is %s"},
        {R::CameraExtensionSave, "VSLINES", {{"skin_enhancement", true}}, {}, "camera_extension_feature", false,
         "Succeed to set Skin Enhancement Status!", "Set Skin Enhancement Status failure, reason is %s"},
        // The device leaves the bus as it answers these (its answer may be
        // cut by its leaving): their refusals only.
        {R::Restart, "ORLINES", {}, {}, "ops", false, nullptr, "Restart system restart failure, reason is %s."},
        {R::FactoryReset, "VSLINES", {}, {}, "ops", false, nullptr, "Factory reset failure, reason is %s."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(QOVAUserRequestTable::row(c.request).name);
        SCOPED_TRACE(c.serial);
        SimHandle &dev = device(c.serial);
        ASSERT_TRUE(dev && dev.state);

        // The failure targets only this case's url. c.get is true for the download rows, whose
        // requests read rather than write.
        dev.state->failRequest(QLatin1String(c.url), c.get, 400, QStringLiteral("busy lines"));
        const auto failed = ask(c.serial, c.request, c.fields, c.options);
        ASSERT_TRUE(failed);
        // Any end other than Done is accepted; the exact end kind is not checked here.
        EXPECT_NE(failed->end, QOVADeviceRequests::End::Done);
        // The log must contain the row's failure line with the failure's text filled in. That text
        // is printed when the check fails.
        EXPECT_TRUE(logText().contains(filled(c.failedLine, failed->failure.text()))) << qPrintable(failed->failure.text());
        // Without this, the success half and every later case on this serial would keep getting
        // the 400.
        dev.state->clearRequestFailures();
        if (c.request == R::Restart || c.request == R::FactoryReset)
            continue;

        const auto done = ask(c.serial, c.request, c.fields, c.options);
        ASSERT_TRUE(done);
        ASSERT_EQ(done->end, QOVADeviceRequests::End::Done) << qPrintable(done->failure.text());
        // Rows with a null doneLine are only checked for ending Done.
        if (c.doneLine) {
            // Only a QByteArray reply fills the "%s"; any other reply fills it with an empty
            // string. For example, "Put WiFi Enable Success:%s" takes the reply's bytes.
            const auto *text = std::get_if<QByteArray>(&done->reply);
            EXPECT_TRUE(logText().contains(filled(c.doneLine, text ? QString::fromUtf8(*text) : QString())));
        }
    }
}

// A superseding row takes a second press while the first is out: both go
// to the device (a row made to hold would send the second nothing).
TEST_F(RequestRows, EverySupersedingRowSendsASecondPressWhileTheFirstIsOut)
{
    // The directory holds the CA file that the CertificateInstall case sends. An empty path stops
    // the test before any case runs.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString ca = caFile(dir);
    ASSERT_FALSE(ca.isEmpty());
    // The CSR subject fields that CsrCreate sends.
    const QJsonObject subject{{"csr_info_provision_country", "NO"},      {"csr_info_provision_state", "Viken"},
                              {"csr_info_provision_locality", "Oslo"},   {"csr_info_provision_organization", "Lab"},
                              {"csr_info_provision_unit", "QA"},         {"csr_info_provision_common_name", "bar-01"}};
    struct Case {
        R request;
        const char *serial;
        QJsonObject fields;
        const char *url;
    };
    // Each case's url is where its PUTs are counted on the device.
    const Case cases[] = {
        {R::PresetSelect, "VSLINES", {{"index", 1}, {"action", "restore"}}, "preset_1"},
        {R::ConversationSwitch, "ORLINES", {{"enable", true}}, "conversation_view"},
        {R::LectureSwitch, "ORLINES", {{"enable", true}}, "lecture_mode"},
        {R::WifiSwitch, "ORLINES", {{"enable", true}}, "wifi"},
        {R::SetupWifiSwitch, "ORLINES", {{"enable", true}}, "wifi"},
        {R::WifiAutoConnect, "ORLINES", {{"auto_connect", true}}, "wifi"},
        {R::SetupWifiAutoConnect, "ORLINES", {{"auto_connect", true}}, "wifi"},
        {R::WifiForget, "ORLINES", {{"ssid", "Meeting Room"}}, "wifi"},
        {R::WifiSecurityType, "ORLINES", {{"ssid", "Meeting Room"}, {"security", "WPA2"}}, "wifi"},
        {R::CsrCreate, "ORLINES", subject, "csr_info_provision"},
        {R::CertificateInstall, "ORLINES", {{"file", ca}, {"type_url", "wifi_ca_cert"}}, "wifi_ca_cert"},
        {R::CertificatePassword, "ORLINES", {{"password", "key pass"}}, "wifi_client_cert_password"},
        {R::ServerValidationSwitch, "ORLINES", {{"enable", true}}, "server_ca_validation"},
        {R::SimplePasswordSwitch, "ORLINES", {{"enable", true}}, "simple_password"},
        {R::SetupSimplePassword, "ORLINES", {{"enable", true}}, "simple_password"},
    };
    // Every superseding row of the table has its case here, but the
    // power-line frequency: a camera control is written before ask()
    // returns, so no second press finds the first out.
    for (const QOVAUserRequestRow &row : QOVAUserRequestTable::rows()) {
        // Checks that the table and this list agree. A new Supersedes row fails this check until a
        // case for it is added below.
        if (row.overlap != QOVARequestOverlap::Supersedes || row.request == R::PowerLineSave)
            continue;
        const auto hasCase = [&](const Case &c) { return c.request == row.request; };
        EXPECT_TRUE(std::any_of(std::begin(cases), std::end(cases), hasCase)) << "no case for " << row.name;
    }
    for (const Case &c : cases) {
        SCOPED_TRACE(QOVAUserRequestTable::row(c.request).name);
        SimHandle &dev = device(c.serial);
        ASSERT_TRUE(dev);
        const QString serial = QLatin1String(c.serial);
        QOVANotificationWindow::Subject asked;
        asked.deviceName = QStringLiteral("Lines");
        asked.serialNumber = serial;
        // Counts PUTs to the url on the shared device. Several WiFi cases share "wifi" on
        // "ORLINES", so only the difference from `before` is meaningful.
        const auto sent = [&] { return count(dev, QLatin1String(c.url), "PUT"); };
        const int before = sent();
        // Holds back the first PUT's answer, so the first request is still out when the second
        // press is asked.
        ASSERT_TRUE(fault(serial, {"hold-reply", "PUT", QLatin1String(c.url)}));
        // Shared so both callbacks count into one value that outlives this iteration.
        auto ends = std::make_shared<int>(0);
        const auto counted = [ends](const QOVADeviceRequests::Ended &) {
            ++*ends;
            return true;
        };
        ASSERT_TRUE(QOVADeviceRequests::ask({c.request, asked, c.fields}, counted));
        // Without a first request still under way, the second ask would prove nothing about
        // superseding.
        ASSERT_TRUE(QOVADeviceRequests::isUnderWay(serial, c.request)) << "the first is not out";
        EXPECT_TRUE(QOVADeviceRequests::ask({c.request, asked, c.fields}, counted)) << "the second press was not sent";
        ASSERT_TRUE(fault(serial, {"release"}));
        // Waits for both ends and two new PUTs. For example, with before = 4 it waits until sent()
        // returns 6 and ends is 2.
        EXPECT_TRUE(waitUntil([&] { return *ends == 2 && sent() == before + 2; }))
            << "ends " << *ends << ", sent " << sent() - before;
        // Clears the hold and closes the toasts, so the next case on the same serial starts with
        // no held replies and no toasts.
        ASSERT_TRUE(fault(serial, {"clear"}));
        testsupport::closeToasts();
    }
}
