#pragma once
// Every toast shown while the record exists (or since it was last cleared),
// in order, taken as it first shows (one moved to another window as its
// window closes shows again, and is the same toast): its style, its text, the device line above
// it and what assistive technology reads as its name. In the tests a toast
// stays on screen only a moment (their time runs at a hundredth), which a
// loaded machine lets pass between two looks at the screen: whether one
// came is read here, never off the screen.
//
// A check that a toast came waits for the record to hold it; a check that
// none came reads the whole record at an event the test waits for anyway
// (the answer that would have brought it has been handled).
//
//   testsupport::ToastRecorder shown;
//   click(saveButton);
//   ASSERT_TRUE(waitUntil([&] { return shown.has(false, qtTrId("NOTIFICATION_TIP_SAVE_FAILED")); }));
//   shown.clear();
//   click(saveButton);   // taken this time
//   ASSERT_TRUE(waitUntil([&] { return savedOnTheDevice(); }) && runPostedEvents());
//   EXPECT_TRUE(shown.isEmpty()) << qPrintable(shown.describe());
//
// Helpers that are free functions use the process's own record,
// ToastRecorder::process(), which their fixture clears as each test starts
// (closeToasts() clears it too).

#include "QOVANotificationWindow.h"

#include <QAccessible>
#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <algorithm>

namespace testsupport {

class ToastRecorder : public QObject {
public:
    struct Toast {
        bool success;
        QString text;
        bool operator==(const Toast &) const = default;
    };

    ToastRecorder() { qApp->installEventFilter(this); }
    ~ToastRecorder() override { qApp->removeEventFilter(this); }
    ToastRecorder(const ToastRecorder &) = delete;
    ToastRecorder &operator=(const ToastRecorder &) = delete;

    // The record that lives as long as the process (made on first use).
    static ToastRecorder &process()
    {
        static ToastRecorder *recorder = new ToastRecorder;
        return *recorder;
    }

    const QList<Toast> &all() const { return m_shown; }
    bool isEmpty() const { return m_shown.isEmpty(); }
    bool has(bool success, const QString &text) const { return m_shown.contains(Toast{success, text}); }
    // Whether a toast of that text (looked up by its key) came, of either style.
    bool shown(const char *key) const { return texts().contains(qtTrId(key)); }
    void clear()
    {
        m_shown.clear();
        m_subjects.clear();
        m_names.clear();
        m_mostOnScreen = m_onScreen;
        m_sinceFirst.invalidate();
    }
    // The texts alone, in the order shown.
    QStringList texts() const
    {
        QStringList out;
        for (const Toast &toast : m_shown)
            out << toast.text;
        return out;
    }

    // How many times that text was shown.
    int count(const QString &text) const { return int(texts().count(text)); }
    // The device line of each toast (empty for none), in order.
    const QStringList &subjects() const { return m_subjects; }
    // The device line of each toast that showed that text, in order.
    QStringList subjectsOf(const QString &text) const { return of(m_subjects, text); }
    // What assistive technology read as the name of each toast that showed
    // that text, in order.
    QStringList namesOf(const QString &text) const { return of(m_names, text); }

    // The toasts on screen now, counted as they show and hide while the
    // record exists; the most on screen at once since the record began (or
    // was cleared); the milliseconds since its first toast showed (-1: none
    // yet). What a toast on screen stood for, taken as it happened.
    int onScreen() const { return m_onScreen; }
    int mostOnScreen() const { return m_mostOnScreen; }
    qint64 msSinceFirst() const { return m_sinceFirst.isValid() ? m_sinceFirst.elapsed() : -1; }

    // "success: <text> | failure: <text>", for a failed check's message.
    QString describe() const
    {
        QStringList lines;
        for (const Toast &toast : m_shown)
            lines << (toast.success ? QStringLiteral("success: ") : QStringLiteral("failure: ")) + toast.text;
        return lines.isEmpty() ? QStringLiteral("(no toast)") : lines.join(QStringLiteral(" | "));
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::Show && event->type() != QEvent::Hide)
            return false;
        auto *toast = qobject_cast<QOVANotificationWindow *>(watched);
        if (!toast)
            return false;
        if (event->type() == QEvent::Hide) {
            // (One on screen before the record began may hide.)
            m_onScreen = std::max(0, m_onScreen - 1);
            return false;
        }
        m_mostOnScreen = std::max(m_mostOnScreen, ++m_onScreen);
        m_seen.removeAll(nullptr);
        if (std::any_of(m_seen.cbegin(), m_seen.cend(), [toast](const auto &seen) { return seen == toast; }))
            return false;
        m_seen.append(toast);
        m_shown.append({toast->notificationType() == 0, toast->contentString()});
        m_subjects.append(toast->subjectString());
        QAccessibleInterface *reader = QAccessible::queryAccessibleInterface(toast);
        m_names.append(reader ? reader->text(QAccessible::Name) : QString());
        if (!m_sinceFirst.isValid())
            m_sinceFirst.start();
        return false;
    }

private:
    QStringList of(const QStringList &column, const QString &text) const
    {
        QStringList out;
        for (qsizetype i = 0; i < m_shown.size(); ++i) {
            if (m_shown[i].text == text)
                out << column[i];
        }
        return out;
    }

    QList<Toast> m_shown;
    QList<QPointer<QOVANotificationWindow>> m_seen;
    QStringList m_subjects;
    QStringList m_names;
    int m_onScreen = 0;
    int m_mostOnScreen = 0;
    QElapsedTimer m_sinceFirst;
};

// Removes the toasts on screen at once and empties the process's record.
inline void closeToasts()
{
    for (QOVANotificationWindow *toast : QOVANotificationWindow::toasts())
        toast->deleteLater();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ToastRecorder::process().clear();
}

} // namespace testsupport
