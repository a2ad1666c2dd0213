#include "QOVAOSDPageController.h"

#include "QOVADeviceInfoViewController.h"

#include "QOVAIOManager.h"
#include "camera/QOVAOSDView.h"
#include "log/log.h"
#include "models/OSDModel.h"

#include <QPointer>

QOVAOSDPageController::QOVAOSDPageController(QOVADeviceInfoViewController *device, QOVAOSDView *page)
    : QOVADevicePageController(device, page, page)
{
}

void QOVAOSDPageController::fetchRecord(const QOVAActionTicket &ticket, int, const RecordBlock &done,
                                  const QOVAFailureBlock &failed)
{
    QOVAIOManager::usbManagerShared()->getUSBDeviceOsd(ticket, serialNumber(), recordOf<OSDModel>(done, failed), failed);
}

void QOVAOSDPageController::readAgain(int)
{
    osdViewGetStatus(qobject_cast<QOVAOSDView *>(page()));
}

void QOVAOSDPageController::osdView(QOVAOSDView *, bool enableOSD)
{
    const QString serial = serialNumber();
    WriteHooks hooks;
    hooks.failureLog = QStringLiteral("Set osd status Failure");
    hooks.saved = [](const QJsonObject &) { QOVA_LOG(INFO, UI, "Set osd status successfully."); };
    writeChange(
        0, QJsonObject{{QStringLiteral("enable"), enableOSD}},
        [serial, enableOSD](const QOVAActionTicket &ticket, const QJsonObject &, const QOVASuccessBlock &saved,
            const QOVAFailureBlock &failed) {
            QOVAIOManager::usbManagerShared()->setOrbrinDeviceOsd(ticket, serial, enableOSD, saved, failed);
        },
        hooks);
}

void QOVAOSDPageController::osdViewGetStatus(QOVAOSDView *page)
{
    readStarted();
    QPointer<QOVAOSDView> target(page);
    const QOVAFailureBlock failed = readFailure("Get osd status Failure, reason is ");
    QOVAIOManager::usbManagerShared()->getUSBDeviceOsd(showing(),
        serialNumber(),
        [target, failed](const QOVAReplyObject &reply) {
            const auto model = replyModel<OSDModel>(reply);
            if (!model) {
                failed(QStringLiteral("the reply holds no state"));
                return;
            }
            QOVA_LOG(INFO, UI, "Get osd status successfully.");
            logModel(*model);
            if (target)
                target->setOSDEnabled(model->enable);
        },
        failed);
}
