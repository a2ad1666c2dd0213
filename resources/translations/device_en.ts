<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en">
<context>
    <name>QOVADeviceInfoViewController</name>
    <message id="NOTIFICATION_IMPORT_CONFIG_REFUSED">
        <source>Failed to import the configuration. The device says: %1</source>
        <translation>Failed to import the configuration. The device says: %1</translation>
    </message>
    <message id="NOTIFICATION_TIP_NOT_ANSWERED">
        <source>The device did not answer in time: the change may have been made.</source>
        <translation>The device did not answer in time: the change may have been made.</translation>
    </message>
    <message id="NOTIFICATION_TIP_PASSWORD_NOT_ANSWERED">
        <source>The device did not answer in time: the new password may already be the one in force.</source>
        <translation>The device did not answer in time: the new password may already be the one in force.</translation>
    </message>
    <message id="NOTIFICATION_TIP_ANSWER_UNREAD">
        <source>No readable answer came from the device: the change may have been made. What it holds is read again.</source>
        <translation>No readable answer came from the device: the change may have been made. What it holds is read again.</translation>
    </message>
    <message id="NOTIFICATION_TIP_DEVICE_FAILED">
        <source>The device reported an error of its own: the change may not have been made. What it holds is read again.</source>
        <translation>The device reported an error of its own: the change may not have been made. What it holds is read again.</translation>
    </message>
    <message id="NOTIFICATION_TIP_NOT_SENT">
        <source>The change could not be sent to the device: nothing was changed. Try again.</source>
        <translation>The change could not be sent to the device: nothing was changed. Try again.</translation>
    </message>
    <message id="NOTIFICATION_TIP_PASSWORD_ANSWER_UNREAD">
        <source>No readable answer came from the device: the new password may already be the one in force.</source>
        <translation>No readable answer came from the device: the new password may already be the one in force.</translation>
    </message>
    <message id="NOTIFICATION_TIP_PASSWORD_DEVICE_FAILED">
        <source>The device reported an error of its own: the new password may or may not be the one in force.</source>
        <translation>The device reported an error of its own: the new password may or may not be the one in force.</translation>
    </message>
    <message id="NOTIFICATION_TIP_LOGIN_ANSWER_UNREAD">
        <source>Sign-in failed: no readable answer came from the device. Try again.</source>
        <translation>Sign-in failed: no readable answer came from the device. Try again.</translation>
    </message>
    <message id="NOTIFICATION_TIP_REQUEST_UNDER_WAY">
        <source>The device is still busy with the same request. Wait for its answer, then try again.</source>
        <translation>The device is still busy with the same request. Wait for its answer, then try again.</translation>
    </message>
    <message id="NOTIFICATION_TIP_MAY_NOT_BE_SAVED">
        <source>%1 left before answering: the change may not have been saved.</source>
        <translation>%1 left before answering: the change may not have been saved.</translation>
    </message>
    <message id="STRING_DEVICE_MODEL">
        <source>Device Model:</source>
        <translation>Device Model:</translation>
    </message>
    <message id="STRING_DEVICE_NAME">
        <source>Device Name:</source>
        <translation>Device Name:</translation>
    </message>
    <message id="STRING_HARDWARE_VERSION">
        <source>Hardware Version:</source>
        <translation>Hardware Version:</translation>
    </message>
    <message id="STRING_SOFTWARE_VERSION">
        <source>Software Version:</source>
        <translation>Software Version:</translation>
    </message>
    <message id="STRING_FIRMWARE_VERSION">
        <source>Firmware Version:</source>
        <translation>Firmware Version:</translation>
    </message>
    <message id="STRING_IP_ADDRESS">
        <source>IP Address</source>
        <translation>IP Address</translation>
    </message>
    <message id="STRING_MAC_ADDRESS">
        <source>MAC Address:</source>
        <translation>MAC Address:</translation>
    </message>
    <message id="STRING_SERIAL_NUMBER">
        <source>Serial Number:</source>
        <translation>Serial Number:</translation>
    </message>
    <message id="STRING_PROVISION_SERVER">
        <source>Provisioning Server:</source>
        <translation>Provisioning Server:</translation>
    </message>
    <message id="STRING_REFERENCE">
        <source>Reference:</source>
        <translation>Reference:</translation>
    </message>
    <message id="STRING_DEVICE_DIAGNOSTIC_CODE">
        <source>Diagnostic Code:</source>
        <translation>Diagnostic Code:</translation>
    </message>
    <message id="STRING_DISCONNECTED">
        <source>Disconnected</source>
        <translation>Disconnected</translation>
    </message>
    <message id="STRING_HELP">
        <source>Help</source>
        <translation>Help</translation>
    </message>
    <message id="STRING_DEVICE_DIAGNOSTIC_WARNING">
        <source>The device has detected an internal issue. Please contact support.</source>
        <translation>The device has detected an internal issue. Please contact support.</translation>
    </message>
    <message id="STRING_STATUS_NOT_CURRENT_NO_ANSWER">
        <source>Not current: the device does not answer.</source>
        <translation>Not current: the device does not answer.</translation>
    </message>
    <message id="STRING_STATUS_NOT_CURRENT_NOT_READ">
        <source>Not current: the status could not be read.</source>
        <translation>Not current: the status could not be read.</translation>
    </message>
    <message id="STRING_COUNTRY_AND_REGIONS">
        <source>Country/Region:</source>
        <translation>Country/Region:</translation>
    </message>
    <message id="STRING_REMOTE_CONTROL">
        <source>Remote Control</source>
        <translation>Remote Control</translation>
    </message>
    <message id="STRING_REMOTE_CONTROL_NAME">
        <source>Name:</source>
        <translation>Name:</translation>
    </message>
    <message id="STRING_STATUS_COLON">
        <source>Status:</source>
        <translation>Status:</translation>
    </message>
    <message id="STRING_DEVICE_TIME">
        <source>Device Time:</source>
        <translation>Device Time:</translation>
    </message>
    <message id="STRING_NETWORK_MODE">
        <source>Network Mode:</source>
        <translation>Network Mode:</translation>
    </message>
    <message id="STRING_POWER_STATUS">
        <source>Power:</source>
        <translation>Power:</translation>
    </message>
    <message id="STRING_USB_CONNECTION">
        <source>USB:</source>
        <translation>USB:</translation>
    </message>
    <message id="STRING_VASKO_CHARGE_WARNING_TIP">
        <source>The camera may not get enough power from this USB port.</source>
        <translation>The camera may not get enough power from this USB port.</translation>
    </message>
    <message id="STRING_VASKO_CHARGE_WARNING_SOLUTION1">
        <source>1. Connect the camera to a USB 3.0 port of the computer.</source>
        <translation>1. Connect the camera to a USB 3.0 port of the computer.</translation>
    </message>
    <message id="STRING_VASKO_CHARGE_WARNING_SOLUTION2">
        <source>2. Or power the camera through its power injector.</source>
        <translation>2. Or power the camera through its power injector.</translation>
    </message>
    <message id="STRING_CLOSE">
        <source>C&amp;lose</source>
        <translation>C&amp;lose</translation>
    </message>
    <message id="STRING_SIGN_IN">
        <source>Sign In</source>
        <translation>Sign In</translation>
    </message>
    <message id="NOTIFICATION_TIP_LOGIN_FAILED">
        <source>Sign-in failed. Check the password and try again.</source>
        <translation>Sign-in failed. Check the password and try again.</translation>
    </message>
    <message id="NOTIFICATION_TIP_ANSWER_UNREAD_UNCHECKED">
        <source>No readable answer came from the device: the change may have been made.</source>
        <translation>No readable answer came from the device: the change may have been made.</translation>
    </message>
    <message id="NOTIFICATION_TIP_DEVICE_FAILED_UNCHECKED">
        <source>The device reported an error of its own: the change may not have been made.</source>
        <translation>The device reported an error of its own: the change may not have been made.</translation>
    </message>
    <message id="NOTIFICATION_TIP_LEFT_BEFORE_SENT">
        <source>%1 left before the change was sent: nothing was changed.</source>
        <translation>%1 left before the change was sent: nothing was changed.</translation>
    </message>
    <message id="NOTIFICATION_TIP_NAME_NOT_READ">
        <source>Its name could not be read again: the name shown may be out of date.</source>
        <translation>Its name could not be read again: the name shown may be out of date.</translation>
    </message>
    <message id="NOTIFICATION_TIP_LEFT_DURING_SIGN_IN">
        <source>%1 left before answering: the sign-in did not finish.</source>
        <translation>%1 left before answering: the sign-in did not finish.</translation>
    </message>
    <message id="NOTIFICATION_TIP_LEFT_DURING_DOWNLOAD">
        <source>%1 left before answering: the download did not finish.</source>
        <translation>%1 left before answering: the download did not finish.</translation>
    </message>
    <message id="NOTIFICATION_TIP_LEFT_RESTARTING">
        <source>%1 left before answering: it was restarting.</source>
        <translation>%1 left before answering: it was restarting.</translation>
    </message>
    <message id="NOTIFICATION_TIP_LEFT_DURING_READ">
        <source>%1 left before answering: nothing was read.</source>
        <translation>%1 left before answering: nothing was read.</translation>
    </message>
    <message id="NOTIFICATION_TIP_LEFT_BEFORE_ANSWERING">
        <source>%1 left before answering.</source>
        <translation>%1 left before answering.</translation>
    </message>
    <message id="NOTIFICATION_TIP_LEFT_BEFORE_ASKED">
        <source>%1 left before the request was sent.</source>
        <translation>%1 left before the request was sent.</translation>
    </message>
    <message id="NOTIFICATION_TIP_ANSWER_UNREAD_NAME_READ">
        <source>No readable answer came from the device: the change may have been made. Its name is read again.</source>
        <translation>No readable answer came from the device: the change may have been made. Its name is read again.</translation>
    </message>
    <message id="NOTIFICATION_TIP_DEVICE_FAILED_NAME_READ">
        <source>The device reported an error of its own: the change may not have been made. Its name is read again.</source>
        <translation>The device reported an error of its own: the change may not have been made. Its name is read again.</translation>
    </message>
    <message id="NOTIFICATION_TIP_RESTART_NOT_ANSWERED">
        <source>The device did not answer the restart in time: it may be restarting.</source>
        <translation>The device did not answer the restart in time: it may be restarting.</translation>
    </message>
    <message id="NOTIFICATION_TIP_RESTART_ANSWER_UNREAD">
        <source>No readable answer came from the device: it may be restarting.</source>
        <translation>No readable answer came from the device: it may be restarting.</translation>
    </message>
    <message id="NOTIFICATION_TIP_RESTART_DEVICE_FAILED">
        <source>The device reported an error of its own: it may or may not restart.</source>
        <translation>The device reported an error of its own: it may or may not restart.</translation>
    </message>
    <message id="NOTIFICATION_TIP_RESTART_NOT_SENT">
        <source>The restart could not be sent to the device. Try again.</source>
        <translation>The restart could not be sent to the device. Try again.</translation>
    </message>
</context>
</TS>
