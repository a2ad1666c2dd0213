// The certificates page as the device page controller hosts it (its
// delegate is its own controller, QOVACertificatesPageController).

#include "QOVADeviceInfoViewController.h"

#include "certificates/QOVACertificatesView.h"

QOVACertificatesView *QOVADeviceInfoViewController::certificatesView()
{
    return pageAs<QOVACertificatesView>(QStringLiteral("certificatesView"));
}
