/*
 * Shows the saved networks as a scrolling list with a forget button on each row. The constructor
 * builds the scroll area and the Close button, lays them out, and asks the delegate for the saved
 * list. The answer arrives through connectedWiFiInformation and becomes names, then QOVAWifiModel
 * entries in setupData, then rows in reloadData. reloadData reuses cells, adds or deletes cells to
 * match the model count, and stacks them from the top. A cell shows its delete button while
 * hovered and reports a click to the window through forgetWifi. forgetWifi drops the model entry
 * and the cell, lays the list out again, and sends the network's name to the delegate.
 */
#include "QOVAWifiManageWindow.h"

#include "SavedSSIDInfoModel.h"

#include "QOVAButton.h"
#include "QOVAColor.h"
#include "QOVAFont.h"
#include "QOVAImageView.h"
#include "QOVALabel.h"
#include "QOVAScrollView.h"

#include <QIcon>
#include <QJsonArray>
#include <QPainter>
#include <QPushButton>
#include <QtMath>

namespace {

// This is the vertical gap between rows, so rows start at 0, kRowHeight + 8, 2 × (kRowHeight + 8),
// and so on.
constexpr int kManageRowSpacing = 8;

} // namespace

// --- row ------------------------------------------------------------------------

QOVAWifiCell::QOVAWifiCell(QWidget *parent)
    : QWidget(parent)
{
    // With hover tracking on, entering and leaving the row trigger repaints, so the highlight
    // follows the pointer.
    setAttribute(Qt::WA_Hover);
    m_wifiImageView = new QOVAImageView(this);
    m_wifiImageView->setImageName(QStringLiteral("wifi_icon"));
    m_wifiImageView->setGeometry(10, 4, 16, 16);
    m_securityImageView = new QOVAImageView(this);
    m_securityImageView->setImageName(QStringLiteral("security"));
    // The security icon sits at x 30, just right of the 16-point Wi-Fi icon; the name starts at x
    // 52.
    m_securityImageView->setGeometry(10 + 16 + 4, 5, 14, 14);
    m_wifiNameLabel = new QOVALabel(this);
    m_wifiNameLabel->setFont(fontWithSFProDisplay(12, QOVAFontRegular));
    m_wifiNameLabel->setTextColor(colorWithString(QStringLiteral("000000"), 0.85));
    m_wifiNameLabel->setMaximumNumberOfLines(1);
    // Long names stay on one line and are cut at the end.
    m_wifiNameLabel->setLineBreakMode(QOVALabel::ByTruncatingTail);
    m_wifiNameLabel->setGeometry(10 + 16 + 26, 3, 175, 18);
    m_deleteButton = new QPushButton(this);
    m_deleteButton->setFlat(true);
    m_deleteButton->setIcon(QIcon(QOVAImageView::imagePath(QStringLiteral("clear"))));
    m_deleteButton->setIconSize(QSize(16, 16));
    m_deleteButton->setStyleSheet(QStringLiteral("QPushButton { border: none; background: transparent; }"));
    m_deleteButton->hide();
    // The pressed and released handlers swap the icon to give visual feedback on the press.
    connect(m_deleteButton, &QPushButton::pressed, this, [this] {
        m_deleteButton->setIcon(QIcon(QOVAImageView::imagePath(QStringLiteral("clear_press"))));
    });
    connect(m_deleteButton, &QPushButton::released, this, [this] {
        m_deleteButton->setIcon(QIcon(QOVAImageView::imagePath(QStringLiteral("clear"))));
    });
    connect(m_deleteButton, &QPushButton::clicked, this, [this] { clickDeleteBtn(); });
}

void QOVAWifiCell::updateWithModel(const QOVAWifiModel &model)
{
    m_securityImageView->setVisible(model.isSecurity);
    m_wifiNameLabel->setStringValue(model.wifiName);
    if (model.isFolded)
        m_isSelected = false;
    update();
}

void QOVAWifiCell::clickDeleteBtn()
{
    if (m_delegate)
        m_delegate->forgetWifi(this);
}

void QOVAWifiCell::enterEvent(QEnterEvent *event)
{
    QWidget::enterEvent(event);
    m_mouseInside = true;
    // The button is placed against the right edge on each entry, since the row's width can change
    // between hovers. A 300-wide row puts it at x 276.
    m_deleteButton->setGeometry(width() - 8 - 16, 4, 16, 16);
    m_deleteButton->show();
    update();
}

void QOVAWifiCell::leaveEvent(QEvent *event)
{
    QWidget::leaveEvent(event);
    m_mouseInside = false;
    // A selected row keeps its delete button visible after the pointer leaves.
    if (!m_isSelected)
        m_deleteButton->hide();
    update();
}

void QOVAWifiCell::paintEvent(QPaintEvent *)
{
    // An idle row paints nothing, so the list's grey background shows through.
    if (!m_mouseInside && !m_isSelected)
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(colorWithString(QStringLiteral("d8d8d8"), 1.0));
    p.drawRoundedRect(rect(), 12, 12);
}

// --- window ---------------------------------------------------------------------

QOVAWifiManageWindow::QOVAWifiManageWindow(double width, double height)
    : QOVAWifiBaseWindow(width, height)
{
    setTitleText(qtTrId("STRING_MANAGE_KNOWN_NETWORKS"));
    m_tableContainer = new QOVAScrollView(contentView());
    m_tableContainer->setFrameShape(QFrame::NoFrame);
    m_tableContainer->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_tableContainer->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // The list widget is not stretched by the scroll area; reloadData sets its size itself.
    m_tableContainer->setWidgetResizable(false);
    m_wifiListView = new QWidget;
    m_wifiListView->setAutoFillBackground(true);
    QPalette palette = m_wifiListView->palette();
    palette.setColor(QPalette::Window, colorWithString(QStringLiteral("ededed"), 1.0));
    m_wifiListView->setPalette(palette);
    m_tableContainer->setWidget(m_wifiListView);

    m_okButton = new QOVAButton(contentView());
    m_okButton->setQovaButtonType(0);
    m_okButton->setTextFont(fontWithSFProDisplay(13, QOVAFontRegular));
    m_okButton->setTextColor(colorWithString(QStringLiteral("000000"), 0.85));
    m_okButton->setTextString(qtTrId("STRING_CLOSE"));
    setButtonRole(m_okButton, ButtonRole::Reject);
    formatButton(m_okButton, true, false);
    connect(m_okButton, &QOVAButton::clicked, this, [this] { closeWindow(); });
    placeViews();
    requestWiFiConnectedList();
}

void QOVAWifiManageWindow::placeViews()
{
    if (!m_tableContainer)
        return;
    // The list sits right of the picture and above the button area. A 420 by 300 window gives 144,
    // 49, 261, 179.
    m_tableContainer->setGeometry(144, 49, qMax(0, width() - 144 - 15), qMax(0, height() - 49 - 72));
    const int buttonWidth = qMax(67, qCeil(m_okButton->textLength()));
    // Example: with width 420 and a 67-wide button, x is 320, and y is qRound(255.5) = 256.
    m_okButton->setGeometry(width() - 33 - buttonWidth, qRound(height() - 25.5 - 19), buttonWidth, 19);
    // The rows are laid out again so they take the new list width.
    reloadData();
}

void QOVAWifiManageWindow::resizeEvent(QResizeEvent *event)
{
    QOVAWifiBaseWindow::resizeEvent(event);
    placeViews();
}

void QOVAWifiManageWindow::requestWiFiConnectedList()
{
    if (QOVAWifiManageWindowDelegate *delegate = m_delegate.get())
        delegate->wifiManageWindow(this);
}

void QOVAWifiManageWindow::connectedWiFiInformation(const SavedSSIDInfoModel &model)
{
    QStringList names;
    // A non-string entry becomes an empty name.
    for (const QJsonValue &value : model.saved_ssid_info)
        names << value.toString();
    setupData(names);
}

void QOVAWifiManageWindow::setupData(const QStringList &names)
{
    m_wifiModelList.clear();
    for (const QString &name : names) {
        QOVAWifiModel model;
        model.wifiName = name;
        // Names listed in m_openNetworks show no lock icon; every other name shows it.
        model.isSecurity = !m_openNetworks.contains(name);
        m_wifiModelList << model;
    }
    reloadData();
}

void QOVAWifiManageWindow::reloadData()
{
    // Rows are 5 narrower than the scroll area.
    const int rowWidth = qMax(0, m_tableContainer->width() - 5);
    // Cells are reused; surplus cells are deleted from the end.
    while (m_cells.size() > m_wifiModelList.size())
        delete m_cells.takeLast();
    while (m_cells.size() < m_wifiModelList.size()) {
        // New cells report their delete clicks back to this window.
        auto *cell = new QOVAWifiCell(m_wifiListView);
        cell->setDelegate(this);
        cell->show();
        m_cells << cell;
    }
    int top = 0;
    for (int i = 0; i < m_cells.size(); ++i) {
        m_cells[i]->setGeometry(0, top, rowWidth, QOVAWifiCell::kRowHeight);
        m_cells[i]->updateWithModel(m_wifiModelList.at(i));
        top += QOVAWifiCell::kRowHeight + kManageRowSpacing;
    }
    // The list is at least as tall as the scroll area, so its background fills the view even when
    // there are few rows.
    m_wifiListView->resize(rowWidth, qMax(top, m_tableContainer->height()));
}

void QOVAWifiManageWindow::closeWindow()
{
    orderOut();
}

void QOVAWifiManageWindow::forgetWifi(QOVAWifiCell *cell)
{
    // indexOf gives -1 for a cell that is no longer listed, and the check below then ignores it.
    const int row = int(m_cells.indexOf(cell));
    if (row < 0 || row >= m_wifiModelList.size())
        return;
    const QString name = m_wifiModelList.takeAt(row).wifiName;
    // The row goes at once; the cell is released after its click returns.
    m_cells.removeAt(row);
    cell->hide();
    cell->deleteLater();
    reloadData();
    // The row is removed locally before the delegate is told, without waiting for any answer.
    if (QOVAWifiManageWindowDelegate *delegate = m_delegate.get())
        delegate->wifiManageDeleteWindow(this, QJsonObject{{QStringLiteral("ssid"), name}});
}
