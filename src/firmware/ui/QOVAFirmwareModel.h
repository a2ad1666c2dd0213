#pragma once
// One row of the firmware page: a connected device, the remote control of a
// video bar, or a header or separator row of the page's table.
//
// Types: 1 small camera (and any product id of no known family), 2 video bar,
// 3 remote control of a video bar, 4 network camera, 5 section header,
// 6 separator.
// Upgrade states: 0 up to date as of updateDate, 1 newer version offered,
// 2 the same for a device in DFU mode, 3 not known: no check has answered yet
// (a new row) or the last one failed, 4 downloading, 6 installing,
// 7 installed, 8 update failed (5 is never set).

#include "util/QOVAActionTicket.h"
#include "QOVAError.h"
#include "QOVAFailure.h"

#include <QDateTime>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

// The package an update is for, taken from the row's offer when the user
// starts the update: the download's end serves, and the flash installs, that
// package only, whatever the row is offered by then.
struct QOVAFirmwarePackage {
    QString address;
    QString version;
    QString digest;  // MD5 from the update check, empty when none
    bool operator==(const QOVAFirmwarePackage &) const = default;
};

class QOVAFirmwareModel;
using QOVAFirmwareModelRef = std::shared_ptr<QOVAFirmwareModel>;

class QOVAFirmwareModel {
public:
    qint64 type = 0;
    QString deviceImage;     // image name
    QString deviceName;
    QString productName;
    QString version;
    bool isFolded = false;
    double progress = 0;
    qint64 upgradeState = 0;
    QString serialNumber;
    QString productId;
    QString vendorId;
    QString sourcePath;      // package address from the update server
    QString localFilePath;   // the downloaded package of updatePackage
    QString targetVersion;
    QString checksum;        // the package's MD5 from the update check
    double totalSize = 0;
    QDateTime updateDate;    // invalid when none
    std::optional<QOVAError> updateError;
    // What the row's failure tip says for a failure the page describes
    // itself (a failed check in state 3, a failed download in state 8), and
    // the technical reason behind it; empty otherwise.
    QString failureText;
    QString failureDetail;
    void clearFailure()
    {
        failureText.clear();
        failureDetail.clear();
    }
    // The row's update (download, then flash) and the package it is for.
    // Cancel, the device's removal and the update's own end stop it: an end
    // that comes later is dropped.
    QOVAActionLine updateAction;
    QOVAFirmwarePackage updatePackage;
    // The device as the user knew it when the update was asked (its end is
    // told under that name), and what became of an update that failed
    // (state 8), told at its end.
    QString updateAskedName;
    std::optional<QOVAFailure> updateFailure;
    // The newest update check of the row, and whether it has not answered
    // yet (a new row is checking from the start). Each check supersedes the
    // one before it, whose answer is dropped, so only the newest ends the
    // checking. cancelCheck gives up the one under way (its request is
    // aborted and its answer never comes).
    QOVAActionLine checkAction;
    bool checking = false;
    std::function<void()> cancelCheck;
    // The device is being flashed from a local file (state 6): the row
    // shows its installed version only, and takes no offer until the
    // flash ends.
    bool localUpdate = false;
    qint64 stateBeforeLocalUpdate = 0;  // restored when that flash ends
    // The last package of the offer did not match its digest: the server is
    // asked again (for a fresh digest and address) before the next download.
    bool offerIsStale = false;
    // The user asked for the update while the row's check was under way
    // (after a digest mismatch): the check that answers last starts it,
    // whichever check that is, so a refresh meanwhile does not lose the click.
    bool startWhenChecked = false;
    // The reading of a remote control's version after its upgrade (or
    // after the video bar reported one): the row's next update, or the end
    // of the one it confirms, ends it, and a read that comes after that is
    // dropped.
    QOVAActionLine remoteVersionRead;
    // The reading of a remote control's version again after an upgrade
    // whose end was not known (the page's own, wherever the user is): the
    // row's next update ends it. remoteVersionNotRead: none of its reads
    // was answered.
    QOVAActionLine remoteVersionReadAgain;
    bool remoteVersionNotRead = false;
    // The question whether the device has a password, asked by the row's
    // Update: the next Update of the row and the row's removal end it (its
    // answer then opens no window and starts nothing).
    QOVAActionLine passwordCheck;
    // The sign-in asked through the row's sign-in window: the user's close
    // of the window (Cancel, Escape) and its device's departure end it; the
    // window going because the user went to another page does not (its end
    // is then told under the device).
    QOVAActionLine signIn;
    // The flash under way: the version the device ran when it began, the
    // version it reported when it came back in run mode during the flash
    // (empty until then), and whether it has left the bus since its last
    // arrival (its removal waits for the flash's end).
    QString versionBeforeFlash;
    QString versionBackFromFlash;
    bool leftDuringFlash = false;
    // The flash under way waits for its device in update mode: until the
    // flash reports the first progress (the device ready for its first
    // block) the row shows no progress and says it waits for the device.
    bool waitingForUpdateMode = false;
    // A redraw of the row's progress is due (QOVAFirmwareViewController::
    // redrawProgress): later reports until then are shown by that one.
    bool progressRedrawDue = false;
    // A remote control's video bar (kept alive by the remote's row), and a
    // video bar's remote control (empty once no list holds that row).
    QOVAFirmwareModelRef relativeDeviceModel;
    std::weak_ptr<QOVAFirmwareModel> remoteControl;
    bool active = false;
    bool isRemoteUpdating = false;
    bool hasNewVersion = false;
    bool uncheckedViewModel = false;
    // Another row of the page shows the same name (two devices of one
    // model): the row, and every window that names the row's device, shows
    // its serial number with it (namedWithSerial).
    bool nameShared = false;
    bool gotWarning = false;
    qint64 index = 0;

    static QOVAFirmwareModelRef make() { return std::make_shared<QOVAFirmwareModel>(); }

    // The name given, followed by the serial number when the name is shared:
    // "Board room (OR1)".
    QString namedWithSerial(const QString &name) const;

    bool isDFU() const;
    bool canRefresh() const;
    bool isPirok() const;
    bool isOrbrin() const;
    bool isVasko() const;
};
