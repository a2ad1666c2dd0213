#pragma once
// The identity of one asynchronous action (a device request, an update
// check, a download, a flash, a file save, the writes of one Save) from its
// start to its end. Whoever starts an action takes a ticket from the slot
// the action belongs to (a row's download, a page's Save, a window's
// request) and hands the ticket to the action's end; the end acts only while
// its ticket is still the slot's current one, and otherwise is dropped (the
// action was cancelled, or a later one took its place). An end never decides
// what it means from what its row or page is doing when it ends.
//
// A ticket may also carry what the action started with (its package, its
// file, the fields it writes): capture them in the ticket's state rather
// than reading them again from the row or page when it ends.
//
//     QOVAActionSlot m_download;
//     const QOVAActionTicket ticket = m_download.begin();
//     fetch(..., [this, ticket] {
//         if (!m_download.owns(ticket))
//             return qovaDroppedEnd("download", ticket);   // superseded
//         ...
//     });
//     m_download.cancel();    // every ticket handed out so far is stale
//
// A slot is used on one thread (the one that owns it); tickets may be
// handed to any thread and compared back on the slot's thread.

#include <QtGlobal>

#include <atomic>
#include <memory>

struct QOVAActionTicket {
    quint64 id = 0;
    bool isValid() const { return id != 0; }
    friend bool operator==(QOVAActionTicket a, QOVAActionTicket b) { return a.id == b.id; }
};

class QOVAActionSlot {
public:
    // Starts a new action: every earlier ticket of this slot is stale.
    QOVAActionTicket begin() { return {m_current = nextId()}; }
    // Whether the action of that ticket is still the slot's action.
    bool owns(QOVAActionTicket ticket) const { return ticket.isValid() && ticket.id == m_current; }
    // The slot's action ended (or was cancelled): no ticket owns it now.
    void end(QOVAActionTicket ticket)
    {
        if (owns(ticket))
            m_current = 0;
    }
    void cancel() { m_current = 0; }
    bool isBusy() const { return m_current != 0; }
    QOVAActionTicket current() const { return {m_current}; }

private:
    // Ids are unique across slots, so a ticket cannot be taken for another
    // slot's action either.
    static quint64 nextId()
    {
        static std::atomic<quint64> last{0};
        return ++last;
    }
    quint64 m_current = 0;
};

// A shared state that the parts of one action hold (several writes of one
// Save, several rows waiting for one download): each part keeps the
// pointer, so what the action learns (that its failure was said, say) is
// seen by all its parts and by nothing else.
template <typename State>
using QOVAActionState = std::shared_ptr<State>;

// Logs that an end arrived for an action that is no longer current.
inline void qovaDroppedEnd(const char *what, QOVAActionTicket ticket)
{
    qInfo("The end of %s action %llu arrived after it was cancelled or superseded; dropped", what,
          static_cast<unsigned long long>(ticket.id));
}
