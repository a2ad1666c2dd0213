/*
 * Drives a DFU firmware download on a USB device through a QStateMachine that runs on a worker
 * thread of its own. initWithFirmwareModel finds and opens the device and its DFU interface and
 * reads the functional descriptor. updateFirmwareWithFile keeps the callbacks and the image and
 * starts runJob, which builds the states and transitions, picks the first state from the device's
 * current DFU state, and runs an event loop. Enter, exit and transition actions issue the requests
 * (status, block, detach, reset) and post the next event through schedule. cancel may come from
 * any thread: it sets an atomic flag and wakes every pause, live() gates every step, and failWith
 * or succeed gives at most one outcome and stops the machine.
 */
#include "QOVADFUUpgrader.h"

#include "upgrader/DfuMachineParts.h"
#include "upgrader/FirmwareVerdict.h"
#include "upgrader/WorkerThread.h"

#include "QOVAError.h"
#include "discovery/QOVADiscoveryRules.h"
#include "log/log.h"
#include "usb/USBControlRequest.h"
#include "platform/TimeScale.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QStateMachine>

#include <algorithm>
#include <chrono>
#include <map>

namespace {

// These are the machine's state names. Each becomes a DfuState keyed by its name in states, and
// each gets a catch-all transition.
const char *const kStateNames[] = {
    "appIDLE",          "appDETACH",   "dfuIDLE",
    "dfuDNLOAD_SYNC",   "dfuDNBUSY",   "dfuDNLOAD_IDLE",
    "dfuMANIFEST_SYNC", "dfuMANIFEST", "dfuMANIFEST_WAIT_RESET",
    "dfuUPLOAD_IDLE",   "dfuERROR",
};

// A steady clock, so the waits below are not moved by changes to the wall clock.
int64_t nowMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Product ids are compared case-insensitively, so "6E17" matches "6e17".
bool sameId(const QString &a, const char *b)
{
    return a.compare(QLatin1String(b), Qt::CaseInsensitive) == 0;
}

// Results that say the device is no longer there.
bool isGone(dfu_io_result ret)
{
    return ret == kDfuIoNoDevice || ret == kDfuIoNotResponding;
}

} // namespace

// machine, loop and states are touched only on the worker thread. cancelMutex, cancelWake and
// cancelled are what other threads use. started records that a job took over closing the device.
struct QOVADFUUpgrader::Private {
    std::unique_ptr<upgrader::WorkerThread> thread;
    QStateMachine *machine = nullptr;                  // worker thread only
    QEventLoop *loop = nullptr;                        // worker thread only
    std::map<QString, upgrader::DfuState *> states;    // worker thread only
    // The mutex is held both while cancelled is set and while a pause waits, so a cancel that
    // lands between a pause's check and its wait still wakes it.
    std::mutex cancelMutex;
    std::condition_variable cancelWake;
    std::atomic<bool> cancelled{false};
    bool started = false;
};

// ---------------------------------------------------------------------------
// Creation and the family's figures

QOVADFUUpgrader::QOVADFUUpgrader()
    : d(std::make_unique<Private>())
{
}

// Each pair holds a run-mode id and its DFU-mode id, and both share two figures that fill Delays
// in its member order. Any other id keeps the defaults of Delays.
QOVADFUUpgrader::Delays QOVADFUUpgrader::delaysForProduct(const QString &productId)
{
    Delays delays;
    if (sameId(productId, "6e17") || sameId(productId, "6e18")) {
        delays = {50, 90};
    } else if (sameId(productId, "5c01") || sameId(productId, "5c02")) {
        delays = {12, 16};
    } else if (sameId(productId, "6e12") || sameId(productId, "6e13")) {
        delays = {30, 25};
    }
    return delays;
}

// This maps a run-mode id to the id the device enumerates with in DFU mode, and runModeProductId
// maps it back. An id either function does not know passes through unchanged, so applying one to
// an id already in that mode changes nothing.
QString QOVADFUUpgrader::dfuModeProductId(const QString &productId)
{
    if (sameId(productId, "5c01"))
        return QStringLiteral("5c02");
    if (sameId(productId, "6e17"))
        return QStringLiteral("6e18");
    if (sameId(productId, "6e12"))
        return QStringLiteral("6e13");
    return productId;
}

QString QOVADFUUpgrader::runModeProductId(const QString &productId)
{
    if (sameId(productId, "5c02"))
        return QStringLiteral("5c01");
    if (sameId(productId, "6e18"))
        return QStringLiteral("6e17");
    if (sameId(productId, "6e13"))
        return QStringLiteral("6e12");
    return productId;
}

// The result is null when the model is null, when the device cannot be found or opened, or when
// its descriptor allows no download. The upgrader is held by a shared_ptr because
// updateFirmwareWithFile calls shared_from_this.
std::shared_ptr<QOVADFUUpgrader> QOVADFUUpgrader::initWithFirmwareModel(const QOVADeviceModelRef &model)
{
    QOVA_LOG(INFO, DFU, "initWithFirmwareModel.");
    if (!model) {
        QOVA_LOG(ERROR, DFU, "dev is nil.");
        return nullptr;
    }
    std::shared_ptr<QOVADFUUpgrader> upgrader(new QOVADFUUpgrader());
    if (!upgrader->init_dfuDevice(model))
        return nullptr;
    if (!dfu_descriptor_can_download(upgrader->_descriptor)) {
        QOVA_LOG(ERROR, DFU, "The device can not take a firmware download.");
        return nullptr;
    }
    return upgrader;
}

QOVADFUUpgrader::~QOVADFUUpgrader()
{
    // cancel runs first, so the worker is stopped and handed off before the destructor decides
    // whether to close the device itself.
    cancel();
    // A job that ran has closed the device on its thread; one that never
    // started still holds the handles opened at creation.
    if (!d->started)
        closeDevice();
}

void QOVADFUUpgrader::cancel()
{
    {
        std::lock_guard<std::mutex> lock(d->cancelMutex);
        d->cancelled = true;
    }
    d->cancelWake.notify_all();
    // The thread is handed to upgrader::retire rather than joined here. The job's lambda holds its
    // own shared_ptr to this upgrader.
    upgrader::retire(std::move(d->thread));
}

// ---------------------------------------------------------------------------
// Opening and closing

bool QOVADFUUpgrader::init_dfuDevice(const QOVADeviceModelRef &model)
{
    // waitForDevice calls this on every look, so it first closes a device that is still open and
    // clears both open flags.
    _model = model;
    if (_isDeviceOpen)
        closeDevice();
    _isDeviceOpen = false;
    _isInterfaceOpen = false;

    platform::UsbDeviceRef device = find_usb_device_interface(
        model->productVID(), model->productPID(), model->productseriaNumber());
    if (!device)
        return false;
    _dfuDevice = device;
    // After the final reset the device is only found. runModeVersion then reads its version from
    // _dfuDevice without opening it.
    if (_waitForReset)
        return true;  // only looked for: the device runs its new firmware

    if (openDevice() != kDfuIoSuccess) {
        QOVA_LOG(ERROR, DFU, "failed to Open Device.");
        return false;
    }
    _dfuInterface = find_dfu_interface(_dfuDevice);
    if (!_dfuInterface) {
        QOVA_LOG(ERROR, DFU, "failed to get interface.");
        closeDevice();
        return false;
    }
    if (openInterface() != kDfuIoSuccess) {
        closeDevice();
        return false;
    }
    _intfIndex = _dfuInterface->number;
    const std::optional<IOUSBDFUDescriptor> descriptor = find_dfu_functional_descriptor(*_dfuInterface);
    // A descriptor whose attributes are all zero allows nothing and is refused like a missing one.
    if (!descriptor || descriptor->bmAttributes == 0) {
        closeDevice();
        return false;
    }
    _descriptor = *descriptor;
    const uint8_t attributes = _descriptor.bmAttributes;
    // These are the four low bits of bmAttributes in the DFU functional descriptor: can download,
    // can upload, manifestation tolerant, will detach.
    _canDownload = attributes & 0x01;
    _canUpload = attributes & 0x02;
    _ManifestationTolerant = attributes & 0x04;
    _willDetach = attributes & 0x08;
    QOVA_LOG(INFO, DFU,
             "DFU descriptor attributes 0x%02x [%sDownload, %sUpload, %sManifestation Tolerant, "
             "%sWillDetach, Reserved bits: 0x%02x, Timeout: %d, Transfer Size: %d]",
             attributes, _canDownload ? "" : "No ", _canUpload ? "" : "No ",
             _ManifestationTolerant ? "" : "Not ", _willDetach ? "" : "No ", attributes & 0xF0,
             int(_descriptor.wDetachTimeOut), int(_descriptor.wTransferSize));
    return true;
}

// An open device returns success without being opened again, and the flag is set only on success.
dfu_io_result QOVADFUUpgrader::openDevice()
{
    if (_isDeviceOpen)
        return kDfuIoSuccess;
    const dfu_io_result ret = usb_open_device(_dfuDevice);
    if (ret == kDfuIoSuccess)
        _isDeviceOpen = true;
    return ret;
}

dfu_io_result QOVADFUUpgrader::openInterface()
{
    if (_isInterfaceOpen)
        return kDfuIoSuccess;
    if (!_dfuInterface)
        return kDfuIoNotFound;
    const dfu_io_result ret = usb_open_interface(*_dfuInterface);
    if (ret == kDfuIoSuccess)
        _isInterfaceOpen = true;
    return ret;
}

dfu_io_result QOVADFUUpgrader::releaseInterface()
{
    QOVA_LOG(INFO, DFU, "enter QOVADFUUpgrader releaseInterface");
    if (!_isInterfaceOpen) {
        QOVA_LOG(INFO, DFU, "interface is not open, return success");
        return kDfuIoSuccess;
    }
    // On a failed release the flag stays set, so closeDevice returns the error and leaves the
    // device open.
    const dfu_io_result ret = dfu_release_interface(_dfuInterface ? &*_dfuInterface : nullptr);
    QOVA_LOG(INFO, DFU, "QOVADFUUpgrader release Interface");
    if (ret == kDfuIoSuccess) {
        QOVA_LOG(INFO, DFU, "QOVADFUUpgrader ret is success");
        _isInterfaceOpen = false;
    }
    return ret;
}

dfu_io_result QOVADFUUpgrader::closeDevice()
{
    QOVA_LOG(INFO, DFU, "enter QOVADFUUpgrader closeDevice");
    if (!_isDeviceOpen) {
        QOVA_LOG(INFO, DFU, "enter QOVADFUUpgrader closeDevice--device is not open");
        return kDfuIoSuccess;
    }
    // The interface is released before the device is closed. A failed release returns here with
    // the device still open.
    if (_isInterfaceOpen) {
        const dfu_io_result ret = releaseInterface();
        if (ret != kDfuIoSuccess) {
            QOVA_LOG(INFO, DFU, "enter QOVADFUUpgrader closeDevice--release interface failed");
            return ret;
        }
    }
    QOVA_LOG(INFO, DFU, "enter QOVADFUUpgrader closeDevice--call close device");
    const dfu_io_result ret = dfu_release_and_close(_dfuDevice);
    if (ret == kDfuIoSuccess) {
        QOVA_LOG(INFO, DFU, "enter QOVADFUUpgrader closeDevice--close device successfully");
        _isDeviceOpen = false;
    }
    QOVA_LOG(INFO, DFU, "QOVADFUUpgrader closeDevice-- completely close device");
    return ret;
}

// ---------------------------------------------------------------------------
// Starting a job

bool QOVADFUUpgrader::updateFirmwareWithFile(const dfu_file &file, QOVAProgressBlock progress,
                                             QOVASuccessBlock successed,
                                             QOVAUpgradeFailedBlock failed,
                                             QOVAUpgradeStatusBlock status)
{
    if (d->cancelled.load()) {
        // Cancelled before it started (the application is ending): no job,
        // and no outcome.
        QOVA_LOG(INFO, DFU, "The upgrader was cancelled before it started.");
        return false;
    }
    if (d->started) {
        // One job per upgrader: a second start would share its device.
        QOVA_LOG(ERROR, DFU, "The upgrader has already been started.");
        if (failed)
            failed(QOVAUpgradeManager::getUpgradeError());
        // This returns true because the failure has already been reported through failed. false
        // only ever means that nothing was reported.
        return true;
    }
    d->started = true;
    progressBlock = std::move(progress);
    successBlock = std::move(successed);
    failedBlock = std::move(failed);
    statusBlock = std::move(status);
    _dfuFile = file;

    _remainingSize = _dfuFile.imageSize();
    const uint16_t blockSize = dfu_block_size(_descriptor);
    // The count is rounded up: 1000 bytes in blocks of 256 make 4 transfers. A block size of zero
    // gives 0.
    _totalTransNum = blockSize ? (_remainingSize + blockSize - 1) / blockSize : 0;
    QOVA_LOG(INFO, DFU, "total firmware size is %d. totoal transfer number is %d",
             int(_remainingSize), int(_totalTransNum));
    _transCount = 0;
    _sentSize = 0;
    _isTransferFin = false;
    _delays = delaysForProduct(_model->productPID());
    _leftAfterImage = false;
    _reportedVersion.clear();
    _packageVersion = _model->flashingVersion().trimmed();
    // This is left empty for a device that is already in DFU mode, so judgeFirmware gets no
    // earlier version to compare with.
    _versionBefore = _model->isDfuDevice() ? QString() : _model->productVersion().trimmed();

    // The worker holds its own reference, so the upgrader lives until runJob returns even if every
    // caller drops theirs.
    std::shared_ptr<QOVADFUUpgrader> self = shared_from_this();
    d->thread = upgrader::makeWorker(QStringLiteral("dfu-upgrader"), [self] { self->runJob(); });
    d->thread->start();
    return true;
}

void QOVADFUUpgrader::reportProgress()
{
    // On the worker thread, before the outcome (which this thread reports
    // too): none comes after it.
    if (!live() || !progressBlock)
        return;
    const int64_t total = _dfuFile.imageSize();
    // The progress is the fraction of the image the device has taken, clamped to 1. For example,
    // 3000 of 4096 bytes reports about 0.73, and an empty image reports 0.
    progressBlock(total > 0 ? double(std::min(_sentSize, total)) / double(total) : 0.0);
}

// ---------------------------------------------------------------------------
// The machine, on the worker thread

void QOVADFUUpgrader::runJob()
{
    {
        // The machine and the loop live on this thread's stack. Their addresses are published in d
        // only inside this scope and are cleared before the objects are destroyed.
        QStateMachine machine;
        machine.setObjectName(QStringLiteral("dfuStateMachine"));
        d->machine = &machine;
        reportStatus(0);
        if (initStateMachine() && live()) {
            QEventLoop loop;
            d->loop = &loop;
            // The first event is posted only once the machine reports that it has started.
            QObject::connect(&machine, &QStateMachine::started, &machine,
                             [this] { startStateMachine(); });
            machine.start();
            // The loop runs until tearDownStateMachine quits it. A job that already ended during
            // start skips it.
            if (live())
                loop.exec();
            d->loop = nullptr;
        }
        machine.stop();
        d->machine = nullptr;
        d->states.clear();
    }
    // The device is closed on the worker thread once the machine is gone. The destructor closes it
    // only when no job started.
    closeDevice();
}

bool QOVADFUUpgrader::live() const
{
    // This is false after an outcome or a cancel. Every action, transition and report checks it
    // first.
    return !m_finished && !d->cancelled.load();
}

bool QOVADFUUpgrader::initStateMachine()
{
    QStateMachine *machine = d->machine;
    for (const char *name : kStateNames) {
        auto *state = new upgrader::DfuState(QString::fromLatin1(name), machine);
        d->states.emplace(QString::fromLatin1(name), state);
    }
    // at throws on an unknown name rather than giving a null state.
    auto state = [this](const char *name) { return d->states.at(QString::fromLatin1(name)); };

    state("dfuDNLOAD_SYNC")->setEnterAction([this] { dfuStatusHandler(); });
    // Waits the poll time the device named in its last status, then goes back to dfuDNLOAD_SYNC to
    // ask for a new status.
    state("dfuDNBUSY")->setEnterAction([this] {
        if (live() && waitPollTimeout())
            schedule("PollTimeout");
    });
    // Sends the next block, or the empty block once nothing remains. An empty block sets
    // _isTransferFin, so TransferFin leads on to manifestation.
    state("dfuDNLOAD_IDLE")->setEnterAction([this] {
        if (live() && dfuDownloadFW())
            schedule(_isTransferFin ? "TransferFin" : "DownloadSent");
    });
    state("dfuMANIFEST_SYNC")->setEnterAction([this] { dfuStatusHandler(); });
    state("dfuMANIFEST")->setExitAction([this] {
        // The device asked for this long before it is polled again; one
        // second when it named no time.
        if (live())
            waitSinceStatus(dfuStatus.bwPollTimeout ? dfuStatus.bwPollTimeout : 1000);
    });
    state("dfuERROR")->setEnterAction([this] {
        if (live())
            reportError(true, 0);
    });

    // This runs after the states exist because it sets the initial state. It may send ABORT or
    // CLRSTATUS to bring the device to dfuIDLE.
    if (!verifyDfuInitState())
        return false;

    // Every transition gets this guard, so none fires once the job has ended or been cancelled.
    auto live = [this] { return this->live(); };
    auto add = [&](const char *from, const char *event, const char *to, bool logged,
                   std::function<void()> action, upgrader::DfuTransition::Guard guard = {}) {
        upgrader::DfuState *source = state(from);
        upgrader::DfuState *target = state(to);
        const QString fromName = QString::fromLatin1(from);
        const QString toName = QString::fromLatin1(to);
        auto *transition = new upgrader::DfuTransition(
            QString::fromLatin1(event), live, std::move(guard),
            [this, fromName, toName, logged, action = std::move(action)](const QString &) {
                // This is checked again when the transition fires, because an outcome may have
                // come between the guard and the action.
                if (!this->live())
                    return;
                if (logged)
                    QOVA_LOG(INFO, DFU, "StateMachine transaction _%s ---> _%s.",
                             qUtf8Printable(fromName), qUtf8Printable(toName));
                if (action)
                    action();
            },
            source);
        transition->setTargetState(target);
    };

    add("appIDLE", "PrepareDetach", "appDETACH", true, [this] { dfuSendDetach(); });
    add("appDETACH", "DetachSent", "dfuIDLE", true, [this] {
        if (_willDetach) {
            QOVA_LOG(INFO, DFU, "Device will detach and reattach...");
        } else {
            QOVA_LOG(INFO, DFU, "Resetting USB...");
            if (!resetDevice(false))
                return;
        }
        waitDfuAttach();
    });
    add("dfuIDLE", "PrepareDownload", "dfuDNLOAD_SYNC", true, [this] {
        // The device is in DFU mode and takes the image from here: no block
        // of it yet.
        reportProgress();
        // There is one scaled second before the first block, and a cancel during it stops the
        // download.
        if (pause(platform::scaledMs(1000)))
            dfuDownloadFW();
    });
    // The status answer decides between these two: the device is still busy with the block, or it
    // is ready for the next one.
    add("dfuDNLOAD_SYNC", "BlockInProgress", "dfuDNBUSY", false, {});
    add("dfuDNLOAD_SYNC", "BlockComplete", "dfuDNLOAD_IDLE", false, {});
    add("dfuDNBUSY", "PollTimeout", "dfuDNLOAD_SYNC", false, {});
    add("dfuDNLOAD_IDLE", "DownloadSent", "dfuDNLOAD_SYNC", false, {});
    add("dfuDNLOAD_IDLE", "TransferFin", "dfuMANIFEST_SYNC", true, {});
    // dfuMANIFEST_SYNC loops on itself: each PollTimeout enters it again and asks for another
    // status.
    add("dfuMANIFEST_SYNC", "PollTimeout", "dfuMANIFEST_SYNC", true, {});
    // A tolerant device returns to dfuMANIFEST_SYNC after the poll wait, and any other device goes
    // on to wait for its reset. The wait itself is the exit action of dfuMANIFEST.
    add("dfuMANIFEST_SYNC", "MNFSTInProg", "dfuMANIFEST", false, [this] {
        schedule(_ManifestationTolerant ? "PollTimeoutTol" : "PollTimeoutNoTol");
    });
    // Only dfuMANIFEST_SYNC takes MNFSTFinTol. A dfuIDLE status read in dfuDNLOAD_SYNC also
    // schedules it, and there the catch-all ends the job as a DFU error.
    add("dfuMANIFEST_SYNC", "MNFSTFinTol", "dfuIDLE", true, [this] {
        QOVA_LOG(INFO, DFU, "DFU Done. Device will auto-reset.");
        reportStatus(8);
        waitDfuReset();
    });
    // ResetDone reaches dfuIDLE through the MNFSTFinTol path: that transition targets dfuIDLE, and
    // its waitDfuReset posts the event.
    add("dfuIDLE", "ResetDone", "appIDLE", true, [this] {
        reportStatus(13);
        succeed();
    });
    add("dfuMANIFEST", "PollTimeoutTol", "dfuMANIFEST_SYNC", false, {}, [] { return true; });
    add("dfuMANIFEST", "PollTimeoutNoTol", "dfuMANIFEST_WAIT_RESET", true, [this] {
        // A device that detaches on its own is not reset. A failed reset has already reported its
        // error, so the action stops.
        if (!_willDetach && !resetDevice(true))
            return;
        reportStatus(8);
        waitDfuReset();
    });
    // The device left once the whole image was in: wait for it in run mode
    // as after a manifestation that ends in a reset.
    for (const char *from : {"dfuDNLOAD_IDLE", "dfuMANIFEST_SYNC"}) {
        add(from, "MNFSTDeviceLeft", "dfuMANIFEST_WAIT_RESET", true, [this] {
            reportStatus(8);
            waitDfuReset();
        });
    }
    add("dfuMANIFEST_WAIT_RESET", "ResetDone", "appIDLE", true, [this] {
        QOVA_LOG(INFO, DFU, "DFU Upgrade Success.");
        succeed();
    });
    // Every state that asks for a status takes DFUStatusError into dfuERROR, and the enter action
    // of dfuERROR reports the DFU error.
    for (const char *from : {"dfuIDLE", "dfuDNLOAD_SYNC", "dfuDNBUSY", "dfuDNLOAD_IDLE",
                             "dfuMANIFEST_SYNC", "dfuMANIFEST"})
        add(from, "DFUStatusError", "dfuERROR", true, {});

    // An event no transition of the current state takes (a status the
    // device should not be in at this point) ends the job as a DFU error
    // rather than leaving the machine waiting for ever. Added last, so it is
    // only chosen when nothing else is.
    for (const char *name : kStateNames) {
        const QString stateName = QString::fromLatin1(name);
        new upgrader::DfuTransition(
            QString(), live, {},
            [this, stateName](const QString &event) {
                if (!this->live())
                    return;
                QOVA_LOG(ERROR, DFU, "Unexpected event %s in state %s, device state is %s.",
                         qUtf8Printable(event), qUtf8Printable(stateName),
                         dfu_state_name(dfuStatus.bState));
                reportError(true, 0);
            },
            state(name));
    }
    return true;
}

bool QOVADFUUpgrader::verifyDfuInitState()
{
    QOVA_LOG(INFO, DFU, "Verify Device state before start SM.");
    // Sets the state the machine starts in and the event that startStateMachine posts first.
    auto begin = [this](const char *stateName, const char *event) {
        d->machine->setInitialState(d->states.at(QString::fromLatin1(stateName)));
        _firstEvent = QString::fromLatin1(event);
        return true;
    };

    // States from which the machine can start go straight to their state. States with a transfer
    // in progress are aborted and the error state is cleared, and after that the device must read
    // as dfuIDLE.
    const unsigned state = getDeviceState();
    switch (state) {
    case DFU_STATE_APP_IDLE:
        QOVA_LOG(INFO, DFU, "Device really in Runtime Mode, send DFU detach request..");
        return begin("appIDLE", "PrepareDetach");
    case DFU_STATE_APP_DETACH:
        QOVA_LOG(INFO, DFU, "Device really in DFU Mode, has sent DFU detach request..");
        return begin("appDETACH", "DetachSent");
    case DFU_STATE_DFU_IDLE:
        QOVA_LOG(INFO, DFU, "dfuIDLE, continuing...");
        return begin("dfuIDLE", "PrepareDownload");
    case DFU_STATE_DFU_DNLOAD_IDLE:
    case DFU_STATE_DFU_MANIFEST_SYNC:
    case DFU_STATE_DFU_MANIFEST:
    case DFU_STATE_DFU_UPLOAD_IDLE:
        QOVA_LOG(ERROR, DFU, "Aborting previous incomplete transfer!");
        if (!dfuAbortStatus())
            return false;
        break;
    case DFU_STATE_DFU_ERROR:
        QOVA_LOG(ERROR, DFU, "Clearing status!");
        if (!dfuCLRStatus(false))
            return false;
        break;
    default:
        break;
    }

    // The device gets a scaled second to settle after ABORT, CLRSTATUS or any other state before
    // its state is read again.
    if (!pause(platform::scaledMs(1000)))
        return false;
    if (getDeviceState() == DFU_STATE_DFU_IDLE)
        return begin("dfuIDLE", "PrepareDownload");
    QOVA_LOG(ERROR, DFU, "Device is not ready to DFU upgrade!");
    reportError(true, 0);
    return false;
}

void QOVADFUUpgrader::startStateMachine()
{
    if (!live())
        return;
    // qPrintable's buffer lasts only for this statement. schedule copies the name into _dfuEvent
    // before it returns.
    schedule(qPrintable(_firstEvent));
    QOVA_LOG(INFO, DFU, "DFU StateMachine start!!!");
}

void QOVADFUUpgrader::schedule(const char *event)
{
    if (!live() || !d->machine)
        return;
    // _dfuEvent keeps the last event posted, and reportError reads it to tell a refused detach
    // apart.
    _dfuEvent = QString::fromLatin1(event);
    d->machine->postEvent(new upgrader::DfuEvent(_dfuEvent));
}

// This is called from an action on the worker thread. Stopping the machine and quitting the loop
// lets runJob return and close the device.
void QOVADFUUpgrader::tearDownStateMachine()
{
    QOVA_LOG(INFO, DFU, "tearDownStateMachine.");
    if (d->machine)
        d->machine->stop();
    if (d->loop)
        d->loop->quit();
}

// ---------------------------------------------------------------------------
// Requests and steps

unsigned QOVADFUUpgrader::getDeviceState()
{
    if (!_dfuInterface)
        return kDfuIoNotFound;
    const dfu_io_result state = dfu_get_state(*_dfuInterface);
    QOVA_LOG(INFO, DFU, "get device state is %u - %s.", unsigned(state), dfu_state_name(state));
    return state;
}

bool QOVADFUUpgrader::getDeviceStatus()
{
    const dfu_io_result ret =
        _dfuInterface ? dfu_get_status(*_dfuInterface, &dfuStatus) : kDfuIoNotFound;
    // The time is taken whether or not the request succeeded, because waitSinceStatus counts the
    // device's poll time from here.
    _lastStatusAt = std::chrono::steady_clock::now();
    if (ret != kDfuIoSuccess) {
        QOVA_LOG(ERROR, DFU, "Failed to get device status. errCode is 0x%08x.", ret);
        // After the last, empty block, a device that stopped answering is taken as restarting with
        // its new image rather than as a failure.
        if (_isTransferFin && deviceStoppedAnswering(ret))
            deviceLeftAfterImage(ret);
        else
            reportError(false, ret);
        return false;
    }
    return true;
}

bool QOVADFUUpgrader::pause(int milliseconds)
{
    return pauseUntil(std::chrono::steady_clock::now()
                      + std::chrono::milliseconds(std::max(0, milliseconds)));
}

bool QOVADFUUpgrader::pauseUntil(std::chrono::steady_clock::time_point until)
{
    std::unique_lock<std::mutex> lock(d->cancelMutex);
    // wait_until returns the predicate, which is true only on a cancel, so this returns true when
    // the time passed and false when cancelled.
    return !d->cancelWake.wait_until(lock, until, [this] { return d->cancelled.load(); });
}

// Zero does not wait at all. Otherwise the wait ends the scaled time after the last status
// request, so time already spent counts: a 100 ms poll time asked for 40 ms ago waits about 60 ms
// more.
bool QOVADFUUpgrader::waitSinceStatus(uint32_t milliseconds)
{
    if (milliseconds == 0)
        return !d->cancelled.load();
    return pauseUntil(_lastStatusAt
                      + std::chrono::milliseconds(platform::scaledMs(double(milliseconds))));
}

bool QOVADFUUpgrader::waitPollTimeout()
{
    return waitSinceStatus(dfuStatus.bwPollTimeout);
}

void QOVADFUUpgrader::dfuStatusHandler()
{
    // The device named the time it needs before the next status request.
    if (!live() || !waitPollTimeout() || !getDeviceStatus())
        return;
    // The reported state picks the next event. An event the current machine state does not take
    // falls to the catch-all error transition.
    switch (dfuStatus.bState) {
    case DFU_STATE_DFU_IDLE: schedule("MNFSTFinTol"); break;
    case DFU_STATE_DFU_DNBUSY: schedule("BlockInProgress"); break;
    case DFU_STATE_DFU_DNLOAD_IDLE: schedule("BlockComplete"); break;
    case DFU_STATE_DFU_MANIFEST_SYNC: schedule("PollTimeout"); break;
    case DFU_STATE_DFU_MANIFEST: schedule("MNFSTInProg"); break;
    default: schedule("DFUStatusError"); break;
    }
}

void QOVADFUUpgrader::dfuSendDetach()
{
    reportStatus(1);
    QOVA_LOG(INFO, DFU, "Send DFU Detach command...");
    const dfu_io_result ret = dfu_detach(*_dfuInterface, _descriptor.wDetachTimeOut);
    if (ret != kDfuIoSuccess) {
        QOVA_LOG(ERROR, DFU, "Send DFU Detach command failed, errCode is 0x%08x", ret);
        reportStatus(2);
        reportError(false, ret);
        return;
    }
    // The device is closed after DETACH. waitDfuAttach looks for it again, and resetDevice opens
    // it again.
    closeDevice();
    schedule("DetachSent");
}

bool QOVADFUUpgrader::resetDevice(bool inDfuMode)
{
    QOVA_LOG(INFO, DFU, "Host issue USB reset.");
    // The handle may have been closed after DETACH: open it again for the
    // reset. A device that has already left needs no reset.
    dfu_io_result ret = openDevice();
    if (ret == kDfuIoSuccess)
        ret = openInterface();
    if (isGone(ret))
        return true;

    // In run mode the device is told once more to detach on the reset; in
    // DFU mode DETACH is not a request it takes, so only the reset is sent.
    if (!inDfuMode && ret == kDfuIoSuccess) {
        ret = dfu_detach(*_dfuInterface, _descriptor.wDetachTimeOut);
        if (isGone(ret))
            return true;
        if (ret != kDfuIoSuccess) {
            QOVA_LOG(ERROR, DFU, "send detach failed, errorCode is 0x%08x", ret);
            reportStatus(9);
            reportError(false, ret);
            return false;
        }
    }
    ret = usb_reset_device(_dfuDevice);
    // A reset that makes the device leave counts as success.
    if (ret != kDfuIoSuccess && !isGone(ret)) {
        QOVA_LOG(ERROR, DFU, "send reset failed, errorCode is 0x%08x", ret);
        reportStatus(9);
        reportError(false, ret);
        return false;
    }
    return true;
}

bool QOVADFUUpgrader::waitForDevice(double seconds)
{
    // Looked for at once and then once a second, on this thread; the first
    // look that finds it ends the wait, so the device is opened once.
    const int64_t deadline = nowMs() + platform::scaledMs(seconds * 1000.0);
    const int interval = platform::scaledMs(1000);
    // With a scale of 1 and a 50-second delay, the device is looked for about 51 times, once a
    // second, and a cancel during a pause ends the wait as not found.
    for (;;) {
        // Each look also opens the device, except when _waitForReset makes it only find it.
        if (init_dfuDevice(_model))
            return true;
        const int64_t left = deadline - nowMs();
        if (left <= 0)
            return false;
        if (!pause(int(std::min<int64_t>(interval, left))))
            return false;
    }
}

void QOVADFUUpgrader::waitDfuAttach()
{
    QOVA_LOG(INFO, DFU, "Wait device attach...");
    closeDevice();
    // The model switches to the DFU-mode id, so each look finds the device as it enumerates again.
    _model->setProductPID(dfuModeProductId(_model->productPID()));
    const bool found = waitForDevice(_delays.detachDelay);
    if (!live())
        return;
    if (found) {
        QOVA_LOG(INFO, DFU, "DFU Detach Success.");
        reportStatus(4);
        schedule("PrepareDownload");
    } else {
        QOVA_LOG(ERROR, DFU, "Lost Device after DFU Detach");
        reportStatus(3);
        reportError(false, kDfuIoNoDevice);
    }
}

void QOVADFUUpgrader::waitDfuReset()
{
    QOVA_LOG(INFO, DFU, "Wait device reset...");
    closeDevice();
    _model->setProductPID(runModeProductId(_model->productPID()));
    // This is set before the looks, so the device is only found and not opened as a DFU device. It
    // stays set for the rest of this upgrader.
    _waitForReset = true;
    const bool found = waitForDevice(_delays.resetDelay);
    if (!live())
        return;
    if (found) {
        QOVA_LOG(INFO, DFU, "DFU reset done.");
        reportStatus(11);
        // confirmNewFirmware reports its own failure.
        if (!confirmNewFirmware())
            return;
        schedule("ResetDone");
    } else {
        QOVA_LOG(ERROR, DFU, "Lost Device after reset");
        reportStatus(10);
        // A device that left after taking the whole image and was not seen again fails with its
        // own words. A device lost otherwise goes through reportError as gone.
        if (_leftAfterImage) {
            // It took the whole image and restarted, and was not seen again.
            QOVA_LOG(ERROR, DFU, "Upgrade failed, Can't find the device.");
            failWith(12, 2, QOVAFailure::departed(QStringLiteral("the device restarted for its new firmware and did not come back")),
                     qtTrId("STRING_UPDATE_NOT_BACK"));
        } else {
            reportError(false, kDfuIoNoDevice);
        }
    }
}

bool QOVADFUUpgrader::dfuDownloadFW()
{
    if (!live())
        return false;
    const uint16_t blockSize = dfu_block_size(_descriptor);
    uint16_t length = 0;
    const uint8_t *data = nullptr;
    // For example, with 1000 bytes left and blocks of 256, 256 bytes are sent from offset
    // _sentSize. With 100 bytes left, 100 bytes are sent.
    if (_remainingSize > 0 && blockSize != 0) {
        length = uint16_t(std::min<int64_t>(_remainingSize, blockSize));
        data = _dfuFile.image() + _sentSize;
    } else if (_remainingSize > 0) {
        // A device in DFU mode that takes no blocks cannot be given the
        // image; ending the download here would leave it with none.
        QOVA_LOG(ERROR, DFU, "The device takes no download blocks, %d bytes left.",
                 int(_remainingSize));
        reportError(true, 0);
        return false;
    } else {
        // Nothing remains, so the zero-length request tells the device the download is complete.
        QOVA_LOG(INFO, DFU, "the last transction, length is 0.");
        if (_remainingSize == 0 && _sentSize == 0) {
            _remainingSize = _dfuFile.imageSize();
            QOVA_LOG(ERROR, DFU, "Error occured, remainingSize and sentSize are both 0");
        }
        _isTransferFin = true;
    }

    // A block on its way may reach the device whatever its answer says.
    _blockInFlight = length > 0;
    // The block number is the transfer count kept to its low 16 bits.
    const dfu_io_result ret =
        dfu_download(*_dfuInterface, length, uint16_t(_transCount & 0xFFFF), data);
    if (ret != kDfuIoSuccess) {
        QOVA_LOG(ERROR, DFU, "Send DownloadDFUIamge Failed, errCode is 0x%08x", ret);
        if (_isTransferFin && deviceStoppedAnswering(ret))
            deviceLeftAfterImage(ret);
        else
            reportError(false, ret);
        return false;
    }
    // The counters move only after the device took the request, so a failed block is never counted
    // as sent.
    _blockInFlight = false;
    ++_transCount;
    _remainingSize -= length;
    _sentSize += length;
    // The device took the block: the progress is what it holds of the image.
    if (length > 0)
        reportProgress();
    return true;
}

bool QOVADFUUpgrader::dfuCLRStatus(bool report)
{
    QOVA_LOG(ERROR, DFU,
             "Device Enter DFU Error State, Clear status and transitions to DFU_IDLE state.");
    const dfu_io_result ret = dfu_clear_status(*_dfuInterface);
    if (ret != kDfuIoSuccess) {
        QOVA_LOG(ERROR, DFU, "Failed to clear device status, errCode is 0x%08x", ret);
        reportError(false, ret);
        return false;
    }
    // With report set, a cleared error still ends the job as a DFU error. Without it, as before
    // the start, clearing lets the job go on.
    if (report) {
        reportError(true, 0);
        return false;
    }
    return true;
}

bool QOVADFUUpgrader::dfuAbortStatus()
{
    QOVA_LOG(ERROR, DFU, "Device is not DFU_IDLE state, abort imcomplete transfer.");
    const dfu_io_result ret = dfu_abort(*_dfuInterface);
    if (ret != kDfuIoSuccess) {
        QOVA_LOG(ERROR, DFU, "Failed to abort device status, errCode is 0x%08x", ret);
        reportError(false, ret);
        return false;
    }
    return true;
}

void QOVADFUUpgrader::reportStatus(int code)
{
    if (statusBlock)
        statusBlock(code);
}

bool QOVADFUUpgrader::deviceStoppedAnswering(dfu_io_result ret)
{
    // A stall or a short answer came from a device that is there and has
    // its say. A time-out or an I/O error may come from one that is
    // restarting, or from one that hangs in DFU mode: only a device that is
    // no longer on the bus has left.
    if (isGone(ret))
        return true;
    // Any other failure, such as a stall or a short answer, comes from a device that is there and
    // refused.
    if (ret != kDfuIoTimeout && ret != kDfuIoError)
        return false;
    if (stillOnTheBus()) {
        QOVA_LOG(ERROR, DFU, "The device is still in DFU mode but does not answer (0x%08x).", ret);
        return false;
    }
    return true;
}

bool QOVADFUUpgrader::stillOnTheBus()
{
    // A restarting device can fail a request a moment before it is off the
    // bus: it is looked for a few times over a short while, and has left as
    // soon as one look misses it.
    const int64_t deadline = nowMs() + platform::scaledMs(2000);
    // With a scale of 1, the device is looked for every 100 ms for 2 seconds, and only finding it
    // on every look counts as still there.
    const int interval = platform::scaledMs(100);
    for (;;) {
        if (!find_usb_device_interface(_model->productVID(), _model->productPID(),
                                       _model->productseriaNumber()))
            return false;
        const int64_t left = deadline - nowMs();
        // A cancel during a pause also answers still there, so it is never taken as the device
        // leaving.
        if (left <= 0 || !pause(int(std::min<int64_t>(interval, left))))
            return true;
    }
}

void QOVADFUUpgrader::deviceLeftAfterImage(dfu_io_result ret)
{
    QOVA_LOG(INFO, DFU,
             "The device stopped answering (0x%08x) after the whole image was sent; waiting for "
             "it to come back with the new firmware.",
             ret);
    // The flag tells waitDfuReset and judgeFirmware that the device never reported its
    // manifestation done.
    _leftAfterImage = true;
    schedule("MNFSTDeviceLeft");
}

QString QOVADFUUpgrader::runModeVersion()
{
    using namespace qova::discovery;
    const QString productId = _model->productPID();
    // Just after it enumerates a device may not answer yet: a few tries.
    for (int attempt = 0; attempt < 5 && live(); ++attempt) {
        // There are up to five tries, each after the first following a scaled 200 ms pause. A
        // cancel stops them, and the result is empty when no try gave a version.
        if (attempt > 0 && !pause(platform::scaledMs(200)))
            break;
        if (const platform::UsbDeviceRef device = _dfuDevice) {
            // For products whose version is not a string descriptor, the version is formatted from
            // bcdDevice. For the others it is read from the version string descriptor.
            if (!usesStringDescriptorVersion(productId))
                return formatProductVersion(hexText(device->info().bcdDevice));
            if (const std::optional<QString> version = ReadUSBString(device, kVersionStringIndex))
                return version->trimmed();
        }
    }
    return {};
}

bool QOVADFUUpgrader::confirmNewFirmware()
{
    const QString version = runModeVersion();
    if (!live())
        return false;
    _reportedVersion = version;
    QOVA_LOG(INFO, DFU,
             "The device is back with firmware \"%s\" (package \"%s\", before \"%s\", manifestation %s).",
             qUtf8Printable(version), qUtf8Printable(_packageVersion), qUtf8Printable(_versionBefore),
             _leftAfterImage ? "not reported" : "reported done");
    // The last argument tells judgeFirmware whether the device reported its manifestation done.
    const upgrader::FirmwareVerdict verdict =
        upgrader::judgeFirmware(version, _packageVersion, _versionBefore,
                                upgrader::firmwareFamilyType(_model->productPID()), !_leftAfterImage);
    switch (verdict) {
    case upgrader::FirmwareVerdict::Installed:
        return true;
    case upgrader::FirmwareVerdict::NotInstalled:
        QOVA_LOG(ERROR, DFU, "Upgrade failed, the device came back with the firmware it ran before.");
        failWith(13, 0, QOVAFailure::refused(0, QStringLiteral("the device came back with the firmware it ran before")),
                 qtTrId("STRING_UPDATE_NOT_INSTALLED"));
        return false;
    case upgrader::FirmwareVerdict::NotConfirmed:
        break;
    }
    QOVA_LOG(ERROR, DFU, "Upgrade failed, the firmware the device came back with could not be confirmed.");
    failWith(13, 0,
             QOVAFailure::unreadable(
                 QStringLiteral("the firmware the device came back with (\"%1\") could not be confirmed").arg(version)),
             qtTrId("STRING_UPDATE_NOT_CONFIRMED"));
    return false;
}

void QOVADFUUpgrader::reportError(bool dfuError, dfu_io_result ret)
{
    if (!live())
        return;  // the job has already ended

    // What became of the update: any of the image on its way (a block whose
    // request was under way included) may have reached the device. A device
    // gone with some of it is not known to run anything; one gone before any
    // of it holds what it held (a block the device stalled did not reach
    // it). An error the device reported before it took
    // any of the image, or that names the image as unfit, or its refusal to
    // detach, is its refusal; one it reported after some of the image is its
    // own failure. A request that failed otherwise is part-sent, or not sent
    // at all.
    const bool reached = _sentSize > 0 || (_blockInFlight && ret != kDfuIoPipeStalled);
    // The reached flag decides the kind of failure. For example, if the first block's request
    // times out, _sentSize is 0 but the block was in flight, so it may have reached the device. A
    // stall on it instead means it did not.
    if (!dfuError && isGone(ret)) {
        QOVA_LOG(ERROR, DFU, "Upgrade failed, Can't find the device.");
        const QString why = QStringLiteral("the device left (0x%1)").arg(unsigned(ret), 8, 16, QLatin1Char('0'));
        failWith(12, 2, reached ? QOVAFailure::departed(why) : QOVAFailure::leftUnsent(why));
        return;
    }
    QOVA_LOG(ERROR, DFU, "Upgrade failed, Device Enter DFU Error state, status string is %s",
             dfu_status_name(dfuStatus.bStatus));
    const bool refusedDetach = ret == kDfuIoPipeStalled && _dfuEvent == QLatin1String("PrepareDetach");
    // Code 1 marks the device's firmware error status and 0 anything else. A code of 1 counts as a
    // refusal even after some of the image reached the device.
    const int code = dfuStatus.bStatus == DFU_STATUS_ERR_FIRMWARE ? 1 : 0;
    if (refusedDetach) {
        failWith(13, code, QOVAFailure::refused(0, QStringLiteral("the device refused to detach")),
                 qtTrId("STRING_UPDATE_FAILED_INCALL"));
        return;
    }
    if (dfuError) {
        const QString why = QStringLiteral("the device reported %1").arg(QLatin1String(dfu_status_name(dfuStatus.bStatus)));
        // A firmware error, or any error before the image reached the device, is a refusal. A
        // later one is the device's own failure.
        failWith(13, code, code == 1 || !reached ? QOVAFailure::refused(0, why) : QOVAFailure::deviceFailed(0, why));
        return;
    }
    const QString why = QStringLiteral("a DFU request failed (0x%1)").arg(unsigned(ret), 8, 16, QLatin1Char('0'));
    failWith(13, code, reached ? QOVAFailure::partSent(why) : QOVAFailure::notSent(why));
}

void QOVADFUUpgrader::failWith(int status, int code, const QOVAFailure &failure, const QString &ownWords)
{
    if (!live())
        return;
    // m_finished is set before any callback, so reports made inside the callbacks see the job
    // ended. ownWords, when given, replace the wording derived from the failure.
    m_finished = true;
    reportStatus(status);
    const QOVAError error = ownWords.isEmpty()
                                ? QOVAError::updateError(code, failure, QOVAUpgradeManager::wordsOf(failure), false)
                                : QOVAError::updateError(code, failure, ownWords, true);
    if (failedBlock)
        failedBlock(error);
    tearDownStateMachine();
}

void QOVADFUUpgrader::succeed()
{
    if (!live())
        return;
    m_finished = true;
    // Success carries the version the device reported when it came back, read in
    // confirmNewFirmware.
    if (successBlock)
        successBlock(_reportedVersion);
    tearDownStateMachine();
}
