/*
 * A fixed-size dialog that confirms a manual firmware flash, runs it through the shared USB device
 * manager and then shows how it ended. It moves through the stages held in m_stage: Confirmation
 * (title, tip, version rows, Update and Cancel), Progress (a waiting line, then a bar), and
 * Succeeded or Failed (icon, message, Close). Each click handler and each flash report checks the
 * stage first, so a late or repeated event changes nothing. setTargetDevice does nothing unless
 * initForLocalDFU ran first; both act on the confirmation layout. Each stage change is also passed
 * to m_flashObserver when one is set.
 */
#include "QOVAManualUpdateWindow.h"

#include "QOVABoundedText.h"
#include "QOVAButton.h"
#include "QOVAColor.h"
#include "QOVAFont.h"
#include "QOVAIOManager.h"
#include "QOVAUpgradeManager.h"
#include "QOVAImageView.h"
#include "QOVALabel.h"
#include "log/log.h"

#include <QFileInfo>
#include <QPointer>
#include <QProgressBar>

#include <algorithm>
#include <cmath>

namespace {

// Creates a label owned by parent, in the display font of the given weight and point size, with
// the colour string and opacity handed to colorWithString.
QOVALabel *makeLabel(QWidget *parent, int type, double size, const QString &colour, double alpha = 1.0)
{
    auto *label = new QOVALabel(parent);
    label->setFont(fontWithSFProDisplay(size, type));
    label->setTextColor(colorWithString(colour, alpha));
    return label;
}

// Height the text needs when wrapped to width, rounded up so the last line is not clipped.
int labelHeight(QOVALabel *label, double width)
{
    return int(std::ceil(label->textSize(width).height()));
}

// Width of the text laid out in 1000 px, so a short string measures as one line; rounded up, plus
// 2 px of slack.
int labelWidth(QOVALabel *label)
{
    return int(std::ceil(label->textSize(1000).width())) + 2;
}

// Text length plus 5 px, but never below 87: a 40 px text gives 87, a 100.2 px text gives 101 + 5
// = 106.
int buttonWidth(QOVAButton *button)
{
    return std::max(87, int(std::ceil(button->textLength())) + 5);
}

} // namespace

// Lays out the confirmation stage and creates the widgets of the later stages hidden, so a stage
// change only moves, fills and shows them.
QOVAManualUpdateWindow::QOVAManualUpdateWindow(const QSizeF &size, const QString &filePath,
                                               const QString &currentVersion, const QString &fileVersion)
    : QOVAWindow(size.width(), size.height())
    , m_filePath(filePath)
    , m_currentVersion(currentVersion)
    , m_fileVersion(fileVersion)
{
    // The title spans the window less 34 px on each side, but its height is measured at 352 px,
    // which matches that span only for a 420 px wide window.
    m_updateTitleLabel = makeLabel(this, QOVAFontBold, 14, QStringLiteral("000000"), 0.85);
    m_updateTitleLabel->setStringValue(qtTrId("STRING_RESCUE_MODE"));
    m_updateTitleLabel->setGeometry(34, 15, int(size.width()) - 68, labelHeight(m_updateTitleLabel, 352));

    m_tipLabel = makeLabel(this, QOVAFontRegular, 13, QStringLiteral("252525"));
    m_tipLabel->setStringValue(qtTrId("STRING_MANUAL_UPDATE_CONFIRM_TIP"));
    m_tipLabel->setGeometry(34, 42, 364, labelHeight(m_tipLabel, 364));

    const QString grey = QStringLiteral("2e2e2e");
    m_currentTitleLabel = makeLabel(this, QOVAFontRegular, 13, grey);
    m_currentTitleLabel->setStringValue(qtTrId("STRING_CURRENT_VERSION2"));
    // QRect::bottom() is top + height - 1, hence the + 1 to reach the first free row, then a 12 px
    // gap.
    const int currentTop = m_tipLabel->geometry().bottom() + 1 + 12;
    m_currentTitleLabel->setGeometry(34, currentTop, labelWidth(m_currentTitleLabel), 18);
    m_currentValueLabel = makeLabel(this, QOVAFontRegular, 13, grey);
    m_currentValueLabel->setStringValue(m_currentVersion);
    // Values form a column at x = 199, 165 px right of the titles' left edge.
    m_currentValueLabel->setGeometry(34 + 165, currentTop, labelWidth(m_currentValueLabel), 18);

    m_fileTitleLabel = makeLabel(this, QOVAFontRegular, 13, grey);
    m_fileTitleLabel->setStringValue(qtTrId("STRING_FILE_VERSION"));
    // The second row sits one 18 px row plus a 9 px gap below the first.
    const int fileTop = currentTop + 18 + 9;
    m_fileTitleLabel->setGeometry(34, fileTop, labelWidth(m_fileTitleLabel), 18);
    m_fileValueLabel = makeLabel(this, QOVAFontRegular, 13, grey);
    m_fileValueLabel->setStringValue(m_fileVersion);
    m_fileValueLabel->setGeometry(34 + 165, fileTop, labelWidth(m_fileValueLabel), 18);

    m_updateButton = new QOVAButton(this);
    m_updateButton->setTextString(qtTrId("STRING_UPDATE"));
    formatButton(m_updateButton, true, true);
    connect(m_updateButton, &QOVAButton::clicked, this, [this] { clickUpdateButton(); });
    m_cancelButton = new QOVAButton(this);
    m_cancelButton->setTextString(qtTrId("STRING_CANCEL"));
    setButtonRole(m_cancelButton, ButtonRole::Reject);
    formatButton(m_cancelButton, true, false);
    connect(m_cancelButton, &QOVAButton::clicked, this, [this] { clickCancelButton(); });
    // Both buttons sit 20 px above the bottom, right-aligned. For 420 x 160 with 87 px buttons:
    // Update at x = 313, y = 120; Cancel at 313 - 15 - 87 = 211.
    const int w = qRound(size.width());
    const int h = qRound(size.height());
    const int updateWidth = buttonWidth(m_updateButton);
    m_updateButton->setGeometry(w - 20 - updateWidth, h - 20 - 20, updateWidth, 20);
    const int cancelWidth = buttonWidth(m_cancelButton);
    m_cancelButton->setGeometry(m_updateButton->x() - 15 - cancelWidth, h - 20 - 20, cancelWidth, 20);

    m_updatingLabel = makeLabel(this, QOVAFontRegular, 10, QStringLiteral("6e6e6e"));
    m_updatingLabel->hide();
    m_progress = new QProgressBar(this);
    // A 0 to 1000 range shows the 0.0 to 1.0 fractions of the reports in tenths of a percent.
    m_progress->setRange(0, 1000);
    m_progress->setValue(0);
    m_progress->setTextVisible(false);
    m_progress->setStyleSheet(QStringLiteral(
        "QProgressBar { border: none; background: #e0e0e0; border-radius: 2px; }"
        "QProgressBar::chunk { background: #0277bd; border-radius: 2px; }"));
    m_progress->hide();
    m_resultImageView = new QOVAImageView(this);
    m_resultImageView->setImageScaling(QOVAImageView::ScaleAxesIndependently);
    m_resultImageView->hide();
    m_resultLabel = makeLabel(this, QOVAFontRegular, 13, grey);
    m_resultLabel->hide();
    m_closeButton = new QOVAButton(this);
    m_closeButton->setTextString(qtTrId("STRING_CLOSE"));
    setButtonRole(m_closeButton, ButtonRole::Reject);
    // The one button of the result: Return and Escape both close it.
    formatButton(m_closeButton, true, true);
    connect(m_closeButton, &QOVAButton::clicked, this, [this] { clickCloseButton(); });
    m_closeButton->hide();
}

// Keeps the serial that startLocalUpdate uses in place of m_updateSerial, retitles the window and
// hides the version rows, whose space setTargetDevice fills.
void QOVAManualUpdateWindow::initForLocalDFU(const QString &serialNumber)
{
    m_localDFU = true;
    m_localDFUSerial = serialNumber;
    m_updateTitleLabel->setStringValue(qtTrId("STRING_LOCAL_UPDATE"));
    for (QWidget *w : {static_cast<QWidget *>(m_currentTitleLabel), static_cast<QWidget *>(m_currentValueLabel),
                       static_cast<QWidget *>(m_fileTitleLabel), static_cast<QWidget *>(m_fileValueLabel)})
        w->hide();
}

void QOVAManualUpdateWindow::setTargetDevice(const QString &deviceName, const QString &serialNumber)
{
    if (!m_localDFU)
        return;
    const QString grey = QStringLiteral("2e2e2e");
    // title and value are references to the member pointers, so the labels made on the first call
    // are stored and later calls reuse and re-lay them out; each value is kept to one line, cut as
    // breakMode says.
    const auto row = [&](QOVALabel *&title, QOVALabel *&value, const char *key, const QString &text, int top,
                         int breakMode) {
        if (!title) {
            title = makeLabel(this, QOVAFontRegular, 13, grey);
            value = makeLabel(this, QOVAFontRegular, 13, grey);
            value->setMaximumNumberOfLines(1);
        }
        title->setStringValue(qtTrId(key));
        title->setGeometry(34, top, labelWidth(title), 18);
        value->setLineBreakMode(breakMode);
        value->setStringValue(boundedShownText(text));
        title->show();
        value->show();
    };
    const int top = m_tipLabel->geometry().bottom() + 1 + 12;
    // Name "Pad" with serial "A1" gives "Pad (A1)"; an empty serial, or a name equal to the
    // serial, gives the name alone.
    const QString device = serialNumber.isEmpty() || deviceName == serialNumber
                               ? deviceName
                               : QStringLiteral("%1 (%2)").arg(deviceName, serialNumber);
    row(m_deviceTitleLabel, m_deviceValueLabel, "STRING_LOCAL_UPDATE_DEVICE", device, top, QOVALabel::ByTruncatingTail);
    // The end of a file name (its version, its kind) tells most: a long one
    // loses its middle.
    row(m_fileNameTitleLabel, m_fileNameValueLabel, "STRING_LOCAL_UPDATE_FILE", QFileInfo(m_filePath).fileName(),
        top + 18 + 9, QOVALabel::ByTruncatingMiddle);
    // Both values start 12 px after the wider title and run to a 34 px right margin, at least 0.
    // Titles 60 and 80 px in a 420 px window: left 34 + 80 + 12 = 126, width 420 - 34 - 126 = 260.
    const int valueLeft = 34 + std::max(m_deviceTitleLabel->width(), m_fileNameTitleLabel->width()) + 12;
    const int valueWidth = std::max(0, width() - 34 - valueLeft);
    m_deviceValueLabel->setGeometry(valueLeft, top, valueWidth, 18);
    m_fileNameValueLabel->setGeometry(valueLeft, top + 18 + 9, valueWidth, 18);
}

void QOVAManualUpdateWindow::show()
{
    QOVAWindow::show();
}

// Hides, but keeps, every direct child, so each stage shows only the widgets it needs.
void QOVAManualUpdateWindow::removeAllViews()
{
    for (QWidget *child : findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
        child->hide();
}

void QOVAManualUpdateWindow::clickUpdateButton()
{
    // Only the first click from Confirmation starts a flash; a second click finds Progress and
    // returns.
    if (m_stage != Stage::Confirmation)
        return;
    m_stage = Stage::Progress;
    removeAllViews();
    // In the 420 x 160 window the 168 x 5 bar is centred at (126, 77).
    adjustToSize(420, 160);
    m_progress->setValue(0);
    m_progress->setGeometry((420 - 168) / 2, (160 - 5) / 2, 168, 5);
    // Nothing is taken before the device is in update mode: until it is
    // (its first progress report) the window says what it waits for, and
    // shows no progress.
    m_waitingForUpdateMode = true;
    showProgressWords(qtTrId("STRING_WAITING_FOR_UPDATE_MODE"));
    if (m_flashObserver)
        m_flashObserver(Stage::Progress, 0, QString());
    startLocalUpdate();
}

void QOVAManualUpdateWindow::showProgressWords(const QString &words)
{
    m_updatingLabel->setStringValue(words);
    const int labelH = labelHeight(m_updatingLabel, 300);
    // Left-aligned with the bar, 9 px above it; the height comes from wrapping at 300 px, the
    // width from the one-line measure.
    m_updatingLabel->setGeometry(m_progress->x(), m_progress->y() - 9 - labelH, labelWidth(m_updatingLabel), labelH);
    m_updatingLabel->show();
}

void QOVAManualUpdateWindow::startLocalUpdate()
{
    const QString serial = m_localDFU ? m_localDFUSerial : m_updateSerial;
    // The QPointer turns null once the window is deleted, so onMain drops any report that arrives
    // after finish() has run.
    QPointer<QOVAManualUpdateWindow> self(this);
    // The device manager hands each report of the flash to the main thread
    // and passes it on only while the window's flash is current (the line
    // stops when the window closes and goes with it): each acts at once.
    auto onMain = [self](std::function<void(QOVAManualUpdateWindow *)> fn) {
        if (self)
            fn(self.data());
    };
    QOVAIOManager::usbManagerShared()->usbDeviceUpdate(
        m_flash.start(), serial, m_filePath, true,
        [onMain](double value) {
            onMain([value](QOVAManualUpdateWindow *w) {
                // Reports that arrive once a result is shown are dropped.
                if (w->m_stage != Stage::Progress)
                    return;
                // The first report: the device is in update mode.
                if (w->m_waitingForUpdateMode) {
                    w->m_waitingForUpdateMode = false;
                    w->showProgressWords(w->m_localDFU ? qtTrId("STRING_UPDATING") : qtTrId("STRING_PROCESSING"));
                    w->m_progress->show();
                }
                // The fraction is clamped, then scaled: 0.4567 gives 457, 1.2 gives 1000.
                w->m_progress->setValue(int(std::lround(std::clamp(value, 0.0, 1.0) * 1000)));
                if (w->m_flashObserver)
                    w->m_flashObserver(Stage::Progress, std::clamp(value, 0.0, 1.0), QString());
            });
        },
        [onMain](const QString &reportedVersion) {
            onMain([reportedVersion](QOVAManualUpdateWindow *w) {
                QOVA_LOG(INFO, DFU, "local update successfully.");
                // Both outcomes go through showResult, which acts only from Progress, so a second
                // outcome is ignored.
                w->updateSuccessLayout(reportedVersion);
            });
        },
        [onMain](const QOVAError &error) {
            onMain([error](QOVAManualUpdateWindow *w) {
                QOVA_LOG(INFO, DFU, "local update failed.");
                w->updateFailedLayout(error);
            });
        });
}

// Reuses the size set on Update: a 60 px icon at (30, 21) and the message at x = 116, wrapped at
// 280 px.
void QOVAManualUpdateWindow::showResult(bool success, const QString &reportedVersion, const QString &failure)
{
    if (m_stage != Stage::Progress)
        return;
    m_stage = success ? Stage::Succeeded : Stage::Failed;
    m_updatingLabel->hide();
    m_progress->hide();
    m_resultImageView->setImageName(success ? QStringLiteral("update_successful") : QStringLiteral("alert"));
    m_resultImageView->setGeometry(30, 21, 60, 60);
    m_resultImageView->show();
    if (success)
        m_resultLabel->setStringValue(qtTrId("STRING_MANUAL_UPDATE_SUCCESS"));
    else
        m_resultLabel->setStringValue(failure);
    const int resultLeft = 30 + 60 + 26;
    m_resultLabel->setGeometry(resultLeft, 28, 280, labelHeight(m_resultLabel, 280));
    m_resultLabel->show();
    // The version the device reports now that it runs again; nothing when
    // it could not be read.
    if (success && !reportedVersion.isEmpty()) {
        // The version row sits 4 px below the message; its value starts 60 px after the title and
        // is cut at a 20 px right margin, at least 0.
        const int top = m_resultLabel->geometry().bottom() + 1 + 4;
        m_currentTitleLabel->move(resultLeft, top);
        m_currentTitleLabel->show();
        m_currentValueLabel->setStringValue(reportedVersion);
        m_currentValueLabel->setMaximumNumberOfLines(1);
        const int valueLeft = m_currentTitleLabel->geometry().right() + 1 + 60;
        // A title ending at x = 199 puts the value at 260; in a 420 px window it gets at most 420
        // - 20 - 260 = 140 px.
        const int valueWidth = std::max(0, std::min(labelWidth(m_currentValueLabel), width() - 20 - valueLeft));
        m_currentValueLabel->setGeometry(valueLeft, top, valueWidth, m_currentTitleLabel->height());
        m_currentValueLabel->show();
    }
    const int closeWidth = buttonWidth(m_closeButton);
    m_closeButton->setGeometry(width() - 20 - closeWidth, height() - 20 - 20, closeWidth, 20);
    m_closeButton->show();
    // The focus was on Update, hidden now: it goes to the one button there
    // is, which a screen reader reads with the result.
    m_closeButton->setAccessibleDescription(m_resultLabel->stringValue());
    m_closeButton->setFocus(Qt::OtherFocusReason);
    // The observer gets 1.0 on success, 0.0 on failure, with the version, which is empty on
    // failure.
    if (m_flashObserver)
        m_flashObserver(m_stage, success ? 1.0 : 0.0, reportedVersion);
}

void QOVAManualUpdateWindow::updateSuccessLayout(const QString &reportedVersion)
{
    showResult(true, reportedVersion);
}

void QOVAManualUpdateWindow::updateFailedLayout(const QOVAError &error)
{
    showResult(false, QString(), failureText(error));
}

// The error's own words come first. Otherwise a non-local flash that cannot have installed
// anything shows the generic failure, and every other case shows the words for the failure kind.
QString QOVAManualUpdateWindow::failureText(const QOVAError &error) const
{
    if (error.hasOwnWords())
        return error.localizedDescription();
    // A flash that may have installed the firmware is never told as failed.
    if (!m_localDFU && !QOVAUpgradeManager::mayHaveInstalled(error.failure()))
        return qtTrId("STRING_MANUAL_UPDATE_FAILED");
    return QOVAUpgradeManager::wordsOf(error.failure());
}

// The flash is stopped before the window closes, both on the way through finish() and on a direct
// close.
void QOVAManualUpdateWindow::close()
{
    m_flash.stop();
    QOVAWindow::close();
}

void QOVAManualUpdateWindow::finish()
{
    close();
    // Deletion waits for the event loop, which then nulls the QPointer the reports check.
    deleteLater();
}

void QOVAManualUpdateWindow::clickCancelButton()
{
    // Cancel acts only before the flash starts; once it runs, the window cannot be dismissed until
    // a result is shown.
    if (m_stage == Stage::Confirmation)
        finish();
}

void QOVAManualUpdateWindow::clickCloseButton()
{
    // Close acts only on a result stage.
    if (m_stage != Stage::Succeeded && m_stage != Stage::Failed)
        return;
    // The user stays where the update was started: the firmware page, whose
    // row shows where the device stands, after a failure too.
    finish();
}
