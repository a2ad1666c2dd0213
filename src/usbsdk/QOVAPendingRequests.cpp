#include "QOVAPendingRequests.h"

#include <QCryptographicHash>

#include <algorithm>
#include <atomic>

#include <time.h>

namespace {

std::atomic<QOVAExchangeTestTime *> g_testTime{nullptr};

} // namespace

void QOVAExchangeTestTime::set(QOVAExchangeTestTime *time)
{
    g_testTime.store(time, std::memory_order_relaxed);
}

QOVAExchangeTestTime *QOVAExchangeTestTime::current()
{
    return g_testTime.load(std::memory_order_relaxed);
}

QOVACoarseClock::time_point QOVACoarseClock::now() noexcept
{
    if (QOVAExchangeTestTime *test = g_testTime.load(std::memory_order_relaxed))
        return test->now();
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC_COARSE, &ts);
    return time_point(std::chrono::seconds(ts.tv_sec) + std::chrono::nanoseconds(ts.tv_nsec));
}

namespace {

constexpr size_t kNone = size_t(-1);

} // namespace

QOVAPendingRequests::IdLine *QOVAPendingRequests::lineOf(const QString &msgID)
{
    // Ids are a few digits: compared here rather than through a call.
    const qsizetype length = msgID.size();
    const QChar *id = msgID.constData();
    for (IdLine &line : m_lines) {
        if (line.msgID.size() == length && std::equal(id, id + length, line.msgID.constData()))
            return &line;
    }
    return nullptr;
}

const QOVAPendingRequests::IdLine *QOVAPendingRequests::lineOf(const QString &msgID) const
{
    return const_cast<QOVAPendingRequests *>(this)->lineOf(msgID);
}

QByteArray QOVAPendingRequests::contentOf(const QByteArray &head,
                                          const std::optional<QByteArray> &body, uint8_t dataType)
{
    QCryptographicHash hash(QCryptographicHash::Sha256);
    const char lengths[] = {char(dataType), char(body ? 1 : 0), char(head.size() & 0xFF),
                            char((head.size() >> 8) & 0xFF)};
    hash.addData(QByteArrayView(lengths, sizeof lengths));
    hash.addData(head);
    if (body)
        hash.addData(*body);
    return hash.result();
}

bool QOVAPendingRequests::busy(const Line &line, const QString &url, const QString &model,
                               const QByteArray &content, bool harmlessToRepeat)
{
    return std::any_of(line.begin(), line.end(), [&](const Slot &slot) {
        return !mayGoBehind(slot, url, model, content, harmlessToRepeat);
    });
}

bool QOVAPendingRequests::mustHold(const QString &msgID, const QString &url, const QString &model,
                                   const QByteArray &content, bool harmlessToRepeat) const
{
    if (!m_held.empty()
        && std::any_of(m_held.begin(), m_held.end(),
                       [&msgID](const Held &held) { return held.msgID == msgID; }))
        return true;
    const IdLine *line = lineOf(msgID);
    return line && busy(line->requests, url, model, content, harmlessToRepeat);
}

bool QOVAPendingRequests::onlyLostReplies(const Line &line, const QString &url,
                                          const QString &model, const QByteArray &content,
                                          bool harmlessToRepeat)
{
    return !line.empty()
           && std::all_of(line.begin(), line.end(), [](const Slot &slot) { return slot.placeholder; })
           && busy(line, url, model, content, harmlessToRepeat);
}

bool QOVAPendingRequests::heldOnlyByUnanswered(const QString &msgID, const QString &url,
                                               const QString &model, const QByteArray &content,
                                               bool harmlessToRepeat) const
{
    if (std::any_of(m_held.begin(), m_held.end(),
                    [&msgID](const Held &held) { return held.msgID == msgID; }))
        return false;
    const IdLine *line = lineOf(msgID);
    return line && onlyLostReplies(line->requests, url, model, content, harmlessToRepeat);
}

bool QOVAPendingRequests::join(const QString &msgID, const QString &url, CacheModel &entry,
                               TimePoint deadline, const QByteArray &content)
{
    IdLine *line = lineOf(msgID);
    if (!line || entry.classString.isEmpty())
        return false;
    const bool out = std::any_of(line->requests.begin(), line->requests.end(), [&](const Slot &slot) {
        return !slot.placeholder && sameQuestion(slot, url, entry.classString, content);
    });
    if (!out)
        return false;
    line->joiners.push_back(Joiner{url, entry.classString, content, deadline, std::move(entry)});
    return true;
}

void QOVAPendingRequests::takeJoiners(IdLine &line, const Slot &slot, std::vector<CacheModel> *joined)
{
    auto &joiners = line.joiners;
    if (joiners.empty())
        return;
    auto asksOther = [&slot](const Joiner &j) {
        return !(j.model == slot.model && j.url == slot.url && j.content == slot.content);
    };
    const auto firstTaken = std::stable_partition(joiners.begin(), joiners.end(), asksOther);
    if (joined) {
        for (auto j = firstTaken; j != joiners.end(); ++j)
            joined->push_back(std::move(j->entry));
    }
    joiners.erase(firstTaken, joiners.end());
}

void QOVAPendingRequests::hold(Held held, bool idBusy, TimePoint now)
{
    if (idBusy)
        held.due = now + held.wait;
    m_held.push_back(std::move(held));
}

std::optional<QOVAPendingRequests::Held> QOVAPendingRequests::takeSendable(bool readsHeldBack,
                                                                          TimePoint now)
{
    for (auto held = m_held.begin(); held != m_held.end(); ++held) {
        if (held->read && readsHeldBack)
            continue;
        const bool earlierUnderItsID = std::any_of(
            m_held.begin(), held, [&held](const Held &h) { return h.msgID == held->msgID; });
        const IdLine *line = earlierUnderItsID ? nullptr : lineOf(held->msgID);
        if (earlierUnderItsID
            || (line
                && busy(line->requests, held->url, held->entry.classString, held->content,
                        held->harmlessToRepeat))) {
            // It waits for its id now: for no longer than for its reply.
            if (!held->due)
                held->due = now + held->wait;
            continue;
        }
        std::optional<Held> taken(std::move(*held));
        m_held.erase(held);
        return taken;
    }
    return std::nullopt;
}

quint64 QOVAPendingRequests::file(const QString &msgID, const QString &url, CacheModel &&entry,
                                  TimePoint deadline, const QByteArray &content)
{
    IdLine *line = lineOf(msgID);
    if (!line)
        line = &m_lines.emplace_back(IdLine{msgID, {}, {}});
    Slot &slot = line->requests.emplace_back();
    slot.ticket = ++m_lastTicket;
    slot.url = url;
    slot.model = entry.classString;
    slot.content = content;
    slot.due = deadline;
    slot.entry = std::move(entry);
    m_lastFiledLine = size_t(line - m_lines.data());
    return m_lastTicket;
}

void QOVAPendingRequests::setDeadline(const QString &msgID, quint64 ticket, TimePoint deadline)
{
    IdLine *line = lineOf(msgID);
    if (!line)
        return;
    for (Slot &slot : line->requests) {
        if (slot.ticket == ticket && !slot.placeholder)
            slot.due = deadline;
    }
}

std::optional<CacheModel> QOVAPendingRequests::forgetUnsent(const QString &msgID, quint64 ticket)
{
    IdLine *idLine = lineOf(msgID);
    if (!idLine)
        return std::nullopt;
    Line &line = idLine->requests;
    auto slot = std::find_if(line.begin(), line.end(), [ticket](const Slot &s) {
        return s.ticket == ticket && !s.placeholder;
    });
    if (slot == line.end())
        return std::nullopt;
    std::optional<CacheModel> taken(std::move(slot->entry));
    line.erase(slot);
    return taken;
}

std::optional<CacheModel> QOVAPendingRequests::giveUpSent(const QString &msgID, quint64 ticket)
{
    IdLine *idLine = lineOf(msgID);
    if (!idLine)
        return std::nullopt;
    for (Slot &slot : idLine->requests) {
        if (slot.ticket == ticket && !slot.placeholder) {
            std::optional<CacheModel> taken(std::move(slot.entry));
            makePlaceholder(slot);
            return taken;
        }
    }
    return std::nullopt;
}

std::vector<CacheModel> QOVAPendingRequests::takeSuperseded(const QString &msgID)
{
    std::vector<CacheModel> taken;
    IdLine *idLine = lineOf(msgID);
    if (!idLine)
        return taken;
    // The device answers the request sent now, and no longer what it
    // replaces, whether that still waits or has given up: a placeholder
    // left here would swallow the new request's reply.
    for (Slot &slot : idLine->requests) {
        if (!slot.placeholder)
            taken.push_back(std::move(slot.entry));
    }
    for (Joiner &joiner : idLine->joiners)
        taken.push_back(std::move(joiner.entry));
    idLine->requests.clear();
    idLine->joiners.clear();
    return taken;
}

namespace {

// The slot a reply under a line goes to: the oldest request, unless
// placeholders stand before it that ask another question (one of them may
// be what the reply answers): then the first placeholder. Placeholders
// asking the very same question as the request do not keep the reply from
// it: it answers the request truly whichever of them it is. kNone when the
// line is empty.
template <class Line>
size_t replyIndex(const Line &line)
{
    if (line.empty())
        return kNone;
    size_t first = 0;
    while (first < line.size() && line[first].placeholder)
        ++first;
    if (first == 0 || first == line.size())
        return 0;
    const auto &request = line[first];
    const bool sameAhead
        = std::all_of(line.begin(), line.begin() + qsizetype(first), [&request](const auto &s) {
              return s.model == request.model && s.url == request.url
                     && s.content == request.content;
          });
    return sameAhead ? first : 0;
}

} // namespace

QOVAPendingRequests::Line::iterator QOVAPendingRequests::replyTarget(Line &line)
{
    const size_t index = replyIndex(line);
    return index == kNone ? line.end() : line.begin() + qsizetype(index);
}

QOVAPendingRequests::Match QOVAPendingRequests::takeForReply(const QString &msgID,
                                                             CacheModel *entry,
                                                             std::vector<CacheModel> *joined)
{
    IdLine *idLine = lineOf(msgID);
    if (!idLine)
        return Match::Nothing;
    Line &line = idLine->requests;
    const auto target = replyTarget(line);
    if (target == line.end())
        return Match::Nothing;
    const bool placeholder = target->placeholder;
    // The reply answers the question of its target: whoever joined that
    // question hears it too, the target a request or a placeholder.
    takeJoiners(*idLine, *target, joined);
    // Placeholders ahead of a request ask the same question: the reply may
    // have been one of theirs, and this request's own may still come. They
    // stand until it has.
    if (!placeholder)
        *entry = std::move(target->entry);
    line.erase(target);
    return placeholder ? Match::Placeholder : Match::Request;
}

const CacheModel *QOVAPendingRequests::peekForReply(const QString &msgID) const
{
    const IdLine *line = lineOf(msgID);
    if (!line)
        return nullptr;
    const size_t index = replyIndex(line->requests);
    if (index == kNone)
        return nullptr;
    const Slot &target = line->requests[index];
    if (!target.placeholder)
        return &target.entry;
    for (const Joiner &j : line->joiners) {
        if (j.model == target.model && j.url == target.url && j.content == target.content)
            return &j.entry;
    }
    return nullptr;
}

std::optional<CacheModel> QOVAPendingRequests::takeForUnreadableReply(bool replyRead,
                                                                      std::vector<CacheModel> *joined)
{
    if (m_lastFiledLine >= m_lines.size())
        return std::nullopt;
    Line &line = m_lines[m_lastFiledLine].requests;
    auto last = std::find_if(line.begin(), line.end(), [this](const Slot &s) {
        return s.ticket == m_lastTicket && !s.placeholder;
    });
    if (last == line.end())
        return std::nullopt;
    // With another request waiting, the reply may be its: the device
    // answers in the order it was asked, so most likely the oldest's. None
    // is failed then (each ends in its own time), and the last request is
    // not failed for another's reply.
    for (const IdLine &other : m_lines) {
        for (const Slot &slot : other.requests) {
            if (!slot.placeholder && &slot != &*last)
                return std::nullopt;
        }
    }
    // The only thing that could have been answered (no placeholder's late
    // reply either): the reply was its own.
    bool alone = replyRead;
    for (const IdLine &other : m_lines) {
        if (!alone)
            break;
        alone = other.requests.size() == (&other.requests == &line ? 1u : 0u);
    }
    takeJoiners(m_lines[m_lastFiledLine], *last, joined);
    std::optional<CacheModel> taken(std::move(last->entry));
    if (alone)
        line.erase(last);
    else
        makePlaceholder(*last);
    return taken;
}

bool QOVAPendingRequests::knows(const QString &msgID) const
{
    const IdLine *line = lineOf(msgID);
    return line && !line->requests.empty();
}

bool QOVAPendingRequests::anyWaits() const
{
    return std::any_of(m_lines.begin(), m_lines.end(), [](const IdLine &line) {
        return std::any_of(line.requests.begin(), line.requests.end(),
                           [](const Slot &slot) { return !slot.placeholder; });
    });
}

void QOVAPendingRequests::makePlaceholder(Slot &slot)
{
    slot.placeholder = true;
    slot.entry = CacheModel();
}

std::vector<QOVAPendingRequests::Due> QOVAPendingRequests::takeDue(TimePoint now)
{
    // By deadline, then in the order the requests were asked (held ones,
    // never filed, count as asked before everything filed after them).
    std::vector<std::pair<std::pair<TimePoint, quint64>, Due>> due;
    // The ids under which a request gave up now.
    std::vector<const IdLine *> gaveUp;
    for (IdLine &line : m_lines) {
        for (Slot &slot : line.requests) {
            if (slot.placeholder || slot.due > now)
                continue;
            due.emplace_back(std::make_pair(slot.due, slot.ticket),
                             Due{line.msgID, std::move(slot.entry), false});
            makePlaceholder(slot);
            if (gaveUp.empty() || gaveUp.back() != &line)
                gaveUp.push_back(&line);
        }
        // A read that joined another gives up at its own time; it was never
        // sent, and leaves nothing.
        for (auto joiner = line.joiners.begin(); joiner != line.joiners.end();) {
            if (joiner->due > now) {
                ++joiner;
                continue;
            }
            due.emplace_back(std::make_pair(joiner->due, quint64(0)),
                             Due{line.msgID, std::move(joiner->entry), false});
            joiner = line.joiners.erase(joiner);
        }
    }
    for (auto held = m_held.begin(); held != m_held.end();) {
        const IdLine *line = lineOf(held->msgID);
        // Held behind a request that gave up now, with nothing held before
        // it under the id (in the order asked: one taken out here no longer
        // is), only a late reply would send it: it fails with it.
        const bool behindGaveUp
            = line && std::find(gaveUp.begin(), gaveUp.end(), line) != gaveUp.end()
              && std::none_of(m_held.begin(), held,
                              [&held](const Held &h) { return h.msgID == held->msgID; })
              && onlyLostReplies(line->requests, held->url, held->entry.classString,
                                 held->content, held->harmlessToRepeat);
        if (behindGaveUp) {
            due.emplace_back(std::make_pair(now, quint64(0)),
                             Due{held->msgID, std::move(held->entry), true});
            held = m_held.erase(held);
            continue;
        }
        if (!held->due || *held->due > now) {
            ++held;
            continue;
        }
        const bool behindUnanswered
            = line && std::any_of(line->requests.begin(), line->requests.end(),
                                  [](const Slot &slot) { return slot.placeholder; });
        due.emplace_back(std::make_pair(*held->due, quint64(0)),
                         Due{held->msgID, std::move(held->entry), behindUnanswered});
        held = m_held.erase(held);
    }
    std::sort(due.begin(), due.end(),
              [](const auto &a, const auto &b) { return a.first < b.first; });
    std::vector<Due> entries;
    entries.reserve(due.size());
    for (auto &[when, one] : due)
        entries.push_back(std::move(one));
    return entries;
}

std::optional<QOVAPendingRequests::TimePoint> QOVAPendingRequests::nextDue() const
{
    std::optional<TimePoint> next;
    for (const IdLine &line : m_lines) {
        for (const Slot &slot : line.requests) {
            if (!slot.placeholder)
                next = std::min(next.value_or(slot.due), slot.due);
        }
        for (const Joiner &joiner : line.joiners)
            next = std::min(next.value_or(joiner.due), joiner.due);
    }
    for (const Held &held : m_held) {
        if (held.due)
            next = std::min(next.value_or(*held.due), *held.due);
    }
    return next;
}

std::vector<CacheModel> QOVAPendingRequests::takeAll()
{
    std::vector<CacheModel> entries;
    for (IdLine &line : m_lines) {
        for (Slot &slot : line.requests) {
            if (!slot.placeholder)
                entries.push_back(std::move(slot.entry));
        }
        line.requests.clear();
        for (Joiner &joiner : line.joiners)
            entries.push_back(std::move(joiner.entry));
        line.joiners.clear();
    }
    for (Held &held : m_held)
        entries.push_back(std::move(held.entry));
    m_held.clear();
    return entries;
}
