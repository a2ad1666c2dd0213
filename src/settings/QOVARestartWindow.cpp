/*
 * Builds the dimming prompt that asks whether to restart the device. The prompt has a title, a
 * wrapped tip and Restart and Cancel buttons in the bottom-right corner. Both constructors run the
 * same setupUI, and every resize lays the buttons out again. Clicks are only forwarded to the
 * weakly held delegate; nothing here hides the window. With no delegate set, a click does nothing.
 */
#include "QOVARestartWindow.h"

#include "QOVASettingsStyle.h"

#include "QOVAButton.h"
#include "QOVAColor.h"
#include "QOVAFont.h"
#include "QOVALabel.h"

#include <QtMath>

using namespace settingsstyle;

QOVARestartWindow::QOVARestartWindow(double width, double height)
    : QOVAPlainWindow(width, height, Mask::Dimming)
{
    setupUI();
}

QOVARestartWindow::QOVARestartWindow(const QRectF &frame)
    : QOVAPlainWindow(frame, Mask::Dimming)
{
    setupUI();
}

void QOVARestartWindow::setupUI()
{
    m_titleLabel = rowLabel(this, QStringLiteral("Restart Zentaro Halvex"), QStringLiteral("000000"), 13, QOVAFontBold);
    fitLabel(m_titleLabel);
    m_titleLabel->move(34, 16);
    m_tipLabel = rowLabel(this,
                          QStringLiteral("Restart your device for the Bass Boost setting change to take effect. "
                                         "Click Restart button to restart the device, or click Cancel to cancel "
                                         "this change."),
                          QStringLiteral("000000"));
    fitLabel(m_tipLabel, 352);
    m_tipLabel->move(34, m_titleLabel->geometry().bottom() + 1 + 14);

    // Each button gets the enabled prompt look with corners of radius 3, so its width comes only
    // from its title, with the 67 minimum in layoutButtons.
    auto makeButton = [this](const char *key) {
        auto *button = new QOVAButton(this);
        button->setTextFont(fontWithSFProDisplay(14, QOVAFontRegular));
        button->setTextString(qtTrId(key));
        roundCorners(button, 3);
        setButtonEnabled(button, true);
        button->show();
        return button;
    };
    m_restartButton = makeButton("STRING_RESTART");
    m_cancelButton = makeButton("STRING_CANCEL");
    connect(m_restartButton, &QOVAButton::clicked, this, [this] { clickRestartButton(); });
    connect(m_cancelButton, &QOVAButton::clicked, this, [this] { clickCancelButton(); });
    // Cancel becomes the Escape and Return target and takes the initial focus; Restart is reached
    // only by pressing it directly.
    setSafeChoice(m_cancelButton, m_restartButton);
    layoutButtons();
}

void QOVARestartWindow::layoutButtons()
{
    // A resize can arrive before setupUI has made the buttons; the guard skips layout until they
    // exist.
    if (!m_restartButton)
        return;
    // Width 420, with both titles under 67 wide: Restart's right edge is qRound(399.5) = 400, so
    // its x is 333. Cancel's right edge is qRound(317.5) = 318, so its x is 251. Both buttons sit
    // 40 above the bottom.
    const int restartWidth = qCeil(std::max(m_restartButton->textLength(), 67.0));
    const int cancelWidth = qCeil(std::max(m_cancelButton->textLength(), 67.0));
    const int restartRight = qRound(width() - 20.5);
    m_restartButton->setGeometry(restartRight - restartWidth, height() - 20 - 20, restartWidth, 20);
    const int cancelRight = qRound(m_restartButton->x() - 15.5);
    m_cancelButton->setGeometry(cancelRight - cancelWidth, m_restartButton->y(), cancelWidth, 20);
}

void QOVARestartWindow::resizeEvent(QResizeEvent *event)
{
    // The base handler runs first, then the buttons are placed from the new width() and height().
    QOVAPlainWindow::resizeEvent(event);
    layoutButtons();
}

void QOVARestartWindow::clickCancelButton()
{
    // The delegate is weakly held, so get() yields null once it is gone and the click is dropped.
    if (QOVARestartWindowDelegate *d = m_delegate.get())
        d->cancelChange();
}

void QOVARestartWindow::clickRestartButton()
{
    if (QOVARestartWindowDelegate *d = m_delegate.get())
        d->restartDevice();
}
