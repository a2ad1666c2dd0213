#include "QOVALogWindow.h"

#include "QOVASettingsStyle.h"

#include "QOVAAccessibility.h"
#include "QOVAFont.h"
#include "QOVALabel.h"
#include "QOVAProgressIndicator.h"

#include <QKeyEvent>

using namespace settingsstyle;

QOVALogWindow::QOVALogWindow(double width, double height)
    : QOVAPlainWindow(width, height, Mask::Dimming)
{
    setupLogWindowUI();
}

QOVALogWindow::QOVALogWindow(const QRectF &frame)
    : QOVAPlainWindow(frame, Mask::Dimming)
{
    setupLogWindowUI();
}

void QOVALogWindow::setupLogWindowUI()
{
    // Nothing in it to act on: the keys stay with the control that started it.
    leaveKeysWithOwner();
    setObjectName(QStringLiteral("logWindow"));
    const ReceivingViews views =
        addReceivingViews(this, qtTrId("STRING_COLLECT_LOGS"), qtTrId("STRING_COLLECT_LOGS_TIPS"));
    m_titleLabel = views.title;
    m_informationLable = views.information;
    m_sendingLabel = views.sending;
    m_indicator = views.indicator;
    setAccessibleName(qtTrId("STRING_COLLECT_LOGS"));
    setAccessibleDescription(qtTrId("STRING_COLLECT_LOGS_TIPS"));
}

QString QOVALogWindow::spokenText() const
{
    return qtTrId("STRING_COLLECT_LOGS") + QStringLiteral(". ") + qtTrId("STRING_COLLECT_LOGS_TIPS");
}

void QOVALogWindow::showEvent(QShowEvent *event)
{
    QOVAPlainWindow::showEvent(event);
    // The keys stay below it, so its text is said rather than focused.
    if (QWidget *below = parentWidget())
        QOVAAccessibility::announce(below, spokenText(), this);
}

void QOVALogWindow::keyWhileWaiting(const QKeyEvent *key)
{
    QWidget *below = parentWidget();
    if (!below)
        return;
    if (key->key() == Qt::Key_Escape)
        QOVAAccessibility::announce(below, qtTrId("STRING_COLLECT_LOGS_CANNOT_STOP"), this);
    else if (!QOVADialog::isModifierKey(key))
        // Any other key moves nothing while the page waits: told why.
        QOVAAccessibility::announce(below, spokenText(), this);
}

void QOVALogWindow::orderOut()
{
    m_indicator->stopAnimation();
    QOVAPlainWindow::orderOut();
}
