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

// A request's end that is not done, as the certificate windows tell it.
QOVACertificateActionEnd actionEnd(QOVADeviceRequests::End end)
{
    switch (end) {
    case QOVADeviceRequests::End::Refused:
        return QOVACertificateActionEnd::Refused;
    case QOVADeviceRequests::End::NotSent:
        return QOVACertificateActionEnd::NotSent;
    case QOVADeviceRequests::End::Done:
    case QOVADeviceRequests::End::NotKnown:
        break;
    }
    return QOVACertificateActionEnd::NotKnown;
}

} // namespace

// The end of an install's request, shown in the window that sent it while
// the page is there: closed and said when done, else told there in the
// words of its end.
template <typename Failed>
QOVADeviceRequests::PageEnd inInstallWindow(const Self &self, const QOVACertificateInstall &install, Failed failed)
{
    return [self, install, failed](const QOVADeviceRequests::Ended &end) {
        QOVACertificatesView *page = self->certificatesPage();
        if (!page)
            return false;
        // The page says either end itself.
        if (end.end == QOVADeviceRequests::End::Done)
            page->closeInstallCertificateWindow(install);
        else
            (page->*failed)(install, actionEnd(end.end), end.failure);
        return true;
    };
}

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
    // The form that sends it, and its action: the outcome is that form's
    // while it is there, and a toast under the device once it is not.
    const QOVASigningRequest request =
        certificatesPage() ? certificatesPage()->signingRequestUnderWay() : QOVASigningRequest{};
    ask(QOVAUserRequest::CsrCreate, subject, [self, request](const QOVADeviceRequests::Ended &end) {
        QOVACertificatesView *page = self->certificatesPage();
        if (!page)
            return false;
        // A form that is gone showed nothing: the toast says it then.
        if (end.end == QOVADeviceRequests::End::Done)
            return page->createCertificateSigningRequestSuccess(request);
        return page->createCertificateSigningRequestFailed(request, actionEnd(end.end), end.failure);
    });
}

void QOVACertificatesPageController::downloadCertificateSigningRequestWithDownloadFilepath(const QString &path)
{
    QOVA_LOG(INFO, UI, "QOVACertificatesPageController::downloadCertificateSigningRequest");
    // The download is the device's, not the page's: the file is written and
    // its end told wherever the user is by then, under the device's name
    // when it was asked; a device that leaves with it is told by name.
    ask(QOVAUserRequest::CsrDownload, {}, {}, [path](const QOVADeviceRequests::Ended &end) {
        if (end.end != QOVADeviceRequests::End::Done)
            return false;
        const auto *bytes = std::get_if<QByteArray>(&end.reply);
        if (!bytes) {
            QOVA_LOG(INFO, UI, "The signing request was not saved: the reply holds no file.");
            QOVANotificationWindow::showNew(false, qtTrId("NOTIFICATION_TIP_SAVE_FAILED"), end.subject);
            return true;
        }
        // Whole or not at all; said with the file's name.
        if (QOVAFileSaver::saveAndTell(path, *bytes, end.subject))
            QOVA_LOG(INFO, UI, "Signing request file saved");
        else
            QOVA_LOG(INFO, UI, "Signing request file not saved: it could not be written.");
        return true;
    });
}

void QOVACertificatesPageController::installCertificateWithFilepath(const QString &filePath, const QString &typeUrl)
{
    QOVA_LOG(INFO, UI, "QOVACertificatesPageController::installCertificateWithFilepath");
    Self self(this);
    // The window that sends it, and its action: the end is that install's
    // while it is open, and a toast under the device once it is not.
    const QOVACertificateInstall install =
        certificatesPage() ? certificatesPage()->installUnderWay() : QOVACertificateInstall{};
    ask(QOVAUserRequest::CertificateInstall,
        {{QStringLiteral("file"), filePath}, {QStringLiteral("type_url"), typeUrl}},
        inInstallWindow(self, install, &QOVACertificatesView::popupFailureInstallWindow));
}

void QOVACertificatesPageController::deleteCertitificate(const QString &caType)
{
    QOVA_LOG(INFO, UI, "QOVACertificatesPageController::deleteCertitificate");
    Self self(this);
    // One delete at a time (a second press while one is out is not sent):
    // the first one's end is told and the list read again then.
    ask(QOVAUserRequest::CertificateDelete, {{QStringLiteral("ca_type"), caType}},
        [self](const QOVADeviceRequests::Ended &end) {
            if (end.end == QOVADeviceRequests::End::Done && self->certificatesPage())
                self->certificatesPage()->updateView();
            return false;
        });
}

// One delete, and one download of the signing request, at a time for the
// device: the windows' controls that ask for them are held while one is out.
void QOVACertificatesPageController::deleteControlMade(QWidget *control)
{
    holdWhileUnderWay(control, QOVAUserRequest::CertificateDelete);
}

void QOVACertificatesPageController::signingRequestDownloadControlMade(QWidget *control)
{
    holdWhileUnderWay(control, QOVAUserRequest::CsrDownload);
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
        [](const QOVAFailure &reason) {
            QOVA_LOG(INFO, UI, "Get Installed Certificateinfo Failure %s", qUtf8Printable(reason.text()));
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
        [self](const QOVAFailure &reason) {
            QOVA_LOG(ERROR, UI, "Get certificate detail failure, reason is %s", qUtf8Printable(reason.text()));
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
    ask(QOVAUserRequest::CertificatePassword, {{QStringLiteral("password"), password}},
        inInstallWindow(self, install, &QOVACertificatesView::vertifyPassword));
}

void QOVACertificatesPageController::validServerCertificate(bool enable)
{
    Self self(this);
    ask(QOVAUserRequest::ServerValidationSwitch, {{QStringLiteral("enable"), enable}},
        [self, enable](const QOVADeviceRequests::Ended &end) {
            if (end.end != QOVADeviceRequests::End::Done && self->certificatesPage())
                self->certificatesPage()->validServerCertificateFailed(enable);
            return false;
        });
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
        [](const QOVAFailure &reason) {
            QOVA_LOG(INFO, UI, "Get getValidateCertificateInfo Failure %s", qUtf8Printable(reason.text()));
        });
}
