// Two callers asking a device for the same thing at once (a page and the
// device list, say) share one request and both hear the answer.

#include "CatalogueSupport.h"

#include "QOVAPayloadModels.h"
#include "QOVAError.h"
#include "QOVAReplyBounds.h"
#include "QOVARequestWatch.h"
#include "platform/TimeScale.h"

#include <gtest/gtest.h>

using namespace cataloguetest;

namespace {

int sentWithUrl(const sim::SimDevice &device, const QString &url)
{
    int n = 0;
    for (const sim::SimReceivedRequest &r : device.receivedRequests()) {
        if (r.head.contains(("\"url\":\"" + url + "\"").toUtf8()))
            ++n;
    }
    return n;
}

// Answers as the device does, but keeps the reply to a request of one url
// until the test lets it go.
class HeldBack : public sim::SimRequestHandler {
public:
    explicit HeldBack(QString heldUrl) : url(std::move(heldUrl)) {}
    sim::SimReply handleRequest(sim::SimDeviceHost &host, const QJsonObject &head,
                                const QByteArray &body, int dataType) override
    {
        if (head.value("url").toString() != url)
            return inner->handleRequest(host, head, body, dataType);
        std::lock_guard<std::mutex> lock(mutex);
        logHead = head;
        sim::SimReply silent;
        silent.silent = true;
        return silent;
    }
    QJsonObject heldHead()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return logHead;
    }
    const QString url;
    std::shared_ptr<sim::SimRequestHandler> inner;
    std::mutex mutex;
    QJsonObject logHead;
};

} // namespace

TEST(ConcurrentGet, CallersOfOneRequestInFlightShareItsReplyOrFailure)
{
    SimulatedFamilyDevice vasko(sim::Family::Vasko);
    ASSERT_TRUE(vasko.ready());
    sim::SimFaults slow;
    slow.replyDelayMs = 30;
    vasko.device->setFaults(slow);
    // Both callers ask before the first reply is handed on, however soon it
    // comes: replies reach their callers through this thread's event loop,
    // which does not run between the calls.

    Outcome list, page, info1, info2;
    vasko.object->getUSBDeviceOob(list.completionBlock(), list.failureBlock());
    vasko.object->getUSBDeviceOob(page.completionBlock(), page.failureBlock());
    vasko.object->getUSBDeviceDeviceInformationWithBlock(info1.completionBlock(), info1.failureBlock());
    vasko.object->getUSBDeviceDeviceInformationWithBlock(info2.completionBlock(), info2.failureBlock());
    ASSERT_TRUE(waitUntil([&] { return list.calls && page.calls && info1.calls && info2.calls; }));
    // Each reply's end has run with whatever it posted: no caller hears it twice.
    ASSERT_TRUE(runPostedEvents());
    for (const Outcome *o : {&list, &page, &info1, &info2}) {
        EXPECT_EQ(o->calls, 1);
        EXPECT_FALSE(o->failure) << qPrintable(o->failure.value_or(QString()));
        EXPECT_TRUE(o->model());
    }
    EXPECT_TRUE(qova_model_cast<OOBModel>(page.model()));
    EXPECT_TRUE(qova_model_cast<DeviceInfoModel>(info2.model()));
    EXPECT_EQ(sentWithUrl(*vasko.device, "if_need_oob"), 1);
    EXPECT_EQ(sentWithUrl(*vasko.device, "device_info"), 1);

    // Once answered, the next ask is a request of its own; a refusal reaches
    // every caller waiting on it.
    sim::SimFaults refused = slow;
    refused.statusCode = 500;
    vasko.device->setFaults(refused);
    Outcome again1, again2;
    vasko.object->getUSBDeviceOob(again1.completionBlock(), again1.failureBlock());
    vasko.object->getUSBDeviceOob(again2.completionBlock(), again2.failureBlock());
    ASSERT_TRUE(waitUntil([&] { return again1.calls && again2.calls; }));
    EXPECT_TRUE(again1.failure);
    EXPECT_TRUE(again2.failure);
    EXPECT_EQ(sentWithUrl(*vasko.device, "if_need_oob"), 2);
}

// A caller that joins a GET in flight is still waiting until it hears the
// reply: the work that asked (the device list opening a device while the
// firmware page asks the same) is not told its requests have all ended
// before its own callback has run.
TEST(ConcurrentGet, AJoinedCallerHoldsItsWatchUntilItHearsTheReply)
{
    SimulatedFamilyDevice vasko(sim::Family::Vasko);
    ASSERT_TRUE(vasko.ready());
    sim::SimFaults slow;
    slow.replyDelayMs = 30;
    vasko.device->setFaults(slow);

    Outcome first, joined;
    vasko.object->getUSBDeviceOob(first.completionBlock(), first.failureBlock());
    bool heard = false;
    bool heardBeforeTheEnd = false;
    bool ended = false;
    {
        auto watch = QOVARequestWatch::makeToken([&] {
            heardBeforeTheEnd = heard;
            ended = true;
        });
        const QOVARequestWatch::Scope scope(watch);
        vasko.object->getUSBDeviceOob(
            [&, done = joined.completionBlock()](const QOVAReplyObject &reply) {
                heard = true;
                done(reply);
            },
            joined.failureBlock());
    }
    EXPECT_FALSE(ended) << "the joined caller was told its request ended before its reply";
    ASSERT_TRUE(waitUntil([&] { return ended; }));
    EXPECT_TRUE(heardBeforeTheEnd);
    EXPECT_EQ(joined.calls, 1);
    EXPECT_FALSE(joined.failure);
    EXPECT_EQ(sentWithUrl(*vasko.device, "if_need_oob"), 1);
}

// While a log fetch waits, a GET is held back, not sent: a second caller does
// not join it (it might never be sent) but files its own, and both are sent,
// and answered, once the fetch has its reply.
TEST(ConcurrentGet, AGetHeldBackByALogFetchIsNotJoinedAndIsSentWhenTheFetchEnds)
{
    const double savedScale = platform::timeScale();
    platform::setTimeScale(1.0);   // no bound runs out while the test holds the log
    SimulatedFamilyDevice vasko(sim::Family::Vasko);
    ASSERT_TRUE(vasko.ready());
    auto held = std::make_shared<HeldBack>("system_log");
    held->inner = vasko.handler;
    vasko.device->setRequestHandler(held);

    Outcome log, first, second;
    vasko.object->getUSBDeviceLog(log.completionBlock(), log.failureBlock());
    ASSERT_TRUE(waitUntil([&] {
        std::lock_guard<std::mutex> lock(held->mutex);
        return !held->logHead.isEmpty();
    }));
    vasko.object->getUSBDeviceOob(first.completionBlock(), first.failureBlock());
    vasko.object->getUSBDeviceOob(second.completionBlock(), second.failureBlock());
    // A request goes out from the call that asks it, and an end is posted
    // from there at the soonest: once what the calls posted has run, neither
    // was sent nor ended.
    ASSERT_TRUE(runPostedEvents());
    EXPECT_EQ(sentWithUrl(*vasko.device, "if_need_oob"), 0);
    EXPECT_EQ(first.calls + second.calls, 0);

    QJsonObject logHead;
    {
        std::lock_guard<std::mutex> lock(held->mutex);
        logHead = held->logHead;
    }
    vasko.device->replyLater(logHead, 0, [] {
        sim::SimReply reply;
        reply.body = QByteArray("the log");
        return std::optional<sim::SimReply>(reply);
    });
    ASSERT_TRUE(waitUntil([&] { return log.calls && first.calls && second.calls; }));
    ASSERT_TRUE(runPostedEvents());
    EXPECT_EQ(log.bytes(), QByteArray("the log"));
    for (const Outcome *o : {&first, &second}) {
        EXPECT_EQ(o->calls, 1);
        EXPECT_FALSE(o->failure) << qPrintable(o->failure.value_or(QString()));
        EXPECT_TRUE(qova_model_cast<OOBModel>(o->model()));
    }
    EXPECT_EQ(sentWithUrl(*vasko.device, "if_need_oob"), 2);
    platform::setTimeScale(savedScale);
}

// A caller that joins a read on its way keeps its own time: when the read it
// joined gives up, it still waits, and the device's answer, coming after
// that time-out, reaches it (a page shown again while its earlier showing's
// read was out used to be told "could not be read" at the earlier one's
// time-out, and the answer was dropped).
TEST(ConcurrentGet, AJoinedCallerKeepsItsOwnTimeAndHearsAnAnswerAfterTheFirstGaveUp)
{
    const double savedScale = platform::timeScale();
    const std::optional<double> savedWait = QOVAReplyBounds::ordinaryOverride();
    platform::setTimeScale(1.0);
    SimulatedFamilyDevice vasko(sim::Family::Vasko);
    ASSERT_TRUE(vasko.ready());
    auto held = std::make_shared<HeldBack>("if_need_oob");
    held->inner = vasko.handler;
    vasko.device->setRequestHandler(held);

    Outcome first, again;
    QOVAReplyBounds::setOrdinaryOverride(0.2);
    vasko.object->getUSBDeviceOob(first.completionBlock(), first.failureBlock());
    ASSERT_TRUE(waitUntil([&] { return !held->heldHead().isEmpty(); }));
    QOVAReplyBounds::setOrdinaryOverride(60);
    vasko.object->getUSBDeviceOob(again.completionBlock(), again.failureBlock());
    ASSERT_TRUE(waitUntil([&] { return first.calls > 0; }));
    EXPECT_EQ(first.failure, QOVAError::errorResponseOvertime().localizedDescription());
    EXPECT_EQ(again.calls, 0) << "told the first one's time-out";

    vasko.device->replyLater(held->heldHead(), 0, [] {
        sim::SimReply reply;
        reply.body = QByteArray("{\"result\":false}");
        return std::optional<sim::SimReply>(reply);
    });
    ASSERT_TRUE(waitUntil([&] { return again.calls > 0; }));
    EXPECT_FALSE(again.failure) << qPrintable(again.failure.value_or(QString()));
    EXPECT_TRUE(qova_model_cast<OOBModel>(again.model()));
    EXPECT_EQ(first.calls, 1);
    EXPECT_EQ(sentWithUrl(*vasko.device, "if_need_oob"), 1);
    QOVAReplyBounds::setOrdinaryOverride(savedWait.value_or(0));
    platform::setTimeScale(savedScale);
}
