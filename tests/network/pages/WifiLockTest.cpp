// The Wi-Fi list draws the lock from the security the device reports for
// each network, from the first time the list opens: none on the "None"
// entry, the open picture on an open network, the lock on the others; and
// Manage known networks draws no lock on a saved network the device reports
// open.

#include "device/DevicePageTestSupport.h"

#include "QOVAImageView.h"
#include "QOVAPopUpButton.h"

#include "QOVAWiFISettingsView.h"
#include "QOVAWifiManageWindow.h"

#include <QAbstractItemView>
#include <QIcon>
#include <QImage>

using namespace devicetest;

namespace wifilock {

QImage picture(const char *name)
{
    return QIcon(QOVAImageView::imagePath(QLatin1String(name))).pixmap(16).toImage();
}

class WifiLockTest : public DevicePageFixture {
protected:
    QOVAWiFISettingsView *openWifiPage(const QString &serial)
    {
        if (!openDevicePage(serial))
            return nullptr;
        return qobject_cast<QOVAWiFISettingsView *>(
            openPage("STRING_ADMIN_SETTINGS", "STRING_WIFI_SETTINGS", "wifiSettignsView"));
    }
};

} // namespace wifilock

using namespace wifilock;

TEST_F(WifiLockTest, ListDrawsTheLockFromTheReportedSecurityFromTheFirstOpening)
{
    plugDevice(sim::Family::Orbrin, "WIFILOCK1");
    QOVAWiFISettingsView *wifi = openWifiPage("WIFILOCK1");
    ASSERT_TRUE(wifi);
    QOVAPopUpButton *list = wifi->wifiSelectButton();
    ASSERT_TRUE(waitUntil([&] { return list->count() > 1; }));
    const QImage open = picture("icon-wifi-trans-security");
    const QImage locked = picture("icon-wifi-security");
    ASSERT_NE(open, locked);

    // The first opening of the list, as the user opens it.
    QTest::mouseClick(list, Qt::LeftButton, Qt::NoModifier, list->rect().center());
    ASSERT_TRUE(waitUntil([&] { return list->view()->isVisible(); }));
    shot(list->view()->window(), QStringLiteral("wifi_list_first_opening"));
    const struct {
        QString title;
        const QImage *drawn;   // none: no picture at all
    } rows[] = {
        {qtTrId("STRING_NONE"), nullptr},
        {QStringLiteral("Guest"), &open},       // "None"
        {QStringLiteral("Lobby"), &open},       // "[ESS]": no key either
        {QStringLiteral("Meeting Room"), &locked},
        {QStringLiteral("Corporate"), &locked},
    };
    const auto checkPictures = [&](const char *when) {
        for (const auto &row : rows) {
            SCOPED_TRACE(row.title.toStdString() + " " + when);
            const int at = list->findText(row.title, Qt::MatchExactly);
            ASSERT_GE(at, 0);
            const QIcon icon = list->itemIcon(at);
            if (!row.drawn) {
                EXPECT_TRUE(icon.isNull()) << "a picture on the entry that is no network";
                continue;
            }
            ASSERT_FALSE(icon.isNull()) << "no picture";
            EXPECT_EQ(icon.pixmap(16).toImage(), *row.drawn) << (row.drawn == &open ? "drawn locked" : "drawn open");
        }
    };
    checkPictures("as the list opens");
    // The page refreshes the list a few times after it opens; the items it
    // makes while the list is open keep their pictures.
    ASSERT_TRUE(waitUntil([&] { return !wifi->isListRefreshRunning(); }, 30000));
    ASSERT_TRUE(list->view()->isVisible());
    checkPictures("after the refreshes");
    shot(list->view()->window(), QStringLiteral("wifi_list_after_refresh"));
    list->hidePopup();
    ASSERT_TRUE(waitUntil([&] { return !list->view()->isVisible(); }));
    // Closed, the button shows no picture.
    for (int i = 0; i < list->count(); ++i)
        EXPECT_TRUE(list->itemIcon(i).isNull()) << i;
}

TEST_F(WifiLockTest, KnownNetworksDrawNoLockOnAnOpenNetwork)
{
    SimHandle bar = plugDevice(sim::Family::Orbrin, "WIFILOCK2");
    bar.state->setSavedSsids({QStringLiteral("Guest"), QStringLiteral("Meeting Room"), QStringLiteral("Far Away")});
    QOVAWiFISettingsView *wifi = openWifiPage("WIFILOCK2");
    ASSERT_TRUE(wifi);
    ASSERT_TRUE(waitUntil([&] { return wifi->wifiSelectButton()->count() > 1; }));
    click(wifi->joinWiFiButton());
    QOVAWifiManageWindow *manage = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        for (QOVAWifiManageWindow *w : mainWindow()->findChildren<QOVAWifiManageWindow *>())
            if (w->isVisible())
                manage = w;
        return manage && manage->cells().size() == 3;
    }));
    shot(manage, QStringLiteral("wifi_known_networks"));
    const struct {
        const char *name;
        bool lock;
    } rows[] = {
        {"Guest", false},          // reported open
        {"Meeting Room", true},    // reported with a key
        {"Far Away", true},        // not in range: nothing reported, as saved
    };
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(rows[i].name);
        EXPECT_EQ(manage->wifiModelList().at(i).wifiName, QLatin1String(rows[i].name));
        EXPECT_EQ(manage->wifiModelList().at(i).isSecurity, rows[i].lock);
        EXPECT_EQ(manage->cells().at(i)->securityImageView()->isVisibleTo(manage->cells().at(i)), rows[i].lock);
    }
}
