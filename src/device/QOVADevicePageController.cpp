#include "QOVADevicePageController.h"

#include "QOVADeviceInfoViewController.h"
#include "QOVAIOManager.h"
#include "QOVALogRedaction.h"
#include "QOVANotificationWindow.h"
#include "log/log.h"

QOVADeviceInfoViewController *QOVADevicePageController::device() const
{
    return m_device.data();
}

QOVADevicePageController::QOVADevicePageController(QOVADeviceInfoViewController *device, QOVADisplayBaseView *page,
                                                   QOVAReadGate *gate)
    : QOVASettingsPageController(device, device, page, gate, page), m_device(device)
{
}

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

void QOVADevicePageController::logRead(const char *line, const QOVAJSONModel &model)
{
    QOVA_LOG(INFO, UI, "%s", line);
    logModel(model);
}

void QOVADevicePageController::sendRestart(QOVAFailureBlock refused) const
{
    // The restart is the device's: a refusal is said wherever the user is,
    // under the device's name when it was asked, and the restart is under
    // way for the device until it is answered or the device goes.
    const QOVANotificationWindow::Subject asked = subject();
    auto mark = QOVAUserRequests::begin(serialNumber(), QLatin1String(kRestartKind));
    QOVAIOManager::usbManagerShared()->sendUSBDeviceOpsCmd(
        QOVAActionTicket::unowned("a refused restart is said wherever the user is"),
        serialNumber(), QStringLiteral("restart"),
        [mark](const QString &) {
            mark->end();
            QOVA_LOG(INFO, UI, "send system restart successfully.");
        },
        [mark, asked, refused = std::move(refused)](const QString &reason) {
            mark->end();
            QOVA_LOG(ERROR, UI, "Restart system restart failure, reason is %s.", qUtf8Printable(reason));
            QOVANotificationWindow::showNew(false, qtTrId("NOTIFICATION_REQUEST_REJECTED"), asked);
            if (refused)
                refused(reason);
        });
}

QOVAFailureBlock QOVADevicePageController::readFailure(const char *logPrefix, int read)
{
    QPointer<QOVADevicePageController> self(this);
    return [self, logPrefix, read](const QString &reason) {
        QOVA_LOG(ERROR, UI, "%s%s", logPrefix, qUtf8Printable(reason));
        if (self)
            self->readFailed(read);
    };
}

QOVASettingsPageController::WatchedEnds
QOVADevicePageController::watched(QOVASuccessBlock saved, QOVAFailureBlock failed, const QString &kind) const
{
    return watchDeviceLeaving(subject(), std::move(saved), std::move(failed), kind);
}

QOVASettingsPageController::WatchedEnds
QOVADevicePageController::watched(const QOVANotificationWindow::Subject &subject, QOVASuccessBlock saved,
                                  QOVAFailureBlock failed, const QString &kind) const
{
    return watchDeviceLeaving(subject, std::move(saved), std::move(failed), kind);
}

void QOVADevicePageController::fetchRecord(const QOVAActionTicket &, int, const RecordBlock &,
                                  const QOVAFailureBlock &failed)
{
    failed(QStringLiteral("the page keeps no record to read"));
}

void QOVADevicePageController::readAgain(int)
{
}
