/*
 * Checks the files a simulated device is handed and builds the ones it makes itself, parsing and
 * signing with OpenSSL's libcrypto and Qt. The helpers in the anonymous namespace wrap OpenSSL
 * objects in unique_ptr with their matching free function, so every early return releases them,
 * and read a certificate, a private key or a PKCS#12 bundle from bytes. readCertificateFile picks
 * its checks by url: the Wi-Fi client's bundle is only parsed here and opened later by openBundle
 * with its password, while provision_pem also needs a matching key, from the file or from the key
 * makeSigningRequest returned. Each failure clears OpenSSL's error queue so no stale error carries
 * into a later call.
 */
#include "SimDeviceFiles.h"

#include <QBuffer>
#include <QDateTime>
#include <QSslKey>
#include <QSslCertificate>
#include <QXmlStreamReader>

#include <openssl/bio.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/pkcs12.h>
#include <openssl/x509.h>

#include <memory>

namespace sim {

namespace {

// Lets unique_ptr call an OpenSSL free function fixed at compile time, so the handle aliases below
// hold no deleter object.
template <typename T, void (*Free)(T *)>
struct Deleter {
    void operator()(T *p) const { Free(p); }
};
using Bio = std::unique_ptr<BIO, Deleter<BIO, BIO_free_all>>;
using X509Ref = std::unique_ptr<X509, Deleter<X509, X509_free>>;
using KeyRef = std::unique_ptr<EVP_PKEY, Deleter<EVP_PKEY, EVP_PKEY_free>>;
using RequestRef = std::unique_ptr<X509_REQ, Deleter<X509_REQ, X509_REQ_free>>;
using Pkcs12Ref = std::unique_ptr<PKCS12, Deleter<PKCS12, PKCS12_free>>;

Bio readBio(const QByteArray &bytes)
{
    // The memory BIO reads the array's bytes in place, so the QByteArray must outlive the returned
    // Bio.
    return Bio(BIO_new_mem_buf(bytes.constData(), int(bytes.size())));
}

QByteArray bioBytes(BIO *bio)
{
    char *data = nullptr;
    const long size = BIO_get_mem_data(bio, &data);
    // The QByteArray copies the BIO's buffer, so the result stays valid after the BIO is freed.
    return QByteArray(data, qsizetype(size));
}

// A PEM reader that never asks for a pass phrase: an encrypted key does not
// open.
int noPassword(char *, int, int, void *)
{
    // A negative return fails the read, so an encrypted PEM yields no object instead of prompting
    // for a pass phrase.
    return -1;
}

X509Ref certificateIn(const QByteArray &bytes)
{
    // The PEM marker selects the reader; anything else is tried as DER.
    if (bytes.contains("-----BEGIN CERTIFICATE-----")) {
        Bio bio = readBio(bytes);
        return X509Ref(PEM_read_bio_X509(bio.get(), nullptr, noPassword, nullptr));
    }
    const auto *p = reinterpret_cast<const unsigned char *>(bytes.constData());
    // d2i_X509 advances p past what it parsed: a 900-byte file whose certificate ends at byte 880
    // leaves p 20 short and is refused below.
    X509Ref certificate(d2i_X509(nullptr, &p, long(bytes.size())));
    // The whole file, not a certificate followed by something else.
    if (certificate && p != reinterpret_cast<const unsigned char *>(bytes.constData()) + bytes.size())
        certificate.reset();
    return certificate;
}

KeyRef keyIn(const QByteArray &bytes)
{
    // Only the marker decides; "BEGIN PRIVATE KEY" and "BEGIN EC PRIVATE KEY" both end with it.
    if (!bytes.contains("PRIVATE KEY-----"))
        return nullptr;
    Bio bio = readBio(bytes);
    return KeyRef(PEM_read_bio_PrivateKey(bio.get(), nullptr, noPassword, nullptr));
}

Pkcs12Ref bundleIn(const QByteArray &bytes)
{
    const auto *p = reinterpret_cast<const unsigned char *>(bytes.constData());
    // Parses the DER structure only; no password is tried, so a bundle is accepted before its
    // password is known.
    return Pkcs12Ref(d2i_PKCS12(nullptr, &p, long(bytes.size())));
}

void describe(X509 *certificate, CertificateFile &file)
{
    unsigned char *der = nullptr;
    // With a null pointer i2d_X509 allocates der; Qt then reads the names and expiry from that
    // encoding, and if Qt cannot parse it the fields stay empty while the file is still accepted.
    const int size = i2d_X509(certificate, &der);
    if (size > 0) {
        const QList<QSslCertificate> parsed =
            QSslCertificate::fromData(QByteArray(reinterpret_cast<const char *>(der), size), QSsl::Der);
        if (!parsed.isEmpty()) {
            file.issuer = parsed.first().issuerDisplayName();
            file.issueTo = parsed.first().subjectDisplayName();
            file.validDate = parsed.first().expiryDate().toString(Qt::ISODate);
        }
    }
    OPENSSL_free(der);
}

CertificateFile refused(const char *text)
{
    CertificateFile file;
    file.refusal = QLatin1String(text);
    return file;
}

} // namespace

bool passwordKeepsTheRule(const QString &password, bool simpleAllowed)
{
    // Sizes count UTF-16 units: "Abcdefg1" has 8 and passes, while "abcdefgh" passes only when
    // simple passwords are allowed.
    if (password.size() < 8 || password.size() > 32)
        return false;
    if (simpleAllowed)
        return true;
    bool upper = false, lower = false, digit = false;
    for (const QChar c : password) {
        upper = upper || c.isUpper();
        lower = lower || c.isLower();
        digit = digit || c.isDigit();
    }
    return upper && lower && digit;
}

std::optional<QJsonObject> readConfigurationFile(const QByteArray &bytes, QString *family)
{
    QXmlStreamReader xml(bytes);
    QJsonObject settings;
    if (!xml.readNextStartElement() || xml.name() != QLatin1String("config"))
        return std::nullopt;
    if (family)
        *family = xml.attributes().value(QLatin1String("family")).toString();
    while (xml.readNextStartElement()) {
        const QString key = xml.name().toString();
        // Text only: a nested element ends the text with an error.
        const QString value = xml.readElementText(QXmlStreamReader::ErrorOnUnexpectedElement);
        if (xml.hasError())
            return std::nullopt;
        // A repeated element name overwrites the earlier value, so the last one wins.
        settings.insert(key, value);
    }
    // Nothing after the root but white space and comments.
    while (!xml.atEnd() && !xml.hasError())
        xml.readNext();
    if (xml.hasError())
        return std::nullopt;
    return settings;
}

std::optional<SigningRequest> makeSigningRequest(const QJsonObject &subject)
{
    // Maps each subject key to its X.509 attribute; this order is the order of the request's name
    // entries.
    static const std::pair<const char *, const char *> kFields[] = {
        {"csr_info_provision_country", "C"},       {"csr_info_provision_state", "ST"},
        {"csr_info_provision_locality", "L"},      {"csr_info_provision_organization", "O"},
        {"csr_info_provision_unit", "OU"},         {"csr_info_provision_common_name", "CN"},
    };
    RequestRef request(X509_REQ_new());
    X509_NAME *name = X509_REQ_get_subject_name(request.get());
    for (const auto &[key, field] : kFields) {
        const QString text = subject.value(QLatin1String(key)).toString();
        // A missing key reads as empty text, so absent and empty fields are refused alike.
        if (text.isEmpty() || text.size() > 64)
            return std::nullopt;
        if (qstrcmp(field, "C") == 0) {
            // ASCII letters only: "DE" passes, "D1" or a non-ASCII letter fails.
            if (text.size() != 2 || !text.at(0).isLetter() || !text.at(1).isLetter() || text.at(0).unicode() > 127
                || text.at(1).unicode() > 127)
                return std::nullopt;
        }
        const QByteArray utf8 = text.toUtf8();
        if (!X509_NAME_add_entry_by_txt(name, field, MBSTRING_UTF8,
                                        reinterpret_cast<const unsigned char *>(utf8.constData()),
                                        int(utf8.size()), -1, 0)) {
            ERR_clear_error();
            return std::nullopt;
        }
    }
    // A fresh P-256 key on each call; the caller keeps keyPem so a later provision_pem certificate
    // can be matched against it.
    KeyRef key(EVP_EC_gen("P-256"));
    if (!key || !X509_REQ_set_version(request.get(), 0) || !X509_REQ_set_pubkey(request.get(), key.get())
        || X509_REQ_sign(request.get(), key.get(), EVP_sha256()) <= 0) {
        ERR_clear_error();
        return std::nullopt;
    }
    SigningRequest made;
    Bio out(BIO_new(BIO_s_mem()));
    PEM_write_bio_X509_REQ(out.get(), request.get());
    made.requestPem = bioBytes(out.get());
    Bio keyOut(BIO_new(BIO_s_mem()));
    // The key is written unencrypted (no cipher), so keyIn can read it back without a pass phrase.
    PEM_write_bio_PrivateKey(keyOut.get(), key.get(), nullptr, nullptr, 0, nullptr, nullptr);
    made.keyPem = bioBytes(keyOut.get());
    return made;
}

CertificateFile readCertificateFile(const QString &url, const QByteArray &bytes, const QByteArray &requestKeyPem)
{
    CertificateFile file;
    if (url == QLatin1String("wifi_client_cert")) {
        // The Wi-Fi client resource takes only a PKCS#12 bundle; a PEM or DER certificate is
        // refused here.
        if (!bundleIn(bytes)) {
            ERR_clear_error();
            return refused("invalid certificate bundle");
        }
        file.bundle = true;
        return file;
    }
    X509Ref certificate = certificateIn(bytes);
    ERR_clear_error();
    if (!certificate)
        return refused("invalid certificate");
    if (url == QLatin1String("provision_pem")) {
        KeyRef key = keyIn(bytes);
        // A key block that does not open, an encrypted one for instance, is refused rather than
        // replaced by the request key.
        if (!key && bytes.contains("PRIVATE KEY-----"))
            return refused("invalid private key");
        // A file holding only the certificate falls back to the key of the device's last signing
        // request.
        if (!key && !requestKeyPem.isEmpty())
            key = keyIn(requestKeyPem);
        ERR_clear_error();
        if (!key)
            return refused("missing private key");
        // X509_check_private_key returns 1 only when the key pairs with the certificate's public
        // key.
        if (X509_check_private_key(certificate.get(), key.get()) != 1) {
            ERR_clear_error();
            return refused("private key does not match the certificate");
        }
    }
    describe(certificate.get(), file);
    return file;
}

std::optional<CertificateFile> openBundle(const QByteArray &bytes, const QString &password)
{
    // Qt's TLS backend opens the bundle (it takes the legacy ciphers older
    // bundles use).
    QByteArray copy = bytes;
    QBuffer buffer(&copy);
    QSslKey key;
    QSslCertificate opened;
    // A wrong password, unreadable data or a bundle without a certificate all give no value.
    if (!buffer.open(QIODevice::ReadOnly)
        || !QSslCertificate::importPkcs12(&buffer, &key, &opened, nullptr, password.toUtf8()) || opened.isNull())
        return std::nullopt;
    CertificateFile file;
    file.issuer = opened.issuerDisplayName();
    file.issueTo = opened.subjectDisplayName();
    file.validDate = opened.expiryDate().toString(Qt::ISODate);
    return file;
}

} // namespace sim
