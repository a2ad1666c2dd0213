#pragma once
// The device list page: one tile per connected device in a scrolling grid,
// kept in step with the arrival and removal notifications. A click on a tile
// opens the device: the two HID families are asked whether their out-of-box
// set-up is pending and, once per connection, get the computer's clock (both
// requests at once); when both have gone through the set-up wizard or the
// device page opens. While they wait the tile shows the progress indicator;
// when one fails a toast says so and the next click asks again. A Pirok
// opens its device page at once; a tile in recovery mode or updating does
// not open.

#include "QOVAFailure.h"
#include "QOVABaseViewController.h"
#include "QOVADeviceListItem.h"
#include "QOVAProgressIndicator.h"

#include "device/QOVADeviceInfoViewControllerDelegate.h"
#include "util/QOVAActionTicket.h"

#include <QDateTime>
#include <QList>
#include <QPointer>
#include <QRect>
#include <QVariantMap>

#include <optional>

class AppDelegate;
class OOBModel;
class QOVACollectionViewItem;
class QScrollArea;

class QOVADeviceListViewControllerDelegate {
public:
    virtual ~QOVADeviceListViewControllerDelegate() = default;
    virtual void deviceNameUpdate(const QString &name, const QString &serialNumber) = 0;
};

class QOVADeviceListViewController : public QOVABaseViewController,
                                     public QOVADeviceInfoViewControllerDelegate {
    Q_OBJECT
public:
    explicit QOVADeviceListViewController(QObject *parent = nullptr);

    void setDeviceListViewControllerDelegate(QOVADeviceListViewControllerDelegate *delegate)
    {
        m_delegate = delegate;
    }

    void addObjectWithUserInfo(const QVariantMap &userInfo);
    void removeObjectWithUserInfo(const QVariantMap &userInfo);
    void updateDeviceStatus(qint64 status, const QString &serialNumber);
    qint64 getCurrentDeviceCount() const { return m_deviceItemList.size(); }
    QList<QOVADeviceListItemRef> getDeviceList() const { return m_deviceItemList; }

    // QOVADeviceInfoViewControllerDelegate: the device accepted a new name.
    void deviceName(const QString &name, const QString &serialNumber) override;
    void updateOrbrinDeviceName(const QString &name, const QString &serialNumber);

    // A click on the tile at that index.
    void didSelectItemAtIndex(int index);
    void routeToPageWithDeviceItem(const QOVADeviceListItemRef &item, bool oobEnabled);

    void viewDidAppear() override;
    // A device still to answer its tile's click opens nothing.
    void didLeaveMainWindow() override;

    // The grid as drawn now.
    QScrollArea *mainScrollview() const { return m_mainScrollview; }
    QWidget *deviceCollectionView() const { return m_deviceCollectionView; }
    QList<QOVACollectionViewItem *> tiles() const { return m_tiles; }
    // The name a screen reader reads for the device's tile (its model and
    // name, with its serial number beside a device of the same name);
    // empty when it has no tile.
    QString tileName(const QString &serialNumber) const;
    // The serial number of the device whose opening waits for the device
    // (empty when none does), and the indicator turning over its tile.
    QString openingSerialNumber() const { return m_opening ? m_opening->serialNumber : QString(); }
    QOVAProgressIndicator *openingIndicator() const { return m_openingIndicator; }

    // Where the tiles of n devices go inside a grid of that width, and the
    // height the grid's content needs.
    static QList<QRect> tileFrames(int count, int width, int *contentHeight = nullptr);
    // The clock value sent to a device: the local wall-clock time expressed
    // as milliseconds since 1970-01-01 00:00:00 UTC.
    static qint64 desktopTimeMilliseconds(const QDateTime &now);

protected:
    void viewDidLoad() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void reloadData();
    void layoutGrid();
    void checkDeviceNotitfication();
    void openDeviceItem(const QOVADeviceListItemRef &item);
    // An answer for the device's opening: the set-up state (none: the clock
    // was set). Once both are in, the device opens.
    void openingAnswered(const QOVADeviceListItemRef &item, const QOVAActionTicket &ticket,
                         std::optional<bool> oobEnabled);
    // A request of that opening failed: said, unless the opening has ended.
    void openingFailed(const QOVAActionTicket &ticket, const QOVAFailure &reason);
    // The opening in progress has ended (ticket: the opening it was for;
    // a later click, the page's leaving or the device's removal has already
    // ended an older one).
    bool endOpening(const QOVAActionTicket &ticket);
    void placeOpeningIndicator();

    QList<QOVADeviceListItemRef> m_deviceItemList;
    // The serial number each tile was drawn for, in the order of m_tiles.
    QStringList m_tileSerials;
    QScrollArea *m_mainScrollview = nullptr;
    QObject *m_gridViewport = nullptr;
    QWidget *m_deviceCollectionView = nullptr;
    QList<QOVACollectionViewItem *> m_tiles;
    QOVADeviceListViewControllerDelegate *m_delegate = nullptr;
    QOVADeviceListItemRef m_opening;
    std::optional<bool> m_openingOobEnabled;
    // The navigation (the application's line) the opening in progress is.
    QOVAActionTicket m_openingTicket = QOVAActionTicket::none();
    // The devices' clocks set by the list (for as long as the list lives).
    QOVAActionLine m_clockSyncs;
    QPointer<QOVAProgressIndicator> m_openingIndicator;
};
