#include "sim/SimDeviceSetup.h"

#include "sim/SimDevice.h"
#include "sim/catalogue/SimCatalogueRequestHandler.h"
#include "sim/dfu/SimDfuHandler.h"

namespace sim {

void setUpSimulatedDevice(SimDevice &device)
{
    if (auto handler = makeCatalogueRequestHandler(device.family())) {
        // A device set up already has an administrator password; one whose
        // set-up is pending takes the factory password until the wizard
        // sets one.
        if (auto state = std::dynamic_pointer_cast<SimCatalogueRequestHandler>(handler)) {
            if (device.isSetupPending())
                state->setNeedsOob(true);
            else
                state->setAdminPassword(SimCatalogueRequestHandler::setUpAdminPassword());
        }
        device.setRequestHandler(handler);
    }
    attachSimDfu(device.shared_from_this());
}

} // namespace sim
