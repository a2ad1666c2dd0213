/*
 * Shared builders for settings pages. Each builder creates a widget with the given parent, so the
 * Qt parent owns it, then styles the widget, shows it and returns it for the page to place.
 * fitLabel, centreOn and centreLabelOn do the sizing and centring. addReceivingViews combines
 * these builders into a stacked title, explanation and sending line with a turning spinner.
 */
#include "QOVASettingsStyle.h"

#include "QOVAProgressIndicator.h"

#include "ITSwitch.h"
#include "QOVAAccessibility.h"
#include "QOVAButton.h"
#include "QOVAColor.h"
#include "QOVADialog.h"
#include "QOVAFont.h"
#include "QOVALabel.h"

#include <QtMath>

namespace settingsstyle {

int pillWidth(const QOVAButton *button, double minimum, double radius)
{
    // The title clear of the round ends: the radius free at either side.
    const double title = button->textLength() - 10;
    // With textLength 60, minimum 88 and radius 12, the title becomes 50, plus 24 gives 74, and
    // the minimum lifts the result to 88.
    return qCeil(std::max(minimum, title + 2 * radius));
}

QString text(const char *key)
{
    return qtTrId(key);
}

QString onOff(bool on)
{
    return on ? qtTrId("STRING_ON") : qtTrId("STRING_OFF");
}

QOVALabel *rowLabel(QWidget *parent, const QString &text, const QString &color, double size, int fontType)
{
    auto *label = new QOVALabel(parent);
    label->setFont(fontWithSFProDisplay(size, fontType));
    label->setTextColor(colorWithString(color, 1.0));
    label->setStringValue(text);
    // The label is shown but not sized; callers follow with fitLabel or a resize.
    label->show();
    return label;
}

ITSwitch *rowSwitch(QWidget *parent)
{
    auto *sw = new ITSwitch(parent);
    sw->resize(38, 18);
    // Switches always start unchecked; pages set the real state afterwards.
    sw->setChecked(false);
    sw->setTintColor(colorWithString(QStringLiteral("0077bd"), 1.0));
    sw->show();
    return sw;
}

void roundCorners(QOVAButton *button, double radius)
{
    button->setCornerRadius(radius);
}

QOVAButton *accentButton(QWidget *parent, const QString &title)
{
    auto *button = new QOVAButton(parent);
    button->setTextFont(fontWithSFProDisplay(13, QOVAFontRegular));
    button->setTextString(title);
    // Type 1 with the accent title colour; the border comes from the button itself once its
    // corners are rounded.
    button->setQovaButtonType(1);
    button->setTextColor(colorWithString(QStringLiteral("0277bd"), 1.0));
    roundCorners(button, 12);
    button->show();
    return button;
}

QOVAButton *filledButton(QWidget *parent, const QString &title, const QString &fill)
{
    auto *button = new QOVAButton(parent);
    button->setTextFont(fontWithSFProDisplay(13, QOVAFontRegular));
    button->setTextString(title);
    button->setQovaButtonType(0);
    button->setTextColor(colorWithString(QStringLiteral("ffffff"), 1.0));
    button->setBackgroundColor(colorWithString(fill, 1.0));
    roundCorners(button, 12);
    button->show();
    return button;
}

QOVAButton *destructiveButton(QWidget *parent, const QString &title)
{
    QOVAButton *button = filledButton(parent, title, QStringLiteral("d11b23"));
    // The destructive role is added on top of the filled red look, keeping the button out of the
    // Escape and Return defaults.
    QOVADialog::setButtonRole(button, QOVADialog::ButtonRole::Destructive);
    return button;
}

void fitLabel(QOVALabel *label, double width)
{
    // A width of 0 or less means one line: the text is measured within 10000, and the label takes
    // that width plus 2. A given width such as 352 is kept exactly, and only the wrapped height is
    // measured.
    const QSizeF size = label->textSize(width > 0 ? width : 10000);
    label->resize(qCeil(width > 0 ? width : size.width()) + (width > 0 ? 0 : 2), qCeil(size.height()));
}

} // namespace settingsstyle

namespace settingsstyle {

int underSplitLine(QWidget *page, int gap)
{
    // The divider of every settings page is 1 point high at 44 from the top.
    (void)page;
    // The page is ignored; the value is the fixed divider position 44 plus its 1-point height: a
    // gap of 24 gives 69.
    return 45 + gap;
}

void centreOn(QWidget *widget, const QWidget *anchor, int x, int width, int height)
{
    const QRect a = anchor->geometry();
    // The vertical offset is rounded half away from zero: an 18-high switch on a 16-high title at
    // y 69 gets qRound(-1.0) = -1, so y = 68.
    widget->setGeometry(x, a.y() + qRound((a.height() - height) / 2.0), width, height);
    // A field beside its row's title is read with the title's text.
    auto *title = qobject_cast<QOVALabel *>(const_cast<QWidget *>(anchor));
    // The screen-reader name is set only when the anchor is a label and the widget inherits one of
    // these four classes; plain labels centred on a title are left alone.
    const bool field = widget->inherits("ITSwitch") || widget->inherits("QLineEdit") || widget->inherits("QComboBox")
                       || widget->inherits("QOVASecureTextView");
    if (title && field)
        QOVAAccessibility::setLabel(widget, title);
}

void centreLabelOn(QOVALabel *label, const QWidget *anchor, int x)
{
    const QSize hint = label->sizeHint();
    // The label takes its size hint, plus 2 in width, as its size.
    centreOn(label, anchor, x, hint.width() + 2, hint.height());
}

} // namespace settingsstyle

namespace settingsstyle {

void setOutlinedButtonLook(QOVAButton *button, bool enabled)
{
    if (!button)
        return;
    const QString accent = enabled ? QStringLiteral("0277bd") : QStringLiteral("d1d1d2");
    // Only the look changes: setDisabled is never called, so the button still takes clicks when
    // shown as disabled.
    button->setBorder(colorWithString(accent, 1.0), 1);
    button->setBackgroundColor(enabled ? QColor(Qt::white) : colorWithString(QStringLiteral("ececec"), 1.0));
    button->setTextColor(colorWithString(accent, 1.0));
    button->setQovaButtonType(enabled ? 1 : 0);
}

ReceivingViews addReceivingViews(QWidget *window, const QString &title, const QString &information)
{
    const QString black = QStringLiteral("000000");
    ReceivingViews views;
    views.title = rowLabel(window, title, black, 13, QOVAFontBold);
    fitLabel(views.title, 262);
    views.title->move(37, 20);
    views.information = rowLabel(window, information, black, 12, QOVAFontRegular);
    fitLabel(views.information, 350);
    // The explanation keeps at least 31 in height and exactly 350 in width, even when its text is
    // shorter.
    views.information->resize(350, std::max(views.information->height(), 31));
    views.information->move(37, views.title->geometry().bottom() + 1 + 9);
    views.sending = rowLabel(window, qtTrId("STRING_SENDING_LOGS"), black, 12, QOVAFontRegular);
    fitLabel(views.sending);
    // The sending line is at least 17 high, and the spinner is centred on that height, 5 to the
    // right of the label's text.
    views.sending->resize(views.sending->width(), std::max(views.sending->height(), 17));
    views.sending->move(37, views.information->geometry().bottom() + 1 + 2);
    views.indicator = new QOVAProgressIndicator(window);
    centreOn(views.indicator, views.sending, views.sending->geometry().right() + 1 + 5, 16, 16);
    views.indicator->show();
    // The spinner turns from the moment it is made; callers stop or hide it through the returned
    // pointers.
    views.indicator->startAnimation();
    return views;
}

} // namespace settingsstyle
