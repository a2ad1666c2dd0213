#include "QOVAFirmwareUpgradeCell.h"

#include "QOVAAccessibility.h"
#include "QOVABoundedText.h"
#include "QOVAButton.h"
#include "QOVAColor.h"
#include "QOVADate.h"
#include "QOVAFirmwareStatusView.h"
#include "QOVAFocus.h"
#include "QOVAFont.h"
#include "QOVAImageView.h"
#include "QOVALabel.h"
#include "QOVAOpenPanel.h"
#include "QOVAPageFocus.h"
#include "QOVAUpgradeFailedTipView.h"
#include "QOVAUpgradeManager.h"
#include "log/log.h"

#include <QFontMetrics>
#include <QHash>
#include <QPainter>
#include <QPointer>
#include <QProgressBar>
#include <QSvgRenderer>

#include <algorithm>
#include <cmath>

namespace {

constexpr int kPictureSide = 76;
constexpr int kPictureRight = 48 + kPictureSide;

// A device's picture as a row shows it, read and drawn once for every row
// of the page (a page of twenty cameras of one model reads its picture
// once). Empty for a name without an image.
QPixmap devicePicture(const QString &name, qreal pixelRatio)
{
    static QHash<QString, QPixmap> pictures;  // by name and pixel ratio; the main thread's
    const QString key = name + QLatin1Char('@') + QString::number(pixelRatio);
    if (const auto found = pictures.constFind(key); found != pictures.constEnd())
        return *found;
    QPixmap picture;
    const QString path = QOVAImageView::imagePath(name);
    if (path.endsWith(QLatin1String(".svg"), Qt::CaseInsensitive)) {
        QSvgRenderer renderer(path);
        if (renderer.isValid()) {
            const QSize side = QSize(kPictureSide, kPictureSide) * pixelRatio;
            const QSize size = renderer.defaultSize().isEmpty()
                                   ? side
                                   : renderer.defaultSize().scaled(side, Qt::KeepAspectRatio);
            QImage image(size, QImage::Format_ARGB32_Premultiplied);
            image.fill(Qt::transparent);
            QPainter painter(&image);
            renderer.render(&painter);
            painter.end();
            picture = QPixmap::fromImage(image);
            picture.setDevicePixelRatio(pixelRatio);
        }
    } else if (!path.isEmpty()) {
        picture.load(path);
    }
    pictures.insert(key, picture);
    return picture;
}
constexpr int kTextLeft = kPictureRight + 28;
constexpr int kBarLeft = 424;
constexpr int kBarTop = 46;
// The versions have a column of their own, so that "Update from local
// file" stands at one place on every row; a longer version text ends in an
// ellipsis (the tool tip shows more of it).
constexpr int kVersionWidth = 136;
constexpr int kLocalUpdateLeft = kTextLeft + kVersionWidth + 28;
// A tool tip shows at most this many characters on a line, so that it
// stays on the screen.
constexpr qsizetype kToolTipLineCharacters = 64;

// The tool tip of a text the device or the server gave: each line bounded
// (boundedShownText) and broken into short lines.
QString boundedToolTip(const QString &text)
{
    if (text.isEmpty())
        return {};
    QStringList lines;
    for (const QString &line : text.split(QLatin1Char('\n'))) {
        const QString bounded = boundedShownText(line);
        qsizetype from = 0;
        do {
            qsizetype length = std::min(kToolTipLineCharacters, bounded.size() - from);
            // A surrogate pair is not split.
            if (from + length < bounded.size() && length > 1 && bounded.at(from + length - 1).isHighSurrogate())
                --length;
            lines << bounded.mid(from, length);
            from += length;
        } while (from < bounded.size());
    }
    return QOVALabel::toolTipForText(lines.join(QLatin1Char('\n')));
}

QString currentVersionText(const QOVAFirmwareModel &row)
{
    return QStringLiteral("%1 : %2").arg(qtTrId("STRING_CURRENT_VERSION"), row.version);
}

QString newVersionText(const QOVAFirmwareModel &row)
{
    return QStringLiteral("%1 : %2").arg(qtTrId("STRING_NEW_VERSION"), row.targetVersion);
}

QString twoVersionText(const QOVAFirmwareModel &row)
{
    return QStringLiteral("%1 : %2 \n%3 : %4")
        .arg(qtTrId("STRING_CURRENT_VERSION"), row.version, qtTrId("STRING_NEW_VERSION"), row.targetVersion);
}

// The row's check or install date; a row without one gets today and keeps it.
QString dateText(QOVAFirmwareModel &row)
{
    if (!row.updateDate.isValid())
        row.updateDate = QDateTime::currentDateTime();
    return customizeToString(row.updateDate);
}

void styleOutlined(QOVAButton *button, const QString &title)
{
    button->setQovaButtonType(1);
    button->setTextFont(fontWithSFProDisplay(12, QOVAFontRegular));
    button->setTextColor(colorWithString(QStringLiteral("0277bd"), 1.0));
    button->setTextString(title);
}

} // namespace

QOVAFirmwareUpgradeCell::QOVAFirmwareUpgradeCell(QWidget *parent)
    : QWidget(parent)
{
    setAutoFillBackground(true);
    QOVAAccessibility::setListRow(this);
    QPalette p = palette();
    p.setColor(QPalette::Window, Qt::white);
    setPalette(p);

    m_deviceImageView = new QOVAImageView(this);

    m_deviceNameLabel = new QOVALabel(this);
    m_deviceNameLabel->setFont(fontWithSFProDisplay(18, QOVAFontBoldItalic));
    m_deviceNameLabel->setTextColor(Qt::black);
    m_deviceNameLabel->setMaximumNumberOfLines(1);
    m_deviceNameLabel->setLineBreakMode(QOVALabel::ByTruncatingTail);

    m_versionLabel = new QOVALabel(this);
    m_versionLabel->setFont(fontWithSFProDisplay(12, QOVAFontRegular));
    m_versionLabel->setTextColor(colorWithString(QStringLiteral("6e6e6e"), 1.0));
    // Each version on its line, cut with an ellipsis where it is too wide,
    // as the status pages show a device's values.
    m_versionLabel->setLineBreakMode(QOVALabel::ByTruncatingTail);

    m_localUpdateButton = new QOVAButton(this);
    styleOutlined(m_localUpdateButton, qtTrId("STRING_LOCAL_UPDATE"));
    connect(m_localUpdateButton, &QOVAButton::clicked, this, [this] { clickLocalUpdateButton(); });

    m_updateButton = new QOVAButton(this);
    styleOutlined(m_updateButton, qtTrId("STRING_UPDATE"));
    connect(m_updateButton, &QOVAButton::clicked, this, [this] { clickUpdateButton(); });

    m_progress = new QProgressBar(this);
    // Whole percents: each step is a value change a screen reader is sent,
    // and two rows updating at once must not flood it.
    m_progress->setRange(0, 100);
    m_progress->setValue(0);
    m_progress->setTextVisible(false);
    m_progress->setStyleSheet(QStringLiteral(
        "QProgressBar { border: none; background: #e0e0e0; border-radius: 2px; }"
        "QProgressBar::chunk { background: #0277bd; border-radius: 2px; }"));

    m_cancelButton = new QOVAButton(this);
    m_cancelButton->setTextString(qtTrId("STRING_CANCEL"));
    m_cancelButton->setTextFont(fontWithSFProDisplay(12, QOVAFontRegular));
    m_cancelButton->setTextColor(colorWithString(QStringLiteral("0277bd"), 1.0));
    m_cancelButton->setTextAlignment(0);
    m_cancelButton->setHidden(true);
    connect(m_cancelButton, &QOVAButton::clicked, this, [this] { clickCancelDownloadButton(); });

    m_remainingSizeLabel = new QOVALabel(this);
    m_remainingSizeLabel->setFont(fontWithSFProDisplay(10, QOVAFontRegular));
    m_remainingSizeLabel->setTextColor(colorWithString(QStringLiteral("6e6e6e"), 1.0));

    m_statusView = new QOVAFirmwareStatusView(this);
    m_failedView = new QOVAUpgradeFailedTipView(this);
    m_failedView->setHidden(true);

    resize(820, 110);
    layoutViews();
}

QString QOVAFirmwareUpgradeCell::downloadText(double progress, double totalSize)
{
    // Nothing until the server has said how large the file is: no
    // "Total 0.00 MB" on the way.
    if (!(totalSize > 0))
        return QString();
    return QStringLiteral("%1 %2 MB, %3 %4 MB")
        .arg(qtTrId("STRING_DOWNLOAD"))
        .arg(progress * totalSize / 1024 / 1024, 0, 'f', 2)
        .arg(qtTrId("STRING_TOTAL"))
        .arg(totalSize / 1024 / 1024, 0, 'f', 2);
}

bool QOVAFirmwareUpgradeCell::installingOnRemote(const QOVAFirmwareModel &row)
{
    // Its whole file taken by the video bar, or found installing as the
    // page came.
    return row.type == 3 && row.upgradeState == 6 && (row.progress >= 1.0 || (row.progress == 0 && row.isRemoteUpdating));
}

void QOVAFirmwareUpgradeCell::setProgressValue(double value)
{
    m_progress->setValue(int(std::lround(std::clamp(value, 0.0, 1.0) * 100)));
}

QString QOVAFirmwareUpgradeCell::shownName(const QOVAFirmwareModel &row)
{
    // A video bar or network camera by the name the user gave it, also in
    // DFU mode (the one it had before); a small camera reads none of its own.
    const bool named = row.type == 2 || row.type == 4 || row.type == 3;
    return named && !row.deviceName.isEmpty() ? row.deviceName : row.productName;
}

void QOVAFirmwareUpgradeCell::updateWithModel(const QOVAFirmwareModelRef &model)
{
    if (!model)
        return;
    QOVAFirmwareModel &row = *model;
    m_updateModel = model;
    if (row.deviceImage != m_shownImage) {
        m_shownImage = row.deviceImage;
        m_deviceImageView->setImage(devicePicture(row.deviceImage, devicePixelRatioF()));
    }

    const bool typeBarOrCamera = row.type == 2 || row.type == 4;
    const bool runMode = (typeBarOrCamera && !row.isDFU()) || row.type == 3;
    // Each change of the lock reads its picture: only a change sets it.
    if (runMode != m_lockShown) {
        m_lockShown = runMode;
        m_updateButton->setImage(runMode ? QStringLiteral("upgrade_lock") : QString());
    }
    m_deviceNameLabel->setStringValue(row.namedWithSerial(shownName(row)));
    // Busy (no share) while the video bar installs on the remote control.
    const bool busy = installingOnRemote(row);
    if ((m_progress->maximum() == 0) != busy)
        m_progress->setRange(0, busy ? 0 : 100);
    setProgressValue(row.progress);
    m_updateButton->hiddenImage(true);

    auto show = [](QWidget *w, bool shown) { w->setHidden(!shown); };
    m_failedView->setToolTip(QString());
    switch (row.upgradeState) {
    case 0:
    case 7:
        show(m_remainingSizeLabel, false);
        show(m_progress, false);
        show(m_updateButton, false);
        show(m_localUpdateButton, true);
        show(m_cancelButton, false);
        show(m_statusView, true);
        m_statusView->setViewStatus(row.upgradeState == 0 ? 0 : 1, dateText(row));
        show(m_failedView, false);
        m_versionLabel->setStringValue(currentVersionText(row));
        break;
    case 1:
    case 2:
        show(m_remainingSizeLabel, false);
        show(m_progress, false);
        show(m_updateButton, true);
        m_updateButton->setDisabled(false);
        m_updateButton->setTextString(qtTrId("STRING_UPDATE"));
        if (row.upgradeState == 1)
            m_updateButton->hiddenImage(false);
        show(m_localUpdateButton, true);
        show(m_cancelButton, false);
        show(m_statusView, false);
        show(m_failedView, false);
        if (row.upgradeState == 1)
            m_versionLabel->setStringValue(typeBarOrCamera && row.isDFU() ? newVersionText(row) : twoVersionText(row));
        else
            m_versionLabel->setStringValue(typeBarOrCamera ? newVersionText(row) : twoVersionText(row));
        break;
    case 3: {
        // Nothing is known about a newer version: neither the up-to-date
        // mark nor Update. While a check runs the button says so; once one
        // failed, the reason and a way to ask again.
        show(m_remainingSizeLabel, false);
        show(m_progress, false);
        show(m_updateButton, true);
        m_updateButton->setDisabled(row.checking);
        m_updateButton->setTextString(qtTrId(row.checking ? "STRING_CHECKING" : "STRING_CHECK_AGAIN"));
        show(m_localUpdateButton, true);
        show(m_cancelButton, false);
        show(m_statusView, false);
        // The reason of the last failure goes while a new check runs.
        const bool failed = !row.checking;
        show(m_failedView, failed);
        if (failed) {
            m_failedView->showFailedString(row.failureText.isEmpty() ? qtTrId("STRING_CHECK_FAILED") : row.failureText);
            m_failedView->setToolTip(boundedToolTip(row.failureDetail));
        }
        m_versionLabel->setStringValue(currentVersionText(row));
        break;
    }
    case 4:
        show(m_remainingSizeLabel, true);
        m_remainingSizeLabel->setStringValue(downloadText(row.progress, row.totalSize));
        show(m_progress, true);
        show(m_updateButton, true);
        m_updateButton->setDisabled(true);
        m_updateButton->setTextString(qtTrId("STRING_DOWNLOADING"));
        show(m_localUpdateButton, false);
        show(m_cancelButton, true);
        show(m_statusView, false);
        show(m_failedView, false);
        m_versionLabel->setStringValue(typeBarOrCamera && row.isDFU() ? newVersionText(row) : twoVersionText(row));
        break;
    case 6: {
        const bool onRemote = installingOnRemote(row);
        // An installation shows at most 99 % until its result is in.
        if (row.progress == 1.0 && !onRemote)
            row.progress = 0.99;
        setProgressValue(row.progress);
        show(m_remainingSizeLabel, true);
        m_remainingSizeLabel->setStringValue(QStringLiteral("%1%").arg(qint64(row.progress * 100)));
        show(m_progress, true);
        show(m_updateButton, true);
        m_updateButton->setDisabled(true);
        m_updateButton->setTextString(qtTrId("STRING_INSTALLING"));
        show(m_localUpdateButton, false);
        show(m_cancelButton, false);
        show(m_statusView, false);
        show(m_failedView, false);
        // A local file's version is not known before the device reports it.
        if (row.localUpdate)
            m_versionLabel->setStringValue(currentVersionText(row));
        else
            m_versionLabel->setStringValue(typeBarOrCamera ? newVersionText(row) : twoVersionText(row));
        // A device that has left the bus (restarting, or unplugged) shows
        // no progress: nothing is known of it until it is back. Nor one not
        // yet in update mode: it has taken nothing, and the row says that
        // it waits for it.
        const bool gone = row.leftDuringFlash;
        if (gone || row.waitingForUpdateMode) {
            show(m_remainingSizeLabel, false);
            show(m_progress, false);
        }
        if (row.waitingForUpdateMode)
            m_updateButton->setTextString(qtTrId("STRING_WAITING_FOR_UPDATE_MODE"));
        // The video bar installs the remote control's firmware: busy, with
        // no share of it known.
        if (onRemote) {
            show(m_remainingSizeLabel, false);
            m_updateButton->setTextString(qtTrId("STRING_INSTALLING_ON_REMOTE"));
        }
        break;
    }
    case 8:
        show(m_remainingSizeLabel, false);
        show(m_progress, false);
        m_progress->setValue(0);
        show(m_updateButton, true);
        // Disabled while the server is asked again before a new download.
        m_updateButton->setDisabled(row.checking);
        m_updateButton->setTextString(qtTrId("STRING_UPDATE"));
        if (row.type == 3 || (row.type == 2 && !row.isDFU()))
            m_updateButton->hiddenImage(false);
        show(m_localUpdateButton, true);
        show(m_cancelButton, false);
        show(m_statusView, false);
        show(m_failedView, true);
        m_failedView->showFailedString(failureWords(row));
        if (!row.failureText.isEmpty())
            m_failedView->setToolTip(boundedToolTip(row.failureDetail));
        m_versionLabel->setStringValue(row.type == 2 && row.isDFU() ? newVersionText(row) : twoVersionText(row));
        break;
    default:
        break;
    }

    if (row.type == 3) {
        m_localUpdateButton->setHidden(true);
        const QOVAFirmwareModelRef bar = row.relativeDeviceModel;
        // Asking the server needs neither the video bar nor the remote. A
        // bar in DFU mode (back from its own flash, not yet in run mode)
        // cannot hand its remote control a file: Update would do nothing.
        if (row.upgradeState != 3
            && ((bar && (bar->upgradeState == 6 || bar->upgradeState == 4 || bar->isDFU())) || !row.active))
            m_updateButton->setDisabled(true);
        if (!row.active && row.upgradeState == 1) {
            m_failedView->showFailedString(qtTrId("STRING_PRESS_TO_WAKEUP_REMOTE"));
            m_failedView->setHidden(false);
        }
    }
    if (row.type == 2 && row.upgradeState != 3) {
        const QOVAFirmwareModelRef remote = row.remoteControl.lock();
        if (remote && (remote->upgradeState == 6 || remote->upgradeState == 4))
            m_updateButton->setDisabled(true);
    }
    // Texts of the device and the server show bounded in their tool tips.
    m_deviceNameLabel->setToolTip(deviceToolTip(m_deviceNameLabel->stringValue(), row.serialNumber));
    m_versionLabel->setToolTip(boundedToolTip(m_versionLabel->stringValue()));
    describeForReaders();
    layoutViews();
    keepFocusInTheRow(row.upgradeState == 4 || row.upgradeState == 6);
}

QString QOVAFirmwareUpgradeCell::failureWords(const QOVAFirmwareModel &row)
{
    if (!row.failureText.isEmpty())
        return row.failureText;
    if (row.updateError && row.updateError->hasOwnWords())
        return row.updateError->localizedDescription();
    const QOVAFailure failure =
        row.updateFailure.value_or(row.updateError ? row.updateError->failure() : QOVAFailure());
    // The camera's own tip stands for an update that surely did not take.
    if (row.type == 4 && !QOVAUpgradeManager::mayHaveInstalled(failure))
        return qtTrId("STRING_VASKO_DFU_TIP");
    // A remote control's version is read again by the page after an upgrade
    // whose end is not known (readRemoteVersionAgain): said while that read
    // goes, and when none of it could be read.
    if (row.type == 3 && QOVAUpgradeManager::mayHaveInstalled(failure)) {
        if (row.remoteVersionReadAgain.isRunning())
            return qtTrId("STRING_REMOTE_UPDATE_NOT_KNOWN");
        if (row.remoteVersionNotRead)
            return qtTrId("STRING_REMOTE_VERSION_NOT_READ");
    }
    return QOVAUpgradeManager::wordsOf(failure);
}

// A download or an installation holds Update for minutes. A focus the row
// had stays with it, where the user left it: on the row's Cancel while
// there is one, else on the row itself, which takes Tab while it updates
// (named by its device, its state as its description, ringed). It never
// goes on to another row's control, and never rests on a hidden one. Once
// the update ends, a focus still on the row comes back to its control.
void QOVAFirmwareUpgradeCell::keepFocusInTheRow(bool updating)
{
    setFocusPolicy(updating ? Qt::TabFocus : Qt::NoFocus);
    QWidget *focus = window()->focusWidget();
    if (!focus || (focus != this && !isAncestorOf(focus)))
        return;
    if (updating) {
        if (focus != this && QOVAPageFocus::takesFocus(focus))
            return;
        if (QOVAPageFocus::takesFocus(m_cancelButton))
            m_cancelButton->setFocus(Qt::OtherFocusReason);
        else if (focus != this)
            setFocus(Qt::OtherFocusReason);
        return;
    }
    if (focus != this && focus != m_cancelButton && QOVAPageFocus::takesFocus(focus))
        return;
    for (QWidget *control : {static_cast<QWidget *>(m_updateButton), static_cast<QWidget *>(m_localUpdateButton)}) {
        if (QOVAPageFocus::takesFocus(control)) {
            control->setFocus(Qt::OtherFocusReason);
            return;
        }
    }
}

bool QOVAFirmwareUpgradeCell::focusNextPrevChild(bool next)
{
    // A control of the row hidden with the focus (Cancel as the installation
    // starts) leaves it on the row, not on the next row's control.
    if (QWidget *focus = window()->focusWidget(); focus && isAncestorOf(focus) && !focus->isVisible()) {
        setFocus(Qt::OtherFocusReason);
        return true;
    }
    return QWidget::focusNextPrevChild(next);
}

void QOVAFirmwareUpgradeCell::paintEvent(QPaintEvent *event)
{
    QWidget::paintEvent(event);
    if (!QOVAFocus::showsFocus(this))
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QOVAFocus::drawRing(painter, QRectF(rect()).adjusted(1, 1, -1, -1), 4, {palette().color(QPalette::Window)});
}

// A screen reader meets the row at its buttons: each is named with the
// device ("Update Room42") and carries the row's versions and state (as
// "Checking" or why a check failed, never an update's end) as its description; the row
// itself and its progress bar are named by the device, the row described
// so too. An Update that asks for the device's password (its lock) says so
// first.
//
// Only the row's states are told, each once: not its progress (the
// progress bar holds it), nor a text set again unchanged. A row is shown
// anew many times a second while it updates; told each time, the rows of
// an Update All flood a screen reader, which then drops their ends, said
// at the same moments (in a toast, under the device).
void QOVAFirmwareUpgradeCell::describeForReaders()
{
    const QString device = m_deviceNameLabel->stringValue().trimmed();
    QStringList state{m_versionLabel->stringValue().trimmed()};
    if (!m_statusView->isHidden())
        state << m_statusView->statusLabel()->stringValue().trimmed() << m_statusView->timeLabel()->stringValue().trimmed();
    if (!m_failedView->isHidden())
        state << m_failedView->textLabel()->stringValue().trimmed();
    state.removeAll(QString());
    m_stateText = state.join(QStringLiteral(", "));
    // The end of an update (installed, or what became of it) is told once,
    // by the page (sayUpdateEnd); a description that carried it would be
    // said again as the focus meets the row or one of its buttons.
    const bool ended = m_updateModel && (m_updateModel->upgradeState == 7 || m_updateModel->upgradeState == 8);
    const QString description = ended ? m_versionLabel->stringValue().trimmed() : m_stateText;
    QOVAAccessibility::setNameAndDescription(this, device, description);
    const bool locked = m_lockShown.value_or(false) && !m_updateButton->imageView()->isHidden();
    for (QOVAButton *button : {m_updateButton, m_localUpdateButton, m_cancelButton}) {
        const bool asksPassword = button == m_updateButton && locked;
        QOVAAccessibility::setNameAndDescription(
            button, qtTrId("STRING_ACTION_FOR_DEVICE").arg(button->accessibleText(), device),
            asksPassword ? QStringLiteral("%1, %2").arg(qtTrId("STRING_UPDATE_NEEDS_PASSWORD"), description)
                         : description);
    }
    // The progress bar is the device's too.
    QOVAAccessibility::setName(m_progress, device);
    // The failure's reason, which rows of several devices may share.
    const QString failure = m_failedView->textLabel()->stringValue().trimmed();
    QOVAAccessibility::setName(m_failedView->tipButton(), qtTrId("STRING_ACTION_FOR_DEVICE").arg(failure, device));
}

void QOVAFirmwareUpgradeCell::updateProgress(double progress)
{
    setProgressValue(progress);
    if (m_updateModel)
        m_remainingSizeLabel->setStringValue(downloadText(m_updateModel->progress, m_updateModel->totalSize));
}

void QOVAFirmwareUpgradeCell::clickUpdateButton()
{
    if (!m_delegate)
        return;
    // After a failed check the button is "Check again".
    if (m_updateModel && m_updateModel->upgradeState == 3)
        m_delegate->checkAgain(this);
    else
        m_delegate->updateIfNeedPassword(this);
}

void QOVAFirmwareUpgradeCell::clickCancelDownloadButton()
{
    if (m_delegate)
        m_delegate->cancelDownload(this);
}

void QOVAFirmwareUpgradeCell::clickLocalUpdateButton()
{
    QPointer<QOVAFirmwareUpgradeCell> self(this);
    // The file is for the row of the click, of that device: its departure
    // closes the chooser, and a choice made after it (the cell may show
    // another row by then, also a new one of the same device come back)
    // flashes nothing.
    const std::weak_ptr<QOVAFirmwareModel> chosenFor = m_updateModel;
    const QString serial = m_updateModel ? m_updateModel->serialNumber : QString();
    QOVAOpenPanel::beginWithCompletionHandler(
        this, QStringLiteral("DFU files (*.dfu)"), [self, chosenFor](int result, const QStringList &paths) {
            if (result == 1) {
                qInfo("OK");
                if (!self || !self->m_delegate)
                    return;
                const QOVAFirmwareModelRef row = chosenFor.lock();
                if (!row || self->m_updateModel != row) {
                    QOVA_LOG(INFO, UI, "A file was chosen for a row that has gone with its device; nothing is flashed");
                    return;
                }
                for (const QString &path : paths)
                    self->m_delegate->performLocalDFU(self, path);
            } else if (result == 0) {
                qInfo("Cancel");
            } else if (result == -1000) {
                qInfo("Stop");
            }
        },
        serial);
}

void QOVAFirmwareUpgradeCell::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    layoutViews();
}

void QOVAFirmwareUpgradeCell::layoutViews()
{
    const int w = width();
    const int h = height();
    m_deviceImageView->setGeometry(48, 18, 76, 76);
    const int nameHeight = 22;
    m_deviceNameLabel->setGeometry(kTextLeft, 20, 250, nameHeight);
    const int versionTop = 20 + nameHeight + 9;
    const QFontMetrics metrics(m_versionLabel->font());
    const auto lines = m_versionLabel->stringValue().count(QLatin1Char('\n')) + 1;
    m_versionLabel->setGeometry(kTextLeft, versionTop, kVersionWidth, int(lines) * metrics.lineSpacing() + 4);
    const int localWidth = std::max(128, int(std::ceil(m_localUpdateButton->textLength())));
    m_localUpdateButton->setGeometry(kLocalUpdateLeft, versionTop, localWidth, 24);
    const int updateWidth = std::max(128, int(std::ceil(m_updateButton->textLength())));
    const int updateLeft = w - 44 - updateWidth;
    m_updateButton->setGeometry(updateLeft, 38, updateWidth, 24);
    // The bar ends 10 before Update, whose long words (installing on a
    // remote control) narrow it.
    m_progress->setGeometry(kBarLeft, kBarTop, std::clamp(updateLeft - 10 - kBarLeft, 0, 168), 5);
    // The link's word whole, clear of its focus ring at either end.
    m_cancelButton->setGeometry(kBarLeft, kBarTop + 5 + 7, int(std::ceil(m_cancelButton->textLength())), 14);
    m_remainingSizeLabel->setGeometry(kBarLeft, 26, 200, 14);
    m_statusView->setGeometry(w - 24 - 128, (h - 36) / 2, 128, 36);
    // The failure tip ends 10 before Update and never covers the local
    // update button beside the versions: a long version text narrows it.
    int tipLeft = updateLeft - 10 - 212;
    if (!m_localUpdateButton->isHidden())
        tipLeft = std::max(tipLeft, m_localUpdateButton->geometry().right() + 1 + 8);
    m_failedView->setGeometry(tipLeft, 0, std::max(0, updateLeft - 10 - tipLeft), h);
}
