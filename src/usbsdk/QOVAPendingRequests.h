#pragma once
// The requests of one device channel that wait for their replies, by message
// id. A reply names only its message id, so the table keeps every id
// unambiguous: under one id, one request is out at a time. A request asked
// while its id is busy is held and sent once the id is free; the one
// exception is a read asking the very same question (a GET of the same url
// and reply model) as everything that stands under its id: any reply under
// the id is its answer either way, so it goes at once.
//
// A request whose time is up leaves a placeholder in its place: its reply
// may still come, so the id stays busy and the next reply under it is
// swallowed. A placeholder lasts until it has swallowed a reply or until it
// expires: its request's deadline plus the longer of its bound and
// QOVAReplyBounds::kLateReplySeconds, after which its reply is taken for
// lost. A reply thus only ever reaches the request it answers: the worst a
// late or lost reply does is a request failed although the device did what
// it asked, never a success reported for something the device refused.
//
// An unreadable reply (no message id can be read from it) fails the last
// request filed, if that one still waits: it was most likely its reply. The
// request's place stays, since its own reply may still come, unless a reply
// was really read and nothing else stood on the channel: then it can only
// have been that request's, and its id is free again at once.
//
// Held requests take no reply until they are sent and filed. Reads are also
// held while a long request waits (the channel says when).
//
// Not thread-safe: the channel keeps it under its lock. Times are passed in.

#include "CacheModel.h"

#include <QByteArray>
#include <QString>

#include <chrono>
#include <cstdint>
#include <optional>
#include <vector>

// The clock of the deadlines: the kernel's coarse monotonic clock. Bounds are
// seconds long, so its few milliseconds of resolution do not matter, and it
// is read without a system call where the precise clock needs one (on
// virtual machines whose clock source the vDSO cannot read). Every request
// reads it two or three times.
struct QOVACoarseClock {
    using duration = std::chrono::nanoseconds;
    using rep = duration::rep;
    using period = duration::period;
    using time_point = std::chrono::time_point<QOVACoarseClock>;
    static constexpr bool is_steady = true;
    static time_point now() noexcept;
};

class QOVAPendingRequests {
public:
    using Clock = QOVACoarseClock;
    using TimePoint = Clock::time_point;
    using Duration = Clock::duration;

    // A request not sent yet: what it needs to be sent later.
    struct Held {
        QString msgID;
        QString url;
        QByteArray head;
        std::optional<QByteArray> body;  // a PUT's
        uint8_t dataType = 0;
        bool read = false;  // a GET: held back while a long request waits
        CacheModel entry;
    };

    // Whether a request asked now under msgID must be held: its id is busy
    // with another question, or an earlier request under it is held.
    // model is a GET's reply model, empty for a PUT.
    bool mustHold(const QString &msgID, const QString &url, const QString &model,
                  TimePoint now) const;
    void hold(Held held);
    bool hasHeld() const { return !m_held.empty(); }
    // The oldest held request that may be sent now, no longer kept: its id
    // is free and no earlier one under it is held; a read only when no long
    // request holds reads back (readsHeldBack).
    std::optional<Held> takeSendable(bool readsHeldBack, TimePoint now);

    // Files a request about to be sent; it fails at deadline, and its
    // placeholder lasts lateGrace after that. Gives the request's ticket.
    quint64 file(const QString &msgID, const QString &url, CacheModel &&entry, TimePoint deadline,
                 Duration lateGrace);
    // Moves the deadline of a waiting request (its send took long).
    void setDeadline(const QString &msgID, quint64 ticket, TimePoint deadline);
    // A request whose send failed: taken out without a trace (no reply can
    // come for it).
    std::optional<CacheModel> forgetUnsent(const QString &msgID, quint64 ticket);
    // The requests out under msgID, taken out without a trace: the one sent
    // now ends what they asked for, and the device answers it instead of
    // them. Placeholders stay.
    std::vector<CacheModel> takeSuperseded(const QString &msgID);

    // What a reply under msgID finds.
    enum class Match { Request, Placeholder, Nothing };
    // The request a reply under msgID answers, taken out; a placeholder
    // standing first swallows the reply (Placeholder) and is gone.
    Match takeForReply(const QString &msgID, TimePoint now, CacheModel *entry);
    // The request a reply under msgID would go to, left in place; none when
    // a placeholder or nothing would take it.
    const CacheModel *peekForReply(const QString &msgID) const;
    // An unreadable reply: the last request filed, if it still waits, taken
    // out; replyRead: a reply was read (not a read that found nothing).
    std::optional<CacheModel> takeForUnreadableReply(bool replyRead, TimePoint now);

    // Whether a reply naming msgID names something that stands.
    bool knows(const QString &msgID, TimePoint now) const;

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

private:
    struct Slot {
        quint64 ticket = 0;
        bool placeholder = false;
        QString url;
        QString model;  // a GET's reply model, empty for a PUT
        // A request: when it gives up; a placeholder: when it expires.
        TimePoint due;
        Duration lateGrace{};
        CacheModel entry;
    };
    // Oldest first; a line is short (one slot but for repeated reads), and
    // its storage is kept for the next request under its id.
    using Line = std::vector<Slot>;

    static bool sameQuestion(const Slot &slot, const QString &url, const QString &model)
    {
        return !model.isEmpty() && slot.model == model && slot.url == url;
    }
    // Whether a request under this line's id must wait for it.
    static bool busy(const Line &line, const QString &url, const QString &model, TimePoint now);
    // The slot a reply under this line goes to, or the placeholder that
    // swallows it; end() when nothing stands.
    static Line::iterator replyTarget(Line &line);
    static void makePlaceholder(Slot &slot, TimePoint now);
    // Removes placeholders that have expired at now from a line.
    static void dropExpired(Line &line, TimePoint now);

    // A message id and the requests under it. Lines stay when empty: the
    // ids of a device are few, and a line is not made again for every
    // request. So few that a search along them is quicker than hashing the
    // id, which every request and every reply would do several times.
    struct IdLine {
        QString msgID;
        Line requests;
    };
    IdLine *lineOf(const QString &msgID);
    const IdLine *lineOf(const QString &msgID) const;

    std::vector<IdLine> m_lines;
    std::vector<Held> m_held;
    quint64 m_lastTicket = 0;
    // The line of the last request filed (lines are never removed).
    size_t m_lastFiledLine = 0;
};
