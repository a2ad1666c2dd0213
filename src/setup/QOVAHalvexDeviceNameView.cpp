/*
 * Runs the device-naming step. It builds a label, a text field holding the starting name and a tip
 * beneath them, placed from a left edge of 260, and shows the bar and the indicator at step 1. A
 * key monitor turns Return in the field into a click on Next. Next reads the field and passes any
 * non-empty text to the name delegate. Once a model whose isVasko() is true arrives, a rule button
 * is added under the tip, and it opens a name-rule window.
 */
#include "QOVAHalvexDeviceNameView.h"

#include "QOVAAccessibility.h"

#include "QOVAHalvexPageControlView.h"
#include "QOVAHalvexPageIndicatorView.h"
#include "QOVANameRuleWindow.h"
#include "QOVAPageKeyMonitor.h"

#include "QOVAButton.h"
#include "QOVAColor.h"
#include "QOVAFont.h"
#include "QOVALabel.h"
#include "QOVATextField.h"

#include <QApplication>
#include <QKeyEvent>
#include <QtMath>

QWidget *QOVAHalvexDeviceNameView::firstField()
{
    return m_userNameTextField;
}

QOVAHalvexDeviceNameView::QOVAHalvexDeviceNameView(QWidget *parent, const std::optional<QString> &name)
    : QOVAHalvexOOBBaseView(parent)
{
    // An empty optional falls back to the literal. A given but null QString is turned into empty
    // text when the field is made.
    setupDeviceNameView(name ? *name : QStringLiteral("Zentaro Halvex"));
    // Return in the name field is Next, as the step's default button.
    new QOVAPageKeyMonitor(this, [this](QKeyEvent *event) {
        // Only plain Return or Enter counts, and Shift does not block it. With Control, Alt or
        // Meta held, false leaves the key to the rest of the page.
        if ((event->key() != Qt::Key_Return && event->key() != Qt::Key_Enter)
            || (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)))
            return false;
        QWidget *focus = QApplication::focusWidget();
        // The focus must be the field or inside it, so Return elsewhere on the page reaches the
        // base keyPressEvent.
        if (!focus || (focus != m_userNameTextField && !m_userNameTextField->isAncestorOf(focus)))
            return false;
        QOVAButton *next = pageControlView()->nextButton();
        // Next must be shown and enabled, both as a widget and by the button's own disabled()
        // flag. Otherwise the key is left unhandled.
        if (!next || !next->isVisible() || !next->isEnabled() || next->disabled())
            return false;
        // An auto-repeated key is still taken, but it does not click again, so holding Return
        // sends the name once.
        if (!event->isAutoRepeat())
            next->performClick();
        return true;
    });
}

void QOVAHalvexDeviceNameView::setupDeviceNameView(const QString &name)
{
    setSubTitleText(qtTrId("OOB_CHANGE_DEVICE_NAME"));
    pageControlView()->setHidden(false);
    pageControlView()->setPageControlDelegate(this);
    pageIndicatorView()->setHidden(false);
    pageIndicatorView()->setCurrentStep(1);

    m_userNameLabel = new QOVALabel(this);
    m_userNameLabel->setFont(fontWithSFProDisplay(13, QOVAFontRegular));
    m_userNameLabel->setTextColor(Qt::black);
    m_userNameLabel->setStringValue(qtTrId("OOB_DEVICE_NAME"));
    m_userNameLabel->setToolTip(QString());

    // Filled as it is made: a change of its text would reach a screen
    // reader as a caret move just before the focus, which then says only
    // the selected name and not the step.
    m_userNameTextField = new QOVATextField(name.isNull() ? QString(QLatin1String("")) : name, this);
    QOVAAccessibility::setLabel(m_userNameTextField, m_userNameLabel);

    m_tipLabel = new QOVALabel(this);
    m_tipLabel->setFont(fontWithSFProDisplay(13, QOVAFontRegular));
    m_tipLabel->setTextColor(colorWithString(QStringLiteral("212121"), 1.0));
    m_tipLabel->setStringValue(qtTrId("OOB_CHANGE_DEVICE_NAME_TIP"));
    m_tipLabel->setToolTip(QString());

    const QSize label = m_userNameLabel->sizeHint();
    m_userNameLabel->setGeometry(260, 143, label.width(), label.height());
    // bottom() + 1 is the first row under the label, so the field starts 5 points below it. For
    // example, a label at 143 with height 16 has bottom 158, which puts the field at 164.
    m_userNameTextField->setGeometry(260, m_userNameLabel->geometry().bottom() + 1 + 5, 280, 20);
    m_tipLabel->setGeometry(260, m_userNameTextField->geometry().bottom() + 1 + 16, 280,
                            qCeil(m_tipLabel->textSize(280).height()));
}

void QOVAHalvexDeviceNameView::setSettingsModel(const QOVADeviceListItemRef &model)
{
    m_settingsModel = model;
    // The model is stored every time. The button is made at most once, so a second Vasko model
    // adds no second button.
    if (!model || !model->isVasko() || m_nameRuleButton)
        return;
    m_nameRuleButton = new QOVAButton(this);
    m_nameRuleButton->setTextString(qtTrId("STRING_NAME_RULE"));
    m_nameRuleButton->setTextColor(colorWithString(QStringLiteral("0277bd"), 1.0));
    m_nameRuleButton->setBackgroundColor(Qt::transparent);
    // The button sits 5 points left of the tip's edge and 5 below the tip. Its width is the text
    // length rounded up.
    m_nameRuleButton->setGeometry(m_tipLabel->x() - 5, m_tipLabel->geometry().bottom() + 1 + 5,
                                  qCeil(m_nameRuleButton->textLength()), 16);
    m_nameRuleButton->show();
    connect(m_nameRuleButton, &QOVAButton::clicked, this, [this] { checkNameRules(); });
}

void QOVAHalvexDeviceNameView::checkNameRules()
{
    // Each click makes a new 420 by 210 window, and nothing here keeps or closes it.
    auto *window = new QOVANameRuleWindow(420, 210);
    window->show();
}

void QOVAHalvexDeviceNameView::pageControlGoNext(QOVAHalvexPageControlView *)
{
    // The text is taken as typed, with no trimming. Only an empty field is refused, so a lone
    // space is still sent.
    const QString name = m_userNameTextField->stringValue();
    if (name.isEmpty())
        return;
    if (auto *d = deviceNameDelegate())
        d->changeDeviceName(name);
}
