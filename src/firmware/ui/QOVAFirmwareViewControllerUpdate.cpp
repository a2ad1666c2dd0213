// The firmware page's update actions: the check and version compare, Update
// All and refresh, the download shared by every row of one package, flashing,
// the remote-control upgrade and cancel.
#include "QOVAFirmwareViewController.h"

#include "QOVABoundedText.h"
#include "QOVAClientNetwork.h"
#include "QOVAFirmwareUpgradeCell.h"
#include "QOVAIOManager.h"
#include "QOVANotificationWindow.h"
#include "device/QOVARequestFailureText.h"
#include "QOVAUpgradeManager.h"
#include "device/QOVADeviceRequests.h"
#include "log/log.h"
#include "platform/ThreadHop.h"
#include "platform/TimeScale.h"
#include "models/DeviceInfoModel.h"
#include "upgrader/FirmwareVerdict.h"
#include "version_compare.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QTimer>

void QOVAFirmwareViewController::checkForUpdateForModel(const QOVAFirmwareModelRef &model)
{
    if (!model || model->type < 1 || model->type > 4)
        return;
    checkUpgrade(model->type, model);
}

void QOVAFirmwareViewController::checkUpgrade(qint64 kind, const QOVAFirmwareModelRef &model, bool startAfter)
{
    QPointer<QOVAFirmwareViewController> self(this);
    // Only the newest check's answer counts: an earlier one still under way
    // is given up, so that it holds no connection to the server that a
    // later request would wait for.
    // A check that replaces one the user's Update waits for takes over
    // that wait.
    const bool startWhenChecked = startAfter || (model->checking && model->startWhenChecked);
    abandonCheck(model);
    model->startWhenChecked = startWhenChecked;
    const QOVAActionTicket ticket = model->checkAction.start();
    model->checking = true;
    if (model->upgradeState == 3 || model->upgradeState == 8)
        redrawRow(model);  // the button waits for the answer
    model->cancelCheck = QOVAClientNetwork::sharedClientNetwork()->checkUpgrade(int(kind), [self, model, ticket](
                                                                            const std::optional<QOVANetworkError> &error,
                                                                            const QString &version, const QString &url,
                                                                            const QString &md5) {
        // A newer check of the row is under way (its answer decides), or
        // the row gave this one up.
        if (!ticket.isCurrentOrLog("an update check"))
            return;
        model->checkAction.stop();
        model->checking = false;
        model->cancelCheck = nullptr;
        const bool startAfter = std::exchange(model->startWhenChecked, false);
        if (!self)
            return;
        // A row whose update started meanwhile keeps its state.
        if (!model->canRefresh())
            return;
        if (error) {
            QOVA_LOG(ERROR, UI, "Firmware auto check failed,%s", qUtf8Printable(error->localizedDescription));
            if (model->isDFU() && model->hasNewVersion && !model->sourcePath.isEmpty()) {
                // A device left in DFU mode needs its firmware: the offer
                // it has stays through a passing failure.
                QOVA_LOG(INFO, UI, "The DFU-mode device %s keeps its offer of %s",
                         qUtf8Printable(model->serialNumber), qUtf8Printable(model->targetVersion));
                self->redrawRow(model);
                return;
            }
            // Nothing is known about a newer version: the row says that the
            // check failed and offers to ask again, never "Up to date".
            model->upgradeState = 3;
            model->failureText = qtTrId("STRING_CHECK_FAILED");
            model->failureDetail = error->localizedDescription;
            model->hasNewVersion = false;
        } else {
            // The server's answer is kept either way, so that the offer can
            // be judged again when the device's version changes.
            model->sourcePath = url;
            model->targetVersion = version;
            model->checksum = md5;
            model->offerIsStale = false;
            model->clearFailure();
            if (self->compareVersion(model->version, version, model->type) || model->isDFU()) {
                model->upgradeState = 1;
                model->hasNewVersion = true;
            } else {
                model->upgradeState = 0;
                model->updateDate = QDateTime::currentDateTime();
                model->hasNewVersion = false;
            }
        }
        // Only the row and its section's header change.
        self->redrawRow(model);
        self->upgrade_checkUpdateGroup(model);
        if (startAfter && model->upgradeState == 1)
            self->startUpdateModel(model);
    });
}

void QOVAFirmwareViewController::abandonCheck(const QOVAFirmwareModelRef &model)
{
    if (!model)
        return;
    model->startWhenChecked = false;
    model->checkAction.stop();
    if (!model->cancelCheck)
        return;
    const auto cancel = std::move(model->cancelCheck);
    model->cancelCheck = nullptr;
    model->checking = false;
    cancel();
}

void QOVAFirmwareViewController::rejudgeOffer(const QOVAFirmwareModelRef &model, bool versionKnown)
{
    // Only a row at rest with an answer of the server to judge by.
    if (!model || !model->canRefresh() || model->localUpdate || model->upgradeState == 3
        || model->targetVersion.isEmpty()
        || model->sourcePath.isEmpty())
        return;
    const bool newer = (model->isDFU() && !versionKnown) || compareVersion(model->version, model->targetVersion, model->type);
    QOVA_LOG(INFO, UI, "Version of %s is now %s, offered %s: %s", qUtf8Printable(model->serialNumber),
             qUtf8Printable(model->version), qUtf8Printable(model->targetVersion), newer ? "still newer" : "not newer");
    // State 2 is an offer to a device in DFU mode: one that has left DFU
    // mode since is offered the update as any run-mode device.
    if (newer && (model->upgradeState == 0 || model->upgradeState == 7
                  || (model->upgradeState == 2 && !model->isDFU()))) {
        model->upgradeState = 1;
        model->hasNewVersion = true;
    } else if (!newer && (model->upgradeState == 1 || model->upgradeState == 2 || model->upgradeState == 8)) {
        model->upgradeState = 0;
        model->updateDate = QDateTime::currentDateTime();
        model->hasNewVersion = false;
        model->clearFailure();
    }
}

bool QOVAFirmwareViewController::compareVersion(const QString &current, const QString &available, qint64 type)
{
    QOVA_LOG(INFO, DFU, "compare version, device type:%d, current version:%s,available version:%s", int(type),
             qUtf8Printable(current), qUtf8Printable(available));
    const bool newer = firmware_version_is_newer(current, available, type);
    if (newer)
        showNewVersionNotification();
    return newer;
}

void QOVAFirmwareViewController::upgrade_checkUpdateGroup(const QOVAFirmwareModelRef &model)
{
    if (!model)
        return;
    for (const QOVAFirmwareSectionRef &section : std::as_const(m_sectionList)) {
        const bool holds = std::any_of(section->deviceList.begin(), section->deviceList.end(),
                                       [&](const QOVAFirmwareModelRef &r) { return r->serialNumber == model->serialNumber; });
        if (!holds)
            continue;
        const bool canUpdate = std::any_of(section->deviceList.begin(), section->deviceList.end(),
                                           [](const QOVAFirmwareModelRef &r) {
                                               return r->upgradeState == 1 || r->upgradeState == 8;
                                           });
        section->updateDisabled = !canUpdate;
        refreshHeaders();
        return;
    }
}

void QOVAFirmwareViewController::updateAllDevices(QOVAFirmwareListHeader *header)
{
    qInfo("updateAll");
    const QOVAFirmwareSectionRef section = m_sectionList.value(int(header->index()));
    if (!section)
        return;
    const QList<QOVAFirmwareModelRef> rows = section->deviceList;
    for (const QOVAFirmwareModelRef &row : rows) {
        if (row->upgradeState == 1 || row->upgradeState == 2 || row->upgradeState == 8)
            startUpdateModel(row);
    }
    section->updateDisabled = true;
    reloadTableView();
}

void QOVAFirmwareViewController::refreshStatus(QOVAFirmwareListHeader *header)
{
    qInfo("refresh");
    const QOVAFirmwareSectionRef section = m_sectionList.value(int(header->index()));
    if (!section)
        return;
    // Every earlier check of the section is replaced or given up (a row
    // that downloads or installs ignores its answer anyway).
    const QList<QOVAFirmwareModelRef> rows = section->deviceList;
    for (const QOVAFirmwareModelRef &row : rows) {
        if (row->canRefresh())
            checkForUpdateForModel(row);
        else
            abandonCheck(row);
    }
}

void QOVAFirmwareViewController::startUpdateModel(const QOVAFirmwareModelRef &model)
{
    if (!model || m_updatingList.contains(model))
        return;
    // Without a package address there is nothing to fetch: the row stays
    // offered and its address is asked for again.
    if (model->sourcePath.isEmpty()) {
        QOVA_LOG(ERROR, DFU, "No package address for %s, checking again", qUtf8Printable(model->serialNumber));
        checkForUpdateForModel(model);
        return;
    }
    // The last package did not match its digest: the server is asked for a
    // fresh digest and address first; its offer starts the download.
    if (model->offerIsStale) {
        QOVA_LOG(INFO, DFU, "The last package for %s did not match its digest, asking the update server again",
                 qUtf8Printable(model->serialNumber));
        if (model->type >= 1 && model->type <= 4)
            checkUpgrade(model->type, model, true);
        return;
    }
    model->progress = 0;
    model->upgradeState = 4;
    model->clearFailure();
    // The update is for the offer the row has now: a later offer does not
    // change what this update downloads and flashes.
    model->updatePackage = QOVAFirmwarePackage{model->sourcePath, model->targetVersion, model->checksum};
    model->localFilePath.clear();  // set when its package is in
    model->updateAskedName = subjectOf(*model).deviceName;
    model->updateFailure.reset();
    QOVADeviceRequests::carriedAsked({QOVAUserRequest::FirmwareUpdate, subjectOf(*model),
                                      {{QStringLiteral("version"), model->updatePackage.version}}});
    model->updateAction.start();
    // A reading of the version that an earlier upgrade left under way
    // decides nothing of this one.
    model->remoteVersionRead.stop();
    model->remoteVersionReadAgain.stop();
    model->remoteVersionNotRead = false;
    redrawRow(model);
    m_updatingList.append(model);
    setDeviceListStatus(2, model->serialNumber);
    upgrade_checkUpdateGroup(model);
    fetchPackage(model->updatePackage);
}

QList<QOVAFirmwareModelRef> QOVAFirmwareViewController::rowsWaitingFor(const QOVAFirmwarePackage &package) const
{
    QList<QOVAFirmwareModelRef> rows;
    for (const QOVAFirmwareModelRef &r : m_updatingList) {
        // (A remote control handed its file stays in 4 while its video bar
        // is asked whether it is there: it waits no more.)
        if (r->upgradeState == 4 && r->updateAction.isRunning() && r->updatePackage == package
            && r->localFilePath.isEmpty())
            rows.append(r);
    }
    return rows;
}

void QOVAFirmwareViewController::endUpdate(const QOVAFirmwareModelRef &model)
{
    model->updateAction.stop();
    model->remoteVersionRead.stop();
    m_updatingList.removeAll(model);
    fetchFollowing(model->updatePackage.address);
    // Whoever ends the update gives the row its outcome and draws it
    // before this runs.
    QTimer::singleShot(0, this, [this, model] { sayUpdateEnd(model); });
}

void QOVAFirmwareViewController::sayUpdateEnd(const QOVAFirmwareModelRef &model)
{
    // Installed or failed (a cancel or a departure says nothing): a toast
    // under the device, with what its row says now (the version it runs,
    // or what became of the update), seen and read wherever the user and
    // the focus are (a row that came back from its update mode has the
    // focus nowhere).
    if (model->upgradeState != 7 && model->upgradeState != 8)
        return;
    // A flash its device's departure cut short has been told as such.
    if (model->upgradeState == 8 && model->updateError && model->updateError->code() == 2)
        return;
    const bool installed = model->upgradeState == 7;
    QString state = installed ? qtTrId("STRING_INSTALLED") : QOVAFirmwareUpgradeCell::failureWords(*model);
    if (auto *cell = qobject_cast<QOVAFirmwareUpgradeCell *>(viewAtRow(indexOfRow(model)));
        cell && !cell->stateText().isEmpty())
        state = cell->stateText();
    // Every failed end of an update keeps what became of it.
    std::optional<QOVAFailure> failure;
    if (!installed) {
        failure = model->updateFailure;
        if (!failure)
            QOVA_LOG(ERROR, UI, "The update of %s ended without what became of it", qUtf8Printable(model->serialNumber));
    }
    endUpdateAs(model, installed ? std::nullopt : std::optional<QOVAFailure>(failure.value_or(QOVAFailure())), state);
}

bool QOVAFirmwareViewController::fileInUse(const QOVAFirmwarePackage &package) const
{
    for (const QOVAFirmwareModelRef &r : m_updatingList) {
        if (r->updateAction.isRunning() && !r->localFilePath.isEmpty() && r->updatePackage.address == package.address
            && !(r->updatePackage == package))
            return true;
    }
    return false;
}

void QOVAFirmwareViewController::fetchFollowing(const QString &address)
{
    if (address.isEmpty() || m_transfers.contains(address))
        return;
    const QList<QOVAFirmwareModelRef> rows = m_updatingList;
    for (const QOVAFirmwareModelRef &r : rows) {
        if (r->upgradeState == 4 && r->updateAction.isRunning() && r->localFilePath.isEmpty()
            && r->updatePackage.address == address && !m_transfers.contains(address))
            fetchPackage(r->updatePackage);
    }
}

void QOVAFirmwareViewController::fetchPackage(const QOVAFirmwarePackage &package)
{
    if (const std::shared_ptr<Transfer> under = m_transfers.value(package.address)) {
        if (under->package == package)
            return;  // the row joins the transfer under way
        // The address now carries another package (another version or
        // digest): that one is fetched once the transfer ends, at once
        // when nobody waits for it.
        QOVA_LOG(INFO, DFU, "%s is being fetched for version %s; version %s follows it",
                 qUtf8Printable(package.address), qUtf8Printable(under->package.version),
                 qUtf8Printable(package.version));
        stopUnwantedTransfer(package.address);
        return;
    }
    // Another package of the address is being flashed from its file, which
    // this download would write over: it follows once those flashes end.
    if (fileInUse(package)) {
        QOVA_LOG(INFO, DFU, "%s is being flashed from another package; version %s follows it",
                 qUtf8Printable(package.address), qUtf8Printable(package.version));
        return;
    }
    auto transfer = std::make_shared<Transfer>();
    transfer->package = package;
    m_transfers.insert(package.address, transfer);
    QPointer<QOVAFirmwareViewController> self(this);
    const auto start = [&] {
        return QOVAClientNetwork::sharedClientNetwork()->downloadFileFromPath(
            package.address, package.version, package.digest,
            [self, transfer](qint64 received, qint64 total) {
                if (self)
                    self->reloadDownloadingCells(received, total, transfer->package);
            },
            [self, transfer](const QString &path) {
                if (self)
                    self->transferEnded(transfer, std::nullopt, path);
            },
            [self, transfer](const QOVANetworkError &error) {
                if (self)
                    self->transferEnded(transfer, error, QString());
            });
    };
    if (!start())
        return;
    // A transfer of the address that is not this page's (one a page before
    // it left running): it is stopped, and this page's takes its place.
    QOVA_LOG(INFO, DFU, "A download of %s not started by this page is under way; it is stopped",
             qUtf8Printable(package.address));
    QOVAClientNetwork::sharedClientNetwork()->cancelDownloader(package.address);
    if (!start())
        return;
    QOVANetworkError error;
    error.code = QNetworkReply::UnknownNetworkError;
    error.localizedDescription = QStringLiteral("Another download of the package could not be stopped");
    transferEnded(transfer, error, QString());
}

void QOVAFirmwareViewController::stopUnwantedTransfer(const QString &address)
{
    const std::shared_ptr<Transfer> transfer = m_transfers.value(address);
    if (!transfer || transfer->stopped || !rowsWaitingFor(transfer->package).isEmpty())
        return;
    QOVA_LOG(INFO, DFU, "No row waits for version %s from %s any more: its download is stopped",
             qUtf8Printable(transfer->package.version), qUtf8Printable(address));
    transfer->stopped = true;
    QOVAClientNetwork::sharedClientNetwork()->cancelDownloader(address);
}

void QOVAFirmwareViewController::transferEnded(const std::shared_ptr<Transfer> &transfer,
                                               const std::optional<QOVANetworkError> &error, const QString &path)
{
    const QOVAFirmwarePackage &package = transfer->package;
    if (m_transfers.value(package.address) == transfer)
        m_transfers.remove(package.address);
    if (error)
        QOVA_LOG(ERROR, DFU, "Download of %s failed: %s", qUtf8Printable(package.address),
                 qUtf8Printable(error->localizedDescription));
    const QList<QOVAFirmwareModelRef> waiting = rowsWaitingFor(package);
    if (waiting.isEmpty()) {
        QOVA_LOG(INFO, DFU, "The download of version %s from %s ended with no row waiting for it; nothing is flashed",
                 qUtf8Printable(package.version), qUtf8Printable(package.address));
    } else if (!error) {
        flashRows(waiting, path);
    } else if (error->isCancelled() && transfer->stopped) {
        // Stopped when nobody waited for it, and waited for again before
        // its end came: fetched anew.
        fetchPackage(package);
    } else {
        // Every row that waited for the package says that the download
        // failed and offers Update again; one whose transfer was cut short
        // by another is simply offered again. All of them are done waiting
        // before the first is ended: ending a row fetches what rows still
        // wait for, and the others would have the failed package fetched
        // anew for an update that is over.
        for (const QOVAFirmwareModelRef &r : waiting) {
            r->updateAction.stop();
            m_updatingList.removeAll(r);
        }
        for (const QOVAFirmwareModelRef &r : waiting) {
            endUpdate(r);
            updateDeviceListModel(r);
            if (error->isCancelled()) {
                // Cut short by another transfer of the address: nothing
                // reached the device, and the row offers Update again.
                r->upgradeState = r->isDFU() ? 2 : 1;
                endUpdateAs(r, QOVAFailure::notSent(error->localizedDescription));
            } else {
                r->upgradeState = 8;
                if (error->code == QOVANetworkError::Md5Mismatch)
                    r->offerIsStale = true;
                r->updateError.reset();
                // Nothing of it reached the device (a refusal of the
                // server's too: the device holds what it held).
                r->updateFailure = QOVAFailure::notSent(error->localizedDescription);
                r->failureText = qtTrId("STRING_DOWNLOAD_FAILED");
                r->failureDetail = error->localizedDescription;
            }
            redrawRow(r);
            upgrade_checkUpdateGroup(r);
        }
    }
    // Rows that wait for another package of the same address (an offer
    // that changed while this one was fetched) have it fetched now, or once
    // the flashes of this one's file have ended.
    fetchFollowing(package.address);
}

void QOVAFirmwareViewController::reloadDownloadingCells(qint64 received, qint64 total,
                                                        const QOVAFirmwarePackage &package)
{
    for (const QOVAFirmwareModelRef &row : rowsWaitingFor(package)) {
        row->progress = total > 0 ? double(received) / double(total) : 0;
        row->totalSize = double(total);
        const int index = indexOfRow(row);
        if (index < 0) {
            QOVA_LOG(INFO, DFU, "There is not a model in the device model list");
            continue;
        }
        if (auto *cell = qobject_cast<QOVAFirmwareUpgradeCell *>(viewAtRow(index)))
            cell->updateProgress(row->progress);
    }
}

void QOVAFirmwareViewController::flashRows(const QList<QOVAFirmwareModelRef> &rows, const QString &path)
{
    const double size = double(fileSizeForPath(path));
    QPointer<QOVAFirmwareViewController> self(this);
    // Every row has its file before the first starts: one whose start ends
    // at once would otherwise have the package fetched anew for the rest.
    for (const QOVAFirmwareModelRef &row : rows)
        row->localFilePath = path;
    for (const QOVAFirmwareModelRef &row : rows) {
        if (row->type == 3) {
            updateDeviceRemoteControl(row);
            continue;
        }
        const QOVAActionTicket ticket = row->updateAction.current();
        row->upgradeState = 6;
        row->progress = 0;
        row->totalSize = size;
        row->versionBeforeFlash = row->version;
        row->versionBackFromFlash.clear();
        row->leftDuringFlash = false;
        row->waitingForUpdateMode = true;
        redrawRow(row);
        // Flashing reports from the flashing queue's threads; every report
        // acts on the main thread, and only while the update is the row's.
        // (Only the flash's end is logged when dropped, not each report.)
        auto onMain = [self, ticket](std::function<void()> fn, bool end = true) {
            platform::postToMain([self, ticket, end, fn = std::move(fn)] {
                if (self && (end ? ticket.isCurrentOrLog("a flash") : ticket.isCurrent()))
                    fn();
            });
        };
        QOVAIOManager::usbManagerShared()->usbDeviceUpdate(
            ticket, row->serialNumber, path, true,
            [self, row, onMain](double value) {
                onMain([self, row, value] {
                    if (row->upgradeState != 6)
                        return;
                    self->redrawProgress(row, value);
                }, false);
            },
            [self, row, onMain](const QString &reportedVersion) {
                onMain([self, row, reportedVersion] { self->flashInstalled(row, reportedVersion); });
            },
            [self, row, onMain](const QOVAError &error) {
                onMain([self, row, error] { self->flashFailed(row, error); });
            },
            row->updatePackage.version);
    }
}

void QOVAFirmwareViewController::flashInstalled(const QOVAFirmwareModelRef &row, const QString &reportedVersion)
{
    endUpdate(row);
    row->upgradeState = 7;
    // What the device reports back in run mode, never the version it was
    // asked to install.
    if (!reportedVersion.isEmpty())
        row->version = boundedShownText(reportedVersion);
    row->updateDate = QDateTime::currentDateTime();
    row->hasNewVersion = false;
    row->updateError.reset();
    row->updateFailure.reset();
    row->clearFailure();
    reloadTableView();
    upgrade_checkUpdateGroup(row);
    updateDeviceListModel(row, true);
    removeIfGone(row);
}

void QOVAFirmwareViewController::flashFailed(const QOVAFirmwareModelRef &row, const QOVAError &error)
{
    // A device that came back in run mode with the new firmware during the
    // flash is installed, whatever the flash could no longer see of it
    // (it left again before its return was confirmed).
    const QString back = row->versionBackFromFlash;
    if (!back.isEmpty()
        && upgrader::judgeFirmware(back, row->updatePackage.version, row->versionBeforeFlash, row->type, false)
               == upgrader::FirmwareVerdict::Installed) {
        QOVA_LOG(INFO, UI, "The flash of %s ended with \"%s\", but the device came back with %s: installed",
                 qUtf8Printable(row->serialNumber), qUtf8Printable(error.localizedDescription()),
                 qUtf8Printable(back));
        flashInstalled(row, back);
        return;
    }
    const bool gone = row->leftDuringFlash && !QOVAIOManager::usbManagerShared()->findDevice(row->serialNumber);
    endUpdate(row);
    row->upgradeState = 8;
    row->updateError = error;
    row->updateFailure = error.failure();
    QOVA_LOG(INFO, UI, "The flash of %s ended: %s", qUtf8Printable(row->serialNumber),
             qUtf8Printable(row->updateFailure->text()));
    if (error.code() == 2 || gone) {
        // The device left during the flash: its departure is the end told
        // (not a failure besides it).
        // (Some of it reached the device unless the failure says nothing did.)
        tellUpdateDidNotFinish(row, QOVAUpgradeManager::mayHaveInstalled(*row->updateFailure));
        row->updateError = QOVAError::updateError(2, error.failure(), error.localizedDescription(), error.hasOwnWords());
    }
    reloadTableView();
    updateDeviceListModel(row);
    upgrade_checkUpdateGroup(row);
    removeIfGone(row);
}

void QOVAFirmwareViewController::updateDeviceRemoteControl(const QOVAFirmwareModelRef &model)
{
    const double size = double(fileSizeForPath(model->localFilePath));
    const QOVAActionTicket ticket = model->updateAction.current();
    QPointer<QOVAFirmwareViewController> self(this);
    const auto failed = [self, model, ticket](const QOVAFailure &reason) {
        QOVA_LOG(INFO, UI, "Get device information failure, reason is %s", qUtf8Printable(reason.text()));
        if (!self || !ticket.isCurrentOrLog("a remote control's upgrade"))
            return;
        // The upgrade never started: the row is offered again, the video
        // bar is no longer shown as updating, and the user is told why.
        self->endUpdate(model);
        model->upgradeState = 1;
        self->setDeviceListStatus(0, model->serialNumber);
        self->reloadTableView();
        self->upgrade_checkUpdateGroup(model);
        // Nothing of the upgrade went out; what became of the read says why
        // (a device that left, one held behind an unanswered request).
        const QOVAFailure unsent = reason.isDeparture()                         ? QOVAFailure::leftUnsent(reason.text())
                                   : reason.end() == QOVAFailure::End::NotSent ? reason
                                                                               : QOVAFailure::notSent(reason.text());
        self->endUpdateAs(model, unsent, requestFailureText(reason));
    };
    QOVAIOManager::usbManagerShared()->getDeviceInformation(
        ticket, model->serialNumber,
        [self, model, size, failed, ticket](const QOVAReplyObject &reply) {
            if (!self || !ticket.isCurrentOrLog("a remote control's upgrade"))
                return;
            const auto *ref = std::get_if<QOVAModelRef>(&reply);
            const auto info = ref ? qova_model_cast<DeviceInfoModel>(*ref) : nullptr;
            if (!info) {
                failed(QOVAFailure::unreadable(QStringLiteral("the reply holds no device information")));
                return;
            }
            QOVA_LOG(INFO, UI, "Get device information successfully.");
            if (info->remote_active.value_or(0) != 0) {
                model->upgradeState = 6;
                model->progress = 0;
                model->totalSize = size;
                self->redrawRow(model);
                self->upgradeRemoteControl(model);
                return;
            }
            QOVA_LOG(INFO, UI, "Get device information successfully,but no remote control");
            self->endUpdate(model);
            model->active = false;
            model->upgradeState = 1;
            self->setDeviceListStatus(0, model->serialNumber);
            self->reloadTableView();
            self->upgrade_checkUpdateGroup(model);
            // Asleep: nothing was sent, and the user is told to wake it.
            self->endUpdateAs(model, QOVAFailure::notSent(QStringLiteral("the remote control is asleep")),
                              qtTrId("STRING_PRESS_TO_WAKEUP_REMOTE"));
        },
        failed);
}

void QOVAFirmwareViewController::upgradeRemoteControl(const QOVAFirmwareModelRef &model)
{
    QPointer<QOVAFirmwareViewController> self(this);
    const QOVAActionTicket ticket = model->updateAction.current();
    QOVAIOManager::usbManagerShared()->usbRemoteControlUpdate(
        ticket, model->serialNumber, model->localFilePath,
        // The share of the file's reports the video bar took comes with each
        // one; with the last the bar installs it on the remote control, which
        // the row shows at once. An upgrade the page has ended (its video bar
        // went to be flashed) takes no later report.
        [self, model, ticket](double value) {
            if (!self || model->upgradeState != 6 || !ticket.isCurrent())
                return;
            if (value < 1.0) {
                self->redrawProgress(model, value);
                return;
            }
            model->progress = value;
            model->progressRedrawDue = false;
            self->redrawRow(model);
        },
        [self, model, ticket](const QString &) {
            if (self && model->upgradeState == 6 && ticket.isCurrentOrLog("a remote control's upgrade"))
                self->confirmRemoteUpgrade(model);
        },
        [self, model, ticket](const QOVAFailure &failure) {
            if (!self || model->upgradeState != 6 || !ticket.isCurrentOrLog("a remote control's upgrade"))
                return;
            self->endUpdate(model);
            model->upgradeState = 8;
            // What became of the upgrade, as the request's failure says.
            model->updateError.reset();
            model->updateFailure = failure;
            self->readRemoteVersionAfterNotKnown(model);
            self->reloadTableView();
            self->upgrade_checkUpdateGroup(model);
            self->setDeviceListStatus(0, model->serialNumber);
            QOVA_LOG(INFO, UI, "Upgrade remote control failed.");
        });
}

void QOVAFirmwareViewController::redrawProgress(const QOVAFirmwareModelRef &model, double progress)
{
    model->progress = progress;
    // Progress comes once the device is in update mode: the row leaves its
    // waiting words at once.
    if (model->waitingForUpdateMode) {
        model->waitingForUpdateMode = false;
        model->progressRedrawDue = false;
        redrawRow(model);
        return;
    }
    if (model->progressRedrawDue)
        return;
    model->progressRedrawDue = true;
    QPointer<QOVAFirmwareViewController> self(this);
    QTimer::singleShot(kProgressRedrawMs, this, [self, model] {
        if (!self || !model->progressRedrawDue)
            return;
        model->progressRedrawDue = false;
        // (An end since then drew the row itself.)
        if (model->upgradeState == 6)
            self->redrawRow(model);
    });
}

void QOVAFirmwareViewController::readRemoteVersionAfterNotKnown(const QOVAFirmwareModelRef &model)
{
    // It may run the new firmware: the version it reports is read again
    // now, not when the page or the bar comes again (the row's words, and
    // its end as told, say so while that read goes). The read goes after
    // the end is told (endUpdate's).
    if (!model->updateFailure || !QOVAUpgradeManager::mayHaveInstalled(*model->updateFailure))
        return;
    model->remoteVersionNotRead = false;
    QPointer<QOVAFirmwareViewController> self(this);
    QTimer::singleShot(0, this, [self, model, again = model->remoteVersionReadAgain.start()] {
        if (self && again.isCurrentOrLog("a remote control's version read again"))
            self->readRemoteVersionAgain(model, again, 0);
    });
}

void QOVAFirmwareViewController::readRemoteVersionAgain(const QOVAFirmwareModelRef &model,
                                                        const QOVAActionTicket &ticket, int attempt)
{
    QPointer<QOVAFirmwareViewController> self(this);
    // A read that came after the row's next update, or its removal with its
    // video bar, decides nothing.
    const auto current = [self, model, ticket] {
        return self && ticket.isCurrentOrLog("a remote control's version read again") && self->indexOfRow(model) >= 0;
    };
    const auto failed = [self, model, ticket, attempt, current](const QString &reason) {
        QOVA_LOG(INFO, UI, "The remote control's version could not be read again: %s", qUtf8Printable(reason));
        if (!current())
            return;
        if (attempt + 1 >= kRemoteVersionReadsAgain || !QOVAIOManager::usbManagerShared()->findDevice(model->serialNumber)) {
            QOVA_LOG(ERROR, UI, "The version of the remote control of %s could not be read again after %d reads",
                     qUtf8Printable(model->serialNumber), attempt + 1);
            model->remoteVersionReadAgain.stop();
            model->remoteVersionNotRead = true;
            self->redrawRow(model);
            return;
        }
        QTimer::singleShot(platform::scaledMs(kRemoteVersionReadIntervalMs), self.data(),
                           [self, model, ticket, attempt] {
                               if (self && ticket.isCurrentOrLog("a remote control's version read again"))
                                   self->readRemoteVersionAgain(model, ticket, attempt + 1);
                           });
    };
    QOVAIOManager::usbManagerShared()->getDeviceInformation(
        ticket, model->serialNumber,
        [self, model, current, failed](const QOVAReplyObject &reply) {
            if (!current())
                return;
            const auto *ref = std::get_if<QOVAModelRef>(&reply);
            const auto info = ref ? qova_model_cast<DeviceInfoModel>(*ref) : nullptr;
            const QString name = info ? info->remote_name.value_or(QString()) : QString();
            const QString version = info ? info->remote_fw_version.value_or(QString()).trimmed() : QString();
            if (name.isEmpty() || version.isEmpty()) {
                failed(QStringLiteral("the reply holds no remote control version"));
                return;
            }
            model->remoteVersionReadAgain.stop();
            const QOVAFirmwareModelRef bar = model->relativeDeviceModel;
            if (!bar || bar->remoteControl.lock() != model)
                return;
            // Shown as a read of the page's own shows it: the row settles on
            // the version the remote control reports.
            auto remote = QOVAFirmwareModel::make();
            remote->productName = boundedShownText(name);
            remote->version = version;
            self->addRemoteControl(remote, bar);
        },
        [failed](const QOVAFailure &reason) { failed(reason.text()); });
}

void QOVAFirmwareViewController::confirmRemoteUpgrade(const QOVAFirmwareModelRef &model)
{
    // The version the remote control reports now (through its video bar) is
    // read before the outcome shows, never assumed. The upgrade's answer and
    // the device's own report of it may both ask: one reading serves both.
    if (model->remoteVersionRead.isRunning())
        return;
    QElapsedTimer since;
    since.start();
    readRemoteVersion(model, model->remoteVersionRead.start(), since);
}

void QOVAFirmwareViewController::readRemoteVersion(const QOVAFirmwareModelRef &model, const QOVAActionTicket &ticket,
                                                   QElapsedTimer since)
{
    QPointer<QOVAFirmwareViewController> self(this);
    const auto judge = [self, model, ticket, since](const QString &version) {
        // The update it confirms has ended (and another may have started):
        // this reading decides nothing of it.
        if (!self || !ticket.isCurrentOrLog("a remote control's version read"))
            return;
        // The row left with its video bar: nothing to show.
        if (self->indexOfRow(model) < 0) {
            model->remoteVersionRead.stop();
            return;
        }
        const bool installed = upgrader::judgeFirmware(version, model->targetVersion, model->version, model->type,
                                                       false) == upgrader::FirmwareVerdict::Installed;
        if (!installed && !since.hasExpired(platform::networkBoundMs(kRemoteVersionBoundMs))) {
            QOVA_LOG(INFO, UI, "The remote control reports \"%s\" after its upgrade to %s; reading it again.",
                     qUtf8Printable(version), qUtf8Printable(model->targetVersion));
            QTimer::singleShot(platform::scaledMs(kRemoteVersionReadIntervalMs), self.data(),
                               [self, model, ticket, since] {
                                   if (ticket.isCurrentOrLog("a remote control's version read"))
                                       self->readRemoteVersion(model, ticket, since);
                               });
            return;
        }
        model->remoteVersionRead.stop();
        self->remoteUpgradeSucceeded(model, version);
    };
    QOVAIOManager::usbManagerShared()->getDeviceInformation(
        ticket, model->serialNumber,
        [judge](const QOVAReplyObject &reply) {
            const auto *ref = std::get_if<QOVAModelRef>(&reply);
            const auto info = ref ? qova_model_cast<DeviceInfoModel>(*ref) : nullptr;
            const QString version = info ? info->remote_fw_version.value_or(QString()).trimmed() : QString();
            if (version.isEmpty())
                QOVA_LOG(INFO, UI, "The remote control's version could not be read after its upgrade.");
            judge(version);
        },
        [judge](const QOVAFailure &reason) {
            QOVA_LOG(INFO, UI, "Get device information failure, reason is %s", qUtf8Printable(reason.text()));
            judge(QString());
        });
}

void QOVAFirmwareViewController::remoteUpgradeSucceeded(const QOVAFirmwareModelRef &model,
                                                        const QString &reportedVersion)
{
    // Judged as a flash is: the version the remote control reports against
    // the one offered and the one it ran before.
    const upgrader::FirmwareVerdict verdict =
        upgrader::judgeFirmware(reportedVersion, model->targetVersion, model->version, model->type, false);
    endUpdate(model);
    if (verdict == upgrader::FirmwareVerdict::Installed) {
        model->upgradeState = 7;
        model->version = boundedShownText(reportedVersion.trimmed());
        model->updateDate = QDateTime::currentDateTime();
        model->hasNewVersion = false;
        model->updateFailure.reset();
        QOVA_LOG(INFO, UI, "Upgrade remote control successfully.");
    } else {
        // The device answered success, but the remote control reports the
        // very version it ran before (not installed), or one older than the
        // offer or none it could read (not confirmed): offered again.
        const bool notInstalled = verdict == upgrader::FirmwareVerdict::NotInstalled;
        QOVA_LOG(ERROR, UI, "The remote control reports \"%s\" after its upgrade to %s: %s.",
                 qUtf8Printable(reportedVersion), qUtf8Printable(model->targetVersion),
                 notInstalled ? "not installed" : "not confirmed");
        model->upgradeState = 8;
        model->updateError.reset();
        // Back with what it ran before: it did not take the firmware.
        model->updateFailure = notInstalled ? QOVAFailure::refused(0, qtTrId("STRING_UPDATE_NOT_INSTALLED"))
                                            : QOVAFailure::unreadable(qtTrId("STRING_UPDATE_NOT_CONFIRMED"));
        model->failureText = qtTrId(notInstalled ? "STRING_UPDATE_NOT_INSTALLED" : "STRING_UPDATE_NOT_CONFIRMED");
        model->failureDetail = QString();
        if (!reportedVersion.trimmed().isEmpty())
            model->version = boundedShownText(reportedVersion.trimmed());
    }
    reloadTableView();
    upgrade_checkUpdateGroup(model);
    setDeviceListStatus(0, model->serialNumber);
}

void QOVAFirmwareViewController::cancelDownload(QOVAFirmwareUpgradeCell *cell)
{
    const QOVAFirmwareModelRef row = rowForView(cell);
    if (!row)
        return;
    QOVA_LOG(INFO, DFU, "The download of version %s for %s is cancelled", qUtf8Printable(row->updatePackage.version),
             qUtf8Printable(row->serialNumber));
    endUpdate(row);
    // The user's own press: logged as the update's end, and told by the
    // row offering Update again.
    endUpdateAs(row, QOVAFailure::withdrawn(QStringLiteral("the download was cancelled")));
    updateDeviceListModel(row);
    row->upgradeState = row->isDFU() ? 2 : 1;
    redrawRow(row);
    upgrade_checkUpdateGroup(row);
    // The transfer goes on only for other rows waiting for it.
    stopUnwantedTransfer(row->updatePackage.address);
}

void QOVAFirmwareViewController::checkAgain(QOVAFirmwareUpgradeCell *cell)
{
    const QOVAFirmwareModelRef row = rowForView(cell);
    if (!row || !row->canRefresh() || row->checking)
        return;
    checkForUpdateForModel(row);
}
