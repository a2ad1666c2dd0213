/*
 * Classifies a device by comparing productId with fixed id pairs, one pair per family. One id of
 * each pair also counts as DFU, so a DFU device still passes its family test.
 * storeCurrentDeviceVersion writes the major.minor part of the version into the shared device
 * info.
 */
#include "QOVADeviceListItem.h"

#include "QOVADeviceModel.h"

#include <QStringList>

bool QOVADeviceListItem::isDFU() const
{
    return productId == QLatin1String("5c02") || productId == QLatin1String("6e18")
        || productId == QLatin1String("6e13");
}

bool QOVADeviceListItem::isPirok() const
{
    return productId == QLatin1String("5c02") || productId == QLatin1String("5c01");
}

bool QOVADeviceListItem::isOrbrin() const
{
    return productId == QLatin1String("6e18") || productId == QLatin1String("6e17");
}

bool QOVADeviceListItem::isVasko() const
{
    return productId == QLatin1String("6e13") || productId == QLatin1String("6e12");
}

void QOVADeviceListItem::storeCurrentDeviceVersion() const
{
    // "2.3.15" splits into three parts and stores "2.3". A version with no dot, including an empty
    // one, leaves the stored version unchanged.
    const QStringList parts = deviceVersion.split(QLatin1Char('.'));
    if (parts.size() >= 2)
        QOVADeviceInfoSingleton::sharedDevice()->setCurrentDeviceVersion(
            QStringLiteral("%1.%2").arg(parts[0], parts[1]));
}
