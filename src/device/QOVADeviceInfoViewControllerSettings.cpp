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

QString QOVADeviceInfoViewController::saveFailureText(const std::optional<QOVAFailure> &reason)
{
    // A change that could not go out for a reason of its own (none given).
    if (!reason)
        return qtTrId("NOTIFICATION_TIP_SAVE_FAILED");
    // As a request's end says it: whether the device may have taken the
    // change, or surely holds what it held. Nothing of the change is read
    // again (the control shows the value the user chose).
    switch (reason->words()) {
    case QOVAFailure::Words::Refusal:
        return qtTrId("NOTIFICATION_TIP_SAVE_FAILED");
    case QOVAFailure::Words::DeviceError:
        return qtTrId("NOTIFICATION_TIP_DEVICE_FAILED_UNCHECKED");
    case QOVAFailure::Words::NoAnswer:
        return qtTrId("NOTIFICATION_TIP_NOT_ANSWERED");
    case QOVAFailure::Words::Unreadable:
        return qtTrId("NOTIFICATION_TIP_ANSWER_UNREAD_UNCHECKED");
    case QOVAFailure::Words::NotSent:
        return qtTrId("NOTIFICATION_TIP_NOT_SENT");
    case QOVAFailure::Words::HeldBehind:
        // Not sent, behind an earlier change the device never answered:
        // the toast says what to do (its subject line names the device).
        return earlierChangeUnansweredText(QString());
    case QOVAFailure::Words::Departure:
        // The device's going is told once, by the shell, as its page goes.
    case QOVAFailure::Words::Silent:
        return QString();
    }
    return qtTrId("NOTIFICATION_TIP_SAVE_FAILED");
}

void QOVADeviceInfoViewController::saveFailedToast(const QString &getter, const std::optional<QOVAFailure> &reason)
{
    // The writes of one change are said once by the page's controller
    // (QOVASettingsPageController::beginAction); here only changes that
    // follow each other faster than their toast goes (the pad's buttons,
    // a slider passing its values) are not said again, also while the
    // earlier one's words are still shown.
    const QString text = saveFailureText(reason);
    if (text.isEmpty()) {
        QOVA_LOG(INFO, UI, "A change on the page was not saved: %s (no toast of its own)",
                 reason ? QOVAFailure::causeName(reason->cause()) : "?");
        return;
    }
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

void QOVADeviceInfoViewController::pageSaveFailed(QOVADisplayBaseView *page, const std::optional<QOVAFailure> &reason)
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
