/*
 * Builds the device's pages from a fixed table that pairs each getter name with a builder. Builder
 * is a plain function pointer, so every lambda in the table must capture nothing and reads what it
 * needs from the controller it is given. rowForGetter scans the table in order. build returns none
 * for an unknown getter, a placeholder for a row without a builder, and otherwise the builder's
 * page, named after its getter when the builder left the name empty. getters lists the names in
 * table order.
 */
#include "QOVADevicePageFactory.h"

#include "QOVADeviceInfoViewController.h"
#include "QOVAOrbrinStatusView.h"
#include "QOVAPirokStatusView.h"
#include "QOVAPlaceholderPageView.h"
#include "QOVAVaskoStatusView.h"
#include "camera/QOVACameraSettingsView.h"
#include "camera/QOVACameraTrackingView.h"
#include "camera/QOVAOSDView.h"
#include "certificates/QOVACertificatesView.h"
#include "QOVADeviceRequests.h"
#include "settings/QOVAAdminSignIn.h"
#include "settings/QOVAAudioDiagnosticsView.h"
#include "settings/QOVAAudioMetersView.h"
#include "settings/QOVAAudioSettingsView.h"
#include "settings/QOVAConfigurationView.h"
#include "settings/QOVABLEFeatureView.h"
#include "settings/QOVABluetoothPairMode.h"
#include "settings/QOVAFactoryResetView.h"
#include "settings/QOVALabFeatureView.h"
#include "settings/QOVALogView.h"
#include "settings/QOVAMiscellaneousView.h"
#include "settings/QOVAOrbrinGeneralView.h"
#include "settings/QOVAPasswordSettingsView.h"
#include "settings/QOVASystemRestartView.h"
#include "setup/QOVAProvisionServerView.h"
#include "network/QOVANetworkView.h"
#include "network/QOVAWiFISettingsView.h"

namespace QOVADevicePageFactory {
namespace {

using Controller = QOVADeviceInfoViewController;
using Page = QOVADisplayBaseView;

// The status page of the family; it asks for the facts at once and then
// polls.
Page *buildStatusInfoView(Controller &c)
{
    // Only two product ids get a status page; for any other id page stays null and none is
    // returned, so that device has no status page.
    QOVAStatusBaseView *page = nullptr;
    if (c.productId() == QLatin1String("6e17"))
        page = new QOVAOrbrinStatusView(c.model());
    else if (c.productId() == QLatin1String("6e12"))
        page = new QOVAVaskoStatusView(c.model());
    if (!page)
        return nullptr;
    // The delegate is set before the first request, so the answers to that request can reach the
    // controller.
    page->setStatusViewDelegate(&c);
    page->requestDeviceInfo();
    return page;
}

// Rows in the order the pages are listed for the controller. Pages of areas
// still to come build the placeholder (no builder).
const Row kRows[] = {
    // Status
    {"statusInfoView", &buildStatusInfoView},
    {"pirokStatusView", [](Controller &c) -> Page * { return new QOVAPirokStatusView(c.model()); }},

    // Settings and maintenance
    {"orbrinGeneralView",
     [](Controller &c) -> Page * {
         // The general page is told the product id, taken as the controller holds it.
         return new QOVAOrbrinGeneralView(c.productId());
     }},
    {"bleFeatureView",
     [](Controller &) -> Page * {
         return new QOVABLEFeatureView;
     }},
    {"bluetoothPairModeView",
     [](Controller &) -> Page * { return new QOVABluetoothPairMode; }},
    {"passwordSettingsView",
     [](Controller &) -> Page * { return new QOVAPasswordSettingsView; }},
    {"systemRestartView",
     [](Controller &) -> Page * { return new QOVASystemRestartView; }},
    {"factoryResetView",
     [](Controller &) -> Page * { return new QOVAFactoryResetView; }},
    {"configurationView",
     [](Controller &c) -> Page * {
         // c.model() may be null; the page then gets an empty product name. The same guard is used
         // by the other builders that read the model.
         return new QOVAConfigurationView(c.model() ? c.model()->productName : QString());
     }},
    {"miscellaneousView",
     [](Controller &) -> Page * { return new QOVAMiscellaneousView; }},
    {"labFeatureView",
     [](Controller &) -> Page * { return new QOVALabFeatureView; }},
    {"adminSigninView",
     [](Controller &c) -> Page * {
         // The sign-in page is one of the pages the device page hosts itself, so the controller is
         // its login delegate.
         auto *page = new QOVAAdminSignIn;
         page->setLoginDelegate(&c);
         // One sign-in at a time: Return again while it is out sends nothing.
         QOVADeviceRequests::holdWhileUnderWay(page->signInButton(), c.serialNumber(), QOVAUserRequest::SignIn);
         // The button is held for SignIn requests of this serial only, so another device's sign-in
         // does not hold it.
         return page;
     }},
    {"logView",
     [](Controller &c) -> Page * {
         // The log page gets both the product id and the product name, the name empty when there
         // is no model.
         return new QOVALogView(c.productId(), c.model() ? c.model()->productName : QString());
     }},

    // Audio
    {"audioSettingsView",
     [](Controller &) -> Page * { return new QOVAAudioSettingsView; }},
    {"audioDiagnosticsView",
     [](Controller &c) -> Page * {
         return new QOVAAudioDiagnosticsView(c.model() ? c.model()->productName : QString());
     }},
    {"audioMetersView", [](Controller &c) -> Page * { return new QOVAAudioMetersView(c.serialNumber()); }},

    // Network
    {"wifiSettignsView",
     [](Controller &c) -> Page * { return new QOVAWiFISettingsView(c.serialNumber()); }},
    {"networkView",
     [](Controller &) -> Page * { return new QOVANetworkView; }},

    // Camera (each page's delegate is its own controller, made with it)
    {"cameraSettingsView",
     [](Controller &c) -> Page * {
         // Unlike the other camera builders, this page is given the controller's unique id rather
         // than its product id.
         return new QOVACameraSettingsView(c.getUniqueID());
     }},
    {"cameraTrackingView",
     [](Controller &c) -> Page * {
         return new QOVACameraTrackingView(c.productId());
     }},
    {"osdView",
     [](Controller &c) -> Page * {
         return new QOVAOSDView(c.model() ? c.model()->productName : QString());
     }},

    // Certificates
    {"certificatesView",
     [](Controller &c) -> Page * { return new QOVACertificatesView(c.productId()); }},

    // Set-up and provisioning
    {"provisionServerView",
     [](Controller &c) -> Page * { return new QOVAProvisionServerView(c.productId()); }},
};

} // namespace

// Linear scan, so the first row whose getter matches wins; the comparison is exact and
// case-sensitive.
const Row *rowForGetter(const QString &getter)
{
    for (const Row &row : kRows) {
        if (getter == QLatin1String(row.getter))
            return &row;
    }
    return nullptr;
}

// Unknown getters return none before any page is made, so a caller can tell them apart from a
// placeholder.
QOVADisplayBaseView *build(const QString &getter, QOVADeviceInfoViewController &controller)
{
    const Row *row = rowForGetter(getter);
    if (!row)
        return nullptr;
    if (!row->build)
        return new QOVAPlaceholderPageView(getter);
    QOVADisplayBaseView *page = row->build(controller);
    // An objectName set by the builder is kept; only an empty one is replaced by the getter, so
    // the page can be found again by that name.
    if (page && page->objectName().isEmpty())
        page->setObjectName(getter);
    return page;
}

// The order is the table's, which is the order the controller is given its pages.
QStringList getters()
{
    QStringList out;
    for (const Row &row : kRows)
        out << QLatin1String(row.getter);
    return out;
}

} // namespace QOVADevicePageFactory
