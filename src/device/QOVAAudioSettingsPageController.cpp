#include "QOVAAudioSettingsPageController.h"

#include "QOVADeviceInfoViewController.h"

#include "QOVAIOManager.h"
#include "QOVANotificationWindow.h"
#include "log/log.h"
#include "models/AudioSettingModel.h"
#include "models/AudioSettingOrbrinModel.h"
#include "settings/QOVAAudioSettingsView.h"

#include <QPointer>

namespace {

// The fields of the audio record as the page keeps them.
template <typename Model>
QJsonObject audioRecordFields(const Model &m)
{
    return QJsonObject{{QStringLiteral("noise_blocker"), m.noise_blocker},
                       {QStringLiteral("acoustic_beam"), m.acoustic_beam},
                       {QStringLiteral("stereo"), m.stereo},
                       {QStringLiteral("bass"), m.bass}};
}

template <typename Model>
QOVACompletionBlock audioRecordOf(const QOVASettingsPageController::RecordBlock &done, const QOVAFailureBlock &failed)
{
    return [done, failed](const QOVAReplyObject &reply) {
        const auto model = QOVADevicePageController::replyModel<Model>(reply);
        if (!model) {
            failed(QStringLiteral("the reply holds no settings"));
            return;
        }
        done(audioRecordFields(*model));
    };
}

// The audio record as read for the page: logged, and shown on the page
// while its controller is there; a reply without it is a failed read.
template <typename Model, typename Show>
QOVACompletionBlock audioShown(const QPointer<QOVAAudioSettingsPageController> &self, const QOVAFailureBlock &failed,
                               Show show)
{
    return [self, failed, show](const QOVAReplyObject &reply) {
        const auto model = QOVADevicePageController::replyModel<Model>(reply);
        if (!model) {
            failed(QStringLiteral("the reply holds no audio settings"));
            return;
        }
        QOVA_LOG(INFO, UI, "Succeed to get audio settings.");
        if (!self)
            return;
        QOVADevicePageController::logModel(*model);
        if (auto *page = qobject_cast<QOVAAudioSettingsView *>(self->page()))
            show(page, *model);
    };
}

} // namespace

QOVAAudioSettingsPageController::QOVAAudioSettingsPageController(QOVADeviceInfoViewController *device,
                                                                 QOVAAudioSettingsView *page, bool beamForm)
    : QOVADevicePageController(device, page, page), m_beamForm(beamForm)
{
}

QOVAAudioSettingsView *QOVAAudioSettingsPageController::audioPage() const
{
    return qobject_cast<QOVAAudioSettingsView *>(page());
}

void QOVAAudioSettingsPageController::fetchRecord(const QOVAActionTicket &ticket, int, const RecordBlock &done,
                                  const QOVAFailureBlock &failed)
{
    if (m_beamForm)
        QOVAIOManager::usbManagerShared()->getUSBAudioSetting(ticket, serialNumber(),
                                                              audioRecordOf<AudioSettingModel>(done, failed), failed);
    else
        QOVAIOManager::usbManagerShared()->getUSBAudioOrbrinSetting(ticket,
            serialNumber(), audioRecordOf<AudioSettingOrbrinModel>(done, failed), failed);
}

void QOVAAudioSettingsPageController::readAgain(int)
{
    getAudioSettingsStatus();
}

void QOVAAudioSettingsPageController::getAudioSettingsStatus()
{
    readStarted();
    QPointer<QOVAAudioSettingsPageController> self(this);
    const QOVAFailureBlock failed = readFailure("Get audio settings Failure, reason is ");
    if (m_beamForm)
        QOVAIOManager::usbManagerShared()->getUSBAudioSetting(showing(),
            serialNumber(),
            audioShown<AudioSettingModel>(self, failed,
                                          [](QOVAAudioSettingsView *page, const AudioSettingModel &m) {
                                              page->updateNoiseBlockerSwitch(m.noise_blocker, m.acoustic_beam,
                                                                             m.stereo, m.bass);
                                          }),
            failed);
    else
        QOVAIOManager::usbManagerShared()->getUSBAudioOrbrinSetting(showing(),
            serialNumber(),
            audioShown<AudioSettingOrbrinModel>(self, failed,
                                                [](QOVAAudioSettingsView *page, const AudioSettingOrbrinModel &m) {
                                                    page->updateOrbrinNoiseBlockerSwitch(
                                                        m.noise_blocker, m.acoustic_beam, m.stereo, m.bass);
                                                }),
            failed);
}

// A change of one audio value: a fresh read of the audio record, with that
// value changed, goes to the device whole, in the form of the firmware.
void QOVAAudioSettingsPageController::writeAudioRecord(const char *key, const QJsonValue &value,
                                                       const char *successLog, const char *failureLog)
{
    const QString serial = serialNumber();
    const bool beamForm = m_beamForm;
    WriteHooks hooks;
    hooks.failureLog = QLatin1String(failureLog);
    hooks.saved = [successLog](const QJsonObject &) { QOVA_LOG(INFO, UI, "%s", successLog); };
    writeFresh(
        0, QJsonObject{{QLatin1String(key), value}},
        [serial, beamForm](const QOVAActionTicket &ticket, const QJsonObject &sent, const QOVASuccessBlock &saved,
            const QOVAFailureBlock &failed) {
            const QJsonValue beam = sent.value(QStringLiteral("acoustic_beam"));
            const bool noiseBlocker = sent.value(QStringLiteral("noise_blocker")).toBool();
            const bool stereo = sent.value(QStringLiteral("stereo")).toBool();
            const bool bass = sent.value(QStringLiteral("bass")).toBool();
            if (beamForm)
                QOVAIOManager::usbManagerShared()->setUSBAudioSetting(ticket,
                    serial, noiseBlocker,
                    beam.isString() ? beam.toString() == QLatin1String("true") : beam.toBool(), stereo, bass, saved,
                    failed);
            else
                QOVAIOManager::usbManagerShared()->setUSBAudioOrbrinSetting(ticket,
                    serial, noiseBlocker, beam.isString() ? beam.toString() : QString(beam.toBool() ? "true" : "false"),
                    stereo, bass, saved, failed);
        },
        hooks);
}

void QOVAAudioSettingsPageController::setNoiseBlockerEnable(bool enable)
{
    writeAudioRecord("noise_blocker", enable, "Succeed to set Noise Blocker.", "Set Noise Blocker Failure");
}

void QOVAAudioSettingsPageController::setAcousticBeamEnable(bool enable)
{
    writeAudioRecord("acoustic_beam", enable, "Succeed to set Acoustic Beam.", "Set Acoustic Beam Failure");
}

void QOVAAudioSettingsPageController::setOrbrinTarnwallFrom(const QString &from, const QString &to)
{
    (void)from;
    writeAudioRecord("acoustic_beam", to, "Succeed to set Tarnwall.", "Set Tarnwall Failure");
}

void QOVAAudioSettingsPageController::setStereoEnable(bool enable)
{
    writeAudioRecord("stereo", enable, "Succeed to set Stereo.", "Set Stereo Failure");
}

void QOVAAudioSettingsPageController::setBassEnable(bool enable)
{
    writeAudioRecord("bass", enable, "Succeed to set Bass.", "Set Bass Booat Failure");
}

void QOVAAudioSettingsPageController::resetBassEnable(bool enable)
{
    writeAudioRecord("bass", enable, "Succeed to reset Bass.", "Reset Bass Booat Failure");
}

void QOVAAudioSettingsPageController::restartDevice()
{
    QPointer<QOVAAudioSettingsPageController> self(this);
    sendRestart([self](const QString &) {
        if (auto *page = self ? self->audioPage() : nullptr)
            page->cancelChange();
    });
}
