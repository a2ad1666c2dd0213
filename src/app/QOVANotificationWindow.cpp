#include "QOVANotificationWindow.h"

#include "AppDelegate.h"

#include "QOVAButton.h"
#include "QOVAColor.h"
#include "QOVAFont.h"
#include "QOVAImageView.h"
#include "QOVALabel.h"
#include "log/log.h"
#include "platform/TimeScale.h"

#include <QApplication>
#include <QGraphicsOpacityEffect>
#include <QPainter>
#include <QPainterPath>
#include <QParallelAnimationGroup>
#include <QPropertyAnimation>
#include <QTimer>

#include <algorithm>
#include <cmath>

namespace {
constexpr int kWidth = 300;
constexpr int kHeight = 44;
constexpr int kSubjectLine = 15;   // the device's name above the message
constexpr int kStackGap = 6;       // between toasts on screen at once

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

QPainterPath toastShape(const QRectF &rect)
{
    QPainterPath shape;
    shape.addRoundedRect(rect, kToastCornerRadius, kToastCornerRadius);
    return shape;
}
} // namespace

QWidget *QOVANotificationWindow::hostWindow(QWidget *origin)
{
    if (QWidget *main = AppDelegate::mainWindowWidget())
        return main;
    if (QWidget *active = QApplication::activeWindow())
        return active;
    return origin ? origin->window() : nullptr;
}

QOVANotificationWindow::QOVANotificationWindow(QWidget *host)
    : QWidget(host ? host : hostWindow())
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
    setFixedSize(kWidth, kHeight);
    hide();
    m_opacity = new QGraphicsOpacityEffect(this);
    m_opacity->setOpacity(0.0);
    setGraphicsEffect(m_opacity);

    m_leftView = new QWidget(this);
    m_leftView->setGeometry(0, 0, 36, kHeight);
    m_rightView = new QWidget(this);
    m_rightView->setGeometry(36, 0, kWidth - 36, kHeight);

    m_imageView = new QOVAImageView(m_leftView);
    m_imageView->setGeometry((36 - 24) / 2, (kHeight - 24) / 2, 24, 24);

    m_contentLabel = new QOVALabel(m_rightView);
    m_contentLabel->setFont(fontWithSFProDisplay(12, QOVAFontRegular));
    m_contentLabel->setGeometry(8, 8, 233, kHeight - 8 - 6);
    m_subjectLabel = new QOVALabel(m_rightView);
    m_subjectLabel->setFont(fontWithSFProDisplay(11, QOVAFontBold));
    m_subjectLabel->setGeometry(8, 6, 233, kSubjectLine);
    m_subjectLabel->hide();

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
        QFontMetrics(m_subjectLabel->font()).elidedText(deviceName, Qt::ElideMiddle, 233));
    m_subjectLabel->setToolTip(deviceName.left(256));
    m_subjectLabel->setVisible(!deviceName.isEmpty());
    m_height = deviceName.isEmpty() ? kHeight : kHeight + kSubjectLine;
    setFixedSize(kWidth, m_height);
    m_leftView->setGeometry(0, 0, 36, m_height);
    m_rightView->setGeometry(36, 0, kWidth - 36, m_height);
    m_imageView->move((36 - 24) / 2, (m_height - 24) / 2);
    setContentString(m_contentString);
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
    // The text sits at the top of its 233 x 30 area: the label is made as
    // tall as the text (the label's own top alignment would clip the first
    // line's ascenders).
    const double textHeight = std::ceil(m_contentLabel->textSize(233).height());
    const int top = m_subjectString.isEmpty() ? 8 : 6 + kSubjectLine;
    m_contentLabel->setGeometry(8, top, 233, int(std::clamp(textHeight + 4, 1.0, 30.0)));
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
    // 494 right of and 489 above the content's lower-left corner: the top
    // edge 67 below the content's top, just under the navigation bar. In
    // the host window's coordinates: where it is on the screen under X11
    // stays as it was when the toast was a window of its own.
    QWidget *host = parentWidget();
    QRect content = host ? host->rect() : QRect(0, 0, 820, 600);
    if (QWidget *view = AppDelegate::mainContentView(); view && host && host->isAncestorOf(view))
        content = QRect(view->mapTo(host, QPoint(0, 0)), view->size());
    QPoint origin(content.x() + 494, content.y() + content.height() - 489 - kHeight);
    // Toasts of one moment stack: each goes below those still on screen,
    // so none is drawn over another.
    for (const QOVANotificationWindow *other : liveToasts()) {
        if (other != this && other->parentWidget() == host && other->isVisible())
            origin.setY(std::max(origin.y(), other->y() + other->height() + kStackGap));
    }
    resize(kWidth, m_height);
    move(origin);
    m_opacity->setOpacity(0.0);
    QWidget::show();
    raise();
    QOVAAccessibility::announceAlert(this);
    showAnimation(origin);
    QTimer::singleShot(platform::scaledMs(4000), this, [this] { fadeOut(true); });
}

double QOVANotificationWindow::opacity() const
{
    return m_opacity->opacity();
}

void QOVANotificationWindow::showAnimation(const QPoint &start)
{
    auto *group = new QParallelAnimationGroup(this);
    auto *slide = new QPropertyAnimation(this, "pos", group);
    slide->setDuration(platform::scaledMs(1000));
    slide->setStartValue(start);
    slide->setEndValue(QPoint(start.x() - 30, start.y()));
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
