/*
 * Builds the JSON join records with fixed key sets and holds small helpers shared by the Wi-Fi
 * pages. Every record builder goes through insertAddress, which adds the six address keys in one
 * of two forms. Security classification works on the scanned encryption text. decodeSsid turns a
 * JSON array of byte values into a name, and anyWindowShown checks whether any of several windows
 * is visible.
 */
#include "QOVAWifiJoinParameters.h"

#include "Octets.h"

#include <QJsonArray>
#include <QWidget>

namespace qovanet {

QString normalisedSecurityType(const QString &encryptionType)
{
    // Only exact matches count as open; a value such as "[WPA2-PSK][ESS]" becomes "PSK".
    if (encryptionType == QLatin1String("[ESS]") || encryptionType == QLatin1String("None"))
        return QStringLiteral("None");
    return QStringLiteral("PSK");
}

bool isEnterpriseNetwork(const QString &encryptionType)
{
    // This is a case-sensitive substring test, so "[WPA2-EAP-CCMP][ESS]" is enterprise.
    return encryptionType.contains(QLatin1String("EAP"));
}

namespace {

void insertAddress(QJsonObject &record, const JoinAddress &address)
{
    const bool dhcp = address.dhcp;
    // The value is inserted as an integer, not a boolean.
    record.insert(QStringLiteral("dhcp"), dhcp ? 1 : 0);
    // Under DHCP every address text is sent empty, even if the user typed one.
    record.insert(QStringLiteral("ip_address"), dhcp ? QString() : address.ipAddress);
    record.insert(QStringLiteral("subnet_mask"), dhcp ? QString() : address.subnetMask);
    record.insert(QStringLiteral("gateway"), dhcp ? QString() : address.gateway);
    record.insert(QStringLiteral("dns1"), dhcp ? QString() : address.dns1);
    record.insert(QStringLiteral("dns2"), dhcp ? QString() : address.dns2);
}

} // namespace

QJsonObject simpleJoinRecord(const QString &ssid, const QString &password, const QString &securityType,
                             const JoinAddress &address)
{
    // There are seven keys here, and insertAddress adds six more, making 13.
    QJsonObject record{
        {QStringLiteral("ssid"), ssid},
        {QStringLiteral("identity"), QString()},
        {QStringLiteral("anonymousIdentity"), QString()},
        {QStringLiteral("password"), password},
        {QStringLiteral("securityType"), securityType},
        {QStringLiteral("eapMethod"), QString()},
        {QStringLiteral("phase2"), QString()},
    };
    insertAddress(record, address);
    return record;
}

QJsonObject otherJoinRecord(const OtherJoin &join, bool withCertificates)
{
    QJsonObject record{
        {QStringLiteral("ssid"), join.ssid},
        {QStringLiteral("identity"), join.identity},
        {QStringLiteral("anonymousIdentity"), join.anonymousIdentity},
        {QStringLiteral("password"), join.password},
        {QStringLiteral("securityType"), join.securityType},
        {QStringLiteral("eapMethod"), join.eapMethod},
        {QStringLiteral("phase2"), join.phase2},
    };
    insertAddress(record, join.address);
    // Without certificates there are 13 keys; with them the two certificate keys make 15.
    if (withCertificates) {
        // A chosen certificate sends the fixed name; an unchosen one sends empty text.
        record.insert(QStringLiteral("caCert"), join.caCert ? chosenCertificateName() : QString());
        record.insert(QStringLiteral("clientCert"), join.clientCert ? chosenCertificateName() : QString());
    }
    return record;
}

QJsonObject noneSecurityRecord(const QString &ssid)
{
    // There are ten keys here, and the DHCP address adds six more, making 16.
    QJsonObject record{
        {QStringLiteral("ssid"), ssid},
        {QStringLiteral("securityType"), QStringLiteral("NONE")},
        {QStringLiteral("eapMethod"), QStringLiteral("NONE")},
        {QStringLiteral("phase2"), QStringLiteral("NONE")},
        {QStringLiteral("caCert"), QString()},
        {QStringLiteral("clientCert"), QString()},
        {QStringLiteral("identity"), QString()},
        {QStringLiteral("anonymousIdentity"), QString()},
        {QStringLiteral("password"), QString()},
        {QStringLiteral("auto_connect"), true},
    };
    // A default JoinAddress has dhcp true, so this adds dhcp 1 and five empty address keys.
    insertAddress(record, JoinAddress{});
    return record;
}

QJsonObject autoConnectRecord(bool on)
{
    return QJsonObject{{QStringLiteral("auto_connect"), on}};
}

std::optional<QString> decodeSsid(const Octets &octets)
{
    // The count is clamped to the range 0 to buf's size. A count of 40 with 32 entries reads 32,
    // and a negative count reads none and yields an empty name.
    const qint64 count = std::min<qint64>(std::max<qint64>(octets.count, 0), octets.buf.size());
    QByteArray bytes;
    bytes.reserve(int(count));
    for (qint64 i = 0; i < count; ++i) {
        const QJsonValue value = octets.buf.at(int(i));
        // Any entry that is not a number rejects the whole name.
        if (!value.isDouble())
            return std::nullopt;
        const double number = value.toDouble();
        // Fractions such as 12.5 and values outside 0 to 255 are rejected; 0 and 255 themselves
        // are accepted.
        if (number < 0 || number > 255 || number != double(qint64(number)))
            return std::nullopt;
        bytes.append(char(quint8(number)));
    }
    // Invalid UTF-8 sequences become replacement characters rather than failing.
    return QString::fromUtf8(bytes);
}

bool anyWindowShown(std::initializer_list<const QWidget *> windows)
{
    for (const QWidget *window : windows) {
        // Null entries are skipped, so a window not yet created counts as not shown.
        if (window && window->isVisible())
            return true;
    }
    return false;
}

} // namespace qovanet
