/*
 * A settings page with a wrapped explanation and a filled Restart button below it. A click logs
 * and goes straight to the delegate's sendSystemRestart, with no confirmation step, so the page is
 * guarded from opening with the focus on the button.
 */
#include "QOVASystemRestartView.h"

#include "QOVADestructiveFocus.h"
#include "QOVASettingsStyle.h"

#include "QOVAButton.h"
#include "QOVALabel.h"
#include "log/log.h"

#include <QtMath>

using namespace settingsstyle;

QOVASystemRestartView::QOVASystemRestartView(QWidget *parent)
    : QOVADisplayBaseView(parent)
{
    detailViewName()->setStringValue(qtTrId("STRING_SYSTEM_RESTART"));
    setupRestartSettingsUI();
}

void QOVASystemRestartView::setupRestartSettingsUI()
{
    m_systemRestartInfo = rowLabel(this, qtTrId("STRING_CLICK_TO_RESTART"), QStringLiteral("000000"));
    fitLabel(m_systemRestartInfo, 538);
    // The text starts 24 below the page divider and wraps within 538.
    m_systemRestartInfo->move(36, underSplitLine(this, 24));
    m_restartButton = filledButton(this, qtTrId("STRING_RESTART"), QStringLiteral("0277bd"));
    m_restartButton->setGeometry(36, m_systemRestartInfo->geometry().bottom() + 1 + 24,
                                 pillWidth(m_restartButton, 88), 24);
    connect(m_restartButton, &QOVAButton::clicked, this, [this] { clickRestartButton(); });
    // Restart asks nothing: the page never starts with the focus on it.
    QOVADestructiveFocus::guard(this, m_restartButton);
}

void QOVASystemRestartView::clickRestartButton()
{
    QOVA_LOG(INFO, UI, "Restart system.");
    // Without a delegate, the click is only logged.
    if (QOVASystemRestartDelegate *d = delegate())
        d->sendSystemRestart();
}
