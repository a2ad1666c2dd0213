#pragma once
// What a screen reader is told, as the platform's bridge passes it on: a
// notification that shows (a toast, or an announcement that is not drawn)
// is read out with its name, as Orca reads one, once (a toast moved to
// another window as its window closes shows again unannounced); the focus
// is read with the name of the control it lands on. Recorded from the
// widgets' own show and focus events (the bridge sends its "showing" and
// "focused" on those), so that it works on a platform without an
// accessibility bridge.
//
//   reader::Heard heard;            // records from here on
//   ... keys ...
//   EXPECT_TRUE(heard.waitFor("Signing request created."));

#include <QAccessible>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEvent>
#include <QList>
#include <QPointer>
#include <QStringList>
#include <QTest>
#include <QWidget>

#include <algorithm>

namespace reader {

class Heard : public QObject {
public:
    Heard() { QCoreApplication::instance()->installEventFilter(this); }
    ~Heard() override { QCoreApplication::instance()->removeEventFilter(this); }

    // Every notification read out so far, oldest first.
    const QStringList &said() const { return m_said; }
    // The names the focus arrived on, oldest first.
    const QStringList &focused() const { return m_focused; }
    // Whether a notification read out so far holds the text.
    bool heard(const QString &text) const
    {
        for (const QString &line : m_said) {
            if (line.contains(text))
                return true;
        }
        return false;
    }
    // Waits (bounded; a hung application ends it) until a notification
    // holding the text is read out.
    bool waitFor(const QString &text, int boundMs = 20000) const
    {
        QDeadlineTimer bound(boundMs);
        while (!heard(text) && !bound.hasExpired())
            QTest::qWait(10);
        return heard(text);
    }
    QString transcript() const { return m_said.join(QStringLiteral(" | ")); }
    void clear()
    {
        m_said.clear();
        m_focused.clear();
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if ((event->type() != QEvent::Show && event->type() != QEvent::FocusIn) || !watched->isWidgetType())
            return false;
        QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(watched);
        if (!iface || !iface->isValid())
            return false;
        if (event->type() == QEvent::Show && iface->role() == QAccessible::Notification) {
            m_shown.removeAll(nullptr);
            if (std::none_of(m_shown.cbegin(), m_shown.cend(), [&](const auto &seen) { return seen == watched; })) {
                m_shown.append(watched);
                m_said << iface->text(QAccessible::Name);
            }
        }
        else if (event->type() == QEvent::FocusIn)
            m_focused << iface->text(QAccessible::Name);
        return false;
    }

private:
    QStringList m_said;
    QStringList m_focused;
    QList<QPointer<QObject>> m_shown;
};

} // namespace reader
