#pragma once
// Seeded timing noise: with ORVALINDE_SIM_CHAOS=SEED in the environment,
// the simulated devices, the simulated bus and the tests' loopback servers
// add delays drawn from a generator seeded by it, so that events come in
// orders a quiet machine rarely shows and races become likely. It is not a
// replay: the delays are added to the real clock on real threads, and the
// application's timers, its thread hand-overs, the camera, the network
// stack and the files keep their own timing, so one seed run twice gives
// two different sequences of requests and replies. A seed that found a
// race makes it likely again, no more. Without the variable every draw is
// 0 and nothing changes.
//
// Draws come from named streams: each stream has a generator of its own,
// derived from the seed and the stream's name (a device's serial number,
// say), so that what one device draws does not depend on how the threads
// of another interleave. The same seed gives the same draws, stream by
// stream, in the order each stream is drawn from.
//
// The bounds stay inside every time limit the application has, also as
// the tests scale them down (ORVALINDE_TIME_SCALE=0.01): a DFU request
// waits 5 s (50 ms scaled), a read 10 s (100 ms; the tests give ordinary
// requests 3 s), a network exchange never less than 4 s. A delay of a few
// milliseconds is still long beside the 3 s poll (30 ms scaled), so a
// reply and a poll come in either order.

#include <QString>

#include <cstdint>
#include <optional>

namespace sim {

namespace SimChaos {

// The bus's events (arrivals, departures, input reports, the replies they
// announce): each waits 0 to this many milliseconds (real time, not
// scaled), in order per device. A DFU device's re-enumeration keeps it off
// the bus as much longer.
constexpr int kEventBoundMs = 8;
// A DFU status request or download block takes 0 to this many
// milliseconds longer (a large image has a few hundred of them).
constexpr int kDfuRequestBoundMs = 2;
// A loopback test server holds each reply 0 to this many milliseconds
// (the application's network bounds are 4 s at the least).
constexpr int kServerReplyBoundMs = 40;

// The seed of this process: ORVALINDE_SIM_CHAOS read once (a number,
// decimal or 0x hexadecimal; any other text is hashed into one). None when
// the variable is unset or empty.
std::optional<uint64_t> seed();
bool enabled();
// Test seam: another seed (none: off) from now on; every stream starts
// again from it.
void setSeed(std::optional<uint64_t> seed);

// The next draw of the named stream: a number in [0, bound] (0 when off or
// bound <= 0).
int draw(const QString &stream, int bound);
// A delay in milliseconds in [0, boundMs] from the stream.
inline int delayMs(const QString &stream, int boundMs) { return draw(stream, boundMs); }

// The line a process prints at its start when the seed is set, e.g.
// "Simulated timing noise from ORVALINDE_SIM_CHAOS=1234 (seed 1234; run
// again with the same value)"; empty when off.
QString describe();

} // namespace SimChaos

} // namespace sim
