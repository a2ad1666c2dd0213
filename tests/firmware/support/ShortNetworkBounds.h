#pragma once
// Under the tests' time scale the application's exchanges with the update
// server keep their real time limits (ORVALINDE_NETWORK_WAIT), so that a
// loaded machine never ends one that was going to be answered. A test of
// such a limit lets the exchange wait, sees what it checks of the waiting,
// and then, while this lives, has the limits scaled like any period (600 ms
// for a minute), those under way included: the exchange is given up within
// the test's own bounds.

#include "platform/TimeScale.h"

namespace testsupport {

class ShortNetworkBounds {
public:
    ShortNetworkBounds() { platform::setNetworkFloorMs(0); }
    ~ShortNetworkBounds() { platform::setNetworkFloorMs(-1); }
    ShortNetworkBounds(const ShortNetworkBounds &) = delete;
    ShortNetworkBounds &operator=(const ShortNetworkBounds &) = delete;
};

} // namespace testsupport
