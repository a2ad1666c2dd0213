/*
 * Side menu: a fixed header with the device picture and name, and below it a scroll area holding
 * the status header followed by a chain of group headers, each directly followed by its folding
 * list. A family layout fills m_chain; setupTabCellLayout stacks the items from m_shownHeight,
 * while m_targetHeight holds the height each list is heading for and one QVariantAnimation moves
 * the shown heights toward the targets. Header clicks arrive in didSelectedCell, which opens and
 * closes lists and reports the choice to the delegate; row choices arrive in
 * didSubSelectedIndexString. menuKeyPressed moves the focus over keyCells, and updateTabStop
 * leaves at most one menu cell reachable by Tab.
 */
#include "QOVATabControlView.h"

#include "QOVAColor.h"
#include "QOVADeviceModel.h"
#include "QOVAFont.h"
#include "QOVAImageView.h"
#include "QOVALabel.h"
#include "QOVADeviceNameChange.h"
#include "QOVANotificationCenter.h"
#include "QOVANotificationWindow.h"
#include "QOVAScrollView.h"
#include "QOVATabCell.h"
#include "QOVATabOrder.h"
#include "SystemSettingsSubView.h"

#include "discovery/QOVADiscoveryRules.h"
#include "log/log.h"
#include "platform/TimeScale.h"

#include <QApplication>
#include <QEasingCurve>
#include <QKeyEvent>
#include <QFontMetricsF>
#include <QScrollBar>
#include <QStyle>
#include <QVariantAnimation>

#include <cmath>

#include "QOVAMenuPalette.h"

using namespace QOVAMenuPalette;

namespace {

using QOVATabMenuTable::Family;
using QOVATabMenuTable::List;

// The status tag is 0, the value QOVATabCell checks to give the status header its coloured
// selected look.
constexpr qint64 kStatusTag = 0;
constexpr qint64 kUserSettingsTag = 1;
constexpr qint64 kAdminSettingsTag = 2;
constexpr qint64 kDiagnosticsTag = 3;

// Page names reported with a group: an administrator header click reports kPassword, and
// expandAdminSettingView later reports kFirstView.
const char kFirstView[] = "FirstView";
const char kPassword[] = "Password";

QString currentVersion()
{
    return QOVADeviceInfoSingleton::sharedDevice()->currentDeviceVersion();
}

// The key is used directly as a translation id, so it must be Latin-1.
QString localised(const QString &key)
{
    return qtTrId(key.toLatin1().constData());
}

} // namespace

QOVATabControlView::QOVATabControlView(const QString &productID, QWidget *parent)
    : QWidget(parent)
    , m_productID(productID)
{
    resize(kWidth, kHeight);
    fill(this, QStringLiteral("fbfbfb"));

    // One animation is shared by all lists; its value is the eased fraction from 0 to 1. At each
    // step a list sits at from + (to - from) * t: from 0 toward 200 at t = 0.5 gives 100. A list
    // with no start height starts at its target.
    m_animation = new QVariantAnimation(this);
    m_animation->setStartValue(0.0);
    m_animation->setEndValue(1.0);
    m_animation->setEasingCurve(QEasingCurve::InOutQuad);
    connect(m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        const double t = value.toDouble();
        for (auto it = m_targetHeight.cbegin(); it != m_targetHeight.cend(); ++it) {
            const double from = m_startHeight.value(it.key(), it.value());
            m_shownHeight[it.key()] = from + (it.value() - from) * t;
        }
        setupTabCellLayout();
    });
    connect(m_animation, &QVariantAnimation::finished, this, [this] {
        // At the end every list snaps exactly to its target, so the eased doubles leave no list a
        // fraction off.
        for (auto it = m_targetHeight.cbegin(); it != m_targetHeight.cend(); ++it)
            m_shownHeight[it.key()] = it.value();
        setupTabCellLayout();
        // A cell the keys moved to while the lists moved is on show.
        if (auto *cell = dynamic_cast<QOVAMenuCell *>(QApplication::focusWidget()); cell && isAncestorOf(cell))
            m_mainScrollView->ensureWidgetVisible(cell, 0, 0);
    });
    // Tab stops at the focused cell while the focus is in the menu, and at
    // the cell of the page on screen once it has left.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget *old, QWidget *now) {
        // Reacts only when the focus moves into, out of or within this menu.
        if ((old && isAncestorOf(old)) || (now && isAncestorOf(now)))
            updateTabStop();
    });
    QOVATabOrder::setSingleStop(this);
    QOVATabOrder::install();

    // The picture, the name and the line belong to the header, so the header
    // comes first.
    deviceView();
    // The header widget is created first so the picture, name and line below can use it as their
    // parent.
    deviceImageView();
    deviceNameLabel();
    deviceLineView();
    mainScrollView();
    statusTabCell();
    setupTabCellLayout();

    // Whether another device shares the name changes as devices come, go or
    // are renamed: the name is shown again once the device list has taken
    // the change.
    const auto showAgain = [this](const QString &, const QOVANotification &) {
        // The queued call has this view as its context, so it is dropped if the view is destroyed
        // first.
        QMetaObject::invokeMethod(this, [this] { showDeviceName(); }, Qt::QueuedConnection);
    };
    auto &center = QOVANotificationCenter::defaultCenter();
    center.addEveryDeviceObserver(QLatin1String(qova::discovery::kMatchNotification), this, showAgain);
    center.addEveryDeviceObserver(QLatin1String(qova::discovery::kRemoveNotification), this, showAgain);
    center.addEveryDeviceObserver(QLatin1String(qova::devicename::kChanged), this, showAgain);
}

QOVATabControlView::~QOVATabControlView()
{
    // Stopped so no further animation steps lay out cells while the view is being torn down.
    m_animation->stop();
}

// ---- header ---------------------------------------------------------------

QWidget *QOVATabControlView::deviceView()
{
    if (!m_deviceView) {
        m_deviceView = new QWidget(this);
        m_deviceView->setGeometry(0, 0, kWidth, kHeaderHeight);
        fill(m_deviceView, QStringLiteral("ffffff"));
    }
    return m_deviceView;
}

QOVAImageView *QOVATabControlView::deviceImageView()
{
    if (!m_deviceImageView) {
        constexpr int size = 24;
        m_deviceImageView = new QOVAImageView(deviceView());
        // A 24-pixel square at x 8, centred vertically in the header.
        m_deviceImageView->setGeometry(8, (kHeaderHeight - size) / 2, size, size);
        m_deviceImageView->setImageName(QStringLiteral("portrait_orbrin"));
    }
    return m_deviceImageView;
}

QOVALabel *QOVATabControlView::deviceNameLabel()
{
    if (!m_deviceNameLabel) {
        m_deviceNameLabel = new QOVALabel(deviceView());
        m_deviceNameLabel->setFont(fontWithSFProDisplay(12, QOVAFontItalic));
        m_deviceNameLabel->setMaximumNumberOfLines(1);
        m_deviceNameLabel->setLineBreakMode(QOVALabel::ByTruncatingTail);
        m_deviceNameLabel->setTextColor(Qt::black);
        // Left edge 40 = 8 margin + 24 picture + 8 gap; the label reaches to 5 pixels short of the
        // right edge and is at least 1 pixel tall.
        const int left = 8 + 24 + 8;
        const int height = std::max(1, int(std::ceil(QFontMetricsF(m_deviceNameLabel->font()).height())));
        m_deviceNameLabel->setGeometry(left, (kHeaderHeight - height) / 2, kWidth - 5 - left, height);
    }
    return m_deviceNameLabel;
}

QWidget *QOVATabControlView::deviceLineView()
{
    if (!m_deviceLineView) {
        m_deviceLineView = new QWidget(deviceView());
        // A one-pixel line on the header's bottom row.
        m_deviceLineView->setGeometry(0, kHeaderHeight - 1, kWidth, 1);
        fill(m_deviceLineView, QStringLiteral("cbcbcb"));
    }
    return m_deviceLineView;
}

QOVAScrollView *QOVATabControlView::mainScrollView()
{
    if (!m_mainScrollView) {
        m_mainScrollView = new QOVAScrollView(this);
        // The scroll area fills the space under the header.
        m_mainScrollView->setGeometry(0, kHeaderHeight, kWidth, kScrollHeight);
        m_mainScrollView->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        m_mainScrollView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        // The area does not size the content; updateDocument sets the content's size itself.
        m_mainScrollView->setWidgetResizable(false);
        m_mainScrollView->setAccessibleName(qtTrId("STRING_DEVICE_MENU"));
        fill(m_mainScrollView->viewport(), QStringLiteral("fbfbfb"));
        m_contentView = new QWidget;
        m_contentView->resize(kWidth, kScrollHeight);
        fill(m_contentView, QStringLiteral("fbfbfb"));
        m_mainScrollView->setWidget(m_contentView);
    }
    return m_mainScrollView;
}

void QOVATabControlView::setDeviceName(const QString &name)
{
    m_deviceName = name;
    showDeviceName();
}

void QOVATabControlView::setDeviceSerial(const QString &serialNumber)
{
    m_deviceSerial = serialNumber;
    showDeviceName();
}

void QOVATabControlView::showDeviceName()
{
    // Name and serial are combined by subjectLine; either setter rebuilds the whole line.
    deviceNameLabel()->setStringValue(
        QOVANotificationWindow::subjectLine(QOVANotificationWindow::Subject{m_deviceName, m_deviceSerial}));
}

// ---- group headers ----------------------------------------------------------

QOVATabCell *QOVATabControlView::makeTabCell(qint64 tag, const char *titleKey, const QString &normalImage,
                                             const QString &selectedImage)
{
    // Ensures m_contentView exists, since every cell is its child.
    mainScrollView();
    // The selected image comes first here, the normal image second.
    auto model = QOVATabControlModel::modelWithSelectedImageName(selectedImage, normalImage, qtTrId(titleKey));
    auto *cell = new QOVATabCell(model, m_contentView);
    cell->setTag(tag);
    cell->setDelegate(this);
    cell->resize(kWidth, kHeaderHeight);
    cell->show();
    return cell;
}

QOVATabCell *QOVATabControlView::statusTabCell()
{
    if (!m_statusTabCell) {
        m_statusTabCell = makeTabCell(kStatusTag, "STRING_STATUS", QStringLiteral("status"),
                                      QStringLiteral("status_focus"));
        // The status header starts selected and as m_selectedCell, so the first click sees the
        // status tag as the previous one.
        m_statusTabCell->selected();
        m_selectedCell = m_statusTabCell;
    }
    return m_statusTabCell;
}

QOVATabCell *QOVATabControlView::systemSettingsCell()
{
    if (!m_systemSettingsCell)
        m_systemSettingsCell = makeTabCell(kUserSettingsTag, "STRING_USER_SETTINGS", QStringLiteral("settings"),
                                           QStringLiteral("settings_focus"));
    return m_systemSettingsCell;
}

QOVATabCell *QOVATabControlView::adminSettingsCell()
{
    if (!m_adminSettingsCell)
        m_adminSettingsCell = makeTabCell(kAdminSettingsTag, "STRING_ADMIN_SETTINGS", QStringLiteral("general"),
                                          QStringLiteral("generalfocus"));
    return m_adminSettingsCell;
}

QOVATabCell *QOVATabControlView::diagnosticsCell()
{
    if (!m_diagnosticsCell)
        m_diagnosticsCell = makeTabCell(kDiagnosticsTag, "STRING_DIAGNOSTICS", QStringLiteral("Diagnostics"),
                                        QStringLiteral("Diagnostics_focus"));
    return m_diagnosticsCell;
}

std::vector<QOVATabCell *> QOVATabControlView::tabCells() const
{
    std::vector<QOVATabCell *> cells;
    // Fixed order; headers not yet made are skipped. With only the Pirok layout no group header is
    // ever made, so only the status header is returned.
    for (QOVATabCell *cell : {m_statusTabCell, m_systemSettingsCell, m_adminSettingsCell, m_diagnosticsCell}) {
        if (cell)
            cells.push_back(cell);
    }
    return cells;
}

// ---- lists ------------------------------------------------------------------

SystemSettingsSubView *QOVATabControlView::makeList(Family family, List role)
{
    mainScrollView();
    QStringList titles;
    // Titles come from the row keys for this family, role and device version, each translated.
    for (const QString &key : QOVATabMenuTable::rowKeys(family, role, currentVersion()))
        titles.append(localised(key));
    auto *list = new SystemSettingsSubView(titles, m_contentView);
    list->setDelegate(this);
    list->resize(kWidth, 0);
    list->hide();   // shown as it opens (setupTabCellLayout)
    // Every list starts closed in both maps, so it takes no height until opened.
    m_targetHeight[list] = 0;
    m_shownHeight[list] = 0;
    // The list made last for each role becomes the one the header clicks open and close.
    switch (role) {
    case List::UserSettings:
        m_currentUserSettingSubview = list;
        break;
    case List::Admin:
        m_currentAdminSubview = list;
        break;
    case List::Diagnostics:
        m_currentDiagnosticsSubview = list;
        break;
    }
    return list;
}

SystemSettingsSubView *QOVATabControlView::systemSubViews()
{
    if (!m_systemSubViews)
        m_systemSubViews = makeList(Family::Orbrin, List::UserSettings);
    return m_systemSubViews;
}

SystemSettingsSubView *QOVATabControlView::adminSubViews()
{
    if (!m_adminSubViews)
        m_adminSubViews = makeList(Family::Orbrin, List::Admin);
    return m_adminSubViews;
}

SystemSettingsSubView *QOVATabControlView::diagnosticsSubViews()
{
    if (!m_diagnosticsSubViews)
        m_diagnosticsSubViews = makeList(Family::Orbrin, List::Diagnostics);
    return m_diagnosticsSubViews;
}

SystemSettingsSubView *QOVATabControlView::vaskoUserSettingSubviews()
{
    if (!m_vaskoUserSettingSubviews)
        m_vaskoUserSettingSubviews = makeList(Family::Vasko, List::UserSettings);
    return m_vaskoUserSettingSubviews;
}

SystemSettingsSubView *QOVATabControlView::vaskoAdminSubviews()
{
    if (!m_vaskoAdminSubviews)
        m_vaskoAdminSubviews = makeList(Family::Vasko, List::Admin);
    return m_vaskoAdminSubviews;
}

SystemSettingsSubView *QOVATabControlView::vaskoDiagnosticsSubviews()
{
    if (!m_vaskoDiagnosticsSubviews)
        m_vaskoDiagnosticsSubviews = makeList(Family::Vasko, List::Diagnostics);
    return m_vaskoDiagnosticsSubviews;
}

// ---- family layouts -----------------------------------------------------------

void QOVATabControlView::setupPirokLayout()
{
    deviceImageView()->setImageName(QStringLiteral("portrait_pirok"));
    QOVA_LOG(INFO, UI, "Layout For Pirok TabView");
}

void QOVATabControlView::setupOrbrniLayout()
{
    const QString version = currentVersion();
    // Open heights are taken from the table for the device's version and used by openList
    // according to the tag.
    m_userSettingSize = QSizeF(kWidth, QOVATabMenuTable::openHeight(Family::Orbrin, List::UserSettings, version));
    m_diagnosticsSize = QSizeF(kWidth, QOVATabMenuTable::openHeight(Family::Orbrin, List::Diagnostics, version));
    m_adminSettingSize = QSizeF(kWidth, QOVATabMenuTable::openHeight(Family::Orbrin, List::Admin, version));
    // Header and list alternate; listOf, headerOf, currentRow and updateFolding rely on each list
    // directly following its header.
    buildChain({systemSettingsCell(), systemSubViews(), adminSettingsCell(), adminSubViews(), diagnosticsCell(),
                diagnosticsSubViews()});
    deviceImageView()->setImageName(QStringLiteral("portrait_orbrin"));
}

void QOVATabControlView::setupVaskoLayout()
{
    const QString version = currentVersion();
    m_userSettingSize = QSizeF(kWidth, QOVATabMenuTable::openHeight(Family::Vasko, List::UserSettings, version));
    m_diagnosticsSize = QSizeF(kWidth, QOVATabMenuTable::openHeight(Family::Vasko, List::Diagnostics, version));
    m_adminSettingSize = QSizeF(kWidth, QOVATabMenuTable::openHeight(Family::Vasko, List::Admin, version));
    buildChain({systemSettingsCell(), vaskoUserSettingSubviews(), adminSettingsCell(), vaskoAdminSubviews(),
                diagnosticsCell(), vaskoDiagnosticsSubviews()});
    deviceImageView()->setImageName(QStringLiteral("portrait_vasko"));
}

void QOVATabControlView::buildChain(const std::vector<QWidget *> &items)
{
    m_chain = items;
    updateFolding();
    setupTabCellLayout();
}

// Each group header with a list says whether it is open; a focus on a row
// of a list that closes goes to its header.
void QOVATabControlView::updateFolding()
{
    // The header is remembered from the previous item and cleared after each list, so a list pairs
    // only with the item just before it.
    QOVATabCell *header = nullptr;
    for (QWidget *item : m_chain) {
        auto *list = qobject_cast<SystemSettingsSubView *>(item);
        if (!list) {
            header = qobject_cast<QOVATabCell *>(item);
            continue;
        }
        // Open is judged by the target height, so a list that is still shrinking already counts as
        // closed.
        const bool open = m_targetHeight.value(list, 0) > 0;
        if (!open && header) {
            for (QOVASubTabCell *row : list->cells()) {
                // The focus moves up to the header before the list hides, so it isn't left on a
                // row no one can see.
                if (row->hasFocus())
                    focusCell(header);
            }
        }
        // Once the list opens again by any means, a later header click no longer takes the reopen
        // path in didSelectedCell.
        if (open && list == m_closedByKey)
            m_closedByKey = nullptr;
        if (header) {
            header->setExpandable(true);
            header->setExpanded(open);
        }
        header = nullptr;
    }
    updateTabStop();
}

QList<QOVAMenuCell *> QOVATabControlView::keyCells() const
{
    QList<QOVAMenuCell *> cells;
    // Status first, then every header in chain order, with the rows of open lists only, in the
    // order the keys walk them.
    if (m_statusTabCell)
        cells.append(m_statusTabCell);
    for (QWidget *item : m_chain) {
        if (auto *list = qobject_cast<SystemSettingsSubView *>(item)) {
            if (m_targetHeight.value(list, 0) > 0) {
                for (QOVASubTabCell *row : list->cells())
                    cells.append(row);
            }
        } else if (auto *header = qobject_cast<QOVATabCell *>(item)) {
            cells.append(header);
        }
    }
    return cells;
}

void QOVATabControlView::updateTabStop()
{
    QWidget *focus = QApplication::focusWidget();
    auto *focused = dynamic_cast<QOVAMenuCell *>(focus);
    // The stop is the focused menu cell while the focus is in the menu, otherwise the row or
    // header of the page on screen.
    QWidget *stop = focused && isAncestorOf(focused) ? focused : currentRow();
    const auto give = [stop](QOVAMenuCell *cell) {
        // The policy is changed only when it differs, so unchanged cells are left alone.
        const Qt::FocusPolicy policy = cell == stop ? Qt::TabFocus : Qt::NoFocus;
        if (cell->focusPolicy() != policy)
            cell->setFocusPolicy(policy);
    };
    for (QOVATabCell *header : tabCells())
        give(header);
    for (QWidget *item : m_chain) {
        if (auto *list = qobject_cast<SystemSettingsSubView *>(item)) {
            for (QOVASubTabCell *row : list->cells())
                give(row);
        }
    }
}

void QOVATabControlView::focusCell(QOVAMenuCell *cell)
{
    if (!cell)
        return;
    // The cell becomes a tab stop before it takes the focus; updateTabStop then sets every other
    // cell to NoFocus.
    cell->setFocusPolicy(Qt::TabFocus);
    cell->setFocus(Qt::OtherFocusReason);
    if (m_mainScrollView)
        m_mainScrollView->ensureWidgetVisible(cell, 0, 0);
    updateTabStop();
}

SystemSettingsSubView *QOVATabControlView::listOf(const QOVATabCell *header) const
{
    // The item right after the header, if it is a list; null for the last item or when a header
    // follows.
    for (std::size_t i = 0; i + 1 < m_chain.size(); ++i) {
        if (m_chain[i] == header)
            return qobject_cast<SystemSettingsSubView *>(m_chain[i + 1]);
    }
    return nullptr;
}

QOVATabCell *QOVATabControlView::headerOf(const SystemSettingsSubView *list) const
{
    // The item right before the list, if it is a header; null for a list that is first in the
    // chain.
    for (std::size_t i = 1; i < m_chain.size(); ++i) {
        if (m_chain[i] == list)
            return qobject_cast<QOVATabCell *>(m_chain[i - 1]);
    }
    return nullptr;
}

void QOVATabControlView::openByKey(QOVAMenuCell *cell)
{
    auto *header = qobject_cast<QOVATabCell *>(cell);
    SystemSettingsSubView *list = header ? listOf(header) : nullptr;
    // Right on the selected header with its list open steps into the highlighted row; otherwise
    // the cell is clicked, which for a header goes through didSelectedCell.
    if (header && header == m_selectedCell && list && m_targetHeight.value(list, 0) > 0) {
        // Already open: Right goes on to its highlighted row.
        if (list->selectedSubTabCell())
            focusCell(list->selectedSubTabCell());
        return;
    }
    cell->click();
}

void QOVATabControlView::closeByKey(QOVAMenuCell *cell)
{
    auto *header = qobject_cast<QOVATabCell *>(cell);
    SystemSettingsSubView *list = nullptr;
    if (header) {
        list = listOf(header);
    } else {
        // For a row the list is its parent widget; a null or unpaired list makes the next check
        // return.
        list = qobject_cast<SystemSettingsSubView *>(cell->parentWidget());
        header = headerOf(list);
    }
    if (!header || !list || m_targetHeight.value(list, 0) <= 0)
        return;
    // Only the selected group's list is remembered, so clicking that header again reopens it as it
    // was instead of reporting a choice.
    if (header == m_selectedCell)
        m_closedByKey = list;
    if (!header->hasFocus())
        focusCell(header);
    collapseSystemView(list);
}

bool QOVATabControlView::menuKeyPressed(QOVAMenuCell *cell, QKeyEvent *event)
{
    // Keys with Control, Alt or Meta are left for the caller.
    if (!cell || event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return false;
    const QList<QOVAMenuCell *> cells = keyCells();
    // at is -1 when the cell is not in keyCells; Up and Down then do nothing.
    const qsizetype at = cells.indexOf(cell);
    switch (event->key()) {
    case Qt::Key_Up:
        if (at > 0)
            focusCell(cells[at - 1]);
        return true;
    case Qt::Key_Down:
        if (at >= 0 && at + 1 < cells.size())
            focusCell(cells[at + 1]);
        return true;
    case Qt::Key_Home:
        if (!cells.isEmpty())
            focusCell(cells.first());
        return true;
    case Qt::Key_End:
        if (!cells.isEmpty())
            focusCell(cells.last());
        return true;
    case Qt::Key_Right:
        // A held Right acts once, so a repeat doesn't open a list and then at once step into its
        // row.
        if (!event->isAutoRepeat())
            openByKey(cell);
        return true;
    case Qt::Key_Left:
        closeByKey(cell);
        return true;
    default:
        break;
    }
    // A letter or digit: the next cell whose title starts with it, round
    // from the one after the focused cell.
    const QString text = event->text();
    // Type-ahead takes one letter or digit. With 4 cells and the focus at 1 it tries 2, 3, 0, then
    // 1 last; with at -1 it starts at index 1. The key counts as handled even with no match.
    if (text.size() != 1 || !text.at(0).isLetterOrNumber() || cells.isEmpty())
        return false;
    for (qsizetype i = 1; i <= cells.size(); ++i) {
        QOVAMenuCell *candidate = cells[(std::max<qsizetype>(at, 0) + i) % cells.size()];
        if (candidate->accessibleText().startsWith(text, Qt::CaseInsensitive)) {
            focusCell(candidate);
            break;
        }
    }
    return true;
}

QWidget *QOVATabControlView::currentRow() const
{
    // The highlighted row of the selected group's open list, otherwise the header itself; null
    // with nothing selected.
    QOVATabCell *header = m_selectedCell;
    if (!header)
        return nullptr;
    for (std::size_t i = 0; i + 1 < m_chain.size(); ++i) {
        if (m_chain[i] != header)
            continue;
        auto *list = qobject_cast<SystemSettingsSubView *>(m_chain[i + 1]);
        if (list && m_targetHeight.value(list, 0) > 0 && list->selectedSubTabCell())
            return list->selectedSubTabCell();
        break;
    }
    return header;
}

void QOVATabControlView::setupTabCellLayout()
{
    // The width comes first because it depends on whether the content outgrows the area.
    const int width = rowWidth();
    double top = 0;
    statusTabCell()->setGeometry(0, 0, width, kHeaderHeight);
    top += kHeaderHeight;
    for (QWidget *item : m_chain) {
        // Headers have a fixed height; lists take their current animated height.
        double height = kHeaderHeight;
        auto *list = qobject_cast<SystemSettingsSubView *>(item);
        if (list)
            height = m_shownHeight.value(list, 0);
        const int y = int(std::lround(top));
        // Top and bottom are rounded separately so neighbours meet without gaps: top 44.4 with
        // height 100.3 gives y 44, bottom 145, height 101.
        item->setGeometry(0, y, width, int(std::lround(top + height)) - y);
        // A folded list is hidden: its rows, drawn in no height, are neither
        // shown to a screen reader (over the rows below) nor reached. One
        // that opens is shown from its first step, so that its row can take
        // the focus at once.
        if (list)
            list->setVisible(item->height() > 0 || m_targetHeight.value(list, 0) > 0);
        top += height;
    }
    updateDocument();
}

// While the content is taller than the scroll area, its scroll bar takes
// its width from the content's right edge: the cells are that much
// narrower, so none of them (nor the focus ring it draws at its edges) lies
// under the bar or outside the area.
int QOVATabControlView::rowWidth() const
{
    // Full width while the content fits in the area.
    if (!m_mainScrollView || std::max(kScrollHeight, contentHeight()) <= kScrollHeight)
        return kWidth;
    QScrollBar *bar = m_mainScrollView->verticalScrollBar();
    // Narrowed by the style's scroll bar width.
    return kWidth - bar->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, bar);
}

// The headers and lists as tall as they are or are about to be: a list
// that is opening counts at its open height, one that is closing until it
// has closed.
int QOVATabControlView::contentHeight() const
{
    // Starts below the status header.
    double bottom = kHeaderHeight;
    for (QWidget *item : m_chain) {
        if (auto *list = qobject_cast<SystemSettingsSubView *>(item))
            bottom += std::max(m_shownHeight.value(list, 0), m_targetHeight.value(list, 0));
        else
            bottom += kHeaderHeight;
    }
    return int(std::ceil(bottom));
}

// The document is the scroll area's height, or the content's where that is
// taller: the scroll bar shows, and the wheel scrolls, only then.
void QOVATabControlView::updateDocument()
{
    if (!m_contentView)
        return;
    // Never shorter than the scroll area.
    const int height = std::max(kScrollHeight, contentHeight());
    const int width = rowWidth();
    // Resized only on change; children take the new width and keep their heights.
    if (m_contentView->height() != height || m_contentView->width() != width) {
        m_contentView->resize(width, height);
        statusTabCell()->resize(width, kHeaderHeight);
        for (QWidget *item : m_chain)
            item->resize(width, item->height());
    }
    m_mainScrollView->setScrollingEnabled(height > kScrollHeight);
}

// ---- opening and closing --------------------------------------------------------

double QOVATabControlView::targetHeight(const SystemSettingsSubView *list) const
{
    return m_targetHeight.value(list, 0);
}

bool QOVATabControlView::isAnimating() const
{
    return m_animation->state() == QAbstractAnimation::Running;
}

int QOVATabControlView::documentHeight() const
{
    return m_contentView ? m_contentView->height() : 0;
}

void QOVATabControlView::setListSize(SystemSettingsSubView *list, const QSizeF &size)
{
    // With a null list the folding and tab stop are still refreshed.
    if (list)
        m_targetHeight[list] = size.height();
    updateFolding();
    if (list && size.height() > 0)
        list->show();
}

void QOVATabControlView::layoutSystemView(SystemSettingsSubView *list, qint64 tag)
{
    openList(list, tag, true);
}

void QOVATabControlView::openList(SystemSettingsSubView *list, qint64 tag, bool highlightFirst)
{
    // User settings and diagnostics use their own sizes; any other tag, administrator included,
    // uses the administrator size.
    const QSizeF size = tag == kUserSettingsTag ? m_userSettingSize
        : tag == kDiagnosticsTag                ? m_diagnosticsSize
                                                : m_adminSettingSize;
    setListSize(list, size);
    // A new opening highlights the first row; a reopening keeps the highlight it had.
    if (list && highlightFirst)
        list->selectFirstCell();
    updateDocument();
    updateTabStop();
    selectedCellAnimation();
}

void QOVATabControlView::collapseSystemView(SystemSettingsSubView *list)
{
    setListSize(list, QSizeF(kWidth, 0));
    updateDocument();
    selectedCellAnimation();
}

// Every list moves from where it is now to the height it was given, over
// half a second; a list already moving carries on from its current height.
void QOVATabControlView::selectedCellAnimation()
{
    m_animation->stop();
    // Each start height is the current shown height, so a reversal in mid-move carries on
    // smoothly.
    m_startHeight = m_shownHeight;
    // kAnimationSeconds is converted to milliseconds before it is passed through
    // platform::scaledMs.
    m_animation->setDuration(platform::scaledMs(kAnimationSeconds * 1000));
    m_animation->start();
}

void QOVATabControlView::scrollToTop()
{
    mainScrollView();
    updateDocument();
    // The document is resized first so the scroll range is current before jumping to the top.
    m_mainScrollView->verticalScrollBar()->setValue(0);
}

// ---- choices ----------------------------------------------------------------------

void QOVATabControlView::didSelectedCell(QOVATabCell *cell)
{
    if (!cell)
        return;
    QOVATabCell *previous = m_selectedCell;
    // With no previous selection the status tag stands in.
    const qint64 previousTag = previous ? previous->tag() : kStatusTag;
    // Reopen path: the same header clicked after Left closed its list.
    if (cell == previous && m_closedByKey && listOf(cell) == m_closedByKey) {
        // The selected group's list, closed by Left, opens again as it was,
        // on the page on screen; nothing is reported.
        SystemSettingsSubView *list = m_closedByKey;
        m_closedByKey = nullptr;
        openList(list, cell->tag(), false);
        return;
    }
    m_closedByKey = nullptr;

    // Every other header click returns the menu to the top.
    scrollToTop();

    switch (cell->tag()) {
    case kStatusTag:
        // Choosing status closes whichever list the previous group had open.
        if (previous != m_statusTabCell) {
            if (previousTag == kUserSettingsTag)
                collapseSystemView(m_currentUserSettingSubview);
            else if (previousTag == kDiagnosticsTag)
                collapseSystemView(m_currentDiagnosticsSubview);
            else if (previousTag == kAdminSettingsTag)
                collapseSystemView(m_currentAdminSubview);
        }
        break;
    case kUserSettingsTag:
        // For example, going from diagnostics to user settings opens the user list and closes the
        // diagnostics list; coming from status also collapses the diagnostics list, which is
        // already closed.
        if (previousTag != kUserSettingsTag) {
            layoutSystemView(m_currentUserSettingSubview, kUserSettingsTag);
            collapseSystemView(previousTag == kAdminSettingsTag ? m_currentAdminSubview
                                                                : m_currentDiagnosticsSubview);
        }
        break;
    // Choosing the administrator header only closes the previous list; expandAdminSettingView
    // opens it later.
    case kAdminSettingsTag:
        // The administrator list opens only when the controller says so.
        collapseSystemView(previousTag == kDiagnosticsTag ? m_currentDiagnosticsSubview
                                                          : m_currentUserSettingSubview);
        break;
    case kDiagnosticsTag:
        if (previousTag != kDiagnosticsTag) {
            layoutSystemView(m_currentDiagnosticsSubview, kDiagnosticsTag);
            collapseSystemView(previousTag == kUserSettingsTag ? m_currentUserSettingSubview
                                                               : m_currentAdminSubview);
        }
        break;
    default:
        break;
    }

    // A click on the already selected header reports nothing.
    if (cell == previous)
        return;
    // Remembered so cancelAdminSettingSelection can go back to it.
    if (cell->tag() == kAdminSettingsTag)
        m_cellBeforeAdmin = previous;
    if (previous)
        previous->disSelected();
    m_selectedCell = cell;
    cell->selected();
    updateTabStop();
    // Reported as kPassword for the administrator group, kFirstView for every other.
    reportSelection(cell->tag(), QLatin1String(cell->tag() == kAdminSettingsTag ? kPassword : kFirstView));
}

void QOVATabControlView::expandAdminSettingView()
{
    // Opens the administrator list with its first row highlighted and reports its first page.
    layoutSystemView(m_currentAdminSubview, kAdminSettingsTag);
    reportSelection(kAdminSettingsTag, QLatin1String(kFirstView));
}

void QOVATabControlView::cancelAdminSettingSelection()
{
    QOVATabCell *back = m_cellBeforeAdmin;
    // Acts only while the administrator header is selected and an earlier header was recorded.
    if (!back || !m_selectedCell || m_selectedCell->tag() != kAdminSettingsTag)
        return;
    // The selection moves back; a user-settings or diagnostics header also gets its list reopened,
    // while the status header opens none.
    m_selectedCell->disSelected();
    m_selectedCell = back;
    back->selected();
    // The list keeps its highlight while closed: it still marks the page
    // on screen.
    if (back->tag() == kUserSettingsTag)
        openList(m_currentUserSettingSubview, kUserSettingsTag, false);
    else if (back->tag() == kDiagnosticsTag)
        openList(m_currentDiagnosticsSubview, kDiagnosticsTag, false);
    updateTabStop();
}

void QOVATabControlView::didSubSelectedIndexString(const QString &title)
{
    updateTabStop();
    // A row choice is reported under the selected group's tag, the status tag when nothing is
    // selected.
    reportSelection(m_selectedCell ? m_selectedCell->tag() : kStatusTag, title);
}

void QOVATabControlView::reportSelection(qint64 group, const QString &text)
{
    // The delegate is held weakly; with none the report is dropped.
    if (QOVATabControlViewDelegate *delegate = m_tabControlDelegate.get())
        delegate->didSelectedIndexString(group, text);
}
