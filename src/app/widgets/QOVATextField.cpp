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
    // Tab into an empty field: the line edit would select its (empty) text,
    // which places the caret for the first time and reports that to
    // assistive technology before the focus itself; a screen reader then
    // takes the field as already announced and says nothing. Selecting
    // nothing changes nothing, so the field takes the focus as from any
    // other cause.
    const Qt::FocusReason reason = event->reason();
    if (text().isEmpty()
        && (reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason || reason == Qt::ShortcutFocusReason)) {
        QFocusEvent plain(QEvent::FocusIn, Qt::OtherFocusReason);
        QLineEdit::focusInEvent(&plain);
        return;
    }
    QLineEdit::focusInEvent(event);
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
    p.setPen(QPen(colorWithString(QStringLiteral("616161"), 1.0), 0.5));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(box, 3.0, 3.0);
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
