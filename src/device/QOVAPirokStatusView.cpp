/*
 * Builds a fixed information panel for one device list entry: an image at the top right, then
 * three title and value rows (name, firmware version, serial number), and a reference row. The
 * reference row's value is a one-line hyperlink to the address that supportAddress returns. Every
 * child widget is made and placed once in setupPirokStatusView from the entry's fields. A null
 * entry leaves every value at its default.
 */
#include "QOVAPirokStatusView.h"

#include "QOVAStatusText.h"

#include "QOVAColor.h"
#include "QOVAFont.h"
#include "QOVAImageView.h"
#include "QOVALabel.h"

using namespace QOVAStatusText;

QOVAPirokStatusView::QOVAPirokStatusView(const QOVADeviceListItemRef &deviceModel, QWidget *parent)
    : QOVADisplayBaseView(parent), m_deviceModel(deviceModel)
{
    // A null device model gives an empty detail name.
    detailViewName()->setStringValue(deviceModel ? deviceModel->productName : QString());
    setupPirokStatusView();
}

QString QOVAPirokStatusView::supportAddress()
{
    return QStringLiteral("https://support.orvalinde.example/usb-camera");
}

QOVALabel *QOVAPirokStatusView::makeLabel(const QString &name, int fontType)
{
    // Parented to this view, so each label is deleted with it. Titles pass fontType 1 and values
    // pass 0.
    auto *label = new QOVALabel(this);
    label->setObjectName(name);
    label->setFont(fontWithSFProDisplay(13, fontType));
    label->show();
    return label;
}

void QOVAPirokStatusView::setupPirokStatusView()
{
    const QOVADeviceListItem empty;
    // With a null model the fields come from a default entry, so the labels below need no null
    // checks. The reference lives only as long as empty, to the end of this function.
    const QOVADeviceListItem &item = m_deviceModel ? *m_deviceModel : empty;

    m_deviceImage = new QOVAImageView(this);
    m_deviceImage->setObjectName(QStringLiteral("deviceImage"));
    m_deviceImage->setImageName(QStringLiteral("Pirok"));
    // x = kPageWidth - 36 - 176 gives the 176-pixel square image a 36-pixel right margin,
    // mirroring the rows' 36-pixel left margin.
    m_deviceImage->setGeometry(kPageWidth - 36 - 176, 60, 176, 176);
    m_deviceImage->show();

    m_deviceNameTitleLabel = makeLabel(QStringLiteral("deviceNameTitleLabel"), 1);
    m_deviceNameTitleLabel->setStringValue(qtTrId("STRING_DEVICE_NAME"));
    m_deviceNameLabel = makeLabel(QStringLiteral("deviceNameLabel"), 0);
    showOnOneLine(m_deviceNameLabel);
    m_deviceNameLabel->setStringValue(item.productName);
    m_hardwareVersionTitleLabel = makeLabel(QStringLiteral("hardwareVersionTitleLabel"), 1);
    m_hardwareVersionTitleLabel->setStringValue(qtTrId("STRING_FIRMWARE_VERSION"));
    m_hardwareVersionLabel = makeLabel(QStringLiteral("hardwareVersionLabel"), 0);
    showOnOneLine(m_hardwareVersionLabel);
    m_hardwareVersionLabel->setStringValue(item.deviceVersion);
    m_serialNumberTitleLabel = makeLabel(QStringLiteral("serialNumberTitleLabel"), 1);
    m_serialNumberTitleLabel->setStringValue(qtTrId("STRING_SERIAL_NUMBER"));
    m_serialNumberLabel = makeLabel(QStringLiteral("serialNumberLabel"), 0);
    showOnOneLine(m_serialNumberLabel);
    m_serialNumberLabel->setStringValue(item.serialNumber);
    m_referenceTitleLabel = makeLabel(QStringLiteral("referenceTitleLabel"), 1);
    m_referenceTitleLabel->setStringValue(qtTrId("STRING_REFERENCE"));
    m_referenceLabel = makeLabel(QStringLiteral("referenceLabel"), 0);
    m_referenceLabel->setTextColor(colorWithString(QStringLiteral("#2d7baa"), 1.0));
    // Character wrapping capped at one line keeps a long product name from growing the row.
    m_referenceLabel->setLineBreakMode(QOVALabel::ByCharWrapping);
    m_referenceLabel->setMaximumNumberOfLines(1);
    m_referenceLabel->setStringValue(QStringLiteral("%1 %2").arg(item.productName, qtTrId("STRING_HELP")));
    m_referenceLabel->setHyperlink(supportAddress());

    int top = kSplitLineBottom + 16;
    // Rows start 16 pixels under the split line and step 32 pixels. Titles sit at x 36 and values
    // at x 200. For example, the third row's top is kSplitLineBottom + 80.
    for (auto [title, value] : {std::pair{m_deviceNameTitleLabel, m_deviceNameLabel},
                                std::pair{m_hardwareVersionTitleLabel, m_hardwareVersionLabel},
                                std::pair{m_serialNumberTitleLabel, m_serialNumberLabel}}) {
        title->setGeometry(36, top, 150, 32);
        value->setGeometry(200, top, 195, 32);
        top += 32;
    }
    // After the loop, top is kSplitLineBottom + 112, so the reference row is the fourth. Its value
    // is 5 pixels wider than the others.
    m_referenceTitleLabel->setGeometry(36, top, 150, 32);
    m_referenceLabel->setGeometry(200, top, 200, 32);
}
