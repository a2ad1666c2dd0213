#include "QOVACertificatesPageController.h"

#include "QOVADeviceInfoViewController.h"

#include "QOVAFileSaver.h"
#include "QOVAIOManager.h"
#include "QOVANotificationWindow.h"
#include "QOVARequestFailureText.h"
#include "certificates/QOVACertificatesView.h"
#include "log/log.h"
#include "models/CertInfo.h"
#include "models/DetailInfo.h"
#include "models/ValidateCertificateModel.h"

#include <QPointer>

namespace {

using Self = QPointer<QOVACertificatesPageController>;

} // namespace

QOVACertificatesPageController::QOVACertificatesPageController(QOVADeviceInfoViewController *device,
                                                               QOVACertificatesView *page)
    : QOVADevicePageController(device, page, nullptr)
{
}

QOVACertificatesView *QOVACertificatesPageController::certificatesPage() const
{
    return qobject_cast<QOVACertificatesView *>(page());
}

void QOVACertificatesPageController::createCerificateSigningRequest(const QJsonObject &subject)
{
    QOVA_LOG(INFO, UI, "QOVACertificatesPageController::createCerificateSigningRequest");
    Self self(this);
    // The form that sends it, and its action: the outcome is that form's.
    const QOVASigningRequest request =
        certificatesPage() ? certificatesPage()->signingRequestUnderWay() : QOVASigningRequest{};
    const auto ends = watched(
        [self, request](const QString &text) {
            QOVA_LOG(DEBUG, UI, "create Certificate Sign Request Success, %s", qUtf8Printable(text));
            if (self && self->certificatesPage())
                self->certificatesPage()->createCertificateSigningRequestSuccess(request, true);
        },
        [self, request](const QString &reason) {
            QOVA_LOG(DEBUG, UI, "create Cerfificate Sign Request Failure, %s", qUtf8Printable(reason));
            if (self && self->certificatesPage())
                self->certificatesPage()->createCertificateSigningRequestSuccess(request, false, reason);
        });
    QOVAIOManager::usbManagerShared()->setUSBCSRInfoProvision(ends.ticket, serialNumber(), subject, ends.saved, ends.failed);
}

void QOVACertificatesPageController::downloadCertificateSigningRequestWithDownloadFilepath(const QString &path)
{
    QOVA_LOG(INFO, UI, "QOVACertificatesPageController::downloadCertificateSigningRequest");
    // The download is the device's, not the page's: the file is written and
    // its end told wherever the user is by then, under the device's name
    // when it was asked; a device that leaves with it is told by name.
    const auto asked = subject();
    const auto ends = watched(asked, {}, {}, QLatin1String(kDownloadKind));
    QOVAIOManager::usbManagerShared()->getUSBDeviceCsrProvisionFile(ends.ticket,
        serialNumber(),
        [ends, path, asked](const QOVAReplyObject &reply) {
            ends.saved(QString());
            const auto *bytes = std::get_if<QByteArray>(&reply);
            if (!bytes) {
                QOVA_LOG(INFO, UI, "Export config file failed, reason is the reply holds no file.");
                QOVANotificationWindow::showNew(false, qtTrId("NOTIFICATION_TIP_SAVE_FAILED"), asked);
                return;
            }
            // Whole or not at all; said with the file's name.
            if (QOVAFileSaver::saveAndTell(path, *bytes, asked))
                QOVA_LOG(INFO, UI, "Export config file successfully");
            else
                QOVA_LOG(INFO, UI, "Export config file failed, reason is failed to write file to local.");
        },
        [ends, asked](const QString &reason) {
            ends.failed(reason);
            QOVA_LOG(DEBUG, UI, "Download CSR Failured ,The faiulre reason is %s", qUtf8Printable(reason));
            QOVANotificationWindow::showNew(false, qtTrId("NOTIFICATION_TIP_SAVE_FAILED"), asked);
        });
}

void QOVACertificatesPageController::installCertificateWithFilepath(const QString &filePath, const QString &typeUrl)
{
    QOVA_LOG(INFO, UI, "QOVACertificatesPageController::installCertificateWithFilepath");
    Self self(this);
    // The window that sends it, and its action: the end is that install's.
    const QOVACertificateInstall install =
        certificatesPage() ? certificatesPage()->installUnderWay() : QOVACertificateInstall{};
    const auto ends = watched(
        [self, install](const QString &) {
            QOVA_LOG(INFO, UI, "Install Certificate successfully");
            if (self && self->certificatesPage())
                self->certificatesPage()->closeInstallCertificateWindow(install);
        },
        [self, install](const QString &reason) {
            QOVA_LOG(DEBUG, UI, "Install Certificate Failure!");
            if (self && self->certificatesPage())
                self->certificatesPage()->popupFailureInstallWindow(install, reason);
        });
    QOVAIOManager::usbManagerShared()->putUSBDeviceCertificate(ends.ticket,
        serialNumber(), filePath, typeUrl, ends.saved, ends.failed);
}

void QOVACertificatesPageController::deleteCertitificate(const QString &caType)
{
    QOVA_LOG(INFO, UI, "QOVACertificatesPageController::deleteCertitificate");
    if (isUnderWay(QLatin1String(kDeleteKind))) {
        // One delete at a time: the first one's end is told and the list
        // read again then.
        QOVA_LOG(INFO, UI, "A certificate delete is under way: this press is not taken");
        return;
    }
    Self self(this);
    const auto asked = subject();
    const auto ends = watched(
        asked,
        [self](const QString &) {
            QOVA_LOG(INFO, UI, "Delete Certitificate Successfully");
            if (self && self->certificatesPage())
                self->certificatesPage()->updateView();
        },
        [asked](const QString &reason) {
            QOVA_LOG(INFO, UI, "Delete Certitificate Failure, %s", qUtf8Printable(reason));
            // A refusal left the certificate in place; any other failure
            // (no answer, a reply that could not be read because the device
            // was going) leaves it open whether it was deleted.
            QOVANotificationWindow::showNew(false,
                                            requestRefusedByDevice(reason) ? qtTrId("STRING_CERTIFICATES_NOT_DONE")
                                                                           : mayNotBeSavedText(asked.deviceName),
                                            asked);
        },
        kDeleteKind);
    QOVAIOManager::usbManagerShared()->deleteUSBDeviceCaCertificate(ends.ticket, serialNumber(), caType, ends.saved, ends.failed);
}

void QOVACertificatesPageController::getInstalledCertificateInformation()
{
    QOVA_LOG(INFO, UI, "QOVACertificatesPageController::getInstalledCertificateInformation");
    Self self(this);
    QOVAIOManager::usbManagerShared()->getInstalledCertificateinfo(showing(),
        serialNumber(),
        [self](const QOVAReplyObject &reply) {
            const auto info = replyModel<CertInfo>(reply);
            if (!info) {
                QOVA_LOG(INFO, UI, "Get Installed Certificateinfo Failure %s", "the reply holds no certificate list");
                return;
            }
            QOVA_LOG(INFO, UI, "Get Installed Certificateinfo Successfully");
            if (self && self->certificatesPage())
                self->certificatesPage()->updateInstalledCertificateView(info);
        },
        [](const QString &reason) {
            QOVA_LOG(INFO, UI, "Get Installed Certificateinfo Failure %s", qUtf8Printable(reason));
        });
}

void QOVACertificatesPageController::getInstalledCertificateDetailInformation(const QString &detailUrl)
{
    QOVA_LOG(INFO, UI, "QOVACertificatesPageController::getInstalledCertificateDetailInformation");
    Self self(this);
    QOVAIOManager::usbManagerShared()->getInstalledCertificateDetailInfo(showing(),
        serialNumber(), detailUrl,
        [self](const QOVAReplyObject &reply) {
            if (!self || !self->certificatesPage())
                return;
            const auto detail = replyModel<DetailInfo>(reply);
            if (detail)
                self->certificatesPage()->popupCertificateDetailWindow(detail->info);
            else
                self->certificatesPage()->certificateDetailFailed();
        },
        [self](const QString &reason) {
            QOVA_LOG(ERROR, UI, "Get certificate detail failure, reason is %s", qUtf8Printable(reason));
            if (self && self->certificatesPage())
                self->certificatesPage()->certificateDetailFailed();
        });
}

void QOVACertificatesPageController::vertifyInputPrivateKey(const QString &password)
{
    QOVA_LOG(INFO, UI, "QOVACertificatesPageController::vertifyInputPrivateKey");
    Self self(this);
    const QOVACertificateInstall install =
        certificatesPage() ? certificatesPage()->installUnderWay() : QOVACertificateInstall{};
    const auto ends = watched(
        [self, install](const QString &) {
            QOVA_LOG(INFO, UI, "Vertify input Password Certitificate Successfully");
            if (self && self->certificatesPage())
                self->certificatesPage()->closeInstallCertificateWindow(install);
        },
        [self, install](const QString &reason) {
            QOVA_LOG(INFO, UI, "Vertify input Password Certitificate Failure");
            if (self && self->certificatesPage())
                self->certificatesPage()->vertifyPassword(install, reason);
        });
    QOVAIOManager::usbManagerShared()->setUSBDeviceCertificatePassword(ends.ticket,
        serialNumber(), password, ends.saved, ends.failed);
}

void QOVACertificatesPageController::validServerCertificate(bool enable)
{
    Self self(this);
    const auto ends = watched(
        [](const QString &) { QOVA_LOG(INFO, UI, "Set Valid Server Certitificate Successfully!"); },
        [self, enable](const QString &) {
            QOVA_LOG(INFO, UI, "Set Valid Server Certitificate Failure!");
            if (self && self->certificatesPage())
                self->certificatesPage()->validServerCertificateFailed(enable);
        });
    QOVAIOManager::usbManagerShared()->setUSBDeviceCertificateServerValidate(ends.ticket,
        serialNumber(), enable, ends.saved, ends.failed);
}

void QOVACertificatesPageController::getValidateCertificateInfo()
{
    QOVA_LOG(INFO, UI, "QOVACertificatesPageController::getValidateCertificateInfo");
    Self self(this);
    QOVAIOManager::usbManagerShared()->getValidateCertificateinfo(showing(),
        serialNumber(),
        [self](const QOVAReplyObject &reply) {
            const auto model = replyModel<ValidateCertificateModel>(reply);
            if (!model) {
                QOVA_LOG(INFO, UI, "Get getValidateCertificateInfo Failure %s", "the reply holds no validation state");
                return;
            }
            if (self && self->certificatesPage())
                self->certificatesPage()->updateValidateCertificate(*model);
            QOVA_LOG(INFO, UI, "Get getValidateCertificateInfo Successfully");
        },
        [](const QString &reason) {
            QOVA_LOG(INFO, UI, "Get getValidateCertificateInfo Failure %s", qUtf8Printable(reason));
        });
}
