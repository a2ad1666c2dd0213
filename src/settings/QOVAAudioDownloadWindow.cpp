#include "QOVAAudioDownloadWindow.h"

#include "QOVASettingsStyle.h"

#include "QOVAAccessibility.h"
#include "QOVAFont.h"
#include "QOVALabel.h"
#include "QOVAProgressIndicator.h"

#include <QKeyEvent>
#include <QtMath>

using namespace settingsstyle;

QOVAAudioDownloadWindow::QOVAAudioDownloadWindow(double width, double height)
    : QOVAPlainWindow(width, height, Mask::Invisible)
{
    setupUI();
}

QOVAAudioDownloadWindow::QOVAAudioDownloadWindow(const QRectF &frame)
    : QOVAPlainWindow(frame, Mask::Invisible)
{
    setupUI();
}

void QOVAAudioDownloadWindow::setupUI()
{
    // Nothing in it to act on: the keys stay with the control that started it.
    leaveKeysWithOwner();
    const ReceivingViews views =
        addReceivingViews(this, qtTrId("STRING_AUDIO_TEST"), qtTrId("STRING_AUDIO_TEST_DOWNLOADING"));
    m_titleLabel = views.title;
    m_informationLable = views.information;
    m_sendingLabel = views.sending;
    m_indicator = views.indicator;
}

QString QOVAAudioDownloadWindow::spokenText() const
{
    return qtTrId("STRING_AUDIO_TEST") + QStringLiteral(". ") + qtTrId("STRING_AUDIO_TEST_DOWNLOADING");
}

void QOVAAudioDownloadWindow::showEvent(QShowEvent *event)
{
    QOVAPlainWindow::showEvent(event);
    // The keys stay below it, so its text is said rather than focused.
    if (QWidget *below = parentWidget())
        QOVAAccessibility::announce(below, spokenText(), this);
}

void QOVAAudioDownloadWindow::keyWhileWaiting(const QKeyEvent *key)
{
    // A key that moves nothing (the page waits with this window) is told
    // why; a modifier alone is no key the user expects an answer to.
    QWidget *below = parentWidget();
    if (below && !QOVADialog::isModifierKey(key))
        QOVAAccessibility::announce(below, spokenText(), this);
}
