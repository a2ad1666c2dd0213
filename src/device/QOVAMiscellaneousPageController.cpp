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
    // A flip still under way for the device (asked on an earlier showing)
    // holds its switch.
    if (page) {
        holdWhileUnderWay({page->compatibleModeSwitch()}, QOVAUserRequest::MiscellaneousSave);
        holdWhileUnderWay({page->intergratedMicrophonesSwitch()}, QOVAUserRequest::MicrophonesSave);
        holdWhileUnderWay({page->audioStereoSwitch()}, QOVAUserRequest::StereoSave);
    }
}

QOVAMiscellaneousView *QOVAMiscellaneousPageController::miscellaneousPage() const
{
    return qobject_cast<QOVAMiscellaneousView *>(page());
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

void QOVAMiscellaneousPageController::writeMiscellaneous(int read, int tag, QOVAUserRequest request,
                                                         const QJsonObject &change)
{
    QPointer<QOVAMiscellaneousView> page = miscellaneousPage();
    WriteHooks hooks;
    hooks.notSaved = [page, tag] {
        if (page)
            page->switchNotSaved(tag, false);
    };
    write(read, request, change, hooks);
}

void QOVAMiscellaneousPageController::setMiscellaneousStatus(bool powerInjector, bool compatibleMode)
{
    (void)powerInjector;
    QOVA_LOG(INFO, UI, "QOVAMiscellaneousPageController::setMiscellaneousStatus");
    writeMiscellaneous(QOVAMiscellaneousView::MiscellaneousRead, QOVAMiscellaneousView::CompatibleModeTag,
                       QOVAUserRequest::MiscellaneousSave,
                       QJsonObject{{QStringLiteral("compatible_mode"), compatibleMode}});
}

void QOVAMiscellaneousPageController::setIntegratedMicrophones(bool enable)
{
    QOVA_LOG(INFO, UI, "QOVAMiscellaneousPageController::setIntegratedMicrophones");
    writeMiscellaneous(QOVAMiscellaneousView::MiscellaneousRead, QOVAMiscellaneousView::MicrophonesTag,
                       QOVAUserRequest::MicrophonesSave, QJsonObject{{QStringLiteral("microphone_enable"), enable}});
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
    writeMiscellaneous(QOVAMiscellaneousView::StereoRead, QOVAMiscellaneousView::StereoTag,
                       QOVAUserRequest::StereoSave, QJsonObject{{QStringLiteral("stereo"), enable}});
}

void QOVAMiscellaneousPageController::sendDeviceRestart()
{
    sendRestart();
}
