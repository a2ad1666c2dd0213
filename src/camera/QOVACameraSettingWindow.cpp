/*
 * Builds and runs the advanced image settings window. The constructor lays out the fixed controls;
 * setSettingModelArray then makes one QOVACameraSettingItem row per value record but the last,
 * pairs each with its automatic partner, stores every original value and trims the power-line
 * pop-up to the camera's range. Rows report moves through the item delegate methods, which pass
 * each record straight to the window's delegate. resetSettings sends default copies,
 * cancelSettings closes and writes originals back, saveSettings only closes. finishClosing runs
 * only from hideEvent and, guarded by m_open, at most once: it tells the delegate, unblocks page
 * clicks and schedules deletion.
 */
#include "QOVACameraSettingWindow.h"

#include "QOVAAccessibility.h"
#include "QOVAButton.h"
#include "QOVAColor.h"
#include "QOVAFont.h"
#include "QOVAGeometry.h"
#include "QOVALabel.h"
#include "QOVANotificationWindow.h"
#include "QOVAPopUpButton.h"
#include "QOVAShell.h"
#include "QOVAWindow.h"
#include "log/log.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QSlider>

namespace {

// Control indices as records report them in controlType; autoPartnerOf and isAutoControl pair each
// automatic index with its value control.
constexpr qint64 kAutoExposureModeIndex = 1;
constexpr qint64 kExposureTimeAbsIndex = 3;
constexpr qint64 kHueIndex = 22;
constexpr qint64 kWhiteBalanceTempIndex = 26;
constexpr qint64 kAutoWhiteBalanceTempIndex = 27;
constexpr qint64 kAutoHueIndex = 32;

constexpr double kButtonHeight = 19;
constexpr double kButtonBottom = 25.5;

// The automatic control whose check box rides on a value control's row.
qint64 autoPartnerOf(qint64 controlType)
{
    // -1 means the control has no automatic partner; the caller tests for >= 0.
    switch (controlType) {
    case kWhiteBalanceTempIndex: return kAutoWhiteBalanceTempIndex;
    case kExposureTimeAbsIndex: return kAutoExposureModeIndex;
    case kHueIndex: return kAutoHueIndex;
    default: return -1;
    }
}

QString powerLineTitle(qint64 value)
{
    // These titles both fill the pop-up and are matched back to a value in handlePopBtn and
    // updatePowerLineFrequencyUI, so the uses stay in step; any other value gives an empty title.
    switch (value) {
    case 0: return qtTrId("STRING_DISABLE");
    case 1: return QStringLiteral("50Hz");
    case 2: return QStringLiteral("60Hz");
    default: return QString();
    }
}

} // namespace

QOVACameraSettingWindow::QOVACameraSettingWindow()
    : QOVADialog(QOVAShell::parentWindow())
{
    setObjectName(QStringLiteral("cameraSettingWindow"));
    resize(kWidth, kHeight);
    layoutFixedControls();
}

bool QOVACameraSettingWindow::isAutoControl(qint64 controlType)
{
    return controlType == kAutoWhiteBalanceTempIndex || controlType == kAutoExposureModeIndex
        || controlType == kAutoHueIndex;
}

QList<qint64> QOVACameraSettingWindow::powerLineValues(qint64 minValue, qint64 maxValue, qint64 step)
{
    // Four values can no longer all be among the three items: the walk stops
    // there, and a step of 0 or less walks by 1, so it always ends.
    const quint64 s = quint64(step > 0 ? step : 1);
    // Examples: 0..2 step 1 gives 0, 1, 2 (then 2 - 2 < 1 stops it); 1..2 gives 1, 2; 0..10 gives
    // 0, 1, 2, 3 and stops at four. The distance is taken in quint64, so a negative v under a
    // large max still gives the true distance.
    QList<qint64> values;
    // An inverted range yields an empty list, which setSettingModelArray takes as keeping every
    // item.
    if (minValue > maxValue)
        return values;
    qint64 v = minValue;
    while (true) {
        values << v;
        if (values.size() > 3 || quint64(maxValue) - quint64(v) < s)
            break;
        v = qint64(quint64(v) + s);
    }
    return values;
}

void QOVACameraSettingWindow::layoutFixedControls()
{
    const QColor dark = colorWithString(QStringLiteral("2e2e2e"), 1.0);
    m_titleLabel = new QOVALabel(this);
    m_titleLabel->setFont(fontWithSFProDisplay(13, 3));
    m_titleLabel->setTextColor(Qt::black);
    m_titleLabel->setAlignment(QOVALabel::AlignCenter);
    m_titleLabel->setStringValue(qtTrId("STRING_CAMERA_SETTINGS"));
    m_titleLabel->setGeometry(0, 24, kWidth, 17);

    m_autoLabel = new QOVALabel(this);
    m_autoLabel->setFont(fontWithSFProDisplay(10, 1));
    m_autoLabel->setTextColor(dark);
    m_autoLabel->setAlignment(QOVALabel::AlignRight);
    m_autoLabel->setStringValue(qtTrId("STRING_AUTO"));
    constexpr int autoWidth = 40;
    m_autoLabel->setGeometry(kWidth / 2 + 156 - autoWidth / 2, 24 + 17 + 7, autoWidth, 12);

    m_resetButton = new QOVAButton(this);
    m_cancelButton = new QOVAButton(this);
    m_okButton = new QOVAButton(this);
    m_resetButton->setObjectName(QStringLiteral("resetButton"));
    m_cancelButton->setObjectName(QStringLiteral("cancelButton"));
    m_okButton->setObjectName(QStringLiteral("okButton"));
    m_resetButton->setTextString(qtTrId("STRING_RESET"));
    m_cancelButton->setTextString(qtTrId("STRING_CANCEL"));
    m_okButton->setTextString(qtTrId("STRING_SAVE"));
    // All three buttons take one width, the widest text or 67. With 67 they sit right to left at x
    // 343, 266 and 189; Reset never goes left of 10.
    double width = 67;
    for (QOVAButton *button : {m_resetButton, m_cancelButton, m_okButton}) {
        button->setTextFont(fontWithSFProDisplay(12, 1));
        QOVAWindow::formatButton(button, true, false);
        width = std::max(width, button->textLength());
    }
    const double saveX = kWidth - 10 - width;
    const double cancelX = saveX - 10 - width;
    const double resetX = std::max(10.0, cancelX - 10 - width);
    qovaSetFrame(m_okButton, saveX, kButtonBottom, width, kButtonHeight);
    qovaSetFrame(m_cancelButton, cancelX, kButtonBottom, width, kButtonHeight);
    qovaSetFrame(m_resetButton, resetX, kButtonBottom, width, kButtonHeight);
    connect(m_resetButton, &QOVAButton::clicked, this, [this] { resetSettings(); });
    connect(m_cancelButton, &QOVAButton::clicked, this, [this] { cancelSettings(); });
    connect(m_okButton, &QOVAButton::clicked, this, [this] { saveSettings(); });
    // Reset writes the camera's defaults over the user's picture: never the
    // focus on arrival, never Return's. Return, from a slider too, saves.
    setButtonRole(m_resetButton, ButtonRole::Destructive);
    setButtonRole(m_cancelButton, ButtonRole::Reject);
    setButtonRole(m_okButton, ButtonRole::Accept);

    // Worked number: the power-line row sits at 25.5 + 19 + 32 = 76.5 in the coordinates
    // qovaSetFrame takes.
    const double labelBottom = kButtonBottom + kButtonHeight + 32;
    m_powerLineTitleLabel = new QOVALabel(this);
    m_powerLineTitleLabel->setFont(fontWithSFProDisplay(11, 1));
    m_powerLineTitleLabel->setAlignment(QOVALabel::AlignRight);
    m_powerLineTitleLabel->setTextColor(dark);
    m_powerLineTitleLabel->setStringValue(QStringLiteral("%1:").arg(qtTrId("STRING_POWERLINE_FREQUENCY")));
    qovaSetFrame(m_powerLineTitleLabel, 0, labelBottom, 140, 24);

    m_powerLinePopupButton = new QOVAPopUpButton(this);
    m_powerLinePopupButton->setObjectName(QStringLiteral("powerLinePopupButton"));
    // All three items go in now; setSettingModelArray removes those the camera's range does not
    // offer.
    m_powerLinePopupButton->addItemsWithTitles({powerLineTitle(0), powerLineTitle(1), powerLineTitle(2)});
    m_powerLinePopupButton->setFontWithString(QStringLiteral("2e2e2e"), 1, 11, 1);
    qovaSetFrame(m_powerLinePopupButton, 140 + 24, labelBottom + 2, 140, 20);
    connect(m_powerLinePopupButton, &QOVAPopUpButton::chosen, this, [this] { handlePopBtn(); });
    QOVAAccessibility::setLabel(m_powerLinePopupButton, m_powerLineTitleLabel);
}

void QOVACameraSettingWindow::setSettingModelArray(const QList<QOVACameraSettingModelRef> &models)
{
    m_settingModelArray = models;
    // i + 1 < size leaves out the last record, the power-line frequency, which gets the pop-up
    // rather than a row.
    for (qsizetype i = 0; i + 1 < m_settingModelArray.size(); ++i) {
        const QOVACameraSettingModelRef &model = m_settingModelArray.at(i);
        // Automatic records get no row; their original is stored as 0 or 1 because cancelSettings
        // compares it with the auto flag.
        if (isAutoControl(model->controlType())) {
            model->setOriginalValue(model->canAutoSet() ? 1 : 0);
            continue;
        }
        model->setOriginalValue(model->currentValue());
        const qint64 partner = autoPartnerOf(model->controlType());
        // getSettingModel searches the whole list, so a partner placed after its value control is
        // still found; a missing one leaves the row's check box hidden.
        if (partner >= 0)
            model->setAutoModel(getSettingModel(partner));
        auto *item = new QOVACameraSettingItem(model, this);
        item->setDelegate(this);
        const int k = int(m_settingItemList.size());
        // Rows are stacked 24 apart from 322, in the order their records come.
        qovaSetFrame(item, 0, 322 - 24 * k, QOVACameraSettingItem::kWidth, QOVACameraSettingItem::kHeight);
        item->show();
        m_settingItemList << item;
    }
    if (m_settingModelArray.isEmpty())
        return;
    const QOVACameraSettingModelRef &powerLine = m_settingModelArray.last();
    powerLine->setOriginalValue(powerLine->currentValue());
    const bool supported = powerLine->isSupported();
    m_powerLineTitleLabel->setTextColor(colorWithString(QLatin1String(supported ? "2e2e2e" : "9b9b9b"), 1.0));
    m_powerLinePopupButton->setEnabled(supported);
    if (supported) {
        const QList<qint64> values =
            powerLineValues(powerLine->minValue(), powerLine->maxValue(), powerLine->stepValue());
        // Items are removed only when every offered value is 0, 1 or 2: a range 1..2 drops the
        // item for 0, while 0..10 yields a 3 and keeps all three.
        const bool withinItems = !values.isEmpty() && std::all_of(values.begin(), values.end(), [](qint64 v) {
            return v >= 0 && v <= 2;
        });
        if (withinItems) {
            for (qint64 v = 0; v <= 2; ++v) {
                if (!values.contains(v)) {
                    // Looked up by title each time, because each removal shifts later indices.
                    const int index = m_powerLinePopupButton->findText(powerLineTitle(v));
                    if (index >= 0)
                        m_powerLinePopupButton->removeItem(index);
                }
            }
        }
        updatePowerLineFrequencyUI();
    }
}

QOVACameraSettingModelRef QOVACameraSettingWindow::getSettingModel(qint64 controlType) const
{
    for (const QOVACameraSettingModelRef &model : m_settingModelArray) {
        if (model->controlType() == controlType)
            return model;
    }
    return nullptr;
}

QOVACameraSettingItem *QOVACameraSettingWindow::itemForControl(qint64 controlType) const
{
    for (QOVACameraSettingItem *item : m_settingItemList) {
        if (item->settingModel()->controlType() == controlType)
            return item;
    }
    return nullptr;
}

void QOVACameraSettingWindow::updatePowerLineFrequencyUI()
{
    if (m_settingModelArray.isEmpty())
        return;
    // An unknown value, or a title no longer in the pop-up, leaves the selection as it is.
    const QString title = powerLineTitle(m_settingModelArray.last()->currentValue());
    if (title.isEmpty())
        return;
    const int index = m_powerLinePopupButton->findText(title);
    if (index >= 0)
        m_powerLinePopupButton->setCurrentIndex(index);
}

void QOVACameraSettingWindow::write(const QOVACameraSettingModelRef &model)
{
    // With no delegate set, a change stays in the record only.
    if (m_settingDelegate)
        m_settingDelegate->setCameraSettingData(model);
}

void QOVACameraSettingWindow::settingItemValueChanged(QOVACameraSettingItem *, const QOVACameraSettingModelRef &model)
{
    write(model);
}

void QOVACameraSettingWindow::settingItemSetAutoMode(QOVACameraSettingItem *, const QOVACameraSettingModelRef &autoModel)
{
    // For a check box the automatic partner's record is written, not the row's own.
    write(autoModel);
}

void QOVACameraSettingWindow::handlePopBtn()
{
    if (m_settingModelArray.isEmpty())
        return;
    const QString title = m_powerLinePopupButton->titleOfSelectedItem();
    qint64 value = -1;
    for (qint64 v = 0; v <= 2; ++v) {
        if (title == powerLineTitle(v))
            value = v;
    }
    // A title matching none of the three leaves the record untouched.
    if (value < 0)
        return;
    const QOVACameraSettingModelRef &powerLine = m_settingModelArray.last();
    // The record is set before the delegate hears, so it reads the chosen value.
    powerLine->setCurrentValue(value);
    if (m_settingDelegate)
        m_settingDelegate->setPowerLineFrequency(powerLine);
}

namespace {
// The control as the camera's defaults leave it: its value, and for an
// automatic control its mode too, so that its check box, its partner's
// slider and the camera agree.
void applyDefault(QOVACameraSettingModel &model)
{
    model.setCurrentValue(model.defaultValue());
    // A value control's auto flag is left as it is.
    if (QOVACameraSettingWindow::isAutoControl(model.controlType()))
        model.setCanAutoSet(model.defaultAutoValue());
}
} // namespace

void QOVACameraSettingWindow::resetSettings()
{
    QOVA_LOG(INFO, UI, "camera settings reseted");
    if (!m_settingDelegate)
        return;
    // The controls away from their defaults, as the Reset writes them. The
    // rows keep showing what the camera holds until it has answered.
    QList<QOVACameraSettingModelRef> reset;
    // Unsupported controls are skipped. Example: a control at 60 with default 50 is sent as a copy
    // holding 50; one at its default value whose auto flag, if it has one, is at its default too
    // is left out.
    for (const QOVACameraSettingModelRef &model : std::as_const(m_settingModelArray)) {
        if (!model->isSupported())
            continue;
        const bool autoDiffers =
            isAutoControl(model->controlType()) && model->canAutoSet() != model->defaultAutoValue();
        if (model->currentValue() == model->defaultValue() && !autoDiffers)
            continue;
        // A copy is written, so the window's own record keeps the camera's present value until
        // showResetTaken applies the defaults.
        auto written = std::make_shared<QOVACameraSettingModel>(*model);
        applyDefault(*written);
        reset << written;
    }
    // (None: every control is at its default already, and the user is told
    // that nothing needed to change.)
    m_settingDelegate->resetCameraSettingData(reset);
}

void QOVACameraSettingWindow::showResetTaken()
{
    // Only supported records take their defaults, as in what resetSettings sent.
    for (const QOVACameraSettingModelRef &model : std::as_const(m_settingModelArray)) {
        if (model->isSupported())
            applyDefault(*model);
    }
    showSettingModels();
}

void QOVACameraSettingWindow::showSettingModels()
{
    for (QOVACameraSettingItem *item : std::as_const(m_settingItemList))
        item->reloadData();
    updatePowerLineFrequencyUI();
}

void QOVACameraSettingWindow::cancelSettings()
{
    QOVA_LOG(INFO, UI, "camera settings canceled");
    // When the window is open, closeWindow reaches finishClosing through the hide path, which
    // sends settingWindowClosed and schedules deletion; deleteLater waits for the event loop, so
    // the write-backs below still run on a live window.
    closeWindow();
    if (!m_settingDelegate)
        return;
    for (const QOVACameraSettingModelRef &model : m_settingModelArray) {
        if (!model->isSupported())
            continue;
        if (isAutoControl(model->controlType())) {
            // An automatic record's original is its 0 or 1 flag from setSettingModelArray.
            const bool original = model->originalValue() != 0;
            if (model->canAutoSet() != original) {
                model->setCanAutoSet(original);
                write(model);
            }
        } else if (model->currentValue() != model->originalValue()) {
            // Only values moved since the window opened are written back.
            model->setCurrentValue(model->originalValue());
            write(model);
        }
    }
}

void QOVACameraSettingWindow::saveSettings()
{
    QOVA_LOG(INFO, UI, "camera settings saved");
    // Each change was written as it was made: Save keeps them, and says so
    // to a screen reader in the window the keys go back to (the window
    // shows no toast of its own).
    const bool open = m_open;
    // m_open is read first because finishClosing clears it: a Save while closed announces nothing.
    closeWindow();
    if (open)
        QOVAAccessibility::announce(QOVANotificationWindow::hostWindow(), qtTrId("NOTIFICATION_TIP_SAVE_SUCCESSED"));
}

void QOVACameraSettingWindow::show()
{
    m_open = true;
    // The keys start on the top row's control, the first the window offers.
    for (QOVACameraSettingItem *item : std::as_const(m_settingItemList)) {
        // A row whose slider is disabled offers its check box; if that is hidden or disabled too,
        // the next row is tried.
        QWidget *first = item->slider()->isEnabled() ? static_cast<QWidget *>(item->slider()) : item->checkButton();
        if (first->isEnabled() && !first->isHidden()) {
            first->setFocus(Qt::OtherFocusReason);
            break;
        }
    }
    presentOverContent(QSize(kWidth, kHeight), PageMask::Invisible);
}

void QOVACameraSettingWindow::closeWindow()
{
    if (!m_open)
        return;
    // Hiding is what closes: hideEvent then finishes the close.
    hide();
}

void QOVACameraSettingWindow::finishClosing()
{
    // However the window went (its buttons, or the device leaving), the
    // page gets its clicks back and hears of it once.
    if (!m_open)
        return;
    // Cleared first, so a second hide event or call returns at once.
    m_open = false;
    if (m_settingDelegate)
        m_settingDelegate->settingWindowClosed();
    if (QOVAShell *shell = QOVAShell::current())
        shell->blockPageClicks(false);
    // The window deletes itself, so a holder must not use its pointer after the close.
    deleteLater();
}

void QOVACameraSettingWindow::hideEvent(QHideEvent *event)
{
    QOVADialog::hideEvent(event);
    // Only a hide the program asked for finishes the close; a spontaneous one from the window
    // system leaves the window open.
    if (!event->spontaneous())
        finishClosing();
}

void QOVACameraSettingWindow::closeEvent(QCloseEvent *event)
{
    // A close asked by the desktop is a Cancel.
    event->ignore();
    // The close event is ignored above so Qt does not close the window itself; cancelSettings
    // closes it through closeWindow.
    cancelSettings();
}

void QOVACameraSettingWindow::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), Qt::white);
    p.setPen(colorWithString(QStringLiteral("bdbdbd"), 1.0));
    // Shrunk by one pixel so the border's right and bottom lines fall inside the widget.
    p.drawRect(rect().adjusted(0, 0, -1, -1));
}
