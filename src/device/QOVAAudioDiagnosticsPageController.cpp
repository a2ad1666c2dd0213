/*
 * Records the device's audio test and cancels it. The record request takes three callbacks. When
 * recording finishes, the page shows its save window. When the file arrives, the page saves the
 * bytes. On failure, the page closes its windows and a toast may follow. Every callback reaches
 * the page only through a QPointer to the controller, so one that arrives after the controller is
 * gone touches no page. Record requests go on the showing() line; the cancel goes on the changes()
 * line, and its outcome is only logged.
 */
#include "QOVAAudioDiagnosticsPageController.h"

#include "QOVADeviceInfoViewController.h"

#include "QOVAIOManager.h"
#include "QOVANotificationWindow.h"
#include "QOVARequestFailureText.h"
#include "log/log.h"
#include "models/CancelModel.h"

#include <QPointer>

QOVAAudioDiagnosticsPageController::QOVAAudioDiagnosticsPageController(QOVADeviceInfoViewController *device,
                                                                       QOVADisplayBaseView *page)
    : QOVADevicePageController(device, page, nullptr)
{
}

namespace {
// What the user is told when no audio test file came: what became of the
// request, from its cause (empty: nothing is told).
QString audioTestFailureText(const QOVAFailure &failure)
{
    // Each kind of failure picks its own text; an empty text means the failure callback shows no
    // toast.
    switch (failure.words()) {
    case QOVAFailure::Words::Refusal:
        return qtTrId("NOTIFICATION_GET_DIAGNOSTICS_FILE");
    case QOVAFailure::Words::DeviceError:
        return qtTrId("NOTIFICATION_AUDIO_TEST_DEVICE_FAILED");
    case QOVAFailure::Words::NoAnswer:
        return qtTrId("NOTIFICATION_AUDIO_TEST_NOT_ANSWERED");
    case QOVAFailure::Words::Unreadable:
        return qtTrId("NOTIFICATION_AUDIO_TEST_ANSWER_UNREAD");
    case QOVAFailure::Words::NotSent:
        return qtTrId("NOTIFICATION_AUDIO_TEST_NOT_SENT");
    case QOVAFailure::Words::HeldBehind:
        return earlierChangeUnansweredText(QString());
    // Departure falls through to Silent, so both give the empty text.
    case QOVAFailure::Words::Departure:
        // The recording is the shown page's: the departure of its device
        // is told once, by the shell.
    case QOVAFailure::Words::Silent:
        return QString();
    }
    // A kind not listed above gets the same text as an unreadable answer.
    return qtTrId("NOTIFICATION_AUDIO_TEST_ANSWER_UNREAD");
}
} // namespace

QOVAAudioDiagnosticsViewInterface *QOVAAudioDiagnosticsPageController::diagnosticsPage() const
{
    // Null when there is no page or the page is not an audio diagnostics view; every callback
    // tests for this before using it.
    return dynamic_cast<QOVAAudioDiagnosticsViewInterface *>(page());
}

void QOVAAudioDiagnosticsPageController::audioDiagnosticRecord(bool start)
{
    QOVA_LOG(INFO, UI, "QOVAAudioDiagnosticsPageController::AudioDiagnosticRecord:%d", start ? 1 : 0);
    QPointer<QOVAAudioDiagnosticsPageController> self(this);
    // Captured at the call, so the failure toast goes under what subject() was when the user
    // asked, not under what it is when the failure comes.
    const auto asked = subject();
    QOVAIOManager::usbManagerShared()->requestOrbrinAudioDiagnosticRecord(showing(),
        serialNumber(), start,
        [self, start] {
            QOVA_LOG(INFO, UI, "Audio Record Finish! isStart:%d", start ? 1 : 0);
            if (auto *page = self ? self->diagnosticsPage() : nullptr)
                page->showSaveFileWindow();
        },
        [self](const QOVAReplyObject &reply) {
            QOVA_LOG(INFO, UI, "Audio Record File is Ready!");
            // get_if gives null when the reply holds no byte array; the page is then handed an
            // empty QByteArray.
            const auto *bytes = std::get_if<QByteArray>(&reply);
            if (auto *page = self ? self->diagnosticsPage() : nullptr)
                page->saveAudioFile(bytes ? *bytes : QByteArray());
        },
        [self, asked](const QOVAFailure &reason) {
            QOVA_LOG(ERROR, UI, "Audio Diagnostic Failure, reason is %s", qUtf8Printable(reason.text()));
            // The windows close before any toast, so a save window opened for this recording does
            // not stay up after it failed.
            if (auto *page = self ? self->diagnosticsPage() : nullptr)
                page->closeAllWindows();
            // Departure and Silent give empty text, so the page's windows close but no toast is
            // shown.
            if (const QString text = audioTestFailureText(reason); !text.isEmpty())
                QOVANotificationWindow::showNew(false, text, asked);
        });
}

void QOVAAudioDiagnosticsPageController::cancelAudioDiagnostic()
{
    QOVA_LOG(INFO, UI, "QOVAAudioDiagnosticsPageController::cancelAudioDiagnostic");
    // The callbacks capture nothing of the controller, so they still run, and only log, after the
    // page is gone.
    QOVAIOManager::usbManagerShared()->cancelOrbrinUSBRequset(changes(),
        serialNumber(),
        [](const QOVAReplyObject &reply) {
            QOVA_LOG(INFO, UI, "Cancel Audio Diagnostic Successfully.");
            // A reply that is not a CancelModel is passed over without logging a model.
            if (auto model = replyModel<CancelModel>(reply))
                logModel(*model);
        },
        [](const QOVAFailure &reason) {
            QOVA_LOG(ERROR, UI, "Cancel Audio Diagnostic Failure, reason is %s", qUtf8Printable(reason.text()));
        });
}
