#pragma once
// Flashes one firmware file chosen on disk into one connected device: a
// confirmation (title, tip, versions, Update and Cancel), a progress stage
// while the file goes to the flashing queue (it says that it waits for the
// device to restart until the device, in update mode, takes the first block,
// then shows the share of the image the device took), and a result (success or
// failure) whose Close leaves the page as it is after a success and returns
// to the device list after a failure. While its flash runs the application
// ignores the removals of the device it flashes (no other device's), so the
// page stays while that device leaves run mode and comes back. The window checks nothing in the file
// itself: a file the flashing queue refuses ends in the failure result.

#include "QOVAError.h"
#include "QOVAWindow.h"
#include "util/QOVAActionTicket.h"

#include <QString>

#include <functional>

class QOVAButton;
class QOVAImageView;
class QOVALabel;
class QProgressBar;

class QOVAManualUpdateWindow : public QOVAWindow {
    Q_OBJECT
public:
    QOVAManualUpdateWindow(const QSizeF &size, const QString &filePath, const QString &currentVersion,
                           const QString &fileVersion);

    // Local-file mode for the device with that serial number: the title
    // says so and the confirmation's version rows are hidden. In either mode
    // a success shows the version the device reports after the flash.
    void initForLocalDFU(const QString &serialNumber);
    // The device to flash outside local-file mode.
    void setUpdateSerialNumber(const QString &serialNumber) { m_updateSerial = serialNumber; }
    // Local-file mode: the confirmation names the device (its name and
    // serial number) and the chosen file before Update; long names end in
    // an ellipsis.
    void setTargetDevice(const QString &deviceName, const QString &serialNumber);

    void show() override;
    // Closing the window stops its flash's line: the flash goes on in the
    // device manager, and no end of it reaches the window any more.
    void close() override;

    void clickUpdateButton();
    void clickCancelButton();
    void clickCloseButton();

    enum class Stage { Confirmation, Progress, Succeeded, Failed };
    Stage stage() const { return m_stage; }
    // Told when the flash starts (Progress, 0), at each progress report,
    // and of its outcome (with the version the device reports after a
    // success), on the main thread.
    using FlashObserver = std::function<void(Stage stage, double progress, const QString &reportedVersion)>;
    void setFlashObserver(FlashObserver observer) { m_flashObserver = std::move(observer); }
    const FlashObserver &flashObserver() const { return m_flashObserver; }
    bool isLocalDFU() const { return m_localDFU; }
    // The flash waits for the device in update mode: it has taken nothing
    // yet, and the window shows no progress.
    bool waitingForUpdateMode() const { return m_stage == Stage::Progress && m_waitingForUpdateMode; }
    // The window's flash of the device with that serial number is under way.
    bool isFlashing(const QString &serialNumber) const
    {
        return m_stage == Stage::Progress && !serialNumber.isEmpty()
               && serialNumber == (m_localDFU ? m_localDFUSerial : m_updateSerial);
    }
    QString filePath() const { return m_filePath; }

    QOVALabel *updateTitleLabel() const { return m_updateTitleLabel; }
    QOVALabel *tipLabel() const { return m_tipLabel; }
    QOVALabel *currentTitleLabel() const { return m_currentTitleLabel; }
    QOVALabel *currentValueLabel() const { return m_currentValueLabel; }
    QOVALabel *fileTitleLabel() const { return m_fileTitleLabel; }
    QOVALabel *fileValueLabel() const { return m_fileValueLabel; }
    QOVALabel *deviceTitleLabel() const { return m_deviceTitleLabel; }
    QOVALabel *deviceValueLabel() const { return m_deviceValueLabel; }
    QOVALabel *fileNameTitleLabel() const { return m_fileNameTitleLabel; }
    QOVALabel *fileNameValueLabel() const { return m_fileNameValueLabel; }
    QOVAButton *updateButton() const { return m_updateButton; }
    QOVAButton *cancelButton() const { return m_cancelButton; }
    QOVALabel *updatingLabel() const { return m_updatingLabel; }
    QProgressBar *updateProgressIndicator() const { return m_progress; }
    QOVAImageView *resultImageView() const { return m_resultImageView; }
    QOVALabel *resultLabel() const { return m_resultLabel; }
    QOVAButton *closeButton() const { return m_closeButton; }

private:
    void startLocalUpdate();
    // The progress stage's words, above where its bar is.
    void showProgressWords(const QString &words);
    // reportedVersion: what the device reports once it runs again (empty
    // when it could not be read); shown as its current version.
    void updateSuccessLayout(const QString &reportedVersion);
    // error: what became of the flash, told in its own words where it has
    // them (a refused file, a call in progress, the firmware the device came
    // back with), else in those of its cause.
    void updateFailedLayout(const QOVAError &error);
    void removeAllViews();
    void showResult(bool success, const QString &reportedVersion = {}, const QString &failure = {});
    QString failureText(const QOVAError &error) const;
    void finish();

    QString m_filePath;
    QString m_currentVersion;
    QString m_fileVersion;
    bool m_localDFU = false;
    QString m_localDFUSerial;
    QString m_updateSerial;
    Stage m_stage = Stage::Confirmation;
    bool m_waitingForUpdateMode = false;
    FlashObserver m_flashObserver;
    // The flash the window started; its ends go with the window, and stop
    // when it closes.
    QOVAActionLine m_flash;

    QOVALabel *m_updateTitleLabel = nullptr;
    QOVALabel *m_tipLabel = nullptr;
    QOVALabel *m_currentTitleLabel = nullptr;
    QOVALabel *m_currentValueLabel = nullptr;
    QOVALabel *m_fileTitleLabel = nullptr;
    QOVALabel *m_fileValueLabel = nullptr;
    QOVALabel *m_deviceTitleLabel = nullptr;
    QOVALabel *m_deviceValueLabel = nullptr;
    QOVALabel *m_fileNameTitleLabel = nullptr;
    QOVALabel *m_fileNameValueLabel = nullptr;
    QOVAButton *m_updateButton = nullptr;
    QOVAButton *m_cancelButton = nullptr;
    QOVALabel *m_updatingLabel = nullptr;
    QProgressBar *m_progress = nullptr;
    QOVAImageView *m_resultImageView = nullptr;
    QOVALabel *m_resultLabel = nullptr;
    QOVAButton *m_closeButton = nullptr;
};
