#pragma once
// Every toast shown while the record exists, in order, with its style, taken
// as it shows. In the tests a toast stays on screen only a moment (their
// time runs at a hundredth), so whether one came during a wait for
// something slower (a device's late reply, a flushed log, a flash) is read
// here, not off the screen after the wait.
//
//   testsupport::ShownToasts shown;
//   click(saveButton);
//   ASSERT_TRUE(waitUntil([&] { return shown.has(false, qtTrId("NOTIFICATION_TIP_SAVE_FAILED")); }));
//   EXPECT_TRUE(shown.isEmpty()) << qPrintable(shown.describe());

#include "QOVANotificationWindow.h"

#include <QApplication>
#include <QEvent>
#include <QList>
#include <QString>
#include <QStringList>

namespace testsupport {

class ShownToasts : public QObject {
public:
    struct Toast {
        bool success;
        QString text;
        bool operator==(const Toast &) const = default;
    };

    ShownToasts() { qApp->installEventFilter(this); }
    ~ShownToasts() override { qApp->removeEventFilter(this); }
    ShownToasts(const ShownToasts &) = delete;
    ShownToasts &operator=(const ShownToasts &) = delete;

    const QList<Toast> &all() const { return m_shown; }
    bool isEmpty() const { return m_shown.isEmpty(); }
    bool has(bool success, const QString &text) const { return m_shown.contains(Toast{success, text}); }
    void clear()
    {
        m_shown.clear();
        m_subjects.clear();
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
    // The device line of each toast that showed that text, in order.
    QStringList subjectsOf(const QString &text) const
    {
        QStringList out;
        for (qsizetype i = 0; i < m_shown.size(); ++i) {
            if (m_shown[i].text == text)
                out << m_subjects[i];
        }
        return out;
    }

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
        if (event->type() == QEvent::Show) {
            if (auto *toast = qobject_cast<QOVANotificationWindow *>(watched))
            {
                m_shown.append({toast->notificationType() == 0, toast->contentString()});
                m_subjects.append(toast->subjectString());
            }
        }
        return false;
    }

private:
    QList<Toast> m_shown;
    QStringList m_subjects;
};

} // namespace testsupport
