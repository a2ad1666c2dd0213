#pragma once
// Every period, delay and time-out keeps its real value by default. Tests
// scale them down (ORVALINDE_TIME_SCALE=0.01, or setTimeScale) so that no test
// waits for real seconds.

#include <chrono>

namespace platform {

double timeScale();
void setTimeScale(double factor);

// A duration in milliseconds, scaled; never below 0, at least 1 ms when the
// unscaled value was positive.
int scaledMs(double milliseconds);
std::chrono::milliseconds scaled(std::chrono::milliseconds duration);

// A bound of an exchange over the network (an update check, a download's
// wait) or of another wait for the outside world (a remote control pairing
// again with its video bar), scaled like any period but never below the
// network floor (nor above the bound itself): a round trip does not get
// faster when the program's periods are scaled down. At the real time
// scale every bound keeps its real length, whatever the floor.
int networkBoundMs(int milliseconds);

// The network floor: kNetworkFloorMs, or the seconds ORVALINDE_NETWORK_WAIT
// gives. The tests set that to an hour, so that under their time scale every
// network bound keeps its real length and a loaded machine never ends an
// exchange with a test server that was going to answer.
constexpr int kNetworkFloorMs = 4000;
int networkFloorMs();
// Test seam: another floor (0: the bounds scaled like any period; below 0:
// ORVALINDE_NETWORK_WAIT's or kNetworkFloorMs again). The bounds under way
// follow it (QOVANetworkBound): a test of a time-out lets the exchange wait,
// sees it waiting, and then lowers the floor to see it given up.
void setNetworkFloorMs(int milliseconds);
// Called, on the thread that changes the floor, after each change (one
// observer; nullptr removes it).
void setNetworkFloorObserver(void (*observer)());

} // namespace platform
