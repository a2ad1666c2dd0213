#include "QOVAPendingRequests.h"

#include <algorithm>

quint64 QOVAPendingRequests::file(const QString &msgID, const QString &url, CacheModel entry,
                                  TimePoint deadline, Duration lateGrace)
{
    Slot slot;
    slot.ticket = ++m_lastTicket;
    slot.url = url;
    slot.due = deadline;
    slot.lateGrace = lateGrace;
    slot.entry = std::move(entry);
    m_lines[msgID].push_back(std::move(slot));
    return m_lastTicket;
}

void QOVAPendingRequests::setDeadline(const QString &msgID, quint64 ticket, TimePoint deadline)
{
    auto it = m_lines.find(msgID);
    if (it == m_lines.end())
        return;
    for (Slot &slot : *it) {
        if (slot.ticket == ticket && !slot.placeholder)
            slot.due = deadline;
    }
}

quint64 QOVAPendingRequests::hold(const QString &msgID, const QString &url, QByteArray head,
                                  CacheModel entry)
{
    m_held.push_back(Held{++m_lastTicket, msgID, url, std::move(head), std::move(entry)});
    return m_lastTicket;
}

std::optional<QOVAPendingRequests::Held> QOVAPendingRequests::takeFirstHeld()
{
    if (m_held.empty())
        return std::nullopt;
    std::optional<Held> first(std::move(m_held.front()));
    m_held.erase(m_held.begin());
    return first;
}

QOVAPendingRequests::Match QOVAPendingRequests::takeForReply(const QString &msgID, CacheModel *entry)
{
    auto it = m_lines.find(msgID);
    if (it == m_lines.end() || it->empty())
        return Match::Nothing;
    Line &line = *it;
    if (!line.front().placeholder) {
        *entry = std::move(line.front().entry);
        line.erase(line.begin());
        return Match::Request;
    }
    // The late reply of a request that gave up, or the reply of the one
    // behind it when that reply was lost. A read of the same question takes
    // it either way.
    const Slot &place = line.front();
    if (!place.readModel.isEmpty() && line.size() > 1 && !line[1].placeholder
        && line[1].entry.classString == place.readModel && line[1].url == place.url) {
        *entry = std::move(line[1].entry);
        line.erase(line.begin() + 1);
        return Match::Request;
    }
    // Whoever waits behind it may have had its own reply taken here instead.
    const TimePoint expiry = line.front().due;
    line.erase(line.begin());
    for (Slot &slot : line) {
        if (!slot.placeholder)
            slot.expiryCap = std::min(slot.expiryCap.value_or(expiry), expiry);
    }
    return Match::Placeholder;
}

const CacheModel *QOVAPendingRequests::peekForReply(const QString &msgID) const
{
    auto it = m_lines.constFind(msgID);
    if (it == m_lines.cend() || it->empty() || it->front().placeholder)
        return nullptr;
    return &it->front().entry;
}

void QOVAPendingRequests::makePlaceholder(Slot &slot, TimePoint now)
{
    slot.placeholder = true;
    slot.entry = CacheModel();
    slot.due = std::max(now, slot.due) + slot.lateGrace;
    if (slot.expiryCap)
        slot.due = std::min(slot.due, *slot.expiryCap);
}

std::optional<CacheModel> QOVAPendingRequests::take(const QString &msgID, quint64 ticket,
                                                    bool leavePlaceholder, TimePoint now)
{
    auto it = m_lines.find(msgID);
    if (it != m_lines.end()) {
        Line &line = *it;
        for (auto slot = line.begin(); slot != line.end(); ++slot) {
            if (slot->ticket != ticket || slot->placeholder)
                continue;
            slot->readModel = slot->entry.classString;
            std::optional<CacheModel> taken(std::move(slot->entry));
            if (leavePlaceholder)
                makePlaceholder(*slot, now);
            else
                line.erase(slot);
            dropExpired(line, now);
            return taken;
        }
    }
    return std::nullopt;
}

std::optional<CacheModel> QOVAPendingRequests::giveUpOldest(const QString &msgID, TimePoint now)
{
    auto it = m_lines.find(msgID);
    if (it == m_lines.end())
        return std::nullopt;
    for (Slot &slot : *it) {
        if (slot.placeholder)
            continue;
        slot.readModel = slot.entry.classString;
        std::optional<CacheModel> taken(std::move(slot.entry));
        makePlaceholder(slot, now);
        dropExpired(*it, now);
        return taken;
    }
    return std::nullopt;
}

bool QOVAPendingRequests::knows(const QString &msgID) const
{
    auto it = m_lines.constFind(msgID);
    return it != m_lines.cend() && !it->empty();
}

bool QOVAPendingRequests::waitsUnder(const QString &msgID) const
{
    auto it = m_lines.constFind(msgID);
    return it != m_lines.cend()
        && std::any_of(it->begin(), it->end(), [](const Slot &s) { return !s.placeholder; });
}

void QOVAPendingRequests::dropExpired(Line &line, TimePoint now)
{
    line.erase(std::remove_if(line.begin(), line.end(),
                              [now](const Slot &s) { return s.placeholder && s.due <= now; }),
               line.end());
}

std::vector<QOVAPendingRequests::Due> QOVAPendingRequests::takeDue(TimePoint now)
{
    // By deadline, then in the order the requests were filed.
    std::vector<std::pair<std::pair<TimePoint, quint64>, Due>> due;
    for (auto line = m_lines.begin(); line != m_lines.end(); ++line) {
        dropExpired(*line, now);
        for (Slot &slot : *line) {
            if (slot.placeholder || slot.due > now)
                continue;
            slot.readModel = slot.entry.classString;
            due.emplace_back(std::make_pair(slot.due, slot.ticket), Due{line.key(), std::move(slot.entry)});
            makePlaceholder(slot, now);
        }
        // A placeholder made now may already be past its cap.
        dropExpired(*line, now);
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
    for (const Line &line : m_lines) {
        for (const Slot &slot : line)
            next = std::min(next.value_or(slot.due), slot.due);
    }
    return next;
}

std::vector<CacheModel> QOVAPendingRequests::takeAll()
{
    std::vector<CacheModel> entries;
    for (Line &line : m_lines) {
        for (Slot &slot : line) {
            if (!slot.placeholder)
                entries.push_back(std::move(slot.entry));
        }
        line.clear();
    }
    for (Held &held : m_held)
        entries.push_back(std::move(held.entry));
    m_held.clear();
    return entries;
}

int QOVAPendingRequests::waitingCount() const
{
    int n = 0;
    for (const Line &line : m_lines)
        n += int(std::count_if(line.begin(), line.end(), [](const Slot &s) { return !s.placeholder; }));
    return n;
}

int QOVAPendingRequests::placeholderCount() const
{
    int n = 0;
    for (const Line &line : m_lines)
        n += int(std::count_if(line.begin(), line.end(), [](const Slot &s) { return s.placeholder; }));
    return n;
}
