<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en">
<context>
    <name>QOVACertificatesView</name>
    <message id="STRING_VALIDATE_CERTIFICATE_FROM_SERVER">
        <source>Validate server certificates</source>
        <translation>Validate server certificates</translation>
    </message>
    <message id="STRING_ON">
        <source>On</source>
        <translation>On</translation>
    </message>
    <message id="STRING_OFF">
        <source>Off</source>
        <translation>Off</translation>
    </message>
    <message id="STRING_CERTIFICATE_SIGNING_REQUEST">
        <source>Certificate Signing Request</source>
        <translation>Certificate Signing Request</translation>
    </message>
    <message id="STRING_CREATE">
        <source>C&amp;reate</source>
        <translation>C&amp;reate</translation>
    </message>
    <message id="STRING_INSTALLED_CERTIFICATES">
        <source>Installed Certificates</source>
        <translation>Installed Certificates</translation>
    </message>
    <message id="STRING_INSTALL">
        <source>&amp;Install</source>
        <translation>&amp;Install</translation>
    </message>
    <message id="STRING_NO_RECORDS_FOUND">
        <source>No records found</source>
        <translation>No records found</translation>
    </message>
    <message id="STRING_ISSUED_TO">
        <source>Issued To</source>
        <translation>Issued To</translation>
    </message>
    <message id="STRING_ISSUED_BY">
        <source>Issued By</source>
        <translation>Issued By</translation>
    </message>
    <message id="STRING_EXPIRATION_DATE">
        <source>Expiration Date</source>
        <translation>Expiration Date</translation>
    </message>
    <message id="STRING_TYPE">
        <source>Type</source>
        <translation>Type</translation>
    </message>
    <message id="STRING_CERTIFICATE_DETAILS">
        <source>Certificate Details</source>
        <translation>Certificate Details</translation>
    </message>
    <message id="STRING_DELETE">
        <source>Delete</source>
        <translation>Delete</translation>
    </message>
    <message id="STRING_CREATE_CERTIFICATE_SIGNING_REQUEST">
        <source>Create Certificate Signing Request</source>
        <translation>Create Certificate Signing Request</translation>
    </message>
    <message id="STRING_CREATE_CERTIFICATE_TIP">
        <source>The device creates the key pair and the request; enter the subject below.</source>
        <translation>The device creates the key pair and the request; enter the subject below.</translation>
    </message>
    <message id="STRING_COUNTRY">
        <source>C&amp;ountry:</source>
        <translation>C&amp;ountry:</translation>
    </message>
    <message id="STRING_STATE_OR_PROVINCE">
        <source>&amp;State or Province:</source>
        <translation>&amp;State or Province:</translation>
    </message>
    <message id="STRING_CITY_OR_LOCALITY">
        <source>City or &amp;Locality:</source>
        <translation>City or &amp;Locality:</translation>
    </message>
    <message id="STRING_ORGANIZATION">
        <source>Or&amp;ganization:</source>
        <translation>Or&amp;ganization:</translation>
    </message>
    <message id="STRING_ORGANIZATION_UNIT">
        <source>Org. &amp;Unit:</source>
        <translation>Org. &amp;Unit:</translation>
    </message>
    <message id="STRING_COMMON_NAME">
        <source>Common &amp;Name:</source>
        <translation>Common &amp;Name:</translation>
    </message>
    <message id="STRING_CREATE_CERTIFICATE_SUCCESS">
        <source>Signing request created.</source>
        <translation>Signing request created.</translation>
    </message>
    <message id="STRING_DOWNLOAD">
        <source>Download</source>
        <translation>Download</translation>
    </message>
    <message id="STRING_MANUAL_UPDATE_FAILED">
        <source>The operation failed.</source>
        <translation>The operation failed.</translation>
    </message>
    <message id="STRING_INSTALL_CERTIFICATE">
        <source>Install Certificate</source>
        <translation>Install Certificate</translation>
    </message>
    <message id="STRING_TYPE1">
        <source>&amp;Type:</source>
        <translation>&amp;Type:</translation>
    </message>
    <message id="STRING_CERTIFICATE">
        <source>Certificate:</source>
        <translation>Certificate:</translation>
    </message>
    <message id="STRING_PRIVATE_KEY_PASSWORD">
        <source>Private Key Password</source>
        <translation>Private Key Password</translation>
    </message>
    <message id="STRING_CERTIFICATE_TYPE1">
        <source>Wi-Fi CA certificate</source>
        <translation>Wi-Fi CA certificate</translation>
    </message>
    <message id="STRING_CERTIFICATE_TYPE2">
        <source>Wi-Fi user certificate</source>
        <translation>Wi-Fi user certificate</translation>
    </message>
    <message id="STRING_CERTIFICATE_TYPE3">
        <source>Provisioning CA certificate</source>
        <translation>Provisioning CA certificate</translation>
    </message>
    <message id="STRING_CERTIFICATE_TYPE4">
        <source>Provisioning user certificate</source>
        <translation>Provisioning user certificate</translation>
    </message>
    <message id="NOTIFICATION_TIP_SAVE_FAILED">
        <source>Saving failed.</source>
        <translation>Saving failed.</translation>
    </message>
    <message id="STRING_CSR_COUNTRY_CODE">
        <source>The country is a two-letter code, such as CH.</source>
        <translation>The country is a two-letter code, such as CH.</translation>
    </message>
    <message id="STRING_CSR_FIELD_MISSING">
        <source>Fill in %1.</source>
        <translation>Fill in %1.</translation>
    </message>
    <message id="STRING_CSR_REFUSED">
        <source>The device refused these details. Check them and try again.</source>
        <translation>The device refused these details. Check them and try again.</translation>
    </message>
    <message id="STRING_CSR_REFUSED_SAYING">
        <source>The device refused these details: %1</source>
        <translation>The device refused these details: %1</translation>
    </message>
    <message id="STRING_CERTIFICATES_NO_ANSWER">
        <source>The device did not answer. Try again.</source>
        <translation>The device did not answer. Try again.</translation>
    </message>
    <message id="STRING_CERTIFICATE_REFUSED_SAYING">
        <source>The device refused the certificate: %1</source>
        <translation>The device refused the certificate: %1</translation>
    </message>
    <message id="STRING_CERTIFICATES_NOT_DONE">
        <source>That did not work. Try again.</source>
        <translation>That did not work. Try again.</translation>
    </message>
    <message id="STRING_PRIVATE_KEY_PASSWORD_WRONG">
        <source>The private key password is wrong.</source>
        <translation>The private key password is wrong.</translation>
    </message>
    <message id="STRING_CERTIFICATE_INSTALLED">
        <source>Certificate installed.</source>
        <translation>Certificate installed.</translation>
    </message>
    <message id="STRING_CERTIFICATE_NOT_INSTALLED">
        <source>The certificate was not installed.</source>
        <translation>The certificate was not installed.</translation>
    </message>
    <message id="STRING_CERTIFICATE_MAY_NOT_BE_INSTALLED">
        <source>The device gave no clear answer: the certificate may be installed. The list is read again.</source>
        <translation>The device gave no clear answer: the certificate may be installed. The list is read again.</translation>
    </message>
    <message id="STRING_PRIVATE_KEY_PASSWORD_FIELD">
        <source>Private &amp;Key Password</source>
        <translation>Private &amp;Key Password</translation>
    </message>
    <message id="STRING_CSR_NOT_ANSWERED">
        <source>The device did not answer in time: it may have made the signing request. Create it again to be sure.</source>
        <translation>The device did not answer in time: it may have made the signing request. Create it again to be sure.</translation>
    </message>
    <message id="STRING_CSR_ANSWER_UNCLEAR">
        <source>The device gave no clear answer: it may have made the signing request. Create it again to be sure.</source>
        <translation>The device gave no clear answer: it may have made the signing request. Create it again to be sure.</translation>
    </message>
    <message id="STRING_CSR_NOT_SENT">
        <source>The details could not be sent to the device: no signing request was made. Try again.</source>
        <translation>The details could not be sent to the device: no signing request was made. Try again.</translation>
    </message>
    <message id="STRING_CERTIFICATE_REFUSED">
        <source>The device refused the certificate: it was not installed.</source>
        <translation>The device refused the certificate: it was not installed.</translation>
    </message>
    <message id="STRING_CERTIFICATE_INSTALL_NOT_ANSWERED">
        <source>The device did not answer in time: the certificate may be installed. The list is read again.</source>
        <translation>The device did not answer in time: the certificate may be installed. The list is read again.</translation>
    </message>
    <message id="STRING_CERTIFICATE_INSTALL_UNCLEAR">
        <source>The device gave no clear answer: the certificate may be installed. The list is read again.</source>
        <translation>The device gave no clear answer: the certificate may be installed. The list is read again.</translation>
    </message>
    <message id="STRING_CERTIFICATE_INSTALL_NOT_SENT">
        <source>The certificate could not be sent to the device: it was not installed. Try again.</source>
        <translation>The certificate could not be sent to the device: it was not installed. Try again.</translation>
    </message>
    <message id="STRING_PRIVATE_KEY_PASSWORD_NOT_ANSWERED">
        <source>The device did not answer in time: it may have taken the password and installed the certificate. The list is read again.</source>
        <translation>The device did not answer in time: it may have taken the password and installed the certificate. The list is read again.</translation>
    </message>
    <message id="STRING_PRIVATE_KEY_PASSWORD_UNCLEAR">
        <source>The device gave no clear answer: it may have taken the password and installed the certificate. The list is read again.</source>
        <translation>The device gave no clear answer: it may have taken the password and installed the certificate. The list is read again.</translation>
    </message>
    <message id="STRING_PRIVATE_KEY_PASSWORD_NOT_SENT">
        <source>The password could not be sent to the device: nothing was installed. Try again.</source>
        <translation>The password could not be sent to the device: nothing was installed. Try again.</translation>
    </message>
    <message id="STRING_CERTIFICATE_INSTALL_WAITING">
        <source>The device has not answered yet: the certificate may be installed. Its answer is told when it comes.</source>
        <translation>The device has not answered yet: the certificate may be installed. Its answer is told when it comes.</translation>
    </message>
    <message id="STRING_CERTIFICATE_FILE_UNFIT">
        <source>This file is not of that type, or is larger than 1 MB: nothing was sent.</source>
        <translation>This file is not of that type, or is larger than 1 MB: nothing was sent.</translation>
    </message>
    <message id="STRING_CERTIFICATE_MAY_BE_INSTALLED">
        <source>The device gave no clear answer: the certificate may be installed.</source>
        <translation>The device gave no clear answer: the certificate may be installed.</translation>
    </message>
</context>
</TS>
