#pragma once
// What a simulated device checks in what the user hands it, and what it
// makes itself: the configuration file it imports, the certificate and key
// files it installs, the new administrator password, and the certificate
// signing request it builds (with a key of its own) for a subject. Plain
// functions over bytes; OpenSSL's libcrypto does the parsing and signing.

#include <QByteArray>
#include <QJsonObject>
#include <QString>

#include <optional>

namespace sim {

// The device's password rule: 8 to 32 characters; unless simple passwords
// are allowed, at least one upper-case letter, one lower-case letter and one
// digit. True when the password keeps it.
bool passwordKeepsTheRule(const QString &password, bool simpleAllowed);

// A configuration file as the device exports it: an XML document whose root
// is <config> (its "family" attribute names the family of the device that
// made it) and whose children are elements holding text only. The settings
// it names (known or not) by element name, and the family into *family
// (empty when the file names none); nothing when the file is not of that
// form.
std::optional<QJsonObject> readConfigurationFile(const QByteArray &bytes, QString *family = nullptr);

// A signing request for the subject (the six csr_info_provision_* texts):
// the request and the key it was made with, both PEM. Refused (no value)
// when a field is empty or longer than 64 characters, or the country is not
// two letters.
struct SigningRequest {
    QByteArray requestPem;
    QByteArray keyPem;
};
std::optional<SigningRequest> makeSigningRequest(const QJsonObject &subject);

// A certificate file for one of the install resources, as the device sees
// it. A certificate authority's file holds a certificate (PEM or DER); the
// Wi-Fi client's is a PKCS#12 bundle; the provisioning client's holds a
// certificate and the private key that belongs to it (in the file, or the
// key of the device's own signing request). refusal is the status text of a
// file the device refuses.
struct CertificateFile {
    bool bundle = false;        // a PKCS#12 bundle: installed once its password opens it
    QString issuer;
    QString issueTo;
    QString validDate;
    QString refusal;
};
CertificateFile readCertificateFile(const QString &url, const QByteArray &bytes, const QByteArray &requestKeyPem);

// Whether the password opens the PKCS#12 bundle; the bundle's certificate
// names when it does.
std::optional<CertificateFile> openBundle(const QByteArray &bytes, const QString &password);

} // namespace sim
