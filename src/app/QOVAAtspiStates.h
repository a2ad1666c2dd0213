#pragma once
// State changes said to AT-SPI screen readers that Qt's own bridge does not
// pass on. Qt's bridge (Qt 6.4 and later alike) turns a QAccessible state
// change into an AT-SPI "StateChanged" signal only for checked, active,
// enabled and focused; a group that opens or closes would go unheard. This
// sends the signal itself, on the connection Qt's bridge keeps to the
// accessibility bus and for the object path the bridge gives the accessible
// object, so that a screen reader takes it as the bridge's own event. Where
// no screen reader listens (no bridge, no bus) nothing is sent.

class QDBusConnection;
class QObject;

namespace QOVAAtspiStates {

// The connection Qt's bridge keeps to the accessibility bus, under the name
// it opens it with: not connected where no screen reader listens.
QDBusConnection bridgeBus();

// Says that the object's "expanded" state is now on or off. The object's
// QAccessible interface must already report the new state: a screen reader
// reads it back when it hears the signal.
void expandedChanged(QObject *object, bool expanded);

} // namespace QOVAAtspiStates
