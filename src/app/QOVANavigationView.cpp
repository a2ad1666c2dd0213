/*
 * Draws the top navigation bar and handles dragging the window by it: two segment items centred in
 * a subview, a white indicator line under the selected one, a back button, and a background colour
 * chosen by the style. A click on a segment reaches didSelectedSegmentItem, which tells the
 * application delegate and then moves the selection through changeIndicatorWithItem;
 * selectNavigateItem moves it without telling anyone. The segments must exist before any button is
 * given the bar's colour as its focus backdrop, and setNavigationStyle gives it again whenever the
 * colour changes.
 */
#include "QOVANavigationView.h"

#include "AppDelegate.h"
#include "QOVASegmentItem.h"

#include "QOVAButton.h"
#include "QOVAColor.h"
#include "QOVAImageView.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QWindow>

namespace {

constexpr int kBarWidth = 820;
constexpr int kBarHeight = 56;
constexpr int kSegmentTop = 2;
constexpr int kSegmentBottom = 6;
constexpr int kSegmentGap = 54;

// The white line under the selected segment, with rounded ends.
class IndicatorLine : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        path.addRoundedRect(QRectF(rect()), 1.5, 1.5);
        p.fillPath(path, Qt::white);
    }
};

} // namespace

// Until setNavigationStyle is called, m_style stays -1 while the colour already matches style 0
// and no child is hidden.
QOVANavigationView::QOVANavigationView(QWidget *parent)
    : QWidget(parent)
    , m_backgroundColor(colorWithString(QStringLiteral("222222"), 1.0))
{
    resize(kBarWidth, kBarHeight);
    m_segmentView = new QWidget(this);
    m_backButton = new QOVAButton(this);
    m_backButton->setBackgroundColor(Qt::transparent);
    m_backButton->hiddenImage(true);
    m_backButton->setAccessibleName(qtTrId("STRING_NAV_BACK_TO_LIST"));
    m_backImage = new QOVAImageView(m_backButton);
    m_backImage->setImageScaling(QOVAImageView::ScaleAxesIndependently);
    m_backImage->setImageName(QStringLiteral("back"));
    connect(m_backButton, &QOVAButton::clicked, this, [this] { navigationPop(); });
    m_indicateLine = new IndicatorLine(this);
    m_indicateLine->setAttribute(Qt::WA_TransparentForMouseEvents);
    // Must run before the loop below: m_settingItem and m_updateItem stay null until it creates
    // them.
    layoutSegmentView();
    for (QOVAButton *button : {static_cast<QOVAButton *>(m_settingItem), static_cast<QOVAButton *>(m_updateItem),
                               m_backButton})
        button->setFocusBackdrop(m_backgroundColor);
}

void QOVANavigationView::layoutSegmentView()
{
    m_settingItem = new QOVASegmentItem(QStringLiteral("Device_unselect"), QStringLiteral("Device_select"),
                                        qtTrId("STRING_DEVICE_SETTINGS"), m_segmentView);
    m_settingItem->setTag(0);
    m_updateItem = new QOVASegmentItem(QStringLiteral("FirmwareUpdate_unselect"),
                                       QStringLiteral("FirmwareUpdate_select"),
                                       qtTrId("STRING_FIRMWARE_UPDATE"), m_segmentView);
    m_updateItem->setTag(1);
    m_settingItem->setNotificationText(qtTrId("STRING_NAV_NEW_DEVICE"));
    m_updateItem->setNotificationText(qtTrId("STRING_NAV_NEW_FIRMWARE"));
    for (QOVASegmentItem *item : {m_settingItem, m_updateItem})
        connect(item, &QOVAButton::clicked, this,
                [this](QOVAButton *sender) { didSelectedSegmentItem(static_cast<QOVASegmentItem *>(sender)); });

    // Each segment as wide as its caption, 54 apart, the pair centred.
    const int w0 = m_settingItem->contentWidth();
    const int w1 = m_updateItem->contentWidth();
    // For example, captions 120 and 140 wide give total 314, so the segment view starts at (820 -
    // 314) / 2 = 253, and the second item at 120 + 54 = 174 inside it, both 56 - 2 - 6 = 48 tall.
    const int total = w0 + kSegmentGap + w1;
    m_segmentView->setGeometry((kBarWidth - total) / 2, 0, total, kBarHeight);
    // The items leave the bar's top edge and the indicator line below them
    // to the bar, so that a focus ring drawn at an item's edge lies on the
    // bar's colour.
    const int itemHeight = kBarHeight - kSegmentTop - kSegmentBottom;
    m_settingItem->setGeometry(0, kSegmentTop, w0, itemHeight);
    m_updateItem->setGeometry(w0 + kSegmentGap, kSegmentTop, w1, itemHeight);

    // Back button 8 from the left, its bottom 6 above the bar's bottom.
    m_backButton->setGeometry(8, kBarHeight - 6 - 24, 24, 24);
    // The image fills the 24 x 24 button; the button itself sits at (8, 26).
    m_backImage->setGeometry(0, 0, 24, 24);

    // Device settings (tag 0) starts selected, with the line under it.
    m_settingItem->selected();
    m_updateItem->unSelected();
    placeIndicator(m_settingItem);
}

void QOVANavigationView::placeIndicator(QOVASegmentItem *item)
{
    // 100 x 2, its bottom 3 above the bar's bottom, centred on the segment.
    m_indicated = item;
    // The item's geometry is in the segment view's coordinates; shifting it by the view's position
    // puts it in the bar's. For an item at x 0, width 120, in a view at 253, center().x() is 312,
    // so the line spans 263 to 362, centred on 313; the +1 makes up for QRect::center rounding
    // down on even widths.
    const QRect g = item->geometry().translated(m_segmentView->pos());
    m_indicateLine->setGeometry(g.center().x() + 1 - 50, kBarHeight - 3 - 2, 100, 2);
}

void QOVANavigationView::setNavigationStyle(qint64 style)
{
    // Any other style changes no colour or visibility and leaves m_style as it was, but the focus
    // backdrops are still set again and the bar repainted.
    switch (style) {
    case 0:
        m_backgroundColor = colorWithString(QStringLiteral("222222"), 1.0);
        m_segmentView->hide();
        m_backButton->hide();
        m_indicateLine->hide();
        break;
    case 1:
    case 2:
        m_backgroundColor = colorWithString(QStringLiteral("01579b"), 1.0);
        m_segmentView->show();
        // Style 1 hides the back button, style 2 shows it.
        m_backButton->setVisible(style == 2);
        m_indicateLine->show();
        break;
    default:
        break;
    }
    if (style >= 0 && style <= 2)
        m_style = int(style);
    // The focus ring of what sits on the bar stands out against the bar.
    for (QOVAButton *button : {static_cast<QOVAButton *>(m_settingItem), static_cast<QOVAButton *>(m_updateItem),
                               m_backButton})
        button->setFocusBackdrop(m_backgroundColor);
    update();
}

void QOVANavigationView::selectNavigateItem(qint64 tag)
{
    for (QOVASegmentItem *item : {m_settingItem, m_updateItem}) {
        // A tag matching neither item changes nothing.
        if (item->tag() == tag)
            changeIndicatorWithItem(item);
    }
}

void QOVANavigationView::showNotificationType(qint64 type)
{
    // Types other than 0 and 1 are ignored; removeNotificationType below follows the same rule.
    if (type == 0)
        m_settingItem->showNotification(true);
    else if (type == 1)
        m_updateItem->showNotification(true);
}

void QOVANavigationView::removeNotificationType(qint64 type)
{
    if (type == 0)
        m_settingItem->showNotification(false);
    else if (type == 1)
        m_updateItem->showNotification(false);
}

void QOVANavigationView::didSelectedSegmentItem(QOVASegmentItem *sender)
{
    // Without a shared delegate the page does not change, but the selection still moves.
    if (AppDelegate *delegate = AppDelegate::sharedDelegate())
        delegate->switchNavigationView(sender->tag());
    changeIndicatorWithItem(sender);
}

void QOVANavigationView::changeIndicatorWithItem(QOVASegmentItem *item)
{
    // Any tag other than 0 selects the update item; only the two items built here, tagged 0 and 1,
    // reach this.
    if (item->tag() == 0) {
        m_settingItem->selected();
        m_updateItem->unSelected();
    } else {
        m_updateItem->selected();
        m_settingItem->unSelected();
    }
    placeIndicator(item);
}

void QOVANavigationView::navigationPop()
{
    // Going back to the device list also clears the device-settings dot.
    if (AppDelegate *delegate = AppDelegate::sharedDelegate())
        delegate->showDeviceController(delegate->deviceListController());
    m_settingItem->showNotification(false);
}

void QOVANavigationView::paintEvent(QPaintEvent *event)
{
    QPainter p(this);
    // Only the damaged area is filled, with the colour the current style set.
    p.fillRect(event->rect(), m_backgroundColor);
}

namespace {

std::function<bool(QWindow *)> &systemMove()
{
    // A function-local static, so the mover is built on first use and shared by every bar.
    static std::function<bool(QWindow *)> move = [](QWindow *window) { return window->startSystemMove(); };
    return move;
}

} // namespace

void QOVANavigationView::setSystemMove(std::function<bool(QWindow *)> move)
{
    // An empty function puts back the default, QWindow::startSystemMove.
    systemMove() = move ? std::move(move) : [](QWindow *window) { return window->startSystemMove(); };
}

// Window drag: the window system moves the window (under Wayland a client
// cannot place its window; under X11 the window manager then keeps its
// edges and snapping). Where it cannot (no window manager, the offscreen
// platform), the window follows the pointer by exactly its movement until
// the button is released.
void QOVANavigationView::mousePressEvent(QMouseEvent *event)
{
    // Other buttons, or a bar with no window, fall through to QWidget's own handling.
    if (event->button() != Qt::LeftButton || !window()) {
        QWidget::mousePressEvent(event);
        return;
    }
    // When the mover returns true the window system drives the move, so m_dragging stays false and
    // the move events below do nothing.
    if (QWindow *handle = window()->windowHandle(); handle && systemMove()(handle)) {
        m_dragging = false;
        event->accept();
        return;
    }
    // Fallback: remember the pointer and the window's position, so each move shifts the window by
    // exactly the pointer's movement.
    m_dragging = true;
    m_lastPointer = event->globalPosition().toPoint();
    m_windowOrigin = window()->pos();
    event->accept();
}

void QOVANavigationView::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_dragging)
        return;
    const QPoint now = event->globalPosition().toPoint();
    // For example, the pointer going from (100, 10) to (105, 12) shifts the window origin by (5,
    // 2).
    m_windowOrigin += now - m_lastPointer;
    window()->move(m_windowOrigin);
    m_lastPointer = now;
    event->accept();
}

void QOVANavigationView::mouseReleaseEvent(QMouseEvent *event)
{
    // Only the left button's release ends the drag; other releases are accepted but leave it
    // running.
    if (event->button() == Qt::LeftButton)
        m_dragging = false;
    event->accept();
}
