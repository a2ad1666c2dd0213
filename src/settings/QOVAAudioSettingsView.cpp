/*
 * Builds the audio settings page row by row and keeps it in step with the device's record. Each
 * switch row has a title, a switch and an on/off status; on firmware other than "1.0" the beam row
 * gives way to a width pop-up and a picture. Both update calls turn the device's values into one
 * JSON record with the same keys; showRecord reads it back into the controls, taking the beam
 * field as a bool or a string, and showUnread blanks them. User actions update their row and pass
 * the new value to the delegate, except the hidden conferencing stereo row, which goes to the
 * shell.
 */
#include "QOVAAudioSettingsView.h"

#include "QOVARestartWindow.h"
#include "QOVASettingsStyle.h"

#include "ITSwitch.h"
#include "QOVAFont.h"
#include "QOVAImageView.h"
#include "QOVALabel.h"
#include "QOVAPopUpButton.h"
#include "QOVAShell.h"
#include "QOVADeviceModel.h"
#include "log/log.h"

#include <QJsonObject>

using namespace settingsstyle;

namespace {

// The beam-width choices: pop-up item, device value, picture.
struct FenceChoice {
    const char *key;
    const char *value;
    const char *image;
};
// The order here is the pop-up's item order. Values are in the device's form: "false" for off,
// otherwise a width written as a number.
constexpr FenceChoice kFenceChoices[] = {
    {"STRING_OFF", "false", "Acoustic-off"},
    {"STRING_WIDE", "120", "Acoustic-wide"},
    {"STRING_MEDIUM", "90", "Acoustic-medium"},
    {"STRING_NARROW", "60", "Acoustic-narrow"},
};

constexpr int kAudioRowHeight = 36;

} // namespace

QOVAAudioSettingsView::QOVAAudioSettingsView(QWidget *parent)
    : QOVADisplayBaseView(parent)
{
    detailViewName()->setStringValue(qtTrId("STRING_AUDIO_SETTINGS"));
    setupAudioSettingsUI();
    // Starts as off; showRecord replaces it with the device's value.
    m_lastFence = QStringLiteral("false");
}

QOVAAudioSettingsView::Row QOVAAudioSettingsView::makeRow(const QString &title, int top,
                                                          void (QOVAAudioSettingsView::*action)())
{
    Row row;
    row.name = rowLabel(this, title, QStringLiteral("2e2e2e"));
    row.name->setGeometry(36, top, 150, kAudioRowHeight);
    row.sw = rowSwitch(this);
    centreOn(row.sw, row.name, 200, 38, 18);
    // The row's action is a member function pointer, so one builder serves every switch row.
    connect(row.sw, &ITSwitch::triggered, this, [this, action] { (this->*action)(); });
    // Empty until the device's value is read.
    row.status = rowLabel(this, QString());
    centreLabelOn(row.status, row.name, row.sw->geometry().right() + 1 + 8);
    return row;
}

void QOVAAudioSettingsView::setupAudioSettingsUI()
{
    // Only firmware "1.0" gets the on/off beam switch; any other version string gets the width
    // pop-up.
    m_beamForm = QOVADeviceInfoSingleton::sharedDevice()->currentDeviceVersion() == QLatin1String("1.0");
    const QString quelvar = qtTrId("STRING_QUELVAR");
    int top = underSplitLine(this, 16);
    // When the translation gives back nothing or its own id, a fixed title is used.
    Row noise = makeRow(quelvar.isEmpty() || quelvar == QLatin1String("STRING_QUELVAR") ? QStringLiteral("Quelvar: ")
                                                                                      : quelvar,
                        top, &QOVAAudioSettingsView::clickNoiseBlockerEnable);
    m_noiseBlockerNameLabel = noise.name;
    m_noiseBlockerSwitch = noise.sw;
    m_noiseBlockerStatusLabel = noise.status;
    top += kAudioRowHeight;
    // Rows are stacked 36 apart, so rows after an absent beam row move up: bass sits at top+108 on
    // "1.0", otherwise at top+72.
    if (m_beamForm) {
        Row beam = makeRow(qtTrId("STRING_TARNWALL"), top, &QOVAAudioSettingsView::clickAcousticBeamEnable);
        m_acousticBeamNameLabel = beam.name;
        m_acousticBeamSwitch = beam.sw;
        m_acousticBeamStatusLabel = beam.status;
        top += kAudioRowHeight;
    }
    Row stereo = makeRow(qtTrId("STRING_STEREO"), top, &QOVAAudioSettingsView::clickStereoEnable);
    m_stereoNameLabel = stereo.name;
    m_stereoSwitch = stereo.sw;
    m_stereoStatusLabel = stereo.status;
    top += kAudioRowHeight;
    Row bass = makeRow(qtTrId("STRING_BASS"), top, &QOVAAudioSettingsView::clickBassEnable);
    m_bassNameLabel = bass.name;
    m_bassSwitch = bass.sw;
    m_bassStatusLabel = bass.status;
    // The conferencing client's stereo row sits where the bass row is and
    // is never shown.
    Row sfb = makeRow(qtTrId("STRING_STEREO_SFB"), top, &QOVAAudioSettingsView::clickStereoSFBEnable);
    m_stereoSFBNameLabel = sfb.name;
    m_stereoSFBSwitch = sfb.sw;
    m_stereoSFBStatusLabel = sfb.status;
    sfb.name->hide();
    sfb.sw->hide();
    sfb.status->hide();
    top += kAudioRowHeight;
    if (!m_beamForm) {
        m_fenceLabel = rowLabel(this, qtTrId("STRING_TARNWALL"), QStringLiteral("2e2e2e"));
        m_fenceLabel->setGeometry(36, top, 150, kAudioRowHeight);
        m_fenceButton = new QOVAPopUpButton(this);
        QStringList titles;
        for (const FenceChoice &choice : kFenceChoices)
            titles << qtTrId(choice.key);
        m_fenceButton->addItemsWithTitles(titles);
        m_fenceButton->setFontWithString(QStringLiteral("2e2e2e"), 1, 13, QOVAFontRegular);
        centreOn(m_fenceButton, m_fenceLabel, 199, 200, 24);
        connect(m_fenceButton, &QOVAPopUpButton::chosen, this, [this] { selectFence(); });
        // Nothing is shown as the device's width before it is read.
        m_fenceButton->setCurrentIndex(-1);
        m_fenceButton->show();
        m_fenceImageView = new QOVAImageView(this);
        m_fenceImageView->setImageScaling(QOVAImageView::ScaleAxesIndependently);
        m_fenceImageView->setImageName(QStringLiteral("Acoustic-off"));
        m_fenceImageView->setGeometry(200, m_fenceButton->geometry().bottom() + 1 + 26, 184, 120);
        // The picture stays hidden until a known width is shown or chosen.
        m_fenceImageView->hide();
    }
    // Controls absent on this firmware are passed as null: the beam switch without "1.0", the
    // pop-up with it.
    holdUntilRead({m_noiseBlockerSwitch, m_acousticBeamSwitch, m_stereoSwitch, m_bassSwitch, m_fenceButton});
}

void QOVAAudioSettingsView::setRow(ITSwitch *sw, QOVALabel *status, bool on)
{
    // The beam switch is null on firmware other than "1.0", so that row is skipped there.
    if (!sw)
        return;
    sw->setChecked(on);
    showSwitchState(sw, status);
}

void QOVAAudioSettingsView::showSwitchState(ITSwitch *sw, QOVALabel *status)
{
    // Recentred each time, since the status text changes with the switch.
    status->setStringValue(onOff(sw->checked()));
    centreLabelOn(status, sw, sw->geometry().right() + 1 + 8);
}

void QOVAAudioSettingsView::handleDisplayViewEvent()
{
    // Asks for the device's values; they come back through one of the two update calls.
    if (QOVAAudioSettingsDelegate *d = m_delegate.get())
        d->getAudioSettingsStatus();
}

void QOVAAudioSettingsView::updateNoiseBlockerSwitch(bool noiseBlocker, bool acousticBeam, bool stereo, bool bass)
{
    // Same keys as the other update, so showRecord reads either form; here acoustic_beam is a
    // bool.
    confirmRecord(QJsonObject{{QStringLiteral("noise_blocker"), noiseBlocker},
                              {QStringLiteral("acoustic_beam"), acousticBeam},
                              {QStringLiteral("stereo"), stereo},
                              {QStringLiteral("bass"), bass}});
}

void QOVAAudioSettingsView::updateOrbrinNoiseBlockerSwitch(bool noiseBlocker, const QString &tarnwall, bool stereo,
                                                           bool bass)
{
    // Here acoustic_beam carries the width string, for example "90".
    confirmRecord(QJsonObject{{QStringLiteral("noise_blocker"), noiseBlocker},
                              {QStringLiteral("acoustic_beam"), tarnwall},
                              {QStringLiteral("stereo"), stereo},
                              {QStringLiteral("bass"), bass}});
}

void QOVAAudioSettingsView::showRecord(int)
{
    const QJsonObject fields = record();
    const QJsonValue beam = fields.value(QStringLiteral("acoustic_beam"));
    setRow(m_noiseBlockerSwitch, m_noiseBlockerStatusLabel, fields.value(QStringLiteral("noise_blocker")).toBool());
    // On for a bool true or the string "true"; a width string such as "90" leaves the switch off.
    setRow(m_acousticBeamSwitch, m_acousticBeamStatusLabel, beam.toBool() || beam.toString() == QLatin1String("true"));
    // The beam becomes one device-form string: a bool gives "true" or "false", and "true" then
    // maps to Wide, "120". So a "1.0" record with the beam on stores "120" as the last width.
    QString value = beam.isString() ? beam.toString() : QString(beam.toBool() ? "true" : "false");
    if (value == QLatin1String("true"))
        value = QStringLiteral("120");
    if (m_fenceButton) {
        // A width the pop-up does not list shows no item: it stays the
        // device's and is written back as it is.
        int shown = -1;
        for (const FenceChoice &choice : kFenceChoices) {
            if (value == QLatin1String(choice.value)) {
                shown = m_fenceButton->findText(qtTrId(choice.key));
                m_fenceImageView->setImageName(QLatin1String(choice.image));
                break;
            }
        }
        // No picture for a width the page cannot name.
        m_fenceImageView->setVisible(shown >= 0);
        m_fenceButton->setCurrentIndex(shown);
        m_fenceButton->setFontWithString(QStringLiteral("2e2e2e"), 1, 13, QOVAFontRegular);
    }
    m_lastFence = value;
    setRow(m_stereoSwitch, m_stereoStatusLabel, fields.value(QStringLiteral("stereo")).toBool());
    setRow(m_bassSwitch, m_bassStatusLabel, fields.value(QStringLiteral("bass")).toBool());
}

// Returns every control to its empty look: switches show no value, statuses go blank, the pop-up
// has no item and the picture is hidden. The hidden conferencing stereo row is left as it is.
void QOVAAudioSettingsView::showUnread(int)
{
    for (ITSwitch *sw : {m_noiseBlockerSwitch.data(), m_acousticBeamSwitch.data(), m_stereoSwitch.data(),
                         m_bassSwitch.data()}) {
        if (sw)
            sw->showNoValue();
    }
    for (QOVALabel *status : {m_noiseBlockerStatusLabel.data(), m_acousticBeamStatusLabel.data(),
                              m_stereoStatusLabel.data(), m_bassStatusLabel.data()}) {
        if (status)
            status->setStringValue(QString());
    }
    if (m_fenceButton)
        m_fenceButton->setCurrentIndex(-1);
    if (m_fenceImageView)
        m_fenceImageView->hide();
}

void QOVAAudioSettingsView::clickNoiseBlockerEnable()
{
    QOVA_LOG(INFO, UI, "clickNoiseBlockerEnable!");
    // The status follows the already flipped switch before the delegate is told; with no delegate
    // only the page changes.
    showSwitchState(m_noiseBlockerSwitch, m_noiseBlockerStatusLabel);
    if (QOVAAudioSettingsDelegate *d = m_delegate.get())
        d->setNoiseBlockerEnable(m_noiseBlockerSwitch->checked());
}

void QOVAAudioSettingsView::clickAcousticBeamEnable()
{
    QOVA_LOG(INFO, UI, "clickAcousticBeamEnable!");
    showSwitchState(m_acousticBeamSwitch, m_acousticBeamStatusLabel);
    if (QOVAAudioSettingsDelegate *d = m_delegate.get())
        d->setAcousticBeamEnable(m_acousticBeamSwitch->checked());
}

void QOVAAudioSettingsView::clickStereoEnable()
{
    QOVA_LOG(INFO, UI, "clickStereoEnable!");
    showSwitchState(m_stereoSwitch, m_stereoStatusLabel);
    if (QOVAAudioSettingsDelegate *d = m_delegate.get())
        d->setStereoEnable(m_stereoSwitch->checked());
}

void QOVAAudioSettingsView::clickBassEnable()
{
    QOVA_LOG(INFO, UI, "clickBassEnable!");
    showSwitchState(m_bassSwitch, m_bassStatusLabel);
    if (QOVAAudioSettingsDelegate *d = m_delegate.get())
        d->setBassEnable(m_bassSwitch->checked());
}

void QOVAAudioSettingsView::clickStereoSFBEnable()
{
    QOVA_LOG(INFO, UI, "clickStereoSFBEnable!");
    // Unlike the other rows this one goes to the shell, not the delegate; with no current shell
    // only its status changes.
    m_stereoSFBStatusLabel->setStringValue(onOff(m_stereoSFBSwitch->checked()));
    if (QOVAShell *shell = QOVAShell::current())
        shell->setConferencingStereo(m_stereoSFBSwitch->checked());
}

void QOVAAudioSettingsView::selectFence()
{
    // The choice is found by comparing the selected title with each translated title.
    const QString title = m_fenceButton->titleOfSelectedItem();
    // A title that matches nothing sends "false" and leaves the picture as it was.
    QString value = QStringLiteral("false");
    for (const FenceChoice &choice : kFenceChoices) {
        if (title == qtTrId(choice.key)) {
            value = QLatin1String(choice.value);
            m_fenceImageView->setImageName(QLatin1String(choice.image));
            m_fenceImageView->show();
            break;
        }
    }
    if (QOVAAudioSettingsDelegate *d = m_delegate.get())
        d->setOrbrinTarnwallFrom(m_lastFence, value);
    m_lastFence = value;
}

void QOVAAudioSettingsView::showRestartWindow()
{
    // An earlier prompt is scheduled for deletion before a new one is made, so m_restartWindow
    // holds at most one.
    if (m_restartWindow)
        m_restartWindow->deleteLater();
    m_restartWindow = new QOVARestartWindow(420, 186);
    m_restartWindow->setWindowDelegate(this);
    m_restartWindow->showWindow();
}

void QOVAAudioSettingsView::cancelChange()
{
    // The switch already shows the new state, so the value before the change is its opposite: a
    // switch now on means bass was off. The status and the delegate both get that earlier value.
    const bool previous = !m_bassSwitch->checked();
    m_bassStatusLabel->setStringValue(onOff(previous));
    if (QOVAAudioSettingsDelegate *d = m_delegate.get())
        d->resetBassEnable(previous);
    if (m_restartWindow)
        m_restartWindow->orderOut();
}

void QOVAAudioSettingsView::restartDevice()
{
    // The delegate restarts the device before the prompt is hidden; each step is skipped when its
    // object is gone.
    if (QOVAAudioSettingsDelegate *d = m_delegate.get())
        d->restartDevice();
    if (m_restartWindow)
        m_restartWindow->orderOut();
}
