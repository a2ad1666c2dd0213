/*
 * Builds the sign-in page once in setupSignInView at fixed positions. updateSignInButton keeps
 * Sign In's enabled state in step with the password and the licence tick, and every edit, tick and
 * wipe calls it. The Sign In button, Return in either password line and a plain Return reaching
 * the page all lead the same way: to signIn when the button is enabled, otherwise to a
 * notification naming what is missing. The event filter marks the Return a password line takes, so
 * keyPressEvent does not act a second time on the same event when it is passed on to the page.
 */
#include "QOVAHalvexSignInView.h"

#include "QOVAAccessibility.h"

#include "HyperlinkTextField.h"
#include "QOVAButton.h"
#include "QOVAColor.h"
#include "QOVAFont.h"
#include "QOVALabel.h"
#include "QOVASecureTextView.h"
#include "QOVATextField.h"

#include "log/log.h"

#include <QApplication>
#include <QCheckBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QFontMetricsF>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <QtMath>

#include <algorithm>

namespace {

// Titles on this page share one font and black text, with no tooltip.
QOVALabel *signInTitle(QWidget *parent, const QString &text)
{
    auto *label = new QOVALabel(parent);
    label->setFont(fontWithSFProDisplay(10, 5));
    label->setTextColor(Qt::black);
    label->setStringValue(text);
    label->setToolTip(QString());
    return label;
}

// The notice is as wide as the password field.
constexpr int kNoticeWidth = 280;

// Whether the text from start on, length characters, lies on more than one
// line of the laid-out document.
bool spansLines(QTextDocument *document, int start, int length)
{
    if (length <= 0)
        return false;
    (void)document->size();   // lays the document out in its text width
    const QTextBlock first = document->findBlock(start);
    const QTextBlock last = document->findBlock(start + length - 1);
    // Different blocks mean the range crosses a paragraph break, which counts as more than one
    // line.
    if (first != last)
        return true;
    const QTextLayout *layout = first.layout();
    if (!layout)
        return false;
    // Positions are relative to the block. For a 20-character address starting at 30 in a block at
    // 0, the lines holding positions 30 and 49 are compared.
    const QTextLine a = layout->lineForTextPosition(start - first.position());
    const QTextLine b = layout->lineForTextPosition(start + length - 1 - first.position());
    // If either end has no valid line, the range counts as one line, so the address stays inline.
    return a.isValid() && b.isValid() && a.lineNumber() != b.lineNumber();
}

} // namespace

QOVAHalvexSignInView::QOVAHalvexSignInView(QWidget *parent)
    : QOVAHalvexOOBBaseView(parent)
{
    QOVA_LOG(INFO, UI, "Enter QOVAHalvexSignInView init");
    setupSignInView();
    QOVA_LOG(INFO, UI, "leave QOVAHalvexSignInView init");
}

QString QOVAHalvexSignInView::licenseAddress()
{
    // The notice uses this value, HTML-escaped, as both the link target and the link text.
    return QStringLiteral("http://docs.zentaro.example/indexes/licenses");
}

void QOVAHalvexSignInView::setupSignInView()
{
    setSubTitleText(qtTrId("STRING_SIGN_IN"));

    m_userNameTitleLabel = signInTitle(this, qtTrId("STRING_USERNAME"));
    m_userNameLabel = new QOVALabel(this);
    m_userNameLabel->setFont(fontWithSFProDisplay(12, QOVAFontRegular));
    // Read-only, yet read: dark enough for 4.5:1 against the grey field.
    m_userNameLabel->setTextColor(colorWithString(QStringLiteral("616161"), 1.0));
    m_userNameLabel->setBackgroundColor(colorWithString(QStringLiteral("ececec"), 1.0));
    // The leading spaces indent the fixed name inside its bordered field; the name is only
    // displayed.
    m_userNameLabel->setStringValue(QStringLiteral("   %1").arg(QStringLiteral("Admin")));
    m_userNameLabel->setToolTip(QString());
    m_userNameLabel->setStyleSheet(QStringLiteral("border: 1px solid rgba(0,0,0,64); border-radius: 3px;"));

    m_passwordTitleLabel = signInTitle(this, qtTrId("STRING_PASSWORD_FIELD"));
    m_passwordTextField = new QOVASecureTextView(this);
    m_passwordTextField->setSecureDelegate(this);
    QOVAAccessibility::setLabel(m_passwordTextField, m_passwordTitleLabel);

    // The tip followed by the address, the address a link. An address
    // that would break over two lines (after its "http://") starts a line
    // of its own instead.
    m_descriptionLabel = new HyperlinkTextField(this);
    const QString tip = qtTrId("OOB_SIGN_IN_TIP");
    const QString address = licenseAddress();
    const QFont font = fontWithSFProDisplay(12, QOVAFontRegular);
    m_descriptionLabel->setFont(font);
    // The tip and the address are escaped before going into the HTML. ownLine puts a line break
    // between them.
    const auto notice = [&](bool ownLine) {
        return QStringLiteral("<span style=\"font-family:'%1'; font-size:12px; color:#000000;\">%2%4"
                              "<a href=\"%3\" style=\"color:#2c75cd; text-decoration:none;\">%3</a></span>")
            .arg(font.family(), tip.toHtmlEscaped(), address.toHtmlEscaped(),
                 ownLine ? QStringLiteral("<br>") : QString());
    };
    QTextDocument *document = m_descriptionLabel->document();
    m_descriptionLabel->setHtml(notice(false));
    document->setTextWidth(kNoticeWidth);
    // In the laid-out text the address starts right after the tip's characters, so tip.size() and
    // address.size() locate it. If it crosses lines, the notice is rebuilt with the break.
    if (spansLines(document, tip.size(), address.size()))
        m_descriptionLabel->setHtml(notice(true));
    // The width is set again for whichever version is now in the document.
    document->setTextWidth(kNoticeWidth);

    m_agreementLabel = new QOVALabel(this);
    m_agreementLabel->setFont(fontWithSFProDisplay(12, QOVAFontRegular));
    m_agreementLabel->setTextColor(Qt::black);
    m_agreementLabel->setStringValue(qtTrId("OOB_ACCEPT_EULA"));
    m_agreementLabel->setToolTip(QString());

    m_agreementButton = new QCheckBox(this);
    QOVAAccessibility::setLabel(m_agreementButton, m_agreementLabel);
    // Each click of the tick rechecks Sign In.
    connect(m_agreementButton, &QCheckBox::clicked, this, [this] { clickAgreementButton(); });

    m_signInButton = new QOVAButton(this);
    m_signInButton->setQovaButtonType(1);
    m_signInButton->setTextString(qtTrId("STRING_SIGN_IN"));
    formatButton(m_signInButton);
    // Disabled until edits and the tick make it ready.
    m_signInButton->setDisabled(true);
    connect(m_signInButton, &QOVAButton::clicked, this, [this] { signIn(); });
    // Return in the password field (shown or hidden) is Sign In, once the
    // page lets it be pressed; before that it says what is still needed.
    for (QLineEdit *field : std::initializer_list<QLineEdit *>{m_passwordTextField->securePwdTextField(),
                                                               m_passwordTextField->pwdTextField()}) {
        field->installEventFilter(this);
        connect(field, &QLineEdit::returnPressed, this, [this] {
            if (!m_signInButton->disabled())
                signIn();
            else
                sayWhatSignInNeeds();
        });
    }

    // Layout, from the page's top left.
    const int left = 260;
    // Everything sits in a column 280 wide from x 260: the username title at y 143, each field 9
    // below its title, the next title 16 below the field.
    QSize s = m_userNameTitleLabel->sizeHint();
    m_userNameTitleLabel->setGeometry(left, 143, s.width(), s.height());
    m_userNameLabel->setGeometry(left, m_userNameTitleLabel->geometry().bottom() + 1 + 9, 280, 20);
    s = m_passwordTitleLabel->sizeHint();
    m_passwordTitleLabel->setGeometry(left, m_userNameLabel->geometry().bottom() + 1 + 16, s.width(), s.height());
    m_passwordTextField->setGeometry(left, m_passwordTitleLabel->geometry().bottom() + 1 + 9, 280, 20);
    // The notice is as high as its plain text laid out 288 wide, or as its
    // laid-out text in its own width where that needs more lines.
    const QRectF measured = QFontMetricsF(font).boundingRect(QRectF(0, 0, 288, 10000), Qt::TextWordWrap,
                                                             tip + address);
    // If the plain text needs 3 lines at 288 wide but the laid-out notice needs 4 at 280, the
    // taller document height is used.
    const int noticeHeight = std::max(qCeil(measured.height()), qCeil(document->size().height()));
    m_descriptionLabel->setGeometry(left, m_passwordTextField->geometry().bottom() + 1 + 26, kNoticeWidth,
                                    noticeHeight);
    m_agreementLabel->setGeometry(left, m_descriptionLabel->geometry().bottom() + 1 + 26, 258,
                                  m_agreementLabel->sizeHint().height());
    const QRect agreement = m_agreementLabel->geometry();
    // The tick sits at the right end of the 280 column (x 522, 18 wide), centred on the agreement
    // label, which is 258 wide and leaves room for it.
    m_agreementButton->setGeometry(left + 280 - 18, agreement.center().y() - 9 + 1, 18, 18);
    m_signInButton->setGeometry(left, agreement.bottom() + 1 + 23, 280, 24);
}

void QOVAHalvexSignInView::updateSignInButton()
{
    const bool ready = !m_passwordTextField->passwordString().isEmpty() && m_agreementButton->isChecked();
    m_signInButton->setDisabled(!ready);
}

void QOVAHalvexSignInView::clearPassword()
{
    m_passwordTextField->setPasswordString(QString());
    updateSignInButton();
}

void QOVAHalvexSignInView::signIn()
{
    if (auto *d = delegate())
        d->signInWithPassword(m_passwordTextField->passwordString());
}

void QOVAHalvexSignInView::sayWhatSignInNeeds()
{
    // A missing password is reported before a missing tick; when both are in place, nothing is
    // shown.
    const char *needed = m_passwordTextField->passwordString().isEmpty() ? "OOB_SIGN_IN_NEEDS_PASSWORD"
                         : !m_agreementButton->isChecked()               ? "OOB_SIGN_IN_NEEDS_EULA"
                                                                          : nullptr;
    if (needed)
        showNotificationWindow(false, qtTrId(needed));
}

void QOVAHalvexSignInView::keyPressEvent(QKeyEvent *event)
{
    // Only Return or Enter without Control, Alt or Meta is taken here; Shift does not count.
    const bool plain = !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
    // The password's own Return (returnPressed) comes on here too.
    const bool fieldsOwn = event == std::exchange(m_fieldReturn, nullptr);
    if ((event->key() != Qt::Key_Return && event->key() != Qt::Key_Enter) || !plain || fieldsOwn) {
        QOVAHalvexOOBBaseView::keyPressEvent(event);
        return;
    }
    // Accepted even when auto-repeated, so holding Return neither reaches the parent nor signs in
    // over and over.
    event->accept();
    if (event->isAutoRepeat())
        return;
    if (!m_signInButton->disabled())
        signIn();
    else
        sayWhatSignInNeeds();
}

bool QOVAHalvexSignInView::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        // Only Return and Enter are marked; the event still goes on to the field through the base
        // filter.
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter)
            m_fieldReturn = event;
    }
    return QOVAHalvexOOBBaseView::eventFilter(watched, event);
}

void QOVAHalvexSignInView::clickAgreementButton()
{
    updateSignInButton();
}

void QOVAHalvexSignInView::secureTextViewTextChange(QOVASecureTextView *, QLineEdit *)
{
    updateSignInButton();
}
