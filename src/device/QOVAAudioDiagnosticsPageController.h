#pragma once
// The controller of the audio diagnostics page, and its delegate: the audio
// test recording on the device, its file handed to the page to save, and
// its cancellation.

#include "QOVADevicePageController.h"
#include "settings/QOVAAudioDiagnosticsDelegate.h"

class QOVAAudioDiagnosticsPageController : public QOVADevicePageController, public QOVAAudioDiagnosticsDelegate {
    Q_OBJECT
public:
    QOVAAudioDiagnosticsPageController(QOVADeviceInfoViewController *device, QOVADisplayBaseView *page);

    // QOVAAudioDiagnosticsDelegate
    void audioDiagnosticRecord(bool start) override;
    void cancelAudioDiagnostic() override;

private:
    QOVAAudioDiagnosticsViewInterface *diagnosticsPage() const;
};
