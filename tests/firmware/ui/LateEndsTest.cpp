// The answer to something the user cancelled or walked away from comes late:
// it changes nothing the user looks at, opens or closes no window, and
// flashes nothing. Each case holds one reply of a simulated device, cancels
// or navigates, releases the reply and waits for its end to be dropped.
#include "FirmwarePageSupport.h"

#include "QOVACollectionViewItem.h"
#include "QOVADeviceListViewController.h"
#include "QOVAButton.h"
#include "QOVAMainWindow.h"
#include "QOVAReplyBounds.h"
#include "QOVASecureTextView.h"
#include "QOVANotificationCenter.h"
#include "QOVAWindow.h"
#include "device/QOVADeviceInfoViewController.h"
#include "firmware/ui/QOVAFirmwareUpgradeCell.h"
#include "firmware/ui/QOVAManualUpdateWindow.h"
#include "firmware/ui/QOVAOpenPanel.h"
#include "menu/QOVATabCell.h"
#include "menu/QOVATabControlView.h"
#include "platform/TimeScale.h"
#include "settings/QOVAAdminSignIn.h"
#include "sim/SimDevice.h"
#include "support/DfuFileMaker.h"
#include "support/SilentHttpsServer.h"
#include "ToastRecorder.h"

#include <QCryptographicHash>
#include <QFileDialog>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <map>
#include <ostream>

using namespace fwtest;

namespace {

// What the user has once the late end came.
struct Seen {
    QString page;                          // "firmware", "devices" or "device <page> / <menu group>"
    QStringList windows;                   // dialogs open over the main window
    std::map<QString, QString> firmware;   // what each device holds
    bool operator==(const Seen &) const = default;
};

void PrintTo(const Seen &seen, std::ostream *out)
{
    *out << "page " << qPrintable(seen.page) << ", windows [" << qPrintable(seen.windows.join(", ")) << "], firmware";
    for (const auto &[serial, version] : seen.firmware)
        *out << " " << qPrintable(serial) << "=" << qPrintable(version);
}

class LateEnds : public FirmwarePageFixture {
protected:
    void SetUp() override
    {
        FirmwarePageFixture::SetUp();
        // A held reply waits for the test however busy the machine: the
        // request must not give up first (its end would be a failure).
        QOVAReplyBounds::setOrdinaryOverride(3600);
    }
    void TearDown() override
    {
        QOVAReplyBounds::setOrdinaryOverride(0);
        FirmwarePageFixture::TearDown();
    }

    // The next reply of the device to that request waits until release().
    void hold(const QString &serial, const char *method, const char *url)
    {
        m_held = bus()->device(serial);
        ASSERT_TRUE(m_held);
        m_heldUrl = QLatin1String(url);
        m_askedBefore = asked();
        sim::SimFaults faults;
        faults.holdMethod = QLatin1String(method);
        faults.holdUrl = m_heldUrl;
        m_held->setFaults(faults);
    }
    int asked() const
    {
        int n = 0;
        for (const sim::SimReceivedRequest &r : m_held->receivedRequests())
            n += QJsonDocument::fromJson(r.head).object().value(QStringLiteral("url")).toString() == m_heldUrl;
        return n;
    }
    // The held request has reached the device.
    void waitAsked() { ASSERT_TRUE(waitUntil([&] { return asked() > m_askedBefore; })) << qPrintable(m_heldUrl); }
    void release()
    {
        m_held->clearFaults();
        m_held->releaseDelayedReplies();
    }

    // How often the log says that an end of the action was dropped.
    int dropped(const QString &action)
    {
        // The device layer names a request it drops by its selector, which
        // goes on past the name given here.
        const QRegularExpression line(QStringLiteral("The end of %1[^\n(]* \\(action")
                                          .arg(QRegularExpression::escape(action)));
        return int(logText().count(line));
    }

    Seen seen(const QStringList &serials) const
    {
        Seen s;
        QOVABaseViewController *current = delegate()->currentController();
        if (current == page()) {
            s.page = QStringLiteral("firmware");
        } else if (current == delegate()->deviceListController()) {
            s.page = QStringLiteral("devices");
        } else if (auto *device = qobject_cast<QOVADeviceInfoViewController *>(current)) {
            QOVATabCell *group = device->tabControlView()->selectedCell();
            s.page = QStringLiteral("device %1 / %2")
                         .arg(device->currentGetter(), group ? group->titleView()->text() : QString());
        } else {
            s.page = current ? QString::fromLatin1(current->metaObject()->className()) : QString();
        }
        for (QWidget *child : delegate()->mainWindow()->childWindows()) {
            if (child->isVisible() && qobject_cast<QFileDialog *>(child))
                s.windows << QStringLiteral("file chooser");
            if (!child->isVisible() || !qobject_cast<QOVAWindow *>(child))
                continue;
            if (auto *signIn = qobject_cast<QOVAUpgradeSignInWindow *>(child))
                s.windows << QStringLiteral("sign-in ") + signIn->model()->serialNumber;
            else
                s.windows << QString::fromLatin1(child->metaObject()->className());
        }
        for (const QString &serial : serials)
            s.firmware[serial] = bus()->device(serial)->firmwareVersion();
        return s;
    }

    // A click as the user makes it, through the window under the pointer.
    static void userClick(QWidget *target)
    {
        ASSERT_TRUE(target && target->isVisible());
        QWidget *window = target->window();
        QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {}, target->mapTo(window, target->rect().center()));
        QCoreApplication::processEvents();
    }
    // Types into a password view (its visible field) and leaves it there.
    static QLineEdit *typePassword(QOVASecureTextView *view, const QString &text)
    {
        for (QLineEdit *field : view->findChildren<QLineEdit *>()) {
            if (field->isVisible()) {
                field->setFocus();
                QTest::keyClicks(field, text);
                return field;
            }
        }
        ADD_FAILURE() << "no visible password field";
        return nullptr;
    }

    QOVAUpgradeSignInWindow *signInWindowFor(const QString &serial)
    {
        QOVAUpgradeSignInWindow *window = nullptr;
        EXPECT_TRUE(waitUntil([&] {
            window = page()->signInWindow();
            return window && window->isVisible() && window->model()->serialNumber == serial;
        })) << qPrintable(serial);
        return window;
    }
    // A row with an offer and a password, on the firmware page.
    QOVAFirmwareModelRef passwordRow(sim::Family family, const QString &serial)
    {
        plugRow(family, serial);
        catalogueOf(serial)->setAdminPassword(QStringLiteral("s3cret"));
        return row(serial);
    }
    // Update, the password typed, Sign In: the device's answer is held.
    void signInHeld(const QOVAFirmwareModelRef &r)
    {
        userClick(cell(r)->updateButton());
        QOVAUpgradeSignInWindow *window = signInWindowFor(r->serialNumber);
        ASSERT_TRUE(window);
        typePassword(window->passwordTextField(), QStringLiteral("s3cret"));
        hold(r->serialNumber, "PUT", "login");
        userClick(window->signInButton());
        waitAsked();
    }
    QOVACollectionViewItem *tileOf(const QString &serial) const
    {
        QOVADeviceListViewController *list = delegate()->deviceListController();
        const auto items = list->getDeviceList();
        for (int i = 0; i < items.size() && i < list->tiles().size(); ++i) {
            if (items[i]->serialNumber == serial)
                return list->tiles()[i];
        }
        return nullptr;
    }
    QOVATabControlView *menu() const
    {
        auto *device = delegate()->heldDeviceInfoController();
        return device ? device->tabControlView() : nullptr;
    }
    void clickGroup(QOVATabCell *group)
    {
        userClick(group);
        QOVATabControlView *m = menu();
        ASSERT_TRUE(waitUntil([m] { return !m->isAnimating(); }));
    }

    std::shared_ptr<sim::SimDevice> m_held;
    QString m_heldUrl;
    int m_askedBefore = 0;
};

} // namespace

// Each case: the user starts something that waits for a device, cancels it
// or goes elsewhere, and then the device answers.
TEST_F(LateEnds, AnAnswerAfterCancelOrNavigationChangesNothingTheUserHas)
{
    if (m_skip)
        return;
    offer(2, QStringLiteral("1.1.6"));
    offer(4, QStringLiteral("1.3.2-7"));
    const QString statusGroup = qtTrId("STRING_STATUS");

    struct Case {
        const char *name;
        QStringList devices;  // plugged before the case runs (bar: OR, camera: VS)
        const char *action;   // the action whose end is dropped
        // Starts the action, holds its reply, cancels or navigates; gives
        // what the user should have once the answer came.
        std::function<Seen()> act;
    };
    const auto firmwareOf = [](const QStringList &serials) {
        std::map<QString, QString> held;
        for (const QString &serial : serials)
            held[serial] = bus()->device(serial)->firmwareVersion();
        return held;
    };
    const Case cases[] = {
        // The firmware sign-in is the device's request and always ends; the
        // page drops the end of one the user gave up.
        {"a firmware sign-in cancelled", {"VS70"}, "a firmware sign-in",
         [&] {
             const Seen before{"firmware", {}, firmwareOf({"VS70"})};
             const QOVAFirmwareModelRef r = row(QStringLiteral("VS70"));
             signInHeld(r);
             userClick(page()->signInWindow()->cancelButton());
             return before;
         }},
        {"a cancelled sign-in answering while another row's window is open", {"VS71", "OR71"}, "a firmware sign-in",
         [&] {
             const QOVAFirmwareModelRef camera = row(QStringLiteral("VS71"));
             const QOVAFirmwareModelRef bar = row(QStringLiteral("OR71"));
             signInHeld(camera);
             userClick(page()->signInWindow()->cancelButton());
             userClick(cell(bar)->updateButton());
             EXPECT_TRUE(signInWindowFor(QStringLiteral("OR71")));
             return Seen{"firmware", {"sign-in OR71"}, firmwareOf({"VS71", "OR71"})};
         }},
        {"a tile answering on the firmware page", {"OR73"}, "getUSBDeviceOob",
         [&] {
             userClick(delegate()->navigationView()->settingItem());
             hold(QStringLiteral("OR73"), "GET", "if_need_oob");
             userClick(tileOf(QStringLiteral("OR73")));
             waitAsked();
             userClick(delegate()->navigationView()->updateItem());
             return Seen{"firmware", {}, firmwareOf({"OR73"})};
         }},
        // The sign-in is the device's request and always ends; what the user
        // left (the menu's admin entries) does not follow its late answer.
        {"an administrator sign-in answering on the status page", {"OR74"}, "an administrator sign-in",
         [&] {
             userClick(delegate()->navigationView()->settingItem());
             userClick(tileOf(QStringLiteral("OR74")));
             EXPECT_TRUE(waitUntil([&] { return menu() && delegate()->currentController() == delegate()->heldDeviceInfoController(); }));
             clickGroup(menu()->adminSettingsCell());
             QOVAAdminSignIn *signIn = nullptr;
             EXPECT_TRUE(waitUntil([&] {
                 signIn = qobject_cast<QOVAAdminSignIn *>(delegate()->heldDeviceInfoController()->currentView());
                 return signIn != nullptr;
             }));
             if (!signIn)
                 return Seen{};
             QLineEdit *field = typePassword(signIn->passwordTextField(), QStringLiteral("s3cret"));
             hold(QStringLiteral("OR74"), "PUT", "login");
             QTest::keyClick(field, Qt::Key_Return);
             waitAsked();
             clickGroup(menu()->statusTabCell());
             return Seen{"device statusInfoView / " + statusGroup, {}, firmwareOf({"OR74"})};
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        for (const QString &serial : c.devices) {
            const QOVAFirmwareModelRef r = passwordRow(serial.startsWith(QLatin1String("OR")) ? sim::Family::Orbrin
                                                                                               : sim::Family::Vasko,
                                                       serial);
            ASSERT_TRUE(waitState(r, 1)) << qPrintable(serial);
        }
        if (delegate()->currentController() != page())
            openPage();
        const int droppedBefore = dropped(QLatin1String(c.action));
        const Seen expected = c.act();
        if (HasFatalFailure())
            return;
        release();
        EXPECT_TRUE(waitUntil([&] { return dropped(QLatin1String(c.action)) > droppedBefore; }))
            << "the late end was not dropped";
        EXPECT_EQ(seen(c.devices), expected);
        for (const QString &serial : c.devices)
            EXPECT_EQ(row(serial)->upgradeState, 1) << qPrintable(serial);
        // The case leaves nothing open for the next one.
        if (QOVAUpgradeSignInWindow *window = page()->signInWindow(); window && window->isVisible())
            userClick(window->cancelButton());
        for (const QString &serial : c.devices)
            unplug(serial);
    }
}

// What a row asked for opens for the user who asked and for the device it
// asked of. A password check that answers while the user is elsewhere opens
// its sign-in when the user is back on the firmware page (never over another
// page); a file chooser goes with its device, and a device of the same serial
// number that comes back is a new device: nothing chosen for the old one
// reaches it.
TEST_F(LateEnds, WhatARowAskedForOpensForItsUserAndItsDeviceOnly)
{
    if (m_skip)
        return;
    offer(1, QStringLiteral("12.0.4"));
    offer(4, QStringLiteral("1.3.2-7"));
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("pirok_12.0.4.dfu"));
    testsupport::writeFile(file, package(sim::Family::Pirok, QStringLiteral("12.0.4")));
    const auto restoreChooser = qScopeGuard([] { QOVAOpenPanel::setChooser(nullptr); });
    // A device that stays: the firmware page stays on screen as the others
    // leave (the last one's departure shows the empty page).
    plugRow(sim::Family::Pirok, QStringLiteral("PK69"));
    const auto away = [&] { userClick(delegate()->navigationView()->settingItem()); };
    const auto back = [&] { userClick(delegate()->navigationView()->updateItem()); };
    // Update on a row whose device has a password; its password check waits
    // for release().
    const auto updateHeld = [&](const QOVAFirmwareModelRef &r) {
        hold(r->serialNumber, "GET", "enable_password");
        userClick(cell(r)->updateButton());
        waitAsked();
    };
    // The check has been answered (and its answer handled).
    const auto answered = [&](const QOVAFirmwareModelRef &r) {
        release();
        EXPECT_TRUE(waitUntil([&] { return !r->passwordCheck.isRunning(); }));
    };
    const auto visibleFileChooser = [&]() -> QFileDialog * {
        for (QWidget *child : delegate()->mainWindow()->childWindows()) {
            if (auto *chooser = qobject_cast<QFileDialog *>(child); chooser && chooser->isVisible())
                return chooser;
        }
        return nullptr;
    };

    struct Case {
        const char *name;
        const char *serial;  // VS: a network camera with a password; PK: a small camera
        // What the user does; what the user has at the end.
        std::function<Seen()> act;
    };
    const Case cases[] = {
        {"the password check answering while the user is on the device list", "VS60",
         [&] {
             const QOVAFirmwareModelRef r = row(QStringLiteral("VS60"));
             updateHeld(r);
             away();
             answered(r);
             // Nothing opens over the device list.
             EXPECT_EQ(seen({"VS60"}), (Seen{"devices", {}, seen({"VS60"}).firmware}));
             back();
             shot(delegate()->mainWindow(), QStringLiteral("firmware_sign_in_on_return"));
             return Seen{"firmware", {"sign-in VS60"}, {}};
         }},
        {"the password check answering after the user came back", "VS61",
         [&] {
             const QOVAFirmwareModelRef r = row(QStringLiteral("VS61"));
             updateHeld(r);
             away();
             back();
             answered(r);
             return Seen{"firmware", {"sign-in VS61"}, {}};
         }},
        {"a file chooser open as its device leaves and comes back", "PK62",
         [&] {
             userClick(cell(row(QStringLiteral("PK62")))->localUpdateButton());
             EXPECT_TRUE(waitUntil([&] { return visibleFileChooser() != nullptr; }));
             shot(delegate()->mainWindow(), QStringLiteral("firmware_file_chooser_open"));
             testsupport::ToastRecorder told;
             unplug(QStringLiteral("PK62"));
             shot(delegate()->mainWindow(), QStringLiteral("firmware_file_chooser_device_left"));
             plugRow(sim::Family::Pirok, QStringLiteral("PK62"));
             EXPECT_TRUE(waitState(row(QStringLiteral("PK62")), 1));
             // The chooser's closing was said, once (its device's return
             // comes after every event of its departure).
             EXPECT_EQ(told.count(qtTrId("NOTIFICATION_DEVICE_DISCONNECTED")), 1) << qPrintable(told.describe());
             return Seen{"firmware", {}, {}};
         }},
        {"a file chosen after its device left and came back", "PK63",
         [&] {
             QOVAOpenPanel::Completion chosen;
             QOVAOpenPanel::setChooser([&](QWidget *, const QString &, QOVAOpenPanel::Completion done) {
                 chosen = std::move(done);
             });
             userClick(cell(row(QStringLiteral("PK63")))->localUpdateButton());
             EXPECT_TRUE(chosen);
             unplug(QStringLiteral("PK63"));
             plugRow(sim::Family::Pirok, QStringLiteral("PK63"));
             EXPECT_TRUE(waitState(row(QStringLiteral("PK63")), 1));
             if (chosen)
                 chosen(1, QStringList{file});
             EXPECT_TRUE(runPostedEvents());
             QOVAOpenPanel::setChooser(nullptr);
             return Seen{"firmware", {}, {}};
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString serial = QLatin1String(c.serial);
        if (serial.startsWith(QLatin1String("VS")))
            passwordRow(sim::Family::Vasko, serial);
        else
            plugRow(sim::Family::Pirok, serial);
        ASSERT_TRUE(waitState(row(serial), 1));
        if (delegate()->currentController() != page())
            openPage();
        const auto firmware = seen({serial}).firmware;
        Seen expected = c.act();
        if (HasFatalFailure())
            return;
        // Nothing was flashed.
        expected.firmware = firmware;
        EXPECT_EQ(seen({serial}), expected);
        if (QOVAUpgradeSignInWindow *window = page()->signInWindow(); window && window->isVisible())
            userClick(window->cancelButton());
        if (QFileDialog *chooser = visibleFileChooser())
            chooser->reject();
        unplug(serial);
    }
}

// After its upgrade a remote control's version is read again until it
// reports the new one. The reading belongs to that upgrade: once the update
// has ended and the user has started another, it ends nothing of the new one.
TEST_F(LateEnds, ARemoteControlsVersionReadEndsOnlyItsOwnUpdate)
{
    if (m_skip)
        return;
    // Periods long enough that the first reading is still under way when
    // the second update has begun, however busy the machine.
    const double scale = platform::timeScale();
    platform::setTimeScale(0.1);
    const auto restoreScale = qScopeGuard([scale] { platform::setTimeScale(scale); });
    offer(3, QStringLiteral("1.0.1"));
    pairRemoteAtPlug(QStringLiteral("OR80"));
    plugRow(sim::Family::Orbrin, QStringLiteral("OR80"));
    ASSERT_TRUE(waitUntil([&] { return row(QStringLiteral("OR80"), 3) != nullptr; }));
    openPage();
    const QOVAFirmwareModelRef remote = row(QStringLiteral("OR80"), 3);
    ASSERT_TRUE(waitState(remote, 1));
    auto catalogue = catalogueOf(QStringLiteral("OR80"));

    // The video bar goes on reporting the version from before: the first
    // update's reading goes on.
    catalogue->setRemoteRepairReads(1000000);
    m_held = bus()->device(QStringLiteral("OR80"));
    m_heldUrl = QStringLiteral("device_info");
    userClick(cell(remote)->updateButton());
    ASSERT_TRUE(waitUntil([&] { return catalogue->remoteVersion() == QLatin1String("1.0.1"); }));
    const int reads = asked();
    ASSERT_TRUE(waitUntil([&] { return asked() > reads; }));
    EXPECT_EQ(remote->upgradeState, 6);

    // The video bar reports that upgrade failed; the user updates again, to
    // a newer offer whose download waits for the test.
    // Dropped by the device layer as the request it is, or by the read's own
    // end when the device layer handed it on before the reading ended.
    const auto readsDropped = [&] {
        return dropped(QStringLiteral("a remote control's version read")) + dropped(QStringLiteral("getDeviceInformation"));
    };
    const int droppedBefore = readsDropped();
    QOVANotificationCenter::defaultCenter().postNotificationName(
        QStringLiteral("QOVARemoteControlUpgrade"), nullptr,
        QVariantMap{{"productSeriaNumber", "OR80"}, {"remoteUpgrade", false}, {"remoteUpgradeStatus", 400}});
    ASSERT_EQ(remote->upgradeState, 8);
    testsupport::SilentHttpsServer silent;
    ASSERT_TRUE(silent.start(m_server.certificatePath(), m_server.keyPath()));
    const QString path = QStringLiteral("/remote_1.0.2.dfu");
    const QByteArray bytes = package(sim::Family::Orbrin, QStringLiteral("1.0.2"));
    silent.setHeldTail(path,
                       "HTTP/1.1 200 OK\r\nContent-Length: " + QByteArray::number(bytes.size())
                           + "\r\nConnection: close\r\n\r\n" + bytes,
                       512);
    answerCheck(3, {{"version", "1.0.2"},
                    {"URL", silent.url(path)},
                    {"md5", QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex())}});
    userClick(page()->headerForSection(0)->refreshButton());
    ASSERT_TRUE(waitUntil([&] { return remote->targetVersion == QLatin1String("1.0.2") && remote->upgradeState == 1; }));
    catalogue->setRemoteRepairReads(0);
    userClick(cell(remote)->updateButton());
    ASSERT_TRUE(waitUntil([&] { return silent.holdingTail(path) == 1; }));

    // The first reading is over; the second update goes on and installs.
    EXPECT_TRUE(waitUntil([&] {
        return readsDropped() > droppedBefore || remote->upgradeState != 4;
    }));
    EXPECT_EQ(remote->upgradeState, 4);
    silent.releaseTail(path);
    ASSERT_TRUE(waitUntil([&] { return remote->upgradeState == 7 || remote->upgradeState == 8; }));
    EXPECT_EQ(remote->upgradeState, 7);
    EXPECT_EQ(remote->version, QStringLiteral("1.0.2"));
}

// While a local-file update window is open, devices leave as usual: the
// window holds back only the leaving of the device it flashes, while it
// flashes (it leaves run mode on purpose).
TEST_F(LateEnds, ALocalFileWindowHoldsBackOnlyTheLeavingOfTheDeviceItFlashes)
{
    if (m_skip)
        return;
    offer(1, QStringLiteral("12.0.3"));
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("pirok_12.0.4.dfu"));
    testsupport::writeFile(file, package(sim::Family::Pirok, QStringLiteral("12.0.4")));
    QOVAOpenPanel::setChooser([&](QWidget *, const QString &, QOVAOpenPanel::Completion done) {
        done(1, QStringList{file});
    });
    const auto restoreChooser = qScopeGuard([] { QOVAOpenPanel::setChooser(nullptr); });
    struct Case {
        const char *name;
        bool flashing;         // Update clicked in the window
        const char *unplugged;
    };
    const Case cases[] = {
        {"another device, before the flash", false, "PK91"},
        {"the window's device, before its flash", false, "PK90"},
        {"another device, during the flash", true, "PK91"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        plugRow(sim::Family::Pirok, QStringLiteral("PK90"));
        plugRow(sim::Family::Pirok, QStringLiteral("PK91"));
        sim::SimDfuConfig slow = dfuOf(QStringLiteral("PK90"))->config();
        slow.busyTimeMs = 40;
        dfuOf(QStringLiteral("PK90"))->setConfig(slow);
        if (delegate()->currentController() != page())
            openPage();
        ASSERT_TRUE(waitState(row(QStringLiteral("PK90")), 0));
        fwtest::click(cell(row(QStringLiteral("PK90")))->localUpdateButton());
        QPointer<QOVAManualUpdateWindow> window = manualUpdateWindow();
        ASSERT_TRUE(window);
        if (c.flashing)
            fwtest::click(window->updateButton());

        const QString gone = QLatin1String(c.unplugged);
        unplug(gone);
        EXPECT_FALSE(tileOf(gone));
        EXPECT_FALSE(row(gone));
        const QString other = gone == QLatin1String("PK90") ? QStringLiteral("PK91") : QStringLiteral("PK90");
        EXPECT_TRUE(tileOf(other));
        EXPECT_TRUE(row(other));

        if (c.flashing)
            ASSERT_TRUE(waitUntil([&] { return window->stage() == QOVAManualUpdateWindow::Stage::Succeeded; }));
        // (Whether another device's leaving leaves the window on screen is
        // not this test's matter: a window no longer shown goes too.)
        if (window && window->isVisible())
            fwtest::click(c.flashing ? window->closeButton() : window->cancelButton());
        delete window.data();
        if (bus()->device(other))
            unplug(other);
        ASSERT_TRUE(waitUntil([&] { return listed() == 0; }));
    }
}
