#pragma once
// The settings pages on the real application: the device page fixture, plus
// a record of the toasts shown (they stay only a moment) and helpers for
// the pages' pop-ups, the device's request bodies and the simulator's
// control tool.

#include "device/DevicePageTestSupport.h"

#include "ITSwitch.h"
#include "QOVANotificationWindow.h"
#include "settings/QOVALogView.h"
#include "ToastRecorder.h"

#include "sim/SimCommands.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QFile>
#include <QJsonArray>
#include <QPointer>
#include <QTemporaryDir>

namespace settingsapptest {

using namespace devicetest;

class SettingsAppFixture : public DevicePageFixture {
protected:
    testsupport::ToastRecorder toasts;

    // A picture of the main window once its switches have stopped moving.
    void settledShot(const char *name)
    {
        waitUntil([this] {
            for (ITSwitch *s : mainWindow()->findChildren<ITSwitch *>())
                if (s->isAnimating())
                    return false;
            return true;
        });
        shot(mainWindow(), QLatin1String(name));
    }

    // The configuration page's controller (the page is built if it was not).
    QOVAConfigurationPageController *configuration()
    {
        page()->pageForGetter(QStringLiteral("configurationView"));
        return page()->configurationPageController();
    }

    // The certificates page's controller (the page is built if it was not).
    QOVACertificatesPageController *certificates()
    {
        page()->pageForGetter(QStringLiteral("certificatesView"));
        return page()->certificatesPageController();
    }

    // The log page's delegate, its own controller (the page is built if it
    // was not).
    QOVALogViewDelegate *logs()
    {
        return dynamic_cast<QOVALogView *>(page()->pageForGetter(QStringLiteral("logView")))->logDelegate();
    }

    // The current page as the given class, once it is that page.
    template <typename Page>
    Page *waitForPage(const char *getter)
    {
        Page *found = nullptr;
        waitUntil([&] {
            found = page() ? qobject_cast<Page *>(page()->currentView()) : nullptr;
            return found && page()->currentGetter() == QLatin1String(getter);
        });
        return found;
    }

    // Opens the administrator group (no password set) and one of its rows.
    void openAdminEntry(const char *key)
    {
        if (!entryCell(key))
            clickTab("STRING_ADMIN_SETTINGS");
        ASSERT_TRUE(waitUntil([&] { return entryCell(key) != nullptr; })) << key;
        clickEntry(key);
    }
    void openUserEntry(const char *key)
    {
        if (!entryCell(key))
            clickTab("STRING_USER_SETTINGS");
        ASSERT_TRUE(waitUntil([&] { return entryCell(key) != nullptr; })) << key;
        clickEntry(key);
    }

    // Leaves for the status page.
    void leave()
    {
        clickTab("STRING_STATUS");
        ASSERT_TRUE(waitUntil([&] { return page()->currentGetter() == QLatin1String("statusInfoView"); }));
    }
    // Leaves for the status page and comes back to the entry.
    void leaveAndReturnAdmin(const char *key)
    {
        leave();
        openAdminEntry(key);
    }

    // Picks a pop-up item the way a user does: a click opens the list, the
    // keys choose.
    void choose(QComboBox *popUp, const QString &title)
    {
        const int row = popUp->findText(title);
        ASSERT_GE(row, 0) << qPrintable(title);
        ASSERT_TRUE(waitUntil([&] { return uncovered(popUp); })) << "something stays over the pop-up";
        click(popUp);
        QAbstractItemView *list = popUp->view();
        ASSERT_TRUE(waitUntil([list] { return list->isVisible(); }));
        QTest::keyClick(list, Qt::Key_Home);
        for (int i = 0; i < row; ++i)
            QTest::keyClick(list, Qt::Key_Down);
        QTest::keyClick(list, Qt::Key_Return);
        QCoreApplication::processEvents();
    }

    // Bodies of the requests of that url and method the device received.
    static QList<QJsonObject> bodies(const SimHandle &handle, const QString &url, const char *method = "PUT")
    {
        QList<QJsonObject> found;
        for (const sim::SimReceivedRequest &request : handle.device->receivedRequests()) {
            const QJsonObject head = QJsonDocument::fromJson(request.head).object();
            if (head.value(QStringLiteral("url")).toString() == url
                && head.value(QStringLiteral("type")).toString() == QLatin1String(method))
                found << QJsonDocument::fromJson(request.body).object();
        }
        return found;
    }
    static int count(const SimHandle &handle, const QString &url, const char *method)
    {
        return int(bodies(handle, url, method).size());
    }

    // A certificate authority file in the folder, for the certificate
    // pages' installs (empty when it could not be written).
    static QString caFile(const QTemporaryDir &dir)
    {
        const QString path = dir.filePath(QStringLiteral("ca.pem"));
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly)
            || file.write("-----BEGIN CERTIFICATE-----\nMIIBszCCAVmgAwIBAgIUQ2E=\n-----END CERTIFICATE-----\n") < 0)
            return QString();
        return path;
    }

    // A command of the simulator's control tool (as orvalinde-simctl takes
    // it): true when it was taken.
    bool simctl(const QStringList &words) { return sim::runSimCommand(*bus(), words).ok; }
    // A fault of the device of that serial number ("clear" ends them).
    bool fault(const QString &serial, const QStringList &words)
    {
        return simctl(QStringList{QStringLiteral("fault"), serial} + words);
    }
    // The firmware page asks a video bar or network camera that arrived
    // whether its set-up is pending, a while after the arrival (and again
    // until it hears); the device's firmware row comes with the answer (a
    // bar's row sends its read at once, ahead of what the test asks). A
    // reply that cannot be read is put down to its request only while no
    // other request waits on the device: a test that makes one waits for
    // this first, so that the question cannot go out beside it. False when
    // no row came.
    bool firmwarePageHeard(const QString &serial)
    {
        const bool heard =
            waitUntil([&] { return delegate()->firmwareController()->rowFor(serial) != nullptr; });
        EXPECT_TRUE(heard) << "the firmware page did not hear the set-up state of " << qPrintable(serial);
        return heard;
    }
    // Sets a setting of the device, as the control tool's command does.
    bool setting(const QString &serial, const char *group, const char *key, const QString &value)
    {
        return simctl({QStringLiteral("setting"), serial, QLatin1String(group), QLatin1String(key), value});
    }
};

} // namespace settingsapptest
