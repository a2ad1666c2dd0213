#pragma once
// The controller of the certificates page, and its delegate: the signing
// request (made, then saved whole or not at all), the installed
// certificates (listed, shown, installed, deleted), the private key's
// password and the server validation switch. Each page action is one
// device request whose outcome goes back into the page; a change whose
// device leaves before answering is told by the device's name.

#include "QOVADevicePageController.h"
#include "certificates/QOVACertificatesViewDelegate.h"

class QOVACertificatesView;

class QOVACertificatesPageController : public QOVADevicePageController, public QOVACertificatesViewDelegate {
    Q_OBJECT
public:
    QOVACertificatesPageController(QOVADeviceInfoViewController *device, QOVACertificatesView *page);

    // QOVACertificatesViewDelegate
    void createCerificateSigningRequest(const QJsonObject &subject) override;
    void downloadCertificateSigningRequestWithDownloadFilepath(const QString &path) override;
    void installCertificateWithFilepath(const QString &filePath, const QString &typeUrl) override;
    void deleteCertitificate(const QString &caType) override;
    void getInstalledCertificateInformation() override;
    void getInstalledCertificateDetailInformation(const QString &detailUrl) override;
    void vertifyInputPrivateKey(const QString &password) override;
    void validServerCertificate(bool enable) override;
    void getValidateCertificateInfo() override;
    void deleteControlMade(QWidget *control) override;
    void signingRequestDownloadControlMade(QWidget *control) override;

    // The page, while it is there.
    QOVACertificatesView *certificatesPage() const;

private:
};
