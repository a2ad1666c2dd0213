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

void QOVADeviceInfoViewController::pageReadFailureSaid(QOVADisplayBaseView *page)
{
    m_readFailureSaid.insert(getterOf(page));
}

void QOVADeviceInfoViewController::pageDeviceSettingsChanged()
{
    getDeviceInformation(nullptr);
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

// ----------------------------------------------------------- factory reset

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

// ------------------------------------------------------------ audio page


bool QOVADeviceInfoViewController::audioBeamForm() const
{
    return QOVADeviceInfoSingleton::sharedDevice()->currentDeviceVersion() == QLatin1String("1.0");
}
