<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en">
<context>
    <name></name>
    <message id="NOTIFICATION_FILE_SAVED">
        <source>“%1” saved.</source>
        <translation>“%1” saved.</translation>
    </message>
    <message id="NOTIFICATION_FILE_NOT_SAVED">
        <source>“%1” was not saved: %2</source>
        <translation>“%1” was not saved: %2</translation>
    </message>
    <message id="FILE_NOT_SAVED_DISK_FULL">
        <source>the disk is full.</source>
        <translation>the disk is full.</translation>
    </message>
    <message id="FILE_NOT_SAVED_READ_ONLY">
        <source>the folder cannot be written to.</source>
        <translation>the folder cannot be written to.</translation>
    </message>
    <message id="FILE_NOT_SAVED_IO_ERROR">
        <source>the file could not be written.</source>
        <translation>the file could not be written.</translation>
    </message>
    <message id="FILE_NOT_SAVED_SYSTEM_REASON">
        <source>%1.</source>
        <translation>%1.</translation>
    </message>
    <message id="STRING_MENU_APP">
        <source>&amp;Orvalinde</source>
        <translation>&amp;Orvalinde</translation>
    </message>
    <message id="STRING_ABOUT_ORVALINDE">
        <source>&amp;About Zentaro Orvalinde</source>
        <translation>&amp;About Zentaro Orvalinde</translation>
    </message>
    <message id="STRING_PRODUCT_NAME">
        <source>Zentaro Orvalinde</source>
        <translation>Zentaro Orvalinde</translation>
    </message>
    <message id="STRING_ABOUT_VERSION">
        <source>Version %1</source>
        <translation>Version %1</translation>
    </message>
    <message id="STRING_TOAST_DEVICE_WITH_SERIAL">
        <source>%1 (%2)</source>
        <translation>%1 (%2)</translation>
    </message>
    <message id="STRING_SAID_ON_PAGE">
        <source>%1. %2</source>
        <translation>%1. %2</translation>
    </message>
    <message id="STRING_DEVICE_CONNECTED">
        <source>%1 connected.</source>
        <translation>%1 connected.</translation>
    </message>
    <message id="STRING_DEVICE_DISCONNECTED">
        <source>%1 disconnected.</source>
        <translation>%1 disconnected.</translation>
    </message>
    <message id="STRING_DEVICE_TOOL_TIP">
        <source>%1
Serial number: %2</source>
        <translation>%1
Serial number: %2</translation>
    </message>
    <message id="STRING_ABOUT_COPYRIGHT">
        <source>Copyright © %1 Zentaro. All rights reserved.</source>
        <translation>Copyright © %1 Zentaro. All rights reserved.</translation>
    </message>
    <message id="STRING_ABOUT_QT_VERSION">
        <source>Running on Qt %1</source>
        <translation>Running on Qt %1</translation>
    </message>
    <message id="STRING_CLI_USAGE">
        <source>Usage: %1 [options]</source>
        <translation>Usage: %1 [options]</translation>
    </message>
    <message id="STRING_CLI_SUMMARY">
        <source>Finds, sets up and updates Zentaro USB conference devices.</source>
        <translation>Finds, sets up and updates Zentaro USB conference devices.</translation>
    </message>
    <message id="STRING_CLI_OPTIONS">
        <source>Options:</source>
        <translation>Options:</translation>
    </message>
    <message id="STRING_CLI_OPTION_HELP">
        <source>Print these options and the environment variables, and exit.</source>
        <translation>Print these options and the environment variables, and exit.</translation>
    </message>
    <message id="STRING_CLI_OPTION_VERSION">
        <source>Print the version and exit.</source>
        <translation>Print the version and exit.</translation>
    </message>
    <message id="STRING_CLI_TOOLKIT_OPTIONS">
        <source>The toolkit's own options (-platform, -style, -display, ...) are also accepted.</source>
        <translation>The toolkit's own options (-platform, -style, -display, ...) are also accepted.</translation>
    </message>
    <message id="STRING_CLI_ENVIRONMENT">
        <source>Environment:</source>
        <translation>Environment:</translation>
    </message>
    <message id="STRING_CLI_ENV_BACKEND">
        <source>"linux" (the default) for the devices plugged into this computer, "sim" for simulated devices.</source>
        <translation>"linux" (the default) for the devices plugged into this computer, "sim" for simulated devices.</translation>
    </message>
    <message id="STRING_CLI_ENV_SIM_DEVICES">
        <source>The simulated devices at start, as family:SERIAL[:dfu|:oob],... with the families orbrin, vasko and pirok; setting it selects the simulated devices.</source>
        <translation>The simulated devices at start, as family:SERIAL[:dfu|:oob],... with the families orbrin, vasko and pirok; setting it selects the simulated devices.</translation>
    </message>
    <message id="STRING_CLI_ENV_SIM_SOCKET">
        <source>The local socket on which the simulated devices take commands (default orvalinde-sim-&lt;uid&gt;).</source>
        <translation>The local socket on which the simulated devices take commands (default orvalinde-sim-&lt;uid&gt;).</translation>
    </message>
    <message id="STRING_CLI_ENV_UPDATE_CONFIG">
        <source>An update configuration file to use instead of the shipped one.</source>
        <translation>An update configuration file to use instead of the shipped one.</translation>
    </message>
    <message id="STRING_CLI_ENV_SCREENSHOT">
        <source>Save a picture of the main window to this file once start-up has settled.</source>
        <translation>Save a picture of the main window to this file once start-up has settled.</translation>
    </message>
    <message id="STRING_CLI_ENV_QUIT_AFTER_SCREENSHOT">
        <source>With 1, quit after saving that picture.</source>
        <translation>With 1, quit after saving that picture.</translation>
    </message>
    <message id="STRING_CLI_UNKNOWN_OPTION">
        <source>Unknown option: %1</source>
        <translation>Unknown option: %1</translation>
    </message>
    <message id="STRING_CLI_UNEXPECTED_ARGUMENT">
        <source>Unexpected argument: %1</source>
        <translation>Unexpected argument: %1</translation>
    </message>
    <message id="STRING_CLI_MISSING_VALUE">
        <source>The option %1 needs a value.</source>
        <translation>The option %1 needs a value.</translation>
    </message>
    <message id="STRING_CLI_TRY_HELP">
        <source>Try "%1 --help" for the options.</source>
        <translation>Try "%1 --help" for the options.</translation>
    </message>
    <message id="STRING_MENU_QUIT">
        <source>&amp;Quit Zentaro Orvalinde</source>
        <translation>&amp;Quit Zentaro Orvalinde</translation>
    </message>
    <message id="STRING_MENU_HELP">
        <source>&amp;Help</source>
        <translation>&amp;Help</translation>
    </message>
    <message id="STRING_SEND_LOG">
        <source>&amp;Send Logs to Zentaro Support…</source>
        <translation>&amp;Send Logs to Zentaro Support…</translation>
    </message>
    <message id="STRING_LOG_COLLECTOR_STARTED">
        <source>The log collector has started.</source>
        <translation>The log collector has started.</translation>
    </message>
    <message id="STRING_LOG_COLLECTOR_MISSING">
        <source>Logs cannot be sent: the log collector is not installed.</source>
        <translation>Logs cannot be sent: the log collector is not installed.</translation>
    </message>
    <message id="STRING_LOG_COLLECTOR_FAILED">
        <source>Logs cannot be sent: the log collector did not start.</source>
        <translation>Logs cannot be sent: the log collector did not start.</translation>
    </message>
    <message id="STRING_MENU_HELP_ITEM">
        <source>Zentaro Orvalinde &amp;Help</source>
        <translation>Zentaro Orvalinde &amp;Help</translation>
    </message>
    <message id="STRING_OPEN_LINK_FAILED">
        <source>No web browser could open %1</source>
        <translation>No web browser could open %1</translation>
    </message>
    <message id="STRING_DEVICE_SETTINGS">
        <source>Device Settings</source>
        <translation>Device Settings</translation>
    </message>
    <message id="STRING_FIRMWARE_UPDATE">
        <source>Firmware Update</source>
        <translation>Firmware Update</translation>
    </message>
    <message id="STRING_CONNECT_USB_DEVICES">
        <source>Connect a Zentaro USB device</source>
        <translation>Connect a Zentaro USB device</translation>
    </message>
    <message id="STRING_CONNECT_USB_DEVICES_DESC">
        <source>Plug your video bar or camera into a USB port of this computer. It will appear here.</source>
        <translation>Plug your video bar or camera into a USB port of this computer. It will appear here.</translation>
    </message>
    <message id="STRING_RECOVER_OR_UPDATE_FIRST">
        <source>Recovery mode: update the firmware first</source>
        <translation>Recovery mode: update the firmware first</translation>
    </message>
    <message id="STRING_UPDATING">
        <source>Updating</source>
        <translation>Updating</translation>
    </message>
    <message id="NOTIFICATION_TIP_DEVICE_NO_ANSWER">
        <source>The device did not answer.</source>
        <translation>The device did not answer.</translation>
    </message>
    <message id="NOTIFICATION_TIP_EARLIER_CHANGE_UNANSWERED">
        <source>No readable answer came from the device to an earlier change. Unplug it and plug it back in.</source>
        <translation>No readable answer came from the device to an earlier change. Unplug it and plug it back in.</translation>
    </message>
    <message id="NOTIFICATION_TIP_EARLIER_CHANGE_UNANSWERED_NAMED">
        <source>No readable answer came from “%1” to an earlier change. Unplug it and plug it back in.</source>
        <translation>No readable answer came from “%1” to an earlier change. Unplug it and plug it back in.</translation>
    </message>
    <message id="NOTIFICATION_TIP_LOGIN_NO_ANSWER">
        <source>Sign-in failed: the device did not answer. Try again.</source>
        <translation>Sign-in failed: the device did not answer. Try again.</translation>
    </message>
    <message id="STRING_WARNING">
        <source>Warning</source>
        <translation>Warning</translation>
    </message>
    <message id="STRING_SFB_WARNING">
        <source>Skype for Business is running and holds your Zentaro devices, so Orvalinde cannot reach them.</source>
        <translation>Skype for Business is running and holds your Zentaro devices, so Orvalinde cannot reach them.</translation>
    </message>
    <message id="STRING_SFB_WARNING_TIP">
        <source>Quit Skype for Business to let Orvalinde manage your devices, or quit Orvalinde and keep using Skype for Business.</source>
        <translation>Quit Skype for Business to let Orvalinde manage your devices, or quit Orvalinde and keep using Skype for Business.</translation>
    </message>
    <message id="STRING_CLOSE_SFB">
        <source>Quit Skype for Business</source>
        <translation>Quit Skype for Business</translation>
    </message>
    <message id="STRING_CLOSE_ORVALINDE">
        <source>Quit Zentaro Orvalinde</source>
        <translation>Quit Zentaro Orvalinde</translation>
    </message>
    <message id="STRING_PASSWORD">
        <source>Password</source>
        <translation>Password</translation>
    </message>
    <message id="STRING_UPDATE_FAILED">
        <source>The firmware update failed.</source>
        <translation>The firmware update failed.</translation>
    </message>
    <message id="STRING_UPDATE_FILE_OTHER_DEVICE">
        <source>The firmware update failed: the file is for another device. Choose this device's firmware file.</source>
        <translation>The firmware update failed: the file is for another device. Choose this device's firmware file.</translation>
    </message>
    <message id="STRING_UPDATE_FILE_FAILED_CHECK">
        <source>The firmware update failed: the file is not a valid firmware file (it failed its check).</source>
        <translation>The firmware update failed: the file is not a valid firmware file (it failed its check).</translation>
    </message>
    <message id="STRING_UPDATE_FAILED_INCALL">
        <source>The firmware update failed: the device is in a call. Try again when the call has ended.</source>
        <translation>The firmware update failed: the device is in a call. Try again when the call has ended.</translation>
    </message>
    <message id="STRING_NAV_BACK_TO_LIST">
        <source>Back to the device list</source>
        <translation>Back to the device list</translation>
    </message>
    <message id="STRING_NAV_NEW_DEVICE">
        <source>A new device is connected</source>
        <translation>A new device is connected</translation>
    </message>
    <message id="STRING_NAV_NEW_FIRMWARE">
        <source>A firmware update is available</source>
        <translation>A firmware update is available</translation>
    </message>
    <message id="STRING_TOAST_CLOSE">
        <source>Close the message</source>
        <translation>Close the message</translation>
    </message>
    <message id="STRING_DEVICE_LIST">
        <source>Device list</source>
        <translation>Device list</translation>
    </message>
    <message id="NOTIFICATION_TIP_LOGIN_DEVICE_ERROR">
        <source>Sign-in failed: the device could not sign in now. Try again.</source>
        <translation>Sign-in failed: the device could not sign in now. Try again.</translation>
    </message>
    <message id="STRING_PASSWORD_FIELD">
        <source>Pass&amp;word</source>
        <translation>Pass&amp;word</translation>
    </message>
    <message id="NOTIFICATION_TIP_LOGIN_NOT_SENT">
        <source>Sign-in failed: the password could not be sent to the device. Try again.</source>
        <translation>Sign-in failed: the password could not be sent to the device. Try again.</translation>
    </message>
    <message id="NOTIFICATION_TIP_LOGIN_DEVICE_LEFT">
        <source>Sign-in failed: the device was disconnected.</source>
        <translation>Sign-in failed: the device was disconnected.</translation>
    </message>
</context>
</TS>
