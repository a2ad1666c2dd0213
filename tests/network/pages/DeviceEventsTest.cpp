// A device's events belong to that device: two video bars, the first one's
// Wi-Fi page on screen, every device event of the table raised on the second
// (the page does not move) and then on the first (the page follows it); a
// network camera whose USB serial carries a suffix the application leaves
// out, every event of the table heard under the serial it is listed by.

#include "device/DevicePageTestSupport.h"

#include "QOVACameraFamilyDevice.h"
#include "QOVADeviceNameChange.h"
#include "QOVADeviceNotifications.h"
#include "QOVAImageView.h"
#include "QOVALabel.h"
#include "QOVANotificationCenter.h"
#include "QOVAWiFISettingsView.h"

#include <algorithm>
#include <functional>

using namespace devicetest;

namespace {

// What the Wi-Fi page shows and what it has done so far.
struct Look {
    QString prompt;
    bool animating = false;
    int statusAsked = 0;      // "Connected" makes the page ask the status
    int refreshStarted = 0;   // "Enable" starts the network list's refresh
    int disableHeard = 0;     // "Disable" is only logged
    QString title;            // the device page's spoken title, its device's name
    bool operator==(const Look &) const = default;
};

std::ostream &operator<<(std::ostream &out, const Look &look)
{
    return out << qPrintable(look.prompt) << (look.animating ? " animating" : "") << " status "
               << look.statusAsked << " refresh " << look.refreshStarted << " disable " << look.disableHeard
               << " title " << qPrintable(look.title);
}

class DeviceEventsTest : public DevicePageFixture {
protected:
    Look look(QOVAWiFISettingsView *page)
    {
        const QString log = logText();
        Look l;
        l.prompt = page->wifiPromptLabel()->stringValue();
        l.animating = page->wifiPromptImageView()->animationImages().has_value();
        l.statusAsked = int(log.count(QStringLiteral("Receive WiFi Connected Information, Go to Get WiFi Status!")));
        l.refreshStarted = int(log.count(QStringLiteral("WiFi Setting View Receive WiFi Enable Notification!")));
        l.disableHeard = int(log.count(QStringLiteral("WiFi Setting View Receive WiFi Disable Notification!")));
        l.title = this->page()->view()->accessibleName();
        return l;
    }
};

// Raises the row's event on the device: an input report for a Wi-Fi or a
// remote-control event; for the reply of a remote control's upgrade, the
// device's notice of it, and, once the channel has taken the notice, a
// request whose reply carries it (unless a reply on its way already did).
bool raise(const SimHandle &handle, const QString &serial, const QOVADeviceNotification &row,
           const std::function<bool()> &posted)
{
    switch (row.source) {
    case QOVADeviceEventSource::WiFi: handle.device->raiseInputReport(2, row.code); return true;
    case QOVADeviceEventSource::NameChange: qova::devicename::post(serial, QStringLiteral("Renamed ") + serial); return true;
    case QOVADeviceEventSource::RemoteControl: handle.device->raiseInputReport(3, row.code); return true;
    case QOVADeviceEventSource::Arrival:
    case QOVADeviceEventSource::Departure: return false;   // the device's plug and unplug
    case QOVADeviceEventSource::RemoteUpgradeReply: {
        handle.device->raiseInputReport(1, 1);
        QOVAIOManager *manager = QOVAIOManager::usbManagerShared();
        const auto device = std::dynamic_pointer_cast<QOVACameraFamilyDevice>(manager->findDevice(serial));
        const QOVAUSBDeviceHIDInterfaceRef channel = device ? device->hidInterface() : nullptr;
        if (!channel || !waitUntil([&] { return channel->isRemoteControl() || posted(); }))
            return false;
        if (!posted()) {
            manager->getDeviceInformation(QOVAActionTicket::unowned("a read whose reply carries the upgrade notice"),
                                          serial, [](const QOVAReplyObject &) {}, [](const QOVAFailure &) {});
        }
        return true;
    }
    }
    return false;
}

// Raised by the device while it stays plugged in (not its plug or unplug).
bool raisedWhilePlugged(const QOVADeviceNotification &row)
{
    return row.source != QOVADeviceEventSource::Arrival && row.source != QOVADeviceEventSource::Departure;
}

} // namespace

TEST_F(DeviceEventsTest, EveryDeviceEventActsOnlyOnItsOwnDevicesPages)
{
    SimHandle alpha = plugDevice(sim::Family::Orbrin, "ALPHA");
    SimHandle beta = plugDevice(sim::Family::Orbrin, "BETA");
    ASSERT_TRUE(alpha && beta);
    ASSERT_TRUE(openDevicePage("ALPHA"));
    auto *wifi = qobject_cast<QOVAWiFISettingsView *>(
        openPage("STRING_ADMIN_SETTINGS", "STRING_WIFI_SETTINGS", "wifiSettignsView"));
    ASSERT_TRUE(wifi);
    ASSERT_TRUE(waitUntil([&] { return requestCount(alpha, QStringLiteral("wifi_status")) == 1; }));
    ASSERT_TRUE(waitUntil([&] { return wifi->wifiPromptLabel()->stringValue() == qtTrId("STRING_DISCONNECTED"); }));

    // Every device notification as posted, with the device it names.
    QStringList posted;
    QObject context;
    for (const QOVADeviceNotification &row : kQOVADeviceNotifications) {
        QOVANotificationCenter::defaultCenter().addEveryDeviceObserver(
            QLatin1String(row.name), &context, [&posted](const QString &serial, const QOVANotification &n) {
                posted << n.name + QLatin1Char('@') + serial;
            });
    }
    // Raises the row's event on the device and waits until it has been
    // posted: every observer of that post has then run.
    auto raiseAndWait = [&](const SimHandle &handle, const QString &serial, const QOVADeviceNotification &row) {
        const QString expected = QLatin1String(row.name) + QLatin1Char('@') + serial;
        const qsizetype before = posted.count(expected);
        const auto seen = [&] { return posted.count(expected) > before; };
        return raise(handle, serial, row, seen) && waitUntil(seen);
    };

    // What the page does with each Wi-Fi event of its own device, in an
    // order where each shows (Connecting before Disconnected, whose status
    // read comes last so that its answer changes nothing that follows).
    const std::vector<std::pair<QString, std::function<bool(const Look &before, const Look &after)>>> acts = {
        {"QOVAWiFiConnectingInformation",
         [](const Look &, const Look &after) { return after.prompt == qtTrId("STRING_CONNECTING") && after.animating; }},
        {"QOVAWiFiDisconnectedInformation",
         [](const Look &, const Look &after) { return after.prompt == qtTrId("STRING_DISCONNECTED") && !after.animating; }},
        {"QOVAWiFiEnableInformation",
         [](const Look &before, const Look &after) { return after.refreshStarted == before.refreshStarted + 1; }},
        {"QOVAWifiDisableInformation",
         [](const Look &before, const Look &after) { return after.disableHeard == before.disableHeard + 1; }},
        {"QOVAWiFiConnectedInformation",
         [](const Look &before, const Look &after) { return after.statusAsked == before.statusAsked + 1; }},
        {"QOVADeviceNameChanged",
         [](const Look &, const Look &after) { return after.title.contains(QStringLiteral("Renamed ALPHA")); }},
    };
    std::vector<const QOVADeviceNotification *> rows;
    for (const auto &[name, acted] : acts) {
        for (const QOVADeviceNotification &row : kQOVADeviceNotifications) {
            if (name == QLatin1String(row.name))
                rows.push_back(&row);
        }
    }
    // The other rows (the remote control's) have no observer on this page;
    // the bars stay plugged in.
    for (const QOVADeviceNotification &row : kQOVADeviceNotifications) {
        if (raisedWhilePlugged(row) && std::find(rows.begin(), rows.end(), &row) == rows.end())
            rows.push_back(&row);
    }
    ASSERT_EQ(rows.size(), size_t(std::count_if(std::begin(kQOVADeviceNotifications),
                                                std::end(kQOVADeviceNotifications), raisedWhilePlugged)));

    for (size_t i = 0; i < rows.size(); ++i) {
        const QOVADeviceNotification &row = *rows[i];
        SCOPED_TRACE(row.name);
        const Look before = look(wifi);
        // The other bar's event is posted for that bar, and the page does
        // not move.
        ASSERT_TRUE(raiseAndWait(beta, QStringLiteral("BETA"), row));
        EXPECT_EQ(look(wifi), before);
        if (i == 0)
            shot(mainWindow(), QStringLiteral("wifi_page_another_bar_connecting"));
        if (i >= acts.size())
            continue;
        // The page's own bar's: the page follows it.
        ASSERT_TRUE(raiseAndWait(alpha, QStringLiteral("ALPHA"), row));
        EXPECT_TRUE(acts[i].second(before, look(wifi))) << look(wifi);
    }
}

// A network camera reports its USB serial with a suffix ("VSKDOT.01") and is
// known to the application without it ("VSKDOT"): its plug, every event it
// raises and its unplug reach the observers of the serial its tile is listed
// by, as a page or window of that camera observes them.
TEST_F(DeviceEventsTest, EveryEventOfACameraReachesTheObserversOfTheSerialItIsListedBy)
{
    const QString usbSerial = QStringLiteral("VSKDOT.01");
    const QString listedAs = QStringLiteral("VSKDOT");
    QStringList posted;   // every post of the table's names, "name@serial"
    QStringList heard;    // what the observers of the listed serial heard
    QObject context;
    auto &center = QOVANotificationCenter::defaultCenter();
    for (const QOVADeviceNotification &row : kQOVADeviceNotifications) {
        center.addEveryDeviceObserver(QLatin1String(row.name), &context,
                                      [&posted](const QString &serial, const QOVANotification &n) {
                                          posted << n.name + QLatin1Char('@') + serial;
                                      });
        center.addDeviceObserver(QLatin1String(row.name), listedAs, &context,
                                 [&heard](const QOVANotification &n) { heard << n.name; });
    }
    const auto rowOf = [](QOVADeviceEventSource source) -> const QOVADeviceNotification & {
        return *std::find_if(std::begin(kQOVADeviceNotifications), std::end(kQOVADeviceNotifications),
                             [source](const QOVADeviceNotification &row) { return row.source == source; });
    };
    const auto postsOf = [&posted](const QOVADeviceNotification &row) {
        QStringList of;
        for (const QString &post : posted) {
            if (post.startsWith(QLatin1String(row.name) + QLatin1Char('@')))
                of << post;
        }
        return of;
    };
    // Each row was heard as often as it was posted, every post naming the
    // listed serial.
    const auto heardAsPosted = [&](const QOVADeviceNotification &row) {
        const QString name = QLatin1String(row.name);
        const QStringList of = postsOf(row);
        EXPECT_FALSE(of.isEmpty()) << "never posted";
        EXPECT_EQ(of.join(QLatin1Char(' ')).toStdString(),
                  QStringList(of.size(), name + QLatin1Char('@') + listedAs).join(QLatin1Char(' ')).toStdString());
        EXPECT_EQ(heard.count(name), of.size()) << qPrintable(posted.join(QLatin1Char(' ')));
    };

    SimHandle camera = plugDevice(sim::Family::Vasko, usbSerial);
    ASSERT_TRUE(camera);
    ASSERT_TRUE(tileOf(listedAs)) << "the camera is not listed as " << qPrintable(listedAs);
    {
        SCOPED_TRACE("arrival");
        heardAsPosted(rowOf(QOVADeviceEventSource::Arrival));
    }
    for (const QOVADeviceNotification &row : kQOVADeviceNotifications) {
        if (!raisedWhilePlugged(row))
            continue;
        SCOPED_TRACE(row.name);
        // Raised, then waited for until it is posted under any serial.
        const qsizetype before = postsOf(row).size();
        const auto seen = [&] { return postsOf(row).size() > before; };
        ASSERT_TRUE(raise(camera, listedAs, row, seen) && waitUntil(seen));
        heardAsPosted(row);
    }
    unplug(usbSerial);
    {
        SCOPED_TRACE("departure");
        heardAsPosted(rowOf(QOVADeviceEventSource::Departure));
    }
}
