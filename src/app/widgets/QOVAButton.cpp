#include "QOVAButton.h"

#include "QOVAColor.h"
#include "QOVAFocus.h"
#include "QOVAFont.h"
#include "QOVAGeometry.h"
#include "QOVAImageView.h"

#include "../QOVAPageFocus.h"

#include "platform/TimeScale.h"

#include <algorithm>
#include <QAccessible>
#include <QEnterEvent>
#include <QKeyEvent>
#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QTimer>
#include <QKeySequence>
#include <QVariantAnimation>

namespace {
QColor accent(double alpha = 1.0) { return colorWithString(QStringLiteral("0277bd"), alpha); }
}

QOVAClickable::QOVAClickable(QWidget *parent)
    : QAbstractButton(parent)
{
    QOVAAccessibility::install();
    // A click leaves the focus where the user types; Tab reaches it.
    setFocusPolicy(Qt::TabFocus);
    // Placed and sized by their owners as plain widgets are, and painted
    // with the window's colours, not a push button's.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    setBackgroundRole(QPalette::Window);
    setForegroundRole(QPalette::WindowText);
}

bool QOVAClickable::focusNextPrevChild(bool next)
{
    if (QOVAPageFocus::keepsFocusWhenDisabled(this))
        return true;
    return QAbstractButton::focusNextPrevChild(next);
}

void QOVAClickable::keyPressEvent(QKeyEvent *event)
{
    const int key = event->key();
    if ((key == Qt::Key_Return || key == Qt::Key_Enter) && QOVAFocus::isActivationKey(event)) {
        event->accept();
        click();
        return;
    }
    if (key == Qt::Key_Left || key == Qt::Key_Right || key == Qt::Key_Up || key == Qt::Key_Down) {
        QWidget::keyPressEvent(event);
        return;
    }
    QAbstractButton::keyPressEvent(event);
}

void QOVAClickable::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    drawFocusRing(painter, QRectF(rect()), 0, {Qt::white});
}

void QOVAClickable::drawFocusRing(QPainter &painter, const QRectF &bounds, double radius,
                                  std::initializer_list<QColor> neighbours) const
{
    if (QOVAFocus::showsFocus(this))
        QOVAFocus::drawRing(painter, bounds, radius, neighbours);
}

QOVAButton *QOVAButton::linkButton(QWidget *parent, const QString &text, const QFont &font)
{
    auto *button = new QOVAButton(parent);
    button->setQovaButtonType(0);
    button->setTextAlignment(0);
    button->setTextFont(font);
    button->setTextColor(colorWithString(QStringLiteral("0077bd"), 1.0));
    button->setTextString(text);
    button->m_isLink = true;
    return button;
}

QOVAButton::QOVAButton(QWidget *parent)
    : QOVAClickable(parent)
    , m_backgroundColor(Qt::white)
    , m_textColor(Qt::black)
    , m_textFont(fontWithSFProDisplay(13, QOVAFontRegular))
{
    m_imageView = new QOVAImageView(this);
    layoutImageView();
    setMouseTracking(true);
    // Every click (the pointer's, a key's, assistive technology's) is
    // reported on the next turn of the loop, after the event that made it
    // has been handled; a button hidden or disabled by then stays silent.
    connect(static_cast<QAbstractButton *>(this), &QAbstractButton::clicked, this, [this] {
        QPointer<QOVAButton> self(this);
        QTimer::singleShot(0, this, [self] {
            if (self && self->isVisible() && self->isEnabled())
                emit self->clicked(self);
        });
    });
    m_alphaAnimation = new QVariantAnimation(this);
    connect(m_alphaAnimation, &QVariantAnimation::valueChanged, this,
            [this](const QVariant &v) { setAlphaValue(v.toDouble()); });
}

void QOVAButton::setBackgroundColor(const QColor &color)
{
    if (color == m_backgroundColor)
        return;
    m_backgroundColor = color;
    update();
}

void QOVAButton::setTextString(const QString &text)
{
    m_textString = text;
    // A title with a mnemonic ("&Save") is drawn with the letter underlined
    // and Alt and the letter click the button while its window is active.
    setShortcut(QKeySequence::mnemonic(text));
    update();
}

QString QOVAButton::accessibleText() const
{
    QString plain;
    for (qsizetype i = 0; i < m_textString.size(); ++i) {
        if (m_textString.at(i) == QLatin1Char('&') && i + 1 < m_textString.size())
            ++i;
        plain += m_textString.at(i);
    }
    return plain.trimmed();
}

void QOVAButton::setTextColor(const QColor &color)
{
    m_textColor = color;
    update();
}

void QOVAButton::setTextFont(const QFont &font)
{
    m_textFont = font;
}

void QOVAButton::setTextAlignment(int alignment)
{
    m_textAlignment = alignment;
    update();
}

void QOVAButton::setQovaButtonType(int type)
{
    m_type = type;
    if (type == 1)
        setOutlinedLook();
}

void QOVAButton::setDisabled(bool disabled)
{
    QOVAPageFocus::setUsable(this, !disabled);
}

void QOVAButton::changeEvent(QEvent *event)
{
    QOVAClickable::changeEvent(event);
    if (event->type() == QEvent::EnabledChange)
        applyEnabledLook();
}

void QOVAButton::applyEnabledLook()
{
    // The look follows the button's own state; one inside a disabled page
    // keeps its colours.
    const bool off = disabled();
    if (off) {
        m_mouseDown = false;
        m_mouseIn = false;
    }
    if (m_type == 1) {
        m_alphaAnimation->stop();
        setAlphaValue(off ? 0.3 : 1.0);
        setOutlinedLook();
    }
}

void QOVAButton::setImage(const QString &imageName)
{
    m_imageView->setImageName(imageName);
    update();
}

void QOVAButton::hiddenImage(bool hidden)
{
    m_imageView->setHidden(hidden);
}

double QOVAButton::textLength() const
{
    return QFontMetricsF(m_textFont).size(Qt::TextShowMnemonic, m_textString).width() + 10.0;
}

void QOVAButton::setAlphaValue(double alpha)
{
    m_alpha = alpha;
    // The corner image fades with the button.
    m_imageView->setOpacity(alpha);
    update();
}

QRectF QOVAButton::titleRect() const
{
    const QSizeF text = QFontMetricsF(m_textFont).size(Qt::TextShowMnemonic, m_textString);
    const double w = width(), h = height();
    // The title sits 2 below the middle, as far as the height leaves room
    // inside the border; between the lines of a border of its own, in the
    // middle (its letters as far from the top line as from the bottom one).
    const double low = m_borderWidth > 0 ? 0.0 : 2.0;
    const double y = std::max(0.0, std::min((h - text.height()) * 0.5 + low, h - m_borderWidth - text.height()));
    // At the left, clear of the focus ring (its lines take the 3.5 points
    // along the edge), which would cut the first letter; textLength() leaves
    // as much room at the right.
    const double x = m_textAlignment == 0 ? kTitleInset : (w - text.width()) * 0.5 + 1;
    return QRectF(QPointF(x, y), text);
}

void QOVAButton::setCornerRadius(double radius)
{
    m_cornerRadius = std::max(0.0, radius);
    update();
}

void QOVAButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setOpacity(m_alpha);
    const double radius = std::min(m_cornerRadius, height() / 2.0);
    if (radius > 0) {
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath shape;
        shape.addRoundedRect(QRectF(rect()), radius, radius);
        p.fillPath(shape, effectBackgroundColor());
    } else {
        p.fillRect(rect(), effectBackgroundColor());
    }
    if (!m_textString.isEmpty()) {
        p.setFont(m_textFont);
        p.setPen(m_textColor);
        const QRectF r = titleRect();
        p.drawText(r.adjusted(0, 0, 1, 1), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine | Qt::TextShowMnemonic
                                               | Qt::TextDontClip,
                   m_textString);
    }
    if (m_borderWidth > 0) {
        p.setPen(QPen(m_borderColor, m_borderWidth));
        p.setBrush(Qt::NoBrush);
        const double inset = m_borderWidth / 2.0;
        const QRectF line = QRectF(rect()).adjusted(inset, inset, -inset, -inset);
        if (radius > 0) {
            p.drawRoundedRect(line, radius - inset, radius - inset);
        } else {
            p.setRenderHint(QPainter::Antialiasing, false);
            p.drawRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
        }
    }
    drawFocus(p);
}

void QOVAButton::drawFocus(QPainter &painter)
{
    if (!QOVAFocus::showsFocus(this))
        return;
    const QColor fill = effectBackgroundColor();
    const QColor behind = fill.alpha() == 255 ? fill : m_focusBackdrop;
    painter.setOpacity(1.0);
    // The ring lies on the button's edge, over a border of its own (in
    // another colour and twice as wide, it does not read as a thicker
    // border), between the fill and what is around the button: it stands
    // out against both and keeps off the title.
    const double radius = std::min(m_cornerRadius, height() / 2.0);
    QOVAFocus::drawRing(painter, QRectF(rect()), radius, {behind, m_focusBackdrop.alpha() == 255 ? m_focusBackdrop : behind});
}

void QOVAButton::performClick()
{
    click();
}

void QOVAButton::resizeEvent(QResizeEvent *event)
{
    QOVAClickable::resizeEvent(event);
    layoutImageView();
}

void QOVAButton::setImageCentred(bool centred)
{
    m_imageCentred = centred;
    layoutImageView();
}

void QOVAButton::layoutImageView()
{
    if (m_imageCentred) {
        m_imageView->setGeometry((width() - 16) / 2, (height() - 16) / 2, 16, 16);
        return;
    }
    // 16 x 16, right edge 7 in from the button's right, bottom edge 4 up.
    qovaSetFrame(m_imageView, width() - 7 - 16, 4, 16, 16);
}

void QOVAButton::setOutlinedLook()
{
    m_backgroundColor = Qt::white;
    m_textColor = accent();
    m_borderColor = accent();
    m_borderWidth = 1;
    update();
}

void QOVAButton::setHoverLook()
{
    m_backgroundColor = accent(0.8);
    m_textColor = Qt::white;
    m_borderWidth = 0;
    update();
}

void QOVAButton::setPressedLook()
{
    m_backgroundColor = accent(1.0);
    m_textColor = Qt::white;
    m_borderWidth = 0;
    update();
}

void QOVAButton::animateAlphaToOne()
{
    m_alphaAnimation->stop();
    if (m_alpha == 1.0)
        return;
    m_alphaAnimation->setStartValue(m_alpha);
    m_alphaAnimation->setEndValue(1.0);
    m_alphaAnimation->setDuration(platform::scaledMs(250));
    m_alphaAnimation->start();
}

void QOVAButton::pointerEntered()
{
    if (!isEnabled())
        return;
    if (m_type == 1)
        setHoverLook();
    m_mouseIn = true;
    animateAlphaToOne();
    update();
}

void QOVAButton::pointerLeft()
{
    if (!isEnabled())
        return;
    if (m_type == 1)
        setOutlinedLook();
    m_mouseIn = false;
    animateAlphaToOne();
    update();
}

void QOVAButton::enterEvent(QEnterEvent *event)
{
    QOVAClickable::enterEvent(event);
    if (!m_mouseIn)
        pointerEntered();
}

void QOVAButton::leaveEvent(QEvent *event)
{
    QOVAClickable::leaveEvent(event);
    if (m_mouseIn)
        pointerLeft();
}

void QOVAButton::mousePressEvent(QMouseEvent *event)
{
    event->accept();
    if (!isEnabled() || event->button() != Qt::LeftButton)
        return;
    // A press is always inside: make sure the pointer counts as in even when
    // no enter was reported (as for a window that just appeared under it).
    if (!m_mouseIn)
        pointerEntered();
    if (m_type == 1)
        setPressedLook();
    m_mouseDown = true;
    update();
}

void QOVAButton::mouseMoveEvent(QMouseEvent *event)
{
    event->accept();
    if (!isEnabled())
        return;
    // While the button is held the pointer stays with this widget; enter and
    // leave are worked out from its position.
    const bool inside = rect().contains(event->position().toPoint());
    if (inside && !m_mouseIn)
        pointerEntered();
    else if (!inside && m_mouseIn)
        pointerLeft();
}

void QOVAButton::mouseReleaseEvent(QMouseEvent *event)
{
    event->accept();
    if (!isEnabled() || event->button() != Qt::LeftButton)
        return;
    const bool inside = rect().contains(event->position().toPoint());
    if (inside != m_mouseIn)
        m_mouseIn = inside;
    if (m_type == 1) {
        if (inside)
            setHoverLook();
        else
            setOutlinedLook();
    }
    if (!m_mouseDown)
        return;
    m_mouseDown = false;
    update();
    if (!m_mouseIn)
        return;
    // The click is reported on the next turn of the loop; a button hidden or
    // disabled by then (its window changed view under the pointer) stays
    // silent, as one that was never clicked.
    performClick();
}
