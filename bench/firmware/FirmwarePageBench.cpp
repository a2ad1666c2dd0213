// The firmware page with 21 simulated devices (seven of each family), as the
// application runs it: how long the page takes to show once its devices are
// in, what one row's redraw costs (the answer of one update check), and what
// rebuilding the whole table costs. A timed tool; the update configuration
// names no server, so every check ends at once.
#include "../common/BenchReport.h"

#include "AppDelegate.h"
#include "QOVATranslations.h"
#include "firmware/ui/QOVAFirmwareViewController.h"

#include "platform/Backend.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>
#include <QThread>
#include <QWidget>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <iomanip>
#include <iostream>
#include <vector>

namespace {

// Pumps the event loop until done() holds, giving each turn at most 5 ms and then sleeping 1 ms.
// It returns false once limitMs has passed, so the caller can report a timeout instead of hanging.
bool spinUntil(const std::function<bool()> &done, int limitMs)
{
    QDeadlineTimer deadline(limitMs);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::msleep(1);
    }
    return true;
}

// The vector is taken by value, so sorting it leaves the caller's copy alone. With an even count
// it returns the upper middle value: 20 rebuild times give index 10. An empty vector gives 0.
double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values.at(values.size() / 2);
}

} // namespace

int main(int argc, char *argv[])
{
    // The variables are set before QApplication exists, so the application reads and writes only
    // inside this temporary home.
    QTemporaryDir home;
    qputenv("XDG_DATA_HOME", home.filePath(QStringLiteral("data")).toUtf8());
    qputenv("XDG_CONFIG_HOME", home.filePath(QStringLiteral("config")).toUtf8());
    const QString config = home.filePath(QStringLiteral("OrvalindeApp.Config"));
    // The update configuration is an empty JSON object, and ORVALINDE_UPDATE_CONFIG points the
    // application at it.
    if (QFile file(config); file.open(QIODevice::WriteOnly))
        file.write("{}");
    qputenv("ORVALINDE_UPDATE_CONFIG", config.toUtf8());
    QStringList devices;
    // Each family gives seven entries of the form family, colon, its first two letters
    // upper-cased, and a two-digit index, e.g. "pirok:PI01" through "orbrin:OR07", 21 in all.
    for (const char *family : {"pirok", "vasko", "orbrin"}) {
        for (int i = 1; i <= 7; ++i)
            devices << QStringLiteral("%1:%2%3").arg(QLatin1String(family)).arg(QString::fromLatin1(family).left(2).toUpper()).arg(i, 2, 10, QLatin1Char('0'));
    }
    qputenv("ORVALINDE_SIM_DEVICES", devices.join(QLatin1Char(',')).toUtf8());
    // Offscreen is chosen only when the caller has not named a platform.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");

    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("OrvalindeBench"));
    QApplication::setApplicationName(QStringLiteral("firmware-page"));
    platform::installBackendFromEnvironment();
    QOVATranslations::installAll();
    BenchReport report;

    int result = 0;
    {
        AppDelegate delegate;
        delegate.showMainWindowAndFinishLaunching();
        QOVAFirmwareViewController *page = delegate.firmwareController();
        // Counts only rows whose type is 1, 2 or 4.
        const auto deviceRows = [&] {
            int n = 0;
            for (const QOVAFirmwareModelRef &row : page->getDeviceModelList())
                n += row->type >= 1 && row->type <= 4 && row->type != 3 ? 1 : 0;
            return n;
        };
        // An empty list counts as settled, so it is paired with deviceRows() == 21 below.
        const auto settled = [&] {
            for (const QOVAFirmwareModelRef &row : page->getDeviceModelList()) {
                if (row->checking)
                    return false;
            }
            return true;
        };
        // Waits up to 60 s for all 21 rows with no check running. If that never happens, it prints
        // the count it reached and the program returns 1.
        if (!spinUntil([&] { return deviceRows() == 21 && settled(); }, 60000)) {
            std::cout << "the page did not list the 21 devices (" << deviceRows() << ")\n";
            result = 1;
        } else {
            QElapsedTimer timer;
            timer.start();
            delegate.showDeviceController(page);
            // Grabbing the window forces a paint, so showMs includes drawing the page and not just
            // building it.
            page->view()->window()->grab();
            const double showMs = double(timer.nsecsElapsed()) / 1e6;

            std::vector<double> rebuild;
            std::vector<double> redraw;
            // The count covers every row in the list, including rows that deviceRows() skips.
            const int rows = int(page->getDeviceModelList().size());
            for (int round = 0; round < 20; ++round) {
                timer.restart();
                page->reloadTableView();
                rebuild.push_back(double(timer.nsecsElapsed()) / 1e6);
                for (int i = 0; i < rows; ++i) {
                    timer.restart();
                    page->updateCellAtIndex(i);
                    redraw.push_back(double(timer.nsecsElapsed()) / 1e6);
                }
                // Events posted by this round's reloads and updates are handled here, outside the
                // timed calls.
                QCoreApplication::processEvents();
            }
            std::cout << std::fixed << std::setprecision(2)
                      << "| firmware page, 21 devices | time |\n|---|---|\n"
                      << "| shown and drawn | " << showMs << " ms |\n"
                      << "| whole table rebuilt (median of 20) | " << median(rebuild) << " ms |\n"
                      << "| one row redrawn, a check's answer (median) | " << median(redraw) << " ms |\n";
        }
        // Runs while delegate still exists, before the block closes and destroys it.
        delegate.applicationWillTerminate();
    }
    return result;
}
