#include "QOVAMiscellaneousPageController.h"

#include "QOVADeviceInfoViewController.h"

#include "QOVAIOManager.h"
#include "log/log.h"
#include "models/MiscellaneousModel.h"
#include "models/VaskoAudioSettingModel.h"
#include "settings/QOVAMiscellaneousView.h"

#include <QPointer>

QOVAMiscellaneousPageController::QOVAMiscellaneousPageController(QOVADeviceInfoViewController *device,
                                                                 QOVAMiscellaneousView *page)
    : QOVADevicePageController(device, page, page)
{
}

QOVAMiscellaneousView *QOVAMiscellaneousPageController::miscellaneousPage() const
{
    return qobject_cast<QOVAMiscellaneousView *>(page());
}

void QOVAMiscellaneousPageController::fetchRecord(const QOVAActionTicket &ticket, int read, const RecordBlock &done,
                                  const QOVAFailureBlock &failed)
{
    if (read == QOVAMiscellaneousView::StereoRead)
        QOVAIOManager::usbManagerShared()->getUSBDeviceAudioStereo(ticket,
            serialNumber(),
            [done, failed](const QOVAReplyObject &reply) {
                const auto model = replyModel<VaskoAudioSettingModel>(reply);
                if (!model) {
                    failed(QStringLiteral("the reply holds no settings"));
                    return;
                }
                done(QJsonObject{{QStringLiteral("stereo"), model->stereo}});
            },
            failed);
    else
        QOVAIOManager::usbManagerShared()->getUSBDeviceMiscellaneousStatus(ticket,
            serialNumber(), recordOf<MiscellaneousModel>(done, failed), failed);
}

void QOVAMiscellaneousPageController::readAgain(int read)
{
    if (read == QOVAMiscellaneousView::StereoRead)
        getAudioStereo();
    else
        getMiscellaneousInformation();
}

void QOVAMiscellaneousPageController::getMiscellaneousInformation()
{
    QOVA_LOG(INFO, UI, "QOVAMiscellaneousPageController::getMiscellaneousInformation");
    constexpr int read = QOVAMiscellaneousView::MiscellaneousRead;
    readStarted(read);
    const QOVAFailureBlock failed = readFailure("Get MiscellaneousInformation Failure, reason is ", read);
    QOVAIOManager::usbManagerShared()->getUSBDeviceMiscellaneousStatus(showing(),
        serialNumber(),
        shownOn<MiscellaneousModel, QOVAMiscellaneousView>(
            "Get MiscellaneousInformation Successfully.", failed,
            [](QOVAMiscellaneousView *page, const std::shared_ptr<const MiscellaneousModel> &model) {
                page->updateMiscellaneousView(model);
            }),
        failed);
}

void QOVAMiscellaneousPageController::writeMiscellaneous(int read, int tag, const QJsonObject &change,
                                                         const SendBlock &send, const char *what)
{
    QPointer<QOVAMiscellaneousView> page = miscellaneousPage();
    WriteHooks hooks;
    hooks.failureLog = QStringLiteral("Set %1 Failure").arg(QLatin1String(what));
    hooks.saved = [what](const QJsonObject &) { QOVA_LOG(INFO, UI, "Set %s Success", what); };
    hooks.notSaved = [page, tag] {
        if (page)
            page->switchNotSaved(tag, false);
    };
    if (read == QOVAMiscellaneousView::StereoRead)
        writeChange(read, change, send, hooks);
    else
        writeFresh(read, change, send, hooks);
}

void QOVAMiscellaneousPageController::setMiscellaneousStatus(bool powerInjector, bool compatibleMode)
{
    (void)powerInjector;
    QOVA_LOG(INFO, UI, "QOVAMiscellaneousPageController::setMiscellaneousStatus");
    const QString serial = serialNumber();
    writeMiscellaneous(
        QOVAMiscellaneousView::MiscellaneousRead, QOVAMiscellaneousView::CompatibleModeTag,
        QJsonObject{{QStringLiteral("compatible_mode"), compatibleMode}},
        [serial](const QOVAActionTicket &ticket, const QJsonObject &sent, const QOVASuccessBlock &saved,
            const QOVAFailureBlock &failed) {
            QOVAIOManager::usbManagerShared()->setUSBDeviceMiscellaneousStatus(ticket,
                serial, sent.value(QStringLiteral("power_injector")).toBool(),
                sent.value(QStringLiteral("compatible_mode")).toBool(), saved, failed);
        },
        "MiscellaneousStatus");
}

void QOVAMiscellaneousPageController::setIntegratedMicrophones(bool enable)
{
    QOVA_LOG(INFO, UI, "QOVAMiscellaneousPageController::setIntegratedMicrophones");
    const QString serial = serialNumber();
    writeMiscellaneous(
        QOVAMiscellaneousView::MiscellaneousRead, QOVAMiscellaneousView::MicrophonesTag,
        QJsonObject{{QStringLiteral("microphone_enable"), enable}},
        [serial, enable](const QOVAActionTicket &ticket, const QJsonObject &, const QOVASuccessBlock &saved,
            const QOVAFailureBlock &failed) {
            QOVAIOManager::usbManagerShared()->setUSBDeviceIntegratedMicrophones(ticket, serial, enable, saved, failed);
        },
        "setIntegratedMicrophones");
}

void QOVAMiscellaneousPageController::getAudioStereo()
{
    QOVA_LOG(INFO, UI, "QOVAMiscellaneousPageController::getAudioStereo");
    constexpr int read = QOVAMiscellaneousView::StereoRead;
    readStarted(read);
    QPointer<QOVAMiscellaneousPageController> self(this);
    QOVAIOManager::usbManagerShared()->getUSBDeviceAudioStereo(showing(),
        serialNumber(),
        [self](const QOVAReplyObject &reply) {
            auto model = replyModel<VaskoAudioSettingModel>(reply);
            if (!self)
                return;
            if (!model) {
                QOVA_LOG(ERROR, UI, "Get getAudioStereo Failuer, %s", "the reply holds no settings");
                self->readFailed(read);
                return;
            }
            if (auto *page = self->miscellaneousPage())
                page->updateAudoStereoView(model->stereo);
            logModel(*model);
            QOVA_LOG(INFO, UI, "Get getAudioStereo Successfully.");
        },
        readFailure("Get getAudioStereo Failuer, ", read));
}

void QOVAMiscellaneousPageController::setAudioStereo(bool enable)
{
    QOVA_LOG(INFO, UI, "QOVAMiscellaneousPageController::setAudioStereo");
    const QString serial = serialNumber();
    writeMiscellaneous(
        QOVAMiscellaneousView::StereoRead, QOVAMiscellaneousView::StereoTag, QJsonObject{{QStringLiteral("stereo"), enable}},
        [serial, enable](const QOVAActionTicket &ticket, const QJsonObject &, const QOVASuccessBlock &saved,
            const QOVAFailureBlock &failed) {
            QOVAIOManager::usbManagerShared()->setUSBDeviceAudioStereo(ticket, serial, enable, saved, failed);
        },
        "setAudioStereo");
}

void QOVAMiscellaneousPageController::sendDeviceRestart()
{
    sendRestart();
}
