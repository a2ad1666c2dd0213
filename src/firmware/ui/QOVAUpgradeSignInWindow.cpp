/*
 * Lays out the password prompt below a tip whose wrapped height sets the window's height. Sign In,
 * Return or Enter pass a non-empty password to the delegate. Every non-spontaneous hide stops the
 * model's sign-in action unless closeForOtherPage caused it, and startSignIn clears that flag
 * again.
 */
#include "QOVAUpgradeSignInWindow.h"

#include "QOVAAccessibility.h"
#include "QOVAButton.h"
#include "QOVAColor.h"
#include "QOVAFont.h"
#include "QOVALabel.h"

#include <QFontMetricsF>
#include <QHideEvent>
#include <QKeyEvent>

#include <algorithm>
#include <cmath>

namespace {

constexpr int kSignInTextWidth = 359;
constexpr int kSignInTipHeight = 18;
constexpr int kSignInMaximumTipLines = 4;

} // namespace

// The prompt's height: the lines it wraps to, up to four, and never less
// than one line's box.
int QOVAUpgradeSignInWindow::tipHeight(const QString &tip)
{
    QOVALabel measure;
    measure.setFont(fontWithSFProDisplay(13, QOVAFontRegular));
    measure.setStringValue(tip);
    const double lineHeight = QFontMetricsF(measure.font()).lineSpacing();
    const double height = std::min(measure.textSize(kSignInTextWidth).height(), kSignInMaximumTipLines * lineHeight);
    // With a line spacing of 16, a five-line tip measures 80, is capped at 64 and returns 64,
    // while a one-line tip of 16 returns 18.
    return std::max(kSignInTipHeight, int(std::ceil(height)));
}

// The window grows by what the prompt's lines past the first take.
QOVAUpgradeSignInWindow::QOVAUpgradeSignInWindow(const QSizeF &size, const QOVAFirmwareModelRef &model)
    : QOVAWindow(size.width(), size.height() + tipHeight(model ? tipText(*model) : QString()) - kSignInTipHeight)
    , m_model(model)
{
    const QFont font = fontWithSFProDisplay(13, QOVAFontRegular);
    m_tipLabel = new QOVALabel(this);
    m_tipLabel->setFont(font);
    m_tipLabel->setTextColor(Qt::black);
    // The whole prompt, wrapped: the device's name is what the user checks
    // before typing the password.
    m_tipLabel->setMaximumNumberOfLines(0);
    m_tipLabel->setLineBreakMode(QOVALabel::ByWordWrapping);
    m_tipLabel->setStringValue(model ? tipText(*model) : QString());
    // Measured again from the label's own text, so the layout matches the height the window was
    // grown by.
    const int tipBox = tipHeight(m_tipLabel->stringValue());
    m_tipLabel->setGeometry(41, 43, kSignInTextWidth, tipBox);

    m_notificationLabel = new QOVALabel(this);
    m_notificationLabel->setFont(font);
    m_notificationLabel->setTextColor(colorWithString(QStringLiteral("d0021b"), 1.0));
    m_notificationLabel->setMaximumNumberOfLines(2);
    m_notificationLabel->setGeometry(41, 43 + tipBox + 8, kSignInTextWidth, 28);

    m_passwordLabel = new QOVALabel(this);
    m_passwordLabel->setFont(font);
    m_passwordLabel->setTextColor(Qt::black);
    m_passwordLabel->setStringValue(qtTrId("STRING_PASSWORD"));
    // QRect::bottom() is top + height - 1, hence the + 1. With a one-line tip this gives 43 + 18 +
    // 8 + 28 + 8 = 105.
    const int passwordTop = m_notificationLabel->geometry().bottom() + 1 + 8;
    m_passwordLabel->setGeometry(41, passwordTop, 88, 18);

    m_passwordTextField = new QOVASecureTextView(this);
    m_passwordTextField->setSecureDelegate(this);
    QOVAAccessibility::setLabel(m_passwordTextField, m_passwordLabel);
    // The field starts 6 past the 88-wide label and sits 1 lower, so its 16 pixels centre on the
    // label's 18.
    m_passwordTextField->setGeometry(41 + 88 + 6, passwordTop + (18 - 16) / 2, 179, 16);

    m_signInButton = new QOVAButton(this);
    m_signInButton->setTextString(qtTrId("STRING_SIGN_IN"));
    m_cancelButton = new QOVAButton(this);
    m_cancelButton->setTextString(qtTrId("STRING_CANCEL"));
    setButtonRole(m_cancelButton, ButtonRole::Reject);
    formatButton(m_cancelButton, true, false);
    // Sign In starts formatted as secureTextViewTextChange leaves it for an empty field.
    formatButton(m_signInButton, false, false);
    connect(m_signInButton, &QOVAButton::clicked, this, [this] { signInAdminUser(); });
    connect(m_cancelButton, &QOVAButton::clicked, this, [this] { orderOut(); });

    const int w = qRound(windowSize().width());
    const int h = qRound(windowSize().height());
    // Each button is at least 67 wide, wider for long text. Sign In sits 20 from the right and
    // bottom edges and Cancel 15 to its left: at width 440 with two 67-wide buttons, Sign In is at
    // x 353 and Cancel at 271.
    const int signInWidth = std::max(67, int(std::ceil(m_signInButton->textLength())));
    m_signInButton->setGeometry(w - 20 - signInWidth, h - 20 - 19, signInWidth, 19);
    const int cancelWidth = std::max(67, int(std::ceil(m_cancelButton->textLength())));
    m_cancelButton->setGeometry(m_signInButton->x() - 15 - cancelWidth, h - 20 - 19, cancelWidth, 19);
}

QString QOVAUpgradeSignInWindow::tipText(const QOVAFirmwareModel &model)
{
    // A device that shares its name with another is told apart by its
    // serial number, as its row is.
    if (model.type == 3 || model.deviceName.isEmpty())
        return QStringLiteral("%1 %2.").arg(qtTrId("STRING_UPGRADE_SIGN_IN_TIPS"), model.namedWithSerial(model.productName));
    return QStringLiteral("%1 %2 - %3.")
        .arg(qtTrId("STRING_UPGRADE_SIGN_IN_TIPS"), model.productName, model.namedWithSerial(model.deviceName));
}

void QOVAUpgradeSignInWindow::showNotification(const QString &text)
{
    m_notificationLabel->setStringValue(text);
}

void QOVAUpgradeSignInWindow::signInAdminUser()
{
    // An empty password never reaches the delegate, and with no delegate set the click does
    // nothing.
    if (m_passwordTextField->passwordString().isEmpty())
        return;
    if (m_delegate)
        m_delegate->signInUsingPassword(this, m_passwordTextField->passwordString());
}

void QOVAUpgradeSignInWindow::hideEvent(QHideEvent *event)
{
    QOVAWindow::hideEvent(event);
    // (Not when the desktop hides it with a minimised main window.)
    if (!event->spontaneous() && !m_closingForOtherPage && m_model)
        m_model->signIn.stop();
}

void QOVAUpgradeSignInWindow::closeForOtherPage()
{
    // Set before close(), so the hideEvent that close() raises leaves the sign-in running.
    m_closingForOtherPage = true;
    close();
}

QOVAActionTicket QOVAUpgradeSignInWindow::startSignIn()
{
    // Cleared so that a later user close of this window stops the new sign-in. Without a model the
    // ticket is none.
    m_closingForOtherPage = false;
    return m_model ? m_model->signIn.start() : QOVAActionTicket::none();
}

void QOVAUpgradeSignInWindow::secureTextViewTextChange(QOVASecureTextView *, QLineEdit *)
{
    const bool filled = !m_passwordTextField->passwordString().isEmpty();
    // Runs on each edit, so Sign In's look follows whether the field holds anything.
    formatButton(m_signInButton, filled, filled);
}

void QOVAUpgradeSignInWindow::keyPressEvent(QKeyEvent *event)
{
    // Return and keypad Enter both sign in, but only with a password. Otherwise, and for other
    // keys, the window's own handling applies.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        && !m_passwordTextField->passwordString().isEmpty()) {
        signInAdminUser();
        event->accept();
        return;
    }
    QOVAWindow::keyPressEvent(event);
}
