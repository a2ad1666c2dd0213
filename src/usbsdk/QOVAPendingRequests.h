#pragma once
// The requests of one device channel that wait for their replies, by message
// id. The device answers in the order it is asked, so under one id the
// requests wait oldest first and a reply goes to the oldest.
//
// A request whose time is up leaves a placeholder in its place: the next
// reply under its id is taken for its late reply and swallowed, so a reply is
// only ever handed to the request it answers. The worst case is a request
// failed although its reply came (its reply was lost and the next one taken
// for it), never a success reported for a request that was refused. One
// exception: when the request behind the placeholder is a read asking the
// very same question (a GET of the same url and reply model), the reply is
// its answer either way and goes to it; the placeholder stays. A
// placeholder goes once it has swallowed a reply, or when it expires (its
// request's deadline plus the longer of its bound and
// QOVAReplyBounds::kLateReplySeconds). A request sent while a placeholder
// stands ahead of it may have its own reply swallowed; if it gives up too,
// its placeholder expires no later than the one that swallowed, so a reply
// that never comes does not fail every later request under its id.
//
// Requests held back (not sent while a long request waits) stand apart: they
// take no reply until they are sent and filed.
//
// An id is known (a reply naming it is not a mismatch) while a request or a
// placeholder stands under it.
//
// Not thread-safe: the channel keeps it under its lock. Times are passed in.

#include "CacheModel.h"

#include <QByteArray>
#include <QHash>
#include <QString>

#include <chrono>
#include <optional>
#include <vector>

class QOVAPendingRequests {
public:
    using Clock = std::chrono::steady_clock;
    using TimePoint = Clock::time_point;
    using Duration = Clock::duration;

    // A request not sent yet: what it needs to be sent later.
    struct Held {
        quint64 ticket = 0;
        QString msgID;
        QString url;
        QByteArray head;
        CacheModel entry;
    };

    // Files a request just sent after any other under its id; it fails at
    // deadline, and its placeholder lasts lateGrace after that. Gives the
    // request's ticket.
    quint64 file(const QString &msgID, const QString &url, CacheModel entry, TimePoint deadline,
                 Duration lateGrace);
    // Moves the deadline of a waiting request (its send took long).
    void setDeadline(const QString &msgID, quint64 ticket, TimePoint deadline);
    // Keeps a request that is not sent yet.
    quint64 hold(const QString &msgID, const QString &url, QByteArray head, CacheModel entry);
    bool hasHeld() const { return !m_held.empty(); }
    // The oldest held request, no longer kept.
    std::optional<Held> takeFirstHeld();

    // What a reply under msgID finds.
    enum class Match { Request, Placeholder, Nothing };
    // The request a reply under msgID answers, taken out; a placeholder in
    // its place swallows the reply (Placeholder) and is gone.
    Match takeForReply(const QString &msgID, CacheModel *entry);
    // The request a reply under msgID would go to, left in place; none when
    // a placeholder or nothing stands first.
    const CacheModel *peekForReply(const QString &msgID) const;
    // Takes that request (a sent one) out; a placeholder is left in its
    // place when asked (its reply may still come).
    std::optional<CacheModel> take(const QString &msgID, quint64 ticket,
                                   bool leavePlaceholder, TimePoint now);
    // The oldest request waiting under msgID gives up: taken out, leaving a
    // placeholder.
    std::optional<CacheModel> giveUpOldest(const QString &msgID, TimePoint now);

    bool knows(const QString &msgID) const;
    bool waitsUnder(const QString &msgID) const;  // a request, not a placeholder

    // Requests whose deadline has come give up (in the order of their
    // deadlines, then of their filing), leaving placeholders; expired
    // placeholders go.
    struct Due {
        QString msgID;
        CacheModel entry;
    };
    std::vector<Due> takeDue(TimePoint now);
    // The earliest deadline or placeholder expiry; none when nothing stands.
    std::optional<TimePoint> nextDue() const;

    // Everything, sent and held; placeholders go.
    std::vector<CacheModel> takeAll();

    // Requests waiting (sent), placeholders standing, requests held.
    int waitingCount() const;
    int placeholderCount() const;
    int heldCount() const { return int(m_held.size()); }

private:
    struct Slot {
        quint64 ticket = 0;
        bool placeholder = false;
        QString url;
        QString readModel;  // a placeholder's: its GET's reply model, empty for a PUT
        // A request: when it gives up; a placeholder: when it expires.
        TimePoint due;
        Duration lateGrace{};
        // The expiry of a placeholder that swallowed a reply while this
        // request waited behind it.
        std::optional<TimePoint> expiryCap;
        CacheModel entry;
    };
    // Oldest first; a line is short (a request or two), and its storage is
    // kept for the next request under its id.
    using Line = std::vector<Slot>;

    void makePlaceholder(Slot &slot, TimePoint now);
    // Removes placeholders that have expired at now from a line.
    static void dropExpired(Line &line, TimePoint now);

    // Lines stay when empty: the ids of a device are few and a line is not
    // made again for every request.
    QHash<QString, Line> m_lines;
    std::vector<Held> m_held;
    quint64 m_lastTicket = 0;
};
