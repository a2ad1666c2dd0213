#include "QOVADeviceListViewController.h"

#include "QOVAPageFocus.h"

#include "AppDelegate.h"
#include "QOVABoundedText.h"
#include "QOVACollectionViewItem.h"
#include "QOVADeviceNameChange.h"
#include "QOVAImageView.h"
#include "QOVANavigationView.h"
#include "QOVANotificationWindow.h"
#include "QOVAProgressIndicator.h"

#include "device/QOVADeviceInfoViewController.h"
#include "device/QOVARequestFailureText.h"
#include "firmware/ui/QOVAFirmwareViewController.h"
#include "setup/QOVAHalvexOOBViewController.h"
#include "setup/QOVAVaskoOOBViewController.h"

#include "QOVABaseUSBDevice.h"
#include "QOVADeviceModel.h"
#include "QOVAIOManager.h"
#include "QOVARequestWatch.h"
#include "log/log.h"
#include "models/OOBModel.h"

#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimeZone>

namespace {

// What a tile says over its device: "Updating" while this application is
// flashing it (also once it has come back in update mode on the way, which
// is no recovery), "Recovery mode" for a device found in update mode that
// nothing here is flashing, and nothing otherwise.
qint64 tileStatus(const QOVADeviceListItem &item, const QVariantMap &userInfo)
{
    if (userInfo.value(QStringLiteral("productUpdating")).toBool())
        return 2;
    if (QOVAIOManager *manager = QOVAIOManager::usbManagerShared()) {
        if (const QOVABaseUSBDeviceRef device = manager->findDevice(item.serialNumber)) {
            if (const QOVADeviceModelRef model = device->model(); model && model->isUpdate())
                return 2;
        }
    }
    return item.isDFU() ? 1 : 0;
}

constexpr int kNavigationHeight = 56;
constexpr int kBottomMargin = 72;
constexpr int kInsetTop = 32;
constexpr int kInsetSide = 64;
constexpr int kInteritemSpacing = 10;

void fillItem(QOVADeviceListItem &item, const QVariantMap &info)
{
    item.productName = info.value(QStringLiteral("productName")).toString();
    item.serialNumber = info.value(QStringLiteral("productSeriaNumber")).toString();
    item.productId = info.value(QStringLiteral("productID")).toString();
    item.vendorId = info.value(QStringLiteral("productVID")).toString();
    item.deviceVersion = info.value(QStringLiteral("productVersion")).toString();
    item.productManufacturer = info.value(QStringLiteral("productManufacturer")).toString();
    item.locationID = info.value(QStringLiteral("productLID")).toString();
    item.productDeviceName = info.value(QStringLiteral("productDeviceName")).toString();
}

} // namespace

QOVADeviceListViewController::QOVADeviceListViewController(QObject *parent)
    : QOVABaseViewController(parent)
{
    // A device's tile takes its new name, saved from whatever page.
    qova::devicename::observe(
        this, [this](const QString &serial, const QString &name) { updateOrbrinDeviceName(name, serial); });
}

void QOVADeviceListViewController::viewDidLoad()
{
    QOVABaseViewController::viewDidLoad();
    QWidget *page = view();
    // The grid between the navigation bar (top 56) and 72 above the bottom.
    m_mainScrollview = new QScrollArea(page);
    // The controls inside take the focus (and are scrolled to); the area does not.
    m_mainScrollview->setFocusPolicy(Qt::NoFocus);
    m_mainScrollview->setObjectName(QStringLiteral("mainScrollview"));
    m_mainScrollview->setAccessibleName(qtTrId("STRING_DEVICE_LIST"));
    m_mainScrollview->setFrameShape(QFrame::NoFrame);
    // A scroll bar says that there are more tiles than fit.
    m_mainScrollview->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_mainScrollview->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_mainScrollview->setWidgetResizable(false);
    // The grid follows the width the scroll bar leaves.
    m_gridViewport = m_mainScrollview->viewport();
    m_gridViewport->installEventFilter(this);
    m_mainScrollview->setGeometry(0, kNavigationHeight, 820, 600 - kNavigationHeight - kBottomMargin);
    m_deviceCollectionView = new QWidget;
    m_deviceCollectionView->setObjectName(QStringLiteral("deviceCollectionView"));
    m_mainScrollview->setWidget(m_deviceCollectionView);
    // The grid has the page's own background.
    for (QWidget *w : {static_cast<QWidget *>(m_mainScrollview), m_mainScrollview->viewport(),
                       m_deviceCollectionView}) {
        w->setPalette(page->palette());
        w->setBackgroundRole(QPalette::Window);
        w->setAutoFillBackground(true);
    }
    layoutGrid();
}

bool QOVADeviceListViewController::eventFilter(QObject *watched, QEvent *event)
{
    // Compared by the pointer kept: the scroll area may be going down.
    if (watched == m_gridViewport && event->type() == QEvent::Resize)
        layoutGrid();
    return QOVABaseViewController::eventFilter(watched, event);
}

void QOVADeviceListViewController::didLeaveMainWindow()
{
    QOVABaseViewController::didLeaveMainWindow();
    // The user went to another page: a device still to answer its tile's
    // click opens nothing now, and its tile turns no indicator.
    endOpening(m_openingTicket);
}

void QOVADeviceListViewController::viewDidAppear()
{
    reloadData();
    for (const QOVADeviceListItemRef &item : m_deviceItemList)
        item->uncheckedViewModel = false;
    // A focus left on the page that went (its tile, the back button) comes
    // to the first tile.
    QOVAPageFocus::keepOrArrive(view());
}

QList<QRect> QOVADeviceListViewController::tileFrames(int count, int width, int *contentHeight)
{
    QList<QRect> frames;
    const bool large = count < 3;
    const int tile = large ? 320 : 208;
    const int lineSpacing = large ? 32 : 24;
    const int available = width - 2 * kInsetSide;
    const int columns = std::max(1, (available + kInteritemSpacing) / (tile + kInteritemSpacing));
    // Full rows are spread from the left inset to the right one; a lone
    // device sits in the middle.
    const double spacing = columns > 1 ? double(available - columns * tile) / (columns - 1) : 0.0;
    for (int i = 0; i < count; ++i) {
        const int row = i / columns;
        const int column = i % columns;
        int x = kInsetSide + qRound(column * (tile + spacing));
        if (count == 1)
            x = (width - tile) / 2;
        frames.append(QRect(x, kInsetTop + row * (tile + lineSpacing), tile, tile));
    }
    if (contentHeight) {
        const int rows = count == 0 ? 0 : (count + columns - 1) / columns;
        *contentHeight = kInsetTop + rows * tile + std::max(0, rows - 1) * lineSpacing;
    }
    return frames;
}

void QOVADeviceListViewController::reloadData()
{
    if (!m_deviceCollectionView)
        return;
    // Tiles are made anew for every redraw. A tile with the focus hands it
    // to the new tile of its device (a plug or an unplug elsewhere moves
    // nothing), or, its device gone, to the tile now in its place, so that
    // the focus never falls to nothing.
    int focusedIndex = -1;
    QString focusedSerial;
    // The window's focus widget, whether or not the window is active now.
    const QWidget *focus = m_deviceCollectionView->window()->focusWidget();
    for (int i = 0; i < m_tiles.size(); ++i) {
        if (m_tiles[i] == focus && i < m_tileSerials.size()) {
            focusedIndex = i;
            focusedSerial = m_tileSerials[i];
        }
    }
    qDeleteAll(m_tiles);
    m_tiles.clear();
    m_tileSerials.clear();
    const int count = m_deviceItemList.size();
    // One line per redraw that makes tiles, not one per tile: with many
    // devices a plug or unplug would otherwise write a line per device.
    if (count > 0)
        QOVA_LOG(ERROR, UI, "collectionView: QOVACollectionViewIteam itemForRepresentedObjectAtIndexPath");
    for (int i = 0; i < count; ++i) {
        auto *tile = new QOVACollectionViewItem(m_deviceCollectionView);
        tile->setCellLargeStyle(count < 3);
        connect(tile, &QOVACollectionViewItem::clicked, this, [this](QOVACollectionViewItem *sender) {
            didSelectItemAtIndex(m_tiles.indexOf(sender));
        });
        m_tiles.append(tile);
    }
    layoutGrid();
    // Two devices of one model are told apart by their serial numbers.
    const auto twin = [this, count](int i) {
        for (int j = 0; j < count; ++j) {
            if (j != i && m_deviceItemList[j]->productName == m_deviceItemList[i]->productName
                && m_deviceItemList[j]->serialNumber != m_deviceItemList[i]->serialNumber)
                return true;
        }
        return false;
    };
    int focusTo = focusedIndex < 0 ? -1 : std::min(focusedIndex, count - 1);
    for (int i = 0; i < count; ++i) {
        m_tiles[i]->updateWithItem(*m_deviceItemList[i], twin(i));
        m_tiles[i]->show();
        m_tileSerials.append(m_deviceItemList[i]->serialNumber);
        if (focusedIndex >= 0 && m_deviceItemList[i]->serialNumber == focusedSerial)
            focusTo = i;
    }
    if (focusTo >= 0)
        m_tiles[focusTo]->setFocus(Qt::OtherFocusReason);
}

QString QOVADeviceListViewController::tileName(const QString &serialNumber) const
{
    const qsizetype index = m_tileSerials.indexOf(serialNumber);
    return index >= 0 && index < m_tiles.size() ? m_tiles[index]->accessibleText() : QString();
}

void QOVADeviceListViewController::layoutGrid()
{
    if (!m_mainScrollview)
        return;
    const QSize viewport = m_mainScrollview->viewport()->size();
    int contentHeight = 0;
    QList<QRect> frames = tileFrames(m_tiles.size(), viewport.width(), &contentHeight);
    // From the seventh device on the grid is taller than the page and
    // scrolls: the scroll bar then takes its width from the grid's right.
    int width = viewport.width();
    if (contentHeight > viewport.height() && !m_mainScrollview->verticalScrollBar()->isVisibleTo(m_mainScrollview)) {
        width = std::max(0, m_mainScrollview->width() - m_mainScrollview->verticalScrollBar()->sizeHint().width());
        frames = tileFrames(m_tiles.size(), width, &contentHeight);
    }
    m_deviceCollectionView->resize(width, std::max(viewport.height(), contentHeight));
    for (int i = 0; i < m_tiles.size(); ++i)
        m_tiles[i]->setGeometry(frames[i]);
    placeOpeningIndicator();
}

void QOVADeviceListViewController::addObjectWithUserInfo(const QVariantMap &userInfo)
{
    view();
    const QString serial = userInfo.value(QStringLiteral("productSeriaNumber")).toString();
    for (const QOVADeviceListItemRef &item : m_deviceItemList) {
        if (item->serialNumber == serial) {
            fillItem(*item, userInfo);
            item->hasTime = false;
            item->status = tileStatus(*item, userInfo);
            reloadData();
            return;
        }
    }

    AppDelegate *delegate = AppDelegate::sharedDelegate();
    auto item = std::make_shared<QOVADeviceListItem>();
    fillItem(*item, userInfo);
    item->status = tileStatus(*item, userInfo);
    item->uncheckedViewModel = !(delegate && delegate->currentController() == this);
    m_deviceItemList.append(item);

    if (delegate) {
        QOVABaseViewController *current = delegate->currentController();
        const bool elsewhere = current
            && (current == delegate->firmwareController() || current == delegate->heldDeviceInfoController()
                || current == delegate->orbrinOobVC() || current == delegate->vaskoOobVC());
        if (elsewhere)
            delegate->navigationView()->showNotificationType(0);
    }
    reloadData();
}

void QOVADeviceListViewController::removeObjectWithUserInfo(const QVariantMap &userInfo)
{
    const QString serial = userInfo.value(QStringLiteral("productSeriaNumber")).toString();
    for (int i = 0; i < m_deviceItemList.size(); ++i) {
        if (m_deviceItemList[i]->serialNumber == serial) {
            m_deviceItemList.removeAt(i);
            break;
        }
    }
    // A device that leaves while it is being opened is no longer waited for.
    if (m_opening && m_opening->serialNumber == serial)
        endOpening(m_openingTicket);
    reloadData();
    checkDeviceNotitfication();
}

void QOVADeviceListViewController::checkDeviceNotitfication()
{
    for (const QOVADeviceListItemRef &item : m_deviceItemList) {
        if (item->uncheckedViewModel)
            return;
    }
    if (AppDelegate *delegate = AppDelegate::sharedDelegate())
        delegate->navigationView()->removeNotificationType(0);
}

void QOVADeviceListViewController::updateDeviceStatus(qint64 status, const QString &serialNumber)
{
    for (const QOVADeviceListItemRef &item : m_deviceItemList) {
        if (item->serialNumber == serialNumber) {
            item->status = status;
            break;
        }
    }
    reloadData();
}

void QOVADeviceListViewController::deviceName(const QString &name, const QString &serialNumber)
{
    updateOrbrinDeviceName(name, serialNumber);
    if (m_delegate)
        m_delegate->deviceNameUpdate(name, serialNumber);
}

void QOVADeviceListViewController::updateOrbrinDeviceName(const QString &name, const QString &serialNumber)
{
    // The open device page passes the name on with every poll of its facts:
    // the grid is drawn again only when a name changed. The tile only shows
    // it: a name of any length is kept bounded.
    const QString shown = boundedShownText(name);
    bool changed = false;
    for (const QOVADeviceListItemRef &item : m_deviceItemList) {
        if (item->serialNumber == serialNumber && item->productDeviceName != shown) {
            item->productDeviceName = shown;
            changed = true;
        }
    }
    if (changed)
        reloadData();
}

qint64 QOVADeviceListViewController::desktopTimeMilliseconds(const QDateTime &now)
{
    const double seconds = now.toMSecsSinceEpoch() / 1000.0 + now.offsetFromUtc();
    return qint64(seconds * 1000.0);
}

void QOVADeviceListViewController::didSelectItemAtIndex(int index)
{
    const int count = m_deviceItemList.size();
    if (index < 0 || index >= count) {
        QOVA_LOG(WARNING, UI, "index %d is over the deviceItemList size %d", index, count);
        return;
    }
    QOVADeviceListItemRef item = m_deviceItemList[index];
    if (item->status != 0)
        return;

    AppDelegate *delegate = AppDelegate::sharedDelegate();
    if (item->productId != QLatin1String("6e17") && item->productId != QLatin1String("6e12")) {
        endOpening(m_openingTicket);
        auto *controller = new QOVADeviceInfoViewController;
        if (delegate)
            delegate->setDeviceInfoController(controller);
        controller->setModel(item);
        controller->setDeviceInfoDelegate(this);
        if (delegate)
            delegate->showDeviceController(controller);
        return;
    }

    openDeviceItem(item);
}

void QOVADeviceListViewController::openDeviceItem(const QOVADeviceListItemRef &item)
{
    // A second click while the device has not answered yet waits with the
    // first.
    if (m_opening == item && m_openingTicket.isCurrent())
        return;
    AppDelegate *delegate = AppDelegate::sharedDelegate();
    if (!delegate)
        return;
    // The opening is a navigation of the application: a click on another
    // tile, a choice of the navigation bar or any other page shown takes
    // over, and what the earlier one hears later opens nothing and says
    // nothing.
    const QOVAActionTicket ticket = delegate->startNavigation();
    m_openingTicket = ticket;
    m_opening = item;
    m_openingOobEnabled.reset();
    placeOpeningIndicator();

    // Requests that end without a word (the device left, or the manager
    // does not hold it yet) leave nothing waiting either.
    QPointer<QOVADeviceListViewController> self(this);
    const QOVARequestWatch::Token watch =
        QOVARequestWatch::makeMainThreadToken(this, [self, ticket] { self->endOpening(ticket); });
    const QOVARequestWatch::Scope scope(watch);

    // The set-up question and the clock do not depend on each other: both
    // are asked at once. Their answers and failures count only for the
    // opening that asked, while it is the user's latest navigation.
    QOVAIOManager::usbManagerShared()->getUSBDeviceOob(
        ticket, item->serialNumber,
        [self, item, ticket](const QOVAReplyObject &reply) {
            bool enabled = false;
            if (const auto *model = std::get_if<QOVAModelRef>(&reply)) {
                if (auto oob = qova_model_cast<OOBModel>(*model))
                    enabled = oob->isEnable();
            }
            if (self)
                self->openingAnswered(item, ticket, enabled);
            QOVA_LOG(INFO, UI, "Get OOB status:%ld", long(enabled));
        },
        [self, ticket](const QOVAFailure &reason) {
            QOVA_LOG(ERROR, UI, "Get OOB status failure, reason is %s", qUtf8Printable(reason.text()));
            if (self)
                self->openingFailed(ticket, reason);
        });
    if (item->hasTime)
        return;

    const QDateTime now = QDateTime::currentDateTime();
    const qint64 milliseconds = desktopTimeMilliseconds(now);
    const QString zone = now.timeZoneAbbreviation();
    // The clock set is the device's whatever becomes of the opening.
    QOVAIOManager::usbManagerShared()->syncDesktopTimeToOrbrin(
        m_clockSyncs.currentOrStart(), item->serialNumber, milliseconds, zone,
        [self, item, ticket, milliseconds](const QString &) {
            item->hasTime = true;
            if (self)
                self->openingAnswered(item, ticket, std::nullopt);
            QOVA_LOG(INFO, UI, "Sync Desktop Time %lf to %s Successfully.", double(milliseconds),
                     qUtf8Printable(item->productDeviceName));
        },
        [self, item, ticket, milliseconds](const QOVAFailure &reason) {
            QOVA_LOG(ERROR, UI, "Sync Desktop Time %lf to %s failure, reason is %s", double(milliseconds),
                     qUtf8Printable(item->productDeviceName), qUtf8Printable(reason.text()));
            if (self)
                self->openingFailed(ticket, reason);
        });
}

void QOVADeviceListViewController::openingAnswered(const QOVADeviceListItemRef &item,
                                                   const QOVAActionTicket &ticket, std::optional<bool> oobEnabled)
{
    // The user has gone elsewhere since the click: nothing opens.
    if (!ticket.isCurrentOrLog("opening a device") || m_opening != item || !(ticket == m_openingTicket))
        return;
    if (oobEnabled)
        m_openingOobEnabled = oobEnabled;
    if (!m_openingOobEnabled || !item->hasTime)
        return;
    const bool enabled = *m_openingOobEnabled;
    endOpening(m_openingTicket);
    routeToPageWithDeviceItem(item, enabled);
}

void QOVADeviceListViewController::openingFailed(const QOVAActionTicket &ticket, const QOVAFailure &reason)
{
    // The tile's device, as its tile names it: the user may have clicked
    // one of two devices of the same name.
    const QOVADeviceListItemRef item = m_opening;
    if (!ticket.isCurrentOrLog("opening a device") || !endOpening(ticket) || !item)
        return;
    QOVANotificationWindow::Subject subject;
    subject.deviceName =
        !item->isPirok() && !item->productDeviceName.isEmpty() ? item->productDeviceName : item->productName;
    subject.serialNumber = item->serialNumber;
    QOVANotificationWindow::showNew(false, requestFailureText(reason), subject);
}

bool QOVADeviceListViewController::endOpening(const QOVAActionTicket &ticket)
{
    if (!(ticket == m_openingTicket) || !m_opening)
        return false;
    m_opening.reset();
    placeOpeningIndicator();
    return true;
}

void QOVADeviceListViewController::placeOpeningIndicator()
{
    const int index = m_opening ? int(m_deviceItemList.indexOf(m_opening)) : -1;
    if (index < 0 || index >= m_tiles.size() || !m_deviceCollectionView) {
        if (m_openingIndicator) {
            m_openingIndicator->stopAnimation();
            m_openingIndicator->hide();
        }
        return;
    }
    if (!m_openingIndicator) {
        m_openingIndicator = new QOVAProgressIndicator(m_deviceCollectionView);
        m_openingIndicator->setObjectName(QStringLiteral("openingIndicator"));
    }
    m_openingIndicator->startAnimation();
    // Under the device's picture, above its name.
    constexpr int kSize = 44;
    const QOVACollectionViewItem *tile = m_tiles[index];
    const int pictureMiddle = tile->deviceImageView() ? tile->deviceImageView()->geometry().center().y()
                                                      : tile->height() / 2;
    const int nameTop = tile->deviceView() ? tile->deviceView()->geometry().top() : tile->height();
    const QPoint centre = tile->geometry().topLeft() + QPoint(tile->width() / 2, (pictureMiddle + nameTop) / 2);
    m_openingIndicator->setGeometry(centre.x() - kSize / 2, centre.y() - kSize / 2, kSize, kSize);
    m_openingIndicator->show();
    m_openingIndicator->raise();
}

void QOVADeviceListViewController::routeToPageWithDeviceItem(const QOVADeviceListItemRef &item, bool oobEnabled)
{
    AppDelegate *delegate = AppDelegate::sharedDelegate();
    if (!delegate)
        return;
    if (oobEnabled) {
        if (item->productId == QLatin1String("6e17")) {
            auto *wizard = new QOVAHalvexOOBViewController;
            wizard->setModel(item);
            delegate->setOrbrinOobVC(wizard);
            delegate->showDeviceController(wizard);
        } else {
            auto *wizard = new QOVAVaskoOOBViewController;
            wizard->setModel(item);
            delegate->setVaskoOobVC(wizard);
            delegate->showDeviceController(wizard);
        }
        return;
    }
    delegate->openDevicePage(item);
}
