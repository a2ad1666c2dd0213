#include "QOVASetupWizardController.h"

#include "QOVAHalvexCompleteView.h"
#include "QOVAHalvexCountryView.h"
#include "QOVAHalvexDeviceNameView.h"
#include "QOVAHalvexPageControlView.h"
#include "QOVAHalvexPageIndicatorView.h"
#include "QOVAHalvexPasswordView.h"
#include "QOVAHalvexProvisionView.h"
#include "QOVAHalvexSignInView.h"
#include "device/QOVARequestFailureText.h"

#include "QOVAButton.h"
#include "QOVAIOManager.h"
#include "QOVAShell.h"
#include "device/QOVADevicePageController.h"
#include "device/QOVAGeneralPageController.h"
#include "log/log.h"

#include "ProvisionModel.h"
#include "ProvisionServerInfoModel.h"
#include "SimplePasswordModel.h"

#include "QOVALabel.h"
#include "QOVATextField.h"

#include <cstdio>

namespace {

template <typename Model>
std::shared_ptr<const Model> wizardReplyModel(const QOVAReplyObject &reply)
{
    const auto *model = std::get_if<QOVAModelRef>(&reply);
    return model ? qova_model_cast<Model>(*model) : nullptr;
}

} // namespace

QOVASetupWizardController::QOVASetupWizardController(QObject *parent)
    : QOVABaseViewController(parent)
{
}

QOVASetupWizardController::~QOVASetupWizardController() = default;

QString QOVASetupWizardController::serialNumber() const
{
    return m_model ? m_model->serialNumber : QString();
}

// --- showing and leaving --------------------------------------------------------

void QOVASetupWizardController::viewDidLoad()
{
    QOVABaseViewController::viewDidLoad();
    setupOOBView();
}

void QOVASetupWizardController::setupOOBView()
{
    pushPage(Step::SignIn);
}

void QOVASetupWizardController::viewWillAppear()
{
    QOVABaseViewController::viewWillAppear();
    // The pages of the set-up (provisioning among them) read the firmware
    // version of the open device: it is this device's from now on.
    if (!m_versionSet) {
        m_versionSet = true;
        storeCurrentDeviceVersion();
    }
}

void QOVASetupWizardController::viewDidAppear()
{
    QOVABaseViewController::viewDidAppear();
    if (QOVAHalvexOOBBaseView *page = topPage())
        arrive(page);
}

void QOVASetupWizardController::arrive(QOVAHalvexOOBBaseView *page)
{
    // Tab goes round the page and the navigation bar: the way back to the
    // device list and the bar's tabs (which leave the set-up, as a click on
    // them does), and nothing else of the window.
    QList<QWidget *> extras;
    if (QOVAShell *shell = QOVAShell::current())
        extras = shell->navigationTabStops();
    page->setTabCycleExtras(extras);
    page->takeFocusOnArrival();
}

void QOVASetupWizardController::didLeaveMainWindow()
{
    QOVABaseViewController::didLeaveMainWindow();
    if (m_left)
        return;
    m_left = true;
    // What the wizard asked and has not heard yet is dropped when it comes.
    m_wizardAction.stop();
    QOVA_LOG(INFO, UI, "Leave the OOB wizard of %s", qUtf8Printable(serialNumber()));
    stopNetworkPage();
}

void QOVASetupWizardController::storeCurrentDeviceVersion() const
{
    if (m_model)
        m_model->storeCurrentDeviceVersion();
}

// --- pages -------------------------------------------------------------------------

void QOVASetupWizardController::applyFamilyLook(QOVAHalvexOOBBaseView *page, bool networkLabel)
{
    if (!isVaskoWizard() || !page)
        return;
    if (m_model)
        page->setTitleText(m_model->productName);
    if (networkLabel) {
        page->pageIndicatorView()->wifiLabel()->setStringValue(qtTrId("STRING_NETWORK"));
        page->pageIndicatorView()->setupPageIndicatorView();
    }
}

QOVAHalvexSignInView *QOVASetupWizardController::signInView()
{
    if (!m_signInView) {
        m_signInView = new QOVAHalvexSignInView;
        m_signInView->setDelegate(this);
        applyFamilyLook(m_signInView, true);
        // One sign-in at a time: Sign In waits for the answer.
        holdWhileUnderWay(m_signInView->signInButton(), QOVAUserRequest::SetupSignIn);
    }
    return m_signInView;
}

QOVAHalvexPasswordView *QOVASetupWizardController::passwordView()
{
    if (!m_passwordView) {
        m_passwordView = new QOVAHalvexPasswordView;
        m_passwordView->setBaseViewDelegate(this);
        m_passwordView->setDelegate(this);
        applyFamilyLook(m_passwordView, false);
        // A password change of this device still on its way (also one asked
        // in a wizard the user has left) holds Next until it is answered.
        holdWhileUnderWay(m_passwordView->confirmButton(), QOVAUserRequest::SetupPassword);
    }
    return m_passwordView;
}

QOVAHalvexCountryView *QOVASetupWizardController::countryView()
{
    if (!m_countryView) {
        m_countryView = new QOVAHalvexCountryView;
        m_countryView->setOobCountryViewDelegate(this);
        m_countryView->setBaseViewDelegate(this);
        applyFamilyLook(m_countryView, true);
        holdWhileUnderWay(m_countryView->nextButton(), QOVAUserRequest::SetupCountry);
    }
    return m_countryView;
}

QOVAHalvexDeviceNameView *QOVASetupWizardController::deviceNameView()
{
    if (!m_deviceNameView) {
        // The camera's own name is given as the page is made: set later, it
        // would reach a screen reader just before the focus and hide the step.
        const bool vaskoName = isVaskoWizard() && m_model;
        m_deviceNameView = new QOVAHalvexDeviceNameView(
            nullptr, vaskoName ? std::optional<QString>(m_model->productDeviceName) : std::nullopt);
        m_deviceNameView->setDeviceNameDelegate(this);
        m_deviceNameView->setBaseViewDelegate(this);
        holdWhileUnderWay(m_deviceNameView->pageControlView()->nextButton(), QOVAUserRequest::SetupName);
        if (isVaskoWizard()) {
            applyFamilyLook(m_deviceNameView, true);
            if (m_model)
                m_deviceNameView->setSettingsModel(m_model);
        }
    }
    return m_deviceNameView;
}

QOVAHalvexProvisionView *QOVASetupWizardController::provisionView()
{
    if (!m_provisionView) {
        m_provisionView = new QOVAHalvexProvisionView(m_model ? m_model->productId : QString());
        m_provisionView->setDelegate(this);
        m_provisionView->setBaseViewDelegate(this);
        applyFamilyLook(m_provisionView, true);
        // Next sends the settings and, on firmware that takes one, the DHCP
        // option after them: held while either is out.
        for (const QOVAUserRequest request : {QOVAUserRequest::SetupProvision, QOVAUserRequest::SetupDhcpOption})
            holdWhileUnderWay(m_provisionView->pageControlView()->nextButton(), request);
    }
    return m_provisionView;
}

QOVAHalvexCompleteView *QOVASetupWizardController::completeView()
{
    if (!m_completeView) {
        m_completeView = new QOVAHalvexCompleteView;
        m_completeView->setDelegate(this);
        m_completeView->setBaseViewDelegate(this);
        if (isVaskoWizard()) {
            applyFamilyLook(m_completeView, true);
            m_completeView->setFinishTipText(qtTrId("OOB_COMPLETE_TIP_VASKO"));
        }
    }
    return m_completeView;
}

QOVAHalvexOOBBaseView *QOVASetupWizardController::pageFor(Step step)
{
    switch (step) {
    case Step::SignIn:
        return signInView();
    case Step::Password:
        return passwordView();
    case Step::Country:
        return countryView();
    case Step::DeviceName:
        return deviceNameView();
    case Step::Network:
        return networkPage();
    case Step::Provision:
        return provisionView();
    case Step::Complete:
        return completeView();
    }
    return nullptr;
}

QOVAHalvexOOBBaseView *QOVASetupWizardController::topPage() const
{
    if (m_stack.isEmpty())
        return nullptr;
    return const_cast<QOVASetupWizardController *>(this)->pageFor(m_stack.last());
}

void QOVASetupWizardController::pushPage(Step step)
{
    QOVAHalvexOOBBaseView *under = topPage();
    QOVAHalvexOOBBaseView *page = pageFor(step);
    if (!page) {
        if (under)
            under->setHidden(true);
        return;
    }
    // Pages fill the view under the navigation bar (the top 56 points).
    page->setParent(view());
    page->setGeometry(0, 56, 820, 544);
    page->setHidden(false);
    page->raise();
    m_stack.append(step);
    // The focus goes straight from the page left to the new one: hidden
    // first, the page left would hand the focus on to the next control of
    // the window (the way back to the device list), which a screen reader
    // would say before the new step.
    arrive(page);
    if (under && under != page)
        under->setHidden(true);
}

void QOVASetupWizardController::dropPage(Step step)
{
    switch (step) {
    case Step::DeviceName:
        if (m_deviceNameView) {
            m_deviceNameView->hide();
            m_deviceNameView->deleteLater();
        }
        m_deviceNameView = nullptr;
        break;
    case Step::Network:
        // The page stops being current for good.
        stopNetworkPage();
        if (QOVAHalvexOOBBaseView *page = networkPage()) {
            page->hide();
            page->deleteLater();
        }
        forgetNetworkPage();
        break;
    case Step::Provision:
        if (m_provisionView) {
            m_provisionView->hide();
            m_provisionView->deleteLater();
        }
        m_provisionView = nullptr;
        break;
    case Step::Complete:
        if (m_completeView) {
            m_completeView->hide();
            m_completeView->deleteLater();
        }
        m_completeView = nullptr;
        break;
    default:
        break;
    }
}

// --- Back and Skip ---------------------------------------------------------------------

void QOVASetupWizardController::pageControlGoBack()
{
    if (m_left || m_stack.isEmpty())
        return;
    const Step removed = m_stack.last();
    // Back is offered from the device name page on.
    if (removed != Step::DeviceName && removed != Step::Network && removed != Step::Provision
        && removed != Step::Complete)
        return;
    m_stack.removeLast();
    dropPage(removed);
    if (QOVAHalvexOOBBaseView *shown = topPage()) {
        shown->setHidden(false);
        arrive(shown);
    }
    if (removed == Step::Provision)
        networkPageShown(false);
}

void QOVASetupWizardController::pageControlSkip()
{
    if (m_left || m_stack.isEmpty())
        return;
    switch (m_stack.last()) {
    case Step::DeviceName:
        pushPage(Step::Network);
        networkPageShown(true);
        break;
    case Step::Network:
        networkPageLeft();
        pushPage(Step::Provision);
        break;
    case Step::Provision:
        pushPage(Step::Complete);
        break;
    default:
        break;
    }
}

// --- sign-in and password ---------------------------------------------------------------

void QOVASetupWizardController::signInWithPassword(const QString &password)
{
    if (m_left)
        return;
    QPointer<QOVASetupWizardController> self(this);
    askOfDevice(
        QOVAUserRequest::SetupSignIn, {{QStringLiteral("password"), password}},
        [self](const QOVADeviceRequests::Ended &end) {
            if (end.end == QOVADeviceRequests::End::Done) {
                if (self->m_signInView)
                    self->m_signInView->clearPassword();
                // The next step says it.
                if (self->topStep() == Step::SignIn)
                    self->pushPage(Step::Password);
                return true;
            }
            if (!self->m_signInView)
                return false;
            self->m_signInView->showNotificationWindow(false, signInFailureText(end.failure));
            return true;
        });
}

void QOVASetupWizardController::modifyOldPassword(const QString &oldPassword, const QString &newPassword)
{
    if (m_left)
        return;
    QPointer<QOVASetupWizardController> self(this);
    askOfDevice(
        QOVAUserRequest::SetupPassword,
        {{QStringLiteral("old_password"), oldPassword}, {QStringLiteral("new_password"), newPassword}},
        [self](const QOVADeviceRequests::Ended &end) {
            if (end.end == QOVADeviceRequests::End::Done) {
                // The next step says it.
                if (self->m_passwordView)
                    self->m_passwordView->clearPasswords();
                if (self->topStep() == Step::Password)
                    self->pushPage(Step::Country);
                return true;
            }
            // A refusal for another reason than the two passwords is not
            // said on the step: the user tries again.
            const QOVAUserRequestRow &row = QOVAUserRequestTable::row(end.request);
            return end.end == QOVADeviceRequests::End::Refused && !row.refusalFor(end.failure.text());
        });
}

void QOVASetupWizardController::getSimplePasswordStatus()
{
    if (m_left)
        return;
    QPointer<QOVASetupWizardController> self(this);
    QOVAIOManager::usbManagerShared()->getOrbrinSimplePasswordStatus(wizardAction(),
        serialNumber(),
        [self](const QOVAReplyObject &reply) {
            if (!self || self->m_left || !self->m_passwordView)
                return;
            const auto model = wizardReplyModel<SimplePasswordModel>(reply);
            self->m_passwordView->updateOOBSimplePasswordStatus(model && model->isSimple_password());
        },
        [self](const QOVAFailure &reason) {
            QOVA_LOG(ERROR, UI, "Get OOB Simple Password failure, reason is %s", qUtf8Printable(reason.text()));
            if (self && !self->m_left && self->m_passwordView)
                self->m_passwordView->updateOOBSimplePasswordStatus(false);
        });
}

QOVANotificationWindow::Subject QOVASetupWizardController::subject() const
{
    QOVANotificationWindow::Subject asked;
    asked.deviceName = !m_model                                 ? QString()
                       : m_model->productDeviceName.isEmpty() ? m_model->productName
                                                               : m_model->productDeviceName;
    asked.serialNumber = serialNumber();
    return asked;
}

bool QOVASetupWizardController::askOfDevice(QOVAUserRequest request, const QJsonObject &fields,
                                            const QOVADeviceRequests::PageEnd &onStep,
                                            const QOVADeviceRequests::DeviceEnd &deviceEnd)
{
    if (m_left)
        return false;
    QPointer<QOVASetupWizardController> self(this);
    // The set-up's requests are logged in the words of the family's wizard.
    const QJsonObject options{{QStringLiteral("setup"), true}, {QStringLiteral("vasko"), isVaskoWizard()}};
    return QOVADeviceRequests::ask({request, subject(), fields, options}, deviceEnd, this,
                                   [self, onStep](const QOVADeviceRequests::Ended &end) {
                                       // A wizard left says nothing of its own.
                                       return self && !self->m_left && onStep && onStep(end);
                                   });
}

void QOVASetupWizardController::holdWhileUnderWay(QWidget *control, QOVAUserRequest request) const
{
    QOVADeviceRequests::holdWhileUnderWay(control, serialNumber(), request);
}

void QOVASetupWizardController::enableSimplePassword(bool enable)
{
    QPointer<QOVASetupWizardController> self(this);
    askOfDevice(
        QOVAUserRequest::SetupSimplePassword, {{QStringLiteral("enable"), enable}},
        [self, enable](const QOVADeviceRequests::Ended &end) {
            // The tick goes back to what the device still has.
            if (end.end != QOVADeviceRequests::End::Done && self->m_passwordView)
                self->m_passwordView->updateOOBSimplePasswordStatus(!enable);
            return false;
        });
}

// --- country and name ----------------------------------------------------------------------

// The country and name steps write the general settings whole: the time
// server mode and server go back as the device has them, read first by the
// request. A read that fails writes nothing and is said as a failed read.
void QOVASetupWizardController::askGeneralStep(QOVAUserRequest request, Step step, const QJsonObject &change,
                                               const std::function<void()> &done)
{
    const bool country = request == QOVAUserRequest::SetupCountry;
    const bool vasko = isVaskoWizard();
    QPointer<QOVASetupWizardController> self(this);
    askOfDevice(
        request, change,
        [self, step, done](const QOVADeviceRequests::Ended &end) {
            if (end.end != QOVADeviceRequests::End::Done)
                return false;
            // The next step says it.
            if (self->topStep() == step)
                done();
            self->addDeviceToFirmwarePage();
            return true;
        },
        [country, vasko, change](const QOVADeviceRequests::Ended &end) {
            if (end.end == QOVADeviceRequests::End::Done) {
                // The name the device took shows everywhere the device is,
                // as a General Save's does, also when the wizard is gone
                // (announced after the firmware page was given the device:
                // a row it makes later takes this name).
                QOVAGeneralPageController::showNameTaken(change, end.subject.serialNumber);
                return false;
            }
            if (QOVADeviceRequests::readFirstFailed(end)) {
                QOVA_LOG(ERROR, UI, "Get OOB General Information failure, reason is %s", qUtf8Printable(end.failure.text()));
                QOVANotificationWindow::showNew(false, qtTrId("NOTIFICATION_TIP_READ_FAILED"), end.subject);
                return true;
            }
            // A name the device may have taken: the one it holds is read.
            if (!country && end.end == QOVADeviceRequests::End::NotKnown && !end.failure.isDeparture())
                QOVADevicePageController::readNameAgain(end.subject.serialNumber);
            return !country && end.end == QOVADeviceRequests::End::Refused
                   && QOVAGeneralPageController::sayNameRejected(vasko, end.failure, end.subject);
        });
}

void QOVASetupWizardController::confirmSelectedCountry(const QString &country)
{
    // The bar is named as it leaves the country step; the camera keeps the
    // name it has.
    QJsonObject change{{QStringLiteral("country_region"), country}};
    const QString deviceName = countryStepDeviceName();
    if (!isVaskoWizard())
        change.insert(QStringLiteral("device_name"), deviceName);
    QPointer<QOVASetupWizardController> self(this);
    askGeneralStep(QOVAUserRequest::SetupCountry, Step::Country, change, [self, country, deviceName] {
        self->m_countryName = country;
        if (!self->isVaskoWizard() && self->m_model)
            self->m_model->productDeviceName = deviceName;
        self->pushPage(Step::DeviceName);
    });
}

void QOVASetupWizardController::changeDeviceName(const QString &name)
{
    QPointer<QOVASetupWizardController> self(this);
    askGeneralStep(QOVAUserRequest::SetupName, Step::DeviceName, {{QStringLiteral("device_name"), name}},
                   [self, name] {
                       if (self->m_model)
                           self->m_model->productDeviceName = name;
                       self->pushPage(Step::Network);
                       self->networkPageShown(true);
                   });
}

// --- provisioning --------------------------------------------------------------------------

void QOVASetupWizardController::requestProvisionSettings()
{
    if (m_left)
        return;
    QPointer<QOVASetupWizardController> self(this);
    QOVAIOManager::usbManagerShared()->getOrbrinProvisionServerInformation(wizardAction(),
        serialNumber(),
        [self](const QOVAReplyObject &reply) {
            // The answer goes to the provisioning page held now; a page that
            // Back has dropped gets nothing.
            if (!self || self->m_left || !self->m_provisionView)
                return;
            const auto info = wizardReplyModel<ProvisionServerInfoModel>(reply);
            self->m_provisionView->updateProvisionUI(info ? info->provision_server_info : nullptr);
        },
        [self](const QOVAFailure &reason) {
            if (!self)
                return;
            QOVA_LOG(ERROR, UI, self->provisionReadFailureLog(), qUtf8Printable(reason.text()));
            if (!self->m_left && self->m_provisionView)
                self->m_provisionView->updateProvisionUI(nullptr);
        });
}

void QOVASetupWizardController::setProvisionWithUrl(const QString &url, const QString &name,
                                                    const QString &password, const QString &mode,
                                                    const QString &type)
{
    QPointer<QOVASetupWizardController> self(this);
    // The set-up goes on only once the device has taken the settings: a
    // refusal leaves the page with its values for another try or a skip.
    askOfDevice(
        QOVAUserRequest::SetupProvision,
        {{QStringLiteral("provision_url"), url},
         {QStringLiteral("name"), name},
         {QStringLiteral("password"), password},
         {QStringLiteral("mode"), mode},
         {QStringLiteral("type"), type}},
        [self](const QOVADeviceRequests::Ended &end) {
            if (end.end != QOVADeviceRequests::End::Done)
                return false;
            // The completion page says it.
            self->finishProvisioning();
            return true;
        });
}

void QOVASetupWizardController::finishProvisioning()
{
    if (m_provisionView)
        m_provisionView->clearPassword();
    if (topStep() == Step::Provision)
        pushPage(Step::Complete);
}

// --- the end -------------------------------------------------------------------------------

void QOVASetupWizardController::finishOOBSetting()
{
    if (m_left)
        return;
    // The device pages are those of this device: its version gates them, and
    // its name changes reach the device list and the firmware page.
    if (QOVAShell *shell = QOVAShell::current())
        shell->openDevicePage(m_model);
}

QVariantMap QOVASetupWizardController::firmwareRecord() const
{
    if (!m_model)
        return {};
    return QVariantMap{
        {QStringLiteral("productName"), m_model->productName},
        {QStringLiteral("productDeviceName"), m_model->productDeviceName},
        {QStringLiteral("productSeriaNumber"), m_model->serialNumber},
        {QStringLiteral("productID"), m_model->productId},
        {QStringLiteral("productVID"), m_model->vendorId},
        {QStringLiteral("productVersion"), m_model->deviceVersion},
    };
}

void QOVASetupWizardController::addDeviceToFirmwarePage()
{
    if (QOVAShell *shell = QOVAShell::current())
        shell->listOnFirmwarePage(firmwareRecord());
}
