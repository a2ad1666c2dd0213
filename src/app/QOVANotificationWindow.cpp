#include "QOVANotificationWindow.h"

#include "QOVAButton.h"
#include "QOVAColor.h"
#include "QOVAFont.h"
#include "QOVAImageView.h"
#include "QOVALabel.h"
#include "QOVAShell.h"
#include "log/log.h"
#include "platform/TimeScale.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QApplication>
#include <QChildEvent>
#include <QDialog>
#include <QGraphicsOpacityEffect>
#include <QMainWindow>
#include <QPainter>
#include <QPainterPath>
#include <QParallelAnimationGroup>
#include <QPropertyAnimation>
#include <QTimer>

#include <algorithm>
#include <cmath>

namespace {
constexpr int kWidth = 300;
constexpr int kHeight = 44;        // the least height (a message of one or two lines)
constexpr int kSubjectLine = 15;   // the device's name above the message (the least)
constexpr int kStackGap = 6;       // between toasts on screen at once
constexpr int kTextWidth = 233;    // the message's width
constexpr int kSlide = 30;         // how far it slides in to the left
constexpr int kBelowBar = 67;      // its top edge below the content's top
constexpr int kMostLines = 10;     // a longer message is cut there
constexpr int kFocusMargin = 3;    // kept clear around the focused control (its focus ring)
constexpr int kWindowEdge = 10;    // kept clear of a window's edges (a window of a page)
constexpr int kLeastWidth = 120;   // narrowed no further in a small window

QOVANotificationWindow::SubjectResolver &subjectResolver()
{
    static QOVANotificationWindow::SubjectResolver resolver;
    return resolver;
}

QOVANotificationWindow::SubjectNamer &subjectNamer()
{
    static QOVANotificationWindow::SubjectNamer namer;
    return namer;
}

QList<QOVANotificationWindow *> &liveToasts()
{
    static QList<QOVANotificationWindow *> toasts;
    return toasts;
}

// Toasts gone from the screen and kept for a screen reader that has yet to
// read them (see leaveForReaders), oldest first.
QList<QOVANotificationWindow *> &toastsKeptForReaders()
{
    static QList<QOVANotificationWindow *> toasts;
    return toasts;
}
// How long an ended toast is kept for a screen reader, and how many at most.
constexpr int kKeptForReadersMs = 60000;
constexpr qsizetype kMostKeptForReaders = 16;

QStringList &droppedWhenLeft()
{
    static QStringList texts;
    return texts;
}
constexpr double kToastCornerRadius = 8;

// The main window's content area (its central widget) in the host's
// coordinates; the host's whole area when it is not the main window. (Asked
// of the host alone: the focus also moves while the main window is being
// destroyed.)
QRect contentIn(QWidget *host)
{
    if (!host)
        return QRect(0, 0, 820, 600);
    if (auto *main = qobject_cast<QMainWindow *>(host); main && main->centralWidget())
        return main->centralWidget()->geometry();
    return host->rect();
}

bool isMainWindow(const QWidget *host)
{
    const auto *main = qobject_cast<const QMainWindow *>(host);
    return main && main->centralWidget();
}

// A window of the application the user is in over the main window: a
// dialog on screen (a window of a page, an alert, a chooser) that holds a
// toast of the least width and height.
QDialog *shownDialog(QWidget *window)
{
    auto *dialog = qobject_cast<QDialog *>(window);
    if (!dialog || !dialog->isWindow() || !dialog->isVisible() || dialog->isMinimized())
        return nullptr;
    const bool holds = dialog->width() >= kLeastWidth + kSlide + 2 * kWindowEdge
                       && dialog->height() >= kHeight + 2 * kWindowEdge;
    return holds ? dialog : nullptr;
}

// How wide a toast is in the host: 300, narrower in a window too small for
// that, so that it lies whole inside it all the way it slides.
int widthIn(QWidget *host)
{
    if (!host || isMainWindow(host))
        return kWidth;
    return std::clamp(host->width() - 2 * kWindowEdge - kSlide, kLeastWidth, kWidth);
}

// Where a toast of that width comes in (its top left, in the host's
// coordinates): in the main window 494 right of the content's left edge
// and 67 below its top, just under the navigation bar; in another window
// at its top right, so that it ends its slide inside it.
int topIn(QWidget *host)
{
    return contentIn(host).y() + (!host || isMainWindow(host) ? kBelowBar : kWindowEdge);
}

QPoint startIn(QWidget *host, int width)
{
    const QRect content = contentIn(host);
    if (!host || isMainWindow(host))
        return QPoint(content.x() + 494, topIn(host));
    return QPoint(std::max(kSlide, content.right() + 1 - kWindowEdge - width), topIn(host));
}

// Where the control with the keyboard focus is drawn, in the host's
// coordinates, with its focus ring (none: no focus in the host's window).
// In a list, the focused row.
QRect focusIn(QWidget *host)
{
    QWidget *focus = QApplication::focusWidget();
    if (!host || !focus || !focus->isVisible() || focus->window() != host->window()
        || (host != focus && !host->isAncestorOf(focus)))
        return QRect();
    QRect area = focus->rect();
    QWidget *drawnIn = focus;
    if (auto *list = qobject_cast<QAbstractItemView *>(focus); list && list->currentIndex().isValid()) {
        area = list->visualRect(list->currentIndex()).intersected(list->viewport()->rect());
        drawnIn = list->viewport();
        if (area.isEmpty())
            return QRect();
    }
    area = QRect(drawnIn->mapTo(host, area.topLeft()), area.size());
    return area.adjusted(-kFocusMargin, -kFocusMargin, kFocusMargin, kFocusMargin);
}

// For its life every accessibility update is passed on but the showing of
// the widget given (and of its parts): a toast moved to another window is
// on screen again, not news a screen reader would read out a second time.
class QuietShowing {
public:
    explicit QuietShowing(QWidget *widget)
    {
        s_widget = widget;
        s_previous = QAccessible::installUpdateHandler(pass);
    }
    ~QuietShowing()
    {
        QAccessible::installUpdateHandler(s_previous);
        s_widget = nullptr;
        s_previous = nullptr;
    }
    QuietShowing(const QuietShowing &) = delete;
    QuietShowing &operator=(const QuietShowing &) = delete;

private:
    static void pass(QAccessibleEvent *event)
    {
        auto *object = qobject_cast<QWidget *>(event->object());
        if (event->type() == QAccessible::ObjectShow && object && s_widget
            && (object == s_widget || s_widget->isAncestorOf(object)))
            return;
        QAccessible::installUpdateHandler(s_previous);
        QAccessible::updateAccessibility(event);
        QAccessible::installUpdateHandler(pass);
    }
    static inline QWidget *s_widget = nullptr;
    static inline QAccessible::UpdateHandler s_previous = nullptr;
};

QPainterPath toastShape(const QRectF &rect)
{
    QPainterPath shape;
    shape.addRoundedRect(rect, kToastCornerRadius, kToastCornerRadius);
    return shape;
}
} // namespace

QWidget *QOVANotificationWindow::hostWindow(QWidget *origin)
{
    // The window the user is in: a dialog that has the keys, else the one
    // in front that holds them while no window has them (the user is in
    // another program, or the desktop has yet to say), else the main window.
    if (QDialog *dialog = shownDialog(QApplication::activeWindow()))
        return dialog;
    if (QDialog *dialog = shownDialog(QApplication::activeModalWidget()))
        return dialog;
    if (QWidget *main = QOVAShell::parentWindow())
        return main;
    if (QWidget *active = QApplication::activeWindow())
        return active;
    return origin ? origin->window() : nullptr;
}

QOVANotificationWindow::QOVANotificationWindow(QWidget *host)
    : QWidget(host ? host : hostWindow())
    , m_width(widthIn(parentWidget()))
{
    liveToasts().append(this);
    initNotificationWindowUI();
}

QOVANotificationWindow::~QOVANotificationWindow()
{
    liveToasts().removeAll(this);
    toastsKeptForReaders().removeAll(this);
}

QList<QOVANotificationWindow *> QOVANotificationWindow::toasts()
{
    return liveToasts();
}

void QOVANotificationWindow::initNotificationWindowUI()
{
    // A child of the window, drawn over its content: it never takes the
    // keyboard, so what the user types next still goes to the field they
    // were typing in (a password tried again).
    setFocusPolicy(Qt::NoFocus);
    setFixedSize(m_width, kHeight);
    // Where the focus goes, no toast stays over it.
    static const bool followsFocus = [] {
        QObject::connect(qApp, &QApplication::focusChanged, qApp, [] { arrangeEverywhere(); });
        return true;
    }();
    Q_UNUSED(followsFocus);
    hide();
    m_opacity = new QGraphicsOpacityEffect(this);
    m_opacity->setOpacity(0.0);
    setGraphicsEffect(m_opacity);

    m_leftView = new QWidget(this);
    m_leftView->setGeometry(0, 0, 36, kHeight);
    m_rightView = new QWidget(this);
    m_rightView->setGeometry(36, 0, m_width - 36, kHeight);

    m_imageView = new QOVAImageView(m_leftView);
    m_imageView->setGeometry((36 - 24) / 2, (kHeight - 24) / 2, 24, 24);

    m_contentLabel = new QOVALabel(m_rightView);
    m_contentLabel->setFont(fontWithSFProDisplay(12, QOVAFontRegular));
    m_contentLabel->setGeometry(8, 8, textWidth(), kHeight - 8 - 6);
    m_contentLabel->installEventFilter(this);
    m_subjectLabel = new QOVALabel(m_rightView);
    m_subjectLabel->setFont(fontWithSFProDisplay(11, QOVAFontBold));
    m_subjectLabel->setGeometry(8, 6, textWidth(), kSubjectLine);
    m_subjectLabel->hide();
    m_subjectLabel->installEventFilter(this);

    m_closeButton = new QOVAButton(m_rightView);
    m_closeButton->setBackgroundColor(Qt::transparent);
    m_closeButton->hiddenImage(true);
    m_closeButton->setAccessibleName(qtTrId("STRING_TOAST_CLOSE"));
    // Not in the window's Tab chain: the toast goes away by itself.
    m_closeButton->setFocusPolicy(Qt::NoFocus);
    m_closeButton->setGeometry(m_rightView->width() - 8 - 6, 8, 6, 6);
    m_closeImage = new QOVAImageView(m_closeButton);
    m_closeImage->setImageScaling(QOVAImageView::ScaleAxesIndependently);
    m_closeImage->setGeometry(0, 0, 6, 6);
    connect(m_closeButton, &QOVAButton::clicked, this, [this] { removeNotificationWindow(); });
}

QOVANotificationWindow *QOVANotificationWindow::showNew(bool success, const QString &text, QWidget *origin)
{
    std::optional<Subject> subject;
    if (subjectResolver())
        subject = subjectResolver()(origin);
    if (subject && subject->pageLeft && droppedWhenLeft().contains(text)) {
        QOVA_LOG(INFO, UI, "Toast dropped, its page was left: %s", qUtf8Printable(text));
        return nullptr;
    }
    return present(success, text, subject ? subjectLine(*subject) : QString(), hostWindow(origin));
}

QOVANotificationWindow *QOVANotificationWindow::showNew(bool success, const QString &text, const Subject &subject)
{
    return present(success, text, subjectLine(subject), hostWindow());
}

QString QOVANotificationWindow::subjectLine(const Subject &subject)
{
    if (subject.serialNumber.isEmpty() || !subjectNamer())
        return subject.deviceName;
    return subjectNamer()(subject);
}

void QOVANotificationWindow::setSubjectNamer(SubjectNamer namer)
{
    subjectNamer() = std::move(namer);
}

QOVANotificationWindow *QOVANotificationWindow::present(bool success, const QString &text, const QString &deviceName,
                                                        QWidget *host)
{
    auto *toast = new QOVANotificationWindow(host);
    toast->setNotificationType(success ? 0 : 1);
    if (!deviceName.isEmpty())
        toast->setSubjectString(deviceName);
    toast->setContentString(text);
    toast->show();
    return toast;
}

void QOVANotificationWindow::setSubjectResolver(SubjectResolver resolver)
{
    subjectResolver() = std::move(resolver);
}

void QOVANotificationWindow::setDroppedWhenLeft(const QStringList &texts)
{
    droppedWhenLeft() = texts;
}

void QOVANotificationWindow::setSubjectString(const QString &deviceName)
{
    m_subjectString = deviceName;
    m_subjectLabel->setTextColor(m_leftColor);
    m_subjectLabel->setStringValue(
        QFontMetrics(m_subjectLabel->font()).elidedText(deviceName, Qt::ElideMiddle, textWidth()));
    m_subjectLabel->setToolTip(deviceName.left(256));
    m_subjectLabel->setVisible(!deviceName.isEmpty());
    layOutContent();
}

void QOVANotificationWindow::setNotificationType(int type)
{
    m_notificationType = type;
    struct Kind {
        const char *left, *right, *icon, *close;
    };
    static const Kind kinds[] = {
        {"147217", "eafee9", "icon_caution_success", "icon_close_green"},
        {QOVATextColor::failure, "ffe0e0", "icon_caution_failed", "icon_close_red"},
    };
    if (type != 0 && type != 1)
        return;
    const Kind &k = kinds[type];
    m_leftColor = colorWithString(QLatin1String(k.left), 1.0);
    m_rightColor = colorWithString(QLatin1String(k.right), 1.0);
    m_borderColor = m_leftColor;
    m_imageView->setImageName(QLatin1String(k.icon));
    m_closeImage->setImageName(QLatin1String(k.close));
    m_contentLabel->setTextColor(m_leftColor);
    m_subjectLabel->setTextColor(m_leftColor);
    update();
}

void QOVANotificationWindow::setContentString(const QString &text)
{
    m_contentString = text;
    m_contentLabel->setStringValue(text);
    layOutContent();
}

int QOVANotificationWindow::textWidth() const
{
    return m_width - (kWidth - kTextWidth);
}

void QOVANotificationWindow::layOutContent()
{
    const int textWidth = this->textWidth();
    // The device's name: one line, shortened in the middle, as tall as its
    // font needs.
    int subjectHeight = 0;
    if (!m_subjectString.isEmpty()) {
        const QFontMetricsF metrics(m_subjectLabel->font());
        subjectHeight = std::max(kSubjectLine, int(std::ceil(metrics.lineSpacing())) + 2);
        // (Shortened again when its font changes; what it is read as stays.)
        m_subjectLabel->setTextString(
            QFontMetrics(m_subjectLabel->font()).elidedText(m_subjectString, Qt::ElideMiddle, textWidth));
        m_subjectLabel->setGeometry(8, 6, textWidth, subjectHeight);
    }
    const int top = m_subjectString.isEmpty() ? 8 : 6 + subjectHeight;
    // The message: the label is as tall as its text, which then sits at its
    // top (the label's own top alignment would clip the first line's
    // ascenders, and a label shorter than its text cuts its first and last
    // lines). Past kMostLines lines, or past what the window it is drawn in
    // holds, it is cut short with an ellipsis.
    m_contentLabel->setTextString(m_contentString);
    const double lineHeight = QFontMetricsF(m_contentLabel->font()).lineSpacing();
    double most = kMostLines * lineHeight + 0.5;
    if (QWidget *host = parentWidget(); host && !isMainWindow(host))
        most = std::max(lineHeight + 0.5, std::min(most, double(host->height() - 2 * kWindowEdge - top - 6 - 2)));
    if (m_contentLabel->textSize(textWidth).height() > most) {
        const QString ellipsis(QChar(0x2026));
        qsizetype fits = 0, over = m_contentString.size();
        while (over - fits > 1) {
            const qsizetype middle = (fits + over) / 2;
            m_contentLabel->setTextString(m_contentString.left(middle).trimmed() + ellipsis);
            (m_contentLabel->textSize(textWidth).height() > most ? over : fits) = middle;
        }
        m_contentLabel->setTextString(m_contentString.left(fits).trimmed() + ellipsis);
    }
    const int textHeight = int(std::ceil(m_contentLabel->textSize(textWidth).height()));
    m_contentLabel->setGeometry(8, top, textWidth, std::max(1, textHeight + 2));
    const int least = m_subjectString.isEmpty() ? kHeight : kHeight + kSubjectLine;
    m_height = std::max(least, m_contentLabel->geometry().bottom() + 1 + 6);
    setFixedSize(m_width, m_height);
    m_leftView->setGeometry(0, 0, 36, m_height);
    m_rightView->setGeometry(36, 0, m_width - 36, m_height);
    m_imageView->move((36 - 24) / 2, (m_height - 24) / 2);
    m_closeButton->move(m_rightView->width() - 8 - 6, 8);
    // Taller or shorter, it keeps clear of the focus and of the toasts
    // after it.
    if (isVisible())
        arrange(parentWidget());
}

bool QOVANotificationWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::FontChange && (watched == m_contentLabel || watched == m_subjectLabel)) {
        layOutContent();
    } else if (event->type() == QEvent::Hide && watched == parentWidget() && !event->spontaneous()) {
        // The window it is drawn in closes (or goes as it is deleted): the
        // rest of its time it is drawn in the window the user is in then.
        moveToWindowInFront();
    } else if (event->type() == QEvent::ChildAdded && watched == parentWidget()) {
        // Whatever is added to the window later (an overlay of a page)
        // goes above its other children: the toast goes back on top, once
        // the child is in place.
        auto *child = qobject_cast<QWidget *>(static_cast<QChildEvent *>(event)->child());
        if (child && !qobject_cast<QOVANotificationWindow *>(child) && liveToasts().contains(this)) {
            QMetaObject::invokeMethod(
                this,
                [this] {
                    if (isVisible() && liveToasts().contains(this))
                        raise();
                },
                Qt::QueuedConnection);
        }
    }
    return QWidget::eventFilter(watched, event);
}

void QOVANotificationWindow::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QPainterPath shape = toastShape(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
    p.setClipPath(shape);
    p.fillRect(m_leftView->geometry(), m_leftColor);
    p.fillRect(m_rightView->geometry(), m_rightColor);
    p.setClipping(false);
    p.setPen(QPen(m_borderColor, 1));
    p.setBrush(Qt::NoBrush);
    p.drawPath(shape);
}

void QOVANotificationWindow::show()
{
    // In the main window 494 right of and 489 above the content's lower-left
    // corner: the top edge 67 below the content's top, just under the
    // navigation bar (where it is on the screen under X11 stays as it was
    // when the toast was a window of its own); at the top right of any
    // other window.
    QWidget *host = parentWidget();
    const QPoint origin = startIn(host, m_width);
    resize(m_width, m_height);
    m_anchor = origin;
    m_slide = 0;
    move(origin);
    // Below the toasts still on screen, clear of the focus, before it shows.
    arrange(host, this);
    m_opacity->setOpacity(0.0);
    QWidget::show();
    raise();
    if (host)
        host->installEventFilter(this);
    QOVAAccessibility::announceAlert(this);
    showAnimation(m_anchor);
    QTimer::singleShot(platform::scaledMs(4000), this, [this] { fadeOut(true); });
}

void QOVANotificationWindow::moveToWindowInFront()
{
    QWidget *from = parentWidget();
    // Only a toast on screen moves (one kept hidden for a screen reader goes
    // with its window), and only to a window on screen: not while the
    // application goes down, the main window with it.
    if (!from || isHidden() || !liveToasts().contains(this))
        return;
    QWidget *to = hostWindow();
    if (!to || to == from || from->isAncestorOf(to) || !to->isVisible())
        return;
    from->removeEventFilter(this);
    setParent(to);
    to->installEventFilter(this);
    // Its size and place in the new window; the slide, the fade and the
    // time left go on as they were. Below the toasts already there, and
    // announced no more.
    m_width = widthIn(to);
    layOutContent();
    m_anchor = startIn(to, m_width);
    move(m_anchor - QPoint(m_slide, 0));
    liveToasts().removeAll(this);
    liveToasts().append(this);
    arrange(to, this);
    {
        const QuietShowing quiet(this);
        QWidget::show();
    }
    raise();
}

QRect QOVANotificationWindow::sweptRect() const
{
    return QRect(m_anchor - QPoint(kSlide, 0), QSize(width() + kSlide, height()));
}

void QOVANotificationWindow::setSlide(int slide)
{
    m_slide = slide;
    move(m_anchor - QPoint(slide, 0));
}

void QOVANotificationWindow::arrange(QWidget *host, const QOVANotificationWindow *showing)
{
    if (!host)
        return;
    const QRect content = contentIn(host);
    const QRect focus = focusIn(host);
    int previousBottom = topIn(host) - kStackGap;
    // Oldest first: a toast keeps its place unless one before it, or the
    // focus, has come to it.
    for (QOVANotificationWindow *toast : liveToasts()) {
        if (toast->parentWidget() != host || (!toast->isVisible() && toast != showing))
            continue;
        int y = std::max(toast->m_anchor.y(), previousBottom + kStackGap);
        const QRect swept = toast->sweptRect();
        if (focus.isValid() && QRect(swept.x(), y, swept.width(), swept.height()).intersects(focus)) {
            // Below the focus, where there is room; else above it, where
            // there is room after the toasts before; else where it was.
            const int below = focus.bottom() + 1 + kStackGap;
            const int above = focus.top() - kStackGap - toast->height();
            if (below + toast->height() <= content.bottom() + 1)
                y = below;
            else if (above >= previousBottom + kStackGap)
                y = above;
        }
        if (y != toast->m_anchor.y()) {
            toast->m_anchor.setY(y);
            toast->move(toast->m_anchor - QPoint(toast->m_slide, 0));
        }
        previousBottom = y + toast->height();
    }
}

void QOVANotificationWindow::arrangeEverywhere()
{
    QList<QWidget *> hosts;
    for (QOVANotificationWindow *toast : liveToasts()) {
        if (toast->isVisible() && toast->parentWidget() && !hosts.contains(toast->parentWidget()))
            hosts.append(toast->parentWidget());
    }
    for (QWidget *host : hosts)
        arrange(host);
}

double QOVANotificationWindow::opacity() const
{
    return m_opacity->opacity();
}

void QOVANotificationWindow::showAnimation(const QPoint &start)
{
    m_anchor = start;
    setSlide(0);
    auto *group = new QParallelAnimationGroup(this);
    // The slide is an offset from where it came in: moved while it slides
    // (the focus came to it), it goes on sliding where it was moved to.
    auto *slide = new QPropertyAnimation(this, "slide", group);
    slide->setDuration(platform::scaledMs(1000));
    slide->setStartValue(0);
    slide->setEndValue(kSlide);
    auto *fade = new QPropertyAnimation(m_opacity, "opacity", group);
    fade->setDuration(platform::scaledMs(1000));
    fade->setStartValue(0.0);
    fade->setEndValue(1.0);
    group->addAnimation(slide);
    group->addAnimation(fade);
    m_fade = fade;
    group->start(QAbstractAnimation::DeleteWhenStopped);
}

void QOVANotificationWindow::removeNotificationWindow()
{
    fadeOut(false);
}

void QOVANotificationWindow::fadeOut(bool finalRemoval)
{
    // A fade-out replaces a fade-in still running.
    if (m_fade && m_fade->group())
        m_fade->group()->stop();
    auto *fade = new QPropertyAnimation(m_opacity, "opacity", this);
    fade->setDuration(platform::scaledMs(1000));
    fade->setStartValue(m_opacity->opacity());
    fade->setEndValue(0.0);
    connect(fade, &QPropertyAnimation::finished, this, [this, finalRemoval] {
        hide();
        if (finalRemoval)
            leaveForReaders();
    });
    m_fade = fade;
    fade->start(QAbstractAnimation::DeleteWhenStopped);
}

void QOVANotificationWindow::leaveForReaders()
{
    liveToasts().removeAll(this);
    // A screen reader reads a notification's name when it comes to the
    // event of its showing: on a busy machine, or after a burst of other
    // events, that is seconds later, when the toast may have left the
    // screen. Deleted by then, it would be read as a notification without
    // a name, and its news lost. So it stays, hidden and out of toasts(),
    // for a minute more (the last few toasts at most).
    if (toastsKeptForReaders().contains(this))
        return;
    toastsKeptForReaders().append(this);
    while (toastsKeptForReaders().size() > kMostKeptForReaders)
        toastsKeptForReaders().takeFirst()->deleteLater();
    QTimer::singleShot(platform::scaledMs(kKeptForReadersMs), this, [this] { deleteLater(); });
}
