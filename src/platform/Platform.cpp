/*
 * Holds the platform layer's shared pieces: how a feature-report failure is classified, USB error
 * names, a string-descriptor request built on controlTransfer, and the process-wide backend slot
 * behind one mutex. The time scale and network floor are atomics read from the environment on
 * their first use. networkBoundMs combines the two, and setNetworkFloorMs calls its one observer
 * after each store.
 */
#include "platform/Backend.h"
#include "platform/TimeScale.h"

#include <QtGlobal>

#include <algorithm>
#include <cerrno>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <mutex>

namespace platform {

bool reportNeverReachedDevice(int status)
{
    // Failures arrive as negative errno values, so the status is negated first: -ENODEV becomes
    // ENODEV and gives true, while 0, a positive status or an unlisted errno gives false.
    switch (-status) {
    case EINVAL:
    case EBADF:
    case EACCES:
    case EPERM:
    case ENOMEM:
    case ENODEV:
    case ENXIO:
    case ESHUTDOWN:
        return true;
    // A stall (EPIPE) is not among them: a control transfer stalls in its
    // setup or data stage, before the device has the report, or in its
    // status stage, after it took it, and the kernel does not say which.
    default:
        return false;
    }
}

const char *usbErrorName(UsbError error)
{
    switch (error) {
    case UsbError::None: return "none";
    case UsbError::NoDevice: return "no device";
    case UsbError::Timeout: return "time-out";
    case UsbError::Stall: return "stall";
    case UsbError::Access: return "busy or access";
    case UsbError::NotFound: return "not found";
    case UsbError::Other: return "other";
    }
    // Reached only for a value outside the enumerators, such as one cast from an integer.
    return "other";
}

UsbError UsbDevice::getStringDescriptor(uint8_t index, uint16_t languageId, uint8_t *data,
                                        int length, int *transferred)
{
    UsbSetup setup;
    setup.bmRequestType = 0x80;
    setup.bRequest = 6;  // GET_DESCRIPTOR
    // By the USB standard, the high byte selects the string descriptor type and the low byte
    // carries its index.
    setup.wValue = uint16_t(0x0300 | index);
    setup.wIndex = languageId;
    // wLength is 16 bits wide, so a negative length asks for 0 bytes and 70000 asks for 65535.
    setup.wLength = uint16_t(qBound(0, length, 0xFFFF));
    return controlTransfer(setup, data, 1000, transferred);
}

namespace {
std::mutex backendMutex;
// A shared_ptr, so callers of sharedBackend keep a replaced backend alive until they drop it.
std::shared_ptr<Backend> installed;

// Only a positive, finite number that strtod can read from the start is taken. "abc", "0", "-1"
// and "inf" all give 1.0, while "0.5x" gives 0.5.
double initialScale()
{
    const char *env = std::getenv("ORVALINDE_TIME_SCALE");
    if (env && *env) {
        char *end = nullptr;
        double v = std::strtod(env, &end);
        if (end != env && v > 0 && std::isfinite(v))
            return v;
    }
    return 1.0;
}

std::atomic<double> &scaleValue()
{
    // A function-local static is initialised once, on the first call and thread-safely, so the
    // environment is read on first use.
    static std::atomic<double> value{initialScale()};
    return value;
}
} // namespace

void installBackend(std::unique_ptr<Backend> backend)
{
    installBackend(std::shared_ptr<Backend>(std::move(backend)));
}

void installBackend(std::shared_ptr<Backend> backend)
{
    std::lock_guard<std::mutex> lock(backendMutex);
    installed = std::move(backend);
}

Backend &backend()
{
    std::lock_guard<std::mutex> lock(backendMutex);
    if (!installed)
        qFatal("no device backend installed");
    // The reference outlives the lock, so it stays valid only until the next installBackend.
    return *installed;
}

std::shared_ptr<Backend> sharedBackend()
{
    std::lock_guard<std::mutex> lock(backendMutex);
    return installed;
}

bool hasBackend()
{
    std::lock_guard<std::mutex> lock(backendMutex);
    return installed != nullptr;
}

double timeScale() { return scaleValue().load(); }

void setTimeScale(double factor)
{
    if (factor > 0 && std::isfinite(factor))
        scaleValue().store(factor);
}

// At scale 0.01, 5000 ms gives 50 and 50 ms gives 0.5, which is raised to 1. Results above 2e9 are
// clamped so that the int conversion cannot overflow.
int scaledMs(double milliseconds)
{
    if (milliseconds <= 0)
        return 0;
    double v = milliseconds * timeScale();
    if (v < 1)
        return 1;
    if (v > 2e9)
        return 2000000000;
    return int(std::lround(v));
}

std::chrono::milliseconds scaled(std::chrono::milliseconds duration)
{
    return std::chrono::milliseconds(scaledMs(double(duration.count())));
}

namespace {

int floorFromEnvironment()
{
    const char *env = std::getenv("ORVALINDE_NETWORK_WAIT");
    if (env && *env) {
        char *end = nullptr;
        const double seconds = std::strtod(env, &end);
        // Seconds become milliseconds, capped at 2e9 to fit an int. Zero is accepted, and a bad
        // value falls back to kNetworkFloorMs.
        if (end != env && seconds >= 0 && std::isfinite(seconds))
            return int(std::min(seconds * 1000.0, 2e9));
    }
    return kNetworkFloorMs;
}

std::atomic<int> &floorValue()
{
    static std::atomic<int> value{floorFromEnvironment()};
    return value;
}

std::atomic<void (*)()> floorObserver{nullptr};

} // namespace

int networkFloorMs() { return floorValue().load(); }

void setNetworkFloorMs(int milliseconds)
{
    // A negative value reads the environment again rather than a cached floor.
    floorValue().store(milliseconds >= 0 ? milliseconds : floorFromEnvironment());
    if (void (*observer)() = floorObserver.load())
        observer();
}

void setNetworkFloorObserver(void (*observer)()) { floorObserver.store(observer); }

int networkBoundMs(int milliseconds)
{
    // With floor 4000 at scale 0.01, a 10000 ms bound gives max(100, 4000) = 4000, and a 2000 ms
    // bound gives max(20, 2000) = 2000. At scale 1 the first term equals the bound and the second
    // never exceeds it.
    return std::max(scaledMs(milliseconds), std::min(milliseconds, networkFloorMs()));
}

} // namespace platform
