#include "QOVAGeneralPageController.h"

#include "QOVADeviceNameChange.h"

#include "QOVADeviceInfoViewController.h"

#include "QOVAIOManager.h"
#include "QOVANotificationWindow.h"
#include "log/log.h"
#include "models/OrbrinGeneralInformationModel.h"
#include "settings/QOVAOrbrinGeneralView.h"

#include <QPointer>

QOVAGeneralPageController::QOVAGeneralPageController(QOVADeviceInfoViewController *device,
                                                     QOVAOrbrinGeneralView *page, const QString &productId)
    : QOVADevicePageController(device, page, page), m_productId(productId)
{
    // A Save still under way for the device (asked on an earlier showing)
    // holds the Save.
    if (page)
        holdWhileUnderWay(page->saveButton(), QOVAUserRequest::GeneralSave);
}

void QOVAGeneralPageController::readAgain(int)
{
    getGeneralInformation();
}

void QOVAGeneralPageController::getGeneralInformation()
{
    readStarted();
    QPointer<QOVAGeneralPageController> self(this);
    QOVAIOManager::usbManagerShared()->getOrbrinDeviceGeneralInformation(showing(),
        serialNumber(),
        [self](const QOVAReplyObject &reply) {
            if (!self)
                return;
            auto model = replyModel<OrbrinGeneralInformationModel>(reply);
            if (!model) {
                QOVA_LOG(ERROR, UI, "Get General Information failure: %s", "the reply holds no settings");
                self->readFailed();
                return;
            }
            QOVA_LOG(INFO, UI, "Get General Information Success!");
            logModel(*model);
            if (auto *page = qobject_cast<QOVAOrbrinGeneralView *>(self->page()))
                page->generalInformationRead(model->toJSONObject());
            // The side menu and the device list carry the name the device
            // has, also after a save whose answer came too late.
            if (QOVASettingsPageHost *h = self->host())
                h->pageDeviceNameRead(model->device_name);
        },
        [self](const QOVAFailure &reason) {
            QOVA_LOG(ERROR, UI, "Get General Information failure: %s", qUtf8Printable(reason.text()));
            if (self)
                self->readFailed();
        });
}

void QOVAGeneralPageController::setGeneralInformationwitDeviceName(const QString &deviceName,
                                                                   const QString &countryRegion,
                                                                   const QString &ntpMode, const QString &ntpServer,
                                                                   bool cameraVividMode)
{
    // The vivid mode is a change only when it differs from what the page
    // showed of the device's (a value the switch does not list shows as
    // off): the device's own is never replaced by a made-up "false".
    QJsonObject change{{QStringLiteral("device_name"), deviceName},
                       {QStringLiteral("country_region"), countryRegion},
                       {QStringLiteral("ntp_mode"), ntpMode},
                       {QStringLiteral("ntp_server"), ntpServer}};
    const bool shownVivid = record().value(QStringLiteral("camera_vivid_mode")).toString() == QLatin1String("true");
    if (cameraVividMode != shownVivid)
        change.insert(QStringLiteral("camera_vivid_mode"), cameraVividMode ? "true" : "false");
    writeGeneral(change);
}

void QOVAGeneralPageController::setGeneralInformationwitDeviceName(const QString &deviceName,
                                                                   const QString &countryRegion,
                                                                   const QString &ntpMode, const QString &ntpServer)
{
    writeGeneral(QJsonObject{{QStringLiteral("device_name"), deviceName},
                             {QStringLiteral("country_region"), countryRegion},
                             {QStringLiteral("ntp_mode"), ntpMode},
                             {QStringLiteral("ntp_server"), ntpServer}});
}

void QOVAGeneralPageController::writeGeneral(const QJsonObject &proposed)
{
    const QJsonObject change = changeFrom(record(), proposed);
    WriteHooks hooks;
    // The name the device took is shown everywhere the device is shown,
    // also when this page is gone.
    hooks.taken = [](const QJsonObject &sent, const QOVANotificationWindow::Subject &subject) {
        showNameTaken(sent, subject.serialNumber);
    };
    // Its end names the device as it is called now.
    hooks.namedAfter = [](const QJsonObject &sent, QOVANotificationWindow::Subject subject) {
        const QString name = sent.value(QStringLiteral("device_name")).toString();
        if (!name.isEmpty())
            subject.deviceName = name;
        return subject;
    };
    // The name it holds now is read, never guessed.
    if (change.contains(QStringLiteral("device_name")))
        hooks.mayHaveTaken = [](const QOVANotificationWindow::Subject &subject) {
            readNameAgain(subject);
        };
    const bool vasko = m_productId == QLatin1String("6e12");
    hooks.refused = [vasko, subject = subject()](const QOVAFailure &reason) {
        return sayNameRejected(vasko, reason, subject);
    };
    // Unchanged, the vivid mode is not sent: the device keeps its own.
    const QJsonObject options{{QStringLiteral("vivid"), change.contains(QStringLiteral("camera_vivid_mode"))}};
    write(0, QOVAUserRequest::GeneralSave, change, hooks, options);
}

void QOVAGeneralPageController::showNameTaken(const QJsonObject &sent, const QString &serialNumber)
{
    if (sent.contains(QStringLiteral("device_name")))
        qova::devicename::post(serialNumber, sent.value(QStringLiteral("device_name")).toString());
}

bool QOVAGeneralPageController::sayNameRejected(bool vasko, const QOVAFailure &reason,
                                                const QOVANotificationWindow::Subject &subject)
{
    // The camera's bare "Reject" of a General write is its refusal of the
    // name.
    if (!vasko || reason.end() != QOVAFailure::End::Refused || reason.text() != QLatin1String("Reject"))
        return false;
    QOVANotificationWindow::showNew(false, qtTrId("STRING_DEVICE_INVALID"), subject);
    return true;
}
