#include "QOVAWindow.h"

#include "QOVAButton.h"
#include "QOVAColor.h"
#include "QOVAFocus.h"
#include "QOVAShell.h"

#include <QCloseEvent>
#include <QEvent>
#include <QPainter>

namespace {

// The rounded outline of a dialog button, drawn over the button (which paints
// only its fill and title).
class ButtonOutline : public QWidget {
public:
    explicit ButtonOutline(QOVAButton *button)
        : QWidget(button)
        , m_button(button)
    {
        setObjectName(QStringLiteral("qova_button_outline"));
        setAttribute(Qt::WA_TransparentForMouseEvents);
        button->installEventFilter(this);
        setGeometry(button->rect());
        show();
    }
    QColor color;
    double lineWidth = 0.5;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_button && event->type() == QEvent::Resize)
            setGeometry(m_button->rect());
        return false;
    }
    void paintEvent(QPaintEvent *) override
    {
        // The focus ring takes the outline's place where the outline would
        // blur it (a grey line next to a blue ring).
        if (QOVAFocus::showsFocus(m_button)
            && QOVAFocus::contrastRatio(color, QOVAFocus::ringColor({m_button->effectBackgroundColor()})) < 3.0)
            return;
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setOpacity(m_button->alphaValue());
        p.setPen(QPen(color, std::max(lineWidth, 1.0)));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 3, 3);
    }

private:
    QOVAButton *m_button;
};

} // namespace

QOVAWindow::QOVAWindow(double width, double height)
    : QOVADialog(QOVAShell::parentWindow())
    , m_windowSize(width, height)
{
    resize(qRound(width), qRound(height));
    setAutoFillBackground(false);
}

void QOVAWindow::show()
{
    presentOverContent(QSize(qRound(m_windowSize.width()), qRound(m_windowSize.height())), PageMask::Dimming);
}

void QOVAWindow::close()
{
    dismiss(PageMask::Dimming);
}

void QOVAWindow::closeEvent(QCloseEvent *event)
{
    // A close asked by the desktop ends the dialog the same way.
    event->ignore();
    close();
}

void QOVAWindow::adjustToSize(double width, double height)
{
    centreOver(QSize(qRound(width), qRound(height)), parentView());
}
void QOVAWindow::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), Qt::white);
}

void QOVAWindow::formatButton(QOVAButton *button, bool enabled, bool highlighted)
{
    if (!button)
        return;
    button->setQovaButtonType(0);
    // The highlighted button is the dialog's default: Return chooses it.
    button->setProperty("qova_default", enabled && highlighted);
    auto *outline = static_cast<ButtonOutline *>(button->findChild<QWidget *>(
        QStringLiteral("qova_button_outline"), Qt::FindDirectChildrenOnly));
    if (!outline)
        outline = new ButtonOutline(button);
    const QColor accent = colorWithString(QStringLiteral("0277bd"), 1.0);
    const QColor grey = colorWithString(QStringLiteral("bdbdbd"), 1.0);
    if (!enabled) {
        // Drawn at half strength: a disabled button's edge need not stand out.
        button->setAlphaValue(0.5);
        button->setBackgroundColor(Qt::white);
        outline->color = grey;
        button->setTextColor(colorWithString(QStringLiteral("252525"), 1.0));
        button->setDisabled(true);
    } else if (highlighted) {
        button->setAlphaValue(1.0);
        button->setBackgroundColor(accent);
        outline->color = accent;
        button->setTextColor(Qt::white);
        button->setDisabled(false);
    } else {
        button->setAlphaValue(1.0);
        button->setBackgroundColor(Qt::white);
        outline->color = colorWithString(QLatin1String(QOVAEdgeColor::control), 1.0);
        button->setTextColor(Qt::black);
        button->setDisabled(false);
    }
    outline->update();
}
