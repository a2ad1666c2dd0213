/*
 * Builds the factory-reset settings page and, once addManualUpdateForVasko has run, a rescue
 * section for applying a .dfu image. Reset asks first in a modal alert that dims the shell page;
 * only a click on Reset calls the delegate's sendFactoryReset. In the rescue section the user
 * picks a file through chooseFile, and isStandardVaskoDFUFile checks it. The check covers the DFU
 * suffix's vendor and product ids and compares the MD5 of the image body with a hex digest found
 * in its trailer. Only a file that passes enables Apply, and Apply hands the path to m_opener.
 * setFileChooser replaces the dialog for every instance, because the chooser is one static
 * function.
 */
#include "QOVAFactoryResetView.h"

#include "QOVADestructiveFocus.h"
#include "QOVASettingsStyle.h"

#include "QOVAButton.h"
#include "QOVAColor.h"
#include "QOVADialog.h"
#include "QOVAFileDialogFolders.h"
#include "QOVALabel.h"
#include "QOVAShell.h"
#include "dfu_file.h"
#include "log/log.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QtMath>

using namespace settingsstyle;

namespace {

// One holder shared by every view. When it is set, chooseFile calls it synchronously instead of
// opening a dialog, and an empty returned path counts as a cancel.
std::function<QString(QWidget *)> &fileChooserOverride()
{
    static std::function<QString(QWidget *)> chooser;
    return chooser;
}

// Asks for a rescue image; chosen runs with its path once one is chosen
// (not at all when the chooser is cancelled).
void chooseFile(QWidget *parent, const std::function<void(const QString &)> &chosen)
{
    if (fileChooserOverride()) {
        const QString path = fileChooserOverride()(parent);
        if (!path.isEmpty())
            chosen(path);
        return;
    }
    // The dialog opens without blocking and reports through finished. The connection uses parent
    // as its context, so if the parent is destroyed first the lambda never runs.
    auto *dialog = new QFileDialog(parent);
    dialog->setFileMode(QFileDialog::ExistingFile);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    dialog->setNameFilter(QStringLiteral("*.dfu"));
    QOVAFileDialogFolders::prepare(dialog, QOVAFileDialogFolders::Kind::Firmware);
    QObject::connect(dialog, &QDialog::finished, parent, [dialog, chosen](int result) {
        // Deletion waits for the event loop, so the dialog can still be read on the next line.
        dialog->deleteLater();
        const QString path = dialog->selectedFiles().value(0);
        if (result == QDialog::Accepted && !path.isEmpty())
            chosen(path);
    });
    QOVADialog::openModal(dialog, QOVADialog::Frame::Titled);
}

// The rescue image's update-mode product id.
constexpr uint16_t kVaskoUpdateProductId = 0x6E13;
// Byte length of the image's tail that is searched for the digest; the MD5 covers every byte
// before it.
constexpr int kDigestTrailer = 96;

} // namespace

QOVAFactoryResetView::QOVAFactoryResetView(QWidget *parent)
    : QOVADisplayBaseView(parent)
{
    detailViewName()->setStringValue(qtTrId("STRING_FACTORY_RESET"));
    m_systemRestartInfo = rowLabel(this, qtTrId("STRING_CLICK_TO_RESET"), QStringLiteral("000000"));
    fitLabel(m_systemRestartInfo, 538);
    m_systemRestartInfo->move(36, underSplitLine(this, 24));
    m_restartButton = destructiveButton(this, qtTrId("STRING_RESET"));
    // QRect::bottom() is top + height - 1, so bottom() + 1 is the first row below the label: a
    // label at y 60 with height 20 puts the button at 80 + 24 = 104.
    m_restartButton->setGeometry(36, m_systemRestartInfo->geometry().bottom() + 1 + 24,
                                 pillWidth(m_restartButton, 88), 24);
    connect(m_restartButton, &QOVAButton::clicked, this, [this] { clickResetButton(); });
    QOVADestructiveFocus::guard(this, m_restartButton);
}

// Uses the fixed 820 rather than the frame's width. Frame at (100, 50) and 820x600, alert 420x150
// and page 500: x = 100 + 200 = 300, bottom = 650 - 250 = 400, y = 250.
QPoint QOVAFactoryResetView::alertOrigin(const QRect &mainWindowFrame, const QSize &alertSize, int pageHeight)
{
    // Centred on the 820-point main window; the alert's bottom edge half the
    // page's height above the main window's bottom edge.
    const int x = mainWindowFrame.x() + (820 - alertSize.width()) / 2;
    const int bottom = mainWindowFrame.y() + mainWindowFrame.height() - pageHeight / 2;
    return QPoint(x, bottom - alertSize.height());
}

void QOVAFactoryResetView::clickResetButton()
{
    // While m_alert still refers to an alert, a further press opens no second one.
    if (m_alert)
        return;
    auto *alert = new QMessageBox(window());
    m_alert = alert;
    alert->setIcon(QMessageBox::Critical);
    // Titled by what it asks about (untitled, it would take the
    // application's name), as a screen reader reads it first.
    alert->setWindowTitle(qtTrId("STRING_FACTORY_RESET"));
    alert->setText(qtTrId("STRING_FACTORY_RESET"));
    alert->setInformativeText(qtTrId("STRING_RESET_TIP_DESCRIPTION"));
    // Kept so finished can compare it with clickedButton; leaving with Escape counts as Cancel, so
    // confirmed is false.
    QPushButton *reset = alert->addButton(qtTrId("STRING_RESET"), QMessageBox::AcceptRole);
    QPushButton *cancel = alert->addButton(qtTrId("STRING_CANCEL"), QMessageBox::RejectRole);
    // Return must not wipe the device: Cancel is the default, and Reset is
    // chosen only by itself (a click, or Space or Return on its focus).
    alert->setDefaultButton(cancel);
    alert->setEscapeButton(cancel);
    // Sized before it is placed, so alertOrigin gets its final size.
    alert->adjustSize();
    // Under Wayland the compositor places it over the window.
    if (QWidget *main = QOVAShell::parentWindow(); main && !QOVADialog::compositorPlacesWindows())
        alert->move(alertOrigin(main->frameGeometry(), alert->size(), height()));
    // Paired with dimPage(false) in the finished handler, which runs however the alert closes.
    if (QOVAShell *shell = QOVAShell::current())
        shell->dimPage(true);
    connect(alert, &QDialog::finished, this, [this, alert, reset] {
        alert->deleteLater();
        const bool confirmed = alert->clickedButton() == reset;
        QOVA_LOG(INFO, UI, confirmed ? "Click Reset Button." : "Reset was canceled.");
        // The dimming goes before the reset is asked for: the device page
        // puts its own progress mask up for the reset, and it must stay.
        if (QOVAShell *shell = QOVAShell::current())
            shell->dimPage(false);
        if (confirmed) {
            // Without a delegate a confirmed reset is logged but nothing is sent.
            if (QOVAFactoryResetDelegate *d = m_delegate.get())
                d->sendFactoryReset();
        }
    });
    QOVADialog::openModal(alert, QOVADialog::Frame::Titled);
}

// ------------------------------------------------------------ rescue section

void QOVAFactoryResetView::setFileChooser(std::function<QString(QWidget *)> chooser)
{
    fileChooserOverride() = std::move(chooser);
}

void QOVAFactoryResetView::addManualUpdateForVasko()
{
    // A second call adds nothing.
    if (m_rescueTitle)
        return;
    // The section stacks under the Reset button, each row's top taken from the previous bottom() +
    // 1 plus a gap.
    int top = m_restartButton->geometry().bottom() + 1 + 40;
    m_rescueTitle = rowLabel(this, qtTrId("STRING_RESCUE_MODE"), QStringLiteral("000000"), 18, 4);
    fitLabel(m_rescueTitle);
    m_rescueTitle->move(36, top);
    m_rescueTip = rowLabel(this, qtTrId("STRING_MANUAL_UPDATE_TIP"), QStringLiteral("000000"));
    fitLabel(m_rescueTip, 538);
    m_rescueTip->move(36, m_rescueTitle->geometry().bottom() + 1 + 12);
    top = m_rescueTip->geometry().bottom() + 1 + 16;
    m_chooseFileButton = accentButton(this, qtTrId("STRING_CHOOSE_FILE"));
    m_chooseFileButton->setGeometry(36, top, pillWidth(m_chooseFileButton, 88), 24);
    connect(m_chooseFileButton, &QOVAButton::clicked, this, [this] { openFileSelector(); });
    m_fileNameLabel = rowLabel(this, QString());
    m_fileNameLabel->setGeometry(m_chooseFileButton->geometry().right() + 1 + 12, top, 300, 24);
    m_updateButton = accentButton(this, qtTrId("STRING_APPLY"));
    m_updateButton->setGeometry(36, top + 24 + 16, pillWidth(m_updateButton, 88), 24);
    // Stays disabled until layoutCheckSuccessed enables it after a file passes the check.
    m_updateButton->setDisabled(true);
    connect(m_updateButton, &QOVAButton::clicked, this, [this] { clickUpdateButton(); });
    m_checkFailedLabel = rowLabel(this, qtTrId("STRING_MANUAL_UPDATE_FILE_CHECK_FAILED"), QStringLiteral("d11b23"));
    fitLabel(m_checkFailedLabel, 538);
    m_checkFailedLabel->move(36, m_updateButton->geometry().bottom() + 1 + 8);
    m_checkFailedLabel->hide();
}

void QOVAFactoryResetView::openFileSelector()
{
    // The path is stored and shown even when the check fails; layoutCheckFailed then keeps Apply
    // disabled.
    chooseFile(this, [this](const QString &path) {
        m_chosenFilePath = path;
        m_fileNameLabel->setStringValue(QFileInfo(path).fileName());
        if (isStandardVaskoDFUFile(path))
            layoutCheckSuccessed();
        else
            layoutCheckFailed();
    });
}

void QOVAFactoryResetView::layoutCheckFailed()
{
    m_updateButton->setDisabled(true);
    m_checkFailedLabel->show();
}

void QOVAFactoryResetView::layoutCheckSuccessed()
{
    m_updateButton->setDisabled(false);
    m_checkFailedLabel->hide();
}

void QOVAFactoryResetView::clickUpdateButton()
{
    // Nothing runs without a checked file, and m_opener may be unset.
    if (m_updateButton->disabled() || m_chosenFilePath.isEmpty())
        return;
    QOVA_LOG(INFO, UI, "Rescue update from %s", qUtf8Printable(m_chosenFilePath));
    if (m_opener)
        m_opener(m_chosenFilePath);
}

bool QOVAFactoryResetView::isStandardVaskoDFUFile(const QString &path)
{
    dfu_file file;
    file.name = QFile::encodeName(path).toStdString();
    // A file that cannot be mapped fails without reaching dfu_unmap_file.
    if (dfu_map_file(&file) != DFU_FILE_MAPPED)
        return false;
    // total > 96 keeps the trailer inside the image, with at least one body byte; the digest is
    // computed only when every header test holds.
    bool ok = dfu_parse_suffix(&file) == DFU_SUFFIX_VALID && file.idVendor == DFU_SUFFIX_VENDOR_ID
              && file.idProduct == kVaskoUpdateProductId && file.size.total > kDigestTrailer;
    if (ok) {
        const auto *bytes = reinterpret_cast<const char *>(file.firmware);
        // For a 1000-byte image the body is bytes 0..903 and the trailer bytes 904..999.
        const qsizetype body = qsizetype(file.size.total - kDigestTrailer);
        // fromRawData does not copy, so the trailer must be read before the file is unmapped
        // below.
        const QByteArray trailer = QByteArray::fromRawData(bytes + body, kDigestTrailer);
        // The trailer holds the version text and the digest as 32 hex digits.
        static const QRegularExpression digestPattern(QStringLiteral("(?<![0-9A-Fa-f])[0-9A-Fa-f]{32}(?![0-9A-Fa-f])"));
        const QRegularExpressionMatch match = digestPattern.match(QString::fromLatin1(trailer));
        const QByteArray digest =
            QCryptographicHash::hash(QByteArrayView(bytes, body), QCryptographicHash::Md5).toHex();
        // toHex gives lowercase, so the found digits are lowercased and either case in the file
        // passes.
        ok = match.hasMatch() && match.captured(0).toLatin1().toLower() == digest;
    }
    dfu_unmap_file(&file);
    return ok;
}
