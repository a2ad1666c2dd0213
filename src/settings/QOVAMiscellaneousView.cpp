/*
 * Settings page for the device's compatible mode and, on device versions V1.2 and V1.3, its
 * integrated microphones and stereo audio. Showing the page asks the delegate for the
 * miscellaneous values and, on audio devices, starts a single-shot timer that sends the stereo
 * request later; cancelDisplayViewEvent drops that pending request. Replies go to confirmRecord
 * with the read they answer (MiscellaneousRead or StereoRead). showRecord copies a read's record
 * onto its switches, and showUnread blanks them. A toggled switch sends its new value at once, and
 * a microphone change also opens the restart window. Stereo is allowed only while the microphones
 * are on, and switchNotSaved puts back the last values read.
 */
#include "QOVAMiscellaneousView.h"

#include "QOVDeviceRestartWindow.h"
#include "QOVASettingsStyle.h"

#include "ITSwitch.h"
#include "QOVAColor.h"
#include "QOVADeviceModel.h"
#include "QOVAFont.h"
#include "QOVALabel.h"
#include "QOVARequestWatch.h"
#include "models/MiscellaneousModel.h"
#include "platform/TimeScale.h"

#include <QJsonValue>
#include <QTimer>

#include <utility>

using namespace settingsstyle;

namespace {
// The page's fixed gap under a divider before a group's text.
constexpr int kGroupGap = 25;  // 25.4 points

// A reply value read as a flag: true, a non-zero number, or a text that
// starts with a non-zero digit or with y/t (any case).
bool truthValue(const QJsonValue &value)
{
    // Examples: "Yes" and "10" are true, "07", "false" and "" are false, and the number 0.5 is
    // true.
    if (value.isBool())
        return value.toBool();
    if (value.isDouble())
        return value.toDouble() != 0;
    if (value.isString()) {
        const QString text = value.toString().trimmed();
        if (text.isEmpty())
            return false;
        const QChar first = text.at(0).toLower();
        // Only the first character counts, so "no" and "0" both give false.
        return first == QLatin1Char('y') || first == QLatin1Char('t') || (first >= QLatin1Char('1') && first <= QLatin1Char('9'));
    }
    return false;
}
} // namespace

QOVAMiscellaneousView::QOVAMiscellaneousView(QWidget *parent)
    : QOVADisplayBaseView(parent)
{
    detailViewName()->setStringValue(qtTrId("STRING_VASKO_COMPATIBLE_MODE_TITLE"));

    m_compatibleDocumentLabel = rowLabel(this, qtTrId("STRING_VASKO_COMPATIBLE_MODE_TIP"), QStringLiteral("212121"));
    m_compatibleDocumentLabel->setFont(systemFontOfSize(13));
    m_compatibleDocumentLabel->setGeometry(36, underSplitLine(this, kGroupGap), 545, 60);
    m_compatibleMode = rowLabel(this, qtTrId("STRING_VASKO_COMPATIBLE_MODE"), QStringLiteral("212121"));
    m_compatibleMode->setGeometry(36, m_compatibleDocumentLabel->geometry().bottom() + 1, 150, 45);
    m_compatibleModeSwitch = rowSwitch(this);
    centreOn(m_compatibleModeSwitch, m_compatibleMode, 200, 38, 18);
    connect(m_compatibleModeSwitch, &ITSwitch::triggered, this, &QOVAMiscellaneousView::clickSwitchEnable);
    m_compatibleModeReminderLabel = rowLabel(this, QString());   // empty until read
    centreLabelOn(m_compatibleModeReminderLabel, m_compatibleModeSwitch, m_compatibleModeSwitch->geometry().right() + 1 + 16);

    const QString version = QOVADeviceInfoSingleton::sharedDevice()->currentDeviceVersion();
    // Only these exact version strings get the audio groups; any other leaves the audio switches
    // unset.
    m_audioGroups = version == QLatin1String("V1.2") || version == QLatin1String("V1.3");
    if (m_audioGroups)
        setAudioSettingUI();
    // Runs after setAudioSettingUI, so the audio switches exist by now when the page has them.
    holdUntilRead({m_compatibleModeSwitch, m_intergratedMicrophonesSwitch, m_audioStereoSwitch});
    holdUntilRead({m_audioStereoSwitch}, StereoRead);

    // The timeout takes m_stereoRead out with std::exchange before running it. Each arming sends
    // at most one request, and a timeout after cancelDisplayViewEvent finds nothing.
    m_stereoTimer = new QTimer(this);
    m_stereoTimer->setSingleShot(true);
    connect(m_stereoTimer, &QTimer::timeout, this, [this] {
        if (const std::function<void()> read = std::exchange(m_stereoRead, nullptr))
            read();
    });
}

// Divider 538 wide and 1 high at x 36, drawn by filling its background with the palette's window
// colour.
QWidget *QOVAMiscellaneousView::splitLineAt(int top)
{
    auto *line = new QWidget(this);
    line->setAutoFillBackground(true);
    QPalette palette = line->palette();
    palette.setColor(QPalette::Window, colorWithString(QStringLiteral("cbcbcb"), 1.0));
    line->setPalette(palette);
    line->setGeometry(36, top, 538, 1);
    line->show();
    return line;
}

void QOVAMiscellaneousView::setAudioSettingUI()
{
    const QString dark = QStringLiteral("212121");
    // Each group sits under its own divider: the divider 12 below the previous row, the heading
    // kGroupGap below it, and the row 24 below the heading.
    m_splitAdudioSettingLine = splitLineAt(m_compatibleMode->geometry().bottom() + 1 + 12);
    m_enableMicrophone = rowLabel(this, qtTrId("STRING_ENABLE_MICROPHONE"), QStringLiteral("000000"), 18,
                                  QOVAFontBoldItalic);
    m_enableMicrophone->setGeometry(36, m_splitAdudioSettingLine->geometry().bottom() + 1 + kGroupGap, 545, 60);
    m_intergratedMicrophones = rowLabel(this, qtTrId("STRING_INTERGRATED_MICROPHONES"), dark);
    m_intergratedMicrophones->setGeometry(36, m_enableMicrophone->geometry().bottom() + 1 + 24, 150, 36);
    m_intergratedMicrophonesSwitch = rowSwitch(this);
    centreOn(m_intergratedMicrophonesSwitch, m_intergratedMicrophones, 200, 38, 18);
    connect(m_intergratedMicrophonesSwitch, &ITSwitch::triggered, this, &QOVAMiscellaneousView::clickSwitchEnable);
    m_intergratedMicrophonesStatus = rowLabel(this, QString());   // empty until read
    centreLabelOn(m_intergratedMicrophonesStatus, m_intergratedMicrophonesSwitch, m_intergratedMicrophonesSwitch->geometry().right() + 1 + 8);

    m_splitStereoLine = splitLineAt(m_intergratedMicrophones->geometry().bottom() + 1 + 12);
    m_stereoAudioGroupLabel = rowLabel(this, qtTrId("STRING_ENABLE_STEREO_AUDIO"), QStringLiteral("000000"), 18,
                                       QOVAFontBoldItalic);
    m_stereoAudioGroupLabel->setGeometry(36, m_splitStereoLine->geometry().bottom() + 1 + kGroupGap, 545, 60);
    m_audioStereo = rowLabel(this, qtTrId("STRING_STEREO_AUDIO"), dark);
    m_audioStereo->setGeometry(36, m_stereoAudioGroupLabel->geometry().bottom() + 1 + 24, 150, 36);
    m_audioStereoSwitch = rowSwitch(this);
    centreOn(m_audioStereoSwitch, m_audioStereo, 200, 38, 18);
    connect(m_audioStereoSwitch, &ITSwitch::triggered, this, &QOVAMiscellaneousView::clickSwitchEnable);
    m_audioStereoStatus = rowLabel(this, QString());   // empty until read
    centreLabelOn(m_audioStereoStatus, m_audioStereoSwitch, m_audioStereoSwitch->geometry().right() + 1 + 8);
}

void QOVAMiscellaneousView::setStatus(QOVALabel *label, ITSwitch *sw, bool on, int gap)
{
    label->setStringValue(onOff(on));
    centreLabelOn(label, sw, sw->geometry().right() + 1 + gap);
}

void QOVAMiscellaneousView::handleDisplayViewEvent()
{
    // The stereo read is scheduled even when there is no delegate; the stored lambda checks for
    // one again when it runs.
    if (QOVAMiscellaneousViewDelegate *d = m_delegate.get())
        d->getMiscellaneousInformation();
    // The stereo request follows at least 20 ms later, without holding up
    // the main thread, as part of the same wait as the first read.
    if (m_audioGroups) {
        // A new showing before the timeout replaces the stored read, and start restarts the timer,
        // so only one stereo request goes out.
        m_stereoRead = QOVARequestWatch::deferred([this] {
            if (QOVAMiscellaneousViewDelegate *d = m_delegate.get())
                d->getAudioStereo();
        });
        m_stereoTimer->start(platform::scaledMs(20));
    }
}

void QOVAMiscellaneousView::cancelDisplayViewEvent()
{
    // A page hidden before the timeout sends no stereo request.
    m_stereoTimer->stop();
    m_stereoRead = nullptr;
}

void QOVAMiscellaneousView::clickSwitchEnable(ITSwitch *sender)
{
    QOVAMiscellaneousViewDelegate *d = m_delegate.get();
    if (sender == m_compatibleModeSwitch) {
        // The label follows the switch at once, before the device confirms anything.
        setStatus(m_compatibleModeReminderLabel, sender, sender->checked(), 16);
        // The page has no power-injector control: the device's value goes
        // back as it was read.
        if (d)
            d->setMiscellaneousStatus(m_powerInjector, sender->checked());
    } else if (sender && sender == m_intergratedMicrophonesSwitch) {
        setStatus(m_intergratedMicrophonesStatus, sender, sender->checked(), 8);
        if (d)
            d->setIntegratedMicrophones(sender->checked());
        // The stereo switch's allowance follows the new microphone state immediately.
        applyStereoRule();
        // Any earlier restart window is deleted later, so only the new one stays up with this page
        // as its restart delegate.
        if (m_deviceRestartWindow)
            m_deviceRestartWindow->deleteLater();
        m_deviceRestartWindow = new QOVDeviceRestartWindow(420, 170);
        m_deviceRestartWindow->setDelegateDeviceRestart(this);
        m_deviceRestartWindow->showWindow();
    } else if (sender && sender == m_audioStereoSwitch) {
        setStatus(m_audioStereoStatus, sender, sender->checked(), 8);
        if (d)
            d->setAudioStereo(sender->checked());
    }
}

void QOVAMiscellaneousView::switchNotSaved(int tag, bool)
{
    // StereoTag maps to the stereo read and every other tag to the miscellaneous read; the switch
    // reverts only if that read has values.
    const int read = tag == StereoTag ? StereoRead : MiscellaneousRead;
    if (isDeviceValuesRead(read))
        showRecord(read);
    // Nothing changed that a restart would apply.
    if (tag == MicrophonesTag && m_deviceRestartWindow)
        m_deviceRestartWindow->orderOut();
}

void QOVAMiscellaneousView::restartDeviceMiscellaneous()
{
    if (QOVAMiscellaneousViewDelegate *d = m_delegate.get())
        d->sendDeviceRestart();
}

void QOVAMiscellaneousView::updateMiscellaneousView(const std::shared_ptr<const MiscellaneousModel> &model)
{
    // A null model is ignored and the switches keep their state.
    if (!model)
        return;
    confirmRecord(model->toJSONObject(), MiscellaneousRead);
}

void QOVAMiscellaneousView::updateAudoStereoView(bool stereo)
{
    // Pages without audio groups have no stereo switch, so the reply is dropped.
    if (!m_audioStereoSwitch)
        return;
    confirmRecord(QJsonObject{{QStringLiteral("stereo"), stereo}}, StereoRead);
}

void QOVAMiscellaneousView::showRecord(int read)
{
    const QJsonObject fields = record(read);
    if (read == StereoRead) {
        // A missing key reads as false.
        const bool stereo = fields.value(QStringLiteral("stereo")).toBool();
        m_audioStereoSwitch->setChecked(stereo);
        setStatus(m_audioStereoStatus, m_audioStereoSwitch, stereo, 8);
        applyStereoRule();
        return;
    }
    // Kept so that a compatible-mode change can send the same value back.
    m_powerInjector = fields.value(QStringLiteral("power_injector")).toBool();
    const bool compatible = fields.value(QStringLiteral("compatible_mode")).toBool();
    m_compatibleModeSwitch->setChecked(compatible);
    setStatus(m_compatibleModeReminderLabel, m_compatibleModeSwitch, compatible, 16);
    if (m_audioGroups) {
        const QJsonValue microphone = fields.value(QStringLiteral("microphone_enable"));
        // A missing key means off. Unlike compatible_mode, which only a JSON true turns on, this
        // accepts numbers and text through truthValue.
        const bool microphones = !microphone.isUndefined() && truthValue(microphone);
        m_intergratedMicrophonesSwitch->setChecked(microphones);
        setStatus(m_intergratedMicrophonesStatus, m_intergratedMicrophonesSwitch, microphones, 8);
        applyStereoRule();
    }
}

// The read failed: no switch says what the device holds (the knob rests
// off, its On/Off text is gone) until a read succeeds.
void QOVAMiscellaneousView::showUnread(int read)
{
    // A failed stereo read blanks only the stereo switch.
    if (read == StereoRead) {
        if (m_audioStereoSwitch) {
            m_audioStereoSwitch->showNoValue();
            m_audioStereoStatus->setStringValue(QString());
        }
        return;
    }
    // A failed miscellaneous read leaves the stereo switch as it was.
    m_compatibleModeSwitch->showNoValue();
    m_compatibleModeReminderLabel->setStringValue(QString());
    if (m_intergratedMicrophonesSwitch) {
        m_intergratedMicrophonesSwitch->showNoValue();
        m_intergratedMicrophonesStatus->setStringValue(QString());
    }
}

void QOVAMiscellaneousView::applyStereoRule()
{
    // The result is false whenever there is no microphone switch or it is off.
    allow(m_audioStereoSwitch, m_intergratedMicrophonesSwitch && m_intergratedMicrophonesSwitch->checked());
}
