/*
 * Shared helpers for the shell tests: polling the event loop until a condition holds, one
 * simulated bus per process, scripted device replies that record the resources asked for,
 * screenshots of a widget with its child windows, and the fixture that builds and tears down the
 * application delegate. SetUp installs the bus, a temporary log folder and the fake workspace
 * before it creates the delegate. launch() is left to each test so that the test can arrange the
 * workspace first. TearDown works in reverse: it unplugs the devices and waits until the device
 * manager has dropped them, then tells the delegate it terminates and destroys it, then clears the
 * workspace and the log folder.
 */
#include "ShellTestSupport.h"

#include "QOVAIOManager.h"
#include "QOVATranslations.h"
#include "LogText.h"
#include "log/log.h"
#include "platform/Backend.h"

#include "sim/SimBackend.h"
#include "sim/SimDevice.h"

#include <QDir>
#include <QJsonDocument>
#include <QPainter>
#include <QPixmap>

namespace shelltest {

// The predicate is tested before the deadline, so it runs at least once even with a limit of 0.
// Each round handles events for up to 5 ms, then sleeps 1 ms.
bool waitUntil(const std::function<bool()> &pred, int limitMs)
{
    QDeadlineTimer deadline(limitMs);
    while (!pred()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::msleep(1);
    }
    return true;
}

// The same loop as waitUntil without a condition, so it always runs for the whole period.
void spin(int ms)
{
    QDeadlineTimer deadline(ms);
    while (!deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::msleep(1);
    }
}

std::shared_ptr<sim::SimBus> bus()
{
    // A function-local static built once per process: the backend and the English translations are
    // installed on the first call only, and every later call returns the same bus.
    static std::shared_ptr<sim::SimBus> theBus = [] {
        auto b = sim::SimBus::create();
        platform::installBackend(std::make_shared<sim::SimBackend>(b));
        QOVATranslations::installAll(QLocale(QLocale::English));
        return b;
    }();
    return theBus;
}

sim::SimReply DeviceAnswers::handleRequest(sim::SimDeviceHost &, const QJsonObject &head, const QByteArray &,
                                           int)
{
    const QString url = head.value(QStringLiteral("url")).toString();
    // The status poll of an open device page (device_info) is not part of
    // the routing the shell tests follow.
    if (url != QLatin1String("device_info")) {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_urls << url;
    }
    sim::SimReply reply;
    // The reply to the set-up question always carries the result body, even when oobStatus makes
    // it an error.
    if (url == QLatin1String("if_need_oob")) {
        reply.statusCode = oobStatus;
        if (reply.statusCode != 200)
            reply.statusString = QStringLiteral("internal error");
        reply.body = QJsonDocument(QJsonObject{{QStringLiteral("result"), bool(oobPending)}})
                         .toJson(QJsonDocument::Compact);
    } else if (url == QLatin1String("time_sync")) {
        reply.statusCode = timeStatus;
        if (reply.statusCode != 200)
            reply.statusString = QStringLiteral("internal error");
    }
    // Any other resource gets a default-constructed reply.
    return reply;
}

QStringList DeviceAnswers::urls() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_urls;
}

void DeviceAnswers::clear()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_urls.clear();
}

void shot(QWidget *widget, const QString &name)
{
    const QString dir = qEnvironmentVariable("ORVALINDE_SHOT_DIR");
    // Nothing is saved when the variable is unset or empty, or when the widget is null.
    if (dir.isEmpty() || !widget)
        return;
    QDir().mkpath(dir);
    // The window with its visible child windows drawn where they are on the
    // screen.
    QPixmap picture = widget->grab();
    QPainter painter(&picture);
    const QPoint origin = widget->mapToGlobal(QPoint(0, 0));
    // grab() leaves out child windows. A window's pos() is on the screen, so subtracting the
    // widget's screen origin places each child window in the picture.
    for (QWidget *child : widget->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
        if (child->isWindow() && child->isVisible()) {
            painter.setOpacity(child->windowOpacity());
            painter.drawPixmap(child->pos() - origin, child->grab());
        }
    }
    painter.end();
    picture.save(dir + QLatin1Char('/') + name + QStringLiteral(".png"));
}

void ShellFixture::SetUp()
{
    // Called first so that the simulated backend is installed before the delegate exists.
    bus();
    ASSERT_TRUE(m_logDir.isValid());
    log_set_folder(QFile::encodeName(m_logDir.path()).constData());
    QOVAWorkspace::setSharedWorkspace(m_workspace);
    m_delegate = std::make_unique<AppDelegate>();
    // Termination only raises a flag that the tests read.
    m_delegate->setTerminateHandler([this] { m_terminated = true; });
    // A fixed place for the main window makes the expected screen geometries repeatable.
    m_delegate->mainWindow()->move(100, 80);
    m_delegate->mainWindow()->show();
}

void ShellFixture::launch()
{
    m_delegate->applicationDidFinishLaunching();
}

QString ShellFixture::logText()
{
    return testsupport::logText(m_logDir.path());
}

void ShellFixture::TearDown()
{
    bus()->unplugAll();
    // The device manager must have dropped every device before the delegate goes; spin then lets
    // late events run.
    waitUntil([] { return QOVAIOManager::usbManagerShared()->deviceMutableArray().isEmpty(); });
    spin(20);
    // The delegate is told it terminates before it is destroyed.
    m_delegate->applicationWillTerminate();
    m_delegate.reset();
    QOVAWorkspace::setSharedWorkspace(nullptr);
    log_set_folder(nullptr);
}

std::shared_ptr<sim::SimDevice> ShellFixture::plug(sim::Family family, const QString &serial, sim::Mode mode,
                                                   std::shared_ptr<DeviceAnswers> answers)
{
    const int before = listed();
    sim::SimDeviceConfig config;
    config.family = family;
    config.serial = serial;
    config.mode = mode;
    QString error;
    auto plugged = bus()->plug(config, &error);
    // EXPECT rather than ASSERT: a failed plug is reported with its error, and a null pointer is
    // returned.
    EXPECT_TRUE(plugged) << qPrintable(error);
    if (plugged && answers)
        plugged->setRequestHandler(answers);
    // Waits until the count rises above the value it had before plugging.
    EXPECT_TRUE(waitUntil([&] { return listed() > before; })) << qPrintable(serial);
    return plugged;
}

void ShellFixture::unplug(const QString &serial)
{
    const int before = listed();
    EXPECT_TRUE(bus()->unplug(serial));
    EXPECT_TRUE(waitUntil([&] { return listed() < before; })) << qPrintable(serial);
}

int ShellFixture::listed() const
{
    return int(m_delegate->deviceListController()->getCurrentDeviceCount());
}

} // namespace shelltest
