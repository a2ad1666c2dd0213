#pragma once
// The toast: an overlay of the window the user is in (an open window of a
// page, such as the camera settings or a certificate or network window,
// else the main window), drawn above whatever page is shown. Green for
// success (type 0) and red for failure (type 1), with an icon, the message
// and a small close button. In the main window it is 300 wide, over the top
// right of the content; in another window at its top right, narrower where
// the window is too small for 300, so that it lies whole inside it. Its
// height follows its text: the message is shown whole, however many lines
// it takes at the label's font (at least 44 high, as tall as a one- or
// two-line message needs; a message of more than ten lines, or of more
// than the window holds, is cut there, and its tool tip keeps it whole). It
// is a child widget, never a window of its own, so it never takes the
// keyboard and goes where its window goes, on X11 and Wayland alike. It
// slides 30 points to the left while fading in over one second (an opacity
// effect); four seconds after it was shown it fades out over one second and
// hides, and a minute later (a screen reader that lags behind reads it
// still) deletes itself. A page change leaves it as it is: it stays its
// full time, above the page the user opened. When the window it is drawn
// in closes, it goes on in the window the user is in then (the main
// window) for the rest of its time, where it was read out already.
//
// Toasts on screen at once stack: one shown while others are on screen goes
// below them. None covers the control that has the keyboard focus: a toast
// that would goes below that control (above it where there is no room
// below), also when the focus moves under a toast already shown; those
// after it stay below it. Each is announced once, as it shows; moving it
// announces nothing.
//
//   QOVANotificationWindow::showNew(true, text);
//
// Every toast goes through showNew. A toast about a device names it on a
// line of its own above the message (its name, with its serial number when
// another connected device of its family has the same name); a toast about
// a page the user has left is named, or dropped when it no longer matters
// (a failed read: the page reads again when shown). What a toast is about
// comes from the widget that asks for it (a page; the shell answers through
// the subject resolver), or from the subject the request it ends captured
// when it was made; a toast with neither names no device.
//
// Assistive technology reads it as a notification with the message as its
// name, announced (an alert event) when it shows. Without a main window (a page on its own) it is
// drawn inside the active window, or the window of the page that asks.

#include "QOVAAccessibility.h"

#include <QColor>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class QGraphicsOpacityEffect;
class QOVAButton;
class QOVAImageView;
class QOVALabel;
class QPropertyAnimation;

class QOVANotificationWindow : public QWidget, public QOVAAccessibleItem {
    Q_OBJECT
    // How far it has slid to the left of where it came in (0 .. 30).
    Q_PROPERTY(int slide READ slide WRITE setSlide)
public:
    // host: the window to draw in; the main window when none is given.
    explicit QOVANotificationWindow(QWidget *host = nullptr);

    ~QOVANotificationWindow() override;

    // Every toast that exists now, oldest first (they are children of the
    // window they are drawn in, not windows of their own), but those gone
    // from the screen and kept only for a screen reader.
    static QList<QOVANotificationWindow *> toasts();

    // The window a toast is drawn in, the one the user is in: a dialog of
    // the application that has the keys (a window of a page), else the
    // modal dialog in front (the keys are in another program, or the
    // desktop has yet to give them), else the main window, else the active
    // window, else the window of origin.
    static QWidget *hostWindow(QWidget *origin = nullptr);

    // A new toast, success (green) or failure (red), shown at once; none
    // when it is about a page the user left and no longer matters.
    static QOVANotificationWindow *showNew(bool success, const QString &text, QWidget *origin = nullptr);

    // What a toast is about: the device, captured when the request the
    // toast ends was made (its name then, and its serial number), and
    // whether the user has left the page it came from.
    //
    //   const auto subject = controller->subject();      // when asked
    //   ... later, wherever the user is:
    //   QOVANotificationWindow::showNew(true, text, subject);
    //
    // When shown, a subject with a serial number is named by the subject
    // namer (the device list's rule: the name, with the serial number when
    // another connected device of its family has the same name); one
    // without is shown as given.
    struct Subject {
        QString deviceName;
        QString serialNumber;
        bool pageLeft = false;
        bool isEmpty() const { return deviceName.isEmpty() && serialNumber.isEmpty(); }
    };
    // A toast about the subject given (a device's request that ended, also
    // after its page or the device itself has gone).
    static QOVANotificationWindow *showNew(bool success, const QString &text, const Subject &subject);
    // The subject of a toast asked by a page (origin): the page's device.
    // A toast without origin and without subject names no device.
    using SubjectResolver = std::function<std::optional<Subject>(QWidget *origin)>;
    static void setSubjectResolver(SubjectResolver resolver);
    // The line a subject is shown as (see Subject).
    using SubjectNamer = std::function<QString(const Subject &subject)>;
    static void setSubjectNamer(SubjectNamer namer);
    static QString subjectLine(const Subject &subject);
    // Toast texts that no longer matter once the user left their page.
    static void setDroppedWhenLeft(const QStringList &texts);

    QString subjectString() const { return m_subjectString; }
    void setSubjectString(const QString &deviceName);
    QOVALabel *subjectLabel() const { return m_subjectLabel; }

    int notificationType() const { return m_notificationType; }
    void setNotificationType(int type);
    QString contentString() const { return m_contentString; }
    void setContentString(const QString &text);

    // Places the toast in its window (over the main window's content), fades
    // it in and schedules its removal.
    void show();
    // The slide and fade-in from the start position (top left, in the host
    // window).
    void showAnimation(const QPoint &start);
    int slide() const { return m_slide; }
    void setSlide(int slide);
    // How opaque the toast is drawn now (0 hidden .. 1).
    double opacity() const;
    // The fade-out, then hidden. Also the close button's action.
    void removeNotificationWindow();

    QWidget *leftView() const { return m_leftView; }
    QWidget *rightView() const { return m_rightView; }
    QOVAImageView *imageView() const { return m_imageView; }
    QOVALabel *contentLabel() const { return m_contentLabel; }
    QOVAButton *closeButton() const { return m_closeButton; }
    QOVAImageView *closeImageView() const { return m_closeImage; }
    QColor leftColor() const { return m_leftColor; }
    QColor rightColor() const { return m_rightColor; }
    QColor borderColor() const { return m_borderColor; }

    // QOVAAccessibleItem: a notification (a screen reader speaks one as it
    // shows, where an alert inside a window is spoken only when it takes
    // the focus); pressing it closes it.
    QAccessible::Role accessibleRole() const override { return QAccessible::Notification; }
    // Read as the user sees it: the device it is about, then the message.
    QString accessibleText() const override
    {
        return m_subjectString.isEmpty() ? m_contentString : m_subjectString + QStringLiteral(": ") + m_contentString;
    }
    void accessiblePress() override { removeNotificationWindow(); }

protected:
    void paintEvent(QPaintEvent *event) override;
    // Follows its labels' fonts, and stays above what is added to the
    // window it is drawn in.
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    static QOVANotificationWindow *present(bool success, const QString &text, const QString &deviceName,
                                           QWidget *host);
    void initNotificationWindowUI();
    // The message's width in a toast as wide as it is now.
    int textWidth() const;
    // Its window closed under it: the rest of its time it is drawn in the
    // window the user is in now (hostWindow), below the toasts there.
    void moveToWindowInFront();
    // Sizes the labels to their texts and the toast to its labels.
    void layOutContent();
    // Where it passes as it slides in, and rests.
    QRect sweptRect() const;
    // Stacks the toasts on screen in the host (oldest first, each below the
    // one before) clear of the focused control; showing: one about to show.
    static void arrange(QWidget *host, const QOVANotificationWindow *showing = nullptr);
    static void arrangeEverywhere();
    void fadeOut(bool finalRemoval);
    // Off the screen for good: kept a while for a screen reader that has
    // yet to read it, then deleted.
    void leaveForReaders();

    // 300, less in a window too small for that.
    int m_width = 300;
    int m_notificationType = 0;
    QString m_contentString;
    QWidget *m_leftView = nullptr;
    QWidget *m_rightView = nullptr;
    QOVAImageView *m_imageView = nullptr;
    QOVALabel *m_contentLabel = nullptr;
    QOVALabel *m_subjectLabel = nullptr;
    QString m_subjectString;
    int m_height = 44;
    // Where it came in (top left, in the host); it rests m_slide to the left.
    QPoint m_anchor;
    int m_slide = 0;
    QOVAButton *m_closeButton = nullptr;
    QOVAImageView *m_closeImage = nullptr;
    QColor m_leftColor = Qt::transparent;
    QColor m_rightColor = Qt::transparent;
    QColor m_borderColor = Qt::transparent;
    QPointer<QPropertyAnimation> m_fade;
    QGraphicsOpacityEffect *m_opacity = nullptr;
};
