/*
 * Builds the EAP pane: method, phase 2, CA certificate, an optional user certificate, identity and
 * anonymous identity rows. Which rows appear depends on the selected method's tag. Choosing a
 * method rebuilds the phase 2 list, reruns relayout, and tells the delegate whether to hide its
 * password view (only for TLS). relayout stacks the chosen rows and resizes the view to fit them.
 * The accessors read the current values, and a certificate name is given only when an installed
 * item is chosen.
 */
#include "QOVAEAPView.h"

#include "QOVAEAPMethods.h"
#include "QOVANetworkPopUp.h"
#include "QOVANetworkStyle.h"

#include "CertInfo.h"

#include "QOVAAccessibility.h"
#include "QOVAFont.h"
#include "QOVALabel.h"
#include "QOVAPopUpButton.h"
#include "QOVATextField.h"

namespace {
constexpr int kEapLabelHeight = 14;
constexpr int kEapMethodTop = 2;
constexpr int kEapRowGap = 18;
// Gap above the phase 2 row only; the other rows use kEapRowGap.
constexpr int kEapPhase2Gap = 12;
constexpr int kEapPopupHeight = 19;
} // namespace

QOVAEAPView::QOVAEAPView(QWidget *parent)
    : QWidget(parent)
{
    const QFont font = fontWithSFProDisplay(12, QOVAFontRegular);
    m_methodLabel = qovanet::rowLabel(this, qtTrId("STRING_EAP_METHOD_FIELD"), font);
    m_methodButton = new QOVAPopUpButton(this);
    const QStringList methods = qovanet::orbrinEapMethods();
    // Each method's tag is its index in qovanet::orbrinEapMethods.
    for (int tag = 0; tag < methods.size(); ++tag)
        qovanet::addItem(m_methodButton, methods.at(tag), tag);
    m_methodButton->selectItemAtIndex(0);
    connect(m_methodButton, &QOVAPopUpButton::chosen, this,
            [this](int index) { selectMethodItem(qovanet::tagAt(m_methodButton, index)); });

    m_authenLabel = qovanet::rowLabel(this, qtTrId("STRING_PHASE2_FIELD"), font);
    m_authenButton = new QOVAPopUpButton(this);
    // Filled for the method selected at index 0 just above.
    decorateAuthenticationButton();

    m_certificateLabel = qovanet::rowLabel(this, qtTrId("STRING_CA_CERTIFICATE_FIELD"), font);
    m_certificateButton = new QOVAPopUpButton(this);
    qovanet::addItem(m_certificateButton, qtTrId("STRING_DONOT_VALIDATE"), CertificateDontValidate,
                     qovanet::wireDontValidate());
    m_certificateButton->selectItemAtIndex(0);

    m_identifyLabel = qovanet::rowLabel(this, qtTrId("STRING_IDENTIFY_FIELD"), font);
    m_identifyTextField = new QOVATextField(this);
    // Only identity edits reach the delegate; anonymous identity changes are read but not
    // reported.
    connect(m_identifyTextField, &QLineEdit::textEdited, this, [this] {
        if (QOVAEAPViewDelegate *delegate = m_delegate.get())
            delegate->changeIdentify();
    });
    m_anonymousLabel = qovanet::rowLabel(this, qtTrId("STRING_ANONYMOUS_IDENTIFY_FIELD"), font);
    m_anonymousTextField = new QOVATextField(this);
    // Each field is read by its row's caption, whose letter reaches it.
    QOVAAccessibility::setLabel(m_methodButton, m_methodLabel);
    QOVAAccessibility::setLabel(m_authenButton, m_authenLabel);
    QOVAAccessibility::setLabel(m_certificateButton, m_certificateLabel);
    QOVAAccessibility::setLabel(m_identifyTextField, m_identifyLabel);
    QOVAAccessibility::setLabel(m_anonymousTextField, m_anonymousLabel);
    relayout();
}

void QOVAEAPView::makeUserCertificateRow()
{
    // Created at most once: either by relayout for TLS or when an installed client certificate is
    // reported.
    if (m_userCertificateLabel)
        return;
    // The label keeps the label's own font.
    m_userCertificateLabel = new QOVALabel(this);
    m_userCertificateLabel->setStringValue(qtTrId("STRING_USER_CERTIFICATE_FIELD"));
    m_userCertificateLabel->setTextColor(Qt::black);
    m_userCertificateLabel->setAlignment(QOVALabel::AlignRight);
    m_userCertificateLabel->setMaximumNumberOfLines(1);
    m_userCertificatePopupButton = new QOVAPopUpButton(this);
    qovanet::addItem(m_userCertificatePopupButton, qtTrId("STRING_DONOT_VALIDATE"), CertificateDontValidate,
                     qovanet::wireDontValidate());
    m_userCertificatePopupButton->selectItemAtIndex(0);
    QOVAAccessibility::setLabel(m_userCertificatePopupButton, m_userCertificateLabel);
    // Hidden until relayout places the row for TLS.
    m_userCertificateLabel->hide();
    m_userCertificatePopupButton->hide();
}

void QOVAEAPView::decorateAuthenticationButton()
{
    // Rebuilt from scratch on each call: None with tag 0 and the wire None, then the method's
    // phase 2 names with tags 1 to n, with None selected.
    m_authenButton->removeAllItems();
    qovanet::addItem(m_authenButton, qtTrId("STRING_NONE"), 0, qovanet::wireNone());
    const QStringList names = qovanet::orbrinPhase2Methods(m_methodButton->titleOfSelectedItem());
    for (int i = 0; i < names.size(); ++i)
        qovanet::addItem(m_authenButton, names.at(i), i + 1);
    m_authenButton->selectItemAtIndex(0);
}

void QOVAEAPView::relayout()
{
    struct Placed {
        QOVALabel *label;
        QWidget *control;
        int labelWidth;
    };
    QList<Placed> rows;
    const int tag = eapMethodTag();
    // Phase 2 and anonymous identity rows appear only for PEAP and TTLS.
    const bool peapLike = tag == MethodPEAP || tag == MethodTTLS;
    rows.append({m_methodLabel, m_methodButton, 180});
    if (peapLike)
        rows.append({m_authenLabel, m_authenButton, 178});
    if (tag != MethodPWD)
        rows.append({m_certificateLabel, m_certificateButton, 178});
    if (tag == MethodTLS) {
        makeUserCertificateRow();
        rows.append({m_userCertificateLabel, m_userCertificatePopupButton, 178});
    }
    rows.append({m_identifyLabel, m_identifyTextField, 180});
    if (peapLike)
        rows.append({m_anonymousLabel, m_anonymousTextField, 180});

    // Every optional row is hidden first; only the rows in the list are placed and shown again.
    QList<QWidget *> all = {m_authenLabel, m_authenButton, m_certificateLabel, m_certificateButton,
                            m_anonymousLabel, m_anonymousTextField};
    if (m_userCertificateLabel)
        all << m_userCertificateLabel << m_userCertificatePopupButton;
    for (QWidget *view : all)
        view->hide();

    int top = kEapMethodTop;
    int bottom = 0;
    for (int i = 0; i < rows.size(); ++i) {
        const Placed &row = rows.at(i);
        if (i > 0) {
            const bool phase2 = row.label == m_authenLabel;
            // Before the first method choice the row under the CA row hangs
            // from the CA pop-up rather than from its label.
            const bool underCAPopup = m_firstLayout && rows.at(i - 1).label == m_certificateLabel;
            // For the first row after the first row, top is 2 and bottom becomes 16, so a phase 2
            // row follows at 28. Under the CA row before any method choice, bottom gains (19 - 14
            // + 1) / 2 = 3, so the next row is at bottom + 21 instead of bottom + 18.
            const int above = underCAPopup ? bottom + (kEapPopupHeight - kEapLabelHeight + 1) / 2 : bottom;
            top = above + (phase2 ? kEapPhase2Gap : kEapRowGap);
        }
        row.label->setGeometry(0, top, row.labelWidth, kEapLabelHeight);
        const int centre = top + kEapLabelHeight / 2;
        if (qobject_cast<QOVAPopUpButton *>(row.control))
            row.control->setGeometry(row.labelWidth + 13, centre - kEapPopupHeight / 2, 206, kEapPopupHeight);
        else
            row.control->setGeometry(row.labelWidth + 16, centre - 8, 200, 16);
        row.label->show();
        row.control->show();
        bottom = top + kEapLabelHeight;
    }
    // The width is fixed at 399; the height stops 2 below the last label.
    resize(180 + 13 + 206, bottom + 2);
}

void QOVAEAPView::selectMethodItem(int tag)
{
    // Tags outside MethodPEAP to MethodPWD are ignored and leave the layout unchanged.
    if (tag < MethodPEAP || tag > MethodPWD)
        return;
    // Cleared before relayout, so from the first choice on the row under the CA row uses the plain
    // gap.
    m_firstLayout = false;
    decorateAuthenticationButton();
    relayout();
    if (QOVAEAPViewDelegate *delegate = m_delegate.get())
        delegate->hiddenPasswordView(tag == MethodTLS);
}

void QOVAEAPView::updateEapViewCertificateInfo(const CertInfo &info)
{
    for (const auto &entry : info.info) {
        // Null entries are skipped, and only the wifiCaCert and wifiClientCert types add items.
        if (!entry)
            continue;
        if (entry->type == QLatin1String("wifiCaCert")) {
            qovanet::addItem(m_certificateButton, qtTrId("STRING_INSTALLED_CA_CERTIFICATE"), CertificateInstalled,
                             QString(), true);
        } else if (entry->type == QLatin1String("wifiClientCert")) {
            makeUserCertificateRow();
            qovanet::addItem(m_userCertificatePopupButton, qtTrId("STRING_INSTALLED_USER_CERTIFICATE"),
                             CertificateInstalled, QString(), true);
        }
    }
}

QString QOVAEAPView::eapMethod() const
{
    // Returns the item's title, not a wire value.
    return m_methodButton->titleOfSelectedItem();
}

int QOVAEAPView::eapMethodTag() const
{
    return qovanet::selectedTag(m_methodButton);
}

QString QOVAEAPView::phase2() const
{
    return qovanet::selectedWire(m_authenButton);
}

QString QOVAEAPView::identity() const
{
    return m_identifyTextField->stringValue();
}

QString QOVAEAPView::anonymousIdentity() const
{
    return m_anonymousTextField->stringValue();
}

QString QOVAEAPView::caCert() const
{
    // Returns an empty string, not a null QString, when no installed certificate is chosen.
    return qovanet::selectedTag(m_certificateButton) == CertificateInstalled ? qovanet::orbrinWifiCertificateName()
                                                                            : QString(QLatin1String(""));
}

QString QOVAEAPView::clientCert() const
{
    // Before the user certificate row exists, there is no choice to read, so the result is an
    // empty string.
    if (!m_userCertificatePopupButton)
        return QString(QLatin1String(""));
    return qovanet::selectedTag(m_userCertificatePopupButton) == CertificateInstalled
               ? qovanet::orbrinWifiCertificateName()
               : QString(QLatin1String(""));
}
