#pragma once
// The notifications raised for one device, in one table: what raises each,
// the line it writes, and who acts on it.
//
// Every one of them carries, under kQOVADeviceSerialKey, the serial number
// the application knows the device by (qova::discovery::cutSerialNumber, the
// device list's key; never the text a device's descriptors report), and
// every observer acts only on its own device's: an observer of one device
// registers through QOVANotificationCenter::addDeviceObserver(s) with that
// device's serial number, an observer of every device (one row per device,
// and the application for arrivals and departures) through
// addEveryDeviceObserver, which hands it the serial number. The plain
// addObserver refuses these names, so no observer can leave the device out.

#include "discovery/QOVADiscoveryRules.h"

#include <QString>

#include <cstdint>

// What raises a device notification.
enum class QOVADeviceEventSource {
    WiFi,               // input report kind 2 with the code
    RemoteControl,      // input report kind 3 with the code
    RemoteUpgradeReply, // the reply read after the device announced a remote control's upgrade
    NameChange,         // the device took a new name (a Save), or its name was read
    Arrival,            // the device manager listed the device (run or DFU mode)
    Departure,          // the device left, or left the list
};

struct QOVADeviceNotification {
    QOVADeviceEventSource source;
    uint16_t code;          // the input report's code (none for a reply)
    const char *logLine;    // written as the device raises it
    const char *name;       // the notification's name
    const char *observers;  // who acts on it
};

// The user-info key of the device's serial number.
inline constexpr const char *kQOVADeviceSerialKey = qova::discovery::kKeySerial;

inline constexpr QOVADeviceNotification kQOVADeviceNotifications[] = {
    {QOVADeviceEventSource::WiFi, 0, "wifi Connected!", "QOVAWiFiConnectedInformation",
     "the Wi-Fi settings page and the set-up wizard's Wi-Fi step of that device"},
    {QOVADeviceEventSource::WiFi, 1, "wifi Disconnected", "QOVAWiFiDisconnectedInformation",
     "the Wi-Fi settings page and the set-up wizard's Wi-Fi step of that device"},
    {QOVADeviceEventSource::WiFi, 2, "wifi Connecting!", "QOVAWiFiConnectingInformation",
     "the Wi-Fi settings page and the set-up wizard's Wi-Fi step of that device"},
    {QOVADeviceEventSource::WiFi, 4, "wifi enable!", "QOVAWiFiEnableInformation",
     "the Wi-Fi settings page and the set-up wizard's Wi-Fi step of that device"},
    {QOVADeviceEventSource::WiFi, 5, "wifi diable!", "QOVAWifiDisableInformation",
     "the Wi-Fi settings page and the set-up wizard's Wi-Fi step of that device"},
    {QOVADeviceEventSource::RemoteControl, 0, "Remote Control Sleep!", "QOVARemoteControlSleep",
     "the firmware page, the row of that device's remote control"},
    {QOVADeviceEventSource::RemoteControl, 1, "Remote Control Active!", "QOVARemoteControlActive",
     "the firmware page, the row of that device's remote control"},
    {QOVADeviceEventSource::RemoteControl, 2, "Remote Control unpair!", "QOVARemoteControlUnPair",
     "the firmware page, the row of that device's remote control"},
    {QOVADeviceEventSource::RemoteControl, 3, "Remote Control pair!", "QOVARemoteControlPair",
     "the firmware page, the row of that device's remote control"},
    {QOVADeviceEventSource::RemoteUpgradeReply, 0, nullptr, "QOVARemoteControlUpgrade",
     "the firmware page, the row of that device's remote control"},
    {QOVADeviceEventSource::NameChange, 0, nullptr, "QOVADeviceNameChanged",
     "the device list's tile, the firmware row, the device page's side menu and spoken title of that device"},
    {QOVADeviceEventSource::Arrival, 0, nullptr, qova::discovery::kMatchNotification,
     "the application: the device list's tile and the firmware page's row of that device"},
    {QOVADeviceEventSource::Departure, 0, nullptr, qova::discovery::kRemoveNotification,
     "the application: the device's tile, firmware row, page and windows go"},
};

// The row of that source and code; none when the device's event posts
// nothing.
inline const QOVADeviceNotification *qovaDeviceNotification(QOVADeviceEventSource source, uint16_t code)
{
    for (const QOVADeviceNotification &row : kQOVADeviceNotifications) {
        if (row.source == source && row.code == code)
            return &row;
    }
    return nullptr;
}

// The name is one of the table's.
inline bool qovaIsDeviceNotification(const QString &name)
{
    for (const QOVADeviceNotification &row : kQOVADeviceNotifications) {
        if (name == QLatin1String(row.name))
            return true;
    }
    return false;
}
