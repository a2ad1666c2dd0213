// The kit's text field read by a screen reader: everything a line edit's own
// interface says of it (text, caret, selection, boundaries, geometry, states,
// editing), and its text attributes as one run over the whole text, so that
// a reader that reads a line run by run reads its last character too.

#include "QOVAAccessibility.h"
#include "QOVATextField.h"

#include <QAccessible>
#include <QAccessibleEditableTextInterface>
#include <QIntValidator>
#include <QLineEdit>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

struct Pair {
    QWidget window;
    QOVATextField *field = nullptr;
    QLineEdit *plain = nullptr; // the same line edit read by the platform's own interface
    QAccessibleInterface *ours = nullptr;
    QAccessibleInterface *theirs = nullptr;

    Pair(const QString &text, QLineEdit::EchoMode mode)
    {
        QOVAAccessibility::install();
        field = new QOVATextField(&window);
        plain = new QLineEdit(&window);
        plain->setFrame(false);
        plain->setFont(field->font());
        plain->setTextMargins(field->textMargins());
        plain->setPalette(field->palette());
        for (QLineEdit *edit : {static_cast<QLineEdit *>(field), plain}) {
            edit->setEchoMode(mode);
            edit->setText(text);
            edit->setPlaceholderText(QStringLiteral("Name"));
            edit->setAccessibleName(QStringLiteral("Device Name"));
        }
        field->setGeometry(10, 10, 200, 24);
        plain->setGeometry(10, 50, 200, 24);
        window.resize(240, 100);
        window.show();
        ours = QAccessible::queryAccessibleInterface(field);
        theirs = QAccessible::queryAccessibleInterface(plain);
    }
};

struct Span {
    QString text;
    int start;
    int end;
    bool operator==(const Span &) const = default;
};

void PrintTo(const Span &s, std::ostream *os) { *os << s.text.toStdString() << " [" << s.start << "," << s.end << ")"; }

using Boundary = QString (QAccessibleTextInterface::*)(int, QAccessible::TextBoundaryType, int *, int *) const;

Span boundary(QAccessibleInterface *iface, Boundary f, int offset, QAccessible::TextBoundaryType type)
{
    Span s{QString(), -7, -7};
    s.text = (iface->textInterface()->*f)(offset, type, &s.start, &s.end);
    return s;
}

Span selectionOf(QAccessibleInterface *iface)
{
    Span s{QString::number(iface->textInterface()->selectionCount()), -7, -7};
    iface->textInterface()->selection(0, &s.start, &s.end);
    return s;
}

// What a screen reader asks of a field, asked of both and compared.
void expectReadAlike(Pair &p, const char *what)
{
    SCOPED_TRACE(what);
    ASSERT_NE(p.ours, nullptr);
    ASSERT_NE(p.theirs, nullptr);
    ASSERT_NE(p.ours->textInterface(), nullptr);
    ASSERT_NE(p.ours->editableTextInterface(), nullptr);
    EXPECT_EQ(p.ours->role(), p.theirs->role());
    for (QAccessible::Text t : {QAccessible::Name, QAccessible::Value, QAccessible::Description})
        EXPECT_EQ(p.ours->text(t), p.theirs->text(t)) << t;
    QAccessible::State s = p.ours->state(), o = p.theirs->state();
    // Only the focus differs (the two are different widgets).
    s.focused = o.focused = false;
    EXPECT_EQ(s, o);
    EXPECT_EQ(p.ours->actionInterface() != nullptr, p.theirs->actionInterface() != nullptr);
    if (p.ours->actionInterface()) {
        EXPECT_EQ(p.ours->actionInterface()->actionNames(), p.theirs->actionInterface()->actionNames());
    }

    QAccessibleTextInterface *a = p.ours->textInterface();
    QAccessibleTextInterface *b = p.theirs->textInterface();
    const int count = b->characterCount();
    EXPECT_EQ(a->characterCount(), count);
    EXPECT_EQ(a->text(0, count), b->text(0, count));
    EXPECT_EQ(a->text(2, 5), b->text(2, 5));
    EXPECT_EQ(a->text(5, 2), b->text(5, 2));
    EXPECT_EQ(a->cursorPosition(), b->cursorPosition());
    EXPECT_EQ(selectionOf(p.ours), selectionOf(p.theirs));
    // (The platform's boundary search does not come back from a word or
    // sentence asked at the end of the text: not compared there.)
    for (int offset : {-2, 0, 3, 7, count - 1, count}) {
        const int at = offset == -2 ? b->cursorPosition() : offset;
        for (auto type : {QAccessible::CharBoundary, QAccessible::WordBoundary, QAccessible::SentenceBoundary,
                          QAccessible::LineBoundary}) {
            if (at >= count && type != QAccessible::CharBoundary)
                continue;
            SCOPED_TRACE(testing::Message() << "offset " << offset << " boundary " << type);
            for (Boundary f : {&QAccessibleTextInterface::textAtOffset, &QAccessibleTextInterface::textBeforeOffset,
                               &QAccessibleTextInterface::textAfterOffset})
                EXPECT_EQ(boundary(p.ours, f, offset, type), boundary(p.theirs, f, offset, type));
        }
    }
    // At the end of the text no word or sentence starts, and the answer
    // comes back (the platform's own search for one never does).
    for (auto type : {QAccessible::WordBoundary, QAccessible::SentenceBoundary}) {
        int start = -7, end = -7;
        EXPECT_EQ(a->textAtOffset(count, type, &start, &end), QString()) << type;
        EXPECT_EQ(std::pair(start, end), std::pair(-1, -1)) << type;
    }
    // The same drawing, one 40 pixels above the other.
    const QPoint shift = p.plain->mapToGlobal(QPoint()) - p.field->mapToGlobal(QPoint());
    for (int offset : {0, 4, count - 1, count}) {
        const QRect mine = a->characterRect(offset);
        EXPECT_EQ(mine.isNull() ? mine : mine.translated(shift), b->characterRect(offset)) << offset;
    }
    for (int x : {0, 20, 60, 190})
        EXPECT_EQ(a->offsetAtPoint(p.field->mapToGlobal(QPoint(x, 12))),
                  b->offsetAtPoint(p.plain->mapToGlobal(QPoint(x, 12))))
            << x;
}

class TextFieldAccessibleTest : public testing::TestWithParam<QLineEdit::EchoMode> {};

TEST_P(TextFieldAccessibleTest, ReadAsALineEditIs)
{
    Pair p(QStringLiteral("Zentaro Halvex. Lab two"), GetParam());
    expectReadAlike(p, "caret at the end");
    for (QLineEdit *edit : {static_cast<QLineEdit *>(p.field), p.plain})
        edit->setSelection(8, 6);
    expectReadAlike(p, "a word selected");
    for (QLineEdit *edit : {static_cast<QLineEdit *>(p.field), p.plain}) {
        edit->deselect();
        edit->setCursorPosition(3);
        edit->setReadOnly(true);
    }
    expectReadAlike(p, "read-only, caret inside");

    Pair empty(QString(), GetParam());
    expectReadAlike(empty, "empty");
}

TEST_P(TextFieldAccessibleTest, EditedAsALineEditIs)
{
    Pair p(QStringLiteral("Zentaro Halvex"), GetParam());
    const std::function<void(QAccessibleInterface *)> edits[] = {
        [](QAccessibleInterface *i) { i->textInterface()->setCursorPosition(4); },
        [](QAccessibleInterface *i) { i->textInterface()->setSelection(0, 2, 6); },
        [](QAccessibleInterface *i) { i->textInterface()->removeSelection(0); },
        [](QAccessibleInterface *i) { i->textInterface()->addSelection(1, 3); },
        [](QAccessibleInterface *i) { i->textInterface()->scrollToSubstring(2, 9); },
        [](QAccessibleInterface *i) { i->editableTextInterface()->insertText(7, QStringLiteral(" 2")); },
        [](QAccessibleInterface *i) { i->editableTextInterface()->deleteText(0, 3); },
        [](QAccessibleInterface *i) { i->editableTextInterface()->replaceText(1, 4, QStringLiteral("ab")); },
        [](QAccessibleInterface *i) { i->setText(QAccessible::Value, QStringLiteral("Lab")); },
        [](QAccessibleInterface *i) { i->setText(QAccessible::Name, QStringLiteral("Other Name")); },
    };
    for (const auto &edit : edits) {
        edit(p.ours);
        edit(p.theirs);
        EXPECT_EQ(p.field->text(), p.plain->text());
        expectReadAlike(p, qPrintable(p.plain->text()));
    }
    // A value the field's validator refuses is not set, by either.
    for (QLineEdit *edit : {static_cast<QLineEdit *>(p.field), p.plain})
        edit->setValidator(new QIntValidator(0, 99, edit));
    p.ours->setText(QAccessible::Value, QStringLiteral("abc"));
    p.theirs->setText(QAccessible::Value, QStringLiteral("abc"));
    EXPECT_EQ(p.field->text(), p.plain->text());
}

INSTANTIATE_TEST_SUITE_P(EchoModes, TextFieldAccessibleTest,
                         testing::Values(QLineEdit::Normal, QLineEdit::Password, QLineEdit::PasswordEchoOnEdit,
                                         QLineEdit::NoEcho));

// The attribute runs a screen reader walks to read the line: one, from the
// first character to the end, wherever it starts asking; nothing past the text.
TEST(TextFieldAttributes, TheWholeTextIsOneRun)
{
    const struct {
        QString text;
        QLineEdit::EchoMode mode;
    } cases[] = {
        {QStringLiteral("Zentaro Halvex"), QLineEdit::Normal},
        {QStringLiteral("x"), QLineEdit::Normal},
        {QStringLiteral("secret1"), QLineEdit::Password},
        {QString(), QLineEdit::Normal},
    };
    for (const auto &c : cases) {
        Pair p(c.text, c.mode);
        QAccessibleTextInterface *text = p.ours->textInterface();
        const int count = text->characterCount();
        SCOPED_TRACE(c.text.toStdString());
        // Run by run, as a reader walks it: every character is in a run.
        QString read;
        for (int offset = 0; offset < count;) {
            int start = -7, end = -7;
            EXPECT_EQ(text->attributes(offset, &start, &end), QString());
            EXPECT_EQ(start, 0);
            EXPECT_EQ(end, count);
            ASSERT_GT(end, offset);
            read += text->text(offset, end);
            offset = end;
        }
        EXPECT_EQ(read, text->text(0, count));
        int start = -7, end = -7;
        text->attributes(count, &start, &end);
        EXPECT_EQ(std::pair(start, end), std::pair(0, count)) << "at the end of the text";
        text->attributes(count + 1, &start, &end);
        EXPECT_EQ(start, end) << "past the text";
    }
}

} // namespace
