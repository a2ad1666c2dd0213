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

void QOVALogPageController::logView(QOVALogViewInterface *, const QString &downloadLogToPath)
{
    download(QOVAUserRequest::LogDownload, downloadLogToPath);
}

void QOVALogPageController::downloadCoredumpLogToPath(const QString &path)
{
    download(QOVAUserRequest::CrashDownload, path);
}

bool QOVALogPageController::refuseDownloadUnderWay(int tag)
{
    return refuseUnderWay(tag == 2 ? QOVAUserRequest::CrashDownload : QOVAUserRequest::LogDownload);
}

void QOVALogPageController::download(QOVAUserRequest request, const QString &path)
{
    // The download is the device's: the file is written and told wherever
    // the user is by then; the page's animation ends while it is there.
    QPointer<QOVALogPageController> self(this);
    const bool asked = ask(
        request, {},
        [self](const QOVADeviceRequests::Ended &) {
            self->stopLogDownloading();
            return false;
        },
        [path](const QOVADeviceRequests::Ended &end) {
            if (end.end != QOVADeviceRequests::End::Done)
                return false;
            const QByteArray bytes = logReplyBytes(end.reply);
            if (bytes.isEmpty() && end.request == QOVAUserRequest::CrashDownload) {
                QOVA_LOG(INFO, UI, "There is no core dump logs!");
                QOVANotificationWindow::showNew(false, qtTrId("NOTIFICATION_COLLECT_LOG_WARNING"), end.subject);
            } else {
                // Saved or not, told under the device it was asked of.
                const bool log = end.request == QOVAUserRequest::LogDownload;
                if (QOVAFileSaver::saveAndTell(path, bytes, end.subject, qtTrId("NOTIFICATION_COLLECT_LOG_SUCCESSED")))
                    QOVA_LOG(INFO, UI, "%s", log ? "Write log Success!" : "Write coredump log Success!");
                else if (!log)
                    QOVA_LOG(WARNING, UI, "Get coredump log Failure!");
            }
            return true;
        });
    if (!asked)
        stopLogDownloading();
}
