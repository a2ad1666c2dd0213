/*
 * Downloads a firmware package over https into one shared folder and can resume a partial file,
 * using user-default keys (size, version, ETag, Last-Modified) stored per address.
 * downloadFileFromPath checks the address, derives the file name, claims the destination for the
 * whole process, and compares the file on disk with its keys. It then either finishes at once or
 * has startTask send a ranged GET. The first data or the finish runs handleHead once: it reads
 * 200, 206 or 416, opens the file for append or truncate, and records the keys. handleData then
 * streams chunks to disk while a low-speed window watches the rate. finishWithFile can check the
 * MD5 on a detached thread. Both failNow and the success path call end, which releases the claim
 * and clears the callbacks before the saved copy runs.
 */
#include "QOVADownloader.h"
#include "util/QOVAUserDefaults.h"

#include "QOVAAFSessionSingleton.h"
#include "log/log.h"
#include "platform/ThreadHop.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QRegularExpression>
#include <QSet>
#include <QSettings>
#include <QStandardPaths>
#include <QtDebug>

#include <algorithm>
#include <cerrno>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include <openssl/evp.h>

#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

namespace {

// Destinations being written, across all downloaders of the process.
std::mutex busyMutex;
// A function-local static, so the set exists before its first use; it is read or changed only
// inside claimDestination and releaseDestination, under busyMutex.
QSet<QString> &busyDestinations()
{
    static QSet<QString> set;
    return set;
}

// The check and the insert happen under one lock, so of two downloaders claiming the same path at
// once, exactly one gets true. The other fails with FileBusy or leaves the file in place.
bool claimDestination(const QString &path)
{
    std::lock_guard<std::mutex> lock(busyMutex);
    if (busyDestinations().contains(path))
        return false;
    busyDestinations().insert(path);
    return true;
}

// Removing a path that is not claimed leaves the set as it was.
void releaseDestination(const QString &path)
{
    std::lock_guard<std::mutex> lock(busyMutex);
    busyDestinations().remove(path);
}

// Content-Range of a 206 reply: "bytes first-last/total", total "*" when the
// server does not know it.
struct ContentRange {
    // Set only after every check below has passed; an invalid range keeps whatever fields were
    // parsed before the failing check.
    bool valid = false;
    qint64 first = 0;
    qint64 last = 0;
    // -1 stands for the "*" form, which is never compared against a stored size of -1 here.
    qint64 total = -1;
};

ContentRange parseContentRange(const QByteArray &header)
{
    static const QRegularExpression re(
        QStringLiteral("^\\s*bytes\\s+(\\d+)-(\\d+)/(\\d+|\\*)\\s*$"),
        QRegularExpression::CaseInsensitiveOption);
    ContentRange range;
    const auto m = re.match(QString::fromLatin1(header));
    if (!m.hasMatch())
        return range;
    bool ok1 = false, ok2 = false;
    range.first = m.captured(1).toLongLong(&ok1);
    range.last = m.captured(2).toLongLong(&ok2);
    if (!ok1 || !ok2 || range.last < range.first)
        return range;
    if (m.captured(3) != QLatin1String("*")) {
        bool ok = false;
        range.total = m.captured(3).toLongLong(&ok);
        if (!ok || range.total <= range.last)
            return range;
    }
    range.valid = true;
    return range;
}

// Used both as the reply's read buffer limit and as the largest chunk read from it at one time.
constexpr qint64 kReadBufferSize = 1 << 20;

} // namespace

QOVADownloader::QOVADownloader(QObject *parent)
    : QObject(parent)
{
    // The bound's timeout ends each window; lowSpeedWindowEnded decides whether another window
    // starts.
    connect(&m_lowSpeedWindow, &QOVANetworkBound::timeout, this, &QOVADownloader::lowSpeedWindowEnded);
}

// No callback runs from here: a running reply is aborted after being disconnected, and a
// destination still claimed is released so another downloader can take it.
QOVADownloader::~QOVADownloader()
{
    dropReply();
    m_file.close();
    if (m_claimed)
        releaseDestination(m_destinationPath);
}

// The folder may not exist yet; startTask creates it before the first request.
QString QOVADownloader::downloadFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
        + QStringLiteral("/Zentaro® Orvalinde");
}

QString QOVADownloader::sizeKey(const QString &address)
{
    // The address is percent-encoded so that its "/" does not make groups.
    return QString::fromLatin1(QUrl::toPercentEncoding(address)) + QStringLiteral("Size");
}

// Same encoding as sizeKey; discardDownloadedFile relies on the Size and Version keys having
// exactly this form to find them again.
QString QOVADownloader::versionKey(const QString &address)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(address)) + QStringLiteral("Version");
}

QString QOVADownloader::etagKey(const QString &address)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(address)) + QStringLiteral("ETag");
}

QString QOVADownloader::lastModifiedKey(const QString &address)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(address)) + QStringLiteral("LastModified");
}

// Exactly 32 hex digits of either case; anything else, the empty string included, means
// finishWithFile checks no digest.
bool QOVADownloader::isMd5(const QString &md5)
{
    static const QRegularExpression re(QStringLiteral("^[0-9A-Fa-f]{32}$"));
    return re.match(md5).hasMatch();
}

namespace {

// libcrypto's MD5, opened on the first digest: the program does not load it
// at start. Without it the digest falls back to Qt's.
struct CryptoMd5 {
    // Typed from the declarations in the OpenSSL header, so calls through these pointers are
    // checked like direct calls; each stays null when dlsym does not find its symbol.
    decltype(&EVP_MD_CTX_new) ctxNew = nullptr;
    decltype(&EVP_MD_CTX_free) ctxFree = nullptr;
    decltype(&EVP_md5) md5 = nullptr;
    decltype(&EVP_DigestInit_ex) init = nullptr;
    decltype(&EVP_DigestUpdate) update = nullptr;
    decltype(&EVP_DigestFinal_ex) final = nullptr;

    // All six must be resolved; a library that has only some of them is not used at all, and Qt's
    // digest is used instead.
    bool usable() const { return ctxNew && ctxFree && md5 && init && update && final; }

    static const CryptoMd5 &shared()
    {
        // A function-local static is initialised once even when several threads reach it first, so
        // the library is opened at most once. Its handle is never closed, which keeps the pointers
        // valid for the process.
        static const CryptoMd5 crypto = [] {
            CryptoMd5 c;
            // RTLD_NOW resolves every symbol at load time; RTLD_LOCAL keeps the library's symbols
            // from serving later lookups in other libraries.
            void *library = dlopen(ORVALINDE_LIBCRYPTO, RTLD_NOW | RTLD_LOCAL);
            if (!library) {
                QOVA_LOG(WARNING, OTHERS, "%s could not be opened, digests use the slower fallback",
                         ORVALINDE_LIBCRYPTO);
                return c;
            }
            c.ctxNew = reinterpret_cast<decltype(c.ctxNew)>(dlsym(library, "EVP_MD_CTX_new"));
            c.ctxFree = reinterpret_cast<decltype(c.ctxFree)>(dlsym(library, "EVP_MD_CTX_free"));
            c.md5 = reinterpret_cast<decltype(c.md5)>(dlsym(library, "EVP_md5"));
            c.init = reinterpret_cast<decltype(c.init)>(dlsym(library, "EVP_DigestInit_ex"));
            c.update = reinterpret_cast<decltype(c.update)>(dlsym(library, "EVP_DigestUpdate"));
            c.final = reinterpret_cast<decltype(c.final)>(dlsym(library, "EVP_DigestFinal_ex"));
            return c;
        }();
        return crypto;
    }
};

} // namespace

// The file is read in 1 MiB pieces straight into the digest: a finished
// package is usually still in the page cache, so this runs at the speed of
// the MD5 rounds (mapping the file instead costs a page fault per 4 KiB).
QString QOVADownloader::fileMd5(const QString &path)
{
    // An empty result is what every failure here returns. finishWithFile treats it as a mismatch
    // against a valid expected digest.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        QOVA_LOG(ERROR, UI, "load file error");
        return {};
    }
    // A read-ahead hint only; its result is not checked.
    posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
    const CryptoMd5 &crypto = CryptoMd5::shared();
    // A unique_ptr never hands a null pointer to its deleter, so the null ctxFree of an unusable
    // library is never called.
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(crypto.usable() ? crypto.ctxNew() : nullptr,
                                                                 crypto.ctxFree);
    std::optional<QCryptographicHash> fallback;
    if (!crypto.usable())
        fallback.emplace(QCryptographicHash::Md5);
    // For the libcrypto path, both the context and its init must succeed, or the loop is skipped
    // and the function returns empty.
    bool ok = fallback || (ctx && crypto.init(ctx.get(), crypto.md5(), nullptr) == 1);
    std::vector<char> buffer(size_t(1) << 20);
    // An interrupted read is retried. A read of 0 is the end of the file and leaves ok true; any
    // other failed read ends the loop with ok false.
    while (ok) {
        const ssize_t n = ::read(fd, buffer.data(), buffer.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            ok = false;
        if (n <= 0)
            break;
        if (fallback)
            fallback->addData(QByteArrayView(buffer.data(), n));
        else
            ok = crypto.update(ctx.get(), buffer.data(), size_t(n)) == 1;
    }
    ::close(fd);
    if (!ok)
        return {};
    if (fallback)
        return QString::fromLatin1(fallback->result().toHex());
    // Sized for the largest digest libcrypto produces; final writes the real length into length,
    // 16 bytes for MD5.
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (crypto.final(ctx.get(), digest, &length) != 1)
        return {};
    return QString::fromLatin1(QByteArray(reinterpret_cast<const char *>(digest), int(length)).toHex());
}

// A missing path and a directory both give 0, the same as an empty file.
qint64 QOVADownloader::fileSizeForPath(const QString &path)
{
    const QFileInfo info(path);
    return info.isFile() ? info.size() : 0;
}

QString QOVADownloader::getFileName(const QString &address)
{
    if (address.isEmpty())
        return {};
    // The last piece of the path, without query or fragment, decoded only
    // after the split so that an encoded "/" cannot make a path of it.
    const QUrl url(address);
    // An address QUrl cannot parse is split as it stands.
    const QString encodedPath = url.isValid() ? url.path(QUrl::FullyEncoded) : address;
    const QString piece = encodedPath.section(QLatin1Char('/'), -1);
    const QString name = QUrl::fromPercentEncoding(piece.toUtf8());

    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..")
        || name.contains(QLatin1Char('/')) || name.contains(QChar(0)))
        return {};
    if (name.contains(QLatin1String("halvex")))
        return QStringLiteral("zentaroHalvex.zip.dfu");
    if (name.contains(QLatin1String("Skarnfel_Tolm")))
        return QStringLiteral("zentaroVasko.dfu");
    return name;
}

QUrl QOVADownloader::currentRequestUrl() const
{
    return m_reply ? m_reply->request().url() : QUrl();
}

// Missing keys, a file larger than its stored size, or another target version all delete the file
// and give None; a missing file gives None. Example: stored 5000 with 3000 on disk is Partial,
// 5000 is Complete, and 6000 deletes the file.
int QOVADownloader::checkLocalFile()
{
    const auto settings = qova_user_defaults();
    const QVariant size = settings->value(sizeKey(m_sourcePath));
    const QVariant version = settings->value(versionKey(m_sourcePath));
    if (!size.isValid() || !version.isValid()) {
        removeExpiredFile();
        return LocalFileNone;
    }
    if (!QFileInfo::exists(m_destinationPath))
        return LocalFileNone;

    const qint64 onDisk = fileSizeForPath(m_destinationPath);
    const qint64 stored = size.toLongLong();
    if (onDisk > stored) {
        removeExpiredFile();
        return LocalFileNone;
    }
    if (version.toString() != m_targetVersion) {
        removeExpiredFile();
        return LocalFileNone;
    }
    return onDisk == stored ? LocalFileComplete : LocalFilePartial;
}

// Removes the file only; its keys stay until removeKeys.
void QOVADownloader::removeExpiredFile()
{
    if (!m_destinationPath.isEmpty())
        QFile::remove(m_destinationPath);
}

void QOVADownloader::removeKeys()
{
    removeKeysOf(m_sourcePath);
}

// All four keys of the address go together, and sync writes them out before anything reads them
// again.
void QOVADownloader::removeKeysOf(const QString &address)
{
    const auto settings = qova_user_defaults();
    settings->remove(sizeKey(address));
    settings->remove(versionKey(address));
    settings->remove(etagKey(address));
    settings->remove(lastModifiedKey(address));
    settings->sync();
}

// Only an existing file directly inside the download folder qualifies: canonical paths are empty
// for a missing file or folder, so those return false.
bool QOVADownloader::discardDownloadedFile(const QString &path)
{
    const QFileInfo info(path);
    const QString folder = QDir(downloadFolder()).canonicalPath();
    if (folder.isEmpty() || info.canonicalPath() != folder)
        return false;
    const QString destination = downloadFolder() + QLatin1Char('/') + info.fileName();
    // The file is claimed as a download would claim it while it and its
    // keys go, so that no download starts on it in between and then finds
    // half of its bookkeeping; other files stay free meanwhile.
    if (!claimDestination(destination)) {
        QOVA_LOG(WARNING, UI, "%s is being downloaded again; it stays", qUtf8Printable(info.fileName()));
        return false;
    }
    const auto settings = qova_user_defaults();
    // Only top-level keys are listed; the percent-encoding in the key helpers keeps each address
    // inside one key name.
    const QStringList keys = settings->childKeys();
    for (const QString &key : keys) {
        for (const QLatin1String suffix : {QLatin1String("Version"), QLatin1String("Size")}) {
            if (!key.endsWith(suffix))
                continue;
            // Only the keys a download of this file wrote: an https address,
            // percent-encoded exactly as sizeKey and versionKey write it.
            const QString address = QUrl::fromPercentEncoding(key.left(key.size() - suffix.size()).toLatin1());
            if ((key == sizeKey(address) || key == versionKey(address))
                && QOVANetworkError::isSecureAddress(QUrl(address)) && getFileName(address) == info.fileName())
                removeKeysOf(address);
        }
    }
    // The keys have already gone even when removing the file fails.
    const bool removed = QFile::remove(destination);
    releaseDestination(destination);
    return removed;
}

// Allowed once per downloader, since m_retriedFromZero is only ever set here. A second need
// returns false and the caller fails instead. The new request starts from an empty file with no
// keys.
bool QOVADownloader::startOver()
{
    if (m_retriedFromZero)
        return false;
    m_retriedFromZero = true;
    dropReply();
    m_file.close();
    removeExpiredFile();
    removeKeys();
    startTask();
    return true;
}

void QOVADownloader::downloadFileFromPath(const QString &address, ProgressBlock progress,
                                          SuccessBlock success, FailedBlock failed)
{
    if (m_running)
        return;  // one start per downloader
    m_running = true;
    m_cancelled = false;
    m_sourcePath = address;
    m_progressBlock = std::move(progress);
    m_successBlock = std::move(success);
    m_failedBlock = std::move(failed);
    QOVA_LOG(INFO, UI, "download from path:%s", qUtf8Printable(address));

    // Failures found here are queued, so the failure callback never runs inside this call.
    if (!QOVANetworkError::isSecureAddress(QUrl(address))) {
        QOVA_LOG(ERROR, UI, "package address \"%s\" refused: not https", qUtf8Printable(address));
        // An empty destination keeps removeExpiredFile from deleting a file of an earlier job.
        m_destinationPath.clear();
        QMetaObject::invokeMethod(this, [this] {
            failNow(QOVANetworkError::make(QOVANetworkError::InsecureAddress,
                                           QStringLiteral("The package address is not https")));
        }, Qt::QueuedConnection);
        return;
    }
    const QString name = getFileName(address);
    if (name.isEmpty()) {
        m_destinationPath.clear();
        // Reported after this call returns, as every other outcome.
        QMetaObject::invokeMethod(this, [this] {
            failNow(QOVANetworkError::make(QOVANetworkError::BadFileName,
                                           QStringLiteral("The address names no file")));
        }, Qt::QueuedConnection);
        return;
    }
    m_destinationPath = downloadFolder() + QLatin1Char('/') + name;

    // Nothing may touch a file another download is writing.
    if (!claimDestination(m_destinationPath)) {
        QMetaObject::invokeMethod(this, [this] {
            failNow(QOVANetworkError::make(QOVANetworkError::FileBusy,
                                           QStringLiteral("The file is already being downloaded")));
        }, Qt::QueuedConnection);
        return;
    }
    // Marks that end and the destructor must release this claim.
    m_claimed = true;

    // A complete file is reported on the next event loop turn without a request. A partial one is
    // resumed from its size, and anything else starts from zero.
    switch (checkLocalFile()) {
    case LocalFileComplete:
        m_currentLength = fileSizeForPath(m_destinationPath);
        m_fileLength = m_currentLength;
        QMetaObject::invokeMethod(this, [this] { finishWithFile(); }, Qt::QueuedConnection);
        break;
    case LocalFilePartial:
        m_currentLength = fileSizeForPath(m_destinationPath);
        startTask();
        break;
    default:
        m_currentLength = 0;
        startTask();
        break;
    }
}

void QOVADownloader::startTask()
{
    if (!QDir().mkpath(downloadFolder())) {
        QMetaObject::invokeMethod(this, [this] {
            failNow(QOVANetworkError::make(QOVANetworkError::FileWrite,
                                           QStringLiteral("Cannot create %1").arg(downloadFolder())));
        }, Qt::QueuedConnection);
        return;
    }
    // Read from disk again because startOver may have just deleted the file.
    m_currentLength = fileSizeForPath(m_destinationPath);
    m_fileLength = 0;
    // The new reply's first data must pass through handleHead before anything is written.
    m_headHandled = false;

    QNetworkRequest request = QOVAAFSessionSingleton::request(QUrl(m_sourcePath));
    // Sent even from zero, as "bytes=0-", so handleHead has to accept a 206 that starts at 0 as
    // well as a plain 200.
    request.setRawHeader("Range", QByteArray("bytes=") + QByteArray::number(m_currentLength) + '-');
    if (m_currentLength > 0) {
        // The rest only of the package the file holds the start of; a
        // changed package comes whole (a weak ETag cannot be used for this).
        const auto settings = qova_user_defaults();
        const QByteArray etag = settings->value(etagKey(m_sourcePath)).toByteArray();
        const QByteArray modified = settings->value(lastModifiedKey(m_sourcePath)).toByteArray();
        // With If-Range, a server whose validator no longer matches sends 200 with the whole
        // package; handleHead then truncates instead of appending.
        if (!etag.isEmpty() && !etag.startsWith("W/"))
            request.setRawHeader("If-Range", etag);
        else if (!modified.isEmpty())
            request.setRawHeader("If-Range", modified);
    }
    m_reply = QOVAAFSessionSingleton::sharedHttpSessionManager()->get(request);
    // The reply holds at most this much before it stops reading the socket.
    m_reply->setReadBufferSize(kReadBufferSize);
    // Qt frees a reply's connections at times on its HTTP thread.
    using platform::markedSlot;
    connect(m_reply, &QNetworkReply::readyRead, this, markedSlot([this] { handleData(); }));
    connect(m_reply, &QNetworkReply::finished, this, markedSlot([this] { handleFinished(); }));
    // The bytes of each window are counted from the request on.
    m_windowBytes = 0;
    m_lowSpeedWindow.start();
}

// Bytes counted by handleData since the window began decide it: at or above kLowSpeedLimitBytes
// the count resets and the next window starts, below it the job fails as timed out.
void QOVADownloader::lowSpeedWindowEnded()
{
    if (!m_reply)
        return;
    const qint64 received = m_windowBytes;
    m_windowBytes = 0;
    if (received >= kLowSpeedLimitBytes) {
        m_lowSpeedWindow.start();  // the next window
        return;
    }
    QOVA_LOG(ERROR, UI, "%lld bytes from %s in %d ms, the download is given up", received,
             qUtf8Printable(m_sourcePath), m_lowSpeedWindow.boundMs());
    // The partial file and the keys stay for a resume.
    failNow(QOVANetworkError::make(QOVANetworkError::TimedOut,
                                   received == 0 ? QStringLiteral("The update server stopped sending the package")
                                                 : QStringLiteral("The update server sends the package too slowly")));
}

// Runs once per reply and decides between appending and truncating. Example: the file holds 3000
// bytes, so "bytes 3000-4999/5000" appends with total 5000, while "bytes 0-4999/5000" fails as a
// range mismatch.
void QOVADownloader::handleHead()
{
    m_headHandled = true;
    const int status = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    bool append = false;
    qint64 total = -1;

    if (status == 206) {
        const ContentRange range = parseContentRange(m_reply->rawHeader("Content-Range"));
        if (!range.valid || range.first != m_currentLength) {
            failNow(QOVANetworkError::make(
                QOVANetworkError::RangeMismatch,
                QStringLiteral("The server sent bytes from %1, the file ends at %2")
                    .arg(range.first).arg(m_currentLength), status));
            return;
        }
        // Reads -1 when no size key exists, so a partial file with no stored size always differs
        // and starts over.
        const qint64 stored = qova_user_defaults()->value(sizeKey(m_sourcePath), -1).toLongLong();
        // Only a resumed file is compared: a total of "*" (-1) or another size than the one stored
        // means another package.
        if (m_currentLength > 0 && range.total != stored) {
            // Another package than the one the file holds the start of.
            QOVA_LOG(WARNING, UI, "the package is now %lld bytes, not %lld: download it again",
                     range.total, stored);
            if (!startOver())
                failNow(QOVANetworkError::make(
                    QOVANetworkError::RangeMismatch,
                    QStringLiteral("The package changed while it was downloaded"), status));
            return;
        }
        append = true;
        total = range.total;
    } else if (status == 200) {
        // The server ignored the range and sends the whole package.
        m_currentLength = 0;
        const QVariant length = m_reply->header(QNetworkRequest::ContentLengthHeader);
        // Without a usable Content-Length the total stays -1: the size key is removed and
        // handleFinished skips its completeness check.
        if (length.isValid() && length.toLongLong() >= 0)
            total = length.toLongLong();
    } else if (status == 416 && startOver()) {
        // The range lay beyond what the server has: started over, once.
        return;
    } else {
        failNow(QOVANetworkError::make(QOVANetworkError::HttpStatus,
                                       QStringLiteral("The server answered with status %1").arg(status),
                                       status));
        return;
    }

    m_file.setFileName(m_destinationPath);
    const QIODevice::OpenMode mode = append ? (QIODevice::WriteOnly | QIODevice::Append)
                                            : (QIODevice::WriteOnly | QIODevice::Truncate);
    if (!m_file.open(mode)) {
        failNow(QOVANetworkError::make(QOVANetworkError::FileWrite,
                                       QStringLiteral("Cannot open %1: %2")
                                           .arg(m_destinationPath, m_file.errorString()), status));
        return;
    }
    m_fileLength = total;

    const auto settings = qova_user_defaults();
    // checkLocalFile needs both the version and the size key. Without a target version, a later
    // start finds no bookkeeping and deletes the file.
    if (!m_targetVersion.isEmpty())
        settings->setValue(versionKey(m_sourcePath), m_targetVersion);
    if (total >= 0)
        settings->setValue(sizeKey(m_sourcePath), total);
    else
        settings->remove(sizeKey(m_sourcePath));
    // An absent header removes the stored validator, so an old ETag or date is never sent in
    // If-Range against a newer package.
    const auto storeValidator = [&](const QString &key, const QByteArray &value) {
        if (value.isEmpty())
            settings->remove(key);
        else
            settings->setValue(key, QString::fromLatin1(value));
    };
    storeValidator(etagKey(m_sourcePath), m_reply->rawHeader("ETag"));
    storeValidator(lastModifiedKey(m_sourcePath), m_reply->rawHeader("Last-Modified"));
    settings->sync();
    qInfo("destination:%s", qUtf8Printable(m_destinationPath));
}

void QOVADownloader::handleData()
{
    if (!m_reply)
        return;
    if (!m_headHandled) {
        handleHead();
        // After a failure end has dropped the reply. After startOver there is a new reply but the
        // file is closed. Either way nothing is written.
        if (!m_reply || !m_file.isOpen())
            return;  // failed, or started over
    }
    while (m_reply && m_reply->bytesAvailable() > 0) {
        const QByteArray chunk = m_reply->read(kReadBufferSize);
        if (chunk.isEmpty())
            break;
        // Flushing each chunk keeps the size on disk equal to m_currentLength, which is what a
        // later resume sends as its range start.
        if (m_file.write(chunk) != chunk.size() || !m_file.flush()) {
            failNow(QOVANetworkError::make(QOVANetworkError::FileWrite,
                                           QStringLiteral("Cannot write %1: %2")
                                               .arg(m_destinationPath, m_file.errorString())));
            return;
        }
        m_currentLength += chunk.size();
        m_windowBytes += chunk.size();
        // The total handed over is -1 when the server gave none.
        if (m_progressBlock)
            m_progressBlock(m_currentLength, m_fileLength);
    }
}

void QOVADownloader::handleFinished()
{
    if (!m_reply)
        return;
    QNetworkReply *const reply = m_reply;
    // A reply that fails before any response has no status; it skips the head and is reported as
    // its network error below.
    const bool hasStatus = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid();
    // A reply that finishes without a readyRead still gets its head handled, so an empty 200 body
    // still opens and truncates the file.
    if (!m_headHandled && hasStatus) {
        handleHead();
        // Comparing pointers tells a reply replaced by startOver, or dropped by failNow, from the
        // one that is finishing.
        if (m_reply != reply)
            return;  // failed, or started over with a new reply
    }
    // Drains whatever the reply still holds before its status is judged.
    if (m_file.isOpen())
        handleData();
    if (!m_reply)
        return;

    if (m_reply->error() != QNetworkReply::NoError) {
        const QOVANetworkError error = QOVANetworkError::fromReply(m_reply);
        qInfo("File downloaded error:%s", qUtf8Printable(error.localizedDescription));
        failNow(error);  // the partial file and the keys stay for a resume
        return;
    }
    dropReply();
    // Closed before the size check so the size read from disk includes everything written.
    m_file.close();

    const qint64 onDisk = fileSizeForPath(m_destinationPath);
    // Example: a total of 5000 with 4990 bytes on disk fails as "Received 4990 of 5000 bytes". The
    // keys stay, so the next start resumes from 4990.
    if (m_fileLength >= 0 && onDisk != m_fileLength) {
        failNow(QOVANetworkError::make(QOVANetworkError::Incomplete,
                                       QStringLiteral("Received %1 of %2 bytes")
                                           .arg(onDisk).arg(m_fileLength)));
        return;
    }
    finishWithFile();
}

// With a valid digest this runs twice: first it starts the hash, then, once the hash has matched
// and m_expectedMd5 is cleared, it takes the success path. A cancel seen on either run ends the
// job as cancelled.
void QOVADownloader::finishWithFile()
{
    if (m_cancelled) {
        QOVANetworkError error;
        error.code = QNetworkReply::OperationCanceledError;
        error.localizedDescription = QStringLiteral("Operation canceled");
        failNow(error);
        return;
    }
    if (!isMd5(m_expectedMd5)) {
        qInfo("File downloaded to: %s", qUtf8Printable(m_destinationPath));
        const QString path = m_destinationPath;
        // The path and callback are copied because end clears the callback and resets the job's
        // state before success runs.
        auto success = m_successBlock;
        end();
        if (success)
            success(path);
        return;
    }

    // The digest is computed on a thread of its own (which the application's
    // exit does not wait for, should the file hang); the answer comes back
    // here.
    QPointer<QOVADownloader> self(this);
    const QString path = m_destinationPath;
    platform::runDetached([self, path] {
        const QString digest = QOVADownloader::fileMd5(path);
        platform::postToMain([self, digest] {
            if (!self)
                return;
            if (self->m_cancelled) {
                self->finishWithFile();
                return;
            }
            if (digest.compare(self->m_expectedMd5, Qt::CaseInsensitive) != 0) {
                QOVA_LOG(ERROR, UI, "file md5 %s does not match %s", qUtf8Printable(digest),
                         qUtf8Printable(self->m_expectedMd5));
                // The file and its keys both go, so the next start downloads the package whole
                // instead of resuming a bad file.
                self->removeExpiredFile();
                self->removeKeys();
                self->failNow(QOVANetworkError::make(QOVANetworkError::Md5Mismatch,
                                                     QStringLiteral("The file does not match its MD5 digest")));
                return;
            }
            self->m_expectedMd5.clear();  // checked
            self->finishWithFile();
        });
    });
}

// The callback is copied before end clears it, so it runs once even if it starts a new job on this
// object.
void QOVADownloader::failNow(const QOVANetworkError &error)
{
    auto failed = m_failedBlock;
    end();
    if (failed)
        failed(error);
}

void QOVADownloader::dropReply()
{
    // The timer stops even when there is no reply, so a low-speed window cannot end a job that has
    // finished.
    m_lowSpeedWindow.stop();
    if (!m_reply)
        return;
    QNetworkReply *reply = m_reply;
    m_reply = nullptr;
    // Disconnected first, so finished or readyRead from the abort below never reaches
    // handleFinished or handleData.
    disconnect(reply, nullptr, this, nullptr);
    // A reply still running holds one of the connections to the server,
    // whatever its status (an error head followed by silence would hold it
    // for good): it is aborted, and no longer reports to this downloader.
    if (reply->isRunning())
        reply->abort();
    reply->deleteLater();
}

// Resets the lengths, releases the claim exactly once through m_claimed, and clears all three
// callbacks; m_cancelled is left as it was.
void QOVADownloader::end()
{
    dropReply();
    m_file.close();
    m_currentLength = 0;
    m_fileLength = 0;
    if (m_claimed) {
        releaseDestination(m_destinationPath);
        m_claimed = false;
    }
    m_progressBlock = nullptr;
    m_successBlock = nullptr;
    m_failedBlock = nullptr;
}

void QOVADownloader::cancel()
{
    // With no reply (a complete file queued for finishing, or a digest being computed), this flag
    // alone makes finishWithFile end with the cancel error.
    m_cancelled = true;
    if (m_reply) {
        // abort() reports through finished, with the cancel error.
        m_reply->abort();
    }
}
