#include "QOVANetworkStyle.h"

#include "QOVAAccessibility.h"
#include "QOVAButton.h"
#include "QOVAColor.h"
#include "QOVAFont.h"
#include "QOVALabel.h"

#include <QWidget>

namespace qovanet {

QuietInside::QuietInside(QWidget *dialog)
    : m_dialog(dialog)
{
    if (s_current || !dialog)
        return;
    s_current = this;
    m_unshown = !dialog->isVisible();
    m_previous = QAccessible::installUpdateHandler(pass);
}

QuietInside::~QuietInside()
{
    if (s_current != this)
        return;
    QAccessible::installUpdateHandler(m_previous);
    s_current = nullptr;
}

void QuietInside::pass(QAccessibleEvent *event)
{
    QuietInside *self = s_current;
    if (!self)
        return;
    QWidget *dialog = self->m_dialog;
    // The widget told of (an item of a list: the list's), and whether it
    // is the dialog's, in the dialog or in a list it drops down.
    QWidget *widget = QOVAAccessibility::widgetTold(event);
    bool inside = false;
    for (QWidget *up = widget ? widget->parentWidget() : nullptr; up && !inside; up = up->parentWidget())
        inside = up == dialog;
    if (dialog && (inside || (widget == dialog && self->m_unshown && !dialog->isVisible())))
        return;
    // Passed on to what was there before (which may install itself again
    // as it passes the event on).
    QAccessible::installUpdateHandler(self->m_previous);
    QAccessible::updateAccessibility(event);
    QAccessible::installUpdateHandler(pass);
}

QOVAButton *chooseFileButton(QWidget *parent)
{
    auto *button = new QOVAButton(parent);
    button->setQovaButtonType(0);
    button->setBackgroundColor(Qt::white);
    button->setTextString(qtTrId("STRING_CHOOSE_FILE"));
    button->setTextColor(colorWithString(QStringLiteral("616161"), 1.0));
    // A border of the button's own, so that its title is placed inside it,
    // and the size of the file's name beside it.
    button->setTextFont(fontWithSFProDisplay(12, QOVAFontRegular));
    button->setBorder(colorWithString(QLatin1String(QOVAEdgeColor::control), 1.0), 1);
    button->setCornerRadius(2);
    return button;
}

QOVALabel *fileNameLabel(QWidget *parent)
{
    auto *label = new QOVALabel(parent);
    label->setStringValue(qtTrId("STRING_NO_FILE_CHOSEN"));
    label->setTextColor(colorWithString(QLatin1String(QOVATextColor::secondary), 1.0));
    label->setFont(fontWithSFProDisplay(12, QOVAFontRegular));
    label->setMaximumNumberOfLines(1);
    return label;
}

QOVALabel *rowLabel(QWidget *parent, const QString &text, const QFont &font)
{
    auto *label = new QOVALabel(parent);
    label->setStringValue(text);
    label->setFont(font);
    label->setTextColor(Qt::black);
    label->setAlignment(QOVALabel::AlignRight);
    label->setMaximumNumberOfLines(1);
    return label;
}

} // namespace qovanet
