/*
 * Sends AT-SPI "StateChanged" signals by hand, on the accessibility-bus connection that
 * bridgeBus() looks up. sendStateChanged stops without a word when the object is null,
 * accessibility is off, the bus is not connected or the object has no valid accessible interface.
 * Otherwise it builds the object's path from the QAccessible unique id and sends the signal from
 * that path. ObjectReference and its two stream operators supply the "(so)" struct for the event's
 * source argument. expandedChanged is the only public state wrapper.
 */
#include "QOVAAtspiStates.h"

#include <QAccessible>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QVariantMap>

namespace qovaatspi {

// An AT-SPI object reference, "(so)": the bus name that serves the object
// and its path.
struct ObjectReference {
    QString service;
    QDBusObjectPath path;
};

// Writes the reference as one D-Bus struct, service before path. This order must match operator>>
// and the "(so)" signature.
QDBusArgument &operator<<(QDBusArgument &argument, const ObjectReference &reference)
{
    argument.beginStructure();
    argument << reference.service << reference.path;
    argument.endStructure();
    return argument;
}

const QDBusArgument &operator>>(const QDBusArgument &argument, ObjectReference &reference)
{
    argument.beginStructure();
    argument >> reference.service >> reference.path;
    argument.endStructure();
    return argument;
}

} // namespace qovaatspi

Q_DECLARE_METATYPE(qovaatspi::ObjectReference)

namespace {

// The path Qt's bridge serves an accessible object under.
const char *const kObjectPathPrefix = "/org/a11y/atspi/accessible/";
const char *const kObjectEvents = "org.a11y.atspi.Event.Object";

void sendStateChanged(QObject *object, const QString &state, bool on)
{
    if (!object || !QAccessible::isActive())
        return;
    const QDBusConnection bus = QOVAAtspiStates::bridgeBus();
    if (!bus.isConnected())
        return;
    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(object);
    if (!iface || !iface->isValid())
        return;
    // A function-local static, so the type is registered once, on the first signal, before any
    // reference is put in a variant below.
    static const QMetaType registered = qDBusRegisterMetaType<qovaatspi::ObjectReference>();
    Q_UNUSED(registered);
    // Prefix plus the decimal unique id: an id of 42 gives ".../accessible/42", the same object
    // the bridge serves.
    const QString path = QLatin1String{kObjectPathPrefix} + QString::number(QAccessible::uniqueId(iface));
    QDBusMessage signal =
        QDBusMessage::createSignal(path, QLatin1String{kObjectEvents}, QStringLiteral("StateChanged"));
    // baseService is this connection's unique bus name, so the source names the sender of the
    // signal.
    const qovaatspi::ObjectReference source{bus.baseService(), QDBusObjectPath(path)};
    // Arguments in AT-SPI event order: state name as detail, 1 or 0 for on or off, an unused 0,
    // the source in a variant, then an empty property map.
    signal << state << int(on ? 1 : 0) << 0 << QVariant::fromValue(QDBusVariant(QVariant::fromValue(source)))
           << QVariant::fromValue(QVariantMap());
    bus.send(signal);
}

} // namespace

namespace QOVAAtspiStates {

QDBusConnection bridgeBus()
{
    // Constructing by name attaches to a connection already registered as "a11y" and opens none.
    // Where no such connection exists the result is not connected, which sendStateChanged checks.
    return QDBusConnection(QStringLiteral("a11y"));
}

void expandedChanged(QObject *object, bool expanded)
{
    sendStateChanged(object, QStringLiteral("expanded"), expanded);
}

} // namespace QOVAAtspiStates
