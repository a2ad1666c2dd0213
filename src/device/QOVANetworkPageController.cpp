#include "QOVANetworkPageController.h"

#include "QOVADevicePageController.h"

#include "QOVAIOManager.h"
#include "QOVANotificationWindow.h"
#include "log/log.h"
#include "network/QOVANetworkView.h"
#include "QOVAButton.h"
#include "QOVAPopUpButton.h"

#include "NetworkInfoModel.h"

#include <QPointer>

QOVANetworkPageController::QOVANetworkPageController(QOVASettingsPageHost *host, QObject *hostObject,
                                                     QOVANetworkView *page)
    : QOVASettingsPageController(host, hostObject, page, page, page)
    , m_networkPage(page)
{
    // A change still under way for the device (asked on an earlier
    // showing) holds the control that asks for it.
    if (page) {
        holdWhileUnderWay({page->networkModeSelectedButton()}, QOVAUserRequest::NetworkSwitch);
        holdWhileUnderWay({page->ethernetIPV4SettingButton()}, QOVAUserRequest::NetworkIPv4Save);
        holdWhileUnderWay({page->ethernetSecuritySettingButton()}, QOVAUserRequest::Network8021XSave);
    }
}

QOVANetworkPageController::~QOVANetworkPageController() = default;

QJsonObject QOVANetworkPageController::recordOf(const NetworkInfoModel &model, int read)
{
    switch (read) {
    case RecordStatus:
        return QJsonObject{{QStringLiteral("network_mode"), model.network_mode},
                           {QStringLiteral("network_status"), model.network_status}};
    case RecordIPv4:
        return model.IPV4setting ? model.IPV4setting->toJSONObject() : QJsonObject();
    case Record8021X:
        return model.Security_802_1_x ? model.Security_802_1_x->toJSONObject() : QJsonObject();
    default:
        return QJsonObject();
    }
}

QJsonObject QOVANetworkPageController::ipv4Body(const QJsonObject &fields)
{
    // A number, as the camera sends it (a text "0" or "1" is taken too).
    const QJsonValue method = fields.value(QStringLiteral("dhcp"));
    const bool dhcp = method.isString() ? method.toString().toInt() != 0 : method.toDouble() != 0;
    QJsonObject body;
    if (!dhcp) {
        for (const char *key : {"main_ip_address", "mask", "gateway"})
            body.insert(QLatin1String(key), fields.value(QLatin1String(key)).toString());
    }
    for (const char *key : {"dns1", "dns2", "dns_domain"})
        body.insert(QLatin1String(key), fields.value(QLatin1String(key)).toString());
    body.insert(QStringLiteral("dhcp"), dhcp ? 1 : 0);
    return QJsonObject{{QStringLiteral("network_mode"), QStringLiteral("Ethernet")},
                       {QStringLiteral("IPV4setting"), body}};
}

QJsonObject QOVANetworkPageController::security8021XBody(const QJsonObject &fields)
{
    QJsonObject body;
    for (const char *key : {"securityType", "identity", "anonymousIdentity", "password", "eapMethod", "phase2",
                            "caCert", "clientCert", "privateKey", "privateKeyPass"})
        body.insert(QLatin1String(key), fields.value(QLatin1String(key)).toString());
    return QJsonObject{{QStringLiteral("network_mode"), QStringLiteral("Ethernet")},
                       {QStringLiteral("Security_802_1_x"), body}};
}

// ------------------------------------------------------------------ reads

void QOVANetworkPageController::requestStatus(const QOVAActionTicket &ticket, const ModelBlock &done,
                                              const QOVAFailureBlock &failed)
{
    QOVAIOManager::usbManagerShared()->getVaskoNetworkConnectionInformation(ticket,
        serialNumber(),
        [done, failed](const QOVAReplyObject &reply) {
            const auto *ref = std::get_if<QOVAModelRef>(&reply);
            const auto model = ref ? qova_model_cast<NetworkInfoModel>(*ref) : nullptr;
            if (!model) {
                failed(QOVAFailure::unreadable(QStringLiteral("the reply holds no status")));
                return;
            }
            done(*model);
        },
        failed);
}

void QOVANetworkPageController::readStatus()
{
    const QOVAActionTicket read = m_statusRead.start();
    QPointer<QOVANetworkPageController> self(this);
    requestStatus(showing(),
        [self, read](const NetworkInfoModel &model) {
            if (!self || !read.isCurrentOrLog("a network status read"))
                return;
            for (int read : {RecordStatus, RecordIPv4, Record8021X})
                self->readSucceeded(recordOf(model, read), read);
        },
        [self, read](const QOVAFailure &reason) {
            QOVA_LOG(ERROR, UI, "Get NetworkStatus Failure, reason is %s", qUtf8Printable(reason.text()));
            if (!self || !read.isCurrentOrLog("a network status read"))
                return;
            for (int read : {RecordStatus, RecordIPv4, Record8021X})
                self->readFailed(read);
        });
}

void QOVANetworkPageController::readAgain(int)
{
    readStatus();
}

// ----------------------------------------------------------------- writes

void QOVANetworkPageController::restartPoll()
{
    if (m_networkPage)
        m_networkPage->restartNetworkTimer();
}

QOVASettingsPageController::WriteHooks QOVANetworkPageController::hooks()
{
    QPointer<QOVANetworkPageController> self(this);
    WriteHooks hooks;
    hooks.saved = [self](const QJsonObject &) {
        if (self)
            self->restartPoll();
    };
    hooks.notSaved = [self] {
        if (self)
            self->restartPoll();
    };
    return hooks;
}

void QOVANetworkPageController::writeMode(const QString &mode)
{
    m_statusRead.stop();
    const bool sent = write(RecordStatus, QOVAUserRequest::NetworkSwitch,
                            QJsonObject{{QStringLiteral("network_mode"), mode}}, hooks());
    if (!sent)
        restartPoll();
}

void QOVANetworkPageController::writeIPv4(const QJsonObject &change)
{
    m_statusRead.stop();
    const bool sent = write(RecordIPv4, QOVAUserRequest::NetworkIPv4Save, change, hooks());
    if (!sent)
        restartPoll();
}

void QOVANetworkPageController::write8021X(const QJsonObject &change)
{
    m_statusRead.stop();
    const bool sent = write(Record8021X, QOVAUserRequest::Network8021XSave, change, hooks());
    if (!sent)
        restartPoll();
}

// --- the page's delegate ----------------------------------------------------

void QOVANetworkPageController::networkStatus()
{
    readStatus();
}

void QOVANetworkPageController::connectIPV4WithDictionaryParams(const QJsonObject &params)
{
    // The page hands the user's change; the rest comes from a read made
    // just before the write.
    const QJsonValue ipv4 = params.value(QStringLiteral("IPV4setting"));
    const QJsonValue security = params.value(QStringLiteral("Security_802_1_x"));
    if (ipv4.isObject())
        writeIPv4(ipv4.toObject());
    else if (security.isObject())
        write8021X(security.toObject());
}

void QOVANetworkPageController::enableVaskoWiFi(const QJsonObject &params)
{
    writeMode(params.value(QStringLiteral("network_mode")).toString());
}

