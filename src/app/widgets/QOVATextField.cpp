#include "QOVATextField.h"

#include "QOVAColor.h"
#include "QOVAFocus.h"
#include "QOVAFont.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QPainter>

QOVATextField::QOVATextField(QWidget *parent)
    : QLineEdit(parent)
{
    setUp();
}

QOVATextField::QOVATextField(const QString &text, QWidget *parent)
    : QLineEdit(text, parent)
{
    setUp();
}

void QOVATextField::setUp()
{
    setFrame(false);
    // Three more points inside the line edit's own two, so that the text
    // stands clear of the rounded border.
    setTextMargins(kTextInset, 0, kTextInset, 0);
    setAttribute(Qt::WA_MacShowFocusRect, false);
    setFont(fontWithSFProDisplay(13, QOVAFontRegular));
    // The white rounded interior is painted below the line edit's own
    // drawing, which is left transparent.
    QPalette pal = palette();
    pal.setColor(QPalette::Base, Qt::transparent);
    pal.setColor(QPalette::Text, Qt::black);
    setPalette(pal);
    // No text is set here: a line edit's first text change reports its caret
    // to assistive technology, and a caret report of a field that then takes
    // the focus in the same turn (a page made and shown at once) makes a
    // screen reader take that field as already announced. A field made with
    // its text reports nothing.
}

void QOVATextField::setStringValue(const QString &text)
{
    setText(text.isNull() ? QString(QLatin1String("")) : text);
}

void QOVATextField::selectCurrentTextView()
{
    setFocus(Qt::OtherFocusReason);
}

void QOVATextField::focusInEvent(QFocusEvent *event)
{
    // A line edit entered by Tab, Shift+Tab or a mnemonic selects its text
    // inside this event, while the focus is not yet reported to assistive
    // technology (that comes after the event): a screen reader takes the
    // selection's caret report as the focus itself, says only "... selected"
    // and then the field's page and name after it, or nothing for an empty
    // field. The field takes the focus as from any other cause and selects
    // its text once the focus has been reported.
    const Qt::FocusReason reason = event->reason();
    const bool byKeys =
        reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason || reason == Qt::ShortcutFocusReason;
    if (byKeys && inputMask().isEmpty() && !hasSelectedText()) {
        QFocusEvent plain(QEvent::FocusIn, Qt::OtherFocusReason);
        QLineEdit::focusInEvent(&plain);
        if (!text().isEmpty()) {
            m_selectOnArrival = true;
            QMetaObject::invokeMethod(this, &QOVATextField::selectTextOnArrival, Qt::QueuedConnection);
        }
        return;
    }
    QLineEdit::focusInEvent(event);
}

void QOVATextField::selectTextOnArrival()
{
    if (!m_selectOnArrival)
        return;
    m_selectOnArrival = false;
    if (hasFocus() && !hasSelectedText())
        selectAll();
}

void QOVATextField::focusOutEvent(QFocusEvent *event)
{
    m_selectOnArrival = false;
    QLineEdit::focusOutEvent(event);
}

void QOVATextField::keyPressEvent(QKeyEvent *event)
{
    // A key typed before the selection was made still replaces the text.
    selectTextOnArrival();
    QLineEdit::keyPressEvent(event);
}

void QOVATextField::inputMethodEvent(QInputMethodEvent *event)
{
    selectTextOnArrival();
    QLineEdit::inputMethodEvent(event);
}

void QOVATextField::mousePressEvent(QMouseEvent *event)
{
    // A click places the caret: nothing is selected after it.
    m_selectOnArrival = false;
    QLineEdit::mousePressEvent(event);
}

bool QOVATextField::isSelected() const
{
    return hasFocus();
}

void QOVATextField::paintEvent(QPaintEvent *event)
{
    const QRectF box = QRectF(rect()).adjusted(0.25, 0.25, -0.25, -0.25);
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::white);
        p.drawRoundedRect(box, 3.0, 3.0);
    }
    QLineEdit::paintEvent(event);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // A field being typed in with the keyboard shows the kit's focus ring
    // in place of its thin border.
    if (QOVAFocus::showsFocus(this)) {
        QOVAFocus::drawRing(p, QRectF(rect()), 3.0, {Qt::white});
        return;
    }
    // The thin border is one pixel of the screen wide, on whole pixels: a
    // thinner line, or one between two pixels, is drawn as two faint ones
    // that an empty field's edge cannot be made out by.
    const double pixel = 1.0 / devicePixelRatioF();
    QPen border(colorWithString(QStringLiteral("616161"), 1.0), 0);
    border.setCosmetic(true);
    p.setPen(border);
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(QRectF(rect()).adjusted(pixel / 2, pixel / 2, -pixel / 2, -pixel / 2), 3.0, 3.0);
}

QOVASecureTextField::QOVASecureTextField(QWidget *parent)
    : QOVATextField(parent)
{
    setEchoMode(QLineEdit::Password);
}

void QOVASecureTextField::keyPressEvent(QKeyEvent *event)
{
    // Secret text is not handed to the clipboard, so cutting it would only
    // delete it: the key does nothing here.
    if (event->matches(QKeySequence::Cut)) {
        event->accept();
        return;
    }
    QOVATextField::keyPressEvent(event);
}
