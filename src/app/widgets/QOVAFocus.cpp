/*
 * Follows whether the keyboard or the mouse was used last, through one application-wide event
 * filter made on first use, and builds the focus ring on that state. showsFocus joins this state
 * with the widget's own focus. The ring's colour is picked by contrast against the colours it is
 * drawn beside, and drawRing paints it in two tones. Activation keys and arrow-key moves inside a
 * group of widgets are decided by the free functions here, which keep no state of their own.
 */
#include "QOVAFocus.h"

#include "QOVAColor.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QWidget>

#include <cmath>
#include <limits>

namespace QOVAFocus {

namespace {

// Turns one colour channel in 0 to 1 into linear light; for example, 0.5 gives ((0.5 + 0.055) /
// 1.055)^2.4, about 0.214.
double channel(double c)
{
    return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

// A translucent colour is blended with white first: black at alpha 0.5 gives r = g = b = 0.5, so
// it counts as a mid grey.
double luminance(const QColor &colour)
{
    // Over white, as the pages and dialogs are.
    const double a = colour.alphaF();
    const double r = colour.redF() * a + (1 - a);
    const double g = colour.greenF() * a + (1 - a);
    const double b = colour.blueF() * a + (1 - a);
    return 0.2126 * channel(r) + 0.7152 * channel(g) + 0.0722 * channel(b);
}

// Follows the last input: a key press turns the rings on, a mouse press
// off; the widget with the focus draws again when that changes. Before any
// input the rings are on.
class InputTracker : public QObject {
public:
    // Starts true, so the focus shows its ring before any key or mouse press.
    bool keyboard = true;

    void set(bool on)
    {
        // Returning early when the mode is unchanged keeps each key press in a row from repainting
        // the focused widget again.
        if (on == keyboard)
            return;
        keyboard = on;
        if (QWidget *focus = QApplication::focusWidget())
            focus->update();
        // A tile or a bordered button draws its ring in a child on top.
        if (QWidget *focus = QApplication::focusWidget())
            for (QWidget *child : focus->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
                child->update();
    }

protected:
    // Installed on the application object, so it sees every press in every window; it returns
    // false, so each event still reaches its own target.
    bool eventFilter(QObject *, QEvent *event) override
    {
        const QEvent::Type type = event->type();
        if (type == QEvent::KeyPress)
            set(true);
        else if (type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick)
            set(false);
        return false;
    }
};

InputTracker *tracker()
{
    // The static is set only once. If no application object exists on the first call, the tracker
    // gets no parent and no filter and never follows input, so trackInput must first run after the
    // application is made.
    static InputTracker *instance = [] {
        auto *t = new InputTracker;
        if (QCoreApplication::instance()) {
            t->setParent(QCoreApplication::instance());
            QCoreApplication::instance()->installEventFilter(t);
        }
        return t;
    }();
    return instance;
}

} // namespace

void trackInput()
{
    tracker();
}

void startShowingFocus()
{
    tracker()->set(true);
}

bool keyboardInUse()
{
    return tracker()->keyboard;
}

bool showsFocus(const QWidget *widget)
{
    return widget && widget->hasFocus() && keyboardInUse();
}

// Black against white gives (1 + 0.05) / (0 + 0.05) = 21, and a colour against itself gives 1; the
// order of a and b does not matter.
double contrastRatio(const QColor &a, const QColor &b)
{
    const double la = luminance(a);
    const double lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// With no neighbours the accent passes at once, because enough is never set false. When no
// candidate reaches 3:1 against every neighbour, the near-black one is used.
QColor ringColor(std::initializer_list<QColor> neighbours)
{
    const QColor candidates[] = {colorWithString(QLatin1String(QOVATextColor::accentOnTint), 1.0), QColor(Qt::white),
                                 colorWithString(QStringLiteral("1b1b1b"), 1.0)};
    for (const QColor &candidate : candidates) {
        bool enough = true;
        for (const QColor &neighbour : neighbours)
            enough = enough && contrastRatio(candidate, neighbour) >= 3.0;
        if (enough)
            return candidate;
    }
    return candidates[2];
}

void drawRing(QPainter &painter, const QRectF &bounds, double radius, std::initializer_list<QColor> neighbours)
{
    const QColor ring = ringColor(neighbours);
    // A white ring gets the other fixed colour inside it, and any other ring gets white, so the
    // inner line always differs from the ring.
    const QColor inner = ring == QColor(Qt::white) ? colorWithString(QStringLiteral("0277bd"), 1.0) : QColor(Qt::white);
    painter.save();
    // Full opacity, so a faded widget still draws a ring at full strength.
    painter.setOpacity(1.0);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(Qt::NoBrush);
    // The 2-wide pen on a rect inset by 1 covers the outer two points, and the 1-wide pen inset by
    // 2.5 covers the next one. With bounds of 100x30 and a radius of 3, the outer radius is 2 and
    // the inner one 0.5; both are clamped to between 0 and half the height. The inner line is
    // drawn first so the ring lies over it.
    const QRectF outer = bounds.adjusted(1, 1, -1, -1);
    const double r = std::max(0.0, std::min(radius - 1, outer.height() / 2));
    painter.setPen(QPen(inner, 1));
    const QRectF in = bounds.adjusted(2.5, 2.5, -2.5, -2.5);
    const double ri = std::max(0.0, std::min(radius - 2.5, in.height() / 2));
    painter.drawRoundedRect(in, ri, ri);
    painter.setPen(QPen(ring, 2));
    painter.drawRoundedRect(outer, r, r);
    painter.restore();
}

bool isActivationKey(const QKeyEvent *event)
{
    if (event->isAutoRepeat())
        return false;
    if (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return false;
    const int key = event->key();
    return key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space;
}

bool moveInGroup(QWidget *current, int key, QWidget *root, const std::function<bool(const QWidget *)> &inGroup)
{
    // Any other key returns false, so the caller can handle it.
    if (key != Qt::Key_Left && key != Qt::Key_Right && key != Qt::Key_Up && key != Qt::Key_Down)
        return false;
    if (!current || !root)
        return true;
    // Centres are mapped into the window, so widgets under different parents can be compared.
    QWidget *window = current->window();
    const auto centre = [window](const QWidget *w) {
        return QPointF(w->mapTo(window, QPointF(w->width() / 2.0, w->height() / 2.0)));
    };
    const QPointF from = centre(current);
    QWidget *best = nullptr;
    double bestScore = std::numeric_limits<double>::max();
    for (QWidget *candidate : root->findChildren<QWidget *>()) {
        if (candidate == current || !inGroup(candidate) || !candidate->isVisible() || !candidate->isEnabled()
            || !(candidate->focusPolicy() & Qt::TabFocus) || candidate->height() <= 0)
            continue;
        // A row of a closed list keeps its place but shows nothing.
        if (candidate->visibleRegion().isEmpty())
            continue;
        const QPointF to = centre(candidate);
        const double dx = to.x() - from.x();
        const double dy = to.y() - from.y();
        double along = 0;
        double across = 0;
        switch (key) {
        case Qt::Key_Left: along = -dx; across = dy; break;
        case Qt::Key_Right: along = dx; across = dy; break;
        case Qt::Key_Up: along = -dy; across = dx; break;
        default: along = dy; across = dx; break;
        }
        // A candidate behind the current widget, or level with it, is skipped.
        if (along < 1)
            continue;
        // The nearest in that direction, preferring the same row or column.
        const double score = along + 4 * std::abs(across);
        if (score < bestScore) {
            bestScore = score;
            best = candidate;
        }
    }
    if (!best)
        return true;
    // Only the nearest enclosing scroll area scrolls, with no margin, before the focus moves.
    for (QWidget *w = best->parentWidget(); w; w = w->parentWidget()) {
        if (auto *area = qobject_cast<QScrollArea *>(w)) {
            area->ensureWidgetVisible(best, 0, 0);
            break;
        }
    }
    best->setFocus(Qt::TabFocusReason);
    return true;
}

} // namespace QOVAFocus
