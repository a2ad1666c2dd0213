#include "ITSwitch.h"

#include "QOVAColor.h"
#include "QOVAGeometry.h"

#include "platform/TimeScale.h"

#include "QOVAFocus.h"
#include "../QOVAPageFocus.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QEasingCurve>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>

#include <mutex>

namespace {

constexpr double kKnobSize = 12;
constexpr double kKnobBottom = 3;
constexpr double kKnobInset = 1;
constexpr int kAnimationMs = 400;

QColor mix(const QColor &a, const QColor &b, double t)
{
    t = std::clamp(t, 0.0, 1.0);
    const QColor ca = a.toRgb(), cb = b.toRgb();
    QColor c;
    c.setRgbF(float(ca.redF() + (cb.redF() - ca.redF()) * t), float(ca.greenF() + (cb.greenF() - ca.greenF()) * t),
              float(ca.blueF() + (cb.blueF() - ca.blueF()) * t), float(ca.alphaF() + (cb.alphaF() - ca.alphaF()) * t));
    return c;
}

// The switch as assistive technology sees it: a check box whose value is 0
// or 1, settable, with a press action that flips it. Its changes are told by
// QAbstractButton::setChecked.
class AccessibleSwitch : public QAccessibleWidget, public QAccessibleValueInterface {
public:
    explicit AccessibleSwitch(QWidget *w)
        : QAccessibleWidget(w, QAccessible::CheckBox)
    {
    }
    ITSwitch *control() const { return static_cast<ITSwitch *>(widget()); }

    void *interface_cast(QAccessible::InterfaceType t) override
    {
        if (t == QAccessible::ValueInterface)
            return static_cast<QAccessibleValueInterface *>(this);
        return QAccessibleWidget::interface_cast(t);
    }
    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        s.checkable = true;
        s.checked = control()->isChecked();
        return s;
    }
    QStringList actionNames() const override
    {
        QStringList names = QAccessibleWidget::actionNames();
        for (const QString &name : {pressAction(), toggleAction()})
            if (!names.contains(name))
                names.append(name);
        return names;
    }
    void doAction(const QString &name) override
    {
        if (name == pressAction() || name == toggleAction()) {
            if (control()->isEnabled())
                control()->toggleByUser();
            return;
        }
        QAccessibleWidget::doAction(name);
    }
    QVariant currentValue() const override { return control()->isChecked() ? 1 : 0; }
    void setCurrentValue(const QVariant &value) override
    {
        if (control()->isEnabled())
            control()->setCheckedByUser(value.toBool());
    }
    QVariant maximumValue() const override { return 1; }
    QVariant minimumValue() const override { return 0; }
    QVariant minimumStepSize() const override { return 1; }
};

QAccessibleInterface *switchAccessibleFactory(const QString &className, QObject *object)
{
    if (className == QLatin1String("ITSwitch") && object && object->isWidgetType())
        return new AccessibleSwitch(static_cast<QWidget *>(object));
    return nullptr;
}

} // namespace

ITSwitch::ITSwitch(QWidget *parent)
    : QAbstractButton(parent)
{
    static std::once_flag factoryInstalled;
    std::call_once(factoryInstalled, [] {
        QAccessible::installFactory(switchAccessibleFactory);
        QOVAFocus::trackInput();
    });

    setCheckable(true);
    // Reached by keyboard navigation only; a click does not take the focus.
    setFocusPolicy(Qt::TabFocus);
    connect(this, &QAbstractButton::toggled, this, &ITSwitch::checkedChanged);
    m_animation = new QVariantAnimation(this);
    m_animation->setStartValue(0.0);
    m_animation->setEndValue(1.0);
    connect(m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
        m_progress = v.toDouble();
        update();
    });
    resize(38, 18);
    reloadLayerSize();
}

QColor ITSwitch::tintColor() const
{
    if (m_tintColor)
        return *m_tintColor;
    QColor c;
    c.setRgbF(0.27f, 0.86f, 0.36f, 1.0f);
    return c;
}

void ITSwitch::setTintColor(const QColor &color)
{
    m_tintColor = color;
    reloadLayer(false);
}

QColor ITSwitch::disabledBorderColor() const
{
    return m_disabledBorderColor.value_or(QColor(0, 0, 0, 128));
}

void ITSwitch::setDisabledBorderColor(const QColor &color)
{
    m_disabledBorderColor = color;
    reloadLayer(false);
}

QColor ITSwitch::disabledBackgroundColor() const
{
    return m_disabledBackgroundColor.value_or(QColor(0, 0, 0, 51));
}

void ITSwitch::setDisabledBackgroundColor(const QColor &color)
{
    m_disabledBackgroundColor = color;
    reloadLayer(false);
}

void ITSwitch::setChecked(bool checked)
{
    // A value from the device: whatever is drawn now (a user's slide half
    // way included) gives way to it at once.
    m_userFlip = false;
    m_showsValue = true;
    QAbstractButton::setChecked(checked);
    update();
}

void ITSwitch::showNoValue()
{
    m_showsValue = false;
    update();
}

void ITSwitch::flipByUser(bool checked)
{
    const bool before = isChecked();
    m_showsValue = true;
    m_userFlip = true;
    QAbstractButton::setChecked(checked);
    if (m_userFlip)
        reloadLayer(true);   // unchanged: a knob dragged away slides back
    m_userFlip = false;
    if (isChecked() != before)
        invokeTargetAction();
}

void ITSwitch::setCheckedByUser(bool checked)
{
    flipByUser(checked);
}

void ITSwitch::toggleByUser()
{
    flipByUser(!isChecked());
}

void ITSwitch::nextCheckState()
{
    flipByUser(!isChecked());
}

void ITSwitch::checkStateSet()
{
    reloadLayer(m_userFlip);
    m_userFlip = false;
}

void ITSwitch::invokeTargetAction()
{
    emit triggered(this);
}

bool ITSwitch::knobIsOn() const
{
    return m_dragged ? m_draggingTowardsOn : isChecked();
}

QRectF ITSwitch::rectForKnob() const
{
    const double x = knobIsOn() ? width() - kKnobSize - kKnobInset : kKnobInset;
    return qovaFrameF(height(), x, kKnobBottom, kKnobSize, kKnobSize);
}

ITSwitch::Look ITSwitch::targetLook() const
{
    Look look;
    look.knobX = rectForKnob().x();
    look.border = disabledBorderColor();
    if (knobIsOn()) {
        look.track = tintColor();
        look.knobInside = Qt::white;
    } else {
        look.track = Qt::transparent;
        look.knobInside = colorWithString(QStringLiteral("666668"), 1.0);
    }
    look.opacity = isEnabled() ? 1.0 : 0.5;
    if (!isEnabled())
        look.track = disabledBackgroundColor();
    return look;
}

void ITSwitch::reloadLayer(bool animate)
{
    // From wherever the drawing is now to the new look, in 0.4 s; outside a
    // drag the curve carries the knob a little past its end before it settles.
    if (!animate) {
        reloadLayerSize();
        return;
    }
    Look now;
    now.knobX = currentKnobRect().x();
    now.track = currentTrackColor();
    now.border = mix(m_from.border, m_to.border, m_progress);
    now.knobInside = currentKnobInsideColor();
    now.opacity = currentOpacity();
    m_from = now;
    m_to = targetLook();
    m_animation->stop();
    if (!isVisible()) {
        m_progress = 1.0;
        update();
        return;
    }
    QEasingCurve curve(QEasingCurve::InOutQuad);
    if (!m_dragged) {
        curve = QEasingCurve(QEasingCurve::BezierSpline);
        curve.addCubicBezierSegment(QPointF(0.25, 1.5), QPointF(0.5, 1.0), QPointF(1.0, 1.0));
    }
    m_animation->setEasingCurve(curve);
    m_animation->setDuration(platform::scaledMs(kAnimationMs));
    m_progress = 0.0;
    m_animation->start();
    update();
}

void ITSwitch::reloadLayerSize()
{
    m_animation->stop();
    m_to = targetLook();
    m_from = m_to;
    m_progress = 1.0;
    update();
}

bool ITSwitch::isAnimating() const
{
    return m_animation->state() == QAbstractAnimation::Running;
}

QRectF ITSwitch::currentKnobRect() const
{
    const double x = m_from.knobX + (m_to.knobX - m_from.knobX) * m_progress;
    return QRectF(x, rectForKnob().y(), kKnobSize, kKnobSize);
}

QColor ITSwitch::currentTrackColor() const
{
    return mix(m_from.track, m_to.track, m_progress);
}

QColor ITSwitch::currentKnobInsideColor() const
{
    return mix(m_from.knobInside, m_to.knobInside, m_progress);
}

double ITSwitch::currentOpacity() const
{
    const double t = std::clamp(m_progress, 0.0, 1.0);
    return m_from.opacity + (m_to.opacity - m_from.opacity) * t;
}

void ITSwitch::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setOpacity(currentOpacity());

    const QRectF bounds = rect();
    const double radius = bounds.height() / 2;
    // The track: fill, then a 1-point border inside its edge.
    p.setPen(Qt::NoPen);
    p.setBrush(m_showsValue ? currentTrackColor() : disabledBackgroundColor());
    p.drawRoundedRect(bounds, radius, radius);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(mix(m_from.border, m_to.border, m_progress), 1));
    const QRectF edge = bounds.adjusted(0.5, 0.5, -0.5, -0.5);
    p.drawRoundedRect(edge, edge.height() / 2, edge.height() / 2);
    if (!m_showsValue) {
        if (QOVAFocus::showsFocus(this))
            QOVAFocus::drawRing(p, bounds, radius, {QColor(Qt::white), disabledBackgroundColor()});
        return;
    }

    // The knob: a white disc under its inside disc of the state's colour.
    const QRectF knob = currentKnobRect();
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawEllipse(knob);
    p.setBrush(currentKnobInsideColor());
    p.drawEllipse(knob);

    // The ring stands out against the page around the switch and against
    // its track, whichever state it shows.
    if (QOVAFocus::showsFocus(this))
        QOVAFocus::drawRing(p, bounds, radius, {QColor(Qt::white), currentTrackColor()});
}

void ITSwitch::mousePressEvent(QMouseEvent *event)
{
    event->accept();
    if (!isEnabled() || event->button() != Qt::LeftButton)
        return;
    reloadLayer(true);
}

void ITSwitch::mouseMoveEvent(QMouseEvent *event)
{
    event->accept();
    if (!isEnabled() || !(event->buttons() & Qt::LeftButton))
        return;
    m_dragged = true;
    m_draggingTowardsOn = event->position().x() >= width() / 2.0;
    reloadLayer(true);
}

void ITSwitch::mouseReleaseEvent(QMouseEvent *event)
{
    event->accept();
    if (!isEnabled() || event->button() != Qt::LeftButton)
        return;
    const bool state = m_dragged ? m_draggingTowardsOn : !isChecked();
    // Dragging ends before the new state is drawn, so the knob settles from
    // where it was dragged to.
    m_dragged = false;
    m_draggingTowardsOn = false;
    flipByUser(state);
}

bool ITSwitch::focusNextPrevChild(bool next)
{
    if (QOVAPageFocus::keepsFocusWhenDisabled(this))
        return true;
    return QAbstractButton::focusNextPrevChild(next);
}

void ITSwitch::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Space:
        if (event->isAutoRepeat() || (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))) {
            event->ignore();
            return;
        }
        toggleByUser();
        event->accept();
        return;
    default:
        // Not QAbstractButton's: its Space press would flip a second time on
        // release, and its arrows move the focus. Only Space flips: an arrow
        // (meant to move, or pressed by a reader's review keys) never writes
        // to a device, and Return and Enter go on to the window, whose
        // default action they are (a dialog's default button, a set-up
        // step's Next).
        event->ignore();
    }
}

void ITSwitch::changeEvent(QEvent *event)
{
    QAbstractButton::changeEvent(event);
    if (event->type() == QEvent::EnabledChange)
        reloadLayer(false);
}

void ITSwitch::resizeEvent(QResizeEvent *event)
{
    QAbstractButton::resizeEvent(event);
    reloadLayerSize();
}

void ITSwitch::focusInEvent(QFocusEvent *event)
{
    QAbstractButton::focusInEvent(event);
    update();
}

void ITSwitch::focusOutEvent(QFocusEvent *event)
{
    QAbstractButton::focusOutEvent(event);
    update();
}
