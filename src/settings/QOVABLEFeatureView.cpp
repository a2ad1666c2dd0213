/*
 * Builds the Bluetooth page and keeps it in step with the device through its delegate and the read
 * gate it inherits. handleDisplayViewEvent asks the delegate for the settings. The answer goes
 * through bloothInformationStatus to confirmRecord, and showRecord then reads the enable,
 * ble_enable and autopair_enable fields back from record(). showUnread blanks the controls. Each
 * user action ends in putBloothInfoToDevice.
 */
#include "QOVABLEFeatureView.h"

#include "QOVASettingsStyle.h"

#include "ITSwitch.h"
#include "QOVAColor.h"
#include "QOVAFont.h"
#include "QOVALabel.h"
#include "QOVAProgressIndicator.h"
#include "log/log.h"
#include "models/BloothModel.h"
#include "platform/TimeScale.h"

#include <QCheckBox>
#include <QJsonObject>
#include <QTimer>

using namespace settingsstyle;

QOVABLEFeatureView::QOVABLEFeatureView(QWidget *parent)
    : QOVADisplayBaseView(parent)
{
    detailViewName()->setStringValue(qtTrId("STRING_BLUETOOTH"));

    m_bluetoothStatus = rowLabel(this, qtTrId("STRING_BLUETOOTH_STATUS"));
    m_bluetoothStatus->setGeometry(36, underSplitLine(this, 16), 150, 36);
    m_bluetoothSwitch = rowSwitch(this);
    m_bluetoothSwitch->setChecked(true);
    // The switch and, below, the spinner get the same place beside the label (x 200), so the
    // spinner stands exactly where the hidden switch was.
    centreOn(m_bluetoothSwitch, m_bluetoothStatus, 200, 38, 18);
    connect(m_bluetoothSwitch, &ITSwitch::triggered, this, [this] { clickBluetoothEnable(); });
    m_indicator = new QOVAProgressIndicator(this);
    centreOn(m_indicator, m_bluetoothStatus, 200, 16, 16);
    m_indicator->hide();
    // The status labels stay empty until the device's values are read.
    m_statusLabel = rowLabel(this, QString());
    centreLabelOn(m_statusLabel, m_bluetoothSwitch, m_bluetoothSwitch->geometry().right() + 1 + 8);

    m_checkButton = new QCheckBox(qtTrId("STRING_AUTO_CONNECT"), this);
    m_checkButton->setFont(systemFontOfSize(13));
    m_checkButton->setGeometry(200, m_bluetoothStatus->geometry().bottom() + 1,
                               m_checkButton->sizeHint().width(), 36);
    connect(m_checkButton, &QCheckBox::clicked, this, [this] { checkButtonEnable(); });
    m_checkButton->show();

    m_bleDetailViewName = rowLabel(this, qtTrId("STRING_REMOTE_CONTROL_CONNECTION"), QStringLiteral("000000"), 18,
                                   QOVAFontBoldItalic);
    fitLabel(m_bleDetailViewName);
    // 44 + 137.9 is 181.9, which rounds to a y of 182.
    m_bleDetailViewName->move(36, qRound(44 + 137.9));
    m_splitBleLine = new QWidget(this);
    m_splitBleLine->setAutoFillBackground(true);
    QPalette linePalette = m_splitBleLine->palette();
    linePalette.setColor(QPalette::Window, colorWithString(QStringLiteral("cbcbcb"), 1.0));
    m_splitBleLine->setPalette(linePalette);
    m_splitBleLine->setGeometry(36, m_bleDetailViewName->geometry().bottom() + 1 + 12, 538, 1);
    m_splitBleLine->show();

    m_tipsLabel = rowLabel(this, qtTrId("STRING_REMOTE_CONTROL_TIPS"), QStringLiteral("000000"));
    // The tips wrap between the 36 left inset they are placed at and 46 on the right.
    const int tipsWidth = width() - 46 - 36;
    fitLabel(m_tipsLabel, tipsWidth);
    m_tipsLabel->move(36, m_splitBleLine->geometry().bottom() + 1 + 24);

    m_bleStatus = rowLabel(this, QStringLiteral("%1:").arg(qtTrId("STRING_REMOTE_CONTROL_CONNECTION")));
    m_bleStatus->setGeometry(36, m_tipsLabel->geometry().bottom() + 1 + 24, 150, 36);
    m_bleSwitch = rowSwitch(this);
    centreOn(m_bleSwitch, m_bleStatus, 200, 38, 18);
    connect(m_bleSwitch, &ITSwitch::triggered, this, [this] { clickBleEnable(); });
    m_remoteControStatusLabel = rowLabel(this, QString());
    centreLabelOn(m_remoteControStatusLabel, m_bleStatus, m_bleSwitch->geometry().right() + 1 + 8);
    // Only the three controls that send settings are held; the labels need no hold.
    holdUntilRead({m_bluetoothSwitch, m_checkButton, m_bleSwitch});
}

void QOVABLEFeatureView::setStatusText(QOVALabel *label, ITSwitch *sw, bool on)
{
    label->setStringValue(onOff(on));
    centreLabelOn(label, sw, sw->geometry().right() + 1 + 8);
}

void QOVABLEFeatureView::handleDisplayViewEvent()
{
    if (QOVABloothDelegate *d = m_delegate.get())
        d->requestBloothInformation();
}

void QOVABLEFeatureView::cancelDisplayViewEvent()
{
    // Zero means no spinner is up, so there is nothing to undo. Stopping m_restores makes the
    // waiting timers' tickets stale, so the switch comes back now and those timers return without
    // touching the count.
    if (m_pendingRestores > 0) {
        m_restores.stop();
        m_pendingRestores = 0;
        restoreAfterSpinner();
    }
}

void QOVABLEFeatureView::setDependentsEnabled(bool enabled)
{
    allow(m_bleSwitch, enabled);
    allow(m_checkButton, enabled);
}

void QOVABLEFeatureView::bloothInformationStatus(const std::shared_ptr<const BloothModel> &model)
{
    // A null model leaves the page as it is.
    if (!model)
        return;
    // The fields are shown later by showRecord, which reads them back from record().
    confirmRecord(model->toJSONObject());
}

void QOVABLEFeatureView::showRecord(int)
{
    const QJsonObject fields = record();
    const bool on = fields.value(QStringLiteral("enable")).toBool();
    const bool ble = fields.value(QStringLiteral("ble_enable")).toBool();
    setDependentsEnabled(on);
    m_bluetoothSwitch->setChecked(on);
    // Undoes the third state that showUnread set, so a click toggles only between checked and
    // unchecked.
    m_checkButton->setTristate(false);
    m_checkButton->setChecked(fields.value(QStringLiteral("autopair_enable")).toBool());
    setStatusText(m_statusLabel, m_bluetoothSwitch, on);
    m_bleSwitch->setChecked(ble);
    setStatusText(m_remoteControStatusLabel, m_bleSwitch, ble);
}

void QOVABLEFeatureView::showUnread(int)
{
    // Neither switch nor the box shows a position that is not the device's.
    m_bluetoothSwitch->showNoValue();
    m_bleSwitch->showNoValue();
    m_checkButton->setTristate(true);
    m_checkButton->setCheckState(Qt::PartiallyChecked);
    m_statusLabel->setStringValue(QString());
    m_remoteControStatusLabel->setStringValue(QString());
}

void QOVABLEFeatureView::putBloothInfoToDevice()
{
    // Sends nothing without a delegate. A box that is still partly checked counts as off.
    if (QOVABloothDelegate *d = m_delegate.get())
        d->bluetoothEnable(m_bluetoothSwitch->checked(), m_checkButton->checkState() == Qt::Checked,
                           m_bleSwitch->checked());
}

void QOVABLEFeatureView::clickBluetoothEnable()
{
    putBloothInfoToDevice();
    const bool on = m_bluetoothSwitch->checked();
    setStatusText(m_statusLabel, m_bluetoothSwitch, on);
    // Turning off greys the dependents now. Turning on leaves them as they were until
    // restoreAfterSpinner sets them from the switch.
    if (!on)
        setDependentsEnabled(false);
    // The switch and its label give way to the spinner, in the same place, for the wait.
    m_bluetoothSwitch->hide();
    m_statusLabel->hide();
    m_indicator->show();
    m_indicator->startAnimation();
    // Counts the spinners waiting on a timer; a second click while one waits adds another.
    ++m_pendingRestores;
    const QOVAActionTicket restores = m_restores.currentOrStart();
    QTimer::singleShot(platform::scaledMs(2000), this, [this, restores] {
        // A ticket made stale by cancelDisplayViewEvent means the switch is back already, so the
        // count is left alone.
        if (!restores.isCurrentOrLog("a switch's spinner"))
            return;
        --m_pendingRestores;
        restoreAfterSpinner();
    });
}

void QOVABLEFeatureView::restoreAfterSpinner()
{
    m_indicator->stopAnimation();
    m_indicator->hide();
    m_bluetoothSwitch->show();
    m_statusLabel->show();
    // The dependents follow the switch as it stands now, not as it was when clicked.
    setDependentsEnabled(m_bluetoothSwitch->checked());
}

void QOVABLEFeatureView::clickBleEnable()
{
    // The remote control switch has no spinner: its label changes at once, and the three flags go
    // out.
    setStatusText(m_remoteControStatusLabel, m_bleSwitch, m_bleSwitch->checked());
    putBloothInfoToDevice();
}

void QOVABLEFeatureView::checkButtonEnable()
{
    // The box's click sends its state together with the positions of both switches.
    putBloothInfoToDevice();
}
