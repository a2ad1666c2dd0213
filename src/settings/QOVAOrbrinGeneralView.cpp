/*
 * Builds the general-settings page for one of two products, chosen by product ID, and moves values
 * between the device's record and the widgets. Widgets are made on first use by their getters, and
 * the layout functions call those getters in a fixed order so that each row is placed under the
 * one above it. relayoutForMode re-places the rows below the mode row whenever the mode changes.
 * showRecord fills the widgets from the record and clears the three change flags, and
 * clickSaveButton merges those flags with the record to build what goes to the delegate.
 */
#include "QOVAOrbrinGeneralView.h"

#include "QOVASettingsStyle.h"

#include "ITSwitch.h"
#include "QOVAButton.h"
#include "QOVAColor.h"
#include "QOVAFont.h"
#include "QOVALabel.h"
#include "QOVAPopUpButton.h"
#include "QOVATextField.h"
#include "log/log.h"

#include <QJsonObject>

#include "setup/QOVANameRuleWindow.h"

#include <QStringDecoder>

using namespace settingsstyle;

namespace {
// Height of each label row. The next row starts at the previous label's bottom() + 1, so changing
// this moves every row beneath.
constexpr int kGeneralRowHeight = 36;
}

QOVAOrbrinGeneralView::QOVAOrbrinGeneralView(const QString &productID, QWidget *parent)
    : QOVADisplayBaseView(parent)
    , m_productID(productID)
{
    detailViewName()->setStringValue(qtTrId("STRING_GENERAL_SETTINGS"));
    // The common rows come first because the product rows read the name editor's and mode label's
    // geometry, and relayoutForMode needs every widget the product uses to exist already.
    layoutCommonRows();
    if (isOrbrin())
        layoutOrbrinRows();
    else if (isVasko())
        layoutVaskoRows();
    // Places the server, vivid and Save rows for whatever the pop-up currently selects.
    relayoutForMode();
    // Nothing the device did not say can be edited or saved.
    holdUntilRead({m_deviceNameEditor, m_ntpModeButton, m_ntpServerTextField, m_cameraVividSwitch, m_saveButton});
}

// ------------------------------------------------------------------ widgets

QOVALabel *QOVAOrbrinGeneralView::deviceNameTitleLabel()
{
    // Made once and parented to the page; later calls return the same label.
    if (!m_deviceNameTitleLabel)
        m_deviceNameTitleLabel = rowLabel(this, qtTrId("STRING_DEVICE_NAME"));
    return m_deviceNameTitleLabel;
}

QOVATextField *QOVAOrbrinGeneralView::deviceNameEditor()
{
    if (!m_deviceNameEditor) {
        m_deviceNameEditor = new QOVATextField(this);
        QPalette palette = m_deviceNameEditor->palette();
        palette.setColor(QPalette::Text, colorWithString(QStringLiteral("616161"), 1.0));
        m_deviceNameEditor->setPalette(palette);
        m_deviceNameEditor->setStringValue(QStringLiteral("Zentaro Halvex"));
        // textEdited fires only for user edits, not for setStringValue, so filling the page from a
        // record does not re-run the Save check.
        connect(m_deviceNameEditor, &QLineEdit::textEdited, this, [this] { controlTextDidChange(); });
        m_deviceNameEditor->show();
    }
    return m_deviceNameEditor;
}

QOVALabel *QOVAOrbrinGeneralView::ntpModeTitleLabel()
{
    if (!m_ntpModeTitleLabel)
        m_ntpModeTitleLabel = rowLabel(this, qtTrId("STRING_NTP_MODE"));
    return m_ntpModeTitleLabel;
}

QOVAPopUpButton *QOVAOrbrinGeneralView::ntpModeButton()
{
    if (!m_ntpModeButton) {
        m_ntpModeButton = new QOVAPopUpButton(this);
        m_ntpModeButton->addItemsWithTitles({qtTrId("STRING_AUTO"), qtTrId("STRING_MANUAL")});
        m_ntpModeButton->setFontWithString(QStringLiteral("2e2e2e"), 1, 13, QOVAFontRegular);
        connect(m_ntpModeButton, &QOVAPopUpButton::chosen, this, [this] {
            // Marks the mode as the user's pick, so clickSaveButton sends the pop-up's mode
            // instead of the record's.
            m_modeChosen = true;
            handlePopBtn();
        });
        m_ntpModeButton->show();
    }
    return m_ntpModeButton;
}

QOVALabel *QOVAOrbrinGeneralView::ntpServerTitleLabel()
{
    if (!m_ntpServerTitleLabel) {
        m_ntpServerTitleLabel = rowLabel(this, qtTrId("STRING_NTP_SERVER"));
        // Stays hidden until relayoutForMode sees a mode other than Auto.
        m_ntpServerTitleLabel->hide();
    }
    return m_ntpServerTitleLabel;
}

QOVATextField *QOVAOrbrinGeneralView::ntpServerTextField()
{
    if (!m_ntpServerTextField) {
        m_ntpServerTextField = new QOVATextField(this);
        connect(m_ntpServerTextField, &QLineEdit::textEdited, this, [this] {
            // Marks the server as typed; clickSaveButton sends the field only after this, and only
            // while Auto is not selected.
            m_serverEdited = true;
            controlTextDidChange();
        });
        m_ntpServerTextField->hide();
    }
    return m_ntpServerTextField;
}

QOVALabel *QOVAOrbrinGeneralView::cameraVividLabel()
{
    if (!m_cameraVividLabel)
        m_cameraVividLabel = rowLabel(this, qtTrId("STRING_CAMERA_VIVID_MODE"));
    return m_cameraVividLabel;
}

ITSwitch *QOVAOrbrinGeneralView::cameraVividSwitch()
{
    if (!m_cameraVividSwitch) {
        m_cameraVividSwitch = rowSwitch(this);
        connect(m_cameraVividSwitch, &ITSwitch::triggered, this, [this] { switchCameraVividMode(); });
    }
    return m_cameraVividSwitch;
}

QOVALabel *QOVAOrbrinGeneralView::cameraVividStatusLabel()
{
    if (!m_cameraVividStatusLabel)
        m_cameraVividStatusLabel = rowLabel(this, qtTrId("STRING_OFF"));
    return m_cameraVividStatusLabel;
}

QOVAButton *QOVAOrbrinGeneralView::nameRuleButton()
{
    if (!m_nameRuleButton) {
        m_nameRuleButton = new QOVAButton(this);
        m_nameRuleButton->setTextString(qtTrId("STRING_NAME_RULE"));
        m_nameRuleButton->setTextColor(colorWithString(QStringLiteral("0277bd"), 1.0));
        m_nameRuleButton->setBackgroundColor(Qt::transparent);
        connect(m_nameRuleButton, &QOVAButton::clicked, this, [this] { checkNameRules(); });
        m_nameRuleButton->show();
    }
    return m_nameRuleButton;
}

QOVAButton *QOVAOrbrinGeneralView::saveButton()
{
    if (!m_saveButton) {
        m_saveButton = accentButton(this, qtTrId("STRING_SAVE"));
        connect(m_saveButton, &QOVAButton::clicked, this, [this] { clickSaveButton(); });
    }
    return m_saveButton;
}

// ------------------------------------------------------------------- layout

void QOVAOrbrinGeneralView::layoutCommonRows()
{
    // Rows start 16 below the page's split line, and each editor is centred vertically on its
    // label's row.
    deviceNameTitleLabel()->setGeometry(36, underSplitLine(this, 16), 150, kGeneralRowHeight);
    centreOn(deviceNameEditor(), m_deviceNameTitleLabel, 203, 198, 24);
    ntpModeTitleLabel()->setGeometry(36, m_deviceNameTitleLabel->geometry().bottom() + 1, 150, kGeneralRowHeight);
    centreOn(ntpModeButton(), m_ntpModeTitleLabel, 200, 205, 24);
    // Only created here; relayoutForMode places them because the server row's visibility depends
    // on the mode.
    ntpServerTitleLabel();
    ntpServerTextField();
}

void QOVAOrbrinGeneralView::layoutOrbrinRows()
{
    // Only created here; relayoutForMode places them because their height on the page depends on
    // whether the server row shows.
    cameraVividLabel();
    cameraVividSwitch();
    cameraVividStatusLabel();
    saveButton();
}

void QOVAOrbrinGeneralView::layoutVaskoRows()
{
    QOVAButton *rule = nameRuleButton();
    // The rule link sits 10 below the name editor and is as wide as its text, rounded up.
    rule->setGeometry(195, m_deviceNameEditor->geometry().bottom() + 1 + 10, qCeil(rule->textLength()), 16);
    // Moves the mode row down to 16 below the rule link, replacing the position layoutCommonRows
    // gave it.
    ntpModeTitleLabel()->setGeometry(36, rule->geometry().bottom() + 1 + 16, 150, kGeneralRowHeight);
    centreOn(ntpModeButton(), m_ntpModeTitleLabel, 200, 205, 24);
    saveButton();
}

void QOVAOrbrinGeneralView::relayoutForMode()
{
    // Anything but Auto counts as manual here, so the server row shows.
    const bool manual = !isAutoSelected();
    m_ntpServerTitleLabel->setGeometry(36, m_ntpModeTitleLabel->geometry().bottom() + 1, 150, kGeneralRowHeight);
    centreOn(m_ntpServerTextField, m_ntpServerTitleLabel, 202, 200, 24);
    // The row under the mode row follows the server row while it shows.
    const QWidget *above = manual ? static_cast<QWidget *>(m_ntpServerTitleLabel) : m_ntpModeTitleLabel;
    // On the video bar, the vivid row goes under the row above it, its status text 8 right of the
    // switch, and Save 24 below.
    if (isOrbrin()) {
        m_cameraVividLabel->setGeometry(36, above->geometry().bottom() + 1, 150, kGeneralRowHeight);
        centreOn(m_cameraVividSwitch, m_cameraVividLabel, 200, 38, 18);
        centreLabelOn(m_cameraVividStatusLabel, m_cameraVividLabel, m_cameraVividSwitch->geometry().right() + 1 + 8);
        m_saveButton->setGeometry(36, m_cameraVividLabel->geometry().bottom() + 1 + 24, 88, 24);
    } else if (isVasko()) {
        m_saveButton->setGeometry(36, above->geometry().bottom() + 1 + 24, 88, 24);
    }
    // Visibility is set after the geometry, so the server row appears already in place.
    m_ntpServerTitleLabel->setVisible(manual);
    m_ntpServerTextField->setVisible(manual);
}

// ----------------------------------------------------------------- behaviour

bool QOVAOrbrinGeneralView::isAutoSelected() const
{
    // Compares the translated title, so the check follows the current language's strings.
    return m_ntpModeButton->titleOfSelectedItem() == qtTrId("STRING_AUTO");
}

void QOVAOrbrinGeneralView::handleDisplayViewEvent()
{
    // Only requests the values. Without a delegate the page stays as it is.
    if (QOVAGeneraDelegate *d = m_delegate.get())
        d->getGeneralInformation();
}

void QOVAOrbrinGeneralView::checkButtonStatus()
{
    const QString title = m_ntpModeButton->titleOfSelectedItem();
    QOVA_LOG(INFO, UI, "The ntpModeButton selected title is %s", qUtf8Printable(title));
    // A product ID matching neither product leaves the page without a Save button.
    if (!m_saveButton)
        return;
    // For example, Manual with name "Cam" and an empty server keeps Save disabled, while Auto with
    // the same name enables it.
    const bool hasName = !m_deviceNameEditor->stringValue().isEmpty();
    // A mode the pop-up does not list (none selected) stays the device's:
    // the name alone decides, as in Auto.
    if (title == qtTrId("STRING_MANUAL"))
        allow(m_saveButton, hasName && !m_ntpServerTextField->stringValue().isEmpty());
    else
        allow(m_saveButton, hasName);
}

void QOVAOrbrinGeneralView::generalInformationUnavailable()
{
    readFailed();
}

void QOVAOrbrinGeneralView::controlTextDidChange()
{
    checkButtonStatus();
}

void QOVAOrbrinGeneralView::clickSaveButton()
{
    QOVAGeneraDelegate *d = m_delegate.get();
    // The unchanged fields come from the read record, so nothing is sent before one exists.
    if (!d || !isDeviceValuesRead())
        return;
    // The record the read gave, with what the user changed: the mode only
    // when chosen, the server only when typed, the vivid mode only when
    // flipped; the rest is sent back as the device reported it.
    const QJsonObject fields = record();
    // With the pop-up untouched, the record's text goes back verbatim. A record saying "MANUAL" is
    // sent as "MANUAL", and an unknown mode is kept.
    const QString mode = m_modeChosen ? (isAutoSelected() ? QStringLiteral("auto") : QStringLiteral("manual"))
                                      : fields.value(QStringLiteral("ntp_mode")).toString();
    // A server typed before switching back to Auto is dropped, and the record's server is sent
    // instead.
    const QString server = (m_serverEdited && !isAutoSelected()) ? m_ntpServerTextField->stringValue()
                                                                 : fields.value(QStringLiteral("ntp_server")).toString();
    const QString country = fields.value(QStringLiteral("country_region")).toString();
    if (isOrbrin()) {
        // The record holds vivid mode as the string "true" or "false", as updateGeneralInformation
        // stores it.
        const bool vivid = m_vividFlipped ? m_cameraVividSwitch->checked()
                                          : fields.value(QStringLiteral("camera_vivid_mode")).toString()
                                                == QLatin1String("true");
        d->setGeneralInformationwitDeviceName(m_deviceNameEditor->stringValue(), country, mode, server, vivid);
    } else if (isVasko()) {
        // The network camera has no vivid row, so the overload without it is used.
        d->setGeneralInformationwitDeviceName(m_deviceNameEditor->stringValue(), country, mode, server);
    }
}

void QOVAOrbrinGeneralView::handlePopBtn()
{
    qInfo("%s", qUtf8Printable(m_ntpModeButton->titleOfSelectedItem()));
    // Re-places the rows before re-checking Save, because switching to Manual adds the server
    // requirement.
    relayoutForMode();
    checkButtonStatus();
}

void QOVAOrbrinGeneralView::switchCameraVividMode()
{
    QOVA_LOG(INFO, UI, "switchCameraVividMode!");
    m_vividFlipped = true;
    m_cameraVividStatusLabel->setStringValue(onOff(m_cameraVividSwitch->checked()));
    // Re-centred because the status text changes width between on and off.
    centreLabelOn(m_cameraVividStatusLabel, m_cameraVividLabel, m_cameraVividSwitch->geometry().right() + 1 + 8);
    checkButtonStatus();
}

void QOVAOrbrinGeneralView::checkNameRules()
{
    // Each press makes a new window; the previous one goes.
    if (m_nameRuleWindow)
        m_nameRuleWindow->deleteLater();
    // Made without a parent, so it is its own top-level window. The QPointer becomes null if the
    // window is deleted elsewhere.
    auto *window = new QOVANameRuleWindow(420, 210);
    m_nameRuleWindow = window;
    window->show();
}

std::optional<QString> QOVAOrbrinGeneralView::percentDecoded(const QString &text)
{
    // Works on UTF-8 bytes, so escapes can form multi-byte characters and unescaped non-ASCII text
    // passes through byte for byte.
    const QByteArray in = text.toUtf8();
    QByteArray out;
    out.reserve(in.size());
    auto hex = [](char c) -> int {
        if (c >= '0' && c <= '9')
            return c - '0';
        if (c >= 'a' && c <= 'f')
            return c - 'a' + 10;
        if (c >= 'A' && c <= 'F')
            return c - 'A' + 10;
        return -1;
    };
    for (qsizetype i = 0; i < in.size(); ++i) {
        if (in[i] != '%') {
            out.append(in[i]);
            continue;
        }
        // An escape needs two more bytes. For "ab%2", i=2 gives i+2=4 >= size 4, so it fails
        // rather than reading past the end.
        if (i + 2 >= in.size())
            return std::nullopt;
        const int hi = hex(in[i + 1]);
        const int lo = hex(in[i + 2]);
        if (hi < 0 || lo < 0)
            return std::nullopt;
        // For "%2E", hi 2 and lo 14 give 46, a '.'. The skip by 2 steps over both digits.
        out.append(char(hi * 16 + lo));
        i += 2;
    }
    // The bytes are decoded only once complete, so an escape giving invalid UTF-8, such as a lone
    // "%FF", makes the whole text yield nullopt.
    QStringDecoder decoder(QStringDecoder::Utf8);
    QString decoded = decoder.decode(out);
    if (decoder.hasError())
        return std::nullopt;
    return decoded;
}

void QOVAOrbrinGeneralView::updateGeneralInformation(const QString &countryRegion, const QString &deviceName,
                                                     const QString &ntpMode, const QString &ntpServer,
                                                     bool cameraVividMode)
{
    // Same field names as the read record, so showRecord and clickSaveButton handle both paths
    // alike. Vivid mode is stored as a string.
    QJsonObject fields{{QStringLiteral("country_region"), countryRegion},
                       {QStringLiteral("device_name"), deviceName},
                       {QStringLiteral("ntp_mode"), ntpMode},
                       {QStringLiteral("ntp_server"), ntpServer}};
    if (isOrbrin())
        fields.insert(QStringLiteral("camera_vivid_mode"), cameraVividMode ? "true" : "false");
    confirmRecord(fields);
}

void QOVAOrbrinGeneralView::generalInformationRead(const QJsonObject &fields)
{
    confirmRecord(fields);
}

void QOVAOrbrinGeneralView::showUnread(int)
{
    // Edits made before the failed read no longer count.
    m_modeChosen = m_serverEdited = m_vividFlipped = false;
    m_deviceNameEditor->setStringValue(QString());
    m_ntpServerTextField->setStringValue(QString());
    // The rows stay laid out as they were; the pop-up names no mode.
    m_ntpModeButton->setCurrentIndex(-1);
    if (m_cameraVividSwitch) {
        // The vivid switch exists only on the video bar, so it is guarded.
        m_cameraVividSwitch->showNoValue();
        m_cameraVividStatusLabel->setStringValue(QString());
    }
    if (m_saveButton)
        allow(m_saveButton, false);
}

void QOVAOrbrinGeneralView::showRecord(int)
{
    const QJsonObject fields = record();
    // With the flags cleared, a Save sends the record's mode, server and vivid mode until the user
    // changes them.
    m_modeChosen = m_serverEdited = m_vividFlipped = false;
    // Kept only for the getter; the page never edits it.
    m_countryRegion = fields.value(QStringLiteral("country_region")).toString();
    m_deviceNameEditor->setStringValue(fields.value(QStringLiteral("device_name")).toString());
    // The server is shown whatever the mode, so that choosing Manual
    // starts from the device's own.
    const std::optional<QString> server = percentDecoded(fields.value(QStringLiteral("ntp_server")).toString());
    // An undecodable server shows an empty field, but Save still sends the record's raw value
    // unless the user types one.
    m_ntpServerTextField->setStringValue(server.value_or(QString()));
    const QString ntpMode = fields.value(QStringLiteral("ntp_mode")).toString();
    // Normalises the case, so "MANUAL" becomes "Manual" and "auto" becomes "Auto". An empty mode
    // takes the Auto branch.
    const QString mode = ntpMode.isEmpty() ? ntpMode : ntpMode.left(1).toUpper() + ntpMode.mid(1).toLower();
    if (mode.isEmpty() || mode == QLatin1String("Auto")) {
        m_ntpModeButton->selectItemWithTitle(qtTrId("STRING_AUTO"));
    } else if (mode == QLatin1String("Manual")) {
        m_ntpModeButton->selectItemWithTitle(qtTrId("STRING_MANUAL"));
    } else {
        QOVA_LOG(ERROR, UI, "NTP Server Mode %s is unknown, this is Orbrin BUG!", qUtf8Printable(mode));
        // Not one the pop-up lists: it shows none, and a Save keeps it.
        m_ntpModeButton->setCurrentIndex(-1);
    }
    if (isOrbrin()) {
        const bool vivid = fields.value(QStringLiteral("camera_vivid_mode")).toString() == QLatin1String("true");
        m_cameraVividSwitch->setChecked(vivid);
        m_cameraVividStatusLabel->setStringValue(onOff(vivid));
    }
    // Lays out the rows for the chosen mode and runs the Save check. The next line then disables
    // Save, so a freshly shown record can't be saved before an edit.
    handlePopBtn();
    if (m_saveButton)
        allow(m_saveButton, false);
}
