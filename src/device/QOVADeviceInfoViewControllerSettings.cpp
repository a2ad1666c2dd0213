// The device page controller's operations behind the settings, maintenance
// and audio pages: each turns one page action into one device request and,
// on its outcome, logs, updates the asking page and shows a toast.

#include "QOVADeviceInfoViewController.h"

#include "QOVAError.h"
#include "QOVAIOManager.h"
#include "QOVAFileSaver.h"
#include "QOVANotificationWindow.h"
#include "QOVAReadGate.h"
#include "QOVARequestFailureText.h"
#include "log/log.h"
#include "models/AudioSettingModel.h"
#include "models/AudioSettingOrbrinModel.h"
#include "models/BloothModel.h"
#include "models/CancelModel.h"
#include "models/ConversationModeModel.h"
#include "models/LectureModeModel.h"
#include "models/MiscellaneousModel.h"
#include "models/OrbrinGeneralInformationModel.h"
#include "models/SimplePasswordModel.h"
#include "models/VaskoAudioSettingModel.h"
#include "ITSwitch.h"
#include "settings/QOVAAudioSettingsView.h"
#include "settings/QOVABLEFeatureView.h"
#include "settings/QOVABluetoothPairMode.h"
#include "settings/QOVAMiscellaneousView.h"
#include "settings/QOVAOrbrinGeneralView.h"

#include <QFileInfo>
#include <QPointer>

namespace {

// The payload model of a reply, or none when it carries another.
template <typename Model>
std::shared_ptr<const Model> settingsReplyModel(const QOVAReplyObject &reply)
{
    if (const auto *model = std::get_if<QOVAModelRef>(&reply))
        return qova_model_cast<Model>(*model);
    return nullptr;
}

// The raw bytes of a reply (none for a reply without body).
QByteArray settingsReplyBytes(const QOVAReplyObject &reply)
{
    if (const auto *bytes = std::get_if<QByteArray>(&reply))
        return *bytes;
    return QByteArray();
}

// The most of a device's own reason a toast shows (device text is bounded,
// and elided when longer).
constexpr int kDeviceReasonChars = 120;

// A toast looks the same whichever page asks for it.
QOVANotificationWindow *settingsToast(bool success, const char *key)
{
    return QOVANotificationWindow::showNew(success, qtTrId(key));
}

// Writes the bytes to the path as a whole or not at all: a refused write
// leaves no partial file behind, any earlier file stays as it was, and the
// user is told which file was not saved and why.
bool settingsWriteFile(const QString &path, const QByteArray &bytes)
{
    return QOVAFileSaver::saveOrTell(path, bytes);
}

} // namespace

void QOVADeviceInfoViewController::readFailedToast(const QString &getter, int read)
{
    // Pages without a controller of their own keep their gate themselves.
    QOVADisplayBaseView *page = builtPage(getter);
    if (auto *gate = dynamic_cast<QOVAReadGate *>(page))
        gate->setDeviceValuesRead(false, read);
    sayReadFailed(page, getter);
}

void QOVADeviceInfoViewController::sayReadFailed(QOVADisplayBaseView *page, const QString &getter)
{
    if (!page || page != currentView() || m_readFailureSaid.contains(getter))
        return;
    m_readFailureSaid.insert(getter);
    settingsToast(false, "NOTIFICATION_TIP_READ_FAILED");
}

void QOVADeviceInfoViewController::saveFailedToast(const QString &getter)
{
    // The writes of one change are said once by the page's controller
    // (QOVASettingsPageController::beginAction); here only changes that
    // follow each other faster than their toast goes (the pad's buttons,
    // a slider passing its values) are not said again.
    QPointer<QOVANotificationWindow> &last = m_saveFailureToasts[getter];
    if (last && last->isVisible())
        return;
    last = settingsToast(false, "NOTIFICATION_TIP_SAVE_FAILED");
}

bool QOVADeviceInfoViewController::readAgainIfUnanswered(const QString &reason, const QString &getter, int read,
                                                        const std::function<void()> &readAgain)
{
    if (requestRefusedByDevice(reason))
        return false;
    if (auto *gate = dynamic_cast<QOVAReadGate *>(builtPage(getter)))
        gate->readStarted(read);
    m_readFailureSaid.remove(getter);
    readAgain();
    return true;
}

QOVASettingsPageController::WatchedEnds QOVADeviceInfoViewController::watched(QOVASuccessBlock saved,
                                                                             QOVAFailureBlock failed) const
{
    return QOVASettingsPageController::watchDeviceLeaving(pageDeviceName(), serialNumber(), std::move(saved),
                                                          std::move(failed));
}

QString QOVADeviceInfoViewController::getterOf(const QOVADisplayBaseView *page) const
{
    for (auto it = m_pages.cbegin(); it != m_pages.cend(); ++it) {
        if (it.value() == page)
            return it.key();
    }
    return QString();
}

QString QOVADeviceInfoViewController::pageDeviceName() const
{
    if (!m_model)
        return QString();
    return m_model->productDeviceName.isEmpty() ? m_model->productName : m_model->productDeviceName;
}

void QOVADeviceInfoViewController::pageReadFailed(QOVADisplayBaseView *page)
{
    sayReadFailed(page, getterOf(page));
}

void QOVADeviceInfoViewController::pageSaveFailed(QOVADisplayBaseView *page, const QString &reason)
{
    (void)reason;
    saveFailedToast(getterOf(page));
}

void QOVADeviceInfoViewController::pageDeviceNameRead(const QString &name)
{
    // Also after a save whose answer came too late.
    tabControlView()->setDeviceName(name);
    if (m_model && m_model->productDeviceName != name)
        transferDeviceName(name);
}

void QOVADeviceInfoViewController::pageDeviceNameSaved(const QString &name)
{
    tabControlView()->setDeviceName(name);
    transferDeviceName(name);
}

void QOVADeviceInfoViewController::pageReadsAgain(QOVADisplayBaseView *page)
{
    m_readFailureSaid.remove(getterOf(page));
}

QOVAFailureBlock QOVADeviceInfoViewController::readFailure(const char *logPrefix, const char *getter, int read)
{
    QPointer<QOVADeviceInfoViewController> self(this);
    return [self, logPrefix, getter, read](const QString &reason) {
        QOVA_LOG(ERROR, UI, "%s%s", logPrefix, qUtf8Printable(reason));
        if (self)
            self->readFailedToast(QLatin1String(getter), read);
    };
}

QOVAFailureBlock QOVADeviceInfoViewController::readFailure(const char *logPrefix, QOVASettingsPageController *page,
                                                           int read)
{
    QPointer<QOVASettingsPageController> controller(page);
    return [controller, logPrefix, read](const QString &reason) {
        QOVA_LOG(ERROR, UI, "%s%s", logPrefix, qUtf8Printable(reason));
        if (controller)
            controller->readFailed(read);
    };
}

QOVAFailureBlock QOVADeviceInfoViewController::saveFailure(const char *logPrefix, const char *getter)
{
    QPointer<QOVADeviceInfoViewController> self(this);
    return [self, logPrefix, getter](const QString &reason) {
        QOVA_LOG(ERROR, UI, "%s%s", logPrefix, qUtf8Printable(reason));
        if (self)
            self->saveFailedToast(QLatin1String(getter));
    };
}

// ----------------------------------------------------------- Bluetooth pages

void QOVADeviceInfoViewController::bluetoothEnabled()
{
    QPointer<QOVADeviceInfoViewController> self(this);
    QOVAIOManager::usbManagerShared()->getOrbrinBloothInformation(
        serialNumber(),
        [self](const QOVAReplyObject &reply) {
            if (!self)
                return;
            auto model = settingsReplyModel<BloothModel>(reply);
            if (!model) {
                QOVA_LOG(ERROR, UI, "Request bluetooth info Failure: %s", "the reply holds no settings");
                self->readFailedToast(QStringLiteral("bluetoothPairModeView"));
                return;
            }
            QOVA_LOG(INFO, UI, "Get BloothModel for StartPair Success!");
            self->printLogForJsonModel(*model);
            if (auto *page = self->pageAs<QOVABluetoothPairMode>(QStringLiteral("bluetoothPairModeView")))
                page->updatePairMode(model->isEnable());
        },
        readFailure("Request bluetooth info Failure: ", "bluetoothPairModeView"));
}

void QOVADeviceInfoViewController::bluetoothAutoPair()
{
    QOVAIOManager::usbManagerShared()->setOrbrinBluetoothAutoPairEnable(
        serialNumber(), [](const QString &) {}, [](const QString &) {});
}

// --------------------------------------------------- restart and factory reset

void QOVADeviceInfoViewController::sendSystemRestart()
{
    QOVAIOManager::usbManagerShared()->sendUSBDeviceOpsCmd(
        serialNumber(), QStringLiteral("restart"),
        [](const QString &) { QOVA_LOG(INFO, UI, "send system restart successfully."); },
        [](const QString &reason) {
            QOVA_LOG(ERROR, UI, "Restart system restart failure, reason is %s.", qUtf8Printable(reason));
            settingsToast(false, "NOTIFICATION_REQUEST_REJECTED");
        });
}

void QOVADeviceInfoViewController::sendFactoryReset()
{
    QOVA_LOG(INFO, UI, "QOVADeviceInfoViewController::sendFactoryReset");
    showMaskViewWithProgress(true);
    QPointer<QOVADeviceInfoViewController> self(this);
    QOVAIOManager::usbManagerShared()->sendUSBDeviceOpsCmd(
        serialNumber(), QStringLiteral("reset"),
        [self](const QString &) {
            QOVA_LOG(INFO, UI, "send factory reset successfully.");
            if (self)
                self->startResetTimer();
        },
        [self](const QString &reason) {
            QOVA_LOG(ERROR, UI, "Factory reset failure, reason is %s.", qUtf8Printable(reason));
            if (self)
                self->showMaskViewWithProgress(false);
            settingsToast(false, "NOTIFICATION_REQUEST_REJECTED");
        });
}

// ------------------------------------------------------------ lab features

void QOVADeviceInfoViewController::requestConversationModeInformation()
{
    QPointer<QOVADeviceInfoViewController> self(this);
    QOVAIOManager::usbManagerShared()->getOrbrinConversationMode(
        serialNumber(),
        [self](const QOVAReplyObject &reply) {
            QOVA_LOG(INFO, UI, "Get Conversation Mode Success!");
            if (!self)
                return;
            auto *page = dynamic_cast<QOVALabFeatureViewInterface *>(self->pageForGetter(QStringLiteral("labFeatureView")));
            if (auto model = settingsReplyModel<ConversationModeModel>(reply); model && page)
                page->conversationModeStatus(model);
        },
        readFailure("Request Conversation Mode Status info Failure: ", "labFeatureView"));
}

// A failed mode change puts the page's switch back, says so, and asks the
// device again: a change that failed on the way back (the device took it)
// is shown as the device has it once the answer comes.
void QOVADeviceInfoViewController::setconversationMode(bool enable)
{
    QPointer<QOVADeviceInfoViewController> self(this);
    const auto ends = watched(
        [](const QString &) { QOVA_LOG(INFO, UI, "Set Conversation Mode Success!"); },
        [self, enable](const QString &reason) {
            QOVA_LOG(ERROR, UI, "Set Conversation Mode Status info Failure: %s", qUtf8Printable(reason));
            if (!self)
                return;
            if (auto *page = dynamic_cast<QOVALabFeatureViewInterface *>(
                    self->pageForGetter(QStringLiteral("labFeatureView"))))
                page->setconversationModeFailed(enable);
            settingsToast(false, "NOTIFICATION_TIP_SAVE_FAILED");
            // The failure is said; the read that follows adds no second toast.
            self->m_readFailureSaid.insert(QStringLiteral("labFeatureView"));
            self->requestConversationModeInformation();
        });
    QOVAIOManager::usbManagerShared()->setOrbrinConversationMode(enable, serialNumber(), ends.saved, ends.failed);
}

void QOVADeviceInfoViewController::requestLectureModeInformation()
{
    QPointer<QOVADeviceInfoViewController> self(this);
    QOVAIOManager::usbManagerShared()->getOrbrinLectureMode(
        serialNumber(),
        [self](const QOVAReplyObject &reply) {
            QOVA_LOG(INFO, UI, "Get Lecture Mode Success!");
            if (!self)
                return;
            auto *page = dynamic_cast<QOVALabFeatureViewInterface *>(self->pageForGetter(QStringLiteral("labFeatureView")));
            if (auto model = settingsReplyModel<LectureModeModel>(reply); model && page)
                page->lectureModeStatus(model);
        },
        readFailure("Request Lecture Mode Status info Failure: ", "labFeatureView"));
}

void QOVADeviceInfoViewController::setLectureMode(bool enable)
{
    QPointer<QOVADeviceInfoViewController> self(this);
    const auto ends = watched(
        [](const QString &) { QOVA_LOG(INFO, UI, "Set Lecture Mode Success!"); },
        [self, enable](const QString &reason) {
            QOVA_LOG(ERROR, UI, "Set Lecture Mode Status info Failure: %s", qUtf8Printable(reason));
            if (!self)
                return;
            if (auto *page = dynamic_cast<QOVALabFeatureViewInterface *>(
                    self->pageForGetter(QStringLiteral("labFeatureView"))))
                page->setLectureModeFailed(enable);
            settingsToast(false, "NOTIFICATION_TIP_SAVE_FAILED");
            // The failure is said; the read that follows adds no second toast.
            self->m_readFailureSaid.insert(QStringLiteral("labFeatureView"));
            self->requestLectureModeInformation();
        });
    QOVAIOManager::usbManagerShared()->setOrbrinLectureMode(enable, serialNumber(), ends.saved, ends.failed);
}

// -------------------------------------------------------------- log files

void QOVADeviceInfoViewController::logView(QOVALogViewInterface *view, const QString &downloadLogToPath)
{
    QPointer<QOVADeviceInfoViewController> self(this);
    const QString path = downloadLogToPath;
    QOVAIOManager::usbManagerShared()->getDeviceLog(
        serialNumber(),
        [self, path](const QOVAReplyObject &reply) {
            QOVA_LOG(INFO, UI, "Get log Success!");
            if (self)
                self->stopLogDownloading();
            if (settingsWriteFile(path, settingsReplyBytes(reply))) {
                settingsToast(true, "NOTIFICATION_COLLECT_LOG_SUCCESSED");
                QOVA_LOG(INFO, UI, "Write log Success!");
            }
        },
        [self](const QString &reason) {
            QOVA_LOG(ERROR, UI, "Get log Failure, reason is %s", qUtf8Printable(reason));
            if (self)
                self->stopLogDownloading();
            settingsToast(false, "NOTIFICATION_COLLECT_LOG_ERROR");
        });
    (void)view;
}

void QOVADeviceInfoViewController::stopLogDownloading()
{
    if (auto *page = dynamic_cast<QOVALogViewInterface *>(builtPage(QStringLiteral("logView"))))
        page->stopDownloadingAnimation();
}

void QOVADeviceInfoViewController::downloadCoredumpLogToPath(const QString &path)
{
    QPointer<QOVADeviceInfoViewController> self(this);
    QOVAIOManager::usbManagerShared()->getDeviceCoredumpLog(
        serialNumber(),
        [self, path](const QOVAReplyObject &reply) {
            if (self)
                self->stopLogDownloading();
            QOVA_LOG(INFO, UI, "Get coredump log Success!");
            const QByteArray bytes = settingsReplyBytes(reply);
            if (bytes.isEmpty()) {
                QOVA_LOG(INFO, UI, "There is no core dump logs!");
                settingsToast(false, "NOTIFICATION_COLLECT_LOG_WARNING");
            } else if (settingsWriteFile(path, bytes)) {
                settingsToast(true, "NOTIFICATION_COLLECT_LOG_SUCCESSED");
                QOVA_LOG(INFO, UI, "Write coredump log Success!");
            } else {
                QOVA_LOG(WARNING, UI, "Get coredump log Failure!");
            }
        },
        [self](const QString &reason) {
            if (self)
                self->stopLogDownloading();
            QOVA_LOG(ERROR, UI, "Get coredump log Failure, reason is %s", qUtf8Printable(reason));
            settingsToast(false, "NOTIFICATION_COLLECT_LOG_ERROR");
        });
}

// ------------------------------------------------------------- audio test

QOVAAudioDiagnosticsViewInterface *QOVADeviceInfoViewController::audioDiagnosticsPage()
{
    return dynamic_cast<QOVAAudioDiagnosticsViewInterface *>(builtPage(QStringLiteral("audioDiagnosticsView")));
}

void QOVADeviceInfoViewController::audioDiagnosticRecord(bool start)
{
    QOVA_LOG(INFO, UI, "QOVADeviceInfoViewController::AudioDiagnosticRecord:%d", start ? 1 : 0);
    QPointer<QOVADeviceInfoViewController> self(this);
    QOVAIOManager::usbManagerShared()->requestOrbrinAudioDiagnosticRecord(
        serialNumber(), start,
        [self, start] {
            QOVA_LOG(INFO, UI, "Audio Record Finish! isStart:%d", start ? 1 : 0);
            if (auto *page = self ? self->audioDiagnosticsPage() : nullptr)
                page->showSaveFileWindow();
        },
        [self](const QOVAReplyObject &reply) {
            QOVA_LOG(INFO, UI, "Audio Record File is Ready!");
            if (auto *page = self ? self->audioDiagnosticsPage() : nullptr)
                page->saveAudioFile(settingsReplyBytes(reply));
        },
        [self](const QString &reason) {
            QOVA_LOG(ERROR, UI, "Audio Diagnostic Failure, reason is %s", qUtf8Printable(reason));
            if (auto *page = self ? self->audioDiagnosticsPage() : nullptr)
                page->closeAllWindows();
            settingsToast(false, "NOTIFICATION_GET_DIAGNOSTICS_FILE");
        });
}

void QOVADeviceInfoViewController::cancelAudioDiagnostic()
{
    QOVA_LOG(INFO, UI, "QOVADeviceInfoViewController::cancelAudioDiagnostic");
    QPointer<QOVADeviceInfoViewController> self(this);
    QOVAIOManager::usbManagerShared()->cancelOrbrinUSBRequset(
        serialNumber(),
        [self](const QOVAReplyObject &reply) {
            QOVA_LOG(INFO, UI, "Cancel Audio Diagnostic Successfully.");
            if (auto model = settingsReplyModel<CancelModel>(reply); model && self)
                self->printLogForJsonModel(*model);
        },
        [](const QString &reason) {
            QOVA_LOG(ERROR, UI, "Cancel Audio Diagnostic Failure, reason is %s", qUtf8Printable(reason));
        });
}

// --------------------------------------------------------- configuration

void QOVADeviceInfoViewController::getConfigFile(QOVADisplayBaseView *view, const QString &downloadFilepath)
{
    (void)view;
    const QString path = downloadFilepath;
    QOVAIOManager::usbManagerShared()->getDeviceConfigFile(
        serialNumber(),
        [path](const QOVAReplyObject &reply) {
            if (settingsWriteFile(path, settingsReplyBytes(reply)))
                QOVA_LOG(INFO, UI, "Export config file successfully");
            else
                QOVA_LOG(INFO, UI, "Export config file failed, reason is failed to write file to local.");
        },
        [](const QString &reason) {
            QOVA_LOG(ERROR, UI, "Export config file failure, reason is %s", qUtf8Printable(reason));
            settingsToast(false, "NOTIFICATION_EXPORT_CONFIG_ERROR");
        });
}

void QOVADeviceInfoViewController::importConfigFileFromPC(QOVADisplayBaseView *view, const QString &filePath)
{
    (void)view;
    // Only a readable file has something to send: anything else (a folder,
    // a file gone or unreadable) is refused here, before any request.
    const QFileInfo source(filePath);
    if (!source.isFile() || !source.isReadable()) {
        QOVA_LOG(ERROR, UI, "Import config file failure, reason is %s is not a readable file",
                 qUtf8Printable(filePath));
        settingsToast(false, "NOTIFICATION_IMPORT_CONFIG_ERROR");
        return;
    }
    QPointer<QOVADeviceInfoViewController> self(this);
    // A device that leaves with the file is told as a change that may not
    // have been saved.
    const auto ends = watched(
        [self](const QString &) {
            settingsToast(true, "NOTIFICATION_IMPORT_CONFIG_SUCCESSED");
            if (self)
                self->getDeviceInformation(nullptr);
        },
        [](const QString &reason) {
            QOVA_LOG(ERROR, UI, "Import config file failure, reason is %s", qUtf8Printable(reason));
            // The device's own reason (a file of another family, no setting
            // it knows) is said with the failure; any other failure is not
            // the device's word and is only logged.
            const QString said = reason.simplified();
            if (requestRefusedByDevice(reason) && !said.isEmpty()) {
                QOVANotificationWindow::showNew(false,
                                                qtTrId("NOTIFICATION_IMPORT_CONFIG_REFUSED")
                                                    .arg(said.size() > kDeviceReasonChars
                                                             ? said.left(kDeviceReasonChars - 1) + QChar(0x2026)
                                                             : said));
                return;
            }
            settingsToast(false, "NOTIFICATION_IMPORT_CONFIG_ERROR");
        });
    QOVAIOManager::usbManagerShared()->setUSBDeviceConfigFile(serialNumber(), filePath, ends.saved, ends.failed);
}

// ------------------------------------------------------------ audio page


bool QOVADeviceInfoViewController::audioBeamForm() const
{
    return QOVADeviceInfoSingleton::sharedDevice()->currentDeviceVersion() == QLatin1String("1.0");
}
