/*
 * Picks the process's device backend from the environment and installs it: either the real Linux
 * backend, or a simulated bus filled from ORVALINDE_SIM_DEVICES and given a control server. Only
 * an unknown backend name makes it fail. Problems plugging devices or starting the control socket
 * are printed to stderr, and the simulated backend is installed all the same.
 */
#include "platform/Backend.h"
#include "platform/linux/LinuxBackend.h"

#include "sim/SimBackend.h"
#include "sim/SimBus.h"
#include "sim/SimControlServer.h"
#include "sim/SimDevice.h"
#include "sim/SimDeviceSetup.h"
#include "sim/catalogue/SimCatalogueRequestHandler.h"
#include "sim/dfu/SimDfuHandler.h"
#include "sim/uvc/SimUvcControlHandler.h"
#ifdef ORVALINDE_SIM_CAMERA
#include "sim/camera/SimAudioCapture.h"
#include "sim/camera/SimCaptureSource.h"
#endif

#include "log/log.h"

#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <cstdio>

namespace platform {

bool installBackendFromEnvironment(QString *error)
{
    const QByteArray devices = qgetenv("ORVALINDE_SIM_DEVICES");
    // The choice is trimmed and lowered, so " SIM " counts as sim.
    QByteArray choice = qgetenv("ORVALINDE_BACKEND").trimmed().toLower();
    // With no explicit choice, a non-empty device list means sim; for example,
    // ORVALINDE_SIM_DEVICES set with ORVALINDE_BACKEND unset gives sim.
    if (choice.isEmpty())
        choice = devices.isEmpty() ? QByteArray("linux") : QByteArray("sim");

    if (choice == "linux") {
        installBackend(createLinuxBackend());
        return true;
    }
    // Any other name installs no backend and returns false, and error is written only when a
    // pointer is given.
    if (choice != "sim") {
        if (error)
            *error = QStringLiteral("ORVALINDE_BACKEND must be \"sim\" or \"linux\", not \"%1\"")
                         .arg(QString::fromLocal8Bit(choice));
        return false;
    }

    // Every simulated device gets the device side of each protocol: the
    // request catalogue, camera controls and firmware download.
    sim::registerUvcControls();
    sim::SimBus::addGlobalDeviceSetup(sim::setUpSimulatedDevice);

    auto bus = sim::SimBus::shared();
    QString problem;
    // A problem in the device list is printed and the start goes on.
    bus->plugList(QString::fromLocal8Bit(devices), &problem);
    if (!problem.isEmpty())
        std::fprintf(stderr, "ORVALINDE_SIM_DEVICES: %s\n", qPrintable(problem));
#ifdef ORVALINDE_SIM_CAMERA
    sim::SimCaptureSource::install(bus);
    sim::SimAudioCapture::install(bus);
#endif
    // The backend works on the same shared bus the devices were plugged into.
    auto backend = std::make_shared<sim::SimBackend>(bus);
    const QString name = sim::SimControlServer::defaultName();
    // Without the control socket the simulated backend is still installed; only a message is
    // printed.
    if (!backend->startControlServer(name, &problem))
        std::fprintf(stderr, "simulated bus: no control socket %s: %s\n", qPrintable(name),
                     qPrintable(problem));
    installBackend(std::shared_ptr<Backend>(backend));
    return true;
}

} // namespace platform
