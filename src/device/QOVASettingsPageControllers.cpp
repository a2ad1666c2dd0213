/*
 * Implements the device-page controllers. The shared base finds the user's change by comparing a
 * proposed write with the record, logs reply models with their secrets removed, and builds failure
 * callbacks that mark a read failed while the controller lives. Each page controller reads its
 * record through the same manager for the fresh read before a write. It reads its page again
 * through the device page controller, and does nothing once that is gone.
 */
#include "QOVASettingsPageControllers.h"

#include "QOVADeviceInfoViewController.h"
#include "QOVAIOManager.h"
#include "QOVALogRedaction.h"
#include "log/log.h"
#include "models/ProvisionServerInfoModel.h"
#include "models/SimplePasswordModel.h"
#include "settings/QOVAPasswordSettingsView.h"
#include "setup/QOVAProvisionServerView.h"

namespace {

// Every fetch in this file goes through this one shared manager, keyed by the controller's serial
// number.
QOVAIOManager *pageManager() { return QOVAIOManager::usbManagerShared(); }

// A read whose reply holds the model gives that model's fields (made by
// fields); any other reply is a failed read.
template <typename Model>
QOVACompletionBlock fieldsOf(const QOVASettingsPageController::RecordBlock &done, const QOVAFailureBlock &failed,
                             const std::function<QJsonObject(const Model &)> &fields)
{
    // Captured by value, so the callback stays usable after the caller returns; each reply ends in
    // exactly one of done or failed.
    return [done, failed, fields](const QOVAReplyObject &reply) {
        const auto *model = std::get_if<QOVAModelRef>(&reply);
        // A reply that is not a model, or is a model of another type, leaves typed null and counts
        // as a failed read.
        const auto typed = model ? qova_model_cast<Model>(*model) : nullptr;
        if (!typed) {
            failed(QStringLiteral("the reply holds no settings"));
            return;
        }
        done(fields(*typed));
    };
}

template <typename Model>
QOVACompletionBlock wholeModel(const QOVASettingsPageController::RecordBlock &done, const QOVAFailureBlock &failed)
{
    // The record is the model's whole JSON, every field it serialises.
    return fieldsOf<Model>(done, failed, [](const Model &model) { return model.toJSONObject(); });
}

} // namespace

QOVADevicePageController::QOVADevicePageController(QOVADeviceInfoViewController *device, QOVADisplayBaseView *page,
                                                   QOVAReadGate *gate)
    : QOVASettingsPageController(device, device, page, gate, page), m_device(device)
{
}

// Keys only in the record are ignored. A proposed key the record lacks reads as undefined there,
// so it always counts as changed. Example: record {mode:1, url:"a"} and proposed {mode:1, url:"b"}
// give {url:"b"}; an empty proposal gives an empty change.
QJsonObject QOVADevicePageController::changeFrom(const QJsonObject &record, const QJsonObject &proposed)
{
    QJsonObject change;
    for (auto it = proposed.begin(); it != proposed.end(); ++it) {
        if (record.value(it.key()) != it.value())
            change.insert(it.key(), it.value());
    }
    return change;
}

void QOVADevicePageController::logModel(const QOVAJSONModel &model)
{
    // Secrets a reply may carry (passwords, credentials in addresses) never
    // reach the log.
    QOVA_LOG(INFO, UI, "%s : %s", qUtf8Printable(model.className()),
             redactedJsonText(model.toJSONObject()).constData());
}

// The controller is held weakly, so a failure that arrives after it is gone is only logged.
// logPrefix is kept as a pointer, not copied, so it must outlive the callback.
QOVAFailureBlock QOVADevicePageController::readFailure(const char *logPrefix, int read)
{
    QPointer<QOVADevicePageController> self(this);
    return [self, logPrefix, read](const QString &reason) {
        QOVA_LOG(ERROR, UI, "%s%s", logPrefix, qUtf8Printable(reason));
        if (self)
            self->readFailed(read);
    };
}

// ------------------------------------------------------------ provisioning

QOVAProvisionPageController::QOVAProvisionPageController(QOVADeviceInfoViewController *device,
                                                         QOVAProvisionServerView *page)
    : QOVADevicePageController(device, page, page)
{
}

// The read index is ignored. The record is the nested server-info object, not the whole reply
// model, and a reply without that object is a failed read.
void QOVAProvisionPageController::fetchRecord(int, const RecordBlock &done, const QOVAFailureBlock &failed)
{
    pageManager()->getOrbrinProvisionServerInformation(
        serialNumber(),
        [done, failed](const QOVAReplyObject &reply) {
            const auto *model = std::get_if<QOVAModelRef>(&reply);
            const auto info = model ? qova_model_cast<ProvisionServerInfoModel>(*model) : nullptr;
            if (!info || !info->provision_server_info) {
                failed(QStringLiteral("the reply holds no settings"));
                return;
            }
            done(info->provision_server_info->toJSONObject());
        },
        failed);
}

// The page's read goes through the device page controller; nothing is read once that controller is
// gone.
void QOVAProvisionPageController::readAgain(int)
{
    if (device())
        device()->requestProvision();
}

// ---------------------------------------------------------------- password

QOVAPasswordPageController::QOVAPasswordPageController(QOVADeviceInfoViewController *device,
                                                       QOVAPasswordSettingsView *page)
    : QOVADevicePageController(device, page, page)
{
}

// The record is the whole password-status model, read through the shared fieldsOf path.
void QOVAPasswordPageController::fetchRecord(int, const RecordBlock &done, const QOVAFailureBlock &failed)
{
    pageManager()->getOrbrinSimplePasswordStatus(serialNumber(), wholeModel<SimplePasswordModel>(done, failed),
                                                 failed);
}

// As for provisioning, there is no read again once the device page controller is gone.
void QOVAPasswordPageController::readAgain(int)
{
    if (device())
        device()->requestSimplePassWordStatus();
}
