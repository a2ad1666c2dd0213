/*
 * Builds the on-screen display page: a describing text picked by product name, a caption, a switch
 * and a state label beside it. A flip of the switch updates the label at once and passes the new
 * state to the delegate. The controller's replies are stored through confirmRecord and shown by
 * showRecord with the switch's signals blocked. Show and hide events caused by the program itself
 * ask the delegate for the current state.
 */
#include "QOVAOSDView.h"

#include "QOVAAccessibility.h"

#include "QOVAOSDViewDelegate.h"

#include "ITSwitch.h"
#include "QOVAColor.h"
#include "QOVAFont.h"
#include "QOVALabel.h"
#include "log/log.h"

#include <QJsonObject>

#include <QEvent>
#include <QSignalBlocker>

#include <cmath>

namespace {
constexpr int kOsdDividerBottom = 45;
constexpr int kOsdPageWidth = 619;

QString describingKey(const QString &productName)
{
    // Two product names have their own describing text; any other gives an empty key, and the
    // describing label then gets zero height.
    if (productName == QLatin1String("Skarnfel Tolm USB"))
        return QStringLiteral("STRING_OSD_DESCRIBE_VASKO");
    if (productName == QLatin1String("Zentaro Halvex"))
        return QStringLiteral("STRING_OSD_DESCRIBE_HALVEX");
    return QString();
}
} // namespace

QOVAOSDView::QOVAOSDView(const QString &productName, QWidget *parent)
    : QOVADisplayBaseView(parent), m_productName(productName)
{
    detailViewName()->setStringValue(qtTrId("STRING_OSD"));
    customizeOSDView();
}

void QOVAOSDView::setDelegate(QOVAOSDViewDelegate *delegate)
{
    m_delegate = delegate;
    m_delegateGuard = dynamic_cast<QObject *>(delegate);
    m_delegateGuarded = m_delegateGuard != nullptr;
}

QOVAOSDViewDelegate *QOVAOSDView::delegate() const
{
    if (m_delegateGuarded && !m_delegateGuard)
        return nullptr;
    return m_delegate;
}

void QOVAOSDView::customizeOSDView()
{
    const QFont font = fontWithSFProDisplay(13, 1);
    const QColor text = colorWithString(QStringLiteral("2e2e2e"), 1.0);
    auto makeLabel = [&](const char *name) {
        auto *label = new QOVALabel(this);
        label->setObjectName(QLatin1String(name));
        label->setFont(font);
        label->setTextColor(text);
        label->show();
        return label;
    };

    m_describeLabel = makeLabel("describeLabel");
    const QString key = describingKey(m_productName);
    if (!key.isEmpty())
        m_describeLabel->setStringValue(qtTrId(qPrintable(key)));
    // Page width less a 36 px margin on each side: 619 - 72 = 547.
    const int describeWidth = kOsdPageWidth - 36 - 36;
    // The height is that of the text wrapped at this width, rounded up.
    const int describeHeight = key.isEmpty() ? 0 : int(std::ceil(m_describeLabel->textSize(describeWidth).height()));
    m_describeLabel->setGeometry(36, kOsdDividerBottom + 24, describeWidth, describeHeight);

    m_osdLabel = makeLabel("osdLabel");
    m_osdLabel->setStringValue(QStringLiteral("%1:").arg(qtTrId("STRING_OSD")));
    // With no describing text, the label starts at 69 with zero height, so its bottom() reads 68
    // and the caption sits at 93.
    const int captionTop = m_describeLabel->geometry().bottom() + 1 + 24;
    m_osdLabel->setGeometry(36, captionTop, 150, 24);

    m_osdSwitch = new ITSwitch(this);
    m_osdSwitch->setObjectName(QStringLiteral("osdSwitch"));
    QOVAAccessibility::setLabel(m_osdSwitch, m_osdLabel);
    m_osdSwitch->setTintColor(colorWithString(QStringLiteral("0077bd"), 1.0));
    m_osdSwitch->setChecked(false);
    // The switch sits at x 201, 15 px after the 150 px caption, and 3 px lower to centre its 18 px
    // in the 24 px row.
    m_osdSwitch->setGeometry(36 + 150 + 15, captionTop + (24 - 18) / 2, 38, 18);
    m_osdSwitch->show();
    connect(m_osdSwitch, &ITSwitch::triggered, this, [this] { clickOSDEnable(); });
    // The switch is held through the read gate until the state read arrives.
    holdUntilRead({m_osdSwitch});

    m_statusLabel = makeLabel("statusLabel");
    m_statusLabel->setGeometry(m_osdSwitch->geometry().right() + 1 + 8, captionTop, 80, 24);
}

void QOVAOSDView::clickOSDEnable()
{
    const bool on = m_osdSwitch->checked();
    QOVA_LOG(INFO, UI, "switchOSD:%d", on ? 1 : 0);
    // The label follows the switch while the device is asked.
    showState(on);
    if (QOVAOSDViewDelegate *d = delegate())
        d->osdView(this, on);
}

void QOVAOSDView::requestOSDInfoStatus()
{
    if (QOVAOSDViewDelegate *d = delegate())
        d->osdViewGetStatus(this);
}

void QOVAOSDView::showState(bool enabled)
{
    // Blocking the switch's signals stops the programmatic setChecked from emitting any of them
    // while it runs.
    QSignalBlocker block(m_osdSwitch);
    m_osdSwitch->setChecked(enabled);
    m_statusLabel->setStringValue(qtTrId(enabled ? "STRING_ON" : "STRING_OFF"));
}

void QOVAOSDView::setOSDEnabled(bool enabled)
{
    // Stored under the enable key that showRecord reads back.
    confirmRecord(QJsonObject{{QStringLiteral("enable"), enabled}});
}

void QOVAOSDView::setOSDFailed(bool)
{
    // Puts back the stored device state, whatever value failed; before the first read nothing
    // changes.
    if (isDeviceValuesRead())
        showRecord(0);
}

void QOVAOSDView::showRecord(int)
{
    showState(record().value(QStringLiteral("enable")).toBool());
}

void QOVAOSDView::showUnread(int)
{
    // An unread state shows neither switch position and an empty label.
    m_osdSwitch->showNoValue();
    m_statusLabel->setStringValue(QString());
}

bool QOVAOSDView::event(QEvent *event)
{
    const bool handled = QOVADisplayBaseView::event(event);
    // Coming on screen and leaving it (another page replaces this one) both
    // ask for the state.
    if ((event->type() == QEvent::Show || event->type() == QEvent::Hide) && !event->spontaneous())
        requestOSDInfoStatus();
    return handled;
}
