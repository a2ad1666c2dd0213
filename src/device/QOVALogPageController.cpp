#include "QOVALogPageController.h"

#include "QOVADeviceInfoViewController.h"

#include "QOVAFileSaver.h"
#include "QOVAIOManager.h"
#include "QOVANotificationWindow.h"
#include "log/log.h"

#include <QPointer>

namespace {

QByteArray logReplyBytes(const QOVAReplyObject &reply)
{
    const auto *bytes = std::get_if<QByteArray>(&reply);
    return bytes ? *bytes : QByteArray();
}

} // namespace

QOVALogPageController::QOVALogPageController(QOVADeviceInfoViewController *device, QOVADisplayBaseView *page)
    : QOVADevicePageController(device, page, nullptr)
{
}

void QOVALogPageController::stopLogDownloading()
{
    if (auto *view = dynamic_cast<QOVALogViewInterface *>(page()))
        view->stopDownloadingAnimation();
}

QOVAActionTicket QOVALogPageController::downloadAction() const
{
    // A download asked while the page runs none (by its delegate alone)
    // belongs to the page's showing.
    const auto *view = dynamic_cast<const QOVALogViewInterface *>(page());
    const QOVAActionTicket download = view ? view->downloadAction() : QOVAActionTicket();
    return download.isCurrent() ? download : showing();
}

void QOVALogPageController::logView(QOVALogViewInterface *, const QString &downloadLogToPath)
{
    QPointer<QOVALogPageController> self(this);
    const QString path = downloadLogToPath;
    const auto asked = subject();
    QOVAIOManager::usbManagerShared()->getDeviceLog(downloadAction(),
        serialNumber(),
        [self, path, asked](const QOVAReplyObject &reply) {
            QOVA_LOG(INFO, UI, "Get log Success!");
            if (self)
                self->stopLogDownloading();
            if (QOVAFileSaver::saveOrTell(path, logReplyBytes(reply))) {
                QOVANotificationWindow::showNew(true, qtTrId("NOTIFICATION_COLLECT_LOG_SUCCESSED"), asked);
                QOVA_LOG(INFO, UI, "Write log Success!");
            }
        },
        [self, asked](const QString &reason) {
            QOVA_LOG(ERROR, UI, "Get log Failure, reason is %s", qUtf8Printable(reason));
            if (self)
                self->stopLogDownloading();
            QOVANotificationWindow::showNew(false, qtTrId("NOTIFICATION_COLLECT_LOG_ERROR"), asked);
        });
}

void QOVALogPageController::downloadCoredumpLogToPath(const QString &path)
{
    QPointer<QOVALogPageController> self(this);
    const auto asked = subject();
    QOVAIOManager::usbManagerShared()->getDeviceCoredumpLog(downloadAction(),
        serialNumber(),
        [self, path, asked](const QOVAReplyObject &reply) {
            if (self)
                self->stopLogDownloading();
            QOVA_LOG(INFO, UI, "Get coredump log Success!");
            const QByteArray bytes = logReplyBytes(reply);
            if (bytes.isEmpty()) {
                QOVA_LOG(INFO, UI, "There is no core dump logs!");
                QOVANotificationWindow::showNew(false, qtTrId("NOTIFICATION_COLLECT_LOG_WARNING"), asked);
            } else if (QOVAFileSaver::saveOrTell(path, bytes)) {
                QOVANotificationWindow::showNew(true, qtTrId("NOTIFICATION_COLLECT_LOG_SUCCESSED"), asked);
                QOVA_LOG(INFO, UI, "Write coredump log Success!");
            } else {
                QOVA_LOG(WARNING, UI, "Get coredump log Failure!");
            }
        },
        [self, asked](const QString &reason) {
            if (self)
                self->stopLogDownloading();
            QOVA_LOG(ERROR, UI, "Get coredump log Failure, reason is %s", qUtf8Printable(reason));
            QOVANotificationWindow::showNew(false, qtTrId("NOTIFICATION_COLLECT_LOG_ERROR"), asked);
        });
}
