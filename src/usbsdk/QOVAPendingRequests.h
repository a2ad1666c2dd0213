#pragma once
// The requests of one device channel that wait for their replies, by message
// id. A reply names only its message id, so the table keeps every id
// unambiguous: under one id, one question is out at a time. A request asked
// while its id is busy is held and sent once the id is free.
//
// Exceptions, only for a request that is harmless to repeat (the request
// catalogue says which are: not a restart, a pairing, a password change),
// where any reply under the id is a true answer to it either way:
// - a read asking the very same question (the same head, url and reply
//   model) as a request out under its id joins that request instead of
//   going out again: it hears its reply, but keeps its own deadline;
// - a request identical (head, data type and body) to what every
//   placeholder under its id stands for, with nothing else out under it,
//   goes at once, and the next reply under the id answers it.
// A request that is not harmless to repeat never goes behind an identical
// one whose reply has not come: it would be told the first one's outcome
// and its own answer dropped. It is held, as a different question is (or,
// behind nothing but placeholders, fails at once: see below).
//
// A request whose time is up leaves a placeholder in its place: its reply
// may still come, however late, so the id stays busy and the next reply
// under it is swallowed (or, when a request asking the same stands behind
// it or joined it, answers that request). A placeholder lasts until it has
// swallowed a reply or the device goes; it never expires, since no time is
// late enough to be sure a reply will not come. A reply thus only ever
// reaches the request it answers, or one asking the very same: a late or
// lost reply never makes a success of something the device refused, nor
// keeps a refusal of the device from the request it answers.
//
// What a lost reply costs: its request fails although the device may have
// done what it asked; the same request, if harmless to repeat, goes again
// at once; anything else asked under its id (another question, or a repeat
// of a request that is not harmless) while only placeholders stand under
// it fails at once, unsent, saying an earlier request under the id got no
// answer: until the device is plugged in again (or the reply comes), that
// message id serves only the lost request's own harmless repeats. Waiting
// would not help it: only that late reply frees the id, and no time is
// sure to bring it.
//
// A request held while a request is out under its id waits for it, but no
// longer than it would for its own reply: it gives up at its own deadline,
// unsent (its question was never asked, so it leaves no placeholder), and
// says whether a placeholder kept it back. Should the request out give up,
// leaving only placeholders, what is held under its id fails with it,
// unsent, as above. (Answered, the request out may leave the placeholder
// of a request asking the same: the reply it took may have been that one's,
// its own still to come; what is held waits for it, in its own time.) A
// read held back only while a long request waits has no deadline of its
// own until it waits for its id.
//
// A request whose send failed leaves no trace when nothing of it reached
// the device; when something may have (a transfer that failed after the
// device may have taken it), it leaves a placeholder, as one that gave up
// does.
//
// An unreadable reply (a reply was there, but no message id can be read
// from it) or a read that found no reply fails the last request filed, if
// that one still waits, with those that joined it: it was most likely its
// reply. The request's place stays, since its own reply may still come,
// unless a reply was really read and nothing else stood on the channel:
// then it can only have been that request's, and its id is free again at
// once. A readable reply naming an id nothing stands under is no business
// of the table.
//
// Not thread-safe: the channel keeps it under its lock. Times are passed in.

#include "CacheModel.h"

#include <QByteArray>
#include <QString>

#include <chrono>
#include <cstdint>
#include <functional>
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

// Test seam: a time of the test's own for every channel, read instead of the
// kernel's clock, whose timers (the deadlines, the over-timer) it runs.
class QOVAExchangeTestTime {
public:
    virtual ~QOVAExchangeTestTime() = default;
    virtual QOVACoarseClock::time_point now() = 0;
    // Runs fire on the main thread once now() has reached at.
    virtual void at(QOVACoarseClock::time_point at, std::function<void()> fire) = 0;

    // The time in use, none for the kernel's; set while no channel is busy.
    static void set(QOVAExchangeTestTime *time);
    static QOVAExchangeTestTime *current();
};

class QOVAPendingRequests {
public:
    using Clock = QOVACoarseClock;
    using TimePoint = Clock::time_point;
    using Duration = Clock::duration;

    // What a request asks beyond its url and reply model: a digest of its
    // head, data type and body (two requests with equal digests send the
    // same bytes).
    static QByteArray contentOf(const QByteArray &head, const std::optional<QByteArray> &body,
                                uint8_t dataType);

    // A request not sent yet: what it needs to be sent later.
    struct Held {
        QString msgID;
        QString url;
        QByteArray content;  // contentOf its head and body
        QByteArray head;
        std::optional<QByteArray> body;  // a PUT's
        uint8_t dataType = 0;
        bool read = false;  // a GET: held back while a long request waits
        bool harmlessToRepeat = false;
        CacheModel entry;
        // How long it waits for its reply once sent; held while its id is
        // busy, it gives up that long after it began to wait for the id.
        Duration wait{};
        std::optional<TimePoint> due;
    };

    // Whether a request asked now under msgID must be held: its id is busy
    // with another question, or an earlier request under it is held.
    // model is a GET's reply model, empty for a PUT; content its contentOf;
    // harmlessToRepeat: it may go behind an identical one (the catalogue's).
    bool mustHold(const QString &msgID, const QString &url, const QString &model,
                  const QByteArray &content, bool harmlessToRepeat) const;
    // Whether a request asked now under msgID must be held only for
    // placeholders of lost replies: nothing is out under its id, nothing
    // held under it, and it may not go behind the placeholders. Such a
    // request is not held: it fails at once, unsent.
    bool heldOnlyByUnanswered(const QString &msgID, const QString &url, const QString &model,
                              const QByteArray &content, bool harmlessToRepeat) const;
    // Keeps a request back; idBusy: its id is busy (else only a long request
    // holds it back), so that its own deadline runs from now.
    void hold(Held held, bool idBusy, TimePoint now);
    bool hasHeld() const { return !m_held.empty(); }
    // The oldest held request that may be sent now, no longer kept: its id
    // is free and no earlier one under it is held; a read only when no long
    // request holds reads back (readsHeldBack). A held read that, the long
    // request over, now waits for its id starts its deadline at now.
    std::optional<Held> takeSendable(bool readsHeldBack, TimePoint now);

    // Files a request about to be sent; it fails at deadline, leaving its
    // placeholder. Gives the request's ticket.
    quint64 file(const QString &msgID, const QString &url, CacheModel &&entry, TimePoint deadline,
                 const QByteArray &content = QByteArray());
    // A read harmless to repeat asking the very same question as a request
    // out under msgID joins it, taking entry (its model is the reply
    // model): it hears that request's reply, or the reply a placeholder of
    // that question swallows once the request has given up, and gives up
    // at its own deadline, leaving no placeholder (it was never sent).
    // False, and entry untouched, when no such request is out.
    bool join(const QString &msgID, const QString &url, CacheModel &entry, TimePoint deadline,
              const QByteArray &content);
    // Moves the deadline of a waiting request (its send took long).
    void setDeadline(const QString &msgID, quint64 ticket, TimePoint deadline);
    // A request whose send failed before anything of it reached the
    // device: taken out without a trace (no reply can come for it).
    std::optional<CacheModel> forgetUnsent(const QString &msgID, quint64 ticket);
    // A request whose send failed after the device may have taken it:
    // taken out, leaving its placeholder (a reply may still come for it).
    std::optional<CacheModel> giveUpSent(const QString &msgID, quint64 ticket);
    // The requests out under msgID and those that joined them, taken out
    // without a trace, and its placeholders gone: the one sent now ends
    // what they asked for, and the device answers it instead of all of
    // them (the end of the audio test ends its recording).
    std::vector<CacheModel> takeSuperseded(const QString &msgID);

    // What a reply under msgID finds.
    enum class Match { Request, Placeholder, Nothing };
    // The request a reply under msgID answers, taken out; a placeholder
    // standing first swallows the reply (Placeholder) and is gone. joined
    // receives the reads that joined the question the reply answers: they
    // hear it too, the request's or the placeholder's.
    Match takeForReply(const QString &msgID, CacheModel *entry,
                       std::vector<CacheModel> *joined = nullptr);
    // The request a reply under msgID would go to (or the first read that
    // joined the placeholder that would take it), left in place; none when
    // nothing waiting would hear it.
    const CacheModel *peekForReply(const QString &msgID) const;
    // An unreadable reply, or a read that found none: the last request
    // filed, if it still waits and no other request does, taken out; none
    // while another waits, as the reply may be that one's. replyRead: a
    // reply was read (its first report was one), not a read that found
    // nothing, an idle report or one that is no reply's start.
    // The reads that joined it are failed with it (joined).
    std::optional<CacheModel> takeForUnreadableReply(bool replyRead,
                                                     std::vector<CacheModel> *joined = nullptr);

    // Whether a reply naming msgID names something that stands (a request
    // or a placeholder; not a held request).
    bool knows(const QString &msgID) const;
    // Whether a request sent waits for its reply (a placeholder, a read
    // that joined one or a held request does not count).
    bool anyWaits() const;

    // Requests whose deadline has come give up (in the order of their
    // deadlines, then of their asking), leaving placeholders; held requests
    // whose deadline has come give up unsent, and so do those held under
    // the id of a request that gave up that now only placeholders hold.
    struct Due {
        QString msgID;
        CacheModel entry;
        // A held request, never sent, that a placeholder under its id kept
        // back: the device did not answer an earlier request under it.
        bool heldBehindUnanswered = false;
    };
    std::vector<Due> takeDue(TimePoint now);
    // The earliest deadline of a request, sent or held; none when none has
    // one.
    std::optional<TimePoint> nextDue() const;

    // Everything, sent and held; placeholders go.
    std::vector<CacheModel> takeAll();

private:
    struct Slot {
        quint64 ticket = 0;
        bool placeholder = false;
        QString url;
        QString model;  // a GET's reply model, empty for a PUT
        QByteArray content;
        // A request: when it gives up.
        TimePoint due;
        CacheModel entry;
    };
    // Oldest first; a line is short (one slot but for repeated reads), and
    // its storage is kept for the next request under its id.
    using Line = std::vector<Slot>;

    static bool sameQuestion(const Slot &slot, const QString &url, const QString &model,
                             const QByteArray &content)
    {
        return slot.model == model && slot.url == url && slot.content == content;
    }
    // Whether a request may go while slot stands under its id: it is
    // harmless to repeat, it asks the same, and slot is a placeholder.
    static bool mayGoBehind(const Slot &slot, const QString &url, const QString &model,
                            const QByteArray &content, bool harmlessToRepeat)
    {
        return harmlessToRepeat && slot.placeholder && sameQuestion(slot, url, model, content);
    }
    // Whether a request under this line's id must wait for it.
    static bool busy(const Line &line, const QString &url, const QString &model,
                     const QByteArray &content, bool harmlessToRepeat);
    // Whether only placeholders stand in this line, and a request may not
    // go behind them.
    static bool onlyLostReplies(const Line &line, const QString &url, const QString &model,
                                const QByteArray &content, bool harmlessToRepeat);
    // The slot a reply under this line goes to, or the placeholder that
    // swallows it; end() when nothing stands.
    static Line::iterator replyTarget(Line &line);
    static void makePlaceholder(Slot &slot);

    // A read that joined a request: it waits for the reply to its question.
    struct Joiner {
        QString url;
        QString model;
        QByteArray content;
        TimePoint due;
        CacheModel entry;
    };

    // A message id and the requests under it. Lines stay when empty: the
    // ids of a device are few, and a line is not made again for every
    // request. So few that a search along them is quicker than hashing the
    // id, which every request and every reply would do several times.
    struct IdLine {
        QString msgID;
        Line requests;
        std::vector<Joiner> joiners;
    };
    // The joiners of slot's question, taken out into joined (when given).
    static void takeJoiners(IdLine &line, const Slot &slot, std::vector<CacheModel> *joined);
    IdLine *lineOf(const QString &msgID);
    const IdLine *lineOf(const QString &msgID) const;

    std::vector<IdLine> m_lines;
    std::vector<Held> m_held;
    quint64 m_lastTicket = 0;
    // The line of the last request filed (lines are never removed).
    size_t m_lastFiledLine = 0;
};
