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
        if (readable && reported == package)
            return FirmwareVerdict::Installed;
        // The very text it reported before is the old firmware, whatever the
        // family's rule says: that rule may rank two different versions
        // alike (a video bar's compares only the last part, so 1.1.5 ranks
        // with 1.2.5; a network camera's only what follows the last "-", so
        // 1.3.2 ranks with 1.4.0), and only the text tells them apart.
        if (!before.isEmpty() && reported == before)
            return FirmwareVerdict::NotInstalled;
        if (readable && readableVersion(package) && !firmware_version_is_newer(reported, package, type))
            return FirmwareVerdict::Installed;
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
