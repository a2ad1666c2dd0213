// Updates through the firmware page, as a user clicks them, against the
// simulated devices and the local HTTPS update server.
#include "FirmwarePageSupport.h"

#include "QOVAAFSessionSingleton.h"
#include "QOVAClientNetwork.h"
#include "QOVACollectionCellMaskView.h"
#include "QOVACollectionViewItem.h"
#include "QOVADeviceListViewController.h"
#include "QOVAButton.h"
#include "QOVADownloader.h"
#include "QOVAIOManager.h"
#include "QOVALabel.h"
#include "QOVAMainWindow.h"
#include "QOVANotificationCenter.h"
#include "QOVANotificationWindow.h"
#include "QOVASecureTextView.h"
#include "LogText.h"
#include "TextFit.h"
#include "ToastRecorder.h"
#include "discovery/QOVADiscoveryRules.h"
#include "firmware/ui/QOVAFirmwareListHeader.h"
#include "firmware/ui/QOVAFirmwareStatusView.h"
#include "firmware/ui/QOVAFirmwareUpgradeCell.h"
#include "firmware/ui/QOVAManualUpdateWindow.h"
#include "firmware/ui/QOVAOpenPanel.h"
#include "firmware/ui/QOVAUpgradeFailedTipView.h"
#include "sim/SimCommands.h"
#include "sim/SimDevice.h"
#include "support/DfuFileMaker.h"
#include "support/ShortNetworkBounds.h"
#include "support/SilentHttpsServer.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QFileInfo>
#include <QJsonDocument>
#include <QSettings>
#include <QLineEdit>
#include <QProgressBar>
#include <QSslConfiguration>
#include <QTest>
#include <QThreadPool>

#include <cerrno>
#include <cstring>
#include <optional>
#include <set>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace fwtest;

namespace {

class FirmwareUpdate : public FirmwarePageFixture {
protected:
    // Plugs a video bar with a paired remote control and opens the page;
    // gives the remote control's row.
    QOVAFirmwareModelRef plugBarWithRemote(const QString &serial)
    {
        pairRemoteAtPlug(serial);
        plugRow(sim::Family::Orbrin, serial);
        EXPECT_TRUE(waitUntil([&] { return row(serial, 3) != nullptr; }));
        openPage();
        return row(serial, 3);
    }
    // A video bar plugged with a paired remote control that is offered
    // version 1.0.1; gives the remote control's row once it is offered.
    QOVAFirmwareModelRef plugBarWithOfferedRemote(const QString &serial)
    {
        offer(3, QStringLiteral("1.0.1"), QStringLiteral("/files"), package(sim::Family::Orbrin, QStringLiteral("1.0.1")));
        const QOVAFirmwareModelRef remote = plugBarWithRemote(serial);
        return remote && waitState(remote, 1) ? remote : QOVAFirmwareModelRef();
    }
};

qint64 deviceListStatus(AppDelegate *d, const QString &serial)
{
    for (const auto &item : d->deviceListController()->getDeviceList()) {
        if (item->serialNumber == serial)
            return item->status;
    }
    return -1;
}

QLineEdit *visibleField(QOVAUpgradeSignInWindow *window)
{
    for (QLineEdit *field : window->passwordTextField()->findChildren<QLineEdit *>()) {
        if (field->isVisible())
            return field;
    }
    return nullptr;
}

// Replaces the password as a user types it.
void type(QOVAUpgradeSignInWindow *window, const QString &text)
{
    QLineEdit *field = visibleField(window);
    ASSERT_TRUE(field);
    field->selectAll();
    QTest::keyClick(field, Qt::Key_Backspace);
    QTest::keyClicks(field, text);
}

// Counts how often a row's failure tip is shown, however briefly.
// Counts the failure tips shown on rows whose check has not ended: a check
// that gave up (its bound may pass while a loaded machine is still plugging
// the next rows) shows its tip rightly.
struct FailureTipShows : QObject {
    FailureTipShows() { qApp->installEventFilter(this); }
    ~FailureTipShows() override { qApp->removeEventFilter(this); }
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show && qobject_cast<QOVAUpgradeFailedTipView *>(watched)) {
            auto *cell = qobject_cast<QOVAFirmwareUpgradeCell *>(watched->parent());
            const QOVAFirmwareModelRef row = cell ? cell->updateModel() : QOVAFirmwareModelRef();
            if (!row || row->checking || row->upgradeState != 3)
                ++count;
        }
        return false;
    }
    int count = 0;
};

// Holds the device arrivals in run mode away from the application until
// released (then hands them over, in their order); arrivals in DFU mode
// reach it at once.
class RunModeArrivalsHeld {
public:
    explicit RunModeArrivalsHeld(AppDelegate *app) : m_app(app)
    {
        center().removeObserver(app, matched());
        center().addEveryDeviceObserver(matched(), &m_holder, [this](const QString &, const QOVANotification &n) {
            const QVariantMap info = n.userInfo.value_or(QVariantMap());
            bool hex = false;
            const uint productId = info.value(QLatin1String(qova::discovery::kKeyProductId)).toString().toUInt(&hex, 16);
            if (hex && qova::discovery::isDfuModeProductId(productId))
                m_app->receiveMatchNotification(info);
            else
                m_held.append(info);
        });
    }
    bool holdsAny() const { return !m_held.isEmpty(); }
    void release()
    {
        center().removeObserver(&m_holder, matched());
        AppDelegate *app = m_app;
        center().addEveryDeviceObserver(matched(), app, [app](const QString &, const QOVANotification &n) {
            app->receiveMatchNotification(n.userInfo.value_or(QVariantMap()));
        });
        for (const QVariantMap &info : std::as_const(m_held))
            app->receiveMatchNotification(info);
        m_held.clear();
    }

private:
    static QOVANotificationCenter &center() { return QOVANotificationCenter::defaultCenter(); }
    static QString matched() { return QLatin1String(qova::discovery::kMatchNotification); }
    AppDelegate *m_app;
    QObject m_holder;
    QList<QVariantMap> m_held;
};

// Keeps the device removals from the application while it lives, as while
// a removal is still on its way to it: the application goes on showing a
// device that has left the bus.
class RemovalsUnheard {
public:
    explicit RemovalsUnheard(AppDelegate *app) : m_app(app) { center().removeObserver(app, removed()); }
    ~RemovalsUnheard()
    {
        AppDelegate *app = m_app;
        center().addEveryDeviceObserver(removed(), app, [app](const QString &, const QOVANotification &n) {
            app->receiveRemoveNotification(n.userInfo.value_or(QVariantMap()));
        });
    }

private:
    static QOVANotificationCenter &center() { return QOVANotificationCenter::defaultCenter(); }
    static QString removed() { return QLatin1String(qova::discovery::kRemoveNotification); }
    AppDelegate *m_app;
};

} // namespace

// Each family: offered, downloaded, flashed, and back with the version its
// package carried, on the page and on the device list.
TEST_F(FirmwareUpdate, EveryFamilyUpdatesToTheOfferedVersion)
{
    if (m_skip)
        return;
    offer(2, QStringLiteral("1.1.6"));
    offer(4, QStringLiteral("1.3.2-7"));
    offer(1, QStringLiteral("12.0.4"));
    const struct { sim::Family family; QString serial; QString version; } devices[] = {
        {sim::Family::Orbrin, QStringLiteral("OR1"), QStringLiteral("1.1.6")},
        {sim::Family::Vasko, QStringLiteral("VS2"), QStringLiteral("1.3.2-7")},
        {sim::Family::Pirok, QStringLiteral("PK3"), QStringLiteral("12.0.4")},
    };
    for (const auto &d : devices)
        plugRow(d.family, d.serial);
    openPage();
    for (const auto &d : devices) {
        const QOVAFirmwareModelRef r = row(d.serial);
        ASSERT_TRUE(waitState(r, 1)) << qPrintable(d.serial);
        EXPECT_EQ(r->targetVersion, d.version);
    }
    shot(delegate()->mainWindow(), QStringLiteral("firmware_offered"));
    for (const auto &d : devices)
        click(cell(row(d.serial))->updateButton());
    for (const auto &d : devices) {
        const QOVAFirmwareModelRef r = row(d.serial);
        ASSERT_TRUE(waitState(r, 7)) << qPrintable(d.serial) << " state " << r->upgradeState << " "
                                     << (r->updateError ? qPrintable(r->updateError->localizedDescription()) : "");
        EXPECT_EQ(r->version, d.version);
        EXPECT_EQ(bus()->device(d.serial)->firmwareVersion(), d.version);
        EXPECT_TRUE(waitUntil([&] { return deviceListStatus(delegate(), d.serial) == 0; }));
        EXPECT_TRUE(cell(r)->statusView()->isVisible());
        EXPECT_TRUE(cell(r)->versionLabel()->stringValue().endsWith(d.version));
    }
    // The device list shows the version the devices report now.
    for (const auto &item : delegate()->deviceListController()->getDeviceList())
        EXPECT_FALSE(item->deviceVersion.isEmpty());
    shot(delegate()->mainWindow(), QStringLiteral("firmware_installed"));
}

// Update All over a section: rows in 1, 2 and 8 start, one transfer serves
// every row of the package, and each is flashed.
TEST_F(FirmwareUpdate, UpdateAllSharesOneDownloadAndFlashesEveryWaitingRow)
{
    if (m_skip)
        return;
    const QString path = offer(1, QStringLiteral("12.0.4"));
    plugRow(sim::Family::Pirok, QStringLiteral("PKA"));
    plugRow(sim::Family::Pirok, QStringLiteral("PKB"));
    plugRow(sim::Family::Pirok, QStringLiteral("PKC"));
    plugRow(sim::Family::Pirok, QStringLiteral("PKD"));
    openPage();
    for (const char *s : {"PKA", "PKB", "PKC", "PKD"})
        ASSERT_TRUE(waitState(row(QLatin1String(s)), 1));
    row(QStringLiteral("PKB"))->upgradeState = 2;
    row(QStringLiteral("PKC"))->upgradeState = 8;
    row(QStringLiteral("PKD"))->upgradeState = 7;   // installed: left alone
    page()->reloadTableView();
    QOVAFirmwareListHeader *header = page()->headerForSection(0);
    ASSERT_TRUE(header);
    EXPECT_EQ(header->titleLabel()->stringValue(), QStringLiteral("KRD mini(4)"));
    click(header->updateButton());
    EXPECT_TRUE(header->updateButton()->disabled());
    for (const char *s : {"PKA", "PKB", "PKC"})
        EXPECT_EQ(row(QLatin1String(s))->upgradeState, 4) << s;
    EXPECT_EQ(row(QStringLiteral("PKD"))->upgradeState, 7);
    for (const char *s : {"PKA", "PKB", "PKC"}) {
        ASSERT_TRUE(waitState(row(QLatin1String(s)), 7)) << s;
        EXPECT_EQ(bus()->device(QLatin1String(s))->firmwareVersion(), QStringLiteral("12.0.4"));
    }
    // Every row flashed what it fetched: each fetch had reached the server.
    EXPECT_TRUE(waitUntil([&] { return !m_server.requestsFor(path).empty(); }));
    ASSERT_TRUE(runPostedEvents());
    EXPECT_EQ(m_server.requestsFor(path).size(), 1u);
}

TEST_F(FirmwareUpdate, SignInGatesTheUpdateOfADeviceWithAPassword)
{
    if (m_skip)
        return;
    offer(4, QStringLiteral("1.3.2-7"));
    plugRow(sim::Family::Vasko, QStringLiteral("VS5"));
    catalogueOf(QStringLiteral("VS5"))->setAdminPassword(QStringLiteral("s3cret"));
    openPage();
    const QOVAFirmwareModelRef r = row(QStringLiteral("VS5"));
    ASSERT_TRUE(waitState(r, 1));

    // Cancel: nothing is updated.
    click(cell(r)->updateButton());
    ASSERT_TRUE(waitUntil([&] { return page()->signInWindow() && page()->signInWindow()->isVisible(); }));
    // A closed window is deleted.
    QPointer<QOVAUpgradeSignInWindow> window = page()->signInWindow();
    EXPECT_TRUE(window->signInButton()->disabled());   // empty password
    QTest::keyClick(visibleField(window), Qt::Key_Return);
    click(window->cancelButton());
    EXPECT_TRUE(!window || !window->isVisible());
    EXPECT_EQ(r->upgradeState, 1);

    // Wrong, then right while the device is busy, then right (Return). Only
    // the device's refusal blames the password.
    click(cell(r)->updateButton());
    ASSERT_TRUE(waitUntil([&] { return page()->signInWindow() && page()->signInWindow()->isVisible(); }));
    window = page()->signInWindow();
    EXPECT_NE(window->tipLabel()->stringValue().indexOf(QStringLiteral("Skarnfel Tolm USB")), -1);
    type(window, QStringLiteral("wrong"));
    EXPECT_FALSE(window->signInButton()->disabled());
    click(window->signInButton());
    ASSERT_TRUE(waitUntil([&] { return !window->notificationLabel()->stringValue().isEmpty(); }));
    EXPECT_EQ(window->notificationLabel()->stringValue(), qtTrId("NOTIFICATION_TIP_LOGIN_FAILED"));
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(r->upgradeState, 1);
    shot(delegate()->mainWindow(), QStringLiteral("firmware_signin_failed"));
    catalogueOf(QStringLiteral("VS5"))->failRequest(QStringLiteral("login"), false, 500, QStringLiteral("busy"));
    type(window, QStringLiteral("s3cret"));
    click(window->signInButton());
    ASSERT_TRUE(waitUntil([&] {
        return window->notificationLabel()->stringValue() == qtTrId("NOTIFICATION_TIP_LOGIN_DEVICE_ERROR");
    }));
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(r->upgradeState, 1);
    shot(delegate()->mainWindow(), QStringLiteral("firmware_signin_device_busy"));
    catalogueOf(QStringLiteral("VS5"))->clearRequestFailures();
    type(window, QStringLiteral("s3cret"));
    QTest::keyClick(visibleField(window), Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return !window || !window->isVisible(); }));
    ASSERT_TRUE(waitState(r, 7));
}

// Return again while the sign-in is out (its reply held by the device) is
// told that one is under way and starts nothing: the first sign-in keeps
// its answer, and the right password goes on to the update.
TEST_F(FirmwareUpdate, ReturnAgainWhileTheSignInIsOutLeavesTheFirstItsAnswer)
{
    if (m_skip)
        return;
    offer(4, QStringLiteral("1.3.2-7"));
    const std::shared_ptr<sim::SimDevice> device = plugRow(sim::Family::Vasko, QStringLiteral("VS6"));
    catalogueOf(QStringLiteral("VS6"))->setAdminPassword(QStringLiteral("s3cret"));
    openPage();
    const QOVAFirmwareModelRef r = row(QStringLiteral("VS6"));
    ASSERT_TRUE(waitState(r, 1));
    click(cell(r)->updateButton());
    ASSERT_TRUE(waitUntil([&] { return page()->signInWindow() && page()->signInWindow()->isVisible(); }));
    QPointer<QOVAUpgradeSignInWindow> window = page()->signInWindow();
    // A wrong password first: its text is what a lost answer would leave.
    type(window, QStringLiteral("wrong"));
    QTest::keyClick(visibleField(window), Qt::Key_Return);
    const QString failed = qtTrId("NOTIFICATION_TIP_LOGIN_FAILED");
    ASSERT_TRUE(waitUntil([&] { return window->notificationLabel()->stringValue() == failed; }));

    const auto logins = [&] {
        int n = 0;
        for (const sim::SimReceivedRequest &request : device->receivedRequests())
            n += QJsonDocument::fromJson(request.head).object().value(QStringLiteral("url")).toString()
                 == QLatin1String("login");
        return n;
    };
    const int before = logins();
    sim::SimFaults hold;
    hold.holdMethod = QStringLiteral("PUT");
    hold.holdUrl = QStringLiteral("login");
    device->setFaults(hold);
    testsupport::ToastRecorder shown;
    type(window, QStringLiteral("s3cret"));
    QTest::keyClick(visibleField(window), Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return logins() == before + 1; }));
    QTest::keyClick(visibleField(window), Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return shown.shown("NOTIFICATION_TIP_REQUEST_UNDER_WAY"); }));
    // The first sign-in's answer is held by the device (not only asked).
    ASSERT_TRUE(waitUntil([&] { return device->repliesOnTheirWay() > 0; }));
    device->releaseDelayedReplies();
    ASSERT_TRUE(waitUntil([&] { return !window || !window->isVisible(); }));
    ASSERT_TRUE(waitState(r, 7));
    EXPECT_EQ(logins(), before + 1);
    EXPECT_EQ(shown.texts().count(qtTrId("NOTIFICATION_TIP_REQUEST_UNDER_WAY")), 1) << qPrintable(shown.describe());
    EXPECT_FALSE(shown.shown("NOTIFICATION_TIP_LOGIN_FAILED")) << qPrintable(shown.describe());
    EXPECT_TRUE(!window || !window->notificationLabel()->stringValue().contains(failed));
}

// Cancel returns a downloading row to 1 (2 in DFU mode) and the finished
// transfer flashes nothing; a failed download gives 1; a failed flashing 8.
TEST_F(FirmwareUpdate, CancelDownloadFailureAndFlashFailure)
{
    if (m_skip)
        return;
    offer(1, QStringLiteral("12.0.4"), QStringLiteral("/slow"), package(sim::Family::Pirok, QStringLiteral("12.0.4"), 1024 * 1024));
    plugRow(sim::Family::Pirok, QStringLiteral("PK10"));
    plugRow(sim::Family::Pirok, QStringLiteral("PK11"), sim::Mode::Dfu);
    openPage();
    const QOVAFirmwareModelRef run = row(QStringLiteral("PK10"));
    const QOVAFirmwareModelRef dfu = row(QStringLiteral("PK11"));
    ASSERT_TRUE(waitState(run, 1));
    ASSERT_TRUE(waitState(dfu, 1));
    click(cell(run)->updateButton());
    click(cell(dfu)->updateButton());
    ASSERT_EQ(run->upgradeState, 4);
    EXPECT_TRUE(cell(run)->cancelButton()->isVisible());
    EXPECT_EQ(deviceListStatus(delegate(), QStringLiteral("PK10")), 2);
    shot(delegate()->mainWindow(), QStringLiteral("firmware_downloading"));
    testsupport::ToastRecorder cancelled;
    click(cell(run)->cancelButton());
    click(cell(dfu)->cancelButton());
    // Each cancel ends its update, the user's own press: logged, not told.
    for (const QString &serial : {QStringLiteral("PK10"), QStringLiteral("PK11")}) {
        EXPECT_TRUE(logText().contains(QStringLiteral("(%1): not sent (cancelled), the download was cancelled").arg(serial)))
            << qPrintable(serial);
    }
    ASSERT_TRUE(runPostedEvents());
    EXPECT_TRUE(cancelled.isEmpty()) << qPrintable(cancelled.describe());
    EXPECT_EQ(run->upgradeState, 1);
    EXPECT_EQ(dfu->upgradeState, 2);
    EXPECT_EQ(deviceListStatus(delegate(), QStringLiteral("PK10")), 0);
    EXPECT_EQ(deviceListStatus(delegate(), QStringLiteral("PK11")), 1);
    // The transfer's end has come, with no row waiting for it.
    ASSERT_TRUE(waitUntil([&] { return logText().contains(QStringLiteral("ended with no row waiting for it; nothing is flashed")); }));
    ASSERT_TRUE(runPostedEvents());
    EXPECT_EQ(run->upgradeState, 1);
    EXPECT_TRUE(dfuOf(QStringLiteral("PK10"))->config().versionAfterUpdate.isEmpty());
    EXPECT_EQ(bus()->device(QStringLiteral("PK10"))->firmwareVersion(), QStringLiteral("12.0.3"));

    // Download failure: the package is gone from the server.
    offer(1, QStringLiteral("12.0.5"), QStringLiteral("/status/500"));
    click(page()->headerForSection(0)->refreshButton());
    ASSERT_TRUE(waitUntil([&] { return run->targetVersion == QLatin1String("12.0.5"); }));
    click(cell(run)->updateButton());
    ASSERT_TRUE(waitState(run, 8));
    EXPECT_EQ(cell(run)->failedView()->textLabel()->stringValue(), qtTrId("STRING_DOWNLOAD_FAILED"));
    EXPECT_EQ(deviceListStatus(delegate(), QStringLiteral("PK10")), 0);

    // Flashing failure: the device refuses the image at manifestation.
    offer(1, QStringLiteral("12.0.6"));
    click(page()->headerForSection(0)->refreshButton());
    ASSERT_TRUE(waitUntil([&] { return run->targetVersion == QLatin1String("12.0.6"); }));
    auto config = dfuOf(QStringLiteral("PK10"))->config();
    config.errFirmware = true;
    dfuOf(QStringLiteral("PK10"))->setConfig(config);
    click(cell(run)->updateButton());
    ASSERT_TRUE(waitState(run, 8));
    EXPECT_TRUE(run->updateError.has_value());
    EXPECT_TRUE(cell(run)->failedView()->isVisible());
    EXPECT_TRUE(cell(run)->updateButton()->isVisible());
    EXPECT_FALSE(cell(run)->updateButton()->disabled());
    shot(delegate()->mainWindow(), QStringLiteral("firmware_failed"));
}

// A cancelled download is over: its transfer is stopped, and its end, should
// it come while the row waits for a newer offer, flashes nothing. The row is
// flashed with the package of the offer its Update was for.
TEST_F(FirmwareUpdate, ACancelledDownloadFlashesNothingAndTheNewerOfferIsInstalled)
{
    if (m_skip)
        return;
    testsupport::SilentHttpsServer silent;
    ASSERT_TRUE(silent.start(m_server.certificatePath(), m_server.keyPath()));
    const auto serve = [&](const QString &path, const QString &version) {
        const QByteArray bytes = package(sim::Family::Pirok, version);
        // Every byte but the last few at once; those when the test says.
        silent.setHeldTail(path,
                           "HTTP/1.1 200 OK\r\nContent-Length: " + QByteArray::number(bytes.size())
                               + "\r\nConnection: close\r\n\r\n" + bytes,
                           512);
        answerCheck(1, {{"version", version},
                        {"URL", silent.url(path)},
                        {"md5", QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex())}});
    };
    const QString older = QStringLiteral("/pirok_12.0.4.dfu");
    const QString newer = QStringLiteral("/pirok_12.0.5.dfu");
    serve(older, QStringLiteral("12.0.4"));
    plugRow(sim::Family::Pirok, QStringLiteral("PK300"));
    openPage();
    const QOVAFirmwareModelRef r = row(QStringLiteral("PK300"));
    ASSERT_TRUE(waitState(r, 1));
    click(cell(r)->updateButton());
    ASSERT_TRUE(waitUntil([&] { return silent.holdingTail(older) == 1; }));
    click(cell(r)->cancelButton());
    EXPECT_EQ(r->upgradeState, 1);

    serve(newer, QStringLiteral("12.0.5"));
    click(page()->headerForSection(0)->refreshButton());
    ASSERT_TRUE(waitUntil([&] { return r->targetVersion == QLatin1String("12.0.5") && r->upgradeState == 1; }));
    click(cell(r)->updateButton());
    ASSERT_TRUE(waitUntil([&] { return silent.holdingTail(newer) == 1; }));
    // The cancelled transfer ends (were it still under way) while the row
    // waits for the newer package; then the newer one ends.
    silent.releaseTail(older);
    EXPECT_TRUE(waitUntil([&] { return silent.openConnections() == 1; }));
    EXPECT_EQ(bus()->device(QStringLiteral("PK300"))->firmwareVersion(), QStringLiteral("12.0.3"));
    silent.releaseTail(newer);
    ASSERT_TRUE(waitState(r, 7));
    EXPECT_EQ(r->version, QStringLiteral("12.0.5"));
    EXPECT_EQ(bus()->device(QStringLiteral("PK300"))->firmwareVersion(), QStringLiteral("12.0.5"));
    // Nobody else waited for the cancelled package: its transfer was
    // stopped before its tail, the newer one got all of it.
    EXPECT_TRUE(waitUntil([&] { return silent.cutShort(older) == 1; }));
    EXPECT_EQ(silent.cutShort(newer), 0);
}

// The server puts a newer package at the address of the one being
// fetched: a row that takes the newer offer meanwhile is not flashed with the
// file of the older one. The older transfer serves its own row; the newer
// package is fetched after it, once nothing is flashed from that file, and
// installed on the row that asked for it.
TEST_F(FirmwareUpdate, ANewerPackageAtTheSameAddressIsFetchedForItsOwnRow)
{
    if (m_skip)
        return;
    testsupport::SilentHttpsServer silent;
    ASSERT_TRUE(silent.start(m_server.certificatePath(), m_server.keyPath()));
    const QString path = QStringLiteral("/pirok_latest.dfu");
    const auto reply = [](const QByteArray &bytes) {
        return "HTTP/1.1 200 OK\r\nContent-Length: " + QByteArray::number(bytes.size())
               + "\r\nConnection: close\r\n\r\n" + bytes;
    };
    const auto offerAt = [&](const QString &version, const QByteArray &bytes) {
        answerCheck(1, {{"version", version},
                        {"URL", silent.url(path)},
                        {"md5", QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex())}});
    };
    const QByteArray older = package(sim::Family::Pirok, QStringLiteral("12.0.4"));
    const QByteArray newer = package(sim::Family::Pirok, QStringLiteral("12.0.5"));
    silent.setHeldTail(path, reply(older), 512);
    offerAt(QStringLiteral("12.0.4"), older);
    plugRow(sim::Family::Pirok, QStringLiteral("PK320"));
    plugRow(sim::Family::Pirok, QStringLiteral("PK321"));
    openPage();
    const QOVAFirmwareModelRef first = row(QStringLiteral("PK320"));
    const QOVAFirmwareModelRef second = row(QStringLiteral("PK321"));
    ASSERT_TRUE(waitState(first, 1));
    ASSERT_TRUE(waitState(second, 1));
    click(cell(first)->updateButton());
    ASSERT_TRUE(waitUntil([&] { return silent.holdingTail(path) == 1; }));

    // The same address now holds 12.0.5; only the second row is still at
    // rest to be asked again.
    silent.setReply(path, reply(newer), true);
    offerAt(QStringLiteral("12.0.5"), newer);
    click(page()->headerForSection(0)->refreshButton());
    ASSERT_TRUE(waitUntil([&] { return second->targetVersion == QLatin1String("12.0.5") && second->upgradeState == 1; }));
    click(cell(second)->updateButton());
    silent.releaseTail(path);
    ASSERT_TRUE(waitState(first, 7));
    ASSERT_TRUE(waitState(second, 7));
    EXPECT_EQ(bus()->device(QStringLiteral("PK320"))->firmwareVersion(), QStringLiteral("12.0.4"));
    EXPECT_EQ(bus()->device(QStringLiteral("PK321"))->firmwareVersion(), QStringLiteral("12.0.5"));
    EXPECT_EQ(silent.requestedPaths().size(), 2);
}

// Two rows wait on one download; the one whose device leaves drops out and
// the other still gets the package and is flashed.
TEST_F(FirmwareUpdate, ARowLeavingASharedDownloadLeavesItToTheOtherRow)
{
    if (m_skip)
        return;
    const QString path = offer(1, QStringLiteral("12.0.4"), QStringLiteral("/slow"),
                               package(sim::Family::Pirok, QStringLiteral("12.0.4"), 400 * 1024));
    plugRow(sim::Family::Pirok, QStringLiteral("PK50"));
    plugRow(sim::Family::Pirok, QStringLiteral("PK51"));
    openPage();
    const QOVAFirmwareModelRef leaving = row(QStringLiteral("PK50"));
    const QOVAFirmwareModelRef staying = row(QStringLiteral("PK51"));
    ASSERT_TRUE(waitState(leaving, 1));
    ASSERT_TRUE(waitState(staying, 1));
    click(cell(leaving)->updateButton());
    click(cell(staying)->updateButton());
    ASSERT_EQ(staying->upgradeState, 4);
    bus()->unplug(QStringLiteral("PK50"));
    ASSERT_TRUE(waitUntil([&] { return !row(QStringLiteral("PK50")); }));
    EXPECT_EQ(staying->upgradeState, 4);
    ASSERT_TRUE(waitState(staying, 7));
    EXPECT_EQ(bus()->device(QStringLiteral("PK51"))->firmwareVersion(), QStringLiteral("12.0.4"));
    // One transfer for both rows (the path is served throttled under /slow).
    const QString slowPath = QString(path).replace(QStringLiteral("/files/"), QStringLiteral("/slow/"));
    EXPECT_EQ(m_server.requestsFor(slowPath).size(), 1u);
}

// A device that left while its package downloaded (its removal ignored under
// an open local-update window) fails at once, told as an update that did not
// finish, under the device.
TEST_F(FirmwareUpdate, FlashingADeviceThatIsGoneFailsWithTheDisconnectToast)
{
    if (m_skip)
        return;
    offer(1, QStringLiteral("12.0.4"), QStringLiteral("/slow"), package(sim::Family::Pirok, QStringLiteral("12.0.4"), 1024 * 1024));
    plugRow(sim::Family::Pirok, QStringLiteral("PK20"));
    openPage();
    const QOVAFirmwareModelRef r = row(QStringLiteral("PK20"));
    ASSERT_TRUE(waitState(r, 1));
    click(cell(r)->updateButton());
    ASSERT_EQ(r->upgradeState, 4);
    const RemovalsUnheard unheard(delegate());
    testsupport::ToastRecorder shown;
    bus()->unplug(QStringLiteral("PK20"));
    EXPECT_TRUE(waitUntil([] { return QOVAIOManager::usbManagerShared()->deviceMutableArray().isEmpty(); }));
    EXPECT_TRUE(row(QStringLiteral("PK20")));
    ASSERT_TRUE(waitState(r, 8));
    EXPECT_EQ(r->updateError->code(), 2);
    ASSERT_TRUE(waitUntil([&] { return !shown.isEmpty(); }));
    ASSERT_TRUE(runPostedEvents());
    const QString name = QOVAFirmwareUpgradeCell::shownName(*r);
    EXPECT_EQ(shown.texts(), QStringList{qtTrId("NOTIFICATION_UPDATE_DID_NOT_FINISH").arg(name)})
        << qPrintable(shown.describe());
    EXPECT_EQ(shown.subjects(), QStringList{name});
}

TEST_F(FirmwareUpdate, RemoteControlUpgradeSucceedsFailsOrFindsTheRemoteAsleep)
{
    if (m_skip)
        return;
    // The package installs another version than the offer names: the row
    // shows what the remote control reports afterwards.
    offer(3, QStringLiteral("1.0.1"), QStringLiteral("/slow"), package(sim::Family::Orbrin, QStringLiteral("1.0.2"), 600 * 1024));
    const QOVAFirmwareModelRef remote = plugBarWithRemote(QStringLiteral("OR30"));
    ASSERT_TRUE(remote);
    auto catalogue = catalogueOf(QStringLiteral("OR30"));
    const QOVAFirmwareModelRef bar = row(QStringLiteral("OR30"), 2);
    EXPECT_EQ(remote->relativeDeviceModel, bar);
    EXPECT_EQ(bar->remoteControl.lock(), remote);
    ASSERT_TRUE(waitState(remote, 1));
    EXPECT_FALSE(cell(remote)->localUpdateButton()->isVisible());
    EXPECT_EQ(page()->headerForSection(0)->titleLabel()->stringValue(), QStringLiteral("Zentaro Halvex"));

    // The device-information request fails while the package downloads:
    // the row is offered again, the video bar is no longer updating, and a
    // toast says why the click came to nothing.
    click(cell(remote)->updateButton());
    ASSERT_TRUE(waitState(remote, 4));
    EXPECT_EQ(deviceListStatus(delegate(), QStringLiteral("OR30")), 2);
    sim::SimFaults faults;
    faults.statusCode = 500;
    faults.statusString = QStringLiteral("busy");
    testsupport::ToastRecorder shown;
    bus()->device(QStringLiteral("OR30"))->setFaults(faults);
    ASSERT_TRUE(waitState(remote, 1));
    EXPECT_EQ(deviceListStatus(delegate(), QStringLiteral("OR30")), 0);
    ASSERT_TRUE(waitUntil([&] { return !shown.isEmpty(); }));
    EXPECT_EQ(shown.texts().first(), qtTrId("NOTIFICATION_TIP_READ_FAILED")) << qPrintable(shown.describe());
    shot(delegate()->mainWindow(), QStringLiteral("firmware_remote_info_failed"));
    bus()->device(QStringLiteral("OR30"))->clearFaults();

    // Asleep at upgrade time: nothing is sent, and the user is told to
    // wake it.
    catalogue->setRemoteActive(false);
    testsupport::ToastRecorder asleep;
    click(cell(remote)->updateButton());
    ASSERT_TRUE(waitUntil([&] { return !remote->active; }));
    ASSERT_TRUE(waitUntil([&] { return !asleep.isEmpty(); }));
    EXPECT_EQ(asleep.texts(), QStringList{qtTrId("STRING_PRESS_TO_WAKEUP_REMOTE")}) << qPrintable(asleep.describe());
    EXPECT_TRUE(logText().contains(QStringLiteral("): not sent (not sent), the remote control is asleep")));
    shot(delegate()->mainWindow(), QStringLiteral("firmware_remote_asleep"));
    EXPECT_EQ(remote->upgradeState, 1);
    EXPECT_TRUE(cell(remote)->updateButton()->disabled());
    EXPECT_TRUE(cell(remote)->failedView()->isVisible());
    EXPECT_EQ(catalogue->remoteVersion(), QStringLiteral("1.0.0"));

    // Awake again: the upgrade goes through message 33.
    catalogue->setRemoteActive(true);
    QOVANotificationCenter::defaultCenter().postNotificationName(
        QStringLiteral("QOVARemoteControlActive"), nullptr, QVariantMap{{"productSeriaNumber", "OR30"}});
    ASSERT_FALSE(cell(remote)->updateButton()->disabled());
    click(cell(remote)->updateButton());
    ASSERT_TRUE(waitState(remote, 7));
    EXPECT_EQ(remote->version, QStringLiteral("1.0.2"));
    EXPECT_EQ(catalogue->remoteVersion(), QStringLiteral("1.0.2"));
    EXPECT_EQ(cell(remote)->versionLabel()->stringValue(), qtTrId("STRING_CURRENT_VERSION") + QStringLiteral(" : 1.0.2"));
    EXPECT_EQ(deviceListStatus(delegate(), QStringLiteral("OR30")), 0);

    // The device answers success, but what the remote control reports then
    // is not the offer: the very version it ran before is "not installed";
    // an older one than the offer, or one without a number, "could not be
    // confirmed". Each is shown as reported and offered again. A video bar
    // that reports the old version until its remote has paired again (a few
    // reads) shows the new one once it does.
    catalogue->setRemoteUpgradeFails(false);
    struct Case {
        const char *offered;
        const char *installs;
        const char *failure;  // none: installed
        int repairReads;
    };
    const Case cases[] = {
        {"1.0.4", "1.0.2", "STRING_UPDATE_NOT_INSTALLED", 0},
        {"1.0.5", "1.0.3", "STRING_UPDATE_NOT_CONFIRMED", 0},
        {"1.0.6", "unknown", "STRING_UPDATE_NOT_CONFIRMED", 0},
        {"1.0.7", "1.0.7", nullptr, 3},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.installs);
        catalogue->setRemoteRepairReads(c.repairReads);
        offer(3, QString::fromLatin1(c.offered), QStringLiteral("/files"),
              package(sim::Family::Orbrin, QString::fromLatin1(c.installs)));
        click(page()->headerForSection(0)->refreshButton());
        ASSERT_TRUE(waitState(remote, 1));
        click(cell(remote)->updateButton());
        // A version that is not the offer is read again until the reading's
        // time limit, which keeps its real length in the tests: it is given
        // up at the tests' time scale once the reading is under way.
        std::optional<testsupport::ShortNetworkBounds> limitReached;
        if (c.failure) {
            ASSERT_TRUE(waitUntil([&] { return remote->remoteVersionRead.isRunning(); }));
            limitReached.emplace();
        }
        ASSERT_TRUE(waitUntil([&] { return remote->upgradeState == 7 || remote->upgradeState == 8; }));
        limitReached.reset();
        EXPECT_EQ(remote->version, QString::fromLatin1(c.installs));
        EXPECT_EQ(deviceListStatus(delegate(), QStringLiteral("OR30")), 0);
        if (!c.failure) {
            EXPECT_EQ(remote->upgradeState, 7);
            EXPECT_FALSE(cell(remote)->failedView()->isVisible());
            continue;
        }
        EXPECT_EQ(remote->upgradeState, 8);
        EXPECT_EQ(cell(remote)->failedView()->textLabel()->stringValue(), qtTrId(c.failure));
        EXPECT_FALSE(cell(remote)->updateButton()->disabled());
        EXPECT_EQ(deviceListStatus(delegate(), QStringLiteral("OR30")), 0);
        if (&c == &cases[0])
            shot(delegate()->mainWindow(), QStringLiteral("firmware_remote_not_installed"));
    }

    // The device fails the next one with an error of its own: whether the
    // remote control took it is not known. Its end says its version is read
    // again, and it is, at once, with the user on another page: the row
    // shows the version the remote control reports, offered again.
    offer(3, QStringLiteral("1.0.8"));
    click(page()->headerForSection(0)->refreshButton());
    ASSERT_TRUE(waitState(remote, 1));
    catalogue->setRemoteUpgradeFails(true);
    testsupport::ToastRecorder notKnown;
    click(cell(remote)->updateButton());
    click(delegate()->navigationView()->settingItem());
    ASSERT_TRUE(waitUntil([&] { return !notKnown.isEmpty(); }));
    EXPECT_TRUE(notKnown.all().first().text.contains(qtTrId("STRING_REMOTE_UPDATE_NOT_KNOWN")))
        << qPrintable(notKnown.describe());
    ASSERT_TRUE(waitUntil([&] { return remote->upgradeState == 1; }));
    EXPECT_FALSE(remote->updateFailure.has_value());
    EXPECT_EQ(remote->version, QStringLiteral("1.0.7"));
    EXPECT_TRUE(logText().contains(QStringLiteral("reports version 1.0.7 after an update whose end was not known")));
    EXPECT_EQ(deviceListStatus(delegate(), QStringLiteral("OR30")), 0);
}

// A remote control's upgrade shows the share of its file the video bar took;
// with the whole file, that the bar installs it on the remote control: busy,
// without a figure, until the bar answers. A report the bar refuses part-way
// stops the progress where it was, and the upgrade ends as sent in part.
TEST_F(FirmwareUpdate, RemoteControlProgressIsTheShareOfItsFileTheBarTookThenItsInstalling)
{
    if (m_skip)
        return;
    const QString serial = QStringLiteral("OR35");
    const QOVAFirmwareModelRef remote = plugBarWithOfferedRemote(serial);
    ASSERT_TRUE(remote) << "no remote control's row was offered";
    const auto device = bus()->device(serial);
    // The bar installs it on the remote control until the test lets it answer.
    sim::SimFaults faults;
    faults.holdMethod = QStringLiteral("PUT");
    faults.holdUrl = QStringLiteral("remote_control_upgrade");
    device->setFaults(faults);
    click(cell(remote)->updateButton());
    ASSERT_TRUE(waitUntil([&] { return QOVAFirmwareUpgradeCell::installingOnRemote(*remote); }));
    ASSERT_TRUE(runPostedEvents());
    EXPECT_EQ(remote->progress, 1.0);
    EXPECT_TRUE(cell(remote)->updateProgressIndicator()->isVisible());
    EXPECT_EQ(cell(remote)->updateProgressIndicator()->maximum(), 0);  // busy
    EXPECT_FALSE(cell(remote)->remainingSizeLabel()->isVisible());
    EXPECT_EQ(cell(remote)->updateButton()->textString(), qtTrId("STRING_INSTALLING_ON_REMOTE"));
    shot(delegate()->mainWindow(), QStringLiteral("firmware_remote_installing"));
    // The reports of the whole file.
    size_t reports = 0;
    for (const sim::SimReceivedRequest &request : device->receivedRequests()) {
        if (QJsonDocument::fromJson(request.head).object().value(QStringLiteral("url")).toString()
            == QLatin1String("remote_control_upgrade"))
            reports = request.frameFlags.size();
    }
    ASSERT_GT(reports, 5u);
    device->releaseDelayedReplies();
    ASSERT_TRUE(waitState(remote, 7));
    EXPECT_FALSE(cell(remote)->updateProgressIndicator()->isVisible());

    // The fifth report of the next upgrade is refused: four went.
    offer(3, QStringLiteral("1.0.3"), QStringLiteral("/files"), package(sim::Family::Orbrin, QStringLiteral("1.0.3")));
    click(page()->headerForSection(0)->refreshButton());
    ASSERT_TRUE(waitState(remote, 1));
    faults = {};
    faults.setFailAt = 4;
    device->setFaults(faults);
    click(cell(remote)->updateButton());
    ASSERT_TRUE(waitState(remote, 8));
    EXPECT_DOUBLE_EQ(remote->progress, 4.0 / double(reports));
    ASSERT_TRUE(remote->updateFailure);
    EXPECT_EQ(remote->updateFailure->cause(), QOVAFailure::Cause::PartSent);
    EXPECT_EQ(QOVAFirmwareUpgradeCell::failureWords(*remote), qtTrId("STRING_REMOTE_UPDATE_NOT_KNOWN"));
    device->clearFaults();
}

// On a slow bus (seconds for a remote control's file on a real bar) the
// window keeps drawing while the file goes: the row's bar is drawn at the
// shares the bar has taken (a few times a second), not only at the end.
TEST_F(FirmwareUpdate, RemoteControlFileOnASlowBusIsDrawnAsItGoes)
{
    if (m_skip)
        return;
    const QString serial = QStringLiteral("OR36");
    const QOVAFirmwareModelRef remote = plugBarWithOfferedRemote(serial);
    ASSERT_TRUE(remote) << "no remote control's row was offered";
    const auto device = bus()->device(serial);
    sim::SimFaults faults;
    faults.reportTimeMs = 6;
    faults.holdMethod = QStringLiteral("PUT");
    faults.holdUrl = QStringLiteral("remote_control_upgrade");
    device->setFaults(faults);
    // The shares the row's bar was drawn at while the file went to the bar
    // (not while it downloaded).
    struct Drawn : QObject {
        QProgressBar *bar = nullptr;
        QOVAFirmwareModelRef row;
        std::set<int> values;
        bool shot = false;
        bool eventFilter(QObject *watched, QEvent *event) override
        {
            if (watched == bar && event->type() == QEvent::Paint && row->upgradeState == 6 && bar->maximum() > 0
                && bar->value() > bar->minimum() && bar->value() < bar->maximum())
                values.insert(bar->value());
            return false;
        }
    } drawn;
    drawn.row = remote;
    drawn.bar = cell(remote)->updateProgressIndicator();
    ASSERT_TRUE(drawn.bar);
    drawn.bar->installEventFilter(&drawn);
    click(cell(remote)->updateButton());
    ASSERT_TRUE(waitUntil([&] {
        if (!drawn.shot && remote->upgradeState == 6 && remote->progress > 0.4 && remote->progress < 1.0) {
            drawn.shot = true;
            shot(delegate()->mainWindow(), QStringLiteral("firmware_remote_sending"));
        }
        return QOVAFirmwareUpgradeCell::installingOnRemote(*remote);
    }));
    EXPECT_GE(drawn.values.size(), 3u) << "the bar was drawn at " << drawn.values.size() << " shares while the file went";
    device->clearFaults();
    device->releaseDelayedReplies();
    ASSERT_TRUE(waitState(remote, 7));
}

// A remote control's download cancelled: its transfer is stopped, nothing
// is upgraded, and the row stays offered.
TEST_F(FirmwareUpdate, ACancelledRemoteControlDownloadUpgradesNothing)
{
    if (m_skip)
        return;
    offer(3, QStringLiteral("1.0.1"), QStringLiteral("/slow"), package(sim::Family::Orbrin, QStringLiteral("1.0.1"), 600 * 1024));
    const QOVAFirmwareModelRef remote = plugBarWithRemote(QStringLiteral("OR35"));
    ASSERT_TRUE(remote);
    auto catalogue = catalogueOf(QStringLiteral("OR35"));
    ASSERT_TRUE(waitState(remote, 1));
    click(cell(remote)->updateButton());
    ASSERT_TRUE(waitState(remote, 4));
    // The link shows its whole word.
    EXPECT_TRUE(textfit::titleClearOfEnds(cell(remote)->cancelButton(), 0));
    shot(delegate()->mainWindow(), QStringLiteral("firmware_remote_downloading"));
    click(cell(remote)->cancelButton());
    EXPECT_EQ(remote->upgradeState, 1);
    const QString address = remote->sourcePath;
    const auto transferring = [&] {
        for (const QOVADownloader *d : QOVAClientNetwork::sharedClientNetwork()->downloaderList()) {
            if (d->sourcePath() == address)
                return true;
        }
        return false;
    };
    ASSERT_TRUE(waitUntil([&] { return !transferring(); }));
    // The video bar answers in the order it is asked: once a request sent
    // now is answered, any the ended transfer led to has been answered too.
    bool answered = false;
    QOVAIOManager::usbManagerShared()->getOrbrinPasswordEnableModel(QOVAActionTicket::unowned("test"),
        QStringLiteral("OR35"), [&](const QOVAReplyObject &) { answered = true; },
        [&](const QOVAFailure &) { answered = true; });
    ASSERT_TRUE(waitUntil([&] { return answered; }));
    EXPECT_EQ(remote->upgradeState, 1);
    EXPECT_EQ(catalogue->remoteVersion(), QStringLiteral("1.0.0"));
    EXPECT_EQ(deviceListStatus(delegate(), QStringLiteral("OR35")), 0);
}

// A device left in DFU mode is flashed from a local file; an invalid file
// and a device that left end in the failure layout.
TEST_F(FirmwareUpdate, LocalFileFlashesADeviceLeftInDfuMode)
{
    if (m_skip)
        return;
    QTemporaryDir dir;
    const QString good = dir.filePath(QStringLiteral("good.dfu"));
    const QString bad = dir.filePath(QStringLiteral("bad.dfu"));
    testsupport::writeFile(good, package(sim::Family::Orbrin, QStringLiteral("1.1.9")));
    testsupport::writeFile(bad, QByteArray("not firmware at all"));
    const QString camera = dir.filePath(QStringLiteral("camera.dfu"));
    testsupport::writeFile(camera, package(sim::Family::Vasko, QStringLiteral("1.4.0")));
    QString answer;
    QString filterSeen;
    QOVAOpenPanel::setChooser([&](QWidget *, const QString &filter, QOVAOpenPanel::Completion done) {
        filterSeen = filter;
        done(answer.isEmpty() ? 0 : 1, answer.isEmpty() ? QStringList() : QStringList{answer});
    });
    plugRow(sim::Family::Orbrin, QStringLiteral("OR40"), sim::Mode::Dfu);
    openPage();
    const QOVAFirmwareModelRef r = row(QStringLiteral("OR40"));
    ASSERT_TRUE(r->isDFU());

    auto openWindow = [&](const QString &path) -> QOVAManualUpdateWindow * {
        answer = path;
        click(cell(r)->localUpdateButton());
        return manualUpdateWindow();
    };
    // Cancelled dialog: nothing opens.
    EXPECT_EQ(openWindow(QString()), nullptr);
    EXPECT_TRUE(filterSeen.contains(QStringLiteral("*.dfu")));

    QOVAManualUpdateWindow *window = openWindow(bad);
    ASSERT_TRUE(window);
    EXPECT_EQ(window->updateTitleLabel()->stringValue(), qtTrId("STRING_LOCAL_UPDATE"));
    EXPECT_FALSE(window->currentTitleLabel()->isVisible());
    shot(delegate()->mainWindow(), QStringLiteral("local_update_confirm"));
    click(window->updateButton());
    ASSERT_TRUE(waitUntil([&] { return window->stage() == QOVAManualUpdateWindow::Stage::Failed; }));
    // The window says why the file was refused.
    EXPECT_EQ(window->resultLabel()->stringValue(), qtTrId("STRING_UPDATE_FILE_FAILED_CHECK"));
    shot(delegate()->mainWindow(), QStringLiteral("local_update_failed"));
    click(window->closeButton());
    EXPECT_EQ(delegate()->currentController(), page());

    // A file for another device says so.
    openPage();
    window = openWindow(camera);
    ASSERT_TRUE(window);
    click(window->updateButton());
    ASSERT_TRUE(waitUntil([&] { return window->stage() == QOVAManualUpdateWindow::Stage::Failed; }));
    EXPECT_EQ(window->resultLabel()->stringValue(), qtTrId("STRING_UPDATE_FILE_OTHER_DEVICE"));
    EXPECT_TRUE(window->rect().contains(window->resultLabel()->geometry()));
    shot(delegate()->mainWindow(), QStringLiteral("local_update_other_device"));
    click(window->closeButton());

    openPage();
    window = openWindow(good);
    ASSERT_TRUE(window);
    click(window->updateButton());
    ASSERT_TRUE(waitUntil([&] { return window->stage() == QOVAManualUpdateWindow::Stage::Succeeded; }));
    // The version the device reports now.
    EXPECT_EQ(window->currentValueLabel()->stringValue(), QStringLiteral("1.1.9"));
    shot(delegate()->mainWindow(), QStringLiteral("local_update_done"));
    EXPECT_EQ(bus()->device(QStringLiteral("OR40"))->firmwareVersion(), QStringLiteral("1.1.9"));
    // Closing the success leaves the user on the firmware page.
    click(window->closeButton());
    EXPECT_EQ(delegate()->currentController(), page());

    // A device that is gone (before the application has heard of it): the
    // failure layout, not a wait without end.
    openPage();
    window = openWindow(good);
    ASSERT_TRUE(window);
    const RemovalsUnheard unheard(delegate());
    bus()->unplug(QStringLiteral("OR40"));
    EXPECT_TRUE(waitUntil([] { return QOVAIOManager::usbManagerShared()->deviceMutableArray().isEmpty(); }));
    click(window->updateButton());
    ASSERT_TRUE(waitUntil([&] { return window->stage() == QOVAManualUpdateWindow::Stage::Failed; }));
    click(window->closeButton());
    QOVAOpenPanel::setChooser(nullptr);
}

// A check that fails (here: a server whose certificate is not trusted) never
// shows "Up to date", neither for a device in run mode nor for one left in
// DFU mode: the row says that the check failed, and "Check again" asks the
// server again.
TEST_F(FirmwareUpdate, AFailedCheckSaysSoAndCanBeAskedAgain)
{
    if (m_skip)
        return;
    offer(1, QStringLiteral("12.0.4"));
    offer(2, QStringLiteral("1.1.6"));
    QOVAAFSessionSingleton::setSslConfiguration(QSslConfiguration::defaultConfiguration());
    plugRow(sim::Family::Pirok, QStringLiteral("PK60"));
    plugRow(sim::Family::Orbrin, QStringLiteral("OR61"), sim::Mode::Dfu);
    openPage();
    for (const char *serial : {"PK60", "OR61"}) {
        const QOVAFirmwareModelRef r = row(QLatin1String(serial));
        ASSERT_TRUE(waitUntil([&] { return cell(r)->failedView()->isVisible(); })) << serial;
        EXPECT_FALSE(cell(r)->statusView()->isVisible()) << serial;
        EXPECT_EQ(cell(r)->failedView()->textLabel()->stringValue(), qtTrId("STRING_CHECK_FAILED")) << serial;
        EXPECT_TRUE(cell(r)->updateButton()->isVisible()) << serial;
        EXPECT_EQ(cell(r)->updateButton()->textString(), qtTrId("STRING_CHECK_AGAIN")) << serial;
        EXPECT_FALSE(r->hasNewVersion) << serial;
    }
    // Update All offers nothing to a row whose check failed.
    EXPECT_TRUE(page()->sectionList().at(0)->updateDisabled);
    shot(delegate()->mainWindow(), QStringLiteral("firmware_check_failed"));

    // Still not trusted: asking again fails again, and says so.
    const QOVAFirmwareModelRef camera = row(QStringLiteral("PK60"));
    click(cell(camera)->updateButton());
    EXPECT_TRUE(cell(camera)->updateButton()->disabled());
    EXPECT_EQ(cell(camera)->updateButton()->textString(), qtTrId("STRING_CHECKING"));
    EXPECT_FALSE(cell(camera)->failedView()->isVisible());  // not beside "Checking…"
    ASSERT_TRUE(waitUntil([&] { return !cell(camera)->updateButton()->disabled(); }));
    EXPECT_EQ(camera->upgradeState, 3);
    EXPECT_EQ(cell(camera)->updateButton()->textString(), qtTrId("STRING_CHECK_AGAIN"));

    // Trusted: "Check again" finds the offers.
    QOVAAFSessionSingleton::setSslConfiguration(m_server.sslConfiguration());
    for (const char *serial : {"PK60", "OR61"}) {
        const QOVAFirmwareModelRef r = row(QLatin1String(serial));
        click(cell(r)->updateButton());
        ASSERT_TRUE(waitState(r, 1)) << serial;
        EXPECT_FALSE(cell(r)->failedView()->isVisible()) << serial;
        EXPECT_EQ(cell(r)->updateButton()->textString(), qtTrId("STRING_UPDATE")) << serial;
    }
    EXPECT_EQ(row(QStringLiteral("PK60"))->targetVersion, QStringLiteral("12.0.4"));
    EXPECT_EQ(row(QStringLiteral("OR61"))->targetVersion, QStringLiteral("1.1.6"));
}

// A download that fails says so on every row that waited for the package,
// and Update tries again: a package that does not match the MD5 digest of the
// check (deleted), a body cut short by the server, and a server that goes
// away in the middle.
TEST_F(FirmwareUpdate, AFailedDownloadSaysSoOnEveryWaitingRowAndUpdateTriesAgain)
{
    if (m_skip)
        return;
    const QByteArray good = package(sim::Family::Pirok, QStringLiteral("12.0.4"), 1024 * 1024);
    const QString path = offer(1, QStringLiteral("12.0.4"), QStringLiteral("/slow"), good);
    const QString onServer = path.mid(QStringLiteral("/files/").size());
    const QString destination = QOVADownloader::downloadFolder() + QLatin1Char('/') + QFileInfo(path).fileName();
    plugRow(sim::Family::Pirok, QStringLiteral("PK70"));
    plugRow(sim::Family::Pirok, QStringLiteral("PK71"));
    openPage();
    const QList<QOVAFirmwareModelRef> rows{row(QStringLiteral("PK70")), row(QStringLiteral("PK71"))};
    for (const QOVAFirmwareModelRef &r : rows)
        ASSERT_TRUE(waitState(r, 1));

    enum class Fault { Md5Mismatch, CutShort, ServerGone };
    const struct {
        const char *name;
        Fault fault;
    } cases[] = {
        {"md5 mismatch", Fault::Md5Mismatch},
        {"body cut short", Fault::CutShort},
        {"server gone", Fault::ServerGone},
    };
    for (const auto &c : cases) {
        QByteArray served = good;
        if (c.fault == Fault::Md5Mismatch)
            served[4096] = char(served[4096] ^ 1);
        ASSERT_TRUE(m_server.put(onServer, served));
        for (const QOVAFirmwareModelRef &r : rows)
            click(cell(r)->updateButton());
        // After a package that did not match its digest the server is
        // asked again first; its offer starts the download.
        for (const QOVAFirmwareModelRef &r : rows)
            ASSERT_TRUE(waitState(r, 4)) << c.name;
        if (c.fault != Fault::Md5Mismatch) {
            // Part of the package has arrived (the first 256 KiB come fast).
            ASSERT_TRUE(waitUntil([&] { return rows[0]->progress > 0.1 || rows[0]->upgradeState != 4; }))
                << c.name;
            if (c.fault == Fault::CutShort) {
                ASSERT_TRUE(m_server.put(onServer, QByteArray()));  // shorter than announced
            } else {
                m_server.kill();
            }
        }
        for (const QOVAFirmwareModelRef &r : rows) {
            ASSERT_TRUE(waitUntil([&] { return r->upgradeState != 4; })) << c.name;
            EXPECT_EQ(r->upgradeState, 8) << c.name;
            EXPECT_TRUE(cell(r)->failedView()->isVisible()) << c.name;
            EXPECT_EQ(cell(r)->failedView()->textLabel()->stringValue(), qtTrId("STRING_DOWNLOAD_FAILED")) << c.name;
            EXPECT_TRUE(cell(r)->updateButton()->isVisible()) << c.name;
            EXPECT_FALSE(cell(r)->updateButton()->disabled()) << c.name;
            EXPECT_EQ(deviceListStatus(delegate(), r->serialNumber), 0) << c.name;
        }
        // Nothing fetches the package any more for the updates that failed
        // (the next Update would join that fetch instead of its own).
        const QString address = rows[0]->updatePackage.address;
        for (const QOVADownloader *d : QOVAClientNetwork::sharedClientNetwork()->downloaderList())
            EXPECT_NE(d->sourcePath().toStdString(), address.toStdString()) << c.name;
        if (c.fault == Fault::Md5Mismatch) {
            EXPECT_FALSE(QFileInfo::exists(destination));
            shot(delegate()->mainWindow(), QStringLiteral("firmware_download_failed"));
        }
        if (c.fault == Fault::ServerGone) {
            ASSERT_TRUE(m_server.restart()) << qPrintable(m_server.why());
        }
    }

    // The package whole again: Update installs it on both.
    ASSERT_TRUE(m_server.put(onServer, good));
    for (const QOVAFirmwareModelRef &r : rows)
        click(cell(r)->updateButton());
    for (const QOVAFirmwareModelRef &r : rows) {
        ASSERT_TRUE(waitState(r, 7)) << qPrintable(r->serialNumber);
        EXPECT_FALSE(cell(r)->failedView()->isVisible());
    }
}

// A downloaded package that fails its check is deleted: the next Update
// downloads it again instead of flashing the same bad file once more.
TEST_F(FirmwareUpdate, APackageThatFailsItsCheckIsDeletedAndDownloadedAgain)
{
    if (m_skip)
        return;
    QByteArray bad = package(sim::Family::Pirok, QStringLiteral("12.0.4"));
    bad[100] = char(bad[100] ^ 1);  // the suffix's CRC no longer fits; the check's MD5 does
    const QString path = offer(1, QStringLiteral("12.0.4"), QStringLiteral("/files"), bad);
    const QString destination = QOVADownloader::downloadFolder() + QLatin1Char('/') + QFileInfo(path).fileName();
    plugRow(sim::Family::Pirok, QStringLiteral("PK80"));
    openPage();
    const QOVAFirmwareModelRef r = row(QStringLiteral("PK80"));
    ASSERT_TRUE(waitState(r, 1));
    for (size_t attempt = 1; attempt <= 2; ++attempt) {
        click(cell(r)->updateButton());
        ASSERT_TRUE(waitState(r, 8)) << attempt;
        EXPECT_TRUE(cell(r)->failedView()->isVisible()) << attempt;
        EXPECT_FALSE(QFileInfo::exists(destination)) << attempt;
        // Its bookkeeping went with it.
        EXPECT_FALSE(QSettings().contains(QOVADownloader::sizeKey(m_server.url(path)))) << attempt;
        EXPECT_FALSE(QSettings().contains(QOVADownloader::versionKey(m_server.url(path)))) << attempt;
        EXPECT_EQ(m_server.requestsFor(path, attempt).size(), attempt);
    }
    EXPECT_EQ(bus()->device(QStringLiteral("PK80"))->firmwareVersion(), QStringLiteral("12.0.3"));
}

// A server that takes the connection and never answers. Every new row, the
// one in DFU mode too, says "Checking…" and never "Up to date" while its
// check waits; with more rows than connections kept per host, every check
// gives up in the end and says "Could not check for updates." with Check
// again. Once the server answers, Check again finds the offer on every row.
TEST_F(FirmwareUpdate, AServerThatNeverAnswersEndsEveryCheckAndCheckAgainWorksOnceItAnswers)
{
    if (m_skip)
        return;
    testsupport::SilentHttpsServer silent;
    ASSERT_TRUE(silent.start(m_server.certificatePath(), m_server.keyPath()));
    offer(1, QStringLiteral("12.0.4"));
    const QByteArray answer = [&] {
        QFile f(m_server.www() + QStringLiteral("/check/kind1.json"));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    ASSERT_FALSE(answer.isEmpty());
    const QString check = QStringLiteral("/check/kind1.json");
    pointCheckAt(1, silent.url(check));
    // No failure tip is ever shown on a new row while it checks, not even
    // for a moment.
    FailureTipShows tipShows;
    QList<QOVAFirmwareModelRef> rows;
    for (int i = 0; i < 8; ++i) {
        const QString serial = QStringLiteral("PK%1").arg(100 + i);
        plugRow(sim::Family::Pirok, serial, i == 0 ? sim::Mode::Dfu : sim::Mode::Run);
        if (i == 0)
            openPage();
        const QOVAFirmwareModelRef r = row(serial);
        ASSERT_TRUE(r);
        rows << r;
        EXPECT_FALSE(cell(r)->statusView()->isVisible()) << qPrintable(serial);
        EXPECT_TRUE(cell(r)->updateButton()->isVisible()) << qPrintable(serial);
        EXPECT_EQ(cell(r)->updateButton()->textString(), qtTrId("STRING_CHECKING")) << qPrintable(serial);
        EXPECT_TRUE(cell(r)->updateButton()->disabled()) << qPrintable(serial);
        EXPECT_FALSE(cell(r)->failedView()->isVisible()) << qPrintable(serial);
    }
    shot(delegate()->mainWindow(), QStringLiteral("firmware_checking"));
    EXPECT_EQ(tipShows.count, 0);
    {
        // The checks under way reach their time limit.
        const testsupport::ShortNetworkBounds limitsReached;
        for (const QOVAFirmwareModelRef &r : rows) {
            ASSERT_TRUE(waitUntil([&] { return !cell(r)->updateButton()->disabled(); }))
                << qPrintable(r->serialNumber);
            EXPECT_EQ(r->upgradeState, 3) << qPrintable(r->serialNumber);
            EXPECT_FALSE(cell(r)->statusView()->isVisible());
            EXPECT_EQ(cell(r)->failedView()->textLabel()->stringValue(), qtTrId("STRING_CHECK_FAILED"));
            EXPECT_EQ(cell(r)->updateButton()->textString(), qtTrId("STRING_CHECK_AGAIN"));
        }
    }
    // The checks that gave up let go of their connections: with more rows
    // than connections per server, the new checks below get through only
    // because none of the unanswered requests holds one any more.
    silent.setReply(check, testsupport::SilentHttpsServer::okReply(answer), true);
    for (const QOVAFirmwareModelRef &r : rows)
        click(cell(r)->updateButton());
    for (const QOVAFirmwareModelRef &r : rows) {
        ASSERT_TRUE(waitState(r, 1)) << qPrintable(r->serialNumber);
        EXPECT_EQ(r->targetVersion, QStringLiteral("12.0.4"));
        EXPECT_EQ(cell(r)->updateButton()->textString(), qtTrId("STRING_UPDATE"));
    }
}

// A package download that gets no byte, stops in the middle, or gets an
// error head and no more, is given up in the end and says so like any
// failed download; its connection to the server goes with it.
TEST_F(FirmwareUpdate, ADownloadThatStallsFailsAsAnyFailedDownload)
{
    if (m_skip)
        return;
    testsupport::SilentHttpsServer silent;
    ASSERT_TRUE(silent.start(m_server.certificatePath(), m_server.keyPath()));
    const QByteArray head = "HTTP/1.1 200 OK\r\nContent-Length: 1048576\r\n\r\n";
    const struct {
        const char *name;
        const char *path;
        QByteArray sent;  // null: never answered
        bool bodyBytes;   // sent has some of the package
    } cases[] = {
        {"never answers", "/never.dfu", QByteArray(), false},
        {"stops in the middle", "/middle.dfu", head + QByteArray(64 * 1024, 'x'), true},
        // Its connection is let go as well.
        {"error status, then silence", "/busy.dfu",
         "HTTP/1.1 503 Service Unavailable\r\nContent-Length: 1000\r\n\r\n", false},
    };
    plugRow(sim::Family::Pirok, QStringLiteral("PK120"));
    openPage();
    const QOVAFirmwareModelRef r = row(QStringLiteral("PK120"));
    ASSERT_TRUE(r);
    for (const auto &c : cases) {
        if (!c.sent.isNull())
            silent.setReply(QLatin1String(c.path), c.sent, false);
        const QString url = silent.url(QLatin1String(c.path));
        answerCheck(1, {{"version", "12.0.4"}, {"URL", url}});
        click(page()->headerForSection(0)->refreshButton());
        ASSERT_TRUE(waitUntil([&] { return r->sourcePath == url && r->upgradeState == 1; })) << c.name;
        click(cell(r)->updateButton());
        // The server has the request, and what it sends of the package has
        // arrived; then the download's time limit is reached.
        ASSERT_TRUE(waitUntil([&] {
            return r->upgradeState != 4
                   || (silent.requestedPaths().contains(QLatin1String(c.path)) && (!c.bodyBytes || r->progress > 0));
        })) << c.name;
        {
            const testsupport::ShortNetworkBounds limitReached;
            ASSERT_TRUE(waitUntil([&] { return r->upgradeState != 4; })) << c.name;
        }
        EXPECT_EQ(r->upgradeState, 8) << c.name;
        EXPECT_EQ(cell(r)->failedView()->textLabel()->stringValue(), qtTrId("STRING_DOWNLOAD_FAILED")) << c.name;
        EXPECT_FALSE(cell(r)->updateButton()->disabled()) << c.name;
        EXPECT_EQ(deviceListStatus(delegate(), QStringLiteral("PK120")), 0) << c.name;
        EXPECT_TRUE(waitUntil([&] { return silent.openConnections() == 0; })) << c.name;
    }
}

// The server replaced its package and digest after the check: the download
// fails its digest, and the next Update asks the server again and installs
// the package it names now. A section refresh while the server is asked
// replaces that check, and its answer starts the update the user asked for.
TEST_F(FirmwareUpdate, AfterADigestMismatchUpdateAsksTheServerAgain)
{
    if (m_skip)
        return;
    testsupport::SilentHttpsServer silent;
    ASSERT_TRUE(silent.start(m_server.certificatePath(), m_server.keyPath()));
    const QString check = QStringLiteral("/files/check/kind1.json");
    const struct {
        const char *serial;
        const char *version;
        bool refreshWhileAsked;
    } cases[] = {{"PK125", "12.0.4", false}, {"PK126", "12.0.6", true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.serial);
        const QString serial = QString::fromLatin1(c.serial);
        const QString version = QString::fromLatin1(c.version);
        const QString path = offer(1, version);
        plugRow(sim::Family::Pirok, serial);
        openPage();
        const QOVAFirmwareModelRef r = row(serial);
        ASSERT_TRUE(waitState(r, 1));
        const size_t asked = m_server.requestsFor(check, 1).size();
        const size_t fetched = m_server.requestsFor(path).size();
        // Same address, another package and its digest.
        offer(1, version, QStringLiteral("/files"), package(sim::Family::Pirok, version, 32 * 1024));
        click(cell(r)->updateButton());
        ASSERT_TRUE(waitState(r, 8));
        EXPECT_EQ(cell(r)->failedView()->textLabel()->stringValue(), qtTrId("STRING_DOWNLOAD_FAILED"));
        if (c.refreshWhileAsked) {
            // The server is slow to answer the check that Update sends, and
            // the user refreshes the section meanwhile.
            pointCheckAt(1, silent.url(QStringLiteral("/check/kind1.json")));
            click(cell(r)->updateButton());
            ASSERT_TRUE(r->checking);
            ASSERT_TRUE(waitUntil([&] { return silent.openConnections() > 0; }));
            pointCheckAt(1, m_server.url(check));
            click(page()->headerForSection(0)->refreshButton());
        } else {
            click(cell(r)->updateButton());
        }
        ASSERT_TRUE(waitState(r, 7)) << r->upgradeState;
        EXPECT_EQ(bus()->device(serial)->firmwareVersion(), version);
        EXPECT_EQ(m_server.requestsFor(check, asked + 1).size(), asked + 1);
        EXPECT_EQ(m_server.requestsFor(path, fetched + 2).size(), fetched + 2);
        bus()->unplug(serial);
        ASSERT_TRUE(waitUntil([&] { return !row(serial); }));
    }
}

// A row's offer follows the version its device reports: a local file that
// installs the offered version leaves the row up to date (and closing the
// success leaves the user on the firmware page), and a remote control whose
// version passed the offer is no longer offered it.
TEST_F(FirmwareUpdate, AnOfferFollowsTheVersionTheDeviceReports)
{
    if (m_skip)
        return;
    offer(1, QStringLiteral("12.0.4"));
    offer(3, QStringLiteral("1.0.1"));
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("offered.dfu"));
    testsupport::writeFile(file, package(sim::Family::Pirok, QStringLiteral("12.0.4")));
    QOVAOpenPanel::setChooser([&](QWidget *, const QString &, QOVAOpenPanel::Completion done) {
        done(1, QStringList{file});
    });
    plugRow(sim::Family::Pirok, QStringLiteral("PK130"));
    pairRemoteAtPlug(QStringLiteral("OR131"));
    plugRow(sim::Family::Orbrin, QStringLiteral("OR131"));
    openPage();
    const QOVAFirmwareModelRef camera = row(QStringLiteral("PK130"));
    ASSERT_TRUE(waitState(camera, 1));

    click(cell(camera)->localUpdateButton());
    QOVAManualUpdateWindow *window = manualUpdateWindow();
    ASSERT_TRUE(window);
    click(window->updateButton());
    ASSERT_TRUE(waitUntil([&] { return window->stage() == QOVAManualUpdateWindow::Stage::Succeeded; }));
    ASSERT_TRUE(waitUntil([&] { return camera->version == QLatin1String("12.0.4"); })) << qPrintable(camera->version);
    EXPECT_EQ(camera->upgradeState, 0);
    EXPECT_FALSE(cell(camera)->updateButton()->isVisible());
    EXPECT_TRUE(cell(camera)->statusView()->isVisible());
    EXPECT_EQ(cell(camera)->versionLabel()->stringValue(), qtTrId("STRING_CURRENT_VERSION") + QStringLiteral(" : 12.0.4"));
    click(window->closeButton());
    EXPECT_EQ(delegate()->currentController(), page());
    QOVAOpenPanel::setChooser(nullptr);

    ASSERT_TRUE(waitUntil([&] { return row(QStringLiteral("OR131"), 3) != nullptr; }));
    const QOVAFirmwareModelRef remote = row(QStringLiteral("OR131"), 3);
    ASSERT_TRUE(waitState(remote, 1));
    catalogueOf(QStringLiteral("OR131"))->setDeviceInfoField(QStringLiteral("remote_fw_version"), QStringLiteral("2.0.1"));
    QOVANotificationCenter::defaultCenter().postNotificationName(
        QStringLiteral("QOVARemoteControlPair"), nullptr, QVariantMap{{"productSeriaNumber", "OR131"}});
    ASSERT_TRUE(waitUntil([&] { return remote->version == QLatin1String("2.0.1"); }));
    EXPECT_EQ(remote->upgradeState, 0);
    EXPECT_FALSE(cell(remote)->updateButton()->isVisible());
    EXPECT_EQ(cell(remote)->versionLabel()->stringValue(), qtTrId("STRING_CURRENT_VERSION") + QStringLiteral(" : 2.0.1"));
}

// Two checks of one row overlap: the newer one still waits when the older
// one answers. The row goes on waiting for the newer one ("Checking…",
// disabled) and ends with its outcome, not with the older answer.
TEST_F(FirmwareUpdate, OverlappingChecksOfARowEndWithTheNewest)
{
    if (m_skip)
        return;
    testsupport::SilentHttpsServer silent;
    ASSERT_TRUE(silent.start(m_server.certificatePath(), m_server.keyPath()));
    offer(1, QStringLiteral("12.0.4"));
    QFile offered(m_server.www() + QStringLiteral("/check/kind1.json"));
    ASSERT_TRUE(offered.open(QIODevice::ReadOnly));
    const QByteArray answer = offered.readAll();
    pointCheckAt(1, silent.url(QStringLiteral("/older.json")));
    plugRow(sim::Family::Pirok, QStringLiteral("PK160"));
    openPage();
    const QOVAFirmwareModelRef r = row(QStringLiteral("PK160"));
    ASSERT_TRUE(waitUntil([&] { return silent.requestedPaths().contains(QStringLiteral("/older.json")); }));
    pointCheckAt(1, silent.url(QStringLiteral("/newer.json")));
    click(page()->headerForSection(0)->refreshButton());
    ASSERT_TRUE(waitUntil([&] { return silent.requestedPaths().contains(QStringLiteral("/newer.json")); }));
    silent.setReply(QStringLiteral("/older.json"), testsupport::SilentHttpsServer::okReply(answer), true);
    // The newer check reaches its time limit.
    const testsupport::ShortNetworkBounds limitReached;
    ASSERT_TRUE(waitUntil([&] { return !cell(r)->updateButton()->disabled(); }));
    EXPECT_EQ(r->upgradeState, 3);
    EXPECT_EQ(cell(r)->updateButton()->textString(), qtTrId("STRING_CHECK_AGAIN"));
    EXPECT_EQ(cell(r)->failedView()->textLabel()->stringValue(), qtTrId("STRING_CHECK_FAILED"));
}

// A new check of a row gives up the row's check still under way, and a
// section's refresh the section's: refreshed again and again while the
// server hangs, the row keeps one connection, not one per refresh, so the
// next check of another family is not left waiting behind answers nobody
// reads.
TEST_F(FirmwareUpdate, ANewCheckGivesUpTheCheckItReplaces)
{
    if (m_skip)
        return;
    testsupport::SilentHttpsServer silent;
    ASSERT_TRUE(silent.start(m_server.certificatePath(), m_server.keyPath()));
    const QString hang = QStringLiteral("/hang.json");
    const QString vasko = QStringLiteral("/vasko.json");
    pointCheckAt(1, silent.url(hang));
    pointCheckAt(4, silent.url(vasko));
    silent.setReply(vasko, "HTTP/1.1 503 Service Unavailable\r\nContent-Length: 0\r\nConnection: close\r\n\r\n", true);
    plugRow(sim::Family::Pirok, QStringLiteral("PK190"));
    plugRow(sim::Family::Vasko, QStringLiteral("VS191"));
    openPage();
    const QOVAFirmwareModelRef camera = row(QStringLiteral("PK190"));
    const QOVAFirmwareModelRef network = row(QStringLiteral("VS191"));
    ASSERT_TRUE(waitUntil([&] { return network->upgradeState == 3 && !network->checking; }));
    ASSERT_TRUE(waitUntil([&] { return silent.requestedPaths().count(hang) == 1; }));

    // More refreshes than the client keeps connections to one server.
    for (int i = 2; i <= 8; ++i) {
        click(page()->headerForSection(0)->refreshButton());
        ASSERT_TRUE(waitUntil([&] {
            return silent.requestedPaths().count(hang) == i && silent.openConnections() == 1 && camera->checking;
        })) << "refresh " << i << ": " << silent.requestedPaths().count(hang) << " requests, "
            << silent.openConnections() << " open";
    }
    EXPECT_EQ(cell(camera)->updateButton()->textString(), qtTrId("STRING_CHECKING"));

    // The network camera's server is back: Check again gets through at once.
    const QByteArray offered = QJsonDocument(QJsonObject{{"version", "1.3.2-99"},
                                                         {"URL", silent.url(QStringLiteral("/v.dfu"))}})
                                   .toJson();
    silent.setReply(vasko, testsupport::SilentHttpsServer::okReply(offered), true);
    click(cell(network)->updateButton());
    ASSERT_TRUE(waitState(network, 1));
    EXPECT_EQ(network->targetVersion, QStringLiteral("1.3.2-99"));
}

// A package server that drips a byte at a time is given up like any failed
// download, and the next Update resumes from what arrived.
TEST_F(FirmwareUpdate, ADownloadThatDripsIsGivenUpAndTheNextUpdateResumesIt)
{
    if (m_skip)
        return;
    testsupport::SilentHttpsServer silent;
    ASSERT_TRUE(silent.start(m_server.certificatePath(), m_server.keyPath()));
    const QByteArray whole = package(sim::Family::Pirok, QStringLiteral("12.0.4"));
    const QString path = QStringLiteral("/drip.dfu");
    silent.setDrip(path, "HTTP/1.1 200 OK\r\nContent-Length: " + QByteArray::number(whole.size()) + "\r\n\r\n",
                   whole, 40);
    answerCheck(1, {{"version", "12.0.4"}, {"URL", silent.url(path)}});
    plugRow(sim::Family::Pirok, QStringLiteral("PK195"));
    openPage();
    const QOVAFirmwareModelRef r = row(QStringLiteral("PK195"));
    ASSERT_TRUE(waitState(r, 1));
    click(cell(r)->updateButton());
    ASSERT_TRUE(waitState(r, 4));
    // Bytes have dripped in; then the window of the slowest transfer ends
    // with fewer than it asks for.
    ASSERT_TRUE(waitUntil([&] { return r->progress > 0 || r->upgradeState != 4; }));
    {
        const testsupport::ShortNetworkBounds limitReached;
        ASSERT_TRUE(waitUntil([&] { return r->upgradeState != 4; }));
    }
    EXPECT_EQ(r->upgradeState, 8);
    EXPECT_EQ(cell(r)->failedView()->textLabel()->stringValue(), qtTrId("STRING_DOWNLOAD_FAILED"));
    EXPECT_TRUE(waitUntil([&] { return silent.openConnections() == 0; }));
    const QString destination = QOVADownloader::downloadFolder() + path;
    const qint64 partial = QOVADownloader::fileSizeForPath(destination);
    ASSERT_GT(partial, 0);
    ASSERT_LT(partial, whole.size());

    // The server sends the rest at once now: Update asks for it alone.
    silent.setReply(path,
                    "HTTP/1.1 206 Partial Content\r\nContent-Range: bytes " + QByteArray::number(partial) + '-'
                        + QByteArray::number(whole.size() - 1) + '/' + QByteArray::number(whole.size())
                        + "\r\nContent-Length: " + QByteArray::number(whole.size() - partial)
                        + "\r\nConnection: close\r\n\r\n" + whole.mid(partial),
                    true);
    click(cell(r)->updateButton());
    ASSERT_TRUE(waitState(r, 7));
    EXPECT_EQ(bus()->device(QStringLiteral("PK195"))->firmwareVersion(), QStringLiteral("12.0.4"));
    ASSERT_EQ(silent.requestHeads().size(), 2);
    EXPECT_TRUE(silent.requestHeads().back().toLower().contains("range: bytes=" + QByteArray::number(partial) + '-'))
        << silent.requestHeads().back().constData();
}

// A device being flashed from a local file: the window names the file and
// the device before Update; while the file is flashed the row shows the
// installation (no offer, no Update, even while the device passes through
// DFU mode), and afterwards the version the device reports.
TEST_F(FirmwareUpdate, ARowFlashedFromALocalFileShowsTheInstallation)
{
    if (m_skip)
        return;
    offer(1, QStringLiteral("12.0.3"));
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("pirok_firmware_release_candidate_build_2026_12_11_12.0.4.dfu"));
    testsupport::writeFile(file, package(sim::Family::Pirok, QStringLiteral("12.0.4")));
    QOVAOpenPanel::setChooser([&](QWidget *, const QString &, QOVAOpenPanel::Completion done) {
        done(1, QStringList{file});
    });
    plugRow(sim::Family::Pirok, QStringLiteral("PK200"));
    // Slow blocks: the device stays in DFU mode for a while.
    sim::SimDfuConfig slow = dfuOf(QStringLiteral("PK200"))->config();
    slow.busyTimeMs = 40;
    dfuOf(QStringLiteral("PK200"))->setConfig(slow);
    openPage();
    const QOVAFirmwareModelRef r = row(QStringLiteral("PK200"));
    ASSERT_TRUE(waitState(r, 0));

    click(cell(r)->localUpdateButton());
    QOVAManualUpdateWindow *window = manualUpdateWindow();
    ASSERT_TRUE(window);
    ASSERT_TRUE(window->deviceValueLabel() && window->fileNameValueLabel());
    for (QOVALabel *label : {window->deviceTitleLabel(), window->deviceValueLabel(), window->fileNameTitleLabel(),
                             window->fileNameValueLabel()}) {
        EXPECT_TRUE(label->isVisible());
        EXPECT_LE(label->geometry().right(), window->width() - 20);
        EXPECT_LT(label->geometry().bottom(), window->updateButton()->geometry().top());
    }
    EXPECT_EQ(window->deviceTitleLabel()->stringValue(), qtTrId("STRING_LOCAL_UPDATE_DEVICE"));
    EXPECT_EQ(window->fileNameTitleLabel()->stringValue(), qtTrId("STRING_LOCAL_UPDATE_FILE"));
    EXPECT_TRUE(window->deviceValueLabel()->stringValue().contains(QStringLiteral("PK200")));
    EXPECT_EQ(window->fileNameValueLabel()->stringValue(), QFileInfo(file).fileName());
    // The long name loses its middle, never its end.
    const auto drawn = window->fileNameValueLabel()->drawnLines();
    ASSERT_EQ(drawn.size(), 1);
    EXPECT_TRUE(drawn.front().text.contains(QChar(0x2026)));
    EXPECT_TRUE(drawn.front().text.endsWith(QStringLiteral("12.0.4.dfu")));
    shot(delegate()->mainWindow(), QStringLiteral("local_update_names"));

    // The device's return in run mode reaches the page only once the end
    // of the flash has been looked at (its arrival in DFU mode at once).
    RunModeArrivalsHeld returns(delegate());
    const auto succeeded = [&] { return window->stage() == QOVAManualUpdateWindow::Stage::Succeeded; };
    click(window->updateButton());
    // Each moment the page knows the device in DFU mode while the flash is
    // still under way, the row shows the installation. (The flash may end
    // before the page hears of the DFU mode, or a busy machine may report
    // the device only once it has left DFU mode again: then there is no
    // such moment.)
    int installingSeen = 0;
    ASSERT_TRUE(waitUntil([&] {
        if (r->isDFU() && window->stage() == QOVAManualUpdateWindow::Stage::Progress && installingSeen++ == 0) {
            EXPECT_EQ(r->upgradeState, 6);
            EXPECT_TRUE(cell(r)->updateButton()->disabled());
            // (The page may hear of the DFU mode before the flash has found
            // the device there.)
            EXPECT_EQ(cell(r)->updateButton()->textString(),
                      qtTrId(r->waitingForUpdateMode ? "STRING_WAITING_FOR_UPDATE_MODE" : "STRING_INSTALLING"));
            EXPECT_FALSE(cell(r)->versionLabel()->stringValue().contains(qtTrId("STRING_NEW_VERSION")));
        }
        return succeeded();
    }));
    // The version the flash reports is judged at once, DFU mode or not: the
    // older offer is no update.
    for (bool returned : {false, true}) {
        SCOPED_TRACE(returned ? "after the return" : "before the return");
        if (returned) {
            returns.release();
            ASSERT_TRUE(waitUntil([&] { return !r->isDFU(); }));
        }
        EXPECT_EQ(r->version, QStringLiteral("12.0.4"));
        EXPECT_EQ(r->upgradeState, 0);
        EXPECT_EQ(cell(r)->versionLabel()->stringValue(), qtTrId("STRING_CURRENT_VERSION") + QStringLiteral(" : 12.0.4"));
    }
    click(window->closeButton());
    QOVAOpenPanel::setChooser(nullptr);
}

// A row flashed from a local file takes up where it was, but for what the
// flash made stale: a check it gave up for the flash is asked again, and an
// earlier update's failure no longer shows once the offer is still newer.
TEST_F(FirmwareUpdate, ARowLeftByALocalFlashIsCheckedAgainAndForgetsAnOldFailure)
{
    if (m_skip)
        return;
    testsupport::SilentHttpsServer silent;
    ASSERT_TRUE(silent.start(m_server.certificatePath(), m_server.keyPath()));
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("pirok_12.0.4.dfu"));
    testsupport::writeFile(file, package(sim::Family::Pirok, QStringLiteral("12.0.4")));
    QOVAOpenPanel::setChooser([&](QWidget *, const QString &, QOVAOpenPanel::Completion done) {
        done(1, QStringList{file});
    });
    // Before the flash the row's check hangs, or an update of the offer
    // failed. The device comes back from the flash in run mode, and the page
    // may hear of that before or after the flash's end (a loaded machine):
    // either way the row is a run-mode row offered the update afterwards.
    const struct {
        const char *serial;
        bool checkHangs;     // else: an update of the offer failed before the flash
        bool returnHeardLate;
    } cases[] = {{"PK300", true, false}, {"PK301", false, false}, {"PK302", false, true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.serial);
        const QString serial = QString::fromLatin1(c.serial);
        if (c.checkHangs)
            pointCheckAt(1, silent.url(QStringLiteral("/check/kind1.json")));
        else
            offer(1, QStringLiteral("12.0.5"), QStringLiteral("/status/500"));
        plugRow(sim::Family::Pirok, serial);
        openPage();
        const QOVAFirmwareModelRef r = row(serial);
        ASSERT_TRUE(r);
        if (c.checkHangs) {
            EXPECT_TRUE(r->checking);
        } else {
            ASSERT_TRUE(waitState(r, 1));
            click(cell(r)->updateButton());
            ASSERT_TRUE(waitState(r, 8));
        }
        // The device's arrivals in run mode reach the application only once
        // the flash has ended; its arrival in DFU mode reaches it at once.
        std::optional<RunModeArrivalsHeld> returns;
        if (c.returnHeardLate)
            returns.emplace(delegate());
        click(cell(r)->localUpdateButton());
        QOVAManualUpdateWindow *window = manualUpdateWindow();
        ASSERT_TRUE(window);
        // The server answers again, offering a version newer than the file's.
        offer(1, QStringLiteral("12.0.5"));
        click(window->updateButton());
        ASSERT_TRUE(waitUntil([&] { return window->stage() == QOVAManualUpdateWindow::Stage::Succeeded; }));
        EXPECT_EQ(r->version, QStringLiteral("12.0.4"));
        if (c.returnHeardLate) {
            // The device's return in run mode is told after its arrival in
            // DFU mode, or that arrival is not told at all (the device had
            // left update mode when it was reported): once the return is
            // held, the page has heard all it will of update mode.
            ASSERT_TRUE(waitUntil([&] { return returns->holdsAny(); }));
            returns->release();
        }
        ASSERT_TRUE(waitUntil([&] { return !r->isDFU(); }));
        ASSERT_TRUE(waitUntil([&] { return !r->checking && r->upgradeState == 1; })) << r->upgradeState;
        EXPECT_EQ(r->targetVersion, QStringLiteral("12.0.5"));
        EXPECT_FALSE(cell(r)->failedView()->isVisible());
        EXPECT_FALSE(cell(r)->updateButton()->disabled());
        click(window->closeButton());
        bus()->unplug(serial);
        ASSERT_TRUE(waitUntil([&] { return !row(serial); }));
    }
    QOVAOpenPanel::setChooser(nullptr);
}

// Update on a video bar that does not answer the password question says so
// on screen; the row stays offered, and a second click tries again.
TEST_F(FirmwareUpdate, UpdateOnASilentVideoBarSaysSoAndTriesAgain)
{
    if (m_skip)
        return;
    offer(2, QStringLiteral("1.1.6"));
    const auto device = plugRow(sim::Family::Orbrin, QStringLiteral("OR205"));
    openPage();
    const QOVAFirmwareModelRef bar = row(QStringLiteral("OR205"), 2);
    ASSERT_TRUE(waitState(bar, 1));
    // A silent device "did not answer"; a refusal is a read that failed.
    // (The late reply comes last: the device answers in order, so a reply
    // asked after it waits behind it.)
    // The log names what became of the check, also on the update's end
    // (the update itself was not sent).
    const struct {
        const char *name;
        QStringList fault;
        const char *toast;
        const char *cause;
    } cases[] = {
        {"refused", {"request", "GET", "enable_password", "500", "x"}, "NOTIFICATION_TIP_READ_FAILED",
         "failed on the device"},
        {"no reply", {"no-reply"}, "NOTIFICATION_TIP_DEVICE_NO_ANSWER", "no answer"},
        // An hour late (scaled): past the time limit however busy the
        // machine; released once the toast is seen.
        {"reply after the time limit", {"delay", "3600000"}, "NOTIFICATION_TIP_DEVICE_NO_ANSWER", "no answer"},
    };
    const auto fault = [](const QStringList &words) {
        return sim::runSimCommand(*bus(), QStringList{QStringLiteral("fault"), QStringLiteral("OR205")} + words).ok;
    };
    for (const auto &c : cases) {
        // The toasts this click brings, as they show (the last case's toast
        // may still be on screen, or gone and its memory taken by this one).
        testsupport::ToastRecorder told;
        ASSERT_TRUE(fault(c.fault)) << c.name;
        click(cell(bar)->updateButton());
        ASSERT_TRUE(waitUntil([&] { return !told.isEmpty(); })) << c.name;
        EXPECT_EQ(told.all().first().text, qtTrId(c.toast)) << c.name << ": " << qPrintable(told.describe());
        const QString logged = testsupport::logText(m_logDir.path());
        EXPECT_TRUE(logged.contains(QStringLiteral("Failed to get password enable status (%1)").arg(QLatin1String(c.cause))))
            << c.name;
        EXPECT_TRUE(logged.contains(QStringLiteral("(not sent), its password check failed (%1)").arg(QLatin1String(c.cause))))
            << c.name << ": " << qPrintable(logged.right(2000));
        shot(delegate()->mainWindow(), QStringLiteral("firmware_update_silent_bar"));
        EXPECT_EQ(bar->upgradeState, 1) << c.name;
        EXPECT_FALSE(cell(bar)->updateButton()->disabled()) << c.name;
        ASSERT_TRUE(fault({"clear"})) << c.name;
        ASSERT_TRUE(fault({"release"})) << c.name;
    }
    // The late reply has left the device: the next request's reply does not
    // wait behind it (it would then race the request's own time limit).
    ASSERT_TRUE(waitUntil([&] { return device->repliesOnTheirWay() == 0; }));
    click(cell(bar)->updateButton());
    ASSERT_TRUE(waitState(bar, 7));
    EXPECT_EQ(bar->version, QStringLiteral("1.1.6"));
}

// A check given up while the server still holds its TLS handshake: the
// next check of that server does not wait on that connection.
TEST_F(FirmwareUpdate, ACheckGivenUpInTheHandshakeDoesNotHoldTheNext)
{
    if (m_skip)
        return;
    testsupport::SilentHttpsServer silent;
    ASSERT_TRUE(silent.start(m_server.certificatePath(), m_server.keyPath()));
    const QString path = QStringLiteral("/a.json");
    silent.setReply(path, testsupport::SilentHttpsServer::okReply(R"({"version":"1.2","URL":"https://u.example/p.dfu"})"),
                    true);
    pointCheckAt(1, silent.url(path));
    silent.stallHandshakes(1);
    QOVAClientNetwork *client = QOVAClientNetwork::sharedClientNetwork();
    bool firstAnswered = false;
    const QOVAClientNetwork::Cancel cancel = client->checkUpgrade(
        1, [&](const std::optional<QOVANetworkError> &, const QString &, const QString &, const QString &) {
            firstAnswered = true;
        });
    ASSERT_TRUE(waitUntil([&] { return silent.openConnections() == 1; }));
    cancel();
    std::optional<QString> answer;
    client->checkUpgrade(1, [&](const std::optional<QOVANetworkError> &error, const QString &version, const QString &,
                                const QString &) { answer = error ? error->localizedDescription : version; });
    ASSERT_TRUE(waitUntil([&] { return answer.has_value(); }));
    EXPECT_EQ(*answer, QStringLiteral("1.2"));
    EXPECT_FALSE(firstAnswered);
}

// The video bar flashed from a local file while its remote control's upgrade
// waits for the answer that goes through the bar: the bar leaves the bus with
// that request, and the remote control's row says the upgrade's end is not
// known (it may have taken it) instead of installing for ever; Update tries
// again.
TEST_F(FirmwareUpdate, ARemoteControlUpgradeCutShortByItsVideoBarsFlashFails)
{
    if (m_skip)
        return;
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("bar.dfu"));
    testsupport::writeFile(file, package(sim::Family::Orbrin, QStringLiteral("1.1.9")));
    QOVAOpenPanel::setChooser([&](QWidget *, const QString &, QOVAOpenPanel::Completion done) {
        done(1, QStringList{file});
    });
    offer(3, QStringLiteral("1.0.1"));
    const QOVAFirmwareModelRef remote = plugBarWithRemote(QStringLiteral("OR45"));
    ASSERT_TRUE(remote);
    const QOVAFirmwareModelRef bar = row(QStringLiteral("OR45"), 2);
    // What orvalinde-simctl sends for "fault OR45 remote-upgrade-hangs".
    const auto fault = [&](const char *kind) {
        const sim::SimCommandResult result =
            sim::runSimCommand(*bus(), {QStringLiteral("fault"), QStringLiteral("OR45"), QLatin1String(kind)});
        EXPECT_TRUE(result.ok) << qPrintable(result.lines.join(QLatin1Char(' ')));
    };
    fault("remote-upgrade-hangs");
    ASSERT_TRUE(waitState(remote, 1));
    click(cell(remote)->updateButton());
    ASSERT_TRUE(waitState(remote, 6));

    click(cell(bar)->localUpdateButton());
    QOVAManualUpdateWindow *window = manualUpdateWindow();
    ASSERT_TRUE(window);
    click(window->updateButton());
    ASSERT_TRUE(waitUntil([&] { return window->stage() == QOVAManualUpdateWindow::Stage::Succeeded; }));
    click(window->closeButton());
    QOVAOpenPanel::setChooser(nullptr);
    EXPECT_EQ(row(QStringLiteral("OR45"), 3), remote);
    ASSERT_TRUE(waitState(remote, 8)) << "state " << remote->upgradeState;
    EXPECT_EQ(cell(remote)->failedView()->textLabel()->stringValue(), qtTrId("STRING_UPDATE_NOT_KNOWN"));
    shot(delegate()->mainWindow(), QStringLiteral("firmware_remote_cut_short"));

    fault("clear");
    ASSERT_TRUE(waitUntil([&] { return !cell(remote)->updateButton()->disabled(); }));
    click(cell(remote)->updateButton());
    ASSERT_TRUE(waitState(remote, 7));
    EXPECT_EQ(remote->version, QStringLiteral("1.0.1"));
}

// A chosen file that never opens (a pipe nobody writes to, a hung network
// share) is checked on a thread of its own: what the application waits for
// as it exits (Qt's global thread pool) holds nothing of it. Once the pipe
// opens it turns out empty, and the flash fails without touching the device.
TEST_F(FirmwareUpdate, AFileThatHangsOnOpenDoesNotHoldUpTheExit)
{
    if (m_skip)
        return;
    QTemporaryDir dir;
    const QString pipe = dir.filePath(QStringLiteral("stuck.dfu"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    QOVAOpenPanel::setChooser([&](QWidget *, const QString &, QOVAOpenPanel::Completion done) {
        done(1, QStringList{pipe});
    });
    const auto device = plugRow(sim::Family::Pirok, QStringLiteral("PK310"));
    const QString version = device->firmwareVersion();
    openPage();
    const QOVAFirmwareModelRef r = row(QStringLiteral("PK310"));
    ASSERT_TRUE(r);
    click(cell(r)->localUpdateButton());
    QOVAManualUpdateWindow *window = manualUpdateWindow();
    ASSERT_TRUE(window);
    click(window->updateButton());
    ASSERT_EQ(window->stage(), QOVAManualUpdateWindow::Stage::Progress);
    // Whatever else Qt runs on its pool ends; the pipe, which nobody writes
    // to yet, cannot end (the bound only ends a pool held by it).
    EXPECT_TRUE(QThreadPool::globalInstance()->waitForDone(20000));
    EXPECT_EQ(window->stage(), QOVAManualUpdateWindow::Stage::Progress);

    // A writer comes once the application's reader is at the pipe (before
    // that a writer that does not block is refused), and goes: the file
    // opens, empty.
    int fd = -1;
    ASSERT_TRUE(waitUntil([&] {
        fd = ::open(QFile::encodeName(pipe).constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        return fd >= 0 || errno != ENXIO;
    }));
    ASSERT_GE(fd, 0) << std::strerror(errno);
    ::close(fd);
    ASSERT_TRUE(waitUntil([&] { return window->stage() == QOVAManualUpdateWindow::Stage::Failed; }));
    EXPECT_EQ(device->firmwareVersion(), version);
    EXPECT_EQ(device->mode(), sim::Mode::Run);
    click(window->closeButton());
    QOVAOpenPanel::setChooser(nullptr);
}

namespace {

// Each veil a device list tile is drawn with, as the list draws it (also
// while another page is on screen): the tile's serial, whether the list had
// the device in update mode then, and the veil's text.
struct TileVeils : QObject {
    explicit TileVeils(QOVADeviceListViewController *list) : list(list) { qApp->installEventFilter(this); }
    ~TileVeils() override { qApp->removeEventFilter(this); }
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        auto *tile = qobject_cast<QOVACollectionViewItem *>(watched);
        if (event->type() != QEvent::ShowToParent || !tile || !tile->maskView()->isVisibleTo(tile))
            return false;
        const QList<QOVACollectionViewItem *> tiles = list->tiles();
        const QList<QOVADeviceListItemRef> items = list->getDeviceList();
        const int i = tiles.indexOf(tile);
        if (i >= 0 && i < items.size())
            shown.append({items[i]->serialNumber, items[i]->isDFU(), tile->maskView()->tipLabel()->stringValue()});
        return false;
    }
    struct Veil {
        QString serial;
        bool inUpdateMode;
        QString text;
    };
    QOVADeviceListViewController *list;
    QList<Veil> shown;
};

} // namespace

// A device the page is flashing goes through update mode on the way: its
// tile says that it is being updated all along. A device found in update
// mode that nothing flashes is the one in recovery mode.
TEST_F(FirmwareUpdate, TheTileOfADeviceBeingFlashedSaysUpdatingNotRecoveryMode)
{
    if (m_skip)
        return;
    offer(2, QStringLiteral("1.1.6"));
    plugRow(sim::Family::Orbrin, QStringLiteral("OR70"));
    plugRow(sim::Family::Orbrin, QStringLiteral("OR71"), sim::Mode::Dfu);
    TileVeils veils(delegate()->deviceListController());
    openPage();
    const QOVAFirmwareModelRef r = row(QStringLiteral("OR70"));
    ASSERT_TRUE(waitState(r, 1));
    click(cell(r)->updateButton());
    // The user goes back to the device list while the update runs.
    delegate()->showDeviceController(delegate()->deviceListController());
    ASSERT_TRUE(waitState(r, 7)) << "state " << r->upgradeState;
    EXPECT_TRUE(waitUntil([&] { return deviceListStatus(delegate(), QStringLiteral("OR70")) == 0; }));

    const QString updating = qtTrId("STRING_UPDATING") + QChar(0x2026);
    const QString recovery = qtTrId("STRING_RECOVER_OR_UPDATE_FIRST");
    bool sawUpdateMode = false;
    for (const TileVeils::Veil &v : std::as_const(veils.shown)) {
        SCOPED_TRACE(qPrintable(v.serial + QLatin1Char(' ') + v.text));
        if (v.serial == QLatin1String("OR70")) {
            EXPECT_EQ(v.text.toStdString(), updating.toStdString());
            sawUpdateMode = sawUpdateMode || v.inUpdateMode;
        } else {
            EXPECT_EQ(v.text.toStdString(), recovery.toStdString());
        }
    }
    // The flash was drawn while the device was in update mode.
    EXPECT_TRUE(sawUpdateMode);
    // The device nothing flashes is still in recovery mode.
    const QList<QOVACollectionViewItem *> tiles = delegate()->deviceListController()->tiles();
    const QList<QOVADeviceListItemRef> items = delegate()->deviceListController()->getDeviceList();
    ASSERT_EQ(tiles.size(), 2);
    for (int i = 0; i < items.size(); ++i) {
        if (items[i]->serialNumber == QLatin1String("OR71")) {
            EXPECT_TRUE(tiles[i]->maskView()->isVisibleTo(tiles[i]));
            EXPECT_EQ(tiles[i]->maskView()->tipLabel()->stringValue(), recovery);
        } else {
            EXPECT_FALSE(tiles[i]->maskView()->isVisibleTo(tiles[i]));
        }
    }

    // Flashed from a file, the device in recovery mode is being updated
    // until the flash ends, and then runs.
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("rescue.dfu"));
    testsupport::writeFile(file, package(sim::Family::Orbrin, QStringLiteral("1.1.9")));
    QOVAOpenPanel::setChooser([&](QWidget *, const QString &, QOVAOpenPanel::Completion done) {
        done(1, QStringList{file});
    });
    delegate()->showDeviceController(delegate()->firmwareController());
    const QOVAFirmwareModelRef dfu = row(QStringLiteral("OR71"));
    ASSERT_TRUE(dfu && dfu->isDFU());
    click(cell(dfu)->localUpdateButton());
    QOVAManualUpdateWindow *window = manualUpdateWindow();
    ASSERT_TRUE(window);
    veils.shown.clear();
    click(window->updateButton());
    ASSERT_TRUE(waitUntil([&] { return window->stage() != QOVAManualUpdateWindow::Stage::Progress; }));
    EXPECT_EQ(window->stage(), QOVAManualUpdateWindow::Stage::Succeeded);
    QStringList or71;
    for (const TileVeils::Veil &v : std::as_const(veils.shown)) {
        if (v.serial == QLatin1String("OR71"))
            or71 << v.text;
    }
    ASSERT_FALSE(or71.isEmpty());
    EXPECT_EQ(or71.first().toStdString(), updating.toStdString());
    click(window->closeButton());
    QOVAOpenPanel::setChooser(nullptr);
    EXPECT_TRUE(waitUntil([&] { return deviceListStatus(delegate(), QStringLiteral("OR71")) == 0; }));
}
