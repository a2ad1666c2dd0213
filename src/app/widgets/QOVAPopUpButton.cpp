#include "QOVAPopUpButton.h"

#include "QOVAColor.h"
#include "QOVAAccessibility.h"
#include "QOVAFocus.h"
#include "QOVAFont.h"

#include <QAbstractItemView>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QStandardItemModel>
#include <QWheelEvent>

namespace {
constexpr int kArrowAreaWidth = 18;
constexpr int kTitleInset = 8;  // the usual title inset, before the 5-point shift
constexpr int kTitleShift = 5;
}

QOVAPopUpButton::QOVAPopUpButton(QWidget *parent)
    : QComboBox(parent)
{
    QOVAAccessibility::install();
    setFont(fontWithSFProDisplay(13, QOVAFontRegular));
    setFocusPolicy(Qt::TabFocus);
    setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    // The opened list says the item chosen, where the keys start in it.
    QOVAAccessibility::readCurrentItemOnFocus(view());
    connect(this, &QComboBox::activated, this, [this](int index) {
        if (m_steppingClosed)
            return;
        // A pick from the list, or a page's own: the choice, whatever was
        // stepped to before.
        m_pendingFrom = -1;
        emit chosen(index);
    });
    // An item the page shows (a value read from the device) replaces one
    // stepped to and not chosen.
    connect(this, &QComboBox::currentIndexChanged, this, [this] {
        if (!m_steppingClosed)
            m_pendingFrom = -1;
        keepRowsOnChoice();
    });
}

void QOVAPopUpButton::hidePopup()
{
    QComboBox::hidePopup();
    // The list's pick (Return, a click) is read from its row once it has
    // closed: the row goes back to the choice after that.
    QMetaObject::invokeMethod(this, [this] { keepRowsOnChoice(); }, Qt::QueuedConnection);
}

void QOVAPopUpButton::keepRowsOnChoice()
{
    // Qt puts the list's row on the choice only as the list opens; closed,
    // it stays where the last walk ended (Escape, or a choice the page made
    // since), and whatever reads the closed list would find that row.
    QAbstractItemView *rows = view();
    if (!rows || rows->isVisible() || !rows->selectionModel())
        return;
    const QModelIndex choice = model()->index(currentIndex(), modelColumn(), rootModelIndex());
    if (rows->currentIndex() != choice)
        rows->selectionModel()->setCurrentIndex(choice, QItemSelectionModel::ClearAndSelect);
}

void QOVAPopUpButton::setFontWithString(const QString &color, double alpha, double size, int type)
{
    const QColor c = colorWithString(color, alpha);
    const QFont f = fontWithSFProDisplay(size, type);
    for (int i = 0; i < count(); ++i) {
        setItemData(i, QBrush(c), Qt::ForegroundRole);
        setItemData(i, f, Qt::FontRole);
    }
    update();
}

void QOVAPopUpButton::addItemWithTitle(const QString &title)
{
    const int existing = findText(title, Qt::MatchExactly);
    if (existing >= 0)
        removeItem(existing);
    addItem(title);
}

void QOVAPopUpButton::addItemsWithTitles(const QStringList &titles)
{
    for (const QString &title : titles)
        addItemWithTitle(title);
}

void QOVAPopUpButton::insertItemWithTitle(const QString &title, int index)
{
    const int existing = findText(title, Qt::MatchExactly);
    if (existing >= 0) {
        removeItem(existing);
        if (existing < index)
            --index;
    }
    insertItem(std::clamp(index, 0, count()), title);
}

void QOVAPopUpButton::removeAllItems()
{
    clear();
}

void QOVAPopUpButton::refillKeepingTheRowOn(const std::function<void()> &fill)
{
    QAbstractItemView *rows = view();
    const bool open = rows && rows->isVisible();
    const QString on = open ? rows->currentIndex().data().toString() : QString();
    removeAllItems();
    fill();
    if (!open || on.isEmpty())
        return;
    const int at = findText(on, Qt::MatchExactly);
    if (at >= 0)
        rows->setCurrentIndex(model()->index(at, modelColumn(), rootModelIndex()));
}

void QOVAPopUpButton::selectItemAtIndex(int index)
{
    setCurrentIndex(index);
}

void QOVAPopUpButton::selectItemWithTitle(const QString &title)
{
    setCurrentIndex(findText(title, Qt::MatchExactly));
}

QStringList QOVAPopUpButton::itemTitles() const
{
    QStringList titles;
    for (int i = 0; i < count(); ++i)
        titles.append(itemText(i));
    return titles;
}

QColor QOVAPopUpButton::faceColor() const
{
    return isEnabled() ? QColor(Qt::white) : colorWithString(QStringLiteral("#ececec"), 1.0);
}

QRect QOVAPopUpButton::titleRect() const
{
    const int x = kTitleInset - kTitleShift;
    return QRect(x, 0, std::max(0, width() - x - kArrowAreaWidth), height());
}

QString QOVAPopUpButton::shownTitle() const
{
    const int index = currentIndex();
    if (index < 0)
        return {};
    const QVariant fontData = itemData(index, Qt::FontRole);
    const QFont f = fontData.isValid() ? fontData.value<QFont>() : font();
    return QFontMetrics(f).elidedText(currentText(), Qt::ElideRight, titleRect().width());
}

void QOVAPopUpButton::paintEvent(QPaintEvent *)
{
    paintFace();
    paintFocus();
}

void QOVAPopUpButton::paintFace()
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);

    // The face takes the fill colour inside the bezel's edge.
    const QRectF outer = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    p.setPen(Qt::NoPen);
    p.setBrush(faceColor());
    p.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 2, 2);

    // The bezel's edge and arrow show over the fill: the edge as a control's
    // edge on white (3:1 and more), fainter while disabled.
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(isEnabled() ? colorWithString(QLatin1String(QOVAEdgeColor::control), 1.0) : QColor(0, 0, 0, 40), 1));
    p.drawRoundedRect(outer, 2.5, 2.5);

    const QColor arrowColor = isEnabled() ? QColor(0x4a, 0x4a, 0x4a) : QColor(0xa0, 0xa0, 0xa0);
    const double cx = width() - kArrowAreaWidth / 2.0;
    const double cy = height() / 2.0;
    QPainterPath arrow;
    arrow.moveTo(cx - 3.5, cy - 1.75);
    arrow.lineTo(cx, cy + 1.75);
    arrow.lineTo(cx + 3.5, cy - 1.75);
    p.setPen(QPen(arrowColor, 1.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPath(arrow);

    // The selected item's title, in its own style when it has one.
    const int index = currentIndex();
    if (index < 0)
        return;
    const QVariant fontData = itemData(index, Qt::FontRole);
    const QVariant colorData = itemData(index, Qt::ForegroundRole);
    const QFont f = fontData.isValid() ? fontData.value<QFont>() : font();
    QColor c = colorData.isValid() ? colorData.value<QBrush>().color() : QColor(Qt::black);
    if (!isEnabled())
        c.setAlphaF(c.alphaF() * 0.5f);
    p.setFont(f);
    p.setPen(c);
    p.drawText(titleRect(), Qt::AlignLeft | Qt::AlignVCenter, shownTitle());
}

void QOVAPopUpButton::paintFocus()
{
    if (!QOVAFocus::showsFocus(this))
        return;
    QPainter p(this);
    QOVAFocus::drawRing(p, rect(), 3, {faceColor()});
}

void QOVAPopUpButton::keyPressEvent(QKeyEvent *event)
{
    const bool listShown = view() && view()->isVisible();
    const bool plain = !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
    // A change stepped to with the list closed: Return chooses it, Escape
    // takes it back.
    if (!listShown && hasPendingChoice() && plain) {
        if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
            event->accept();
            commitPending();
            return;
        }
        if (event->key() == Qt::Key_Escape) {
            event->accept();
            const int back = m_pendingFrom;
            m_pendingFrom = -1;
            setCurrentIndex(back);
            return;
        }
    }
    // Return on the closed list is not the list's: it goes on to the
    // window's default action (a dialog's default button, a set-up step's
    // Next), as on the desktop's own drop-downs. Space, F4 or Alt+Down open
    // the list.
    if (!listShown && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)) {
        event->ignore();
        return;
    }
    // With the list closed, a key that would step to another item (an arrow,
    // Page Up or Down, Home, End, or a letter of an item's title) opens the
    // list instead: the choice, and what the page does with it, waits for
    // Return or a click in the list, never happening on the way through.
    if (!listShown && isEnabled() && !(event->modifiers() & (Qt::ControlModifier | Qt::MetaModifier))) {
        switch (event->key()) {
        case Qt::Key_Up:
        case Qt::Key_Down:
        case Qt::Key_PageUp:
        case Qt::Key_PageDown:
        case Qt::Key_Home:
        case Qt::Key_End:
            event->accept();
            showPopup();
            return;
        default:
            break;
        }
        const QString text = event->text();
        if (!(event->modifiers() & Qt::AltModifier) && !text.isEmpty() && text.at(0).isPrint()
            && !text.at(0).isSpace()) {
            event->accept();
            showPopup();
            // The letter goes on to the open list, which moves to the item.
            if (view())
                view()->keyboardSearch(text);
            return;
        }
    }
    if (listShown) {
        QComboBox::keyPressEvent(event);
        return;
    }
    stepClosed(event);
}

void QOVAPopUpButton::stepClosed(QKeyEvent *event)
{
    // Whatever QComboBox does with a key while the list is closed (a step
    // by a letter typed with Alt, say) shows an item, chosen only later.
    const int before = currentIndex();
    m_steppingClosed = true;
    QComboBox::keyPressEvent(event);
    m_steppingClosed = false;
    if (currentIndex() != before && !hasPendingChoice())
        m_pendingFrom = before;
    if (hasPendingChoice() && currentIndex() == m_pendingFrom)
        m_pendingFrom = -1;
}

void QOVAPopUpButton::commitPending()
{
    if (!hasPendingChoice())
        return;
    m_pendingFrom = -1;
    emit chosen(currentIndex());
}

void QOVAPopUpButton::focusOutEvent(QFocusEvent *event)
{
    QComboBox::focusOutEvent(event);
    // The list opening, or another window coming in front, is no leaving.
    if (event->reason() != Qt::PopupFocusReason && event->reason() != Qt::ActiveWindowFocusReason)
        commitPending();
}

void QOVAPopUpButton::wheelEvent(QWheelEvent *event)
{
    // A pop-up button does not step through its items with the wheel.
    event->ignore();
}

void QOVAPopUpButton::changeEvent(QEvent *event)
{
    QComboBox::changeEvent(event);
    if (event->type() == QEvent::ParentChange && !window()->isVisible())
        hidePopup();
}

void QOVAPopUpButton::hideEvent(QHideEvent *event)
{
    // Taken out of its window: an open list closes with it, and an item
    // stepped to and not chosen goes back.
    hidePopup();
    if (hasPendingChoice())
        setCurrentIndex(m_pendingFrom);
    QComboBox::hideEvent(event);
}
