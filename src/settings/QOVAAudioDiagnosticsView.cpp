/*
 * Runs the audio meter test page: Start Test opens a test window and asks the delegate to record,
 * showSaveFileWindow asks where to save, and the archive the device delivers is written there. The
 * path and the data can come in either order. A path chosen first waits in m_fileSavedPath with a
 * download window shown, and data that comes first waits in m_audioTestData; whichever comes
 * second writes the file. Cancelling the panel asks before discarding, and a failed write offers
 * the panel again. m_savePanelTicket and m_savePanelOpen make the page ignore answers from a panel
 * that was closed or replaced.
 */
#include "QOVAAudioDiagnosticsView.h"

#include "QOVASettingsStyle.h"

#include "QOVAButton.h"
#include "QOVAColor.h"
#include "QOVAFileSaver.h"
#include "QOVAFont.h"
#include "QOVALabel.h"
#include "certificates/QOVACertificateFilePanels.h"
#include "log/log.h"
#include "QOVADialog.h"

#include <QMessageBox>
#include <QPushButton>

#include <QPointer>
#include <QtMath>

#include <algorithm>
#include <utility>

using namespace settingsstyle;

namespace {

// Only a hidden window is left alone: hiding takes the page's mask away.
template <typename Window>
void hideAudioWindowIfShown(const QPointer<Window> &window)
{
    // A null QPointer, meaning the window was already deleted, is skipped.
    if (window && window->isVisible())
        window->orderOut();
}

// A window replaced by a new one, or left by its page, goes.
template <typename Window>
void releaseAudioWindow(QPointer<Window> &window)
{
    hideAudioWindowIfShown(window);
    if (window)
        window->deleteLater();
    // deleteLater leaves deletion to the event loop; the pointer is cleared at once so later calls
    // see no window.
    window = nullptr;
}

} // namespace

QOVAAudioDiagnosticsView::QOVAAudioDiagnosticsView(const QString &productName, QWidget *parent)
    : QOVADisplayBaseView(parent)
    , m_productName(productName)
{
    detailViewName()->setStringValue(qtTrId("STRING_AUDIO_METER_TEST"));
    setupSpeakerTestView();
}

QOVAAudioDiagnosticsView::~QOVAAudioDiagnosticsView()
{
    // A page that goes mid-test (its device left) takes its windows and
    // their mask with it.
    releaseAudioWindow(m_audioTestWindow);
    releaseAudioWindow(m_audioDownloadWindow);
    closeDiscardQuestion();
    // Bumping the ticket makes any late panel answer fail its check, even if the page were still
    // there.
    if (m_savePanelOpen) {
        m_savePanelOpen = false;
        ++m_savePanelTicket;
        QOVACertificateFilePanels::shared().closePanels();
    }
}

void QOVAAudioDiagnosticsView::setupSpeakerTestView()
{
    m_tipLabel = rowLabel(this, qtTrId("STRING_AUDIO_DIAGNOSTICS_DESCRIPTION"), QStringLiteral("000000"), 13,
                          QOVAFontRegular);
    // Wraps the tip to the page width less a 36 pixel left and a 46 pixel right margin.
    fitLabel(m_tipLabel, width() - 46 - 36);
    m_tipLabel->move(36, underSplitLine(this, 24));

    m_startTestButton = new QOVAButton(this);
    m_startTestButton->setTextFont(fontWithSFProDisplay(13, QOVAFontRegular));
    m_startTestButton->setTextString(qtTrId("STRING_START_TEST"));
    roundCorners(m_startTestButton, 12);
    setButtonEnabled(m_startTestButton, true);
    const int buttonWidth = pillWidth(m_startTestButton, 88);
    // bottom() is the label's last pixel row, hence the + 1 before the 24 pixel gap.
    m_startTestButton->setGeometry(36, m_tipLabel->geometry().bottom() + 1 + 24, buttonWidth, 24);
    connect(m_startTestButton, &QOVAButton::clicked, this, [this] { clickAudioTestButton(); });
}

QString QOVAAudioDiagnosticsView::proposedFileName(const QString &productName, const QString &timestamp)
{
    QString base = productName;
    base.remove(QLatin1Char(' '));
    // Spaces are removed from the product name: "Mic Pro" with timestamp "T1" gives
    // "MicProAudioTest_T1.tar".
    return QStringLiteral("%1AudioTest_%2.tar").arg(base, timestamp);
}

void QOVAAudioDiagnosticsView::setButtonEnabled(QOVAButton *button, bool state)
{
    settingsstyle::setOutlinedButtonLook(button, state);
}

void QOVAAudioDiagnosticsView::clickAudioTestButton()
{
    // A new test forgets the last test's path and data, so an archive that arrives later for that
    // test is held rather than written.
    m_fileSavedPath.reset();
    m_audioTestData.reset();
    releaseAudioWindow(m_audioTestWindow);
    // Any previous test window is released first, so only one exists.
    m_audioTestWindow = new QOVAAudioTestWindow(400, 170);
    m_audioTestWindow->setWindowDelegate(this);
    // The button stays off until the data is saved or discarded, or the windows are closed.
    setButtonEnabled(m_startTestButton, false);
    m_audioTestWindow->showWindow();
    if (QOVAAudioDiagnosticsDelegate *d = delegate())
        d->audioDiagnosticRecord(true);
}

void QOVAAudioDiagnosticsView::stopAudioRecord()
{
    if (QOVAAudioDiagnosticsDelegate *d = delegate())
        d->audioDiagnosticRecord(false);
}

void QOVAAudioDiagnosticsView::showSaveFileWindow()
{
    hideAudioWindowIfShown(m_audioTestWindow);
    // Each panel gets a new ticket; only an answer carrying the latest ticket, while the panel is
    // still marked open, is acted on.
    const quint64 ticket = ++m_savePanelTicket;
    m_savePanelOpen = true;
    // The QPointer lets the answer see that the page was deleted before the panel replied.
    QPointer<QOVAAudioDiagnosticsView> self(this);
    // The device hands out a tar archive: the panel offers that type, the
    // one the suggested name ends in. Its title says the recording ended: a
    // screen reader reads it as the panel opens, also where the panel comes
    // so soon after the end that the line saying so went unread.
    QOVACertificateFilePanels::shared().saveFileTitled(
        qtTrId("STRING_AUDIO_TEST_SAVE_TITLE"), proposedFileName(m_productName, getSystemTimestamp()),
        {QStringLiteral("tar")},
        [self, ticket](std::optional<QString> path) {
            if (!self || ticket != self->m_savePanelTicket || !self->m_savePanelOpen)
                return;
            self->m_savePanelOpen = false;
            self->savePanelAnswered(path);
        });
}

void QOVAAudioDiagnosticsView::savePanelAnswered(const std::optional<QString> &path)
{
    if (path) {
        QOVA_LOG(INFO, UI, "User selected OK to save audio test file.");
        if (m_audioTestData) {
            QOVA_LOG(INFO, UI, "Audio test file is ready, save to local directly.");
            // std::exchange takes the data out, leaving m_audioTestData empty before the write,
            // which puts it back if saving fails.
            const QByteArray data = *std::exchange(m_audioTestData, std::nullopt);
            setButtonEnabled(m_startTestButton, true);
            writeArchive(*path, data);
            return;
        }
        QOVA_LOG(INFO, UI, "Audio test file is still in transfering, save file path.");
        // The path waits until saveAudioFile brings the data; the download window shows meanwhile.
        m_fileSavedPath = *path;
        releaseAudioWindow(m_audioDownloadWindow);
        m_audioDownloadWindow = new QOVAAudioDownloadWindow(400, 170);
        setButtonEnabled(m_startTestButton, false);
        m_audioDownloadWindow->showWindow();
        return;
    }
    QOVA_LOG(INFO, UI, "User selected Cancel to save audio test file.");
    // Cancel does not discard directly: the user is asked first.
    askBeforeDiscarding();
}

QMessageBox *QOVAAudioDiagnosticsView::discardQuestion() const
{
    return m_discardQuestion;
}

void QOVAAudioDiagnosticsView::askBeforeDiscarding()
{
    // Only one question exists at a time; a previous one is closed without acting on it.
    closeDiscardQuestion();
    auto *question = new QMessageBox(window());
    m_discardQuestion = question;
    question->setIcon(QMessageBox::Warning);
    question->setWindowTitle(qtTrId("STRING_DISCARD_RECORDING"));
    question->setText(qtTrId("STRING_DISCARD_RECORDING"));
    question->setInformativeText(qtTrId("STRING_DISCARD_RECORDING_TIP"));
    QPushButton *save = question->addButton(qtTrId("STRING_SAVE_RECORDING"), QMessageBox::AcceptRole);
    QPushButton *discard = question->addButton(qtTrId("STRING_DISCARD"), QMessageBox::DestructiveRole);
    // Return and Escape keep the recording: only Discard itself lets it go.
    question->setDefaultButton(save);
    question->setEscapeButton(save);
    connect(question, &QDialog::finished, this, [this, question, discard] {
        // deleteLater keeps question valid for the rest of this handler.
        question->deleteLater();
        // A question that was closed or replaced meanwhile no longer acts for the page.
        if (m_discardQuestion != question)
            return;
        m_discardQuestion = nullptr;
        // Any answer but Discard, including Return or Escape, opens the save panel again.
        if (question->clickedButton() == discard)
            discardRecording();
        else
            showSaveFileWindow();
    });
    QOVADialog::openModal(question, QOVADialog::Frame::Titled);
}

void QOVAAudioDiagnosticsView::closeDiscardQuestion()
{
    if (QMessageBox *question = std::exchange(m_discardQuestion, nullptr)) {
        // Disconnected before it is hidden, so no answer handler runs for it.
        question->disconnect(this);
        question->deleteLater();
        question->hide();
    }
}

void QOVAAudioDiagnosticsView::discardRecording()
{
    QOVA_LOG(INFO, UI, "User chose to discard the audio test file.");
    setButtonEnabled(m_startTestButton, true);
    m_fileSavedPath.reset();
    // Data that is ready is dropped here; data still being transferred is cancelled through the
    // delegate.
    if (m_audioTestData) {
        QOVA_LOG(INFO, UI, "Audio test file is ready, deleted it.");
        m_audioTestData.reset();
        return;
    }
    QOVA_LOG(INFO, UI, "Audio test file is still in transfering, cancel it.");
    if (QOVAAudioDiagnosticsDelegate *d = delegate())
        d->cancelAudioDiagnostic();
}

void QOVAAudioDiagnosticsView::saveAudioFile(const QByteArray &data)
{
    // With no path yet, the data waits for the panel's answer.
    if (!m_fileSavedPath) {
        QOVA_LOG(INFO, UI, "User didn't select the saved path, save the test data temporarily.");
        m_audioTestData = data;
        return;
    }
    QOVA_LOG(INFO, UI, "User selected the saved path, write to local.");
    setButtonEnabled(m_startTestButton, true);
    hideAudioWindowIfShown(m_audioDownloadWindow);
    // Copied because writeArchive resets m_fileSavedPath on failure, which would leave a reference
    // into it dangling.
    const QString path = *m_fileSavedPath;
    writeArchive(path, data);
}

void QOVAAudioDiagnosticsView::writeArchive(const QString &path, const QByteArray &data)
{
    // Whole or not at all; told with its name, saved or not, under the
    // page's device.
    const std::optional<QString> failure = QOVAFileSaver::save(path, data);
    if (!failure) {
        showNotificationWindow(true, QOVAFileSaver::savedText(path));
        return;
    }
    showNotificationWindow(false, *failure);
    // The recording is the user's: it is kept, and the save panel opens
    // again for another place. Cancelling that panel lets it go.
    QOVA_LOG(INFO, UI, "Audio test file was not saved; it is kept and offered again.");
    // The old path is forgotten so the next answer chooses again; the data waits in
    // m_audioTestData, which savePanelAnswered writes at once.
    m_fileSavedPath.reset();
    m_audioTestData = data;
    setButtonEnabled(m_startTestButton, false);
    showSaveFileWindow();
}

// Abandons the test: the question, path and data go, the button is enabled, the windows are hidden
// but kept, and any open panel is closed with its ticket retired.
void QOVAAudioDiagnosticsView::closeAllWindows()
{
    closeDiscardQuestion();
    m_fileSavedPath.reset();
    m_audioTestData.reset();
    setButtonEnabled(m_startTestButton, true);
    hideAudioWindowIfShown(m_audioTestWindow);
    hideAudioWindowIfShown(m_audioDownloadWindow);
    if (m_savePanelOpen) {
        m_savePanelOpen = false;
        ++m_savePanelTicket;
        QOVACertificateFilePanels::shared().closePanels();
    }
}
