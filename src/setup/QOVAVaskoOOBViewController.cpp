#include "QOVAVaskoOOBViewController.h"

#include "QOVAIOManager.h"
#include "QOVAButton.h"
#include "QOVAPopUpButton.h"
#include "log/log.h"

#include "NetworkInfoModel.h"

QOVAVaskoOOBViewController::QOVAVaskoOOBViewController(QObject *parent)
    : QOVASetupWizardController(parent)
{
}

void QOVAVaskoOOBViewController::viewDidLoad()
{
    QOVA_LOG(INFO, UI, "Enter Vasko OOB ViewController viewDidLoad");
    QOVABaseViewController::viewDidLoad();
    QOVA_LOG(INFO, UI, "Enter Vasko OOB ViewController setupOOBView");
    pushPage(Step::SignIn);
    QOVA_LOG(INFO, UI, "Leave Vasko OOB ViewController setupOOBView");
    QOVA_LOG(INFO, UI, "Leave Vasko OOB ViewController viewDidLoad");
}

QString QOVAVaskoOOBViewController::countryStepDeviceName() const
{
    return model() ? model()->productDeviceName : QString();
}

QOVAOOBVaskoNetworkView *QOVAVaskoOOBViewController::networkView()
{
    if (!m_networkView) {
        m_networkView = new QOVAOOBVaskoNetworkView;
        m_networkView->setBaseViewDelegate(this);
        m_networkView->setDelegate(this);
        applyFamilyLook(m_networkView, true);
        // A network write of this device still on its way (also one asked
        // in a wizard the user has left) holds the control that asks again.
        holdWhileUnderWay(m_networkView->networkButton(), QOVAUserRequest::SetupNetworkSwitch);
        holdWhileUnderWay(m_networkView->ipv4Button(), QOVAUserRequest::SetupIPv4);
        holdWhileUnderWay(m_networkView->securityButton(), QOVAUserRequest::SetupIPv4);
    }
    return m_networkView;
}

void QOVAVaskoOOBViewController::networkPageShown(bool)
{
    if (m_networkView && isActive())
        m_networkView->handleDisplayViewEvent();
}

void QOVAVaskoOOBViewController::networkPageLeft()
{
    if (m_networkView)
        m_networkView->cancelDisplayViewEvent();
}

void QOVAVaskoOOBViewController::stopNetworkPage()
{
    if (m_networkView)
        m_networkView->cancelDisplayViewEvent();
}

void QOVAVaskoOOBViewController::restartNetworkTimer()
{
    if (isActive() && m_networkView)
        m_networkView->restartNetworkTimer();
}

void QOVAVaskoOOBViewController::networkStatus()
{
    if (!isActive())
        return;
    QPointer<QOVAVaskoOOBViewController> self(this);
    QOVAIOManager::usbManagerShared()->getVaskoNetworkConnectionInformation(wizardAction(),
        serialNumber(),
        [self](const QOVAReplyObject &reply) {
            if (!self || !self->isActive() || !self->m_networkView)
                return;
            const auto *model = std::get_if<QOVAModelRef>(&reply);
            self->m_networkView->networkModel(model ? qova_model_cast<NetworkInfoModel>(*model) : nullptr);
        },
        [](const QOVAFailure &reason) {
            QOVA_LOG(ERROR, UI, "OOB Get NetworkStatus Failure, reason is %s", qUtf8Printable(reason.text()));
        });
}

void QOVAVaskoOOBViewController::connectIPV4WithDictionaryParams(const QJsonObject &params)
{
    askNetworkWrite(QOVAUserRequest::SetupIPv4, params);
}

void QOVAVaskoOOBViewController::enableVaskoWiFi(const QJsonObject &params)
{
    askNetworkWrite(QOVAUserRequest::SetupNetworkSwitch, params);
}

void QOVAVaskoOOBViewController::askNetworkWrite(QOVAUserRequest request, const QJsonObject &params)
{
    if (!isActive())
        return;
    QPointer<QOVAVaskoOOBViewController> self(this);
    // Either way the page polls the status again (it stopped for the write).
    askOfDevice(
        request, params,
        [self, request](const QOVADeviceRequests::Ended &end) {
            self->restartNetworkTimer();
            if (end.end != QOVADeviceRequests::End::Done)
                return false;
            // The status shown says the mode. The IPv4 and 802.1X windows
            // are gone by now: their save is told as every end is, by a
            // toast under the device, seen as well as said.
            return request != QOVAUserRequest::SetupIPv4;
        });
}

void QOVAVaskoOOBViewController::clickNextOnNetwork()
{
    if (!isActive() || topStep() != Step::Network)
        return;
    networkPageLeft();
    pushPage(Step::Provision);
}

void QOVAVaskoOOBViewController::setDHCPOptionStartup(const QString &option)
{
    if (!isActive())
        return;
    askOfDevice(QOVAUserRequest::SetupDhcpOption, {{QStringLiteral("option"), option}},
                [](const QOVADeviceRequests::Ended &end) {
                    // Nothing on the set-up's pages shows it.
                    return end.end == QOVADeviceRequests::End::Done;
                });
}
