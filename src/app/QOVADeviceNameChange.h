#pragma once
// A device's name changed (read from it, or a Save it took): one
// notification on the main thread, carrying the device's serial number, so
// that every view that shows the name (the device list's tile, the firmware
// row, the device page's side menu, the page's spoken title) takes it, each
// for its own device, also when the page that saved it is gone.
//
//   qova::devicename::post(serial, name);
//   qova::devicename::observe(this, [this](const QString &serial, const QString &name) { ... });

#include "QOVADeviceNotifications.h"
#include "QOVANotificationCenter.h"

#include <QObject>
#include <QString>
#include <QVariantMap>

#include <functional>

namespace qova::devicename {

inline constexpr char kChanged[] = "QOVADeviceNameChanged";

inline void post(const QString &serialNumber, const QString &name)
{
    if (serialNumber.isEmpty())
        return;
    QOVANotificationCenter::defaultCenter().postNotificationName(
        QLatin1String(kChanged), nullptr,
        QVariantMap{{QLatin1String(kQOVADeviceSerialKey), serialNumber}, {QStringLiteral("deviceName"), name}});
}

// Observes the changes for as long as context lives.
inline QOVANotificationCenter::ObserverId observe(QObject *context,
                                                  std::function<void(const QString &serial, const QString &name)> changed)
{
    return QOVANotificationCenter::defaultCenter().addEveryDeviceObserver(
        QLatin1String(kChanged), context,
        [changed = std::move(changed)](const QString &serial, const QOVANotification &n) {
            changed(serial, n.userInfo.value_or(QVariantMap()).value(QStringLiteral("deviceName")).toString());
        });
}

} // namespace qova::devicename
