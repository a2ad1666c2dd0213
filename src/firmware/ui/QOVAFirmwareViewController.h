#pragma once
// The firmware page: every connected device of the three families, one
// group per family in the order the families first arrived, with the remote
// control of a video bar as a row under it; each row with its installed and
// offered firmware and the buttons to update it. The page follows device
// arrivals and removals, the remote-control events and the daily check, and
// runs the updates: the check per row, one shared download per package
// address, flashing through the device manager, the remote-control upgrade
// through a device request, the password gate and local DFU files.
//
// Everything runs on the main thread; flashing callbacks are passed to it.

#include "QOVABaseViewController.h"

#include <QHash>

#include "util/QOVABlockTimer.h"
#include "QOVAFirmwareListHeader.h"
#include "QOVAFirmwareModel.h"
#include "QOVAFirmwareSection.h"
#include "QOVAFirmwareUpgradeCell.h"
#include "QOVAManualUpdateWindow.h"
#include "QOVAUpgradeSignInWindow.h"
#include "QOVAUpgradeTipView.h"
#include "QOVANetworkError.h"
#include "QOVANotificationWindow.h"

#include <map>
#include <QElapsedTimer>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QStringList>
#include <QVariantMap>

#include <functional>
#include <memory>
#include <optional>

class DeviceInfoModel;
class QScrollArea;

class QOVAFirmwareViewController : public QOVABaseViewController,
                                   public QOVAFirmwareListHeaderDelegate,
                                   public QOVAFirmwareUpgradeCellDelegate,
                                   public QOVAUpgradeSignInDelegate,
                                   public QOVAUpgradeTipViewDelegate {
    Q_OBJECT
public:
    explicit QOVAFirmwareViewController(QObject *parent = nullptr);
    ~QOVAFirmwareViewController() override;

    // From the application delegate and the set-up wizards.
    void initData();
    void addObjectWithUserInfo(const QVariantMap &userInfo);
    void removeObjectWithUserInfo(const QVariantMap &userInfo);
    void updateFirmwareViewController(const QString &name, const QString &serialNumber);

    QList<QOVAFirmwareModelRef> getDeviceModelList() const { return m_deviceModelList; }
    QList<QOVAFirmwareSectionRef> sectionList() const { return m_sectionList; }
    QList<QOVAFirmwareModelRef> updatingList() const { return m_updatingList; }
    QStringList checkingOOBDevices() const { return m_checkingOOBDevices; }
    QOVAUpgradeSignInWindow *signInWindow() const { return m_signInWindow; }
    QOVAUpgradeTipView *tipView() const { return m_tipView; }
    QScrollArea *mainScrollview() const { return m_scroll; }
    // The first device or remote-control row of that serial number and type
    // (any device type when type is 0).
    QOVAFirmwareModelRef rowFor(const QString &serialNumber, qint64 type = 0) const;
    // The view shown for a row of the list (header, separator or cell).
    QWidget *viewAtRow(int row) const;
    QOVAFirmwareUpgradeCell *cellFor(const QOVAFirmwareModelRef &model) const;
    QOVAFirmwareListHeader *headerForSection(int section) const;

    void viewDidAppear() override;
    // No sign-in window opens or stays over another page.
    void didLeaveMainWindow() override;

    // Notification handlers.
    void autoCheckAll();
    void remoteSleep(const QVariantMap &userInfo);
    void remoteActive(const QVariantMap &userInfo);
    void remotePaired(const QVariantMap &userInfo);
    void remoteUnpaired(const QVariantMap &userInfo);
    void remoteUpgraded(const QVariantMap &userInfo);
    // What became of a remote control's upgrade the video bar reports failed.
    static QOVAFailure remoteUpgradeFailure(const QVariantMap &userInfo);

    // Rows and table.
    void reloadTableView();
    void updateCellAtIndex(int index);
    // Tells the device list whether the row's device is in recovery mode.
    // A device just flashed is restarting into its new firmware: while the
    // page still has it in update mode it is being updated, not in recovery
    // mode, until its arrival (in either mode) tells the list afresh.
    void updateDeviceListModel(const QOVAFirmwareModelRef &model, bool flashSucceeded = false);
    void checkSingleRemoteControl(const QOVAFirmwareModelRef &model);
    QOVAFirmwareSectionRef getFirmwareSection(qint64 type) const;
    void showNewVersionNotification();
    // The device of a row as a toast names it: the name its row shows, and
    // its serial number.
    static QOVANotificationWindow::Subject subjectOf(const QOVAFirmwareModel &row);
    // The same, named as the user knew it when the update was asked.
    static QOVANotificationWindow::Subject askedSubjectOf(const QOVAFirmwareModel &row);
    // A failure toast with the text, under the row's device.
    void showFailureToast(const QString &text, const QOVAFirmwareModel &row);
    // The row's update (its sign-in, download or flash) was cut by its
    // device's departure: said once, under the device. reached: some of the
    // firmware had reached the device (its flash had begun).
    void tellUpdateDidNotFinish(const QOVAFirmwareModelRef &row, bool reached);
    // The row's update ends as every request of a device ends (failure
    // none: installed), told under the device as asked; text: what the row
    // says of it (none: the request's own words).
    void endUpdateAs(const QOVAFirmwareModelRef &row, const std::optional<QOVAFailure> &failure,
                     const QString &text = QString());
    // The application quits: every update it cuts (a download, a flash, a
    // sign-in under way) is logged, while the log still runs. Nothing is
    // told.
    void endAtQuit();
    static qint64 fileSizeForPath(const QString &path);
    static qint64 rowHeight(const QOVAFirmwareModel &model);

    // Update actions.
    void checkForUpdateForModel(const QOVAFirmwareModelRef &model);
    bool compareVersion(const QString &current, const QString &available, qint64 type);
    void upgrade_checkUpdateGroup(const QOVAFirmwareModelRef &model);
    void startUpdateModel(const QOVAFirmwareModelRef &model);

    // QOVAFirmwareListHeaderDelegate
    void updateAllDevices(QOVAFirmwareListHeader *header) override;
    void refreshStatus(QOVAFirmwareListHeader *header) override;
    // QOVAFirmwareUpgradeCellDelegate
    void updateIfNeedPassword(QOVAFirmwareUpgradeCell *cell) override;
    void cancelDownload(QOVAFirmwareUpgradeCell *cell) override;
    void performLocalDFU(QOVAFirmwareUpgradeCell *cell, const QString &filePath) override;
    void checkAgain(QOVAFirmwareUpgradeCell *cell) override;
    // QOVAUpgradeSignInDelegate
    void signInUsingPassword(QOVAUpgradeSignInWindow *window, const QString &password) override;
    // QOVAUpgradeTipViewDelegate
    void closeUpgradeTipView() override;

    // What the "device internal issue" alert does (a modal message box by
    // default); tests replace it.
    static void setAlertHandler(std::function<void(const QString &text)> handler);

protected:
    void viewDidLoad() override;

private:
    void registerObservers();
    void getDeviceOOBStatus(const QString &serialNumber, std::function<void(bool pending)> complete);
    void addDeviceObjectWithUserInfo(const QVariantMap &userInfo);
    void removeDeviceObjectWithSerialNumber(const QString &serialNumber);
    void checkDeviceNotification();
    void addRemoteControl(const QOVAFirmwareModelRef &remote, const QOVAFirmwareModelRef &bar);
    QOVAFirmwareModelRef rowForView(QWidget *view) const;
    int indexOfRow(const QOVAFirmwareModelRef &model) const;
    void layoutTable();
    // The header's title, count and Update All as its section now stands.
    void configureHeader(QOVAFirmwareListHeader *header, const QOVAFirmwareSectionRef &section);
    void refreshHeaders();
    // The controls of a row's view that Tab stops at, as they read.
    static QList<QWidget *> tabStopsOf(QWidget *view);
    // Where the focus goes when the page arrives: the first control that
    // only shows or chooses (never an Update); null when there is none.
    QWidget *arrivalControl() const;
    // The scroll view under the banner, or under the navigation bar while
    // the banner is hidden.
    void layoutScrollView();
    // Shows the banner when the update server names a newer version of the
    // application, hides it otherwise.
    void checkApplicationUpdate();
    void redrawRow(const QOVAFirmwareModelRef &model);
    qint64 getCanUpdateDeviceNumber(qint64 type) const;

    // startAfter: an offer in the answer starts the row's update.
    void checkUpgrade(qint64 kind, const QOVAFirmwareModelRef &model, bool startAfter = false);
    // Gives up the row's check under way, if any: its answer never comes.
    void abandonCheck(const QOVAFirmwareModelRef &model);
    // After the row's version changed: the offer the server made is judged
    // again against the version the device now reports.
    // versionKnown: the row's version is what the device runs, though the
    // row still shows it in DFU mode (a flash that succeeded, told before the
    // device's return).
    void rejudgeOffer(const QOVAFirmwareModelRef &model, bool versionKnown = false);
    // One transfer per package address, shared by every row waiting for
    // the package it fetches.
    struct Transfer {
        QOVAFirmwarePackage package;
        bool stopped = false;  // stopped by the page: nobody waited for it
    };
    // Starts the transfer of the package, unless one of it is under way.
    // While another package of the same address is fetched, the package is
    // fetched when that transfer ends (at once, when nobody waits for that).
    void fetchPackage(const QOVAFirmwarePackage &package);
    void transferEnded(const std::shared_ptr<Transfer> &transfer, const std::optional<QOVANetworkError> &error,
                       const QString &path);
    // Stops the transfer of the package's address when no row waits for it.
    void stopUnwantedTransfer(const QString &address);
    // The rows whose update under way waits for that package.
    QList<QOVAFirmwareModelRef> rowsWaitingFor(const QOVAFirmwarePackage &package) const;
    // Ends the row's update: later ends of it are dropped.
    void endUpdate(const QOVAFirmwareModelRef &model);
    // Tells a screen reader how the row's update ended.
    void sayUpdateEnd(const QOVAFirmwareModelRef &model);
    // Whether a row's update reads the file of the address for another
    // package than this one (a download of this one would write over it).
    bool fileInUse(const QOVAFirmwarePackage &package) const;
    // Fetches what rows still wait for from the address, once nothing
    // fetches from it or reads its file.
    void fetchFollowing(const QString &address);
    void reloadDownloadingCells(qint64 received, qint64 total, const QOVAFirmwarePackage &package);
    // Flashes each row with the file of the package it waited for.
    void flashRows(const QList<QOVAFirmwareModelRef> &rows, const QString &path);
    // A flash's end: installed with the version the device reports, or
    // failed (judged by the version the device came back with, if it did).
    void flashInstalled(const QOVAFirmwareModelRef &row, const QString &reportedVersion);
    void flashFailed(const QOVAFirmwareModelRef &row, const QOVAError &error);
    void updateDeviceRemoteControl(const QOVAFirmwareModelRef &model);
    void upgradeRemoteControl(const QOVAFirmwareModelRef &model);
    // The remote control took its upgrade; reportedVersion is the version
    // it reports now (empty when it could not be read).
    void remoteUpgradeSucceeded(const QOVAFirmwareModelRef &model, const QString &reportedVersion);
    // Reads the version the remote control reports, then shows the outcome.
    // A video bar may go on reporting the version its remote control ran
    // before until the remote has restarted and paired again: while the
    // version read is not the new one it is read again, every
    // kRemoteVersionReadIntervalMs (scaled in tests) for up to
    // kRemoteVersionBoundMs, and the last read decides. The remote's restart
    // and pairing take their own time, not the program's: the bound is one
    // of the outside world (platform::networkBoundMs), taken at each read.
    static constexpr int kRemoteVersionReadIntervalMs = 2000;
    static constexpr int kRemoteVersionBoundMs = 60000;
    void confirmRemoteUpgrade(const QOVAFirmwareModelRef &model);
    // ticket: the row's version read (remoteVersionRead) the reading is part
    // of; since: when it began.
    void readRemoteVersion(const QOVAFirmwareModelRef &model, const QOVAActionTicket &ticket,
                           QElapsedTimer since);
    // A remote control's upgrade ended not known (it may run the new
    // firmware): the version it reports is read again by the page, a read a
    // kRemoteVersionReadIntervalMs pause (scaled in tests) after one that
    // failed, up to kRemoteVersionReadsAgain reads, while its video bar is
    // there; the row then settles on that version (settleNotKnownUpdate).
    static constexpr int kRemoteVersionReadsAgain = 5;
    // Starts that read when the row's failure leaves it open whether the
    // remote control took the firmware (its upgrade request's end, or the
    // video bar's report of an error of its own).
    void readRemoteVersionAfterNotKnown(const QOVAFirmwareModelRef &model);
    // Shows a progress the row's update reported: a flash reports each
    // block the device took, hundreds a second for a small image. Shown at
    // once when the row's state changes with it (its first progress), else
    // at most once a kProgressRedrawMs: each showing tells a screen reader
    // of the bar's value and its text, and an Update All of a few rows
    // told each block would flood it, which then drops the updates' ends.
    void redrawProgress(const QOVAFirmwareModelRef &model, double progress);
    static constexpr int kProgressRedrawMs = 250;
    void readRemoteVersionAgain(const QOVAFirmwareModelRef &model, const QOVAActionTicket &ticket, int attempt);
    void removeFromUpdating(const QOVAFirmwareModelRef &model);
    // A local-file update window's flash of the row's device moved on.
    void localUpdateChanged(const QOVAFirmwareModelRef &row, QOVAManualUpdateWindow::Stage stage, double progress,
                            const QString &reportedVersion);
    void setDeviceListStatus(qint64 status, const QString &serialNumber);

    QList<QOVAFirmwareSectionRef> m_sectionList;
    QList<QOVAFirmwareModelRef> m_deviceModelList;
    QList<QPointer<QWidget>> m_separateViewList;
    QList<QOVAFirmwareModelRef> m_updatingList;
    QHash<QString, std::shared_ptr<Transfer>> m_transfers;  // by address
    QStringList m_checkingOOBDevices;
    // The repeating set-up question of each device in m_checkingOOBDevices;
    // a timer holds its block until it is invalidated, so each one is
    // stopped when its answer comes, its device leaves or the page goes.
    QHash<QString, std::shared_ptr<QOVABlockTimer>> m_oobTimers;
    // The set-up question of each device in m_checkingOOBDevices, as an
    // action: it ends with its check.
    std::map<QString, QOVAActionLine> m_oobChecks;
    // The page's own reads of its rows' facts (a video bar's remote
    // control), for as long as the page lives.
    QOVAActionLine m_rowReads;
    void stopOOBCheck(const QString &serialNumber);
    void stopAllOOBChecks();
    QPointer<QOVAUpgradeSignInWindow> m_signInWindow;
    // The sign-in window one Update asks for: the page shows one at a time,
    // so the latest Update's password check opens it and an earlier one's
    // answer opens none over it.
    QOVAActionLine m_signInGate;
    // A password check that asked for the sign-in while the user was on
    // another page: its window opens over this page when the user is back,
    // unless a later Update asked for one or its row's device left.
    struct SignInOnReturn {
        std::weak_ptr<QOVAFirmwareModel> row;
        QOVAActionTicket window;
    };
    std::optional<SignInOnReturn> m_signInOnReturn;
    void openSignInWindow(const QOVAFirmwareModelRef &row);
    bool isOnScreen() const;
    QPointer<QOVAUpgradeTipView> m_tipView;
    QScrollArea *m_scroll = nullptr;
    QWidget *m_table = nullptr;
    QList<QPointer<QWidget>> m_rowViews;
    // The view of each device row (by its model) and of each section's
    // header (by its section).
    QHash<const void *, QPointer<QWidget>> m_viewOf;
    QList<QPointer<QOVAFirmwareUpgradeCell>> m_cellPool;
    QList<QPointer<QOVAFirmwareListHeader>> m_headerPool;
    bool m_observersRegistered = false;
    // The names devices took (a Save) since they were announced.
    QHash<QString, QString> m_namesSinceAnnounced;
    // The name each device was last known by in run mode, by serial number:
    // a device in DFU mode reads none of its own, and is shown by it.
    QHash<QString, QString> m_knownNames;
    // The arrival is of a device in DFU mode.
    static bool isDfuArrival(const QVariantMap &userInfo);
    // The name an arrival's row shows: in DFU mode the one the device was
    // known by before, if any.
    QString arrivalName(const QVariantMap &userInfo);
    // The row's last update ended not known (state 8: the device may run
    // the new firmware) and the device's version has just been read again:
    // the row leaves its failure for the offer, judged next against that
    // version. False when the row holds no such end.
    bool settleNotKnownUpdate(const QOVAFirmwareModelRef &row);
    // A flash that ended with its device gone: the removal that waited for
    // the flash's end is done now.
    void removeIfGone(const QOVAFirmwareModelRef &row);
};
