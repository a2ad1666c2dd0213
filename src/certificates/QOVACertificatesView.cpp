/*
 * Drives the certificates page: a server-validation switch, a Create button for signing requests,
 * a table of installed certificates and an Install button, plus the detail, create and install
 * windows these open. Requests go out through the page's delegate, which is held weakly when it is
 * a QObject. Results come back through the update, success, failure and popup methods, which
 * refresh the table, the open window or a notification. Certificate types travel in three forms
 * mapped by one table: the device's value, the text in the Type column and the path used to
 * request details. Signing-request and install results reach a window only through openWindow on
 * the request they belong to.
 */
#include "QOVACertificatesView.h"

#include "ITSwitch.h"
#include "QOVABoundedText.h"
#include "QOVAButton.h"
#include "QOVACertificateFilePanels.h"
#include "QOVAColor.h"
#include "QOVADeviceModel.h"
#include "QOVAFont.h"
#include "QOVALabel.h"
#include "device/QOVARequestFailureText.h"
#include "log/log.h"

#include <QPainter>
#include <QPlainTextEdit>

#include <algorithm>
#include <initializer_list>

namespace qovacert {
namespace {

// One row of the type table: the value the device uses, the text shown in the Type column and the
// path asked for its details.
struct CertificateType {
    const char *deviceValue;
    const char *shownText;
    const char *detailUrl;
};

// The texts are the device's own terms and are not translated.
const CertificateType kCertificateTypes[] = {
    {"provisionClient", "Provisioning,User", "provision_client_detail"},
    {"wifiCaCert", "Wi-Fi, CA", "wifi_server_detail"},
    {"wifiClientCert", "Wi-Fi, User", "wifi_client_detail"},
    {"provisionServerCa", "Provisioning,CA", "provision_server_detail"},
};

} // namespace

// A linear search over the four rows. An unknown device value yields an empty string, which
// reloadTable treats as a type with no details and no button.
QString changeTypeFrom(const QString &deviceType)
{
    for (const CertificateType &type : kCertificateTypes) {
        if (deviceType == QLatin1String(type.deviceValue))
            return QLatin1String(type.shownText);
    }
    return QString();
}

// Matching is exact. For example, "Wi-Fi, CA" gives "wifi_server_detail", but "Wi-Fi,CA" gives an
// empty string.
QString detailUrlForText(const QString &shownText)
{
    for (const CertificateType &type : kCertificateTypes) {
        if (shownText == QLatin1String(type.shownText))
            return QLatin1String(type.detailUrl);
    }
    return QString();
}

// The reverse of changeTypeFrom. A shown text round-trips to the device value that the detail
// window reports on Delete.
QString deviceTypeForText(const QString &shownText)
{
    for (const CertificateType &type : kCertificateTypes) {
        if (shownText == QLatin1String(type.shownText))
            return QLatin1String(type.deviceValue);
    }
    return QString();
}

} // namespace qovacert

namespace {

// Columns of the table, shared by the header and the rows: left edge, width.
constexpr int kIssuedToLeft = 13, kIssuedToWidth = 173;
constexpr int kIssuedByWidth = 130;
constexpr int kExpirationWidth = 143;
constexpr int kTypeGap = 9, kTypeWidth = 71;
// The columns end at 13 + 173 + 130 + 143 + 9 + 71 = 539, which leaves 9 pixels of the 548-wide
// table to the right of the Type column.
constexpr int kTableWidth = 548;
// n rows take 32n + 3(n - 1) pixels, and the header uses the same 32-pixel height.
constexpr int kRowHeight = 32;
constexpr int kRowSpacing = 3;

// A single-line label that cuts a long text at its tail instead of spilling into the next column.
QOVALabel *columnLabel(QWidget *parent, double size, const QColor &colour)
{
    auto *label = new QOVALabel(parent);
    label->setFont(fontWithSFProDisplay(size, QOVAFontRegular));
    label->setTextColor(colour);
    label->setMaximumNumberOfLines(1);
    label->setLineBreakMode(QOVALabel::ByTruncatingTail);
    return label;
}

void placeColumns(QOVALabel *to, QOVALabel *by, QOVALabel *expiration, QOVALabel *type, int centreY)
{
    // Each label is centred on centreY by subtracting half its height with integer division: 13 /
    // 2 = 6 and 15 / 2 = 7. For a 32-high row with centre 16, the first column starts at y 10 and
    // the others at y 9.
    to->setGeometry(kIssuedToLeft, centreY - 13 / 2, kIssuedToWidth, 13);
    const int byLeft = kIssuedToLeft + kIssuedToWidth;
    by->setGeometry(byLeft, centreY - 15 / 2, kIssuedByWidth, 15);
    const int expirationLeft = byLeft + kIssuedByWidth;
    expiration->setGeometry(expirationLeft, centreY - 15 / 2, kExpirationWidth, 15);
    type->setGeometry(expirationLeft + kExpirationWidth + kTypeGap, centreY - 15 / 2, kTypeWidth, 15);
}

// Builds a visible label with its size, weight, colour and text. Geometry is left to the caller.
QOVALabel *pageLabel(QWidget *parent, double size, int fontType, const char *colour, const QString &text)
{
    auto *label = new QOVALabel(parent);
    label->setFont(fontWithSFProDisplay(size, fontType));
    label->setTextColor(colorWithString(QLatin1String(colour), 1.0));
    label->setStringValue(text);
    label->show();
    return label;
}

// The status of a certificate install the device answers with when it needs
// the certificate's password first.
constexpr int kCertificateNeedsPassword = 201;

// What the device said of a refusal in its own words: plain, one line,
// bounded; empty when it said nothing but its bare "Reject".
QString deviceSaid(const QOVAFailure &failure)
{
    // simplified() turns runs of whitespace, newlines included, into single spaces and trims the
    // ends, so the text fits one line.
    QString said = failure.text().simplified();
    if (said == QLatin1String("Reject"))
        return QString();
    // Anything longer than 120 characters keeps its first 119 plus an ellipsis, so the result
    // never exceeds 120.
    if (said.size() > 120)
        said = said.left(119) + QChar(0x2026);
    return said;
}

// A window's lines for an end the device neither took nor refused.
struct NotDoneTexts {
    const char *notAnswered;  // no answer in time: it may have been done
    const char *unclear;      // an answer it could not read, or an error of its own
    const char *notSent;      // nothing reached the device
};

// The line for that end, by what became of the request.
QString notDoneText(const QOVAFailure &failure, const NotDoneTexts &texts)
{
    switch (failure.words()) {
    case QOVAFailure::Words::NoAnswer:
        return qtTrId(texts.notAnswered);
    case QOVAFailure::Words::DeviceError:
    case QOVAFailure::Words::Unreadable:
        return qtTrId(texts.unclear);
    case QOVAFailure::Words::NotSent:
        return qtTrId(texts.notSent);
    case QOVAFailure::Words::HeldBehind:
        // Behind one the device never answered: trying again cannot work
        // until it is plugged in again, and the line says so.
        return earlierChangeUnansweredText(QString());
    case QOVAFailure::Words::Refusal:
    case QOVAFailure::Words::Departure:
    case QOVAFailure::Words::Silent:
        // (A refusal is said in the device's words; a departure or a quit
        // takes the window along: by how far it went, should it be shown.)
        break;
    }
    // Ends that fall through are sorted by the request's end: NotSent picks the not-sent line, and
    // any other end picks the unclear one.
    return qtTrId(failure.end() == QOVAFailure::End::NotSent ? texts.notSent : texts.unclear);
}

} // namespace

// --- row ----------------------------------------------------------------

QOVACaCell::QOVACaCell(QWidget *parent)
    : QWidget(parent)
{
    // Builds one table row: four column labels, a centred no-records line that stays hidden until
    // reLayoutCaCell asks for it, and a transparent button over the first column.
    const QColor text = colorWithString(QStringLiteral("212121"), 0.85);
    m_issuedToLabel = columnLabel(this, 11, colorWithString(QStringLiteral("0277bd"), 1.0));
    m_issuedByLabel = columnLabel(this, 11, text);
    m_expirationLabel = columnLabel(this, 11, text);
    m_typeLabel = columnLabel(this, 11, text);
    m_noneLabel = columnLabel(this, 11, colorWithString(QLatin1String(QOVATextColor::secondary), 1.0));
    m_noneLabel->setAlignment(QOVALabel::AlignCenter);
    m_noneLabel->setStringValue(qtTrId("STRING_NO_RECORDS_FOUND"));
    m_noneLabel->hide();
    // Clear, over the first column: a click on its text asks for the details.
    m_deleteButton = new QOVAButton(this);
    m_deleteButton->setObjectName(QStringLiteral("caCellButton"));
    m_deleteButton->setBackgroundColor(Qt::transparent);
    m_deleteButton->setQovaButtonType(0);
    // A click goes to deleteCertificate below, which asks the cell delegate for this row's details
    // rather than deleting anything.
    connect(m_deleteButton, &QOVAButton::clicked, this, [this] { deleteCertificate(); });
    // Read as what it opens; named by its row (QOVACertificatesView::reloadTable).
    m_deleteButton->setAccessibleDescription(qtTrId("STRING_CERTIFICATE_DETAILS"));
    resize(kTableWidth, kRowHeight);
}

void QOVACaCell::resizeEvent(QResizeEvent *)
{
    // Columns are re-placed around the vertical centre on every resize. The button copies the
    // first column's rectangle, so it covers exactly the issued-to text.
    placeColumns(m_issuedToLabel, m_issuedByLabel, m_expirationLabel, m_typeLabel, height() / 2);
    m_deleteButton->setGeometry(m_issuedToLabel->geometry());
    m_noneLabel->setGeometry(0, height() / 2 - 13 / 2, width(), 13);
}

void QOVACaCell::paintEvent(QPaintEvent *)
{
    // A white fill, so each row stands out against the grey container that shows in the gaps
    // between rows.
    QPainter(this).fillRect(rect(), Qt::white);
}

void QOVACaCell::reLayoutCaCell(bool empty)
{
    // An empty row shows only the no-records line. A filled row hides that line and shows the four
    // columns and the button.
    m_noneLabel->setVisible(empty);
    for (QWidget *w : std::initializer_list<QWidget *>{m_issuedToLabel, m_issuedByLabel, m_expirationLabel,
                                                       m_typeLabel, m_deleteButton})
        w->setVisible(!empty);
}

void QOVACaCell::deleteCertificate()
{
    // The row is identified by its shown type, not by its index. The page maps that type back to a
    // detail path.
    if (m_cellDelegate)
        m_cellDelegate->watchCertificateDetailInformation(m_typeLabel->stringValue());
}

// --- header ----------------------------------------------------------------

QOVACertificateRecordView::QOVACertificateRecordView(QWidget *parent)
    : QWidget(parent)
{
    // The header uses the same placeColumns as the rows, so its titles line up with the cells
    // below.
    resize(kTableWidth, kRowHeight);
    const QColor text = colorWithString(QStringLiteral("212121"), 0.85);
    const char *const keys[] = {"STRING_ISSUED_TO", "STRING_ISSUED_BY", "STRING_EXPIRATION_DATE", "STRING_TYPE"};
    QOVALabel *labels[4];
    for (int i = 0; i < 4; ++i) {
        labels[i] = columnLabel(this, 13, text);
        labels[i]->setStringValue(qtTrId(keys[i]));
    }
    placeColumns(labels[0], labels[1], labels[2], labels[3], kRowHeight / 2);
    // The first title's 13-high box at y 10 becomes 15 high at y 9, matching the other three
    // titles.
    labels[0]->setGeometry(labels[0]->geometry().adjusted(0, -1, 0, 1));
}

void QOVACertificateRecordView::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), colorWithString(QStringLiteral("fbfbfb"), 1.0));
    p.setPen(colorWithString(QStringLiteral("cccccc"), 1.0));
    // The outline rectangle is shrunk by one pixel, so the right and bottom edges fall inside the
    // widget.
    p.drawRect(rect().adjusted(0, 0, -1, -1));
}

// --- page ----------------------------------------------------------------

QOVACertificatesView::QOVACertificatesView(const QString &productID, QWidget *parent)
    : QOVADisplayBaseView(parent)
    , m_productID(productID)
{
    detailViewName()->setStringValue(qtTrId("STRING_CERTIFICATES"));
    setupCertificatesUI();
    // When the product ID is "6e12" and the device version is not "V1.3", setupVaskoCertificatesUI
    // hides the create and install sections and the table, leaving only the validation switch.
    if (m_productID == QLatin1String("6e12")
        && QOVADeviceInfoSingleton::sharedDevice()->currentDeviceVersion() != QLatin1String("V1.3"))
        setupVaskoCertificatesUI();
}

// Only restyles the button, changing its colours and button type. It does not call setEnabled, so
// clicks still arrive in both states.
void QOVACertificatesView::setButtonEnabled(QOVAButton *button, bool enabled)
{
    const QColor blue = colorWithString(QStringLiteral("0277bd"), 1.0);
    if (enabled) {
        button->setBackgroundColor(Qt::white);
        button->setTextColor(blue);
        button->setQovaButtonType(1);
    } else {
        button->setBackgroundColor(colorWithString(QStringLiteral("ececec"), 1.0));
        button->setTextColor(colorWithString(QStringLiteral("d1d1d2"), 1.0));
        button->setQovaButtonType(0);
    }
}

void QOVACertificatesView::setupCertificatesUI()
{
    const int left = 36;
    // Everything is laid out downward from the base view's split line, each item placed from the
    // bottom edge of the one above.
    const int top = splitLine()->geometry().bottom() + 1;

    m_validCertificateLabel = pageLabel(this, 13, QOVAFontRegular, "2e2e2e",
                                        qtTrId("STRING_VALIDATE_CERTIFICATE_FROM_SERVER"));
    m_validCertificateLabel->setMaximumNumberOfLines(1);
    m_validCertificateLabel->setLineBreakMode(QOVALabel::ByTruncatingTail);
    m_validCertificateLabel->setGeometry(left, top + 16, 172, 16);
    const int centre = m_validCertificateLabel->geometry().center().y();

    m_validSwitch = new ITSwitch(this);
    m_validSwitch->setObjectName(QStringLiteral("validSwitch"));
    m_validSwitch->setTintColor(colorWithString(QStringLiteral("0077bd"), 1.0));
    // The switch sits 15 pixels right of the 172-wide label, 38 by 18, centred one pixel below the
    // label's centre.
    m_validSwitch->setGeometry(left + 172 + 15, centre - 9 + 1, 38, 18);
    m_validSwitch->show();
    // The label gives the switch its accessible name.
    QOVAAccessibility::setLabel(m_validSwitch, m_validCertificateLabel);
    connect(m_validSwitch, &ITSwitch::triggered, this, [this] { validCertificate(); });

    m_validReminderLabel = pageLabel(this, 14, QOVAFontRegular, "2e2e2e", qtTrId("STRING_OFF"));
    m_validReminderLabel->setGeometry(m_validSwitch->geometry().right() + 1 + 16, centre - 8 + 1, 80, 16);

    m_createLabel = pageLabel(this, 14, QOVAFontBoldItalic, "212121", qtTrId("STRING_CERTIFICATE_SIGNING_REQUEST"));
    m_createLabel->setGeometry(left, m_validCertificateLabel->geometry().bottom() + 1 + 40, 400, 18);

    m_createButton = new QOVAButton(this);
    m_createButton->setObjectName(QStringLiteral("createButton"));
    m_createButton->setTextString(qtTrId("STRING_CREATE"));
    setButtonEnabled(m_createButton, true);
    m_createButton->setGeometry(left, m_createLabel->geometry().bottom() + 1 + 21, 88, 24);
    m_createButton->show();
    connect(m_createButton, &QOVAButton::clicked, this, [this] { createNewCertificate(); });

    m_installLabel = pageLabel(this, 14, QOVAFontBoldItalic, "212121", qtTrId("STRING_INSTALLED_CERTIFICATES"));
    m_installLabel->setGeometry(left, m_createButton->geometry().bottom() + 1 + 82, 400, 18);

    m_recordView = new QOVACertificateRecordView(this);
    m_recordView->setGeometry(left, m_installLabel->geometry().bottom() + 1 + 8, kTableWidth, kRowHeight);
    m_recordView->show();

    // The container for the rows. Its grey window colour shows through the 3-pixel gaps between
    // white rows.
    m_caTableView = new QWidget(this);
    m_caTableView->setObjectName(QStringLiteral("caTableView"));
    m_caTableView->setAutoFillBackground(true);
    QPalette palette = m_caTableView->palette();
    palette.setColor(QPalette::Window, colorWithString(QStringLiteral("ededed"), 1.0));
    m_caTableView->setPalette(palette);
    m_caTableView->show();

    m_installButton = new QOVAButton(this);
    m_installButton->setObjectName(QStringLiteral("installButton"));
    m_installButton->setTextString(qtTrId("STRING_INSTALL"));
    setButtonEnabled(m_installButton, true);
    m_installButton->show();
    connect(m_installButton, &QOVAButton::clicked, this, [this] { installExistedCertificate(); });

    // Builds the table at once, with no model yet, so it starts as the single no-records row.
    reloadTable();
}

void QOVACertificatesView::setupVaskoCertificatesUI()
{
    for (QWidget *w : std::initializer_list<QWidget *>{m_createLabel, m_createButton, m_installLabel, m_installButton,
                                                       m_recordView, m_caTableView})
        w->hide();
}

void QOVACertificatesView::setCertificatesViewDelegate(QOVACertificatesViewDelegate *delegate)
{
    m_delegate = delegate;
    // Same weak holding as the detail window: a destroyed QObject delegate later reads as none.
    m_delegateObject = dynamic_cast<QObject *>(delegate);
    m_delegateIsObject = m_delegateObject != nullptr;
}

QOVACertificatesViewDelegate *QOVACertificatesView::certificatesViewDelegate() const
{
    if (m_delegateIsObject && !m_delegateObject)
        return nullptr;
    return m_delegate;
}

void QOVACertificatesView::handleDisplayViewEvent()
{
    QOVADisplayBaseView::handleDisplayViewEvent();
    QOVACertificatesViewDelegate *delegate = certificatesViewDelegate();
    if (!delegate)
        return;
    // A device reporting version "V1.2" is asked only for the validation setting. Other devices
    // are asked for the installed certificates, whose reply also carries that setting.
    if (QOVADeviceInfoSingleton::sharedDevice()->currentDeviceVersion() == QLatin1String("V1.2"))
        delegate->getValidateCertificateInfo();
    else
        delegate->getInstalledCertificateInformation();
}

void QOVACertificatesView::cancelDisplayViewEvent()
{
    QOVADisplayBaseView::cancelDisplayViewEvent();
}

void QOVACertificatesView::setReminder(bool on)
{
    m_validReminderLabel->setStringValue(qtTrId(on ? "STRING_ON" : "STRING_OFF"));
}

void QOVACertificatesView::updateInstalledCertificateView(const std::shared_ptr<const CertInfo> &model)
{
    // For "V1.2" the reply is ignored, matching handleDisplayViewEvent, which asks such a device
    // only for the validation setting. A null model leaves the table as it was.
    if (QOVADeviceInfoSingleton::sharedDevice()->currentDeviceVersion() == QLatin1String("V1.2"))
        return;
    if (!model)
        return;
    m_infoModel = model;
    // The switch and its On/Off text are set together, so they always agree.
    m_validSwitch->setChecked(model->isServer_ca_validation());
    setReminder(model->isServer_ca_validation());
    reloadTable();
}

void QOVACertificatesView::updateValidateCertificate(const ValidateCertificateModel &model)
{
    m_validSwitch->setChecked(model.isServer_ca_validation());
    setReminder(model.isServer_ca_validation());
}

void QOVACertificatesView::updateView()
{
    if (QOVACertificatesViewDelegate *delegate = certificatesViewDelegate())
        delegate->getInstalledCertificateInformation();
}

void QOVACertificatesView::reloadTable()
{
    // Every reload deletes all rows at once and rebuilds them from the current model.
    qDeleteAll(m_cells);
    m_cells.clear();
    const int entries = m_infoModel ? int(m_infoModel->info.size()) : 0;
    // There is always at least one row. With no entries, that single row shows the no-records
    // line.
    const int rows = std::max(1, entries);
    for (int row = 0; row < rows; ++row) {
        auto *cell = new QOVACaCell(m_caTableView);
        cell->setCellDelegate(this);
        // Rows start at x 1 and are 2 pixels narrower than the table, leaving a one-pixel edge of
        // the container on each side. Row 2 sits at y = 2 × 35 = 70.
        cell->setGeometry(1, row * (kRowHeight + kRowSpacing), kTableWidth - 2, kRowHeight);
        if (entries == 0) {
            cell->reLayoutCaCell(true);
        } else {
            const CertInfoModel &entry = *m_infoModel->info.at(row);
            cell->reLayoutCaCell(false);
            cell->issuedToLabel()->setStringValue(entry.issueTo);
            cell->issuedByLabel()->setStringValue(entry.issuer);
            cell->expirationLabel()->setStringValue(entry.validDate);
            const QString shown = qovacert::changeTypeFrom(entry.type);
            cell->typeLabel()->setStringValue(shown);
            // The row's button is read as the certificate it covers: whom
            // it is issued to and its type.
            QStringList name{boundedShownText(entry.issueTo.trimmed()), shown};
            // Empty parts are removed, so an unknown type or a blank issued-to name leaves no
            // stray comma in the accessible name.
            name.removeAll(QString());
            cell->deleteButton()->setAccessibleName(name.join(QStringLiteral(", ")));
            // A type the page does not know has no details and no delete.
            if (shown.isEmpty())
                cell->deleteButton()->setDisabled(true);
        }
        cell->show();
        m_cells << cell;
    }
    // The container is as tall as its rows and gaps. For example, 3 rows give 3 × 32 + 2 × 3 =
    // 102, placed directly under the header.
    const int height = rows * kRowHeight + (rows - 1) * kRowSpacing;
    m_caTableView->setGeometry(m_recordView->geometry().left(), m_recordView->geometry().bottom() + 1, kTableWidth,
                               height);
    // The Install button follows the table, so it moves as rows are added or removed.
    layoutBelowTable();
}

void QOVACertificatesView::layoutBelowTable()
{
    m_installButton->setGeometry(36, m_caTableView->geometry().bottom() + 1 + 16, 88, 24);
}

void QOVACertificatesView::validCertificate()
{
    QOVA_LOG(INFO, UI, "valid certificate Enable!");
    // The switch's state after the flip is shown and sent. It is reverted only by
    // validServerCertificateFailed.
    const bool on = m_validSwitch->checked();
    setReminder(on);
    if (QOVACertificatesViewDelegate *delegate = certificatesViewDelegate())
        delegate->validServerCertificate(on);
}

void QOVACertificatesView::validServerCertificateFailed(bool requested)
{
    // Only when the switch still shows what was asked: a later flip wins.
    if (m_validSwitch->checked() == requested) {
        // For example, the user turned validation on, the save failed and the switch still shows
        // on, so it goes back to off. Had the user already flipped it off again, it stays as it
        // is.
        m_validSwitch->setChecked(!requested);
        setReminder(!requested);
    }
    showNotificationWindow(false, qtTrId("NOTIFICATION_TIP_SAVE_FAILED"));
}

void QOVACertificatesView::watchCertificateDetailInformation(const QString &shownType)
{
    // One detail request and one detail window at a time: the window that
    // opens belongs to the row clicked first, even when its reply lands
    // between the press and the release of a click on another row.
    if (m_detailPending || (m_detailWindow && m_detailWindow->isVisible()))
        return;
    // A type with no detail path opens nothing and sets no pending request.
    const QString url = qovacert::detailUrlForText(shownType);
    if (url.isEmpty())
        return;
    // The shown type is kept so that popupCertificateDetailWindow can turn it into the window's
    // device type.
    m_deleteCertificateType = shownType;
    m_certificateType = url;
    QOVACertificatesViewDelegate *delegate = certificatesViewDelegate();
    if (!delegate)
        return;
    // Set only once a request actually goes out. popupCertificateDetailWindow or
    // certificateDetailFailed clears it.
    m_detailPending = true;
    delegate->getInstalledCertificateDetailInformation(m_certificateType);
}

void QOVACertificatesView::certificateDetailFailed()
{
    m_detailPending = false;
}

void QOVACertificatesView::popupCertificateDetailWindow(const QString &detail)
{
    m_detailPending = false;
    // m_detailWindow lets watchCertificateDetailInformation refuse another request while this
    // window is visible.
    auto *window = new QOVACertificateDetailWindow(420, 360);
    m_detailWindow = window;
    window->setDeleteDelegate(this);
    if (QOVACertificatesViewDelegate *delegate = certificatesViewDelegate())
        delegate->deleteControlMade(window->deleteButton());
    window->setCertificateType(qovacert::deviceTypeForText(m_deleteCertificateType));
    window->detailTextView()->setPlainText(detail);
    window->show();
}

void QOVACertificatesView::deleteCertificate(QOVACertificateDetailWindow *window)
{
    // A null window, or one with an empty type, asks for no deletion.
    const QString caType = window ? window->certificateType() : QString();
    if (caType.isEmpty())
        return;
    if (QOVACertificatesViewDelegate *delegate = certificatesViewDelegate())
        delegate->deleteCertitificate(caType);
}

void QOVACertificatesView::createNewCertificate()
{
    // A previous create window is scheduled for deletion before the new one takes its place.
    if (m_creatCAWindow)
        m_creatCAWindow->deleteLater();
    m_creatCAWindow = new QOVACreateCertificateWindow(420, 360);
    m_creatCAWindow->setAttribute(Qt::WA_DeleteOnClose);
    m_creatCAWindow->setCreateWindowDelegate(this);
    if (QOVACertificatesViewDelegate *delegate = certificatesViewDelegate())
        delegate->signingRequestDownloadControlMade(m_creatCAWindow->downloadButton());
    m_creatCAWindow->show();
}

void QOVACertificatesView::createCertificateWithParameters(const QJsonObject &subject)
{
    if (QOVACertificatesViewDelegate *delegate = certificatesViewDelegate())
        delegate->createCerificateSigningRequest(subject);
}

QOVASigningRequest QOVACertificatesView::signingRequestUnderWay() const
{
    if (!m_creatCAWindow)
        return {};
    // Pairs the open window with its current request action, so a later reply can be matched to
    // it.
    return {m_creatCAWindow, m_creatCAWindow->requestAction()};
}

bool QOVACertificatesView::createCertificateSigningRequestSuccess(const QOVASigningRequest &request)
{
    // Never to a newer form, which sent nothing or waits for its own.
    QOVACreateCertificateWindow *window = request.openWindow("a signing request");
    // false tells the caller that the result reached no window.
    if (!window)
        return false;
    window->layoutCreateSuccessView();
    return true;
}

bool QOVACertificatesView::createCertificateSigningRequestFailed(const QOVASigningRequest &request,
                                                                 QOVACertificateActionEnd end,
                                                                 const QOVAFailure &failure)
{
    QOVACreateCertificateWindow *window = request.openWindow("a signing request");
    if (!window)
        return false;
    // What the user typed stays; the line says whether the device refused
    // the details (in its own words, when it gave some), may have made the
    // request, or never had them.
    switch (end) {
    case QOVACertificateActionEnd::Refused: {
        // Text from deviceSaid fills the placeholder of the SAYING line. A bare "Reject" or empty
        // text gives the plain refused line.
        const QString said = deviceSaid(failure);
        window->layoutCreateRefusedView(said.isEmpty() ? qtTrId("STRING_CSR_REFUSED")
                                                       : qtTrId("STRING_CSR_REFUSED_SAYING").arg(said));
        break;
    }
    case QOVACertificateActionEnd::NotKnown:
    case QOVACertificateActionEnd::NotSent:
        window->layoutCreateRefusedView(
            notDoneText(failure, {"STRING_CSR_NOT_ANSWERED", "STRING_CSR_ANSWER_UNCLEAR", "STRING_CSR_NOT_SENT"}));
        break;
    }
    return true;
}

void QOVACertificatesView::downloadCertificate()
{
    // The page and the create window are held by QPointer because the panel answers later, when
    // either may be gone.
    QPointer<QOVACertificatesView> self(this);
    QPointer<QOVACreateCertificateWindow> window(m_creatCAWindow);
    QOVACertificateFilePanels::shared().saveFile(
        QStringLiteral("client.csr"), {QStringLiteral("csr")}, [self, window](std::optional<QString> path) {
            // A cancelled panel, an empty path or a vanished page ends here with no message.
            if (!self || !path || path->isEmpty())
                return;
            // Its request is on its way to the file: the window is done.
            if (window)
                window->close();
            if (QOVACertificatesViewDelegate *delegate = self->certificatesViewDelegate())
                delegate->downloadCertificateSigningRequestWithDownloadFilepath(*path);
        });
}

void QOVACertificatesView::downloadCertificateSigningRequestFailed()
{
    showNotificationWindow(false, qtTrId("NOTIFICATION_TIP_SAVE_FAILED"));
}

void QOVACertificatesView::installExistedCertificate()
{
    // As with the create window, a previous install window is scheduled for deletion before being
    // replaced.
    if (m_installCAWindow)
        m_installCAWindow->deleteLater();
    m_installCAWindow = new QOVAInstallCertificateWindow(420, 240);
    m_installCAWindow->setAttribute(Qt::WA_DeleteOnClose);
    m_installCAWindow->setInstallWindowDelegate(this);
    m_installCAWindow->show();
}

void QOVACertificatesView::installCertificateWithFilepath(const QString &filePath, const QString &typeUrl)
{
    if (QOVACertificatesViewDelegate *delegate = certificatesViewDelegate())
        delegate->installCertificateWithFilepath(filePath, typeUrl);
}

void QOVACertificatesView::verifyPassword(const QString &password)
{
    if (QOVACertificatesViewDelegate *delegate = certificatesViewDelegate())
        delegate->vertifyInputPrivateKey(password);
}

QOVACertificateInstall QOVACertificatesView::installUnderWay() const
{
    if (!m_installCAWindow)
        return {};
    return {m_installCAWindow, m_installCAWindow->installAction()};
}

void QOVACertificatesView::tellInstallEnded(InstallEnd end)
{
    // Said here, once, and never in another install's window: after an
    // install its window closes, and a refusal that finds its window
    // closed (or given up waiting) has nobody else to say it.
    const char *key = end == InstallEnd::Installed      ? "STRING_CERTIFICATE_INSTALLED"
                      : end == InstallEnd::NotInstalled ? "STRING_CERTIFICATE_NOT_INSTALLED"
                                                        : "STRING_CERTIFICATE_MAY_NOT_BE_INSTALLED";
    // Only Installed shows as a success. NotInstalled and NotKnown show as failures, each with its
    // own line.
    showNotificationWindow(end == InstallEnd::Installed, qtTrId(key));
}

QOVACertificatesView::InstallEnd QOVACertificatesView::installEnded(QOVACertificateActionEnd end)
{
    switch (end) {
    case QOVACertificateActionEnd::Refused:
    case QOVACertificateActionEnd::NotSent:
        return InstallEnd::NotInstalled;
    case QOVACertificateActionEnd::NotKnown:
        // The device may hold it after all: the list says.
        updateView();
        return InstallEnd::NotKnown;
    }
    // Reached only for a value outside the listed cases, which is treated as not known.
    return InstallEnd::NotKnown;
}

void QOVACertificatesView::closeInstallCertificateWindow(const QOVACertificateInstall &install)
{
    // The device holds the certificate, whichever window is open now.
    updateView();
    // Said once the window is gone, where the keys came back to.
    if (QOVAInstallCertificateWindow *window = install.openWindow("a certificate install")) {
        window->showMaskView(false);
        window->closeWindow();
    }
    // The success notification is shown whether or not a window was found.
    tellInstallEnded(InstallEnd::Installed);
}

void QOVACertificatesView::popupFailureInstallWindow(const QOVACertificateInstall &install,
                                                     QOVACertificateActionEnd end, const QOVAFailure &failure)
{
    // installEnded runs before the window lookup, so a not-known end re-reads the list even when
    // no window is open.
    const InstallEnd told = installEnded(end);
    QOVAInstallCertificateWindow *window = install.openWindow("a certificate install");
    if (!window) {
        // With no window to show the outcome, the page's notification reports it instead.
        tellInstallEnded(told);
        return;
    }
    window->showMaskView(false);
    switch (end) {
    case QOVACertificateActionEnd::Refused: {
        // A protected client certificate: the device asks for its key's
        // password. Else its refusal, in its own words when it gave some.
        if (failure.status() == kCertificateNeedsPassword) {
            // Status 201 opens the password view instead of a failure line, and no notification is
            // shown.
            window->layoutPasswordView();
            return;
        }
        const QString said = deviceSaid(failure);
        window->layoutFailedView(said.isEmpty() ? qtTrId("STRING_CERTIFICATE_REFUSED")
                                                : qtTrId("STRING_CERTIFICATE_REFUSED_SAYING").arg(said));
        return;
    }
    case QOVACertificateActionEnd::NotKnown:
    case QOVACertificateActionEnd::NotSent:
        // (After a not-known end the list, read again above, shows whether
        // the device holds it.)
        window->layoutFailedView(notDoneText(failure, {"STRING_CERTIFICATE_INSTALL_NOT_ANSWERED",
                                                       "STRING_CERTIFICATE_INSTALL_UNCLEAR",
                                                       "STRING_CERTIFICATE_INSTALL_NOT_SENT"}));
        return;
    }
}

void QOVACertificatesView::vertifyPassword(const QOVACertificateInstall &install, QOVACertificateActionEnd end,
                                           const QOVAFailure &failure)
{
    // Same order as popupFailureInstallWindow: the end is classified first, then the window is
    // looked up, with a notification as the fallback.
    const InstallEnd told = installEnded(end);
    QOVAInstallCertificateWindow *window = install.openWindow("a certificate install");
    if (!window) {
        tellInstallEnded(told);
        return;
    }
    window->showMaskView(false);
    // Only the device's refusal says the password is wrong.
    QString text;
    switch (end) {
    case QOVACertificateActionEnd::Refused:
        text = qtTrId("STRING_PRIVATE_KEY_PASSWORD_WRONG");
        break;
    case QOVACertificateActionEnd::NotKnown:
    case QOVACertificateActionEnd::NotSent:
        text = notDoneText(failure, {"STRING_PRIVATE_KEY_PASSWORD_NOT_ANSWERED", "STRING_PRIVATE_KEY_PASSWORD_UNCLEAR",
                                     "STRING_PRIVATE_KEY_PASSWORD_NOT_SENT"});
        break;
    }
    // Every end that reaches here is shown in the password view, with a wording that depends on
    // the end.
    window->layoutInvalidPasswordView(text);
}
