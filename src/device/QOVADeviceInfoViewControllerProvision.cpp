// The provisioning server page as the device page controller hosts it (its
// delegate is its own controller, QOVAProvisionPageController).

#include "QOVADeviceInfoViewController.h"

#include "setup/QOVAProvisionServerView.h"

namespace {

const char kProvisionServerView[] = "provisionServerView";

} // namespace

QOVAProvisionServerView *QOVADeviceInfoViewController::provisionServerView()
{
    return pageAs<QOVAProvisionServerView>(QLatin1String(kProvisionServerView));
}
