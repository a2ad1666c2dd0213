/*
 * Reads and writes the device's audio record in one of two firmware forms, chosen once at
 * construction by m_beamForm. The beam form reads an AudioSettingModel and shows it with
 * updateNoiseBlockerSwitch. The other form reads an AudioSettingOrbrinModel and shows it with
 * updateOrbrinNoiseBlockerSwitch. Each setter changes one key through writeAudioRecord, which
 * hands write() that key and value with the form and reset flags. Reads begin with readStarted and
 * report through one readFailure block; restart failures cancel the page's pending change.
 */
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

// The audio record as read for the page: logged, and shown on the page
// while its controller is there; a reply without it is a failed read.
template <typename Model, typename Show>
QOVACompletionBlock audioShown(const QPointer<QOVAAudioSettingsPageController> &self, const QOVAFailureBlock &failed,
                               Show show)
{
    // The model is checked before the controller, so a reply without the record is still reported
    // through the captured failure block after the controller is gone.
    return [self, failed, show](const QOVAReplyObject &reply) {
        const auto model = QOVADevicePageController::replyModel<Model>(reply);
        if (!model) {
            failed(QOVAFailure::unreadable(QStringLiteral("the reply holds no audio settings")));
            return;
        }
        QOVA_LOG(INFO, UI, "Succeed to get audio settings.");
        // The read succeeded but there is no controller left to log or show it.
        if (!self)
            return;
        QOVADevicePageController::logModel(*model);
        // qobject_cast gives null when the page is not an audio settings view; the record is then
        // logged but not shown.
        if (auto *page = qobject_cast<QOVAAudioSettingsView *>(self->page()))
            show(page, *model);
    };
}

} // namespace

QOVAAudioSettingsPageController::QOVAAudioSettingsPageController(QOVADeviceInfoViewController *device,
                                                                 QOVAAudioSettingsView *page, bool beamForm)
    : QOVADevicePageController(device, page, page), m_beamForm(beamForm)
{
    // A change still under way for the device (asked on an earlier
    // showing) holds every control of the record.
    if (page)
        holdWhileUnderWay({page->noiseBlockerSwitch(), page->acousticBeamSwitch(), page->fenceButton(),
                           page->stereoSwitch(), page->bassSwitch()},
                          QOVAUserRequest::AudioSave);
}

QOVAAudioSettingsView *QOVAAudioSettingsPageController::audioPage() const
{
    return qobject_cast<QOVAAudioSettingsView *>(page());
}

void QOVAAudioSettingsPageController::readAgain(int)
{
    // The read number is ignored: this page has one read, numbered 0.
    getAudioSettingsStatus();
}

void QOVAAudioSettingsPageController::getAudioSettingsStatus()
{
    readStarted();
    QPointer<QOVAAudioSettingsPageController> self(this);
    // One block serves both the request's own failure and a reply that holds no record.
    const QOVAFailureBlock failed = readFailure("Get audio settings Failure, reason is ");
    // The form picks both the request and the model type; the two do not mix.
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
// ("reset": the bass put back as it was, logged so.)
void QOVAAudioSettingsPageController::writeAudioRecord(const char *key, const QJsonValue &value, bool reset)
{
    // Read 0 is this page's only read. The fourth argument is left empty, and the last object
    // carries the form and the reset flag. For example, setBassEnable(true) sends {"bass": true}
    // with {"beam": m_beamForm, "reset": false}.
    write(0, QOVAUserRequest::AudioSave, QJsonObject{{QLatin1String(key), value}}, {},
          QJsonObject{{QStringLiteral("beam"), m_beamForm}, {QStringLiteral("reset"), reset}});
}

void QOVAAudioSettingsPageController::setNoiseBlockerEnable(bool enable)
{
    writeAudioRecord("noise_blocker", enable);
}

void QOVAAudioSettingsPageController::setAcousticBeamEnable(bool enable)
{
    writeAudioRecord("acoustic_beam", enable);
}

void QOVAAudioSettingsPageController::setOrbrinTarnwallFrom(const QString &from, const QString &to)
{
    (void)from;
    // The Tarnwall choice is written under the same key as the beam switch, but as the target
    // string; from is not used.
    writeAudioRecord("acoustic_beam", to);
}

void QOVAAudioSettingsPageController::setStereoEnable(bool enable)
{
    writeAudioRecord("stereo", enable);
}

void QOVAAudioSettingsPageController::setBassEnable(bool enable)
{
    writeAudioRecord("bass", enable);
}

void QOVAAudioSettingsPageController::resetBassEnable(bool enable)
{
    // Same write as setBassEnable, with reset set to true.
    writeAudioRecord("bass", enable, true);
}

void QOVAAudioSettingsPageController::restartDevice()
{
    QPointer<QOVAAudioSettingsPageController> self(this);
    // The failure reason is not looked at: any failed restart cancels the page's pending change,
    // and a restart that goes through leaves the page as it is.
    sendRestart([self](const QOVAFailure &) {
        if (auto *page = self ? self->audioPage() : nullptr)
            page->cancelChange();
    });
}
