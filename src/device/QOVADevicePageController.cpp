/*
 * Gives the settings page controllers their shared base. The device page controller and the page
 * are each passed twice to QOVASettingsPageController, and m_device keeps a guarded pointer to
 * that controller. Static helpers work out the fields a proposed write changes and log reply
 * models with secrets redacted. Failures of a read or a restart are wrapped in callbacks that
 * check the controller still exists. A device's name can be read again after a change with an
 * unknown outcome, retried on a timer owned by the application while the device stays listed, and
 * the name read is posted under its serial.
 */
#include "QOVADevicePageController.h"

#include "QOVADeviceInfoViewController.h"
#include "QOVADeviceNameChange.h"
#include "QOVADeviceRequests.h"
#include "QOVAIOManager.h"
#include "QOVALogRedaction.h"
#include "models/DeviceInfoModel.h"
#include "log/log.h"
#include "platform/TimeScale.h"

#include <QCoreApplication>
#include <QTimer>

// Null once the device page controller is destroyed, so callers must check before using it.
QOVADeviceInfoViewController *QOVADevicePageController::device() const
{
    return m_device.data();
}

// The check is per serial and request kind; false lets the press go on, true means the under-way
// toast was shown and the caller must start nothing.
bool QOVADevicePageController::refuseUnderWay(QOVAUserRequest request, const QJsonObject &fields) const
{
    if (!QOVADeviceRequests::isUnderWay(serialNumber(), request))
        return false;
    QOVADeviceRequests::tellUnderWay({request, subject(), fields});
    return true;
}

QOVADevicePageController::QOVADevicePageController(QOVADeviceInfoViewController *device, QOVADisplayBaseView *page,
                                                   QOVAReadGate *gate)
    : QOVASettingsPageController(device, device, page, gate, page), m_device(device)
{
}

// Only keys present in proposed are looked at. Example: record {a:1, b:2} and proposed {a:1, b:3,
// c:4} give {b:3, c:4}, because a key missing from record compares as an undefined value and is
// always kept. Keys only in record never appear.
QJsonObject QOVADevicePageController::changeFrom(const QJsonObject &record, const QJsonObject &proposed)
{
    QJsonObject change;
    for (auto it = proposed.begin(); it != proposed.end(); ++it) {
        if (record.value(it.key()) != it.value())
            change.insert(it.key(), it.value());
    }
    return change;
}

void QOVADevicePageController::logModel(const QOVAJSONModel &model)
{
    // Secrets a reply may carry (passwords, credentials in addresses) never
    // reach the log.
    QOVA_LOG(INFO, UI, "%s : %s", qUtf8Printable(model.className()),
             redactedJsonText(model.toJSONObject()).constData());
}

void QOVADevicePageController::logRead(const char *line, const QOVAJSONModel &model)
{
    QOVA_LOG(INFO, UI, "%s", line);
    logModel(model);
}

void QOVADevicePageController::sendRestart(QOVAFailureBlock refused)
{
    // The restart is the device's: its end is told wherever the user is,
    // and the page's switch goes back only while the page is there.
    ask(QOVAUserRequest::Restart, {}, [refused = std::move(refused)](const QOVADeviceRequests::Ended &end) {
        // Only an end other than Done calls refused, and only when one was given; returning false
        // reports that this callback did not say the end itself.
        if (end.end != QOVADeviceRequests::End::Done && refused)
            refused(end.failure);
        return false;
    });
}

QOVAFailureBlock QOVADevicePageController::readFailure(const char *logPrefix, int read)
{
    // The guard lets the callback outlive the controller: the failure is still logged, but
    // readFailed runs only while the controller exists. logPrefix is kept as a raw pointer, so it
    // must outlive the callback.
    QPointer<QOVADevicePageController> self(this);
    return [self, logPrefix, read](const QOVAFailure &reason) {
        QOVA_LOG(ERROR, UI, "%s%s", logPrefix, qUtf8Printable(reason.text()));
        if (self)
            self->readFailed(read);
    };
}

// Does nothing here; the read index is ignored.
void QOVADevicePageController::readAgain(int)
{
}

namespace {

// How many times a device's name is read after a change it may have taken,
// and the pause after a failed read (the status poll's period).
constexpr int kNameReads = 5;
constexpr int kNameReadPauseMs = 3000;

// attempt counts from 0, so with kNameReads at 5 a device gets at most five reads: a failure at
// attempt 4 gives 4+1 >= 5 and shows the toast instead of retrying.
void readName(const QOVANotificationWindow::Subject &subject, int attempt)
{
    // The serial is copied out so the success callback captures only that string.
    const QString serialNumber = subject.serialNumber;
    QOVAIOManager::usbManagerShared()->getDeviceInformation(
        QOVAActionTicket::unowned("the name a change may have given shows wherever the device is, its page gone or not"),
        serialNumber,
        [serialNumber](const QOVAReplyObject &reply) {
            const auto info = QOVADevicePageController::replyModel<DeviceInfoModel>(reply);
            if (!info) {
                QOVA_LOG(ERROR, UI, "Device information read again: %s", "the reply holds no device information");
                return;
            }
            qova::devicename::post(serialNumber, info->device_name);
        },
        [subject, attempt](const QOVAFailure &reason) {
            QOVA_LOG(ERROR, UI, "Device information read again failure: %s", qUtf8Printable(reason.text()));
            // A device that left is read no more (its departure is told).
            if (!QOVAIOManager::usbManagerShared()->findDevice(subject.serialNumber))
                return;
            // The departure check above comes first, so a device that left never reaches this
            // toast.
            if (attempt + 1 >= kNameReads) {
                QOVA_LOG(ERROR, UI, "The name of %s could not be read again after %d reads",
                         qUtf8Printable(subject.serialNumber), kNameReads);
                QOVANotificationWindow::showNew(false, qtTrId("NOTIFICATION_TIP_NAME_NOT_READ"), subject);
                return;
            }
            // The timer's context is the application, not a controller, so retries go on after the
            // page is gone; the pause goes through platform::scaledMs.
            QTimer::singleShot(platform::scaledMs(kNameReadPauseMs), QCoreApplication::instance(),
                               [subject, attempt] { readName(subject, attempt + 1); });
        });
}

} // namespace

void QOVADevicePageController::readNameAgain(const QOVANotificationWindow::Subject &subject)
{
    // Every chain starts at attempt 0.
    readName(subject, 0);
}

void QOVADevicePageController::readNameAgain(const QString &serialNumber)
{
    // Only the serial is set, so the toast's subject carries an empty device name.
    QOVANotificationWindow::Subject subject;
    subject.serialNumber = serialNumber;
    readNameAgain(subject);
}
