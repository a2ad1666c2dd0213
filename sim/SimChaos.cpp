/*
 * Keeps one process-wide generator state behind a single mutex: the seed, read from
 * ORVALINDE_SIM_CHAOS when state() first builds it, and one counter per named stream. draw()
 * creates a stream's counter on that stream's first use from the seed and the stream's name, then
 * advances and mixes it on every call. setSeed() swaps the seed and drops every counter, so each
 * stream starts again from the new seed. seed(), enabled() and describe() read the same state
 * under the same lock.
 */
#include "sim/SimChaos.h"

#include <QByteArray>
#include <QtGlobal>

#include <cstdlib>
#include <map>
#include <mutex>

namespace sim::SimChaos {

namespace {

// splitmix64: a good 64-bit mix, and a generator when its state advances
// by the golden-ratio constant.
uint64_t mix(uint64_t z)
{
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

uint64_t hashText(const QByteArray &text)
{
    uint64_t hash = 0xCBF29CE484222325ull;   // FNV-1a
    for (const char c : text) {
        hash ^= uint8_t(c);
        hash *= 0x100000001B3ull;
    }
    return hash;
}

// Base 0 lets strtoull read decimal or 0x-prefixed hexadecimal; the number is taken only when the
// whole text was consumed. A leading '-' is refused because strtoull would accept and negate it,
// so "-5" is hashed like any other text, as is "abc".
std::optional<uint64_t> fromEnvironment()
{
    const QByteArray text = qgetenv("ORVALINDE_SIM_CHAOS").trimmed();
    if (text.isEmpty())
        return std::nullopt;
    char *end = nullptr;
    const unsigned long long value = std::strtoull(text.constData(), &end, 0);
    if (end && *end == '\0' && text.at(0) != '-')
        return uint64_t(value);
    return hashText(text);
}

struct State {
    std::mutex mutex;
    // The environment is read once, when state() first constructs the function-local static; later
    // changes to the variable are seen only through setSeed().
    std::optional<uint64_t> seed = fromEnvironment();
    std::map<QString, uint64_t> streams;   // each stream's generator state
};

State &state()
{
    static State s;
    return s;
}

} // namespace

std::optional<uint64_t> seed()
{
    State &s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    return s.seed;
}

bool enabled()
{
    return seed().has_value();
}

void setSeed(std::optional<uint64_t> value)
{
    State &s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.seed = value;
    s.streams.clear();
}

int draw(const QString &stream, int bound)
{
    State &s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    // Off or a bound of zero or less returns 0 without creating or advancing the stream, so such
    // calls leave the later draws of that stream unchanged.
    if (!s.seed || bound <= 0)
        return 0;
    auto it = s.streams.find(stream);
    if (it == s.streams.end())
        it = s.streams.emplace(stream, mix(*s.seed ^ mix(hashText(stream.toUtf8())))).first;
    it->second += 0x9E3779B97F4A7C15ull;
    // Reducing modulo bound + 1 gives [0, bound] inclusive: a bound of 8 takes the mixed value
    // modulo 9.
    return int(mix(it->second) % uint64_t(bound + 1));
}

QString describe()
{
    const std::optional<uint64_t> value = seed();
    if (!value)
        return QString();
    // The raw variable text is echoed when it is set; a seed given only through setSeed() is shown
    // as its decimal number instead.
    QByteArray text = qgetenv("ORVALINDE_SIM_CHAOS").trimmed();
    if (text.isEmpty())
        text = QByteArray::number(qulonglong(*value));
    return QStringLiteral("Simulated timing noise from ORVALINDE_SIM_CHAOS=%1 (seed %2; run again with the same value)")
        .arg(QString::fromUtf8(text))
        .arg(*value);
}

} // namespace sim::SimChaos
