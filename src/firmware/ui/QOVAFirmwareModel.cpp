/*
 * Answers questions about one firmware row from its fields alone: the name to show, and, going by
 * product id, whether the device is in DFU mode, which family it belongs to and whether its
 * upgrade state allows a refresh.
 */
#include "QOVAFirmwareModel.h"

#include <QCoreApplication>

QString QOVAFirmwareModel::namedWithSerial(const QString &name) const
{
    return nameShared && !serialNumber.isEmpty() ? qtTrId("STRING_DEVICE_WITH_SERIAL").arg(name, serialNumber) : name;
}

bool QOVAFirmwareModel::isDFU() const
{
    // Each id here is the second id of one of the three family tests below.
    return productId == QLatin1String("5c02") || productId == QLatin1String("6e18")
           || productId == QLatin1String("6e13");
}

bool QOVAFirmwareModel::canRefresh() const
{
    switch (upgradeState) {
    // States 4 (downloading) and 6 (installing), and any other value, refuse a refresh.
    case 0: case 1: case 2: case 3: case 7: case 8:
        return true;
    default:
        return false;
    }
}

bool QOVAFirmwareModel::isPirok() const
{
    return productId == QLatin1String("5c01") || productId == QLatin1String("5c02");
}

bool QOVAFirmwareModel::isOrbrin() const
{
    return productId == QLatin1String("6e17") || productId == QLatin1String("6e18");
}

bool QOVAFirmwareModel::isVasko() const
{
    return productId == QLatin1String("6e12") || productId == QLatin1String("6e13");
}
