/*
 * Builds a form for choosing an EAP method and shows, below the method pop-up, only the rows that
 * method needs. makeRow makes each row lazily, once, and hidden. showRows then stacks the
 * requested rows in list order and hides every other row already made. Choosing a method runs
 * selectMethodItem, which picks the rows and a view height and reports both to the delegate. The
 * getters read the method, phase-2, identity and anonymous-identity controls, all of which the
 * constructor makes.
 */
#include "QOVAVaskoEAPView.h"

#include "QOVANetworkPopUp.h"
#include "QOVANetworkStyle.h"

#include "QOVAButton.h"
#include "QOVAColor.h"
#include "QOVAFont.h"
#include "QOVALabel.h"
#include "QOVAPopUpButton.h"
#include "QOVATextField.h"

#include <QtMath>

namespace {

// Labels 178 x 14 at the left edge, the method label 2 below the top, each
// further label 18 below the row above.
constexpr int kVaskoLabelWidth = 178;
constexpr int kVaskoLabelHeight = 14;
// Top-to-top distance of two rows: 14 + 18 = 32.
constexpr int kVaskoRowPitch = kVaskoLabelHeight + 18;
constexpr int kVaskoMethodTop = 2;

} // namespace

QOVAVaskoEAPView::QOVAVaskoEAPView(QWidget *parent)
    : QWidget(parent)
{
    // Width is 178 + 13 + 206 = 397: the label column, a 13-point gap and the pop-up column. The
    // starting height is the PEAP layout, which matches the rows shown below.
    resize(kVaskoLabelWidth + 13 + 206, int(kHeightPEAP));
    m_methodLabel = makeLabel(qtTrId("STRING_EAP_METHOD"));
    m_methodLabel->setGeometry(0, kVaskoMethodTop, kVaskoLabelWidth, kVaskoLabelHeight);
    m_methodButton = new QOVAPopUpButton(this);
    m_methodButton->setGeometry(kVaskoLabelWidth + 13, kVaskoMethodTop - 2, 206, 19);
    // This runs after m_methodButton is set, so these six items get tags 0 to 5 in list order, and
    // the chosen signal maps an index back to that tag.
    decoratePopupButton(m_methodButton, {QStringLiteral("PEAP"), QStringLiteral("TTLS"), QStringLiteral("PWD"),
                                         QStringLiteral("TLS"), QStringLiteral("FAST"), QStringLiteral("MD5")});
    connect(m_methodButton, &QOVAPopUpButton::chosen, this,
            [this](int index) { selectMethodItem(qovanet::tagAt(m_methodButton, index)); });
    // Makes and shows the four PEAP rows directly; selectMethodItem is not run, so no height is
    // reported to the delegate here.
    for (Row row : {RowPhase2, RowCA, RowIdentity, RowAnonymous})
        makeRow(row);
    showRows({RowPhase2, RowCA, RowIdentity, RowAnonymous});
}

QOVALabel *QOVAVaskoEAPView::makeLabel(const QString &text)
{
    return qovanet::rowLabel(this, text, fontWithSFProDisplay(12, QOVAFontRegular));
}

void QOVAVaskoEAPView::makeRow(Row row)
{
    // A set label marks the row as made, so a second call returns at once and keeps the existing
    // widgets.
    RowViews &views = m_rows[row];
    if (views.label)
        return;
    // Shared by the three file rows: a label, a choose-file button and a file-name label. views is
    // captured by reference, and the lambda only runs inside this call.
    auto chooseRow = [this, &views](const char *key) {
        views.label = makeLabel(qtTrId(key));
        views.button = qovanet::chooseFileButton(this);
        connect(views.button, &QOVAButton::clicked, this, [this] { chooseCertifiate(); });
        views.fileLabel = qovanet::fileNameLabel(this);
    };
    switch (row) {
    case RowPhase2:
        m_authenLabel = views.label = makeLabel(qtTrId("STRING_PHASE2"));
        m_authenButton = new QOVAPopUpButton(this);
        decoratePopupButton(m_authenButton, {qtTrId("STRING_NONE"), QStringLiteral("MSCHAPV2"),
                                             QStringLiteral("GTC"), QStringLiteral("MD5")});
        // Attaches the wire value for no phase-2 method to item 0; phase2() returns the wire of
        // whichever item is selected.
        qovanet::setWire(m_authenButton, 0, qovanet::wireNone());
        views.control = m_authenButton;
        break;
    case RowCA:
        chooseRow("STRING_CA_CERTIFICATE");
        break;
    case RowIdentity:
        m_identifyLabel = views.label = makeLabel(qtTrId("STRING_IDENTIFY"));
        m_identifyTextField = new QOVATextField(this);
        views.control = m_identifyTextField;
        break;
    case RowAnonymous:
        m_anonymousLabel = views.label = makeLabel(qtTrId("STRING_ANONYMOUS_IDENTIFY"));
        m_anonymousTextField = new QOVATextField(this);
        views.control = m_anonymousTextField;
        break;
    case RowUserCert:
        chooseRow("STRING_USER_CERTIFICATE");
        break;
    case RowPrivateKey:
        chooseRow("STRING_PRIVATE_KEY");
        break;
    case RowProvision:
        m_provisionLabel = views.label = makeLabel(qtTrId("STRING_AUTO_PAC_PROVISIONING"));
        m_provisionButton = new QOVAPopUpButton(this);
        decoratePopupButton(m_provisionButton, {qtTrId("STRING_NONE"), qtTrId("STRING_ANONYMOUS"),
                                                qtTrId("STRING_AUTHENTICATED"), qtTrId("STRING_BOTH")});
        views.control = m_provisionButton;
        break;
    case RowPacFile:
        chooseRow("STRING_PAC_FILE");
        break;
    case RowCount:
        break;
    }
    // New widgets stay hidden until showRows places them. Null members are skipped: file rows have
    // no control, and control rows have no button.
    views.label->hide();
    for (QWidget *view : {views.control, static_cast<QWidget *>(views.button), static_cast<QWidget *>(views.fileLabel)})
        if (view)
            view->hide();
}

void QOVAVaskoEAPView::showRows(const QList<Row> &rows)
{
    // Walks every row kind, not only the requested ones, so the rows of the previously chosen
    // method are hidden.
    for (int row = 0; row < RowCount; ++row) {
        const RowViews &views = m_rows[row];
        if (!views.label)
            continue;
        // A row's place in the list sets its height: position p puts the label top at 2 + (p + 1)
        // × 32. For FAST, the PAC-file row (p = 2) lands at 98.
        const int position = rows.indexOf(Row(row));
        const bool shown = position >= 0;
        for (QWidget *view : {static_cast<QWidget *>(views.label), views.control,
                              static_cast<QWidget *>(views.button), static_cast<QWidget *>(views.fileLabel)}) {
            if (view)
                view->setVisible(shown);
        }
        if (!shown)
            continue;
        const int top = kVaskoMethodTop + (position + 1) * kVaskoRowPitch;
        // Vertical middle of the label. For example, top 34 gives centre 41, so a pop-up there
        // starts at 31 and a text field at 33.
        const int centre = top + kVaskoLabelHeight / 2;
        views.label->setGeometry(0, top, kVaskoLabelWidth, kVaskoLabelHeight);
        if (qobject_cast<QOVAPopUpButton *>(views.control))
            views.control->setGeometry(kVaskoLabelWidth + 13, centre - 10, 206, 19);
        else if (views.control)
            views.control->setGeometry(kVaskoLabelWidth + 16, centre - 8, 200, 16);
        if (views.button) {
            // The button is as wide as its text plus the margins. The file-name label takes what
            // is left of the view's width after a 5-point gap, clamped to zero.
            const int buttonWidth = qCeil(views.button->textLength()) + qovanet::kChooseFileMargins;
            views.button->setGeometry(kVaskoLabelWidth + 13, centre - qovanet::kChooseFileHeight / 2, buttonWidth,
                                      qovanet::kChooseFileHeight);
            const int fileX = kVaskoLabelWidth + 13 + buttonWidth + 5;
            views.fileLabel->setGeometry(fileX, centre - 7, qMax(0, width() - fileX), 14);
        }
    }
}

void QOVAVaskoEAPView::decoratePopupButton(QOVAPopUpButton *popup, const QStringList &names)
{
    // Old items are cleared first, so a second call replaces rather than appends. Only the method
    // pop-up gets index tags; the others get -1. The first item ends up selected.
    popup->removeAllItems();
    for (int i = 0; i < names.size(); ++i)
        qovanet::addItem(popup, names.at(i), popup == m_methodButton ? i : -1);
    popup->selectItemAtIndex(0);
}

void QOVAVaskoEAPView::selectMethodItem(int tag)
{
    QList<Row> rows;
    quint64 height = 0;
    // Each method maps to its rows in display order and a view height. An unknown tag returns with
    // the view unchanged and no delegate call.
    switch (tag) {
    case MethodPEAP:
    case MethodTTLS:
        rows = {RowPhase2, RowCA, RowIdentity, RowAnonymous};
        height = kHeightPEAP;
        break;
    case MethodPWD:
    case MethodMD5:
        rows = {RowIdentity};
        height = kHeightIdentityOnly;
        break;
    case MethodTLS:
        rows = {RowCA, RowIdentity, RowUserCert, RowPrivateKey};
        height = kHeightTLS;
        break;
    case MethodFAST:
        rows = {RowPhase2, RowProvision, RowPacFile, RowIdentity, RowAnonymous};
        height = kHeightFAST;
        break;
    default:
        return;
    }
    // Rows first needed by this method are made now, then placed.
    for (Row row : rows)
        makeRow(row);
    showRows(rows);
    // When get() yields null, the rows still change, but no height is reported.
    if (QOVAEAPDelegate *delegate = m_delegate.get())
        delegate->updateEAPViewLayoutHeight(height, quint64(tag));
}

void QOVAVaskoEAPView::chooseCertifiate()
{
}

QString QOVAVaskoEAPView::identity() const
{
    // The constructor makes both identity text fields, so these reads always have a field.
    return m_identifyTextField->stringValue();
}

QString QOVAVaskoEAPView::anonymousIdentity() const
{
    return m_anonymousTextField->stringValue();
}

QString QOVAVaskoEAPView::eapMethod() const
{
    return m_methodButton->titleOfSelectedItem();
}

// The tag equals the item's position in the method list, as set by decoratePopupButton.
int QOVAVaskoEAPView::eapMethodTag() const
{
    return qovanet::selectedTag(m_methodButton);
}

QString QOVAVaskoEAPView::phase2() const
{
    return qovanet::selectedWire(m_authenButton);
}
