/*
 * Queues firmware flashes by file. Each request becomes a job that waits in one list while a
 * detached thread maps the file and checks its DFU suffix, then moves, with a copy of the mapped
 * file, into the running list where its upgrader flashes the device. A request for a file already
 * being flashed skips the check and joins the running list at once; a request for a file whose
 * check is under way waits behind it. Both lists and both counters change only under m_mutex, and
 * callbacks, unmapping and file deletion happen after the lock is released. A mapping is released
 * by the last job to leave the running list for its path, which is also when m_mappedFiles drops
 * by one.
 */
#include "QOVAUpgradeManager.h"

#include "QOVADFUUpgrader.h"
#include "QOVADownloader.h"
#include "dfu_file.h"
#include "upgrader/QOVAUpgraderDevice.h"

#include "log/log.h"
#include "platform/ThreadHop.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace {
// Guards only g_shared; the manager's own state is under m_mutex.
std::mutex g_sharedMutex;
std::shared_ptr<QOVAUpgradeManager> g_shared;
} // namespace

QOVAUpgradeManager::QOVAUpgradeManager() = default;

QOVAUpgradeManager::~QOVAUpgradeManager()
{
    // Jobs are ended and their mappings released before the lists and the mutex go away.
    endRunningJobs();
}

void QOVAUpgradeManager::endRunningJobs()
{
    std::vector<Job> running;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // A copy, so the cancels below run without the lock; outcomes arriving from those threads
        // take m_mutex themselves.
        running = upgraderDeviceList;
        // Waiting jobs hold no mapping, so dropping them is enough. A check that finishes later
        // finds no waiting job for its path, and startUpgradeDevices unmaps the file itself.
        waitingUpgraderList.clear();
    }
    // Cancelling joins a job's thread, so no outcome is being handled once
    // it returns; a job that ended meanwhile has left the list and released
    // its file itself.
    for (const Job &job : running) {
        if (job->upgrader)
            job->upgrader->cancel();
    }
    std::vector<Job> jobs;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Taken by swap, so the running list is empty when this returns.
        jobs.swap(upgraderDeviceList);
    }
    // Those that ended without an outcome: their files are released here
    // (one started in between is cancelled too).
    std::vector<std::string> released;
    for (const Job &job : jobs) {
        if (job->upgrader)
            job->upgrader->cancel();
        // Jobs that share a file share one mapping, so each file name is unmapped once. Example:
        // three jobs on file A and one on file B release two mappings and lower m_mappedFiles by
        // 2.
        if (job->dfuFirmware.size.total > 0 && job->dfuFirmware.firmware
            && std::find(released.begin(), released.end(), job->dfuFirmware.name) == released.end()) {
            released.push_back(job->dfuFirmware.name);
            removeMapInMemory(job->dfuFirmware);
        }
    }
    std::lock_guard<std::mutex> lock(m_mutex);
    // The clamp keeps the counter from going below zero.
    m_mappedFiles = std::max(0, m_mappedFiles - int(released.size()));
}

std::shared_ptr<QOVAUpgradeManager> QOVAUpgradeManager::sharedUpgradeManager()
{
    std::lock_guard<std::mutex> lock(g_sharedMutex);
    // Made under g_sharedMutex, so two first callers get the same manager.
    if (!g_shared)
        g_shared = std::make_shared<QOVAUpgradeManager>();
    return g_shared;
}

void QOVAUpgradeManager::setSharedUpgradeManager(std::shared_ptr<QOVAUpgradeManager> manager)
{
    std::lock_guard<std::mutex> lock(g_sharedMutex);
    // After a null is set, the next sharedUpgradeManager call makes a fresh default manager.
    g_shared = std::move(manager);
}

QOVAError QOVAUpgradeManager::getUpgradeError()
{
    // A notSent failure, since the device could not be opened; its words come from wordsOf for
    // that failure.
    const QOVAFailure failure = QOVAFailure::notSent(QStringLiteral("the device could not be opened for the update"));
    return QOVAError::updateError(0, failure, wordsOf(failure), false);
}

QOVAError QOVAUpgradeManager::fileRefusedError(FileRefusal refusal)
{
    // Both refusals are code 0 and notSent; only the log text and the translated words differ.
    const bool another = refusal == FileRefusal::AnotherDevice;
    return QOVAError::updateError(
        0,
        QOVAFailure::notSent(another ? QStringLiteral("the file is made for another device")
                                     : QStringLiteral("the file failed its check")),
        qtTrId(another ? "STRING_UPDATE_FILE_OTHER_DEVICE" : "STRING_UPDATE_FILE_FAILED_CHECK"), true);
}

bool QOVAUpgradeManager::mayHaveInstalled(const QOVAFailure &failure)
{
    // The failure's own judgement: sent, or maybe, with no refusal back.
    return failure.leavesOpen();
}

QString QOVAUpgradeManager::wordsOf(const QOVAFailure &failure)
{
    return qtTrId(mayHaveInstalled(failure) ? "STRING_UPDATE_NOT_KNOWN" : "STRING_UPDATE_FAILED");
}

int QOVAUpgradeManager::fileChecks() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_fileChecks;
}

int QOVAUpgradeManager::mappedFiles() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_mappedFiles;
}

int QOVAUpgradeManager::waitingJobs() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return int(waitingUpgraderList.size());
}

int QOVAUpgradeManager::upgradingJobs() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return int(upgraderDeviceList.size());
}

// ---------------------------------------------------------------------------
// Queueing

void QOVAUpgradeManager::upgradeDevice(const QOVADeviceModelRef &model, const QString &path,
                                       QOVAProgressBlock progress, QOVASuccessBlock success,
                                       QOVAUpgradeFailedBlock failed, QOVAUpgradeStatusBlock status)
{
    // Nothing is opened or queued for an empty path.
    if (path.isEmpty()) {
        if (failed)
            failed(getUpgradeError());
        return;
    }
    upgradeDFUdevice(model, path, std::move(progress), std::move(success), std::move(failed),
                     std::move(status));
}

void QOVAUpgradeManager::upgradeDFUdevice(const QOVADeviceModelRef &model, const QString &path,
                                          QOVAProgressBlock progress, QOVASuccessBlock success,
                                          QOVAUpgradeFailedBlock failed,
                                          QOVAUpgradeStatusBlock status)
{
    // Opens the device on the caller's thread.
    QOVADFUUpgraderRef upgrader = QOVADFUUpgrader::initWithFirmwareModel(model);
    // A device that can't be opened fails before any job exists.
    if (!upgrader) {
        if (failed)
            failed(getUpgradeError());
        return;
    }
    QOVA_LOG(INFO, DFU, "upgradeDFUdevice:%s---path:%s",
             qUtf8Printable(model->productseriaNumber()), qUtf8Printable(path));
    // The job owns the callbacks and the upgrader from here on; which list it enters is decided
    // below under one lock.
    auto job = std::make_shared<QOVAUpgraderDevice>();
    job->filePath = path;
    job->progressBlock = std::move(progress);
    job->successBlock = std::move(success);
    job->failedBlock = std::move(failed);
    job->statusBlock = std::move(status);
    job->deviceModel = model;
    job->upgrader = std::move(upgrader);

    // The branch is chosen under the lock but acted on after it, since each branch calls into an
    // upgrader or a callback.
    enum { Join, Refuse, Wait, Check } next = Check;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // A running job with a mapping means the file already passed its check. The new device
        // gets a copy of that dfu_file, so both use the same mapping and m_mappedFiles stays as it
        // is.
        if (isUpgradingFileExistLocked(path)) {
            // Another device is being flashed from this file: same mapping,
            // no second check of its suffix, but its ids must fit this device.
            QOVA_LOG(ERROR, DFU, "upgrading file exist.");
            const dfu_file &running = getUpgraderByPathLocked(path)->dfuFirmware;
            // Fitting is still checked per device, against the vendor and product ids in the
            // suffix.
            if (fileFitsDevice(running, *model)) {
                job->dfuFirmware = running;
                job->joinedRunningFile = true;
                upgraderDeviceList.push_back(job);
                next = Join;
            } else {
                next = Refuse;
            }
        } else if (isCheckingFileExistLocked(path)) {
            // A check is under way for this path: the job waits, and that check's outcome starts
            // or fails it.
            QOVA_LOG(ERROR, DFU, "checking file exist.");
            waitingUpgraderList.push_back(job);
            next = Wait;
        } else {
            QOVA_LOG(ERROR, DFU, "add to waiting list, then check firmware.");
            QOVA_LOG(INFO, DFU, "checkFirmware:%s---path%s",
                     qUtf8Printable(model->productseriaNumber()), qUtf8Printable(path));
            // The job enters the waiting list before the check starts. A request for the same path
            // that arrives meanwhile takes the Wait branch instead of starting a second check, and
            // this job is among those the check's outcome handles.
            waitingUpgraderList.push_back(job);
            ++m_fileChecks;
        }
    }
    // A refused job was never put into a list, so refuseFile has nothing to remove.
    if (next == Join) {
        QOVA_LOG(INFO, UI, "upgrade single device!");
        startUpgrader(job);
    } else if (next == Refuse) {
        refuseFile(job, fileRefusedError(FileRefusal::AnotherDevice));
    } else if (next == Check) {
        checkFirmware(job);
    }
}

void QOVAUpgradeManager::checkFirmware(const Job &job)
{
    // The file is mapped and its suffix parsed on a thread of its own, so
    // that a file that is slow to open (or never opens: a pipe, a hung
    // network share) holds up no caller and not the application's exit,
    // which waits for no such thread. The thread holds the job and only a
    // weak reference to the manager.
    std::weak_ptr<QOVAUpgradeManager> weakSelf = weak_from_this();
    const QString path = job->filePath;
    // The job is captured by value, so it stays alive until the thread ends even if endRunningJobs
    // drops it from the list.
    platform::runDetached([weakSelf, job, path] {
        dfu_file file;
        file.name = path.toStdString();
        const int mapped = dfu_map_file(&file);
        bool valid = false;
        if (mapped == DFU_FILE_MAPPED) {
            const int parsed = dfu_parse_suffix(&file);
            valid = parsed == DFU_SUFFIX_VALID;
            if (!valid) {
                QOVA_LOG(ERROR, DFU, "firmware file %s: %s", file.name.c_str(),
                         dfu_file_result_name(parsed));
                dfu_unmap_file(&file);  // a rejected file keeps no mapping
            }
        } else {
            // A file that could not be mapped holds nothing to release.
            QOVA_LOG(ERROR, DFU, "firmware file %s: %s", file.name.c_str(),
                     dfu_file_result_name(mapped));
        }
        // checkFinished runs on this detached thread. With the manager gone, a valid file's
        // mapping has no other owner and is released here; an invalid one was released above.
        if (auto self = weakSelf.lock())
            self->checkFinished(job, valid, file);
        else if (valid)
            dfu_unmap_file(&file);
    });
}

void QOVAUpgradeManager::checkFinished(const Job &job, bool valid, const dfu_file &file)
{
    if (valid) {
        QOVA_LOG(INFO, DFU, "check is right firmware, start to upgrade devices.");
        QOVA_LOG(INFO, DFU,
                 "firmware file suffix information:\nDFU version is %04x\nVerdor ID is %04x\n"
                 "Product ID is %04x\nrelease number is %04x",
                 file.bcdDFU, file.idVendor, file.idProduct, file.bcdDevice);
        startUpgradeDevices(file);
        return;
    }
    QOVA_LOG(ERROR, DFU, "check firmware failed.");
    // The job that started the check is among these, since it was queued before the check began.
    std::vector<Job> dropped;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        dropped = removeWaitingUpgraderDevicesLocked(job->filePath);
    }
    // A downloaded package that fails its check is never used again: the
    // next update fetches it anew. A file the user chose stays.
    if (isDownloadedPackage(job->filePath))
        removeLocalFirmware(job->filePath);
    // Every device that waited for the file is told, each once.
    const QOVAError error = fileRefusedError(FileRefusal::FailedCheck);
    for (const Job &waiting : dropped) {
        if (waiting->failedBlock)
            waiting->failedBlock(error);
    }
}

// The file arrives mapped. Its mapping passes to the started jobs, or is released here when none
// started.
void QOVAUpgradeManager::startUpgradeDevices(const dfu_file &file)
{
    const QString path = QString::fromStdString(file.name);
    std::vector<Job> started;
    std::vector<Job> refused;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Each waiting job for the path is either started or refused; none stays waiting.
        for (auto it = waitingUpgraderList.begin(); it != waitingUpgraderList.end();) {
            if ((*it)->filePath == path) {
                // Example: two devices wait on one file and only one device's product id fits; one
                // job starts, the other is refused, and m_mappedFiles rises by 1.
                if (fileFitsDevice(file, *(*it)->deviceModel)) {
                    (*it)->dfuFirmware = file;
                    upgraderDeviceList.push_back(*it);
                    started.push_back(*it);
                } else {
                    refused.push_back(*it);
                }
                it = waitingUpgraderList.erase(it);
            } else {
                ++it;
            }
        }
        // One count per file, however many devices share it.
        if (!started.empty())
            ++m_mappedFiles;
    }
    // Every job was refused, or endRunningJobs cleared the list, so nothing else would release
    // this mapping.
    if (started.empty()) {
        dfu_file unused = file;
        dfu_unmap_file(&unused);
    }
    for (const Job &job : refused)
        refuseFile(job, fileRefusedError(FileRefusal::AnotherDevice));
    for (const Job &job : started) {
        QOVA_LOG(INFO, UI, "upgrade devices!");
        startUpgrader(job);
    }
}

void QOVAUpgradeManager::startUpgrader(const Job &job)
{
    // The callbacks hold only weak references, so they keep neither the manager nor the job alive;
    // an outcome arriving after either is gone is dropped.
    std::weak_ptr<QOVAUpgradeManager> weakSelf = weak_from_this();
    std::weak_ptr<QOVAUpgraderDevice> weakJob = job;
    job->upgrader->updateFirmwareWithFile(
        job->dfuFirmware, job->progressBlock,
        [weakSelf, weakJob](const QString &text) {
            auto self = weakSelf.lock();
            auto job = weakJob.lock();
            if (self && job)
                self->upgradeSucceeded(job, text);
        },
        [weakSelf, weakJob](const QOVAError &error) {
            auto self = weakSelf.lock();
            auto job = weakJob.lock();
            if (self && job)
                self->upgradeFailed(job, error);
        },
        job->statusBlock);
}

bool QOVAUpgradeManager::fileFitsDevice(const dfu_file &file, const QOVADeviceModel &model)
{
    bool ok = false;
    // The product id is read as hexadecimal text, so "A0C2" gives 0xA0C2; text that does not parse
    // is passed as 0.
    const uint16_t productId = uint16_t(model.productPID().toUShort(&ok, 16));
    const int result = dfu_check_ids(&file, ok ? productId : 0);
    if (result == DFU_SUFFIX_VALID)
        return true;
    // Any result other than DFU_SUFFIX_VALID is logged with the suffix ids and refuses the device.
    QOVA_LOG(ERROR, DFU, "firmware file %s names vendor %04x product %04x, not device %s (%s)",
             file.name.c_str(), file.idVendor, file.idProduct,
             qUtf8Printable(model.productseriaNumber()), qUtf8Printable(model.productPID()));
    return false;
}

void QOVAUpgradeManager::refuseFile(const Job &job, const QOVAError &error)
{
    // The device has seen no request yet; dropping the upgrader closes it.
    QOVA_LOG(ERROR, DFU, "check firmware failed.");
    // Moving the callback out leaves the job with none, so a second refusal would report nothing.
    auto failed = std::move(job->failedBlock);
    job->upgrader.reset();
    if (failed)
        failed(error);
}

// ---------------------------------------------------------------------------
// Outcomes, on the upgraders' threads

void QOVAUpgradeManager::upgradeSucceeded(const Job &job, const QString &text)
{
    bool unmap = false;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // This job is removed first, so hasMappedJobLocked sees only other devices on the path.
        // Example: devices X and Y flash file A; X succeeds while Y runs, so A stays mapped; when
        // Y ends, A is unmapped and m_mappedFiles drops by 1.
        removeUpgradingLocked(job);
        unmap = !hasMappedJobLocked(job->filePath);
        if (unmap)
            --m_mappedFiles;
    }
    QOVA_LOG(INFO, UI, "upgrade success!");
    if (unmap) {
        QOVA_LOG(INFO, UI, "remove memory");
        removeMapInMemory(job->dfuFirmware);
    }
    // The success callback comes last, after the lock is released and the mapping dealt with.
    if (job->successBlock)
        job->successBlock(text);
}

void QOVAUpgradeManager::upgradeFailed(const Job &job, const QOVAError &error)
{
    // Code 1 is the upgrader's corrupt-firmware code; it also fails the jobs still waiting for
    // this path.
    const bool corrupt = error.code() == 1;
    bool unmap = false;
    std::vector<Job> dropped;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        removeUpgradingLocked(job);
        unmap = !hasMappedJobLocked(job->filePath);
        if (unmap)
            --m_mappedFiles;
        if (corrupt)
            dropped = removeWaitingUpgraderDevicesLocked(job->filePath);
    }
    if (job->joinedRunningFile)
        QOVA_LOG(INFO, UI, "upgrade failed!");
    else
        QOVA_LOG(ERROR, UI, "upgrade failed!");

    if (corrupt) {
        QOVA_LOG(ERROR, UI, "local firmware is corrupt.");
        // The package is deleted only with its last mapping, so a file other devices are still
        // flashed from stays on disk.
        if (unmap) {
            removeMapInMemory(job->dfuFirmware);
            // Only a downloaded package goes; a file the user chose stays.
            if (isDownloadedPackage(job->filePath))
                removeLocalFirmware(job->filePath);
        }
    } else if (unmap) {
        QOVA_LOG(INFO, UI, "remove memory");
        removeMapInMemory(job->dfuFirmware);
    }
    // The devices still waiting for the file saw none of it: they hold what
    // they held.
    const QOVAError unsent = QOVAError::updateError(
        error.code(), QOVAFailure::notSent(QStringLiteral("another device found the file's firmware corrupt")),
        error.localizedDescription(), error.hasOwnWords());
    // The waiting devices keep the original code and words; only the failure is replaced.
    for (const Job &waiting : dropped) {
        if (waiting->failedBlock)
            waiting->failedBlock(unsent);
    }
    // The failing device's own callback gets the error unchanged, after the waiting ones.
    if (job->failedBlock)
        job->failedBlock(error);
}

// ---------------------------------------------------------------------------
// Lists and files

QOVAUpgradeManager::Job QOVAUpgradeManager::getUpgraderByPathLocked(const QString &path) const
{
    // First match only. It is called only after isUpgradingFileExistLocked found a match under the
    // same lock, so the caller never gets null.
    for (const Job &job : upgraderDeviceList) {
        if (job->filePath == path)
            return job;
    }
    return nullptr;
}

bool QOVAUpgradeManager::hasMappedJobLocked(const QString &path) const
{
    return std::any_of(upgraderDeviceList.begin(), upgraderDeviceList.end(), [&](const Job &job) {
        // A nonzero total size marks a dfuFirmware that holds a mapping; every job gets its
        // dfuFirmware before it enters the running list.
        return job->filePath == path && job->dfuFirmware.size.total > 0;
    });
}

bool QOVAUpgradeManager::isUpgradingFileExistLocked(const QString &path) const
{
    if (!hasMappedJobLocked(path))
        return false;
    QOVA_LOG(INFO, DFU, "Upgrading file is exist, update directly");
    return true;
}

bool QOVAUpgradeManager::isCheckingFileExistLocked(const QString &path) const
{
    // A path in this list means its check is under way, and that check's outcome will take every
    // job for the path.
    return std::any_of(waitingUpgraderList.begin(), waitingUpgraderList.end(),
                       [&](const Job &job) { return job->filePath == path; });
}

std::vector<QOVAUpgradeManager::Job>
QOVAUpgradeManager::removeWaitingUpgraderDevicesLocked(const QString &path)
{
    // Matching jobs are moved out in queue order; the others keep their places.
    std::vector<Job> removed;
    for (auto it = waitingUpgraderList.begin(); it != waitingUpgraderList.end();) {
        if ((*it)->filePath == path) {
            removed.push_back(*it);
            it = waitingUpgraderList.erase(it);
        } else {
            ++it;
        }
    }
    return removed;
}

void QOVAUpgradeManager::removeUpgradingLocked(const Job &job)
{
    // Matches by pointer; a job not in the list leaves it unchanged.
    upgraderDeviceList.erase(std::remove(upgraderDeviceList.begin(), upgraderDeviceList.end(), job),
                             upgraderDeviceList.end());
}

void QOVAUpgradeManager::removeMapInMemory(dfu_file &file)
{
    // Not locked; callers first make sure no running job still uses the mapping.
    dfu_unmap_file(&file);
}

void QOVAUpgradeManager::removeLocalFirmware(const QString &path)
{
    // The downloader's own file: it goes with its bookkeeping, unless a
    // download is writing it again at this moment. A failure changes nothing
    // for the caller.
    QOVADownloader::discardDownloadedFile(path);
}

bool QOVAUpgradeManager::isDownloadedPackage(const QString &path)
{
    // Both sides are canonicalised, so links and relative parts compare equal. Only files directly
    // in the download folder count, not those in its subfolders. A path that no longer exists has
    // an empty canonical parent and counts as not downloaded, as does every path when the folder
    // itself is missing.
    const QString folder = QDir(QOVADownloader::downloadFolder()).canonicalPath();
    const QString parent = QFileInfo(path).canonicalPath();
    return !folder.isEmpty() && parent == folder;
}
