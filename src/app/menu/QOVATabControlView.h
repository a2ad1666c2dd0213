#pragma once
// The side menu of a device page: a header with the family's portrait and
// the device's name, and below it up to four group headers (Status, User
// Settings, Admin Settings, Diagnostics). Every group but Status owns a list
// of rows that opens under its header when the group is chosen and closes
// when another group is chosen, animated over half a second with the headers
// below following. The family's strategy decides which groups and lists the
// menu has; the firmware version decides the administrator list.
//
// The menu shows no pages. It tells its delegate (the device page
// controller) every choice; the administrator group is not opened by a
// click but only when the controller sends expandAdminSettingView (after it
// has checked the device's password).
//
// The menu is one Tab stop, as a sidebar is: Tab stops at the cell of the
// page on screen (the highlighted row of the open list, else the selected
// group's header), and goes on to the page. There, Up and Down move the
// focus among the headers and the rows of open lists, Home and End to the
// first and the last, a letter to the next cell whose title starts with
// it; Return, Space or Right opens a group or chooses a page, Left closes
// the open group (the focus goes to its header). Moving the focus chooses
// nothing. Shift+Tab from the page comes back to the cell of the page.
//
// Made by the controller in this order: the menu with the product id, the
// strategy, setStategy, the strategy's validateInput with the menu,
// setDeviceName, setTabControlDelegate.

#include "QOVASystemSettingViewDelegate.h"
#include "QOVATabCell.h"
#include "QOVATabCellDelegate.h"
#include "QOVATabControlViewDelegate.h"
#include "QOVATabMenuTable.h"
#include "QOVAWeakDelegate.h"
#include "Strategy.h"
#include "SystemSettingsSubView.h"

#include <QHash>
#include <QPointer>
#include <QSizeF>
#include <QWidget>

#include <vector>

class QOVAImageView;
class QOVALabel;
class QOVAScrollView;
class QVariantAnimation;

class QOVATabControlView : public QWidget,
                           public QOVATabCellDelegate,
                           public QOVASystemSettingViewDelegate,
                           public QOVAMenuKeyHandler {
    Q_OBJECT
public:
    static constexpr int kWidth = 210;
    static constexpr int kHeight = 544;
    static constexpr int kHeaderHeight = 44;
    static constexpr int kScrollHeight = 500;
    static constexpr double kAnimationSeconds = 0.5;

    // initWithDeviceProductID: the header, the scroll area and the status
    // group; the family's groups come from its strategy.
    explicit QOVATabControlView(const QString &productID, QWidget *parent = nullptr);
    ~QOVATabControlView() override;

    QString productID() const { return m_productID; }

    // Family layouts, sent by the strategies.
    void setupPirokLayout();
    void setupVaskoLayout();
    void setupOrbrniLayout();

    // The header names the device as every end and toast names it: its
    // name, with its serial number while another connected device of its
    // family has the same name (the toasts' subject namer). Shown again as
    // devices come, go or are renamed.
    void setDeviceName(const QString &name);
    void setDeviceSerial(const QString &serialNumber);

    void setTabControlDelegate(QOVATabControlViewDelegate *delegate) { m_tabControlDelegate.set(delegate); }
    QOVATabControlViewDelegate *tabControlDelegate() const { return m_tabControlDelegate.get(); }

    void setStategy(const StrategyRef &strategy) { m_stategy = strategy; }
    StrategyRef stategy() const { return m_stategy; }

    // Opens the administrator list (first row highlighted) whatever group is
    // selected, and reports group 2 with "FirstView".
    void expandAdminSettingView();
    // The administrator group was chosen but does not open (the device's
    // password state could not be read): while it is still the selected
    // group, the group chosen before it is selected again with its list
    // open as it was, showing the page that is still on screen; nothing is
    // reported. A click on the administrator header then asks again.
    void cancelAdminSettingSelection();

    // QOVATabCellDelegate: a group header was clicked.
    void didSelectedCell(QOVATabCell *cell) override;
    // QOVASystemSettingViewDelegate: a row of an open list was picked.
    void didSubSelectedIndexString(const QString &title) override;

    QSizeF userSettingSize() const { return m_userSettingSize; }
    QSizeF diagnosticsSize() const { return m_diagnosticsSize; }
    QSizeF adminSettingSize() const { return m_adminSettingSize; }

    QOVATabCell *selectedCell() const { return m_selectedCell; }
    // Where the keyboard stands for the page on screen: the highlighted row
    // of the selected group's list while that list is open, else the
    // group's header.
    QWidget *currentRow() const;
    SystemSettingsSubView *currentUserSettingSubview() const { return m_currentUserSettingSubview; }
    SystemSettingsSubView *currentAdminSubview() const { return m_currentAdminSubview; }
    SystemSettingsSubView *currentDiagnosticsSubview() const { return m_currentDiagnosticsSubview; }

    // The group headers this menu has, top to bottom.
    std::vector<QOVATabCell *> tabCells() const;
    // The cells the keys move among, top to bottom: the headers and the
    // rows of the lists that are open or opening.
    QList<QOVAMenuCell *> keyCells() const;

    // QOVAMenuKeyHandler: the keys a focused cell leaves to the menu.
    bool menuKeyPressed(QOVAMenuCell *cell, QKeyEvent *event) override;

    // Views, each made on first use.
    QWidget *deviceView();
    QOVAImageView *deviceImageView();
    QOVALabel *deviceNameLabel();
    QWidget *deviceLineView();
    QOVAScrollView *mainScrollView();
    QOVATabCell *statusTabCell();
    QOVATabCell *systemSettingsCell();
    QOVATabCell *adminSettingsCell();
    QOVATabCell *diagnosticsCell();
    SystemSettingsSubView *systemSubViews();
    SystemSettingsSubView *adminSubViews();
    SystemSettingsSubView *diagnosticsSubViews();
    SystemSettingsSubView *vaskoUserSettingSubviews();
    SystemSettingsSubView *vaskoAdminSubviews();
    SystemSettingsSubView *vaskoDiagnosticsSubviews();

    // Height of the scrolled content: the headers and lists, at least the
    // scroll area's 500.
    int documentHeight() const;
    // The height a list is opening or closing to (0: closed).
    double targetHeight(const SystemSettingsSubView *list) const;
    // Whether lists are still moving to their heights.
    bool isAnimating() const;

protected:
    void layoutSystemView(SystemSettingsSubView *list, qint64 tag);
    void collapseSystemView(SystemSettingsSubView *list);
    void selectedCellAnimation();
    // Every header click starts at the top of the menu.
    void scrollToTop();
    int contentHeight() const;
    // The width of the headers and lists: the menu's, less the scroll bar's
    // while it shows.
    int rowWidth() const;
    void updateDocument();
    // Places the chain of headers and lists, each under the one above, at
    // the heights they show at this moment.
    void setupTabCellLayout();

private:
    QOVATabCell *makeTabCell(qint64 tag, const char *titleKey, const QString &normalImage,
                             const QString &selectedImage);
    SystemSettingsSubView *makeList(QOVATabMenuTable::Family family, QOVATabMenuTable::List role);
    void setListSize(SystemSettingsSubView *list, const QSizeF &size);
    // Opens a list at the height of its group; highlightFirst moves its
    // highlight to the first row.
    void openList(SystemSettingsSubView *list, qint64 tag, bool highlightFirst);
    void buildChain(const std::vector<QWidget *> &items);
    void updateFolding();
    // Gives Tab to one cell only: the focused one while the focus is in the
    // menu, else the cell of the page on screen.
    void updateTabStop();
    void focusCell(QOVAMenuCell *cell);
    // The list under a header; null for Status.
    SystemSettingsSubView *listOf(const QOVATabCell *header) const;
    QOVATabCell *headerOf(const SystemSettingsSubView *list) const;
    // Opens (Return, Space, Right) or closes (Left) by keys.
    void openByKey(QOVAMenuCell *cell);
    void closeByKey(QOVAMenuCell *cell);
    void reportSelection(qint64 group, const QString &text);

    QString m_productID;
    QString m_deviceName;
    QString m_deviceSerial;
    void showDeviceName();
    QSizeF m_userSettingSize;
    QSizeF m_diagnosticsSize;
    QSizeF m_adminSettingSize;

    QPointer<QOVATabCell> m_selectedCell;
    // The header selected before the administrator header was clicked.
    QPointer<QOVATabCell> m_cellBeforeAdmin;
    // The selected group's list when Left closed it: Return or Right on its
    // header opens it again as it was.
    QPointer<SystemSettingsSubView> m_closedByKey;
    QPointer<SystemSettingsSubView> m_currentUserSettingSubview;
    QPointer<SystemSettingsSubView> m_currentAdminSubview;
    QPointer<SystemSettingsSubView> m_currentDiagnosticsSubview;
    QOVAWeakDelegate<QOVATabControlViewDelegate> m_tabControlDelegate;
    StrategyRef m_stategy;

    QWidget *m_deviceView = nullptr;
    QOVAImageView *m_deviceImageView = nullptr;
    QOVALabel *m_deviceNameLabel = nullptr;
    QWidget *m_deviceLineView = nullptr;
    QOVAScrollView *m_mainScrollView = nullptr;
    QWidget *m_contentView = nullptr;
    QOVATabCell *m_statusTabCell = nullptr;
    QOVATabCell *m_systemSettingsCell = nullptr;
    QOVATabCell *m_adminSettingsCell = nullptr;
    QOVATabCell *m_diagnosticsCell = nullptr;
    SystemSettingsSubView *m_systemSubViews = nullptr;
    SystemSettingsSubView *m_adminSubViews = nullptr;
    SystemSettingsSubView *m_diagnosticsSubViews = nullptr;
    SystemSettingsSubView *m_vaskoUserSettingSubviews = nullptr;
    SystemSettingsSubView *m_vaskoAdminSubviews = nullptr;
    SystemSettingsSubView *m_vaskoDiagnosticsSubviews = nullptr;

    // The chain under the status header, top to bottom.
    std::vector<QWidget *> m_chain;
    // Each list's height: what it is given (its constraint), what it shows
    // now, and what it showed when the running animation began.
    QHash<const SystemSettingsSubView *, double> m_targetHeight;
    QHash<const SystemSettingsSubView *, double> m_shownHeight;
    QHash<const SystemSettingsSubView *, double> m_startHeight;
    QVariantAnimation *m_animation = nullptr;
};
