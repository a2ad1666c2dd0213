#pragma once
// The user's requests of a device, one row each: what the request sends
// (and the read it needs first), whether a second one may go while it is
// out, and what each of its ends says. Every request the user makes of a
// device (a Save, a switch, a join, a pairing, a preset, a certificate, a
// download, a restart, a reset, an import, an export, a password, a
// sign-in, a set-up step's write) is a row here and is asked through
// QOVADeviceRequests::ask; a view's own reads and live moves are not.

#include "QOVACallbacks.h"
#include "QOVAFailure.h"
#include "util/QOVAActionTicket.h"

#include <QJsonObject>
#include <QString>

#include <functional>
#include <vector>

// The request, and the kind it is held under while out.
enum class QOVAUserRequest {
    // General, audio and the other settings pages
    GeneralSave,
    AudioSave,
    BluetoothSave,
    BluetoothPair,
    OsdSave,
    MiscellaneousSave,
    MicrophonesSave,
    StereoSave,
    TrackingSave,
    SmoothTrackingSave,
    TrackingFrameSave,
    CameraExtensionSave,
    PresetSave,
    PresetSelect,
    PictureReset,
    PowerLineSave,
    ConversationSwitch,
    LectureSwitch,
    ProvisionSave,
    DhcpOptionSave,
    // Network
    WifiSwitch,
    WifiJoin,
    WifiForget,
    WifiSecurityType,
    WifiAutoConnect,
    NetworkSwitch,
    NetworkIPv4Save,
    Network8021XSave,
    // Certificates
    CsrCreate,
    CsrDownload,
    CertificateInstall,
    CertificatePassword,
    CertificateDelete,
    ServerValidationSwitch,
    // Maintenance
    Restart,
    FactoryReset,
    ConfigImport,
    ConfigExport,
    LogDownload,
    CrashDownload,
    PasswordChange,
    SimplePasswordSwitch,
    SignIn,
    // The set-up wizards
    SetupSignIn,
    SetupPassword,
    SetupSimplePassword,
    SetupCountry,
    SetupName,
    SetupProvision,
    SetupWifiSwitch,
    SetupWifiJoin,
    SetupWifiAutoConnect,
    SetupNetworkSwitch,
    SetupIPv4,
    SetupDhcpOption,
    // The firmware page
    FirmwareSignIn,
    // The firmware update (its download and its flash are the firmware
    // page's: it is not asked through ask(), its end is told through
    // QOVADeviceRequests::endCarried).
    FirmwareUpdate,
    // Not a request: how many there are (keep it last).
    Count,
};

// The level of a row's log line (the log's own levels).
enum class QOVALogLevel { Debug = 0, Info = 1, Warning = 2, Error = 3 };
// The module of a row's log line (the log's own modules).
enum class QOVALogModule { UI = 0, HID = 2, DFU = 3 };

// Whether a request may be asked again while one of its kind is out for the
// same device. (Whether the wire may carry a repeat of it is the request
// catalogue's: QOVARepeat.)
enum class QOVARequestOverlap {
    Held,        // its control is held: a second press sends nothing
    Supersedes,  // a second press goes out and replaces the first (its end is still told)
};

// What a request is: the words of its ends fit it (a departure during a
// sign-in says the sign-in did not finish, not that a change may not have
// been saved).
enum class QOVARequestKind {
    Change,    // changes what the device holds
    SignIn,    // signs in: changes nothing the device holds
    Download,  // fetches a file from the device: changes nothing
    Restart,   // restarts the device
    Read,      // reads what the device holds: changes nothing
};

// The read that follows an end whose outcome is not known (no readable
// answer, an error of the device's own), by whoever makes it. Its words say
// that something is read again only where that read is made.
enum class QOVAReadAfter {
    // Nothing is read: what the device holds is not shown again.
    None,
    // The page that asked reads its record again, while it is there.
    PageRecord,
    // The device's name is read again wherever the user is (by the device,
    // not by a page).
    Name,
    // The page that asked reads its record again while it is there; else,
    // when the change held a name ("device_name"), the name is read again.
    PageRecordElseName,
    // The firmware version the device reports, read by the firmware page
    // once the device is back (a remote control's, at once): the row's own
    // texts say so.
    Version,
};

struct QOVAUserRequestRow {
    QOVAUserRequest request = QOVAUserRequest::GeneralSave;
    // Its name in log lines.
    const char *name = "";
    QOVARequestKind kind = QOVARequestKind::Change;
    QOVAReadAfter readAfter = QOVAReadAfter::None;
    QOVARequestOverlap overlap = QOVARequestOverlap::Held;
    // The ends' texts (text ids; none: the end says nothing of its own,
    // e.g. a download whose file is said by the saver).
    const char *doneText = nullptr;
    const char *refusedText = "NOTIFICATION_TIP_SAVE_FAILED";
    // The text of a refusal whose reason the device names (none: refusedText).
    const char *(*refusalFor)(const QString &reason) = nullptr;
    // Said when the device gave no answer in time: what may have happened.
    const char *notKnownText = "NOTIFICATION_TIP_NOT_ANSWERED";
    // Said when an answer came that could not be read, or the send was cut
    // short after the device may have taken it. These texts promise no
    // read: where the row's read follows (readAfter) and is made, the end
    // says what is read again in its place (QOVADeviceRequests::endText).
    const char *unreadText = "NOTIFICATION_TIP_ANSWER_UNREAD_UNCHECKED";
    // Said when the device answered with an error of its own (a 5xx).
    const char *deviceFailedText = "NOTIFICATION_TIP_DEVICE_FAILED_UNCHECKED";
    // Said when nothing went out (the send failed before anything left).
    const char *notSentText = "NOTIFICATION_TIP_NOT_SENT";
    // Said when the device left with it, "%1" the device as the toast names
    // it (none: the words of its kind: QOVADeviceRequests::departureText).
    const char *departedText = nullptr;

    // The log lines of its ends, beside the request's own "asked" and
    // "ended" lines: doneLog when the device took it, failedLog on every
    // other end (a refusal, no answer, not sent, the device left). A "%s"
    // in failedLog is the failure's text; in doneLog the device's success
    // text. None: that end has no line of its own. A line said when the
    // file a request fetched is written is the saver's, not the row's.
    struct Lines {
        const char *doneLog = nullptr;
        QOVALogLevel doneLevel = QOVALogLevel::Info;
        const char *failedLog = nullptr;
        QOVALogLevel failedLevel = QOVALogLevel::Error;
        QOVALogModule module = QOVALogModule::UI;
    };
    Lines logs;
    // The lines where they depend on the change asked (one record written
    // from several switches, each with its own lines) or on the form the
    // device takes (options); none: logs.
    std::function<Lines(const QJsonObject &fields, const QJsonObject &options)> logsFor;
    Lines linesFor(const QJsonObject &fields, const QJsonObject &options) const
    {
        return logsFor ? logsFor(fields, options) : logs;
    }

    // Whether a write of several fields reads them first: what is sent is
    // that read with the asked fields over it, so a value changed elsewhere
    // is kept. The read is the row's own, or the asker's where it depends on
    // the device's form (it must hold nothing of the page).
    bool readsFirst = false;
    using Read = std::function<void(const QOVAActionTicket &ticket, const QString &serialNumber,
                                    const QJsonObject &options,
                                    const std::function<void(const QJsonObject &fields)> &done,
                                    const QOVAFailureBlock &failed)>;
    Read read;
    // Sends the request with these fields; options say which form of the
    // request the device takes (they are not sent as fields). Exactly one
    // of done and failed is called, or neither when the device leaves first.
    using Send = std::function<void(const QOVAActionTicket &ticket, const QString &serialNumber,
                                    const QJsonObject &fields, const QJsonObject &options,
                                    const QOVACompletionBlock &done, const QOVAFailureBlock &failed)>;
    Send send;
    // The request is carried by machinery of its own (no send): only its
    // end is told here.
    bool carried = false;
};

namespace QOVAUserRequestTable {

const std::vector<QOVAUserRequestRow> &rows();
const QOVAUserRequestRow &row(QOVAUserRequest request);

} // namespace QOVAUserRequestTable
