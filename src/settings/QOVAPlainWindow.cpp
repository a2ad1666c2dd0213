/*
 * The base of the settings prompt windows. Each constructor records the size and the mask kind and
 * resizes the widget to the rounded size. showWindow presents the window over the content with the
 * page mask that matches m_mask, either centred or at the widget's current position. orderOut
 * removes it with the same mask. Desktop close requests are refused, so orderOut (also reached
 * through closeWindow) is the only way these windows hide.
 */
#include "QOVAPlainWindow.h"

#include "QOVAButton.h"
#include "QOVAColor.h"
#include "QOVAShell.h"

#include <QCloseEvent>
#include <QPainter>

QOVAPlainWindow::QOVAPlainWindow(double width, double height, Mask mask)
    : QOVADialog(QOVAShell::parentWindow())
    , m_windowSize(width, height)
    , m_mask(mask)
{
    resize(qRound(width), qRound(height));
}

QOVAPlainWindow::QOVAPlainWindow(const QRectF &frame, Mask mask)
    : QOVADialog(QOVAShell::parentWindow())
    , m_windowSize(frame.size())
    , m_windowFrame(frame)
    , m_defaultCenter(false)
    , m_mask(mask)
{
    resize(qRound(frame.width()), qRound(frame.height()));
}

void QOVAPlainWindow::showWindow()
{
    const QSize size(qRound(m_windowSize.width()), qRound(m_windowSize.height()));
    if (m_defaultCenter) {
        // With no origin given, the presentation centres the rounded size, for example 420 x 170,
        // over the content.
        presentOverContent(size, pageMask());
    } else {
        // The frame constructor resizes but never moves the widget, so the origin passed here is
        // wherever the widget currently sits.
        const QPoint origin = pos();
        presentOverContent(size, pageMask(), &origin);
    }
}

void QOVAPlainWindow::setSafeChoice(QOVAButton *safe, QOVAButton *irreversible)
{
    // The irreversible button gets only the destructive role, so neither Escape nor Return reaches
    // it.
    setButtonRole(irreversible, ButtonRole::Destructive);
    setButtonRole(safe, ButtonRole::Reject);
    // Return too takes the safe button, never the one that cannot be undone.
    if (safe)
        safe->setProperty("qova_default", true);
    if (safe)
        safe->setFocus(Qt::OtherFocusReason);
}

void QOVAPlainWindow::orderOut()
{
    dismiss(pageMask());
}

void QOVAPlainWindow::closeEvent(QCloseEvent *event)
{
    // The windows offer no way to be closed by the desktop; their owners
    // hide them.
    event->ignore();
}

void QOVAPlainWindow::adjustToSize(double width, double height)
{
    centreOver(QSize(qRound(width), qRound(height)), parentView());
}

void QOVAPlainWindow::setButtonEnabled(QOVAButton *button, bool state)
{
    if (!button)
        return;
    // Disabling, look and alpha change together: false gives a disabled, type 0 button at half
    // alpha with grey text, and true gives the clickable type 1 look in the accent colour.
    button->setDisabled(!state);
    button->setQovaButtonType(state ? 1 : 0);
    button->setAlphaValue(state ? 1.0 : 0.5);
    button->setTextColor(colorWithString(state ? QStringLiteral("0277bd") : QStringLiteral("252525"), 1.0));
}

void QOVAPlainWindow::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), Qt::white);
    p.setPen(colorWithString(QStringLiteral("bdbdbd"), 1.0));
    // Taking one pixel off the right and bottom keeps the 1-pixel border inside the widget: a 420
    // x 170 window is outlined from 0,0 to 419,169.
    p.drawRect(rect().adjusted(0, 0, -1, -1));
}
