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

namespace {

// The most of a device's own reason a toast shows (device text is bounded,
// and elided when longer).
constexpr int kDeviceReasonChars = 120;

// An import may have given the device another name: its name and facts are
// read again, by the device and not by the page (the user may have left
// it), and the name it holds now is announced as a General Save announces
// it, to every view that shows the device.
void readNameAndFactsAgain(const QString &serialNumber)
{
    QOVAIOManager::usbManagerShared()->getDeviceInformation(
        QOVAActionTicket::unowned("the name an import gave shows wherever the device is, its page gone or not"),
        serialNumber,
        [serialNumber](const QOVAReplyObject &reply) {
            const auto *model = std::get_if<QOVAModelRef>(&reply);
            const auto info = model ? qova_model_cast<DeviceInfoModel>(*model) : nullptr;
            if (!info) {
                QOVA_LOG(ERROR, UI, "Device information after an import: %s", "the reply holds no device information");
                return;
            }
            qova::devicename::post(serialNumber, info->device_name);
        },
        [](const QString &reason) {
            QOVA_LOG(ERROR, UI, "Device information after an import failure: %s", qUtf8Printable(reason));
        });
}

} // namespace

QOVAConfigurationPageController::QOVAConfigurationPageController(QOVADeviceInfoViewController *device,
                                                                 QOVADisplayBaseView *page)
    : QOVADevicePageController(device, page, nullptr)
{
    if (auto *configuration = dynamic_cast<QOVAConfigurationView *>(page)) {
        holdWhileUnderWay(configuration->importConfigFileButton(), QLatin1String(kImportKind));
        holdWhileUnderWay(configuration->exportLocalFileButton(), QLatin1String(QOVAUserRequests::kExport));
    }
}

void QOVAConfigurationPageController::getConfigFile(QOVADisplayBaseView *, const QString &downloadFilepath)
{
    // The export is the device's, not the page's: the file is written and
    // its end told wherever the user is by then, under the device's name
    // when it was asked; a device that leaves with it is told by name.
    const QString path = downloadFilepath;
    const auto asked = subject();
    const auto ends = watched(asked, {}, {}, QLatin1String(QOVAUserRequests::kExport));
    QOVAIOManager::usbManagerShared()->getDeviceConfigFile(ends.ticket,
        serialNumber(),
        [ends, path, asked](const QOVAReplyObject &reply) {
            ends.saved(QString());
            const auto *bytes = std::get_if<QByteArray>(&reply);
            // Written whole or not at all; said with the file's name.
            if (QOVAFileSaver::saveAndTell(path, bytes ? *bytes : QByteArray(), asked))
                QOVA_LOG(INFO, UI, "Export config file successfully");
            else
                QOVA_LOG(INFO, UI, "Export config file failed, reason is failed to write file to local.");
        },
        [ends, asked](const QString &reason) {
            ends.failed(reason);
            QOVA_LOG(ERROR, UI, "Export config file failure, reason is %s", qUtf8Printable(reason));
            QOVANotificationWindow::showNew(false, qtTrId("NOTIFICATION_EXPORT_CONFIG_ERROR"), asked);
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
    // A device that leaves with the file is told as a change that may not
    // have been saved. The import is the device's: its end is told wherever
    // the user is, under the device's name when it was asked.
    const auto subject = this->subject();
    const QString serial = serialNumber();
    const auto ends = watched(
        subject,
        [self, subject, serial](const QString &) {
            QOVANotificationWindow::showNew(true, qtTrId("NOTIFICATION_IMPORT_CONFIG_SUCCESSED"), subject);
            readNameAndFactsAgain(serial);
            // The device page, still there, shows the facts read again (its
            // read joins the device's).
            if (QOVASettingsPageHost *h = self ? self->host() : nullptr)
                h->pageDeviceSettingsChanged();
        },
        [subject](const QString &reason) {
            QOVA_LOG(ERROR, UI, "Import config file failure, reason is %s", qUtf8Printable(reason));
            // The device's own reason (a file of another family, no setting
            // it knows) is said with the failure; any other failure is not
            // the device's word and is only logged.
            const QString said = reason.simplified();
            if (requestRefusedByDevice(reason) && !said.isEmpty()) {
                QOVANotificationWindow::showNew(false,
                                                qtTrId("NOTIFICATION_IMPORT_CONFIG_REFUSED")
                                                    .arg(said.size() > kDeviceReasonChars
                                                             ? said.left(kDeviceReasonChars - 1) + QChar(0x2026)
                                                             : said),
                                                subject);
                return;
            }
            QOVANotificationWindow::showNew(false, qtTrId("NOTIFICATION_IMPORT_CONFIG_ERROR"), subject);
        },
        kImportKind);
    QOVAIOManager::usbManagerShared()->setUSBDeviceConfigFile(ends.ticket, serialNumber(), filePath, ends.saved, ends.failed);
}
