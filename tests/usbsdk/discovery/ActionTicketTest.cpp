// The manager's requests belong to actions: the end of a request whose
// action was stopped, superseded or went with its owner before the device
// answered is logged and dropped; a request under no action is answered.

#include "DiscoverySupport.h"
#include "SimManagerFixture.h"

#include "QOVAIOManager.h"
#include "sim/SimBackend.h"
#include "sim/SimBus.h"
#include "sim/SimDevice.h"

#include <gtest/gtest.h>

#include <QJsonDocument>
#include <QJsonObject>
#include <QThread>

#include <memory>

using namespace support;

namespace {

class ActionTicketTest : public SimManagerFixture {};

// What one request's callbacks heard, and where.
struct Heard {
    int ends = 0;
    bool offMainThread = false;
    QOVACompletionBlock answer()
    {
        return [this](const QOVAReplyObject &) { end(); };
    }
    QOVAFailureBlock failure()
    {
        return [this](const QOVAFailure &) { end(); };
    }
    void end()
    {
        ++ends;
        offMainThread = offMainThread || QThread::currentThread() != QCoreApplication::instance()->thread();
    }
};

} // namespace

TEST_F(ActionTicketTest, EndsOfActionsOverAreDroppedAndLoggedOthersArrive)
{
    LogCapture log;
    const std::shared_ptr<sim::SimDevice> device = bus->plug(sim::Family::Orbrin, "AT1");
    ASSERT_TRUE(device);
    ASSERT_TRUE(waitUntil([&] { return manager->findDevice("AT1") != nullptr; }));
    // Every reply waits until the test lets them go: the actions change
    // while the device has not answered.
    sim::SimFaults held;
    held.replyDelayMs = 600000;
    device->setFaults(held);

    QOVAActionLine page;
    QOVAActionLine save;
    auto owner = std::make_unique<QOVAActionLine>();
    Heard stopped, superseded, ownerGone, current, unowned;

    // The same read three times (they share one request on the way), a
    // write's read, and a request of the action that superseded it.
    manager->getDeviceInformation(page.start(), "AT1", stopped.answer(), stopped.failure());
    manager->getOrbrinDeviceGeneralInformation(save.start(), "AT1", superseded.answer(), superseded.failure());
    manager->getDeviceInformation(owner->start(), "AT1", ownerGone.answer(), ownerGone.failure());
    manager->getUSBDeviceOob(save.start(), "AT1", current.answer(), current.failure());
    manager->getDeviceInformation(QOVAActionTicket::unowned("the test's own read"), "AT1", unowned.answer(),
                                  unowned.failure());
    page.stop();
    owner.reset();
    device->clearFaults();

    // The replies held so far go now (the device answers in order).
    ASSERT_TRUE(waitUntil([&] {
        device->releaseDelayedReplies();
        return current.ends == 1 && unowned.ends == 1;
    }));
    const QString dropped = QStringLiteral("came after it was cancelled or superseded; dropped");
    const QString info = QStringLiteral("The end of getDeviceInformation:withDeviceInformationBlock:withFailedBlock:");
    const QString general = QStringLiteral(
        "The end of getOrbrinDeviceGeneralInformation:withGeneralInformationBlock:withFailedBlock:");
    ASSERT_TRUE(waitUntil([&] {
        const QString text = log.text();
        return text.count(dropped) == 3;
    }));
    const QString text = log.text();
    EXPECT_EQ(text.count(info), 2) << qPrintable(text);
    EXPECT_EQ(text.count(general), 1) << qPrintable(text);
    for (const Heard *heard : {&stopped, &superseded, &ownerGone})
        EXPECT_EQ(heard->ends, 0);
    for (const Heard *heard : {&current, &unowned}) {
        EXPECT_EQ(heard->ends, 1);
        EXPECT_FALSE(heard->offMainThread);
    }
}

// A request under an action that is already over (stopped, or no action at
// all) never leaves: an error line says so, nothing reaches the device and no
// callback runs. A request under no action and one of a current action go.
TEST_F(ActionTicketTest, ARequestUnderAnActionAlreadyOverIsNotSent)
{
    LogCapture log;
    const std::shared_ptr<sim::SimDevice> device = bus->plug(sim::Family::Orbrin, "AT2");
    ASSERT_TRUE(device);
    ASSERT_TRUE(waitUntil([&] { return manager->findDevice("AT2") != nullptr; }));
    device->clearReceivedRequests();

    QOVAActionLine line;
    const QOVAActionTicket over = line.start();
    line.stop();
    Heard stopped, none, unowned, current;
    manager->getDeviceInformation(over, "AT2", stopped.answer(), stopped.failure());
    manager->getUSBDeviceOob(QOVAActionTicket::none(), "AT2", none.answer(), none.failure());
    manager->getOrbrinDeviceGeneralInformation(QOVAActionTicket::unowned("the test's own read"), "AT2",
                                               unowned.answer(), unowned.failure());
    manager->getUSBDeviceOsd(line.start(), "AT2", current.answer(), current.failure());
    // The device answers in order: once the last has its end, every request
    // that went has reached it.
    ASSERT_TRUE(waitUntil([&] { return unowned.ends == 1 && current.ends == 1; }));
    QStringList urls;
    for (const sim::SimReceivedRequest &request : device->receivedRequests())
        urls << QJsonDocument::fromJson(request.head).object().value(QStringLiteral("url")).toString();
    EXPECT_EQ(urls, (QStringList{QStringLiteral("general"), QStringLiteral("osd")}));
    QCoreApplication::processEvents();
    EXPECT_EQ(stopped.ends, 0);
    EXPECT_EQ(none.ends, 0);
    const QString text = log.text();
    int refusals = 0;
    for (const QString &logLine : text.split(QLatin1Char('\n'))) {
        if (!logLine.contains(QStringLiteral("under an action that is already over")))
            continue;
        ++refusals;
        EXPECT_TRUE(logLine.contains(QStringLiteral("[ERROR]"))) << qPrintable(logLine);
    }
    EXPECT_EQ(refusals, 2) << qPrintable(text);
}
