#pragma once
// An end belongs to the action that started it.
//
// A QOVAActionLine stands for one kind of asynchronous action of one owner:
// a row's update, a row's update check, a page's Save, a window's import.
// start() begins an action of the line and gives its ticket; the action's
// callbacks carry that ticket to their end. The ticket is current until the
// line starts its next action (the earlier one is superseded), is stopped
// (the action is cancelled or given up), or is destroyed with its owner.
//
// An end looks at its own ticket, never at what the owner happens to be
// doing when the end comes: a ticket that is no longer current means the
// end belongs to an action that is over, and it is logged and dropped.
//
//     QOVAActionLine m_save;                         // member of the owner
//
//     const QOVAActionTicket ticket = m_save.start(); // supersedes the last
//     write(..., [this, ticket](const Reply &reply) {
//         if (!ticket.isCurrentOrLog("Save"))
//             return;                                // cancelled or superseded
//         ...                                        // the end of this Save
//     });
//
//     m_save.stop();                                 // Cancel: no end acts
//
// What an action was started for (an address, a version, a digest) is kept
// beside its ticket, captured when it starts; the end uses those, not the
// owner's values of the moment.
//
// Tickets are cheap to copy and may outlive their line (a callback that
// comes after its page has gone holds a ticket that is no longer current).
// A line belongs to one thread; its tickets may be read from any thread.
//
// Every device request the manager sends takes the ticket of the action it
// belongs to, and the manager drops the ends of an action that is over
// (QOVAIOManager::route), so that no callback needs to look:
//
//     manager->getDeviceLog(m_download.start(), serial, done, failed);
//
// A request that belongs to no action says so by name, with the reason, so
// that each such request can be found (its ends always arrive):
//
//     manager->sendUSBDeviceOpsCmd(QOVAActionTicket::unowned("<why>"), serial, ...);
//
// A request under an action that is already over is not sent at all (the
// manager logs an error): nothing of it could reach its caller. There is no
// ticket of no action by default; where one is meant (an owner that has
// gone, a slot not yet filled) it is spelt QOVAActionTicket::none(), and a
// request under it is refused like any other over action.

#include "log/log.h"

#include <QtGlobal>

#include <atomic>
#include <memory>
#include <thread>
#include <utility>

// A line checks the thread it is used on in debug and sanitizer builds.
#if !defined(QT_NO_DEBUG) || defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define QOVA_ACTION_LINE_THREAD_CHECK 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define QOVA_ACTION_LINE_THREAD_CHECK 1
#endif
#endif

class QOVAActionTicket {
public:
    // The ticket of no action: never current. Spelt out where it is meant.
    static QOVAActionTicket none() { return QOVAActionTicket(); }

    // The ticket of a request that belongs to no action: always current, so
    // its ends always arrive. why says what makes that right (a literal).
    static QOVAActionTicket unowned(const char *why)
    {
        QOVAActionTicket ticket;
        ticket.m_unowned = why ? why : "";
        return ticket;
    }
    bool isUnowned() const { return m_unowned != nullptr; }
    // The reason given to unowned() (empty for any other ticket).
    const char *unownedReason() const { return m_unowned ? m_unowned : ""; }

    // The action is still the one its line runs.
    bool isCurrent() const
    {
        if (m_unowned)
            return true;
        const auto line = m_line.lock();
        return line && m_id != 0 && line->load() == m_id;
    }

    // isCurrent(), and when not, a line in the log that the end of that
    // action came after it was over and is dropped.
    bool isCurrentOrLog(const char *action) const
    {
        if (isCurrent())
            return true;
        QOVA_LOG(INFO, UI, "The end of %s (action %llu) came after it was cancelled or superseded; dropped",
                 action, static_cast<unsigned long long>(m_id));
        return false;
    }

    // The action's number within its line (0 for no action).
    quint64 id() const { return m_id; }

    // The same action of the same line.
    bool operator==(const QOVAActionTicket &other) const
    {
        if (m_unowned || other.m_unowned)
            return m_unowned == other.m_unowned;
        return m_id == other.m_id && !m_line.owner_before(other.m_line) && !other.m_line.owner_before(m_line);
    }

private:
    friend class QOVAActionLine;
    QOVAActionTicket() = default;
    QOVAActionTicket(std::weak_ptr<const std::atomic<quint64>> line, quint64 id) : m_line(std::move(line)), m_id(id) {}

    std::weak_ptr<const std::atomic<quint64>> m_line;
    quint64 m_id = 0;
    // The reason of a request under no action; null for any other ticket.
    const char *m_unowned = nullptr;
};

class QOVAActionLine {
public:
    QOVAActionLine() = default;
    // A line is its owner's own: a copy would share its tickets.
    QOVAActionLine(const QOVAActionLine &) = delete;
    QOVAActionLine &operator=(const QOVAActionLine &) = delete;

    // Begins the next action; the one before it, if any, is superseded.
    QOVAActionTicket start()
    {
        checkThread();
        m_running = true;
        return QOVAActionTicket(m_state, m_state->fetch_add(1) + 1);
    }

    // Ends the action under way, if any: its ticket is no longer current.
    void stop()
    {
        checkThread();
        if (std::exchange(m_running, false))
            m_state->fetch_add(1);
    }

    // The ticket of the action under way (one of no action when none).
    QOVAActionTicket current() const
    {
        checkThread();
        return m_running ? QOVAActionTicket(m_state, m_state->load()) : QOVAActionTicket();
    }

    bool isRunning() const
    {
        checkThread();
        return m_running;
    }

    // The ticket of the action under way, starting one when none is (an
    // owner whose action begins with its first request: a page's showing).
    QOVAActionTicket currentOrStart() { return m_running ? current() : start(); }

private:
    // The line is bound to the thread that first uses it; a use from any
    // other thread ends the process in debug and sanitizer builds.
    void checkThread() const
    {
#ifdef QOVA_ACTION_LINE_THREAD_CHECK
        const std::thread::id here = std::this_thread::get_id();
        std::thread::id expected{};
        if (!m_thread.compare_exchange_strong(expected, here) && expected != here)
            qFatal("An action line is used on a thread other than its own");
#endif
    }

    std::shared_ptr<std::atomic<quint64>> m_state = std::make_shared<std::atomic<quint64>>(0);
    bool m_running = false;
#ifdef QOVA_ACTION_LINE_THREAD_CHECK
    mutable std::atomic<std::thread::id> m_thread{};
#endif
};
