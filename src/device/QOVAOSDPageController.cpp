/*
 * Reads the on-screen display state into the view's single switch and writes each flip as one
 * device request. Both go through the device page base. A flip writes read 0 only. A status read
 * sets the switch when its reply holds a model, and reports a failure through one failure block
 * otherwise.
 */
#include "QOVAOSDPageController.h"

#include "QOVADeviceInfoViewController.h"

#include "QOVAIOManager.h"
#include "camera/QOVAOSDView.h"
#include "ITSwitch.h"
#include "log/log.h"
#include "models/OSDModel.h"

#include <QPointer>

QOVAOSDPageController::QOVAOSDPageController(QOVADeviceInfoViewController *device, QOVAOSDView *page)
    : QOVADevicePageController(device, page, page)
{
    // A flip still under way for the device (asked on an earlier showing)
    // holds the switch.
    if (page)
        holdWhileUnderWay({page->osdSwitch()}, QOVAUserRequest::OsdSave);
}

void QOVAOSDPageController::readAgain(int)
{
    // The page is cast back to the OSD view. If it is not one, or is gone, the read still starts,
    // but its reply updates nothing.
    osdViewGetStatus(qobject_cast<QOVAOSDView *>(page()));
}

void QOVAOSDPageController::osdView(QOVAOSDView *, bool enableOSD)
{
    write(0, QOVAUserRequest::OsdSave, QJsonObject{{QStringLiteral("enable"), enableOSD}});
}

void QOVAOSDPageController::osdViewGetStatus(QOVAOSDView *page)
{
    readStarted();
    // Guarded, because the view can be destroyed before the reply comes. The callback then only
    // logs.
    QPointer<QOVAOSDView> target(page);
    // Built once, so an empty reply and a transport failure report under the same text.
    const QOVAFailureBlock failed = readFailure("Get osd status Failure, reason is ");
    QOVAIOManager::usbManagerShared()->getUSBDeviceOsd(showing(),
        serialNumber(),
        [target, failed](const QOVAReplyObject &reply) {
            const auto model = replyModel<OSDModel>(reply);
            if (!model) {
                failed(QOVAFailure::unreadable(QStringLiteral("the reply holds no state")));
                return;
            }
            QOVA_LOG(INFO, UI, "Get osd status successfully.");
            logModel(*model);
            if (target)
                target->setOSDEnabled(model->enable);
        },
        failed);
}
