/*
 * Builds the process-wide table that says, for each user request, how it is sent to the device,
 * whether it reads the device's record first, which log lines and end texts it uses, how a second
 * request of the same kind overlaps it, and what is read again after an unclear end. Every send
 * and read calls the shared USB IO manager. Writes turn the device layer's success text into a
 * reply through put. Rows are added in topic groups and then sorted by request value, so row() can
 * usually find a request by using its value as an index.
 */
#include "QOVAUserRequestTable.h"

#include "NetworkInfoModel.h"
#include "QOVADevicePageController.h"
#include "QOVACameraSettingModel.h"
#include "QOVAIOManager.h"
#include "QOVANetworkPageController.h"
#include "log/log.h"
#include "models/AudioSettingModel.h"
#include "models/AudioSettingOrbrinModel.h"
#include "models/AutoTrackingModel.h"
#include "models/BloothModel.h"
#include "models/CameraExtensionFeatureModel.h"
#include "models/MiscellaneousModel.h"
#include "models/OrbrinGeneralInformationModel.h"
#include "models/ProvisionServerInfoModel.h"
#include "models/SmoothTrackingModel.h"
#include "models/TrackingFrameModel.h"

#include <QJsonArray>
#include <QJsonValue>

#include <algorithm>

namespace {

using Row = QOVAUserRequestRow;
using R = QOVAUserRequest;

QOVAIOManager *io()
{
    // The manager is looked up on each send or read, not held by the table.
    return QOVAIOManager::usbManagerShared();
}

// A write's answer carries no record: its success is the request's end,
// with the device layer's success text (for the row's log line).
QOVASuccessBlock put(const QOVACompletionBlock &done)
{
    // The success text is stored as its UTF-8 bytes, so writes finish through the same completion
    // type that reads use. The done block is captured by value and so outlives the caller's frame.
    return [done](const QString &text) { done(QOVAReplyObject{text.toUtf8()}); };
}

QString text(const QJsonObject &fields, const char *key)
{
    // A missing key, or a value that is not a string, gives an empty string.
    return fields.value(QLatin1String(key)).toString();
}

bool flag(const QJsonObject &fields, const char *key)
{
    const QJsonValue value = fields.value(QLatin1String(key));
    // Only the exact string "true" counts as true, so "True" and "1" are false. A JSON bool is
    // taken as it is; a number, null or a missing key gives false, because QJsonValue::toBool
    // returns false for anything that is not a bool.
    return value.isString() ? value.toString() == QLatin1String("true") : value.toBool();
}

// An ops command ("restart", "reset") named by the row.
Row::Send ops(const char *action)
{
    // The action pointer is captured, not copied as a string, so it must outlive the table; every
    // call passes a string literal. The fields and options objects are ignored.
    return [action](const QOVAActionTicket &ticket, const QString &serial, const QJsonObject &, const QJsonObject &,
                    const QOVACompletionBlock &done, const QOVAFailureBlock &failed) {
        io()->sendUSBDeviceOpsCmd(ticket, serial, QLatin1String(action), put(done), failed);
    };
}

// The switches of one flag ("enable", unless named).
template <typename Set>
Row::Send flagSwitch(const char *key, Set set)
{
    // The key is captured as a pointer to a literal. Only that one key is read from the fields;
    // the options are ignored.
    return [key, set](const QOVAActionTicket &ticket, const QString &serial, const QJsonObject &fields,
                      const QJsonObject &, const QOVACompletionBlock &done, const QOVAFailureBlock &failed) {
        set(ticket, serial, flag(fields, key), put(done), failed);
    };
}
template <typename Set>
Row::Send flagSwitch(Set set)
{
    // With no key given, the switch reads "enable".
    return flagSwitch("enable", set);
}

// The read a write makes first, of the record one getter gives (its model's
// fields).
using Fields = std::function<void(const QJsonObject &)>;
template <typename Model, typename Get>
Row::Read readOf(Get get)
{
    // The getter's reply goes through recordOf for the model, which passes fields to done or
    // reports to failed. The same failure block is also given to the getter for failures of the
    // request itself. The options are not used.
    return [get](const QOVAActionTicket &ticket, const QString &serial, const QJsonObject &, const Fields &done,
                 const QOVAFailureBlock &failed) {
        get(ticket, serial, QOVADevicePageController::recordOf<Model>(done, failed), failed);
    };
}

// The network camera's status read, as the record of one of its parts
// (QOVANetworkPageController::Record).
Row::Read networkRecord(int record)
{
    return [record](const QOVAActionTicket &ticket, const QString &serial, const QJsonObject &, const Fields &done,
                    const QOVAFailureBlock &failed) {
        // The whole network connection reply is fetched and parsed, and only the selected part is
        // handed on as the record.
        io()->getVaskoNetworkConnectionInformation(
            ticket, serial,
            [done, failed, record](const QOVAReplyObject &reply) {
                const auto model = QOVADevicePageController::replyModel<NetworkInfoModel>(reply);
                if (!model) {
                    // A reply that does not parse as NetworkInfoModel ends the read as unreadable,
                    // and done is not called.
                    failed(QOVAFailure::unreadable(QStringLiteral("the reply holds no status")));
                    return;
                }
                done(QOVANetworkPageController::recordOf(*model, record));
            },
            failed);
    };
}

// A download: it changes nothing on the device, and every end but done is
// one failure, said by one text.
void downloads(Row &row, const char *text)
{
    // Setting all five failure texts to the same key means a download's user sees one message for
    // a refusal, a failure to send, an unread answer, a device failure, or no answer.
    row.kind = QOVARequestKind::Download;
    row.refusedText = text;
    row.notKnownText = text;
    row.unreadText = text;
    row.deviceFailedText = text;
    row.notSentText = text;
}

// A row whose not-known end is followed by the asking page's read of its
// record, while that page is there (QOVASettingsPageController::write, and
// the pages' own reads again): its words say so then.
void readsBack(Row &row)
{
    // This only marks the row; the page controllers named above act on the mark.
    row.readAfter = QOVAReadAfter::PageRecord;
}

// A row's log lines: done at INFO, failed at ERROR unless named.
Row::Lines lines(const char *done, const char *failed, QOVALogLevel doneLevel = QOVALogLevel::Info,
                 QOVALogLevel failedLevel = QOVALogLevel::Error)
{
    // Both levels default so that most rows pass only the two formats; rows that log both ends at
    // Info or Debug name their levels.
    return {done, doneLevel, failed, failedLevel};
}

bool has(const QJsonObject &fields, const char *key)
{
    return fields.contains(QLatin1String(key));
}

// The set-up wizards say which family they set up (the lines differ).
bool vasko(const QJsonObject &options)
{
    // Without the option, or with a non-bool value, the non-Vasko lines are chosen.
    return options.value(QLatin1String("vasko")).toBool();
}

// A camera control as the image settings window sent it
// (QOVACameraSettingsPageController::controlFields).
QOVACameraSettingModelRef cameraControl(const QJsonObject &fields)
{
    // Missing numbers become 0 through toInteger, and a missing "auto" becomes false. The control
    // is always marked supported, so it is never skipped as unsupported.
    auto control = std::make_shared<QOVACameraSettingModel>();
    control->setIsSupported(true);
    control->setControlType(fields.value(QLatin1String("control")).toInteger());
    control->setCurrentValue(fields.value(QLatin1String("value")).toInteger());
    control->setDefaultValue(fields.value(QLatin1String("default")).toInteger());
    control->setCanAutoSet(fields.value(QLatin1String("auto")).toBool());
    return control;
}

// The camera's default written over each control from the one at index on.
// A Reset is several writes: a failure after one of them went leaves the
// camera reset in part, whatever the failure (a refusal, or one that never
// left, of a later control included), so it is not known what the camera
// holds. Only a failure of the first write keeps its own cause.
void resetControls(const QOVAActionTicket &ticket, const QString &serial, const QJsonArray &controls, qsizetype index,
                   const QOVACompletionBlock &done, const QOVAFailureBlock &failed)
{
    // This is also the path for an empty or missing controls list: done is called at once with an
    // empty reply and nothing is written.
    if (index >= controls.size()) {
        done(QOVAReplyObject{});
        return;
    }
    // Each step gets its own failure block that knows its position. With 3 controls and the second
    // write failing (index 1), the text becomes "after 1 of 3 controls were reset: <cause name>
    // (<failure text>)". With no failed block, nothing is reported.
    const QOVAFailureBlock failedHere = [index, count = controls.size(), failed](const QOVAFailure &failure) {
        if (index == 0 || !failed) {
            if (failed)
                failed(failure);
            return;
        }
        const QString text = QStringLiteral("after %1 of %2 controls were reset: %3 (%4)")
                                 .arg(index)
                                 .arg(count)
                                 .arg(QString::fromLatin1(QOVAFailure::causeName(failure.cause())), failure.text());
        // A departure stays a departure, and a failure that leaves the outcome open keeps its
        // cause and status. Anything else, such as a refusal or a write that never left, becomes
        // partSent, because earlier writes did go through.
        if (failure.isDeparture())
            failed(QOVAFailure::departed(text));
        else if (failure.leavesOpen())
            failed(QOVAFailure(failure.cause(), text, failure.status()));
        else
            failed(QOVAFailure::partSent(text));
    };
    // The next control is written only after this write succeeds, so the writes run strictly one
    // after another and stop at the first failure. The lambda captures by copy, so the controls
    // array and the ticket stay valid across the asynchronous chain. The success text of each
    // write is dropped.
    io()->setCameraSettingData(
        ticket, serial, cameraControl(controls.at(index).toObject()), true,
        [=](const QString &) { resetControls(ticket, serial, controls, index + 1, done, failed); }, failedHere);
}

Row make(QOVAUserRequest request, const char *name)
{
    // Every field not set here keeps the default from QOVAUserRequestRow's definition.
    Row row;
    row.request = request;
    row.name = name;
    return row;
}

std::vector<Row> makeRows()
{
    // Rows are added in topic order; the sort at the end puts them into request order.
    std::vector<Row> rows;
    auto add = [&rows](Row row) { rows.push_back(std::move(row)); };
    using Ticket = QOVAActionTicket;
    using Done = QOVACompletionBlock;
    using Failed = QOVAFailureBlock;
    // This key is the done text of several writes, including the set-up rows that copy
    // GeneralSave.
    const char *saved = "NOTIFICATION_TIP_SAVE_SUCCESSED";

    // ---------------------------------------------------------- settings
    {
        // GeneralSave has no done log line, only a failure line.
        Row row = make(R::GeneralSave, "General Save");
        row.logs = lines(nullptr, "Set General Information failure, reason is %s");
        row.doneText = saved;
        row.readsFirst = true;
        row.read = readOf<OrbrinGeneralInformationModel>(
            [](const Ticket &t, const QString &s, const Done &d, const Failed &f) {
                io()->getOrbrinDeviceGeneralInformation(t, s, d, f);
            });
        // "vivid": the camera's vivid mode is sent (only when the user changed it).
        row.send = [](const Ticket &ticket, const QString &serial, const QJsonObject &f, const QJsonObject &options,
                      const Done &done, const Failed &failed) {
            // The "vivid" option chooses between two overloads. Without it, the overload without
            // the vivid argument is called, so the camera's vivid mode is not sent at all.
            if (options.value(QLatin1String("vivid")).toBool())
                io()->setOrbrinDeviceGeneralInformation(ticket, serial, text(f, "device_name"),
                                                        text(f, "country_region"), text(f, "ntp_mode"),
                                                        text(f, "ntp_server"), flag(f, "camera_vivid_mode"),
                                                        put(done), failed);
            else
                io()->setOrbrinDeviceGeneralInformation(ticket, serial, text(f, "device_name"),
                                                        text(f, "country_region"), text(f, "ntp_mode"),
                                                        text(f, "ntp_server"), put(done), failed);
        };
        // The page reads the record again while it is there; else the name
        // is read again where the change held one
        // (QOVAGeneralPageController::writeGeneral).
        row.readAfter = QOVAReadAfter::PageRecordElseName;
        add(row);
    }
    {
        // "beam": the device takes the acoustic beam as a flag (else as text).
        Row row = make(R::AudioSave, "Audio Save");
        // One record, written from one switch at a time: the lines are the
        // switch's ("beam": the beam as a switch, else the beam width;
        // "reset": the bass put back).
        row.logsFor = [](const QJsonObject &f, const QJsonObject &options) {
            // The keys are checked in a fixed order and the first one present chooses the lines.
            // Fields with none of these four keys give empty Lines.
            if (has(f, "noise_blocker"))
                return lines("Succeed to set Noise Blocker.", "Set Noise Blocker Failure, reason is %s");
            if (has(f, "acoustic_beam"))
                return options.value(QLatin1String("beam")).toBool()
                           ? lines("Succeed to set Acoustic Beam.", "Set Acoustic Beam Failure, reason is %s")
                           : lines("Succeed to set Tarnwall.", "Set Tarnwall Failure, reason is %s");
            if (has(f, "stereo"))
                return lines("Succeed to set Stereo.", "Set Stereo Failure, reason is %s");
            if (has(f, "bass"))
                return options.value(QLatin1String("reset")).toBool()
                           ? lines("Succeed to reset Bass.", "Reset Bass Booat Failure, reason is %s")
                           : lines("Succeed to set Bass.", "Set Bass Booat Failure, reason is %s");
            return Row::Lines{};
        };
        row.readsFirst = true;
        row.read = [](const Ticket &ticket, const QString &serial, const QJsonObject &options, const Fields &done,
                      const Failed &failed) {
            // The "beam" option chooses both the getter and the model that the record is parsed
            // into, so the record that is read matches the form the send then uses.
            if (options.value(QLatin1String("beam")).toBool())
                io()->getUSBAudioSetting(ticket, serial,
                                         QOVADevicePageController::recordOf<AudioSettingModel>(done, failed), failed);
            else
                io()->getUSBAudioOrbrinSetting(
                    ticket, serial, QOVADevicePageController::recordOf<AudioSettingOrbrinModel>(done, failed), failed);
        };
        row.send = [](const Ticket &ticket, const QString &serial, const QJsonObject &f, const QJsonObject &options,
                      const Done &done, const Failed &failed) {
            // Read only for the non-beam form: a string is passed on unchanged, and anything else
            // becomes "true" or "false". A missing value gives "false".
            const QJsonValue beam = f.value(QStringLiteral("acoustic_beam"));
            if (options.value(QLatin1String("beam")).toBool())
                io()->setUSBAudioSetting(ticket, serial, flag(f, "noise_blocker"), flag(f, "acoustic_beam"),
                                         flag(f, "stereo"), flag(f, "bass"), put(done), failed);
            else
                io()->setUSBAudioOrbrinSetting(
                    ticket, serial, flag(f, "noise_blocker"),
                    beam.isString() ? beam.toString() : QString::fromLatin1(beam.toBool() ? "true" : "false"),
                    flag(f, "stereo"), flag(f, "bass"), put(done), failed);
        };
        readsBack(row);
        add(row);
    }
    {
        Row row = make(R::BluetoothSave, "Bluetooth Save");
        row.logs = lines("bluetooth enabled!", "bluetooth enable failure, reason is %s");
        row.readsFirst = true;
        row.read = readOf<BloothModel>([](const Ticket &t, const QString &s, const Done &d, const Failed &f) {
            io()->getOrbrinBloothInformation(t, s, d, f);
        });
        row.send = [](const Ticket &ticket, const QString &serial, const QJsonObject &f, const QJsonObject &,
                      const Done &done, const Failed &failed) {
            // This call takes the serial after the three flags, unlike most of the other setters.
            io()->setDeviceBloothEnable(ticket, flag(f, "enable"), flag(f, "autopair_enable"), flag(f, "ble_enable"),
                                        serial, put(done), failed);
        };
        readsBack(row);
        add(row);
    }
    {
        Row row = make(R::BluetoothPair, "Bluetooth pairing");
        row.refusedText = "NOTIFICATION_REQUEST_REJECTED";
        // Pairing sends no fields; it starts automatic pairing on the device.
        row.send = [](const Ticket &ticket, const QString &serial, const QJsonObject &, const QJsonObject &,
                      const Done &done, const Failed &failed) {
            io()->setOrbrinBluetoothAutoPairEnable(ticket, serial, put(done), failed);
        };
        add(row);
    }
    {
        Row row = make(R::OsdSave, "OSD Save");
        row.logs = lines("Set osd status successfully.", "Set osd status Failure, reason is %s");
        // The switch reads the default "enable" key.
        row.send = flagSwitch([](const Ticket &t, const QString &s, bool on, const QOVASuccessBlock &d, const Failed &f) {
            io()->setOrbrinDeviceOsd(t, s, on, d, f);
        });
        readsBack(row);
        add(row);
    }
    {
        Row row = make(R::MiscellaneousSave, "Miscellaneous Save");
        // Both ends are logged at Info, and the done line has a %s for the device layer's success
        // text.
        row.logs = lines("Set MiscellaneousStatus Success, %s", "Set MiscellaneousStatus Failuer: %s",
                         QOVALogLevel::Info, QOVALogLevel::Info);
        row.readsFirst = true;
        row.read = readOf<MiscellaneousModel>([](const Ticket &t, const QString &s, const Done &d, const Failed &f) {
            io()->getUSBDeviceMiscellaneousStatus(t, s, d, f);
        });
        row.send = [](const Ticket &ticket, const QString &serial, const QJsonObject &f, const QJsonObject &,
                      const Done &done, const Failed &failed) {
            io()->setUSBDeviceMiscellaneousStatus(ticket, serial, flag(f, "power_injector"), flag(f, "compatible_mode"),
                                                  put(done), failed);
        };
        readsBack(row);
        add(row);
    }
    {
        // (Over a read of the miscellaneous record, which the page shows
        // with it.)
        Row row = make(R::MicrophonesSave, "Integrated microphones Save");
        row.logs = lines("Set setIntegratedMicrophones Success, %s", "Set setIntegratedMicrophones Failuer: %s",
                         QOVALogLevel::Info, QOVALogLevel::Info);
        row.readsFirst = true;
        row.read = readOf<MiscellaneousModel>([](const Ticket &t, const QString &s, const Done &d, const Failed &f) {
            io()->getUSBDeviceMiscellaneousStatus(t, s, d, f);
        });
        row.send = flagSwitch("microphone_enable",
                              [](const Ticket &t, const QString &s, bool on, const QOVASuccessBlock &d, const Failed &f) {
                                  io()->setUSBDeviceIntegratedMicrophones(t, s, on, d, f);
                              });
        readsBack(row);
        add(row);
    }
    {
        Row row = make(R::StereoSave, "Stereo Save");
        row.logs = lines("Set setAudioStereo Success, %s", "Set setAudioStereo Failuer, %s", QOVALogLevel::Info,
                         QOVALogLevel::Info);
        // Stereo has its own setter and makes no read first, unlike the stereo switch within
        // AudioSave.
        row.send = flagSwitch("stereo",
                              [](const Ticket &t, const QString &s, bool on, const QOVASuccessBlock &d, const Failed &f) {
                                  io()->setUSBDeviceAudioStereo(t, s, on, d, f);
                              });
        readsBack(row);
        add(row);
    }
    {
        Row row = make(R::TrackingSave, "Auto tracking Save");
        row.logs = lines("Succeed to set Group Framing.", "Set Group Framing failure, reason is %s");
        row.doneText = saved;
        row.readsFirst = true;
        row.read = readOf<AutoTrackingModel>([](const Ticket &t, const QString &s, const Done &d, const Failed &f) {
            io()->getAutoTracking(t, s, d, f);
        });
        row.send = [](const Ticket &ticket, const QString &serial, const QJsonObject &f, const QJsonObject &,
                      const Done &done, const Failed &failed) {
            // Speed and framing size go to the device as text; a missing key sends an empty
            // string.
            io()->setAutoTracking(ticket, serial, flag(f, "group_framing"), flag(f, "talker_tracking"),
                                  text(f, "tracking_speed"), text(f, "framing_size"), put(done), failed);
        };
        readsBack(row);
        add(row);
    }
    {
        // The camera movement and the tracking frame go out over a read
        // too: one the user left as shown is the device's own as it is now.
        Row row = make(R::SmoothTrackingSave, "Smooth tracking Save");
        row.logs = lines("Set SmoothTracking Mode Success!", "Set SmoothTracking Status info Failure: %s");
        row.readsFirst = true;
        row.read = readOf<SmoothTrackingModel>([](const Ticket &t, const QString &s, const Done &d, const Failed &f) {
            io()->getSmoothTracking(t, s, d, f);
        });
        // Only the transition mode is sent through this row's setter.
        row.send = flagSwitch("smooth_transition_mode",
                              [](const Ticket &t, const QString &s, bool on, const QOVASuccessBlock &d, const Failed &f) {
                                  io()->setSmoothTracking(t, s, on, d, f);
                              });
        readsBack(row);
        add(row);
    }
    {
        Row row = make(R::TrackingFrameSave, "Tracking frame Save");
        row.logs = lines("Set Tracking Frame Success!", "Set Tracking Frame Failure: %s");
        row.readsFirst = true;
        row.read = readOf<TrackingFrameModel>([](const Ticket &t, const QString &s, const Done &d, const Failed &f) {
            io()->getNumberTrackingFrame(t, s, d, f);
        });
        row.send = [](const Ticket &ticket, const QString &serial, const QJsonObject &f, const QJsonObject &,
                      const Done &done, const Failed &failed) {
            // A missing or non-number zoom_level reads as 0, which is outside 2..4, so the row
            // ends as done without a write. For example, level 3 is sent as the text "3", but 5 or
            // 0 writes nothing.
            const int level = f.value(QLatin1String("zoom_level")).toInt();
            if (level < 2 || level > 4) {
                // Left as the device has it, at a level the page does not
                // offer: nothing to write.
                done(QOVAReplyObject{});
                return;
            }
            io()->setNumberTrackingFrame(ticket, serial, QString::number(level), put(done), failed);
        };
        readsBack(row);
        add(row);
    }
    {
        Row row = make(R::CameraExtensionSave, "Camera extension Save");
        // One record, written from one switch at a time: the switch's lines.
        row.logsFor = [](const QJsonObject &f, const QJsonObject &) {
            // The first of these keys present chooses the lines, as in AudioSave.
            if (has(f, "skin_enhancement"))
                return lines("Succeed to set Skin Enhancement Status!",
                             "Set Skin Enhancement Status failure, reason is %s");
            if (has(f, "wide_dynamic_range"))
                return lines("Succeed to set Wide Dynamic Range Status!",
                             "Set Wide Dynamic Range Status failure, reason is %s");
            if (has(f, "participant_count"))
                return lines("Succeed to set Participant Count Status!",
                             "Set Participant Count Status failure, reason is %s");
            return Row::Lines{};
        };
        row.readsFirst = true;
        row.read = readOf<CameraExtensionFeatureModel>(
            [](const Ticket &t, const QString &s, const Done &d, const Failed &f) {
                io()->getUSBDeviceCameraExtensionFeature(t, s, d, f);
            });
        row.send = [](const Ticket &ticket, const QString &serial, const QJsonObject &f, const QJsonObject &,
                      const Done &done, const Failed &failed) {
            // All three flags are always sent together; any key missing from the fields is sent as
            // false.
            io()->setUSBDeviceCameraExtensionFeature(ticket, serial, flag(f, "skin_enhancement"),
                                                     flag(f, "wide_dynamic_range"), flag(f, "participant_count"),
                                                     put(done), failed);
        };
        readsBack(row);
        add(row);
    }
    // A preset's action ("save", "restore") on the preset of that index.
    const Row::Send preset = [](const Ticket &ticket, const QString &serial, const QJsonObject &f, const QJsonObject &,
                                const Done &done, const Failed &failed) {
        // A missing index reads as 0. The action string is passed as given.
        io()->setCameraPreset(ticket, serial, static_cast<quint64>(f.value(QLatin1String("index")).toInteger()),
                              text(f, "action"), put(done), failed);
    };
    {
        Row row = make(R::PresetSave, "Preset Save");
        row.logs = lines(nullptr, "setCameraPreset failure, reason is %s");
        row.send = preset;
        add(row);
    }
    {
        // The same send is used as PresetSave; only the overlap setting differs between the two
        // rows.
        Row row = make(R::PresetSelect, "Preset Select");
        row.logs = lines(nullptr, "setCameraPreset failure, reason is %s");
        row.overlap = QOVARequestOverlap::Supersedes;
        row.send = preset;
        add(row);
    }
    // The image settings window's writes of the user's (its sliders are
    // live moves, not requests): a camera control as the window holds it.
    {
        // Reset: the camera's defaults over each control named, one after
        // the other; the first failure ends it. Refused and not sent are
        // ends of its first write alone (nothing was changed); after that
        // its end is not known (resetControls).
        Row row = make(R::PictureReset, "Picture reset");
        row.logs = lines(nullptr, "setCameraSettingData failure, reason is %s");
        row.doneText = "STRING_CAMERA_SETTINGS_RESET";
        row.refusedText = "STRING_CAMERA_RESET_REFUSED";
        row.notSentText = "STRING_CAMERA_RESET_NOT_SENT";
        row.notKnownText = "STRING_CAMERA_RESET_NOT_ANSWERED";
        row.unreadText = "STRING_CAMERA_RESET_IN_PART";
        row.deviceFailedText = "STRING_CAMERA_RESET_IN_PART";
        row.send = [](const Ticket &ticket, const QString &serial, const QJsonObject &f, const QJsonObject &,
                      const Done &done, const Failed &failed) {
            // A missing "controls" key gives an empty array, which resetControls finishes at once
            // as done.
            resetControls(ticket, serial, f.value(QLatin1String("controls")).toArray(), 0, done, failed);
        };
        add(row);
    }
    {
        Row row = make(R::PowerLineSave, "Power-line frequency Save");
        row.overlap = QOVARequestOverlap::Supersedes;
        row.logs = lines(nullptr, "setCameraSettingData failure, reason is %s");
        row.send = [](const Ticket &ticket, const QString &serial, const QJsonObject &f, const QJsonObject &,
                      const Done &done, const Failed &failed) {
            // A single control is written in one call, with false as the fourth argument, where
            // the reset passes true.
            io()->setCameraSettingData(ticket, serial, cameraControl(f), false, put(done), failed);
        };
        add(row);
    }
    {
        Row row = make(R::ConversationSwitch, "Conversation mode switch");
        row.logs = lines("Set Conversation Mode Success!", "Set Conversation Mode Status info Failure: %s");
        row.overlap = QOVARequestOverlap::Supersedes;
        row.send = flagSwitch([](const Ticket &t, const QString &s, bool on, const QOVASuccessBlock &d, const Failed &f) {
            // The serial comes after the flag in this call, as in the lecture switch below.
            io()->setOrbrinConversationMode(t, on, s, d, f);
        });
        add(row);
    }
    {
        Row row = make(R::LectureSwitch, "Lecture mode switch");
        row.logs = lines("Set Lecture Mode Success!", "Set Lecture Mode Status info Failure: %s");
        row.overlap = QOVARequestOverlap::Supersedes;
        row.send = flagSwitch([](const Ticket &t, const QString &s, bool on, const QOVASuccessBlock &d, const Failed &f) {
            io()->setOrbrinLectureMode(t, on, s, d, f);
        });
        add(row);
    }
    {
        // The settings as the device reports them, with the user's change;
        // the password is never read back: it goes as typed, in the
        // options (it is no field of the record).
        Row row = make(R::ProvisionSave, "Provisioning Save");
        row.logs = lines("SetProvision Success", "SetProvision Failure: %s");
        row.doneText = saved;
        row.readsFirst = true;
        row.read = [](const Ticket &ticket, const QString &serial, const QJsonObject &, const Fields &done,
                      const Failed &failed) {
            io()->getOrbrinProvisionServerInformation(
                ticket, serial,
                [done, failed](const QOVAReplyObject &reply) {
                    const auto info = QOVADevicePageController::replyModel<ProvisionServerInfoModel>(reply);
                    // A reply with no model, or a model without the server settings part, ends the
                    // read as unreadable.
                    if (!info || !info->provision_server_info) {
                        failed(QOVAFailure::unreadable(QStringLiteral("the reply holds no settings")));
                        return;
                    }
                    // Only the settings part is handed on, so the send reads its keys from that
                    // object.
                    done(info->provision_server_info->toJSONObject());
                },
                failed);
        };
        row.send = [](const Ticket &ticket, const QString &serial, const QJsonObject &f, const QJsonObject &options,
                      const Done &done, const Failed &failed) {
            // The password is the only value taken from the options.
            io()->setUSBDeviceProvisionInformation(ticket, serial, text(f, "provision_server_url"),
                                                   text(f, "provision_username"), text(options, "password"),
                                                   text(f, "provision_mode"), text(f, "provision_server_type"),
                                                   put(done), failed);
        };
        readsBack(row);
        add(row);
    }
    {
        Row row = make(R::SetupProvision, "Set-up provisioning");
        row.logs = lines("SetProvision Success", "SetProvision Failure, the reason is %s");
        // Left, the set-up's writes say their end (shown, its next step does).
        row.doneText = saved;
        row.send = [](const Ticket &ticket, const QString &serial, const QJsonObject &f, const QJsonObject &,
                      const Done &done, const Failed &failed) {
            // The set-up's fields use their own key names (for example "provision_url" and
            // "mode"), and no record is read first, so every value comes from the wizard.
            io()->setUSBDeviceProvisionInformation(ticket, serial, text(f, "provision_url"), text(f, "name"),
                                                   text(f, "password"), text(f, "mode"), text(f, "type"), put(done),
                                                   failed);
        };
        add(row);
    }
    // Both DHCP rows share the send and the log lines; only the set-up row sets a done text.
    for (R request : {R::DhcpOptionSave, R::SetupDhcpOption}) {
        Row row = make(request, request == R::DhcpOptionSave ? "DHCP option Save" : "Set-up DHCP option");
        row.logs = lines("Set DHCP Option Success!", "Set DHCP Option failure: %s");
        if (request == R::SetupDhcpOption)
            row.doneText = saved;
        row.send = [](const Ticket &ticket, const QString &serial, const QJsonObject &f, const QJsonObject &,
                      const Done &done, const Failed &failed) {
            // The option is passed as a QVariant of whatever JSON type it holds.
            io()->setUSBDeviceDhcpOption(ticket, serial, f.value(QLatin1String("option")).toVariant(), put(done),
                                         failed);
        };
        add(row);
    }

    // ----------------------------------------------------------- network
    for (R request : {R::WifiSwitch, R::SetupWifiSwitch}) {
        Row row = make(request, request == R::WifiSwitch ? "Wi-Fi switch" : "Set-up Wi-Fi switch");
        row.logs = lines("Put WiFi Enable Success:%s", "put wifi enable or disable Failure, reason is %s");
        row.overlap = QOVARequestOverlap::Supersedes;
        row.send = [](const Ticket &ticket, const QString &serial, const QJsonObject &f, const QJsonObject &,
                      const Done &done, const Failed &failed) {
            // Only "enable" is read; a missing key turns Wi-Fi off, because flag gives false.
            io()->setDeviceWifiEnable(ticket, flag(f, "enable"), serial, put(done), failed);
        };
        // (The page's switch is read again; the set-up's is not.)
        if (request == R::WifiSwitch)
            readsBack(row);
        add(row);
    }
    // A join record as the device takes it (the auto-connect switch is one
    // of one field).
    const Row::Send join = [](const Ticket &ticket, const QString &serial, const QJsonObject &f, const QJsonObject &,
                              const Done &done, const Failed &failed) {
        // The whole fields object goes to the device unchanged as the join record.
        io()->connectDeviceSpecficWifi(ticket, f, serial, put(done), failed);
    };
    for (R request : {R::WifiJoin, R::SetupWifiJoin}) {
        // The fields are the join's parameters as the device takes them.
        Row row = make(request, request == R::WifiJoin ? "Wi-Fi join" : "Set-up Wi-Fi join");
        // The two join rows differ only in their name and their done log line.
        row.logs = request == R::WifiJoin ? lines("Connect WiFi Success!", "Connect WiFi Failure, reason is %s")
                                           : lines("Connect WiFi is Succseefu!", "Connect WiFi Failure, reason is %s");
        row.refusedText = "NOTIFICATION_WIFI_JOIN_ERROR";
        row.send = join;
        add(row);
    }
    for (R request : {R::WifiAutoConnect, R::SetupWifiAutoConnect}) {
        // The auto-connect switch, sent as a join record of that one field.
        // The page's switch is read again after a not-known end; the
        // set-up's is not (the wizard reads no status then).
        Row row = make(request, request == R::WifiAutoConnect ? "Wi-Fi auto-connect switch"
                                                              : "Set-up Wi-Fi auto-connect switch");
        // The auto-connect rows use the join's log lines and the same send, since the switch goes
        // out as a join record.
        row.logs = request == R::WifiAutoConnect
                       ? lines("Connect WiFi Success!", "Connect WiFi Failure, reason is %s")
                       : lines("Connect WiFi is Succseefu!", "Connect WiFi Failure, reason is %s");
        row.overlap = QOVARequestOverlap::Supersedes;
        row.refusedText = "NOTIFICATION_WIFI_JOIN_ERROR";
        row.send = join;
        if (request == R::WifiAutoConnect)
            readsBack(row);
        add(row);
    }
    {
        Row row = make(R::WifiForget, "Wi-Fi forget");
        row.logs = lines("DisConnect WiFi Success!", "DisConnect WiFi Failure, reason is %s");
        // Each network's own: one for another network goes out too.
        row.overlap = QOVARequestOverlap::Supersedes;
        row.send = [](const Ticket &ticket, const QString &serial, const QJsonObject &f, const QJsonObject &,
                      const Done &done, const Failed &failed) {
            // Like the join, the forget sends the fields object unchanged.
            io()->disconnectDeviceSpecficWifi(ticket, f, serial, put(done), failed);
        };
        add(row);
    }
    {
        Row row = make(R::WifiSecurityType, "Wi-Fi security type");
        row.logs = lines("Set WiFi Security Type Success!", "Set WiFi Security Type Failure, reason is %s");
        // Each network's own, as its forget is.
        row.overlap = QOVARequestOverlap::Supersedes;
        row.send = [](const Ticket &ticket, const QString &serial, const QJsonObject &f, const QJsonObject &,
                      const Done &done, const Failed &failed) {
            io()->setDeviceWifiSecurityType(ticket, f, serial, put(done), failed);
        };
        add(row);
    }
    for (R request : {R::NetworkSwitch, R::SetupNetworkSwitch}) {
        Row row = make(request, request == R::NetworkSwitch ? "Network mode switch" : "Set-up network mode");
        // Both ends are logged at Info, and the lines carry no %s.
        row.logs = lines("Enable and Change Network Mode Successful!", "Enable and Change Network Mode Failuer!",
                         QOVALogLevel::Info, QOVALogLevel::Info);
        if (request == R::SetupNetworkSwitch)
            row.doneText = saved;
        row.send = [](const Ticket &ticket, const QString &serial, const QJsonObject &f, const QJsonObject &,
                      const Done &done, const Failed &failed) {
            // The fields object is sent unchanged as the network mode body.
            io()->enableVaskoNetwork(ticket, serial, f, put(done), failed);
        };
        if (request == R::NetworkSwitch)
            readsBack(row);
        add(row);
    }
    // The network camera's IPv4 and 802.1X settings: its status read just
    // before, with the user's change, sent in the form the camera takes.
    for (R request : {R::NetworkIPv4Save, R::Network8021XSave}) {
        const bool ipv4 = request == R::NetworkIPv4Save;
        Row row = make(request, ipv4 ? "IPv4 Save" : "802.1X Save");
        // Its window is gone by the end: the save is shown and said by its
        // toast, under the device.
        row.doneText = saved;
        row.logs = lines("Connect NetworkStatus Success, %s", "Connect NetworkStatus Failure, reason is %s");
        row.readsFirst = true;
        // The read fetches only the part of the network status that matches the save, so the
        // fields merged for the send have that part's shape.
        row.read = networkRecord(ipv4 ? QOVANetworkPageController::RecordIPv4 : QOVANetworkPageController::Record8021X);
        row.send = [ipv4](const Ticket &ticket, const QString &serial, const QJsonObject &f, const QJsonObject &,
                          const Done &done, const Failed &failed) {
            // The fields are rebuilt into the body the camera takes by QOVANetworkPageController,
            // unlike the set-up row below, which sends its fields as they are.
            io()->connetcUSBNetwork(ticket, serial,
                                    ipv4 ? QOVANetworkPageController::ipv4Body(f)
                                         : QOVANetworkPageController::security8021XBody(f),
                                    put(done), failed);
        };
        readsBack(row);
        add(row);
    }
    {
        // The set-up's IPv4 and 802.1X settings: the fields are the body the
        // device takes.
        Row row = make(R::SetupIPv4, "Set-up IPv4");
        row.logs = lines("Connect NetworkStatus Success, %s", "Connect NetworkStatus Failure, reason is %s");
        row.doneText = saved;
        row.send = [](const Ticket &ticket, const QString &serial, const QJsonObject &f, const QJsonObject &,
                      const Done &done, const Failed &failed) {
            io()->connetcUSBNetwork(ticket, serial, f, put(done), failed);
        };
        add(row);
    }

    // ------------------------------------------------------- certificates
    {
        // A form closed while its request is out does not keep the user
        // from asking again in a new one; each form hears its own end.
        Row row = make(R::CsrCreate, "Signing request Create");
        // Both ends are logged at Debug.
        row.logs = lines("create Certificate Sign Request Success, %s", "create Cerfificate Sign Request Failure, %s",
                         QOVALogLevel::Debug, QOVALogLevel::Debug);
        row.overlap = QOVARequestOverlap::Supersedes;
        // Said when its form is gone (a form says its end itself): nothing
        // of the device is read again.
        row.notKnownText = "STRING_CSR_NOT_ANSWERED";
        row.unreadText = "STRING_CSR_ANSWER_UNCLEAR";
        row.deviceFailedText = "STRING_CSR_ANSWER_UNCLEAR";
        row.notSentText = "STRING_CSR_NOT_SENT";
        row.send = [](const Ticket &ticket, const QString &serial, const QJsonObject &f, const QJsonObject &,
                      const Done &done, const Failed &failed) {
            // The form's fields go to the device as they are.
            io()->setUSBCSRInfoProvision(ticket, serial, f, put(done), failed);
        };
        add(row);
    }
    {
        // The file is written by the asker's end (the saver says it).
        Row row = make(R::CsrDownload, "Signing request Download");
        downloads(row, "NOTIFICATION_TIP_SAVE_FAILED");
        row.logs = lines(nullptr, "Download CSR Failured ,The faiulre reason is %s", QOVALogLevel::Info,
                         QOVALogLevel::Debug);
        row.send = [](const Ticket &ticket, const QString &serial, const QJsonObject &, const QJsonObject &,
                      const Done &done, const Failed &failed) {
            // The download passes done directly instead of through put, so the reply that done
            // receives is the device layer's own reply object, which the saver writes out.
            io()->getUSBDeviceCsrProvisionFile(ticket, serial, done, failed);
        };
        add(row);
    }
    {
        // A window closed while its install is out does not keep the user
        // from installing another file.
        Row row = make(R::CertificateInstall, "Certificate install");
        row.logs = lines("Install Certificate successfully", "Install Certificate Failure!", QOVALogLevel::Info,
                         QOVALogLevel::Debug);
        // Supersedes is set as for the CSR form, so a window that is closed does not block a new
        // install.
        row.overlap = QOVARequestOverlap::Supersedes;
        row.doneText = "STRING_CERTIFICATE_INSTALLED";
        row.refusedText = "NOTIFICATION_REQUEST_REJECTED";
        // Said when its page is gone (the page says its ends itself, and
        // reads the list again): the list is not read.
        row.notKnownText = "STRING_CERTIFICATE_MAY_BE_INSTALLED";
        row.unreadText = "STRING_CERTIFICATE_MAY_BE_INSTALLED";
        row.deviceFailedText = "STRING_CERTIFICATE_MAY_BE_INSTALLED";
        row.notSentText = "STRING_CERTIFICATE_INSTALL_NOT_SENT";
        row.send = [](const Ticket &ticket, const QString &serial, const QJsonObject &f, const QJsonObject &,
                      const Done &done, const Failed &failed) {
            // The file and the type URL are sent as text; missing keys send empty strings.
            io()->putUSBDeviceCertificate(ticket, serial, text(f, "file"), text(f, "type_url"), put(done), failed);
        };
        add(row);
    }
    {
        // (The key's password taken, the certificate is installed.)
        Row row = make(R::CertificatePassword, "Certificate key password");
        row.logs = lines("Vertify input Password Certitificate Successfully",
                         "Vertify input Password Certitificate Failure", QOVALogLevel::Info, QOVALogLevel::Info);
        row.overlap = QOVARequestOverlap::Supersedes;
        row.doneText = "STRING_CERTIFICATE_INSTALLED";
        // As an install's, when its page is gone.
        row.notKnownText = "STRING_CERTIFICATE_MAY_BE_INSTALLED";
        row.unreadText = "STRING_CERTIFICATE_MAY_BE_INSTALLED";
        row.deviceFailedText = "STRING_CERTIFICATE_MAY_BE_INSTALLED";
        row.notSentText = "STRING_PRIVATE_KEY_PASSWORD_NOT_SENT";
        row.send = [](const Ticket &ticket, const QString &serial, const QJsonObject &f, const QJsonObject &,
                      const Done &done, const Failed &failed) {
            // Only the password field is sent.
            io()->setUSBDeviceCertificatePassword(ticket, serial, text(f, "password"), put(done), failed);
        };
        add(row);
    }
    {
        Row row = make(R::CertificateDelete, "Certificate delete");
        row.logs = lines("Delete Certitificate Successfully", "Delete Certitificate Failure", QOVALogLevel::Info,
                         QOVALogLevel::Info);
        // This is the only end text this row sets; it is used for a refusal.
        row.refusedText = "STRING_CERTIFICATES_NOT_DONE";
        row.send = [](const Ticket &ticket, const QString &serial, const QJsonObject &f, const QJsonObject &,
                      const Done &done, const Failed &failed) {
            io()->deleteUSBDeviceCaCertificate(ticket, serial, text(f, "ca_type"), put(done), failed);
        };
        add(row);
    }
    {
        Row row = make(R::ServerValidationSwitch, "Server validation switch");
        row.logs = lines("Set Valid Server Certitificate Successfully!", "Set Valid Server Certitificate Failure!",
                         QOVALogLevel::Info, QOVALogLevel::Info);
        row.overlap = QOVARequestOverlap::Supersedes;
        row.send = flagSwitch([](const Ticket &t, const QString &s, bool on, const QOVASuccessBlock &d, const Failed &f) {
            // The switch reads the default "enable" key.
            io()->setUSBDeviceCertificateServerValidate(t, s, on, d, f);
        });
        add(row);
    }

    // -------------------------------------------------------- maintenance
    {
        Row row = make(R::Restart, "Restart");
        // This is the only row of the Restart kind; the page controller holds its button while a
        // request of this row is under way.
        row.kind = QOVARequestKind::Restart;
        row.notKnownText = "NOTIFICATION_TIP_RESTART_NOT_ANSWERED";
        row.unreadText = "NOTIFICATION_TIP_RESTART_ANSWER_UNREAD";
        row.deviceFailedText = "NOTIFICATION_TIP_RESTART_DEVICE_FAILED";
        row.notSentText = "NOTIFICATION_TIP_RESTART_NOT_SENT";
        row.logs = lines("send system restart successfully.", "Restart system restart failure, reason is %s.");
        row.refusedText = "NOTIFICATION_REQUEST_REJECTED";
        // The action string chosen here is passed to the ops command unchanged.
        row.send = ops("restart");
        add(row);
    }
    {
        Row row = make(R::FactoryReset, "Factory reset");
        row.logs = lines("send factory reset successfully.", "Factory reset failure, reason is %s.");
        row.refusedText = "NOTIFICATION_REQUEST_REJECTED";
        // Uses the same ops command as Restart with a different action, but keeps the default kind
        // and sets no texts for unclear ends.
        row.send = ops("reset");
        add(row);
    }
    {
        Row row = make(R::ConfigImport, "Configuration import");
        row.logs = lines(nullptr, "Import config file failure, reason is %s");
        row.doneText = "NOTIFICATION_IMPORT_CONFIG_SUCCESSED";
        row.refusedText = "NOTIFICATION_IMPORT_CONFIG_ERROR";
        row.send = [](const Ticket &ticket, const QString &serial, const QJsonObject &f, const QJsonObject &,
                      const Done &done, const Failed &failed) {
            // The file field is sent as text.
            io()->setUSBDeviceConfigFile(ticket, serial, text(f, "file"), put(done), failed);
        };
        // The device's name is read again (by the device page while it is
        // there, with its facts; else by the device:
        // QOVAConfigurationPageController::importConfigFile).
        row.readAfter = QOVAReadAfter::Name;
        add(row);
    }
    {
        Row row = make(R::ConfigExport, "Configuration export");
        // (The file's write is said by the saver.)
        row.logs = lines(nullptr, "Export config file failure, reason is %s");
        // All failure ends share one text.
        downloads(row, "NOTIFICATION_EXPORT_CONFIG_ERROR");
        row.send = [](const Ticket &ticket, const QString &serial, const QJsonObject &, const QJsonObject &,
                      const Done &done, const Failed &failed) { io()->getDeviceConfigFile(ticket, serial, done, failed); };
        add(row);
    }
    for (R request : {R::LogDownload, R::CrashDownload}) {
        Row row = make(request, request == R::LogDownload ? "System log download" : "Crash files download");
        // (The file's write is said by the saver.)
        row.logs = request == R::LogDownload
                       ? lines("Get log Success!", "Get log Failure, reason is %s")
                       : lines("Get coredump log Success!", "Get coredump log Failure, reason is %s");
        // Both downloads share one failure text and differ only in their getter and log lines.
        downloads(row, "NOTIFICATION_COLLECT_LOG_ERROR");
        if (request == R::LogDownload)
            row.send = [](const Ticket &ticket, const QString &serial, const QJsonObject &, const QJsonObject &,
                          const Done &done, const Failed &failed) { io()->getDeviceLog(ticket, serial, done, failed); };
        else
            row.send = [](const Ticket &ticket, const QString &serial, const QJsonObject &, const QJsonObject &,
                          const Done &done, const Failed &failed) {
                io()->getDeviceCoredumpLog(ticket, serial, done, failed);
            };
        add(row);
    }
    for (R request : {R::PasswordChange, R::SetupPassword}) {
        Row row = make(request, request == R::PasswordChange ? "Password change" : "Set-up password change");
        if (request == R::PasswordChange)
            row.logs = lines("Modify Password Success!", "Modify Password Failure, reason is %s");
        else
            row.logsFor = [](const QJsonObject &, const QJsonObject &options) {
                return vasko(options)
                           ? lines("Vasko modify Password Success!", "Vasko Modify Password Failure, reason is %s")
                           : lines("Modify Password Success!", "Orbrin Modify Password Failure, reason is %s");
            };
        row.doneText = request == R::PasswordChange ? saved : "NOTIFICATION_PASSWORD_CHANGED";
        // Only these two exact reason texts get their own message; any other reason, including a
        // difference in letter case, gives nullptr.
        row.refusalFor = [](const QString &reason) -> const char * {
            if (reason == QLatin1String("invalid old password"))
                return "NOTIFICATION_TIP_OLD_PWD_ERROR";
            if (reason == QLatin1String("invalid new password"))
                return "NOTIFICATION_TIP_NEW_PWD_ERROR";
            return nullptr;
        };
        row.notKnownText = "NOTIFICATION_TIP_PASSWORD_NOT_ANSWERED";
        row.unreadText = "NOTIFICATION_TIP_PASSWORD_ANSWER_UNREAD";
        row.deviceFailedText = "NOTIFICATION_TIP_PASSWORD_DEVICE_FAILED";
        row.send = [](const Ticket &ticket, const QString &serial, const QJsonObject &f, const QJsonObject &,
                      const Done &done, const Failed &failed) {
            // The old and new passwords are read from the fields; a missing one is sent as an
            // empty string.
            io()->modifyAdminPassword(ticket, serial, text(f, "old_password"), text(f, "new_password"), put(done),
                                      failed);
        };
        add(row);
    }
    for (R request : {R::SimplePasswordSwitch, R::SetupSimplePassword}) {
        Row row = make(request, request == R::SimplePasswordSwitch ? "Simple password switch" : "Set-up simple password");
        row.logs = request == R::SimplePasswordSwitch
                       ? lines("Set Simple Password Success!", "Set Simple Password Failure, reason is %s")
                       : lines(nullptr, "Set OOB Simple Password failure, reason is %s");
        row.overlap = QOVARequestOverlap::Supersedes;
        row.send = [](const Ticket &ticket, const QString &serial, const QJsonObject &f, const QJsonObject &,
                      const Done &done, const Failed &failed) {
            // Both rows share this send; they differ in their name and log lines.
            io()->setOrbrinSimpePasswordWithStatus(ticket, serial, flag(f, "enable"), put(done), failed);
        };
        add(row);
    }
    for (R request : {R::SignIn, R::SetupSignIn}) {
        Row row = make(request, request == R::SignIn ? "Sign-in" : "Set-up sign-in");
        // Both sign-in rows are of the SignIn kind and share every end text.
        row.kind = QOVARequestKind::SignIn;
        if (request == R::SignIn)
            row.logs = lines("Success login the Orbrin", "Login failure, reason is %s");
        else
            row.logsFor = [](const QJsonObject &, const QJsonObject &options) {
                return vasko(options)
                           ? lines("Vasko OOB Sign in successfully.", "Vasko OOB Sign in failure, reason is %s")
                           : lines("OOB Sign in successfully.", "OOB Sign in failure, reason is %s");
            };
        row.refusedText = "NOTIFICATION_TIP_LOGIN_FAILED";
        row.notKnownText = "NOTIFICATION_TIP_LOGIN_NO_ANSWER";
        row.unreadText = "NOTIFICATION_TIP_LOGIN_ANSWER_UNREAD";
        row.deviceFailedText = "NOTIFICATION_TIP_LOGIN_DEVICE_ERROR";
        row.notSentText = "NOTIFICATION_TIP_LOGIN_NOT_SENT";
        row.send = [](const Ticket &ticket, const QString &serial, const QJsonObject &f, const QJsonObject &,
                      const Done &done, const Failed &failed) {
            // The password is the only field read, and the serial comes after it in this call.
            io()->loginDeviceUsingPassword(ticket, text(f, "password"), serial, put(done), failed);
        };
        add(row);
    }
    for (R request : {R::SetupCountry, R::SetupName}) {
        // The set-up's General writes, over a read of the record (the change
        // is the country, or the name).
        Row row = {};
        // At most one GeneralSave row exists, so the loop takes that row. It runs over the rows
        // added so far, before the sort.
        for (const Row &general : rows) {
            if (general.request == R::GeneralSave)
                row = general;
        }
        // Only the request, name, logs and readAfter are replaced; every other field stays as
        // GeneralSave set it.
        row.request = request;
        row.name = request == R::SetupCountry ? "Set-up country" : "Set-up name";
        row.logs = request == R::SetupCountry ? lines("Set OOB Device Country Success!",
                                                      "Set OOB Device Country Failure, reason is %s")
                                              : lines("Set OOB Device GeneralInfoMation Success!",
                                                      "Set OOB Device GeneralInfoMation Failure, reason is %s");
        // After a name it may have taken the set-up reads the name again
        // (QOVASetupWizardController::askGeneralStep); after a country
        // nothing is read.
        row.readAfter = request == R::SetupName ? QOVAReadAfter::Name : QOVAReadAfter::None;
        add(row);
    }
    // ---------------------------------------------------------- firmware
    {
        Row row = make(R::FirmwareSignIn, "Firmware sign-in");
        row.kind = QOVARequestKind::SignIn;
        row.logs = lines("Sign in successfully.", "Failed to sign in, reason is %s", QOVALogLevel::Info,
                         QOVALogLevel::Info);
        // Firmware sign-in logs under the DFU module instead of the default module of the other
        // rows.
        row.logs.module = QOVALogModule::DFU;
        row.refusedText = "NOTIFICATION_TIP_LOGIN_FAILED";
        row.notKnownText = "NOTIFICATION_TIP_LOGIN_NO_ANSWER";
        row.unreadText = "NOTIFICATION_TIP_LOGIN_ANSWER_UNREAD";
        row.deviceFailedText = "NOTIFICATION_TIP_LOGIN_DEVICE_ERROR";
        row.notSentText = "NOTIFICATION_TIP_LOGIN_NOT_SENT";
        // Only the firmware rows set departedText, for a device that goes away while the request
        // is out.
        row.departedText = "NOTIFICATION_UPDATE_DID_NOT_FINISH";
        row.send = [](const Ticket &ticket, const QString &serial, const QJsonObject &f, const QJsonObject &,
                      const Done &done, const Failed &failed) {
            io()->loginDeviceUsingPassword(ticket, text(f, "password"), serial, put(done), failed);
        };
        add(row);
    }
    {
        // Its texts are the page's (what the row says of its end), but on
        // the device's departure.
        Row row = make(R::FirmwareUpdate, "Firmware update");
        // This row sets no send function, unlike every other row in the table; it only carries
        // texts, readAfter and the carried mark.
        row.doneText = "STRING_INSTALLED";
        row.refusedText = "STRING_UPDATE_FAILED";
        row.notSentText = "STRING_UPDATE_FAILED";
        // Where the device may run the new firmware, it is not told as failed.
        row.notKnownText = "STRING_UPDATE_NOT_KNOWN";
        row.unreadText = "STRING_UPDATE_NOT_KNOWN";
        row.deviceFailedText = "STRING_UPDATE_NOT_KNOWN";
        row.departedText = "NOTIFICATION_UPDATE_DID_NOT_FINISH";
        // Version is chosen because an unclear update end can leave the device running either
        // firmware.
        row.readAfter = QOVAReadAfter::Version;
        row.carried = true;
        add(row);
    }
    // Sorting by request value means the row at index i has request value i whenever the values
    // run from 0 with one row each; std::sort is not stable, so duplicate requests would end up in
    // no set order.
    std::sort(rows.begin(), rows.end(),
              [](const Row &a, const Row &b) { return static_cast<int>(a.request) < static_cast<int>(b.request); });
    return rows;
}

} // namespace

namespace QOVAUserRequestTable {

const std::vector<QOVAUserRequestRow> &rows()
{
    // The table is built on the first call and then shared; C++ runs the initialisation of a local
    // static only once, even with concurrent first calls.
    static const std::vector<QOVAUserRequestRow> table = makeRows();
    return table;
}

const QOVAUserRequestRow &row(QOVAUserRequest request)
{
    const auto &all = rows();
    const auto index = static_cast<std::size_t>(request);
    // The fast path holds only when the row at that index has that request; the check guards
    // against gaps or duplicates in the request values.
    if (index < all.size() && all[index].request == request)
        return all[index];
    // The fallback is a linear scan over every row.
    for (const auto &row : all) {
        if (row.request == request)
            return row;
    }
    QOVA_LOG(ERROR, UI, "No row for the request %d", static_cast<int>(request));
    // An unknown request gets one shared default row, logged at ERROR, so callers always get a
    // reference back; its name is set again on each such call.
    static QOVAUserRequestRow none;
    none.name = "an unknown request";
    return none;
}

} // namespace QOVAUserRequestTable
