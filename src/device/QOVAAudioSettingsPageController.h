#pragma once
// The controller of the Audio Settings page, and its delegate: noise
// blocker, acoustic beam (or the Tarnwall word), stereo and bass are one
// record, in the form of the firmware; a change of one value writes a read
// made just before with that value changed, whole.

#include "QOVADevicePageController.h"
#include "settings/QOVAAudioSettingsDelegate.h"

class QOVAAudioSettingsView;

class QOVAAudioSettingsPageController : public QOVADevicePageController, public QOVAAudioSettingsDelegate {
    Q_OBJECT
public:
    QOVAAudioSettingsPageController(QOVADeviceInfoViewController *device, QOVAAudioSettingsView *page,
                                    bool beamForm);
    bool beamForm() const { return m_beamForm; }

    // QOVAAudioSettingsDelegate
    void getAudioSettingsStatus() override;
    void setNoiseBlockerEnable(bool enable) override;
    void setAcousticBeamEnable(bool enable) override;
    void setOrbrinTarnwallFrom(const QString &from, const QString &to) override;
    void setStereoEnable(bool enable) override;
    void setBassEnable(bool enable) override;
    void resetBassEnable(bool enable) override;
    void restartDevice() override;

protected:
    void readAgain(int read) override;

private:
    QOVAAudioSettingsView *audioPage() const;
    void writeAudioRecord(const char *key, const QJsonValue &value, bool reset = false);

    bool m_beamForm = false;
};
