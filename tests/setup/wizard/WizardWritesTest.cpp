// A set-up step's write is the device's, not the wizard's: asked on its
// step while the device holds its answer, it holds the control that asked;
// the user stays on the step or leaves the wizard, and the answer, when it
// comes, is told under the device's name wherever the user is. A write that
// needs a read first is sent once that read is answered, also after the
// wizard was left.

#include "SetupWizardTestSupport.h"

#include "QOVANavigationView.h"
#include "device/QOVAUserRequests.h"
#include "device/QOVAUserRequestTable.h"
#include "network/QOVAIPV4Window.h"
#include "network/QOVAWiFiSimpleWindow.h"
#include "sim/SimCommands.h"

#include <functional>

using namespace wizardtest;

class WizardWrites : public WizardFixture {
protected:
    bool fault(const QString &serial, const QStringList &words)
    {
        return sim::runSimCommand(*bus(), QStringList{QStringLiteral("fault"), serial} + words).ok;
    }
    // The requests of that resource and method the device received.
    static int count(const SimHandle &handle, const QString &url, const char *type)
    {
        int n = 0;
        for (const Sent &s : sentRequests(handle))
            n += s.url == url && s.type == QLatin1String(type);
        return n;
    }
    // The device as the wizard names it in a toast.
    static QString lineOf(QOVASetupWizardController *w)
    {
        const auto &model = *w->model();
        return QOVANotificationWindow::subjectLine(
            {model.productDeviceName.isEmpty() ? model.productName : model.productDeviceName, model.serialNumber});
    }
    void pickCountry(QOVASetupWizardController *w, int row)
    {
        QTableView *table = w->countryView()->countryTableView();
        table->scrollTo(table->model()->index(row, 0));
        QTest::mouseClick(table->viewport(), Qt::LeftButton, {},
                          table->visualRect(table->model()->index(row, 0)).center());
    }
};

TEST_F(WizardWrites, AreToldUnderTheDeviceWhereverTheUserIs)
{
    const QString country = QOVAHalvexCountryView::countryList().at(80);
    const struct Row {
        const char *name;
        sim::Family family;
        const char *serial;
        const char *firmware;
        // The step the write is asked on, reached from a fresh wizard.
        std::function<void(QOVASetupWizardController *)> walk;
        // What the device holds back (and how it answers it).
        QStringList hold;
        std::function<void(sim::SimCatalogueRequestHandler &)> answer;
        // Asks on the step; returns the control that asked.
        std::function<QWidget *(QOVASetupWizardController *)> ask;
        // The write that goes out (resource, method), and when it is heard.
        const char *url;
        const char *method;
        bool writeBeforeRelease;   // false: only the read goes before
        bool leaves;               // the user leaves the wizard
        bool success;
        const char *told;
        std::function<bool(const SimHandle &)> deviceHolds;
    } rows[] = {
        {"bar: a join refused on its step", sim::Family::Orbrin, "WWJ1", "1.3.0.5",
         [&](QOVASetupWizardController *w) {
             walkToName(w);
             nameDevice(w, QStringLiteral("Board Room"));
         },
         {"hold-reply", "PUT", "wifi"},
         [](sim::SimCatalogueRequestHandler &state) { state.setWifiJoin(sim::SimCatalogueRequestHandler::WifiJoin::Refused); },
         [&](QOVASetupWizardController *w) -> QWidget * {
             QWidget *join = typeJoin(w, QStringLiteral("Meeting Room"), QStringLiteral("pw 12345678"));
             if (!join)
                 return nullptr;
             clickAndSettle(join);
             return qobject_cast<QOVAHalvexWiFiView *>(w->topPage())->oobWifiSelectButton();
         },
         "wifi", "PUT", true, false, false, "NOTIFICATION_WIFI_JOIN_ERROR",
         [](const SimHandle &bar) { return bar.state->connectedSsid().isEmpty(); }},
        {"bar: the country refused after leaving", sim::Family::Orbrin, "WWC1", "1.3.0.5",
         [&](QOVASetupWizardController *w) {
             signIn(w, QStringLiteral("admin"));
             changePassword(w, QStringLiteral("admin"), QStringLiteral("S3cret!9"));
         },
         {"hold-reply", "PUT", "general"},
         [](sim::SimCatalogueRequestHandler &state) { state.failRequest(QStringLiteral("general"), false, 400, "no"); },
         [&](QOVASetupWizardController *w) -> QWidget * {
             pickCountry(w, 80);
             clickAndSettle(w->countryView()->nextButton());
             return w->countryView()->nextButton();
         },
         "general", "PUT", true, true, false, "NOTIFICATION_TIP_SAVE_FAILED",
         [](const SimHandle &bar) {
             return bar.state->settingsOf(QStringLiteral("general"))->value("country_region")
                    == QJsonValue(QStringLiteral("United States"));
         }},
        {"bar: Next, then leaving while the read before the country is out", sim::Family::Orbrin, "WWR1", "1.3.0.5",
         [&](QOVASetupWizardController *w) {
             signIn(w, QStringLiteral("admin"));
             changePassword(w, QStringLiteral("admin"), QStringLiteral("S3cret!9"));
         },
         {"hold-reply", "GET", "general"}, {},
         [&](QOVASetupWizardController *w) -> QWidget * {
             pickCountry(w, 80);
             clickAndSettle(w->countryView()->nextButton());
             return w->countryView()->nextButton();
         },
         "general", "PUT", false, true, true, "NOTIFICATION_TIP_SAVE_SUCCESSED",
         [&](const SimHandle &bar) {
             const QJsonObject general = bar.state->settingsOf(QStringLiteral("general")).value_or(QJsonObject());
             return general.value("country_region") == QJsonValue(country)
                    && general.value("device_name") == QJsonValue("Zentaro Halvex");
         }},
        {"camera: Next, then leaving while the read before the name is out", sim::Family::Vasko, "VWN1.01", "V1.2.4",
         [&](QOVASetupWizardController *w) { walkToName(w); },
         {"hold-reply", "GET", "general"}, {},
         [&](QOVASetupWizardController *w) -> QWidget * {
             typeInto(w->deviceNameView()->userNameTextField(), QStringLiteral("Lab-Cam"));
             clickAndSettle(w->deviceNameView()->pageControlView()->nextButton());
             return w->deviceNameView()->pageControlView()->nextButton();
         },
         "general", "PUT", false, true, true, "NOTIFICATION_TIP_SAVE_SUCCESSED",
         [&](const SimHandle &cam) {
             const QJsonObject general = cam.state->settingsOf(QStringLiteral("general")).value_or(QJsonObject());
             return general.value("device_name") == QJsonValue("Lab-Cam")
                    && general.value("country_region") == QJsonValue(country);
         }},
        {"camera: the IPv4 settings refused after leaving", sim::Family::Vasko, "VWI1.01", "V1.2.4",
         [&](QOVASetupWizardController *w) {
             walkToName(w);
             skip(w);
         },
         {"hold-reply", "PUT", "network"},
         [](sim::SimCatalogueRequestHandler &state) { state.failRequest(QStringLiteral("network"), false, 400, "busy"); },
         [&](QOVASetupWizardController *w) -> QWidget * {
             auto *network = qobject_cast<QOVAOOBVaskoNetworkView *>(w->topPage());
             if (!network || !waitUntil([&] { return !network->pageControlView()->nextButton()->disabled(); }))
                 return nullptr;
             clickAndSettle(network->ipv4Button());
             if (!network->ipv4Window() || !network->ipv4Window()->isVisible())
                 return nullptr;
             clickAndSettle(network->ipv4Window()->joinButton());
             return network->ipv4Button();
         },
         "network", "PUT", true, true, false, "NOTIFICATION_TIP_SAVE_FAILED",
         [](const SimHandle &cam) { return cam.state->networkMode() == QLatin1String("Ethernet"); }},
        {"camera: the network mode taken after leaving", sim::Family::Vasko, "VWM1.01", "V1.2.4",
         [&](QOVASetupWizardController *w) {
             walkToName(w);
             skip(w);
         },
         {"hold-reply", "PUT", "network"}, {},
         [&](QOVASetupWizardController *w) -> QWidget * {
             auto *network = qobject_cast<QOVAOOBVaskoNetworkView *>(w->topPage());
             if (!network || !waitUntil([&] { return !network->pageControlView()->nextButton()->disabled(); }))
                 return nullptr;
             pick(network->networkButton(), qtTrId("STRING_NONE"));
             return network->networkButton();
         },
         "network", "PUT", true, true, true, "NOTIFICATION_TIP_SAVE_SUCCESSED",
         [](const SimHandle &cam) { return cam.state->networkMode() == QLatin1String("None"); }},
    };

    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        SimHandle device = plugPending(row.family, QLatin1String(row.serial), QLatin1String(row.firmware));
        ASSERT_TRUE(device);
        const QString serial = device.device->serialNumber().section(QLatin1Char('.'), 0, 0);
        QOVASetupWizardController *w = openWizard(serial);
        ASSERT_TRUE(w);
        row.walk(w);
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_TRUE(answeredSoFar(serial));
        ASSERT_TRUE(fault(serial, row.hold));
        if (row.answer)
            row.answer(*device.state);
        const int writes = count(device, QLatin1String(row.url), row.method);
        const QString line = lineOf(w);

        // The write (or the read before it) reaches the device, which holds
        // the answer; the control that asked holds meanwhile.
        const QPointer<QWidget> control = row.ask(w);
        ASSERT_TRUE(control);
        if (row.writeBeforeRelease)
            ASSERT_TRUE(waitUntil([&] { return count(device, QLatin1String(row.url), row.method) == writes + 1; }));
        else
            ASSERT_TRUE(waitUntil([&] { return count(device, QLatin1String(row.url), "GET") >= 1; }));
        ASSERT_TRUE(runPostedEvents());
        EXPECT_FALSE(control->isEnabled());
        settledShot(QStringLiteral("wizard_write_under_way_%1").arg(&row - rows));

        shownToasts().clear();
        QPointer<QOVASetupWizardController> left(w);
        if (row.leaves) {
            clickAndSettle(delegate()->navigationView()->backButton());
            ASSERT_TRUE(
                waitUntil([&] { return delegate()->currentController() == delegate()->deviceListController(); }));
            // The wizard left is released; its write goes on.
            ASSERT_TRUE(waitUntil([&] { return !left; }));
        }
        ASSERT_TRUE(fault(serial, {"release"}));

        // What was asked is sent, and its end is told under the device
        // (every answer has been heard, and its end has run).
        ASSERT_TRUE(answeredSoFar(serial));
        const QString told = qtTrId(row.told);
        EXPECT_TRUE(shownToasts().has(row.success, told)) << "told instead: " << qPrintable(shownToasts().describe());
        EXPECT_EQ(shownToasts().subjectsOf(told).join(QStringLiteral(" | ")).toStdString(), line.toStdString());
        EXPECT_EQ(count(device, QLatin1String(row.url), row.method), writes + 1);
        EXPECT_TRUE(row.deviceHolds(device));
        if (!row.leaves) {
            EXPECT_EQ(wizard(), w);
            EXPECT_FALSE(w->hasLeft());
            EXPECT_TRUE(waitUntil([&] { return control && control->isEnabled(); }));
        }

        ASSERT_TRUE(fault(serial, {"clear"}));
        device.state->clearRequestFailures();
        ASSERT_TRUE(answeredSoFar(serial));
        closeToasts();
        if (!row.leaves)
            delegate()->showDeviceController(delegate()->deviceListController());
        unplug(serial);
    }
}

// A wizard opened again while a write asked in an earlier one is still out
// holds the control that asks for it, as the earlier one did: a press there
// would send nothing. (The device answers one request at a time, so the
// wizard cannot open again behind a held answer: the write is kept under
// way as the request would keep it.)
TEST_F(WizardWrites, AWizardOpenedAgainHoldsTheControlOfAWriteStillOut)
{
    const QString serial = QStringLiteral("WWA1");
    SimHandle bar = plugPending(sim::Family::Orbrin, serial, QStringLiteral("1.3.0.5"));
    ASSERT_TRUE(bar);
    QOVASetupWizardController *w = openWizard(serial);
    ASSERT_TRUE(w);
    QPointer<QOVASetupWizardController> left(w);
    clickAndSettle(delegate()->navigationView()->backButton());
    ASSERT_TRUE(waitUntil([&] { return !left; }));

    auto out = QOVAUserRequests::begin(
        serial, QString::fromLatin1(QOVAUserRequestTable::row(QOVAUserRequest::SetupSignIn).name));
    w = openWizard(serial);
    ASSERT_TRUE(w);
    ASSERT_EQ(w->topStep(), Step::SignIn);
    // Everything the button asks of the user is there: only the sign-in
    // still out holds it.
    QOVAHalvexSignInView *page = w->signInView();
    typeInto(page->passwordTextField()->securePwdTextField(), QStringLiteral("admin"));
    if (!page->agreementButton()->isChecked())
        click(page->agreementButton());
    ASSERT_TRUE(runPostedEvents());
    EXPECT_FALSE(page->signInButton()->isEnabled());

    out->end();
    EXPECT_TRUE(waitUntil([&] { return page->signInButton()->isEnabled(); }));
    delegate()->showDeviceController(delegate()->deviceListController());
    unplug(serial);
}
