// The device page controller's side of the provisioning server page: read
// the device's provisioning settings, write them and the DHCP option, and
// show the outcome on the page.

#include "QOVADeviceInfoViewController.h"

#include "setup/QOVAProvisionServerView.h"

#include "QOVAIOManager.h"
#include "log/log.h"
#include "models/ProvisionServerInfoModel.h"

#include <QPointer>

namespace {

const char kProvisionServerView[] = "provisionServerView";

} // namespace

QOVAProvisionServerView *QOVADeviceInfoViewController::provisionServerView()
{
    return pageAs<QOVAProvisionServerView>(QLatin1String(kProvisionServerView));
}
