#pragma once
// The page controller of one open device: the side menu on the left (210 x
// 544 at the bottom left, a 1-point line at x 210) and the page area to its
// right (619 x 544 at x 211). It builds every page of its device lazily
// through the page table (QOVADevicePageFactory), hands each page the
// controller that is its delegate (makePageController: the page calls its
// controller, which owns the page's records, its reads, its writes and their
// ends, and reaches the device through QOVAIOManager), swaps pages when the
// menu reports a choice, keeps the administrator pages behind the device
// password, polls the device's facts for the status page, and masks the page
// area while the device resets. To the page controllers it is the host of
// their toasts and of the device's name (QOVASettingsPageHost); it forwards
// no page action.
//
// Made by the device list (or the application delegate, or a set-up
// wizard): plain construction, then setModel and setDeviceInfoDelegate,
// before its view loads. Everything runs on the main thread.
//
// How a page plugs in: a row in the page table (QOVADevicePageFactory.cpp)
// builds it; its controller (one class per page, QOVA<Page>PageController)
// is made with it in makePageController. Pages are reached by their getter
// (pageForGetter / pageAs); a page is built on first use and kept for the
// controller's life.

#include "QOVABaseViewController.h"
#include "QOVADeviceInfoViewControllerDelegate.h"
#include "QOVADisplayBaseView.h"
#include "QOVAReadGate.h"
#include "QOVANetworkPageController.h"
#include "QOVADevicePageController.h"
#include "QOVACameraSettingsPageController.h"
#include "QOVACameraTrackingPageController.h"
#include "QOVABluetoothPageController.h"
#include "QOVAGeneralPageController.h"
#include "QOVAAudioSettingsPageController.h"
#include "QOVAMiscellaneousPageController.h"
#include "QOVAPasswordPageController.h"
#include "QOVAProvisionPageController.h"
#include "QOVABluetoothPairModePageController.h"
#include "QOVAConfigurationPageController.h"
#include "QOVALabFeaturePageController.h"
#include "QOVASystemRestartPageController.h"
#include "QOVALogPageController.h"
#include "QOVAAudioDiagnosticsPageController.h"
#include "QOVACertificatesPageController.h"
#include "QOVAWiFiSettingsPageController.h"
#include "QOVAFactoryResetPageController.h"
#include "QOVAOSDPageController.h"
#include "QOVACallbacks.h"
#include "QOVADeviceListItem.h"
#include "QOVAStatusBaseViewDelegate.h"
#include "menu/QOVATabControlView.h"
#include "models/QOVAJSONModel.h"
#include "settings/QOVALoginDelegate.h"
#include "util/QOVAActionTicket.h"

#include <QHash>
#include <QPointer>

#include <functional>
#include <QSet>
#include <QString>

class QOVANetworkView;
class QOVAProgressIndicator;
class QOVANotificationWindow;
class QOVAPirokStatusView;
class QOVAProvisionServerView;
class QOVAWiFISettingsView;
class QOVAStatusBaseView;

class QOVADeviceInfoViewController : public QOVABaseViewController,
                                     public QOVATabControlViewDelegate,
                                     public QOVAStatusBaseViewDelegate,
                                     public QOVALoginDelegate,
                                     public QOVASettingsPageHost {
    Q_OBJECT
public:
    explicit QOVADeviceInfoViewController(QObject *parent = nullptr);
    ~QOVADeviceInfoViewController() override;

    void setModel(const QOVADeviceListItemRef &model) { m_model = model; }
    QOVADeviceListItemRef model() const { return m_model; }
    QString serialNumber() const { return m_model ? m_model->serialNumber : QString(); }
    QString productId() const { return m_model ? m_model->productId : QString(); }
    // Held weakly: a delegate that is a QObject reads as none once deleted.
    void setDeviceInfoDelegate(QOVADeviceInfoViewControllerDelegate *delegate);
    QOVADeviceInfoViewControllerDelegate *deviceInfoDelegate() const;

    // The side menu of the device's family and version, made on first use.
    QOVATabControlView *tabControlView();
    // The 1-point line between the menu and the page area.
    QWidget *verticalLine();
    // The menu's layout strategy for a product id text, or none.
    StrategyRef createFactoryDevice(const QString &productID);

    // --- pages ---------------------------------------------------------
    // The page a getter names ("statusInfoView", "orbrinGeneralView", ...),
    // built through the page table on first use (not shown), or none when
    // the table has no page for it on this device.
    QOVADisplayBaseView *pageForGetter(const QString &getter);
    // The same, cast to the page's class (none when it is another class,
    // e.g. still the placeholder of an area that has not landed).
    template <typename Page>
    Page *pageAs(const QString &getter)
    {
        return qobject_cast<Page *>(pageForGetter(getter));
    }
    // The page of that getter when it was already built; never builds.
    QOVADisplayBaseView *builtPage(const QString &getter) const;
    // Forgets a built page: it leaves the screen and is deleted; the next
    // use of its getter builds a new one.
    void dropPage(const QString &getter);

    // The status page of the Orbrin ("6e17") or Vasko ("6e12") family; none
    // for other devices. Its first use makes this controller its delegate
    // and starts its poll.
    QOVAStatusBaseView *statusInfoView();
    // The Pirok family's status page; put into the view when built.
    QOVAPirokStatusView *pirokStatusView();

    QOVADisplayBaseView *currentView() const { return m_currentView; }
    // Turns over the page area while what a page asked for when it was
    // shown (or the Admin Settings password check) waits for the device.
    QOVAProgressIndicator *pageProgressIndicator();
    // The getter of the current page (empty when none is shown).
    QString currentGetter() const;

    // The page for a menu choice, built if needed, or none.
    QOVADisplayBaseView *selectDisplayView(qint64 tab, const QString &subIndexString);
    QOVADisplayBaseView *selectDisplayView(qint64 tab, qint64 subIndex);
    // The getter a menu choice names, or an empty text (no page).
    QString getterForChoice(qint64 tab, const QString &subIndexString) const;
    QString getterForChoice(qint64 tab, qint64 subIndex) const;

    // Makes the page the current page: it is added to the page area, the
    // page shown before is told cancelDisplayViewEvent and leaves the
    // screen, and the new one is told handleDisplayViewEvent. The current
    // page again does nothing.
    void addBaseView(QOVADisplayBaseView *page);

    // --- menu (QOVATabControlViewDelegate) ------------------------------
    void didSelectedIndexString(qint64 tab, const QString &text) override;
    void didSelectedIndex(qint64 tab, qint64 subIndex);

    // --- device facts and identity --------------------------------------
    // QOVAStatusBaseViewDelegate: the status page's poll. Asks device_info
    // unless the previous request is still unanswered.
    void getDeviceInformation(QOVAStatusBaseView *page) override;
    bool isDeviceInformationPending() const { return m_deviceInfoRequest.isCurrent(); }
    // The poll got no facts: the status page learns its values may be old.
    void deviceInformationFailed(const QOVAFailure &reason);
    // Tells the device list the device's new name.
    void transferDeviceName(const QString &name);
    // Logs a reply model as "<class> : <JSON>".
    void printLogForJsonModel(const QOVAModelRef &model);
    void printLogForJsonModel(const QOVAJSONModel &model);
    // The identity by which the device's camera is found among the capture
    // devices ("0x" + location + vendor id + product id); trims the leading
    // zeros of the model's location text.
    QString getUniqueID();

    // --- administrator gate (QOVALoginDelegate) --------------------------
    // Asks the device whether a password is set: shows the sign-in page when
    // one is, opens the administrator entries when none is.
    void checkAdminPassword();
    void loginUsingPassword(const QString &password) override;

    // Ends the progress mask 30 seconds (scaled) from now.
    void startResetTimer();
    bool isResetTimerPending() const;
    // The pending reset timer's period in milliseconds, or -1 when none runs.
    int resetTimerInterval() const;

    // Called by the application delegate when the application terminates.
    // The camera page is told stopPreview (a slot of that page) when it is
    // the page on screen; the meters page cancelDisplayViewEvent likewise.
    void stopCameraPreview();
    void stopReportAudioMeters();

    // Stops what the pages run while the device page is off screen: sent
    // when the page leaves the main window and when the controller goes.
    void viewDidDisappear();

private:
    // The toast of a failed read, once per showing of the page on screen.
    void sayReadFailed(QOVADisplayBaseView *page, const QString &getter);
    // A change made on the page did not reach the device: said in a failure
    // toast, but not again while the one last said for that page is still
    // on screen (the pad's buttons fire as fast as they are clicked, a
    // slider writes every value it passes). The several writes of one Save
    // are said once by the page's controller, whatever their timing.
    void saveFailedToast(const QString &getter, const std::optional<QOVAFailure> &reason);
    // The words of that toast, by what became of the change (none: it could
    // not go out); empty when nothing is told.
    static QString saveFailureText(const std::optional<QOVAFailure> &reason);
    QOVANotificationWindow *settingsToast(bool success, const char *key) const;
    // The getter under which the page was built (empty when none).
    QString getterOf(const QOVADisplayBaseView *page) const;
    // Makes the controller of a settings page just built, if it has one.
    void makePageController(QOVADisplayBaseView *page);

public:
    // QOVASettingsPageHost: what the pages' controllers ask of this one.
    QString pageDeviceSerialNumber() const override { return serialNumber(); }
    QString pageDeviceName() const override;
    // The device of this page as the user knows it now, for its toasts.
    QOVANotificationWindow::Subject deviceSubject() const;
    void pageReadFailed(QOVADisplayBaseView *page) override;
    void pageSaveFailed(QOVADisplayBaseView *page, const std::optional<QOVAFailure> &reason) override;
    void pageReadsAgain(QOVADisplayBaseView *page) override;
    void pageDeviceNameRead(const QString &name) override;
    void pageDeviceNameSaved(const QString &name) override;
    void pageReadFailureSaid(QOVADisplayBaseView *page) override;
    void pageDeviceSettingsChanged() override;
    void pageDeviceResetStarted() override;
    void pageDeviceResetEnded(bool taken) override;

    // The controllers of the settings pages built so far (none before).
    QOVAGeneralPageController *generalPageController() const { return m_generalPage; }
    QOVABluetoothPageController *bluetoothPageController() const { return m_bluetoothPage; }
    QOVAAudioSettingsPageController *audioPageController() const { return m_audioPageController; }
    QOVACameraSettingsPageController *cameraSettingsPageController() const { return m_cameraSettingsPage; }
    QOVACameraTrackingPageController *trackingPageController() const { return m_trackingPage; }
    QOVAMiscellaneousPageController *miscellaneousPageController() const { return m_miscellaneousPage; }
    QOVAProvisionPageController *provisionPageController() const { return m_provisionPage; }
    QOVAOSDPageController *osdPageController() const { return m_osdPage; }
    QOVAPasswordPageController *passwordPageController() const { return m_passwordPage; }
    QOVANetworkPageController *networkPageController() const { return m_networkPage; }
    QOVAConfigurationPageController *configurationPageController() const { return m_configurationPage; }
    QOVACertificatesPageController *certificatesPageController() const { return m_certificatesPage; }
    QOVAWiFiSettingsPageController *wifiPageController() const { return m_wifiPage; }

    // Whether the audio record takes the acoustic beam as a switch (the
    // firmware's first audio form) rather than the Tarnwall word.
    bool audioBeamForm() const;

    // --- pages by their getters, built on first use ----------------------
    QOVAWiFISettingsView *wifiSettignsView();
    QOVANetworkView *networkView();
    class QOVACertificatesView *certificatesView();
    QOVAProvisionServerView *provisionServerView();

    // The keyboard starts on the side menu's chosen group.
    void viewDidAppear() override;

protected:
    void viewDidLoad() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool sameKind(QOVADisplayBaseView *page, QOVADisplayBaseView *current) const;
    void putIntoPageArea(QOVADisplayBaseView *page);
    // Tells the page it is shown (again); a failed read of this showing is
    // said anew.
    void startShowing(QOVADisplayBaseView *page);
    // Runs the work; the device requests it sends show the page area's
    // progress indicator until they have all ended. A later wait takes over.
    void showProgressWhileWaiting(const std::function<void()> &work);
    void showPageProgress(bool show);
    // The administrator gate: the password check, then the sign-in. It is
    // an action of the menu's navigation: any other choice of the menu
    // supersedes it, and its answer then opens and moves nothing.
    QOVAActionLine m_adminGate;
    // Whether Admin Settings is the group the menu marks (it is while the
    // device's password state is asked).
    bool isAdminGroupChosen();
    // The password check failed: said, unless another group was chosen
    // meanwhile, and the menu goes back to the page on screen.
    void adminCheckFailed(const QOVAFailure &reason);

    QOVADeviceListItemRef m_model;
    QOVADeviceInfoViewControllerDelegate *m_delegate = nullptr;
    QPointer<QObject> m_delegateGuard;
    bool m_delegateGuarded = false;
    QPointer<QOVATabControlView> m_tabControlView;
    QPointer<QWidget> m_verticalLine;
    QPointer<QOVADisplayBaseView> m_currentView;
    // Lives while the page on show has its title told to a screen reader.
    QPointer<QObject> m_titleTold;
    QHash<QString, QPointer<QOVADisplayBaseView>> m_pages;
    // The action of the device_info request awaited (none when none is).
    QOVAActionTicket m_deviceInfoRequest = QOVAActionTicket::none();
    // The device page's own reads of the device's facts, for as long as it
    // lives.
    QOVAActionLine m_deviceFacts;
    bool m_disappeared = false;
    QPointer<QObject> m_resetTimer;
    QPointer<QOVAProgressIndicator> m_pageProgressIndicator;
    // The wait the progress indicator shows; a later wait supersedes it.
    QOVAActionLine m_progressWait;
    // The getters of the pages whose failed read this showing has said.
    QSet<QString> m_readFailureSaid;
    // The page whose read went out with the sign-in, before it is shown.
    QPointer<QOVADisplayBaseView> m_readAhead;
    // The last failed-change toast of each page, while it exists.
    QHash<QString, QPointer<QOVANotificationWindow>> m_saveFailureToasts;
    // Each settings page's controller, made with its page (a child of it).
    QPointer<QOVAGeneralPageController> m_generalPage;
    QPointer<QOVABluetoothPageController> m_bluetoothPage;
    QPointer<QOVAAudioSettingsPageController> m_audioPageController;
    QPointer<QOVACameraSettingsPageController> m_cameraSettingsPage;
    QPointer<QOVACameraTrackingPageController> m_trackingPage;
    QPointer<QOVAMiscellaneousPageController> m_miscellaneousPage;
    QPointer<QOVAProvisionPageController> m_provisionPage;
    QPointer<QOVAOSDPageController> m_osdPage;
    QPointer<QOVAPasswordPageController> m_passwordPage;
    QPointer<QOVANetworkPageController> m_networkPage;
    QPointer<QOVAConfigurationPageController> m_configurationPage;
    QPointer<QOVACertificatesPageController> m_certificatesPage;
    QPointer<QOVAWiFiSettingsPageController> m_wifiPage;
};
