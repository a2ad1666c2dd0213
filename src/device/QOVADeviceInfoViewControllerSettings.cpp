// The device page controller as the host of the page controllers: their
// failure toasts (said once per showing or per change), the device's name,
// and the mask the device page waits under while the device resets.

#include "QOVADeviceInfoViewController.h"

#include "QOVAIOManager.h"
#include "QOVANotificationWindow.h"
#include "QOVARequestFailureText.h"
#include "QOVADeviceModel.h"
#include "log/log.h"

#include <QPointer>

QOVANotificationWindow::Subject QOVADeviceInfoViewController::deviceSubject() const
{
    QOVANotificationWindow::Subject subject;
    subject.deviceName = pageDeviceName();
    subject.serialNumber = serialNumber();
    return subject;
}

// A toast looks the same whichever page asks for it, and names the page's
// device.
QOVANotificationWindow *QOVADeviceInfoViewController::settingsToast(bool success, const char *key) const
{
    return QOVANotificationWindow::showNew(success, qtTrId(key), deviceSubject());
}

void QOVADeviceInfoViewController::sayReadFailed(QOVADisplayBaseView *page, const QString &getter)
{
    if (!page || page != currentView() || m_readFailureSaid.contains(getter))
        return;
    m_readFailureSaid.insert(getter);
    settingsToast(false, "NOTIFICATION_TIP_READ_FAILED");
}

void QOVADeviceInfoViewController::saveFailedToast(const QString &getter, const QOVAFailure &reason)
{
    // The writes of one change are said once by the page's controller
    // (QOVASettingsPageController::beginAction); here only changes that
    // follow each other faster than their toast goes (the pad's buttons,
    // a slider passing its values) are not said again.
    // A change held behind an earlier one the device never answered was not
    // sent: the toast says what to do (its subject line names the device),
    // also while the earlier one's failure is still shown.
    const QString text = reason.cause() == QOVAFailure::Cause::HeldBehind ? earlierChangeUnansweredText(QString())
                                                                          : qtTrId("NOTIFICATION_TIP_SAVE_FAILED");
    QPointer<QOVANotificationWindow> &last = m_saveFailureToasts[getter];
    if (last && last->isVisible() && last->contentString() == text)
        return;
    last = QOVANotificationWindow::showNew(false, text, deviceSubject());
}

QString QOVADeviceInfoViewController::getterOf(const QOVADisplayBaseView *page) const
{
    for (auto it = m_pages.cbegin(); it != m_pages.cend(); ++it) {
        if (it.value() == page)
            return it.key();
    }
    return QString();
}

QString QOVADeviceInfoViewController::pageDeviceName() const
{
    if (!m_model)
        return QString();
    return m_model->productDeviceName.isEmpty() ? m_model->productName : m_model->productDeviceName;
}

void QOVADeviceInfoViewController::pageReadFailed(QOVADisplayBaseView *page)
{
    sayReadFailed(page, getterOf(page));
}

void QOVADeviceInfoViewController::pageSaveFailed(QOVADisplayBaseView *page, const QOVAFailure &reason)
{
    // Each user action's failure arrives here once, with the reason of the
    // write that failed first.
    saveFailedToast(getterOf(page), reason);
}

void QOVADeviceInfoViewController::pageDeviceNameRead(const QString &name)
{
    tabControlView()->setDeviceName(name);
    if (m_model && m_model->productDeviceName != name)
        transferDeviceName(name);
}

void QOVADeviceInfoViewController::pageDeviceNameSaved(const QString &name)
{
    tabControlView()->setDeviceName(name);
    transferDeviceName(name);
}

void QOVADeviceInfoViewController::pageReadFailureSaid(QOVADisplayBaseView *page)
{
    m_readFailureSaid.insert(getterOf(page));
}

void QOVADeviceInfoViewController::pageDeviceSettingsChanged()
{
    getDeviceInformation(nullptr);
}

void QOVADeviceInfoViewController::pageReadsAgain(QOVADisplayBaseView *page)
{
    m_readFailureSaid.remove(getterOf(page));
}

// ----------------------------------------------------------- factory reset

void QOVADeviceInfoViewController::pageDeviceResetStarted()
{
    showMaskViewWithProgress(true);
}

void QOVADeviceInfoViewController::pageDeviceResetEnded(bool taken)
{
    if (taken)
        startResetTimer();
    else
        showMaskViewWithProgress(false);
}

// ------------------------------------------------------------ audio page


bool QOVADeviceInfoViewController::audioBeamForm() const
{
    return QOVADeviceInfoSingleton::sharedDevice()->currentDeviceVersion() == QLatin1String("1.0");
}
