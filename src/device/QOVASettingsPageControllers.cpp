#include "QOVASettingsPageControllers.h"

#include "QOVADeviceInfoViewController.h"
#include "QOVAIOManager.h"
#include "QOVALogRedaction.h"
#include "log/log.h"
#include "models/AudioSettingModel.h"
#include "models/AudioSettingOrbrinModel.h"
#include "models/MiscellaneousModel.h"
#include "models/ProvisionServerInfoModel.h"
#include "models/SimplePasswordModel.h"
#include "models/VaskoAudioSettingModel.h"
#include "settings/QOVAAudioSettingsView.h"
#include "settings/QOVAMiscellaneousView.h"
#include "settings/QOVAPasswordSettingsView.h"
#include "setup/QOVAProvisionServerView.h"

namespace {

QOVAIOManager *pageManager() { return QOVAIOManager::usbManagerShared(); }

// A read whose reply holds the model gives that model's fields (made by
// fields); any other reply is a failed read.
template <typename Model>
QOVACompletionBlock fieldsOf(const QOVASettingsPageController::RecordBlock &done, const QOVAFailureBlock &failed,
                             const std::function<QJsonObject(const Model &)> &fields)
{
    return [done, failed, fields](const QOVAReplyObject &reply) {
        const auto *model = std::get_if<QOVAModelRef>(&reply);
        const auto typed = model ? qova_model_cast<Model>(*model) : nullptr;
        if (!typed) {
            failed(QStringLiteral("the reply holds no settings"));
            return;
        }
        done(fields(*typed));
    };
}

template <typename Model>
QOVACompletionBlock wholeModel(const QOVASettingsPageController::RecordBlock &done, const QOVAFailureBlock &failed)
{
    return fieldsOf<Model>(done, failed, [](const Model &model) { return model.toJSONObject(); });
}

} // namespace

QOVADevicePageController::QOVADevicePageController(QOVADeviceInfoViewController *device, QOVADisplayBaseView *page,
                                                   QOVAReadGate *gate)
    : QOVASettingsPageController(device, device, page, gate, page), m_device(device)
{
}

QJsonObject QOVADevicePageController::changeFrom(const QJsonObject &record, const QJsonObject &proposed)
{
    QJsonObject change;
    for (auto it = proposed.begin(); it != proposed.end(); ++it) {
        if (record.value(it.key()) != it.value())
            change.insert(it.key(), it.value());
    }
    return change;
}

void QOVADevicePageController::logModel(const QOVAJSONModel &model)
{
    // Secrets a reply may carry (passwords, credentials in addresses) never
    // reach the log.
    QOVA_LOG(INFO, UI, "%s : %s", qUtf8Printable(model.className()),
             redactedJsonText(model.toJSONObject()).constData());
}

QOVAFailureBlock QOVADevicePageController::readFailure(const char *logPrefix, int read)
{
    QPointer<QOVADevicePageController> self(this);
    return [self, logPrefix, read](const QString &reason) {
        QOVA_LOG(ERROR, UI, "%s%s", logPrefix, qUtf8Printable(reason));
        if (self)
            self->readFailed(read);
    };
}

// -------------------------------------------------------------------- audio

QOVAAudioPageController::QOVAAudioPageController(QOVADeviceInfoViewController *device, QOVAAudioSettingsView *page,
                                                 bool beamForm)
    : QOVADevicePageController(device, page, page), m_beamForm(beamForm)
{
}

void QOVAAudioPageController::fetchRecord(int, const RecordBlock &done, const QOVAFailureBlock &failed)
{
    // The fields as the page keeps them (QOVAAudioSettingsView).
    if (m_beamForm) {
        pageManager()->getUSBAudioSetting(
            serialNumber(),
            fieldsOf<AudioSettingModel>(done, failed,
                                        [](const AudioSettingModel &m) {
                                            return QJsonObject{{QStringLiteral("noise_blocker"), m.noise_blocker},
                                                               {QStringLiteral("acoustic_beam"), m.acoustic_beam},
                                                               {QStringLiteral("stereo"), m.stereo},
                                                               {QStringLiteral("bass"), m.bass}};
                                        }),
            failed);
    } else {
        pageManager()->getUSBAudioOrbrinSetting(
            serialNumber(),
            fieldsOf<AudioSettingOrbrinModel>(done, failed,
                                              [](const AudioSettingOrbrinModel &m) {
                                                  return QJsonObject{
                                                      {QStringLiteral("noise_blocker"), m.noise_blocker},
                                                      {QStringLiteral("acoustic_beam"), m.acoustic_beam},
                                                      {QStringLiteral("stereo"), m.stereo},
                                                      {QStringLiteral("bass"), m.bass}};
                                              }),
            failed);
    }
}

void QOVAAudioPageController::readAgain(int)
{
    if (device())
        device()->getAudioSettingsStatus();
}

// ----------------------------------------------------------- miscellaneous

QOVAMiscellaneousPageController::QOVAMiscellaneousPageController(QOVADeviceInfoViewController *device,
                                                                 QOVAMiscellaneousView *page)
    : QOVADevicePageController(device, page, page)
{
}

void QOVAMiscellaneousPageController::fetchRecord(int read, const RecordBlock &done, const QOVAFailureBlock &failed)
{
    if (read == QOVAMiscellaneousView::StereoRead)
        pageManager()->getUSBDeviceAudioStereo(
            serialNumber(),
            fieldsOf<VaskoAudioSettingModel>(
                done, failed,
                [](const VaskoAudioSettingModel &m) { return QJsonObject{{QStringLiteral("stereo"), m.stereo}}; }),
            failed);
    else
        pageManager()->getUSBDeviceMiscellaneousStatus(serialNumber(), wholeModel<MiscellaneousModel>(done, failed),
                                                       failed);
}

void QOVAMiscellaneousPageController::readAgain(int read)
{
    if (!device())
        return;
    if (read == QOVAMiscellaneousView::StereoRead)
        device()->getAudioStereo();
    else
        device()->getMiscellaneousInformation();
}

// ------------------------------------------------------------ provisioning

QOVAProvisionPageController::QOVAProvisionPageController(QOVADeviceInfoViewController *device,
                                                         QOVAProvisionServerView *page)
    : QOVADevicePageController(device, page, page)
{
}

void QOVAProvisionPageController::fetchRecord(int, const RecordBlock &done, const QOVAFailureBlock &failed)
{
    pageManager()->getOrbrinProvisionServerInformation(
        serialNumber(),
        [done, failed](const QOVAReplyObject &reply) {
            const auto *model = std::get_if<QOVAModelRef>(&reply);
            const auto info = model ? qova_model_cast<ProvisionServerInfoModel>(*model) : nullptr;
            if (!info || !info->provision_server_info) {
                failed(QStringLiteral("the reply holds no settings"));
                return;
            }
            done(info->provision_server_info->toJSONObject());
        },
        failed);
}

void QOVAProvisionPageController::readAgain(int)
{
    if (device())
        device()->requestProvision();
}

// ---------------------------------------------------------------- password

QOVAPasswordPageController::QOVAPasswordPageController(QOVADeviceInfoViewController *device,
                                                       QOVAPasswordSettingsView *page)
    : QOVADevicePageController(device, page, page)
{
}

void QOVAPasswordPageController::fetchRecord(int, const RecordBlock &done, const QOVAFailureBlock &failed)
{
    pageManager()->getOrbrinSimplePasswordStatus(serialNumber(), wholeModel<SimplePasswordModel>(done, failed),
                                                 failed);
}

void QOVAPasswordPageController::readAgain(int)
{
    if (device())
        device()->requestSimplePassWordStatus();
}
