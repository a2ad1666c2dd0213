// Click to values, page by page: the application on simulated devices
// (offscreen), each side-menu row of each family clicked in turn, and the
// time from the click to the screen showing the page with the device's
// values, against the time the device itself took to answer the page's
// requests.
//
//   bench_pages [--device-ms N] [--rounds N] [--settle-ms N] [--trace TEXT]
//
// The screen is read as a user's eye reads it: the main window is grabbed
// after every turn of the event loop (every 1 to 3 ms) and the page counts
// as shown from the first grab that equals the picture the page comes to
// rest on (nothing changes for --settle-ms). The camera preview (a moving
// picture) is left out of the picture. Each simulated device answers every
// request --device-ms after it is asked (in order, as a device does); the
// device's time for a page is the time its answers to the page's requests
// were on their way (overlaps counted once). "Beyond" is the difference:
// what the application adds to the device.
//
// Rounds: each device's page is opened once and its menu walked --rounds
// times; round 1 shows every page for the first time (first showings),
// later rounds show pages already made.

#include "common/BenchReport.h"

#include "AppDelegate.h"
#include "QOVACollectionViewItem.h"
#include "QOVADeviceListViewController.h"
#include "QOVAIOManager.h"
#include "QOVAMainWindow.h"
#include "QOVATranslations.h"
#include "device/QOVADeviceInfoViewController.h"
#include "log/log.h"
#include "menu/QOVASubTabCell.h"
#include "menu/QOVATabCell.h"
#include "menu/QOVATabControlView.h"
#include "menu/SystemSettingsSubView.h"
#include "settings/QOVAAudioCapture.h"
#include "settings/QOVAAdminSignIn.h"
#include "sfb/QOVAWorkspace.h"
#include "platform/Backend.h"

#include "sim/SimBackend.h"
#include "sim/SimBus.h"
#include "sim/SimDevice.h"
#include "sim/catalogue/SimCatalogueRequestHandler.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QScrollArea>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QVideoWidget>

#include <algorithm>
#include <cstdio>
#include <iostream>
#include <map>
#include <mutex>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double msBetween(Clock::time_point a, Clock::time_point b)
{
    return std::chrono::duration<double, std::milli>(b - a).count();
}

// When each request reached the device and when its answer was due: the
// catalogue's handler, timed.
class TimedHandler : public sim::SimRequestHandler {
public:
    TimedHandler(std::shared_ptr<sim::SimRequestHandler> inner, int delayMs)
        : m_inner(std::move(inner)), m_delayMs(delayMs)
    {
    }

    sim::SimReply handleRequest(sim::SimDeviceHost &host, const QJsonObject &head, const QByteArray &body,
                                int dataType) override
    {
        const Clock::time_point arrived = Clock::now();
        sim::SimReply reply = m_inner->handleRequest(host, head, body, dataType);
        std::lock_guard<std::mutex> lock(m_mutex);
        // Answers leave in order: none before the one before it.
        Clock::time_point due = Clock::now() + std::chrono::milliseconds(m_delayMs + reply.delayMs);
        due = std::max(due, m_lastDue);
        m_lastDue = due;
        m_spans.push_back({arrived, due});
        return reply;
    }

    std::vector<std::pair<Clock::time_point, Clock::time_point>> spans(Clock::time_point from, Clock::time_point to)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        std::vector<std::pair<Clock::time_point, Clock::time_point>> found;
        for (const auto &s : m_spans) {
            if (s.first >= from && s.first <= to)
                found.push_back(s);
        }
        return found;
    }

    // The time answers to requests that arrived in [from, to] were on their
    // way up to to, overlaps counted once; and how many requests that was.
    std::pair<double, int> deviceTime(Clock::time_point from, Clock::time_point to)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        std::vector<std::pair<Clock::time_point, Clock::time_point>> spans;
        for (const auto &s : m_spans) {
            if (s.first >= from && s.first <= to)
                spans.push_back(s);
        }
        std::sort(spans.begin(), spans.end());
        double total = 0;
        Clock::time_point end = from;
        // An answer still on its way when the page was shown is not waited
        // for: only its part up to then counts.
        for (const auto &[start, due] : spans) {
            const Clock::time_point s = std::max(start, end);
            const Clock::time_point e = std::min(due, to);
            if (e > s) {
                total += msBetween(s, e);
                end = e;
            }
        }
        return {total, int(spans.size())};
    }

private:
    std::shared_ptr<sim::SimRequestHandler> m_inner;
    int m_delayMs;
    std::mutex m_mutex;
    Clock::time_point m_lastDue;
    std::vector<std::pair<Clock::time_point, Clock::time_point>> m_spans;
};

class QuietWorkspace : public QOVAWorkspace {
public:
    QString bundleIdentifierForApplication(const QString &) override { return QString(); }
    QList<QOVARunningApplication> runningApplicationsWithBundleIdentifier(const QString &) override { return {}; }
    bool terminate(const QOVARunningApplication &) override { return true; }
};

// Where the page begins: right of the side menu (210 points and its line),
// below the menu bar and the navigation bar.
constexpr int kMenuWidth = 211;
constexpr int kBarBottom = 80;

void turn()
{
    QCoreApplication::processEvents(QEventLoop::AllEvents, 2);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

bool waitUntil(const std::function<bool()> &pred, int limitMs = 15000)
{
    QDeadlineTimer deadline(limitMs);
    while (!pred()) {
        if (deadline.hasExpired())
            return false;
        turn();
        QThread::usleep(500);
    }
    return true;
}

// The page as a user sees it (the main window right of the side menu and
// below the navigation bar, where the menu's own movement does not reach),
// as a hash; moving pictures left out. The device list has no menu: there
// the whole content counts.
QByteArray picture(QWidget *window, bool devicePage)
{
    const QRect area = devicePage ? QRect(kMenuWidth, kBarBottom, window->width() - kMenuWidth,
                                          window->height() - kBarBottom)
                                  : window->rect();
    QImage image = window->grab().toImage();
    QPainter painter(&image);
    for (QVideoWidget *video : window->findChildren<QVideoWidget *>()) {
        if (video->isVisible())
            painter.fillRect(QRect(video->mapTo(window, QPoint(0, 0)), video->size()), Qt::black);
    }
    painter.end();
    const qreal dpr = image.devicePixelRatio();
    image = image.copy(QRect(area.topLeft() * dpr, area.size() * dpr));
    return QCryptographicHash::hash(QByteArrayView(image.constBits(), image.sizeInBytes()), QCryptographicHash::Md5);
}

struct Row {
    QString family;
    QString page;
    int round = 0;
    double clickToValues = 0;
    double device = 0;
    int requests = 0;
};

struct Options {
    int deviceMs = 30;
    int rounds = 2;
    int settleMs = 700;
    QString trace;
};

class Run {
public:
    Run(AppDelegate &delegate, const Options &options) : m_delegate(delegate), m_options(options) {}

    std::shared_ptr<TimedHandler> plug(const std::shared_ptr<sim::SimBus> &bus, sim::Family family,
                                       const QString &serial, const QString &firmware, const QString &password)
    {
        const int before = listed();
        sim::SimDeviceConfig config;
        config.family = family;
        config.serial = serial;
        config.firmwareVersion = firmware;
        QString error;
        auto device = bus->plug(config, &error);
        if (!device) {
            std::fprintf(stderr, "plug %s: %s\n", qPrintable(serial), qPrintable(error));
            return nullptr;
        }
        std::shared_ptr<TimedHandler> timed;
        if (auto handler = sim::makeCatalogueRequestHandler(family)) {
            if (!password.isEmpty())
                std::dynamic_pointer_cast<sim::SimCatalogueRequestHandler>(handler)->setAdminPassword(password);
            timed = std::make_shared<TimedHandler>(handler, m_options.deviceMs);
            device->setRequestHandler(timed);
        }
        sim::SimFaults faults;
        faults.replyDelayMs = m_options.deviceMs;
        device->setFaults(faults);
        waitUntil([&] { return listed() > before; });
        waitUntil([&] { return QOVAIOManager::usbManagerShared()->deviceMutableArray().size() >= qsizetype(listed()); });
        m_handlers[serial] = timed;
        m_passwords[serial] = password;
        return timed;
    }

    // Clicks the target and measures until the page has come to rest;
    // before: what must hold before the picture counts (the page is the one
    // asked for).
    void measure(const QString &family, const QString &serial, QWidget *target, int round,
                 const std::function<bool()> &arrived, const std::function<QString()> &pageName)
    {
        QWidget *window = m_delegate.mainWindow();
        // A row below the menu's visible part is scrolled to first, as a
        // user does.
        for (QWidget *p = target->parentWidget(); p; p = p->parentWidget()) {
            if (auto *area = qobject_cast<QScrollArea *>(p)) {
                area->ensureWidgetVisible(target, 0, 0);
                break;
            }
        }
        waitQuiet();
        const bool devicePage = m_delegate.heldDeviceInfoController()
                                && m_delegate.currentController() == m_delegate.heldDeviceInfoController();
        const Clock::time_point click = Clock::now();
        QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {}, target->mapTo(window, target->rect().center()));
        std::vector<std::pair<Clock::time_point, QByteArray>> frames;
        Clock::time_point lastChange = click;
        QByteArray last;
        const QDeadlineTimer limit(15000);
        while (!limit.hasExpired()) {
            turn();
            const QByteArray now = picture(window, devicePage || arrived());
            const Clock::time_point t = Clock::now();
            if (now != last) {
                frames.emplace_back(t, now);
                last = now;
                lastChange = t;
            } else if (msBetween(lastChange, t) >= m_options.settleMs && arrived()) {
                break;
            }
        }
        const Clock::time_point shown = frames.empty() ? click : frames.back().first;
        Row row;
        row.family = family;
        row.page = pageName();
        // --trace <text>: when each picture of a page whose name holds the
        // text first showed, and when the device was asked and answered.
        if (!m_options.trace.isEmpty() && row.page.contains(m_options.trace)) {
            QString line = QStringLiteral("trace %1 %2 round %3: pictures at").arg(family, row.page).arg(round);
            for (const auto &frame : frames)
                line += QString::asprintf(" %.1f", msBetween(click, frame.first));
            if (auto handler = m_handlers[serial]) {
                line += QStringLiteral("; device asked/answered at");
                for (const auto &[asked, due] : handler->spans(click, shown))
                    line += QString::asprintf(" %.1f/%.1f", msBetween(click, asked), msBetween(click, due));
            }
            std::cerr << qPrintable(line) << std::endl;
        }
        row.round = round;
        row.clickToValues = msBetween(click, shown);
        if (auto handler = m_handlers[serial])
            std::tie(row.device, row.requests) = handler->deviceTime(click, shown);
        m_rows.push_back(row);
    }

    // Every row of every group of the open device's menu.
    void walkMenu(const QString &family, const QString &serial, int round)
    {
        QOVADeviceInfoViewController *page = m_delegate.heldDeviceInfoController();
        QOVATabControlView *menu = page ? page->tabControlView() : nullptr;
        if (!menu)
            return;
        const auto getter = [this] {
            QOVADeviceInfoViewController *p = m_delegate.heldDeviceInfoController();
            return p ? p->currentGetter() : QString();
        };
        for (QOVATabCell *group : menu->tabCells()) {
            if (!group->isVisible())
                continue;
            const QString groupTitle = group->titleView()->text();
            measure(family, serial, group, round, [menu] { return !menu->isAnimating(); }, [&] {
                return getter() + QStringLiteral(" (") + groupTitle + QLatin1Char(')');
            });
            if (auto *signIn = qobject_cast<QOVAAdminSignIn *>(page->currentView())) {
                // The administrator's sign-in: the password typed, then
                // Return measured to the admin list's first page.
                QLineEdit *field = nullptr;
                for (QLineEdit *edit : signIn->findChildren<QLineEdit *>())
                    field = edit->isVisible() ? edit : field;
                if (!field)
                    continue;
                m_delegate.mainWindow()->activateWindow();
                field->setFocus();
                QTest::keyClicks(field, m_passwords[serial]);
                waitQuiet();
                const Clock::time_point press = Clock::now();
                QTest::keyClick(field, Qt::Key_Return);
                const QDeadlineTimer limit(15000);
                QByteArray last;
                Clock::time_point lastChange = press;
                while (!limit.hasExpired()) {
                    turn();
                    const QByteArray now = picture(m_delegate.mainWindow(), true);
                    const Clock::time_point t = Clock::now();
                    if (now != last) {
                        last = now;
                        lastChange = t;
                    } else if (msBetween(lastChange, t) >= m_options.settleMs && !menu->isAnimating()
                               && !qobject_cast<QOVAAdminSignIn *>(page->currentView())) {
                        break;
                    }
                }
                Row row;
                row.family = family;
                row.page = getter() + QStringLiteral(" (sign-in, Return)");
                row.round = round;
                row.clickToValues = msBetween(press, lastChange);
                if (auto handler = m_handlers[serial])
                    std::tie(row.device, row.requests) = handler->deviceTime(press, lastChange);
                m_rows.push_back(row);
            }
            for (SystemSettingsSubView *list :
                 {menu->currentUserSettingSubview(), menu->currentAdminSubview(), menu->currentDiagnosticsSubview()}) {
                if (!list || list->height() == 0)
                    continue;
                const auto cells = list->cells();
                for (qsizetype i = 1; i < cells.size(); ++i)
                    measure(family, serial, cells[i], round, [] { return true; }, getter);
            }
        }
    }

    bool openDevice(const QString &family, const QString &serial, int round)
    {
        if (m_delegate.currentController() != m_delegate.deviceListController())
            m_delegate.showDeviceController(m_delegate.deviceListController());
        waitQuiet();
        QOVACollectionViewItem *tile = nullptr;
        const auto items = m_delegate.deviceListController()->getDeviceList();
        const auto tiles = m_delegate.deviceListController()->tiles();
        for (int i = 0; i < items.size() && i < tiles.size(); ++i)
            tile = items[i]->serialNumber == serial ? tiles[i] : tile;
        if (!tile)
            return false;
        measure(family, serial, tile, round, [&] {
            QOVADeviceInfoViewController *p = m_delegate.heldDeviceInfoController();
            return p && m_delegate.currentController() == p && p->model() && p->model()->serialNumber == serial;
        }, [&] {
            QOVADeviceInfoViewController *p = m_delegate.heldDeviceInfoController();
            return (p ? p->currentGetter() : QString()) + QStringLiteral(" (device opened)");
        });
        return m_delegate.heldDeviceInfoController() != nullptr;
    }

    void print() const
    {
        std::cout << qPrintable(QString::asprintf("%-8s %-52s %5s %9s %9s %9s %5s\n", "family", "page", "round",
                                                  "click_ms", "device_ms", "beyond_ms", "reqs"));
        double worst = 0;
        std::vector<double> beyond;
        for (const Row &r : m_rows) {
            const double b = r.clickToValues - r.device;
            beyond.push_back(b);
            worst = std::max(worst, b);
            std::cout << qPrintable(QString::asprintf("%-8s %-52s %5d %9.1f %9.1f %9.1f %5d%s\n", qPrintable(r.family),
                                                      qPrintable(r.page.left(52)), r.round, r.clickToValues, r.device,
                                                      b, r.requests, b > 100 ? "  <-- over 100 ms" : ""));
        }
        std::sort(beyond.begin(), beyond.end());
        if (!beyond.empty())
            std::cout << qPrintable(QString::asprintf("\n%zu clicks; beyond the device: median %.1f ms, worst %.1f ms\n",
                                                      beyond.size(), beyond[beyond.size() / 2], worst));
    }

private:
    int listed() const { return int(m_delegate.deviceListController()->getCurrentDeviceCount()); }
    // No request of any device on its way and the menu at rest.
    void waitQuiet()
    {
        for (int i = 0; i < 20; ++i)
            turn();
    }

    AppDelegate &m_delegate;
    Options m_options;
    std::map<QString, std::shared_ptr<TimedHandler>> m_handlers;
    std::map<QString, QString> m_passwords;
    std::vector<Row> m_rows;
};

Options parse(const QStringList &args)
{
    Options o;
    for (int i = 1; i + 1 < args.size(); ++i) {
        if (args[i] == QLatin1String("--device-ms"))
            o.deviceMs = args[i + 1].toInt();
        else if (args[i] == QLatin1String("--rounds"))
            o.rounds = std::max(1, args[i + 1].toInt());
        else if (args[i] == QLatin1String("--settle-ms"))
            o.settleMs = std::max(100, args[i + 1].toInt());
        else if (args[i] == QLatin1String("--trace"))
            o.trace = args[i + 1];
    }
    return o;
}

} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    BenchReport report;   // the log's echo to /dev/null, the table to the output
    QApplication::setCursorFlashTime(0);   // a caret that blinks is no change of the page
    Q_INIT_RESOURCE(images);
    const Options options = parse(app.arguments());

    QTemporaryDir logs;
    log_set_folder(QFile::encodeName(logs.path()).constData());
    QOVAAudioCapture::setShared(
        std::make_shared<QOVANoAudioCapture>(QStringLiteral("no microphones in the benchmark")));
    auto bus = sim::SimBus::create();
    platform::installBackend(std::make_shared<sim::SimBackend>(bus));
    QOVATranslations::installAll(QLocale(QLocale::English));
    QOVAWorkspace::setSharedWorkspace(std::make_shared<QuietWorkspace>());

    {
        AppDelegate delegate;
        delegate.setTerminateHandler([] {});
        delegate.mainWindow()->show();
        if (!QTest::qWaitForWindowExposed(delegate.mainWindow()))
            return 1;
        delegate.applicationDidFinishLaunching();

        Run run(delegate, options);
        struct Device {
            sim::Family family;
            const char *name, *serial, *firmware, *password;
        };
        const Device devices[] = {
            {sim::Family::Orbrin, "Orbrin", "ORB1", "1.3.0.5", ""},
            {sim::Family::Orbrin, "Orbrin", "ORB2", "1.3.0.5", "Orvalinde1"},
            {sim::Family::Vasko, "Vasko", "VSK1", "V1.3.0", ""},
            {sim::Family::Pirok, "Pirok", "PRK1", "", ""},
        };
        for (const Device &d : devices)
            run.plug(bus, d.family, QLatin1String(d.serial), QLatin1String(d.firmware), QLatin1String(d.password));
        for (const Device &d : devices) {
            const QString family = QLatin1String(d.name) + (*d.password ? QStringLiteral("+pw") : QString());
            if (!run.openDevice(family, QLatin1String(d.serial), 1))
                continue;
            for (int round = 1; round <= options.rounds; ++round)
                run.walkMenu(family, QLatin1String(d.serial), round);
        }
        std::cout << qPrintable(QString::asprintf("device answer time %d ms per request, settle %d ms, %d rounds\n\n",
                                                  options.deviceMs, options.settleMs, options.rounds));
        run.print();
        std::cout.flush();
        bus->unplugAll();
        waitUntil([] { return QOVAIOManager::usbManagerShared()->deviceMutableArray().isEmpty(); });
        delegate.applicationWillTerminate();
    }
    QOVAWorkspace::setSharedWorkspace(nullptr);
    log_set_folder(nullptr);
    return 0;
}
