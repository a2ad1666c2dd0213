#pragma once
// Set-up pages are driven on their own: a page sits in a plain window of its
// size (as in the wizard, under which later pages may be stacked), its
// delegates record what they are told, and the toasts shown are recorded.

#include "QOVATranslations.h"

#include "QOVAButton.h"
#include "QOVANotificationWindow.h"

#include "QOVADeviceModel.h"
#include "HungTestBound.h"
#include "PostedEvents.h"
#include "ToastRecorder.h"

#include <QApplication>
#include <QDir>
#include <QPainter>
#include <QPointer>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace setuptest {

using testsupport::runPostedEvents;

inline void installTexts()
{
    static const bool once = [] {
        QOVATranslations::installAll(QLocale(QLocale::English));
        return true;
    }();
    (void)once;
}

// Saves a picture of the widget under $ORVALINDE_SHOT_DIR when it is set.
inline void saveShot(QWidget *widget, const QString &name)
{
    const QString dir = qEnvironmentVariable("ORVALINDE_SHOT_DIR");
    if (dir.isEmpty() || !widget)
        return;
    QDir().mkpath(dir);
    widget->grab().save(dir + QLatin1Char('/') + name + QStringLiteral(".png"));
}

// The toasts shown since the page's window was made or the last
// closeToasts(), oldest first, each with its style (true: success): read
// off the process's record (ToastRecorder.h), as a toast may come and go
// between two looks at the screen.
using Toast = testsupport::ToastRecorder::Toast;
inline const QList<Toast> &toasts()
{
    return testsupport::ToastRecorder::process().all();
}
using testsupport::closeToasts;

// A click as the user makes it, and the button's deferred action run.
inline void click(QWidget *widget)
{
    QTest::mouseClick(widget, Qt::LeftButton, Qt::NoModifier, widget->rect().center());
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
}

// Runs the event loop until the condition holds (false when it never did
// within the bound that only ends a hung test, HungTestBound.h).
inline bool waitFor(const std::function<bool()> &condition)
{
    return QTest::qWaitFor(condition, testsupport::hungTestBoundMs());
}

// The window a page lives in while tested; the page is placed at its origin
// and the window made active.
class PageHost : public QWidget {
public:
    PageHost()
    {
        installTexts();
        testsupport::ToastRecorder::process().clear();
        resize(820, 544);
    }
    void showAndActivate()
    {
        show();
        activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(this));
    }
};

// Sets the firmware version of the open device for the test's lifetime.
class VersionScope {
public:
    explicit VersionScope(const QString &version)
        : m_old(QOVADeviceInfoSingleton::sharedDevice()->currentDeviceVersion())
    {
        QOVADeviceInfoSingleton::sharedDevice()->setCurrentDeviceVersion(version);
    }
    ~VersionScope() { QOVADeviceInfoSingleton::sharedDevice()->setCurrentDeviceVersion(m_old); }

private:
    QString m_old;
};

} // namespace setuptest
