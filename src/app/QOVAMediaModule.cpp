/*
 * Opens the capture shared library once, on first use, and gets its two factory functions. Camera
 * and audio objects come from those functions. When the library or a function is missing, the code
 * makes a camera source that reports ConfigurationFailed, or an audio capture that carries a
 * reason. setPath only takes effect if it is called before the first create or isAvailable call,
 * because the load result is kept after that.
 */
#include "QOVAMediaModule.h"

#include "camera/QOVACaptureSource.h"
#include "settings/QOVAAudioCapture.h"

#include "log/log.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibrary>

#include <mutex>

namespace {

using CreateCaptureSource = QOVACaptureSource *(*)(const QString &uniqueID, QObject *parent);
using CreateAudioCapture = QOVAAudioCapture *(*)();

struct Module {
    CreateCaptureSource createCaptureSource = nullptr;
    CreateAudioCapture createAudioCapture = nullptr;
};

QString &pathOverride()
{
    // An empty string means the default path next to the application.
    static QString path;
    return path;
}

// Opened once, on the first call, and kept open for the life of the process.
const Module &module()
{
    static Module loaded;
    static std::once_flag once;
    // call_once makes concurrent first calls load the library only once; later calls return the
    // result that is already stored.
    std::call_once(once, [] {
        QLibrary library(QOVAMediaModule::path());
        // All symbols are resolved at load time, so a library with unresolved dependencies fails
        // here rather than at a later call.
        library.setLoadHints(QLibrary::ResolveAllSymbolsHint);
        // On failure, both function pointers stay null, and every create call uses its fallback.
        if (!library.load()) {
            QOVA_LOG(ERROR, UI, "The capture module could not be opened: %s",
                     qUtf8Printable(library.errorString()));
            return;
        }
        loaded.createCaptureSource =
            reinterpret_cast<CreateCaptureSource>(library.resolve("orvalinde_media_create_capture_source"));
        loaded.createAudioCapture =
            reinterpret_cast<CreateAudioCapture>(library.resolve("orvalinde_media_create_audio_capture"));
        // Both functions are needed; isAvailable reports false when either one is missing.
        if (!loaded.createCaptureSource || !loaded.createAudioCapture)
            QOVA_LOG(ERROR, UI, "The capture module %s lacks its entry points", qUtf8Printable(library.fileName()));
        else
            QOVA_LOG(INFO, UI, "The capture module was opened from %s", qUtf8Printable(library.fileName()));
    });
    return loaded;
}

// A camera that cannot be set up.
class UnavailableCaptureSource : public QOVACaptureSource {
public:
    using QOVACaptureSource::QOVACaptureSource;
    SetupResult setupResult() const override { return ConfigurationFailed; }
    void start(FrameHandler) override {}
    void stop() override {}
    bool isRunning() const override { return false; }
};

} // namespace

QOVACaptureSource *QOVAMediaModule::createCaptureSource(const QString &uniqueID, QObject *parent)
{
    if (const auto create = module().createCaptureSource)
        return create(uniqueID, parent);
    return new UnavailableCaptureSource(parent);
}

std::shared_ptr<QOVAAudioCapture> QOVAMediaModule::createAudioCapture()
{
    if (const auto create = module().createAudioCapture)
        return std::shared_ptr<QOVAAudioCapture>(create());
    return std::make_shared<QOVANoAudioCapture>(QStringLiteral("the capture module is missing"));
}

QString QOVAMediaModule::path()
{
    if (!pathOverride().isEmpty())
        return pathOverride();
    // The build-time folder is joined to the executable's folder, and cleanPath turns any ".."
    // parts into a plain path.
    return QDir::cleanPath(QCoreApplication::applicationDirPath() + QStringLiteral("/" ORVALINDE_MEDIA_MODULE_DIR)
                           + QStringLiteral("/orvalinde-media.so"));
}

void QOVAMediaModule::setPath(const QString &path)
{
    pathOverride() = path;
}

bool QOVAMediaModule::isAvailable()
{
    return module().createCaptureSource && module().createAudioCapture;
}
