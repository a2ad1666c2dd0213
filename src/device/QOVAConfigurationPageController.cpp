#include "QOVAConfigurationPageController.h"

#include "QOVADeviceInfoViewController.h"
#include "settings/QOVAConfigurationView.h"

#include "QOVADeviceNameChange.h"
#include "QOVAFileSaver.h"
#include "QOVAIOManager.h"
#include "QOVANotificationWindow.h"
#include "QOVARequestFailureText.h"
#include "QOVAUserRequests.h"
#include "log/log.h"
#include "models/DeviceInfoModel.h"

#include <QFileInfo>
#include <QPointer>

#include <memory>

namespace {

// The most of a device's own reason a toast shows (device text is bounded,
// and elided when longer).
constexpr int kDeviceReasonChars = 120;

} // namespace

QOVAConfigurationPageController::QOVAConfigurationPageController(QOVADeviceInfoViewController *device,
                                                                 QOVADisplayBaseView *page)
    : QOVADevicePageController(device, page, nullptr)
{
    if (auto *configuration = dynamic_cast<QOVAConfigurationView *>(page)) {
        holdWhileUnderWay(configuration->importConfigFileButton(), QOVAUserRequest::ConfigImport);
        holdWhileUnderWay(configuration->exportLocalFileButton(), QOVAUserRequest::ConfigExport);
    }
}

void QOVAConfigurationPageController::getConfigFile(QOVADisplayBaseView *, const QString &downloadFilepath)
{
    // The export is the device's, not the page's: the file is written and
    // its end told wherever the user is by then, under the device's name
    // when it was asked; a device that leaves with it is told by name.
    const QString path = downloadFilepath;
    ask(QOVAUserRequest::ConfigExport, {}, {}, [path](const QOVADeviceRequests::Ended &end) {
        if (end.end != QOVADeviceRequests::End::Done)
            return false;
        const auto *bytes = std::get_if<QByteArray>(&end.reply);
        // Written whole or not at all; said with the file's name.
        if (QOVAFileSaver::saveAndTell(path, bytes ? *bytes : QByteArray(), end.subject))
            QOVA_LOG(INFO, UI, "Export config file successfully");
        else
            QOVA_LOG(INFO, UI, "Export config file failed, reason is failed to write file to local.");
        return true;
    });
}

void QOVAConfigurationPageController::importConfigFileFromPC(QOVADisplayBaseView *, const QString &filePath)
{
    // Only a readable file has something to send: anything else (a folder,
    // a file gone or unreadable) is refused here, before any request.
    const QFileInfo source(filePath);
    if (!source.isFile() || !source.isReadable()) {
        QOVA_LOG(ERROR, UI, "Import config file failure, reason is %s is not a readable file",
                 qUtf8Printable(filePath));
        QOVANotificationWindow::showNew(false, qtTrId("NOTIFICATION_IMPORT_CONFIG_ERROR"), subject());
        return;
    }
    QPointer<QOVAConfigurationPageController> self(this);
    // Whether the device page, still there, read the device's name and
    // facts again itself (the page's end runs before the device's).
    auto readByPage = std::make_shared<bool>(false);
    // The import is the device's: its end is told wherever the user is,
    // under the device's name when it was asked; a device that leaves with
    // the file is told as a change that may not have been saved.
    ask(QOVAUserRequest::ConfigImport, {{QStringLiteral("file"), filePath}},
        [self, readByPage](const QOVADeviceRequests::Ended &end) {
            const bool mayHaveTaken = end.end == QOVADeviceRequests::End::NotKnown
                                      && end.failure.cause() != QOVAFailure::Cause::Departed;
            if (end.end == QOVADeviceRequests::End::Done || mayHaveTaken) {
                if (QOVASettingsPageHost *h = self->host()) {
                    h->pageDeviceSettingsChanged();
                    *readByPage = true;
                }
            }
            return false;
        },
        [readByPage](const QOVADeviceRequests::Ended &end) {
            // The device's name and facts may have changed with the file:
            // read again for every place that shows them, once.
            // So may they have with a file the device may have taken (its
            // answer unread, or none): what it holds is read, never guessed.
            const bool mayHaveTaken = end.end == QOVADeviceRequests::End::NotKnown
                                      && end.failure.cause() != QOVAFailure::Cause::Departed;
            if ((end.end == QOVADeviceRequests::End::Done || mayHaveTaken) && !*readByPage)
                readNameAgain(end.subject);
            // The device's own reason (a file of another family, no setting
            // it knows) is said with the refusal.
            const QString said = end.failure.text().simplified();
            if (end.end != QOVADeviceRequests::End::Refused || said.isEmpty())
                return false;
            QOVANotificationWindow::showNew(false,
                                            qtTrId("NOTIFICATION_IMPORT_CONFIG_REFUSED")
                                                .arg(said.size() > kDeviceReasonChars
                                                         ? said.left(kDeviceReasonChars - 1) + QChar(0x2026)
                                                         : said),
                                            end.subject);
            return true;
        });
}
