#include "QOVATextFieldAccessible.h"

#include <QAccessibleWidget>
#include <QFontMetrics>
#include <QLineEdit>
#include <QValidator>

namespace {

// A screen reader reads a line by the runs of its text attributes, taking
// each run's end as the next place to ask. The line edit's own interface
// answers every offset with an empty run (its end where it starts), which a
// screen reader then reads as ending one character early: the last letter
// of the field is never spoken. The field's text is all of one format, so
// here it is one run from its first character to its end.
class AccessibleTextField : public QAccessibleWidget,
                            public QAccessibleTextInterface,
                            public QAccessibleEditableTextInterface {
public:
    explicit AccessibleTextField(QLineEdit *field)
        : QAccessibleWidget(field, QAccessible::EditableText)
    {
        addControllingSignal(QStringLiteral("textChanged(const QString&)"));
        addControllingSignal(QStringLiteral("returnPressed()"));
    }

    QLineEdit *field() const { return static_cast<QLineEdit *>(widget()); }
    bool readable() const { return field()->echoMode() == QLineEdit::Normal; }

    void *interface_cast(QAccessible::InterfaceType t) override
    {
        if (t == QAccessible::TextInterface)
            return static_cast<QAccessibleTextInterface *>(this);
        if (t == QAccessible::EditableTextInterface)
            return static_cast<QAccessibleEditableTextInterface *>(this);
        return QAccessibleWidget::interface_cast(t);
    }

    QString text(QAccessible::Text t) const override
    {
        QString str;
        // A secret is told by its length only.
        if (t == QAccessible::Value && field()->echoMode() == QLineEdit::Normal)
            str = field()->text();
        else if (t == QAccessible::Value && field()->echoMode() != QLineEdit::NoEcho)
            str = QString(field()->text().size(), QLatin1Char('*'));
        if (str.isEmpty())
            str = QAccessibleWidget::text(t);
        if (str.isEmpty() && t == QAccessible::Description)
            str = field()->placeholderText();
        return str;
    }

    void setText(QAccessible::Text t, const QString &text) override
    {
        if (t != QAccessible::Value) {
            QAccessibleWidget::setText(t, text);
            return;
        }
        QString newText = text;
        if (const QValidator *validator = field()->validator()) {
            int pos = 0;
            if (validator->validate(newText, pos) != QValidator::Acceptable)
                return;
        }
        field()->setText(newText);
    }

    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        s.editable = true;
        if (field()->isReadOnly())
            s.readOnly = true;
        if (field()->echoMode() != QLineEdit::Normal)
            s.passwordEdit = true;
        s.selectableText = true;
        return s;
    }

    // QAccessibleTextInterface
    QString attributes(int offset, int *startOffset, int *endOffset) const override
    {
        const int count = characterCount();
        if (offset < 0 || offset > count) {
            *startOffset = *endOffset = offset;
            return QString();
        }
        *startOffset = 0;
        *endOffset = count;
        return QString();
    }

    QString text(int startOffset, int endOffset) const override
    {
        if (startOffset > endOffset || !readable())
            return QString();
        return field()->text().mid(startOffset, endOffset - startOffset);
    }
    int characterCount() const override { return int(field()->text().size()); }

    int cursorPosition() const override { return field()->cursorPosition(); }
    void setCursorPosition(int position) override { field()->setCursorPosition(position); }

    int selectionCount() const override { return field()->hasSelectedText() ? 1 : 0; }
    void selection(int selectionIndex, int *startOffset, int *endOffset) const override
    {
        *startOffset = *endOffset = 0;
        if (selectionIndex != 0)
            return;
        *startOffset = field()->selectionStart();
        *endOffset = *startOffset + int(field()->selectedText().size());
    }
    void addSelection(int startOffset, int endOffset) override { setSelection(0, startOffset, endOffset); }
    void removeSelection(int selectionIndex) override
    {
        if (selectionIndex == 0)
            field()->deselect();
    }
    void setSelection(int selectionIndex, int startOffset, int endOffset) override
    {
        if (selectionIndex == 0)
            field()->setSelection(startOffset, endOffset - startOffset);
    }

    // Where the character is drawn: its advance from the start of the text,
    // at the top text margin, in screen coordinates.
    QRect characterRect(int offset) const override
    {
        const QString ch = text(offset, offset + 1);
        if (ch.isEmpty())
            return QRect();
        const QFontMetrics fm(field()->font());
        const int x = int(QFontMetricsF(field()->font()).horizontalAdvance(field()->text().left(offset)));
        QRect r(x, field()->textMargins().top(), fm.horizontalAdvance(ch), fm.height());
        r.moveTo(field()->mapToGlobal(r.topLeft()));
        return r;
    }
    int offsetAtPoint(const QPoint &point) const override
    {
        return field()->cursorPositionAt(field()->mapFromGlobal(point));
    }
    void scrollToSubstring(int startIndex, int endIndex) override
    {
        field()->setCursorPosition(endIndex);
        field()->setCursorPosition(startIndex);
    }

    // Nothing of a secret's text is read; -2 is the caret.
    QString textBeforeOffset(int offset, QAccessible::TextBoundaryType boundaryType, int *startOffset,
                             int *endOffset) const override
    {
        if (!readable()) {
            *startOffset = *endOffset = -1;
            return QString();
        }
        return QAccessibleTextInterface::textBeforeOffset(offset == -2 ? cursorPosition() : offset, boundaryType,
                                                          startOffset, endOffset);
    }
    QString textAfterOffset(int offset, QAccessible::TextBoundaryType boundaryType, int *startOffset,
                            int *endOffset) const override
    {
        if (!readable()) {
            *startOffset = *endOffset = -1;
            return QString();
        }
        return QAccessibleTextInterface::textAfterOffset(offset == -2 ? cursorPosition() : offset, boundaryType,
                                                         startOffset, endOffset);
    }
    QString textAtOffset(int offset, QAccessible::TextBoundaryType boundaryType, int *startOffset,
                         int *endOffset) const override
    {
        if (!readable()) {
            *startOffset = *endOffset = -1;
            return QString();
        }
        const int at = offset == -2 ? cursorPosition() : offset;
        if (at >= characterCount()
            && (boundaryType == QAccessible::WordBoundary || boundaryType == QAccessible::SentenceBoundary)) {
            // No word or sentence starts at the end of the text. (Qt 6.4's
            // search for one never comes back from there: a screen reader
            // asking for the word at a caret after the last letter would
            // hang the application.)
            *startOffset = *endOffset = -1;
            return QString();
        }
        return QAccessibleTextInterface::textAtOffset(at, boundaryType, startOffset, endOffset);
    }

    // QAccessibleEditableTextInterface
    void deleteText(int startOffset, int endOffset) override
    {
        field()->setText(field()->text().remove(startOffset, endOffset - startOffset));
    }
    void insertText(int offset, const QString &text) override
    {
        field()->setText(field()->text().insert(offset, text));
    }
    void replaceText(int startOffset, int endOffset, const QString &text) override
    {
        field()->setText(field()->text().replace(startOffset, endOffset - startOffset, text));
    }
};

} // namespace

namespace QOVAAccessibility {

QAccessibleInterface *textFieldInterface(QLineEdit *field)
{
    return field ? new AccessibleTextField(field) : nullptr;
}

} // namespace QOVAAccessibility
