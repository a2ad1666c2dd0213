#pragma once
// What a simulated device plugged into the application's bus gets: the
// request catalogue of its family (with its set-up pending, or set up with
// the administrator password orvalinde-simctl --help names) and the DFU
// side for firmware updates.

namespace sim {

class SimDevice;

void setUpSimulatedDevice(SimDevice &device);

} // namespace sim
