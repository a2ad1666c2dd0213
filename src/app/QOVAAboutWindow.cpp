#include "QOVAAboutWindow.h"

#include "CommandLine.h"
#include "HyperlinkTextField.h"
#include "QOVAButton.h"
#include "QOVAColor.h"
#include "QOVAFont.h"
#include "QOVALabel.h"

#include <QIcon>
#include <QLabel>
#include <QPaintEvent>
#include <QPainter>
#include <QPixmap>
#include <QSvgRenderer>

namespace {

constexpr int kWidth = 360;
constexpr int kHeight = 296;
constexpr int kIconSize = 80;

const QString &iconFile()
{
    static const QString file = QStringLiteral(":/images/orvalinde.svg");
    return file;
}

QPixmap drawIcon(int size, qreal ratio)
{
    const int pixels = qRound(size * ratio);
    QPixmap pixmap(pixels, pixels);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    QSvgRenderer(iconFile()).render(&painter);
    painter.end();
    pixmap.setDevicePixelRatio(ratio);
    return pixmap;
}

QOVALabel *centredLabel(QWidget *parent, const QString &text, double size, int type, const char *colour, int top)
{
    auto *label = new QOVALabel(parent);
    label->setFont(fontWithSFProDisplay(size, type));
    label->setTextColor(colorWithString(QLatin1String(colour), 1.0));
    label->setAlignment(QOVALabel::AlignCenter);
    label->setStringValue(text);
    label->setGeometry(16, top, kWidth - 32, label->sizeHint().height());
    return label;
}

} // namespace

QString QOVAAboutWindow::homePage()
{
    return QStringLiteral(ORVALINDE_HOME_PAGE);
}

QIcon QOVAAboutWindow::applicationIcon()
{
    QIcon icon;
    for (const int size : {16, 32, 48, 64, 128, 256})
        icon.addPixmap(drawIcon(size, 1.0));
    return icon;
}

// The desktop's title bar, with a close button only. Under Wayland the
// compositor draws none and the title bar would be Qt's own drawing, which
// always shows minimise and maximise buttons: there the window draws
// itself, and Close is its way out.
QOVAAboutWindow::QOVAAboutWindow(QWidget *parent)
    : QOVADialog(parent, compositorPlacesWindows() ? Frame::None : Frame::Titled)
{
    // The menu item's text, without its keyboard letter mark.
    setWindowTitle(qtTrId("STRING_ABOUT_ORVALINDE").remove(QLatin1Char('&')));
    setFixedSize(kWidth, kHeight);
    setAutoFillBackground(true);
    QPalette white = palette();
    white.setColor(QPalette::Window, Qt::white);
    setPalette(white);

    auto *icon = new QLabel(this);
    icon->setPixmap(drawIcon(kIconSize, devicePixelRatioF()));
    icon->setGeometry((kWidth - kIconSize) / 2, 20, kIconSize, kIconSize);

    m_name = centredLabel(this, qtTrId("STRING_PRODUCT_NAME"), 18, QOVAFontBold, "000000", 112);
    m_version = centredLabel(this, qtTrId("STRING_ABOUT_VERSION").arg(QLatin1String(ORVALINDE_VERSION)),
                             13, QOVAFontRegular, "252525", 142);
    // Read with the product it is the version of: a screen reader reads, as
    // a dialog opens, only its lines of three words or more, and "Version
    // 1.2.3" alone would go unheard.
    m_version->setAccessibleName(
        QStringLiteral("%1 %2").arg(qtTrId("STRING_PRODUCT_NAME"), m_version->stringValue().trimmed()));
    m_copyright = centredLabel(this, CommandLine::copyrightText(), 12, QOVAFontRegular, "252525", 170);
    m_qtVersion = centredLabel(this, qtTrId("STRING_ABOUT_QT_VERSION").arg(QLatin1String(qVersion())), 12,
                               QOVAFontRegular, QOVATextColor::secondary, 192);

    // The home page, opened in the desktop's browser.
    m_homePage = new HyperlinkTextField(this);
    m_homePage->setGeometry(16, 216, kWidth - 32, 18);
    m_homePage->document()->setDefaultFont(fontWithSFProDisplay(12, QOVAFontRegular));
    m_homePage->setHtml(QStringLiteral("<p align=\"center\"><a href=\"%1\" style=\"color:#0277bd\">%1</a></p>")
                            .arg(homePage().toHtmlEscaped()));
    m_homePage->setAccessibleName(homePage());

    m_close = new QOVAButton(this);
    m_close->setQovaButtonType(1);
    m_close->hiddenImage(true);
    m_close->setTextString(qtTrId("STRING_CLOSE"));
    m_close->setGeometry((kWidth - 96) / 2, kHeight - 28 - 18, 96, 28);
    connect(m_close, &QOVAButton::clicked, this, &QDialog::accept);
    // Close is the one way out: Return and Escape both take it, and it has
    // the focus when the window opens.
    setButtonRole(m_close, ButtonRole::Accept);
    m_close->setFocus(Qt::OtherFocusReason);
    icon->setAccessibleName(qtTrId("STRING_PRODUCT_NAME"));
}

void QOVAAboutWindow::paintEvent(QPaintEvent *event)
{
    QOVADialog::paintEvent(event);
    if (!(windowFlags() & Qt::FramelessWindowHint))
        return;
    // Without the desktop's frame, its edge is drawn: the window is white
    // like the page below it.
    QPainter painter(this);
    painter.setPen(colorWithString(QStringLiteral("bdbdbd"), 1.0));
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}
