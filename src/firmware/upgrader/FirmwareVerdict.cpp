#include "upgrader/FirmwareVerdict.h"

#include "version_compare.h"

namespace upgrader {

namespace {

// A version the family's rule can read: it has at least one digit.
bool readableVersion(const QString &version)
{
    for (const QChar ch : version) {
        if (ch.isDigit())
            return true;
    }
    return false;
}


} // namespace

qint64 firmwareFamilyType(const QString &productId)
{
    const QString id = productId.toLower();
    if (id == QLatin1String("6e17") || id == QLatin1String("6e18"))
        return 2;
    if (id == QLatin1String("6e12") || id == QLatin1String("6e13"))
        return 4;
    return 1;
}

FirmwareVerdict judgeFirmware(const QString &reportedText, const QString &packageText,
                              const QString &beforeText, qint64 type, bool manifested)
{
    const QString reported = reportedText.trimmed();
    const QString package = packageText.trimmed();
    const QString before = beforeText.trimmed();
    const bool readable = readableVersion(reported);

    if (!package.isEmpty()) {
        if (readable && readableVersion(package) && !firmware_version_is_newer(reported, package, type))
            return FirmwareVerdict::Installed;
        // Only the very text it reported before: a family's rule may rank
        // two different versions alike (a video bar's compares only the
        // last part, so 1.2.5 ranks with 1.1.5).
        if (!before.isEmpty() && reported == before)
            return FirmwareVerdict::NotInstalled;
        return FirmwareVerdict::NotConfirmed;
    }
    if (manifested)
        return FirmwareVerdict::Installed;
    if (!readable)
        return FirmwareVerdict::NotConfirmed;
    if (before.isEmpty() || reported != before)
        return FirmwareVerdict::Installed;
    return FirmwareVerdict::NotConfirmed;
}

} // namespace upgrader
