/*
 * Shows live input levels of the device's microphone on two meters, left and right. A Session
 * shared by the page and a dedicated thread holds the capture layer, the setup outcome and the
 * opened input. The input is found, opened, started, stopped and released by tasks posted to that
 * thread, while a page timer reads its peak levels under the session lock. Metering runs from
 * handleDisplayViewEvent until cancelDisplayViewEvent, a hide that is not spontaneous, or
 * destruction.
 */
#include "QOVAAudioMetersView.h"

#include "QOVAAudioCapture.h"
#include "QOVAAudioIndicatorView.h"
#include "QOVASettingsStyle.h"
#include "platform/ThreadHop.h"

#include "QOVAFont.h"
#include "QOVALabel.h"
#include "log/log.h"
#include "platform/TimeScale.h"

#include <QHideEvent>
#include <QSysInfo>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <mutex>

using namespace settingsstyle;

// What the page and its session thread share. The input is made, started,
// stopped and released on the session thread; the page reads its levels.
struct QOVAAudioMetersView::Session {
    std::shared_ptr<QOVAAudioCapture> capture;
    QString serialNumber;
    // Atomic because the session thread writes it while the page reads it through setupResult().
    std::atomic<qint64> setupResult{Usable};
    // Session thread only.
    bool hasDevice = false;
    // Owns the input; made, started, stopped and reset only by tasks on the session thread.
    std::unique_ptr<QOVAAudioInput> ownedInput;
    // The input as the page reads it.
    std::mutex lock;
    // A borrowed view of ownedInput, set and cleared under the lock, so the timer never reads an
    // input being torn down.
    QOVAAudioInput *input = nullptr;
};

QOVAAudioMetersView::QOVAAudioMetersView(const QString &serialNumber, QWidget *parent)
    : QOVADisplayBaseView(parent)
    , m_serialNumber(serialNumber)
{
    detailViewName()->setStringValue(qtTrId("STRING_AUDIO_METERS"));
    setupAudioMetersView();
    initSession();
}

QOVAAudioMetersView::~QOVAAudioMetersView()
{
    if (isMetering())
        cancelDisplayViewEvent();
    // The input goes on the thread it lives on, then the thread ends.
    std::shared_ptr<Session> session = m_session;
    // The borrowed pointer is cleared before the input is destroyed, so a reader holding the lock
    // sees either a live input or none.
    const auto release = [session] {
        {
            std::lock_guard<std::mutex> guard(session->lock);
            session->input = nullptr;
        }
        session->ownedInput.reset();
    };
    const bool released = platform::runOn(m_sessionContext, release);
    m_sessionQueue->quit();
    // Waiting for the thread to end means nothing runs on it when the context and thread objects
    // are deleted below.
    m_sessionQueue->wait();
    // Dropped only were the context gone: then it goes here, with nothing
    // left running on its thread.
    if (!released)
        release();
    delete m_sessionContext;
    delete m_sessionQueue;
}

void QOVAAudioMetersView::setupAudioMetersView()
{
    m_tipLabel = rowLabel(this, qtTrId("STRING_AUDIO_METERS_TIP"), QStringLiteral("000000"), 13, QOVAFontRegular);
    fitLabel(m_tipLabel, 500);
    m_tipLabel->move(36, underSplitLine(this, 24));

    const QStringList scale{QStringLiteral("-20"), QStringLiteral("-10"), QStringLiteral("0"), QStringLiteral("10"),
                            QStringLiteral("20")};
    const int leftTop = m_tipLabel->geometry().bottom() + 1 + 16;
    m_left = new QOVAAudioIndicatorView(QRect(36, leftTop, 330, 36), scale, this);
    m_left->indicatorLabel()->setStringValue(QStringLiteral("%1").arg(qtTrId("STRING_LEFT")));
    m_right = new QOVAAudioIndicatorView(QRect(36, leftTop + 36, 330, 36), scale, this);
    m_right->indicatorLabel()->setStringValue(QStringLiteral("%1").arg(qtTrId("STRING_RIGHT")));
}

void QOVAAudioMetersView::initSession()
{
    // The page keeps one reference and each posted task takes its own, so the session outlives the
    // page while a task is still pending.
    m_session = std::make_shared<Session>();
    m_session->capture = QOVAAudioCapture::shared();
    m_session->serialNumber = m_serialNumber;

    m_sessionQueue = new QThread;
    m_sessionQueue->setObjectName(QStringLiteral("audio session queue"));
    m_sessionContext = new QObject;
    // Tasks posted to this context run on the session thread, not the page's.
    m_sessionContext->moveToThread(m_sessionQueue);
    m_sessionQueue->start();

    QOVA_LOG(INFO, UI, "Current Opterating System is %s", qUtf8Printable(QSysInfo::prettyProductName()));
    // No per-program consent here: the capture layer answers at once.
    if (m_session->capture->authorizationStatus() != QOVAAudioCapture::Authorization::Authorized)
        m_session->setupResult = NotAuthorized;

    std::shared_ptr<Session> session = m_session;
    // Device lookup and opening run off the page thread; until they finish, input stays null and
    // the meters do not move.
    onSessionQueue([session] { configureSession(session); });
}

void QOVAAudioMetersView::onSessionQueue(std::function<void()> task)
{
    platform::postTo(m_sessionContext, std::move(task));
}

void QOVAAudioMetersView::configureSession(const std::shared_ptr<Session> &session)
{
    // A refused authorization, set before this task was posted, skips the device search
    // altogether.
    if (session->setupResult != Usable)
        return;
    const QList<QOVAAudioCaptureDevice> devices = session->capture->audioDevices();
    QOVA_LOG(INFO, UI, "Discovered Audio device Number = %d.", int(devices.size()));
    for (int i = 0; i < devices.size(); ++i) {
        QOVA_LOG(INFO, UI, "Audio Device [%d] uniqueID is %s, localizedName is %s", i + 1,
                 qUtf8Printable(devices[i].uniqueID), qUtf8Printable(devices[i].localizedName));
    }
    // The microphone is chosen by the device's serial number; no match leaves setupResult at
    // ConfigurationFailed and no input.
    const std::optional<int> match = QOVAAudioCapture::findMicrophone(devices, session->serialNumber);
    if (!match) {
        QOVA_LOG(ERROR, UI, "Can not find audio device!");
        session->setupResult = ConfigurationFailed;
        return;
    }
    // Set even when opening then fails; the start and stop tasks also check ownedInput, so a
    // failed open only means nothing is started.
    session->hasDevice = true;
    QString error;
    std::unique_ptr<QOVAAudioInput> input = session->capture->openInput(devices[*match], &error);
    if (!input) {
        QOVA_LOG(ERROR, UI, "The audio device cannot be opened, because %s", qUtf8Printable(error));
        session->setupResult = ConfigurationFailed;
        return;
    }
    // Published under the lock, so the timer sees either nothing or the fully opened input.
    std::lock_guard<std::mutex> guard(session->lock);
    session->input = input.get();
    session->ownedInput = std::move(input);
}

qint64 QOVAAudioMetersView::setupResult() const
{
    return m_session->setupResult;
}

bool QOVAAudioMetersView::isMetering() const
{
    return m_audioLevelTimer && m_audioLevelTimer->isActive();
}

void QOVAAudioMetersView::handleDisplayViewEvent()
{
    QOVADisplayBaseView::handleDisplayViewEvent();
    QOVA_LOG(INFO, UI, "Start Audio Meters Notification.");
    std::shared_ptr<Session> session = m_session;
    onSessionQueue([session] {
        if (session->hasDevice && session->ownedInput)
            session->ownedInput->start();
    });
    // A repeated start replaces the previous timer instead of adding a second one; deleting null
    // does nothing.
    delete m_audioLevelTimer;
    m_audioLevelTimer = new QTimer(this);
    // Levels are polled about every 100 ms, the figure passed through the platform time scale.
    m_audioLevelTimer->setInterval(platform::scaledMs(100));
    connect(m_audioLevelTimer, &QTimer::timeout, this, &QOVAAudioMetersView::updateAudioLevels);
    m_audioLevelTimer->start();
}

void QOVAAudioMetersView::cancelDisplayViewEvent()
{
    QOVADisplayBaseView::cancelDisplayViewEvent();
    QOVA_LOG(INFO, UI, "Stop Audio Meters Notification.");
    // Guarded because a cancel can come before any start, when no timer exists yet.
    if (m_audioLevelTimer)
        m_audioLevelTimer->stop();
    std::shared_ptr<Session> session = m_session;
    onSessionQueue([session] {
        if (session->hasDevice && session->ownedInput)
            session->ownedInput->stop();
    });
}

void QOVAAudioMetersView::hideEvent(QHideEvent *event)
{
    QOVADisplayBaseView::hideEvent(event);
    // Off screen (the device page went away or another page came) the
    // microphone is let go; a minimised window keeps its meters.
    if (!event->spontaneous() && isMetering())
        cancelDisplayViewEvent();
}

void QOVAAudioMetersView::updateAudioLevels()
{
    // Levels are copied out under the lock and applied after it is released, so the meters repaint
    // without holding it.
    QVector<float> levels;
    {
        std::lock_guard<std::mutex> guard(m_session->lock);
        if (!m_session->input)
            return;
        levels = m_session->input->peakHoldLevels();
    }
    // Channel 0 feeds the left meter and channel 1 the right; a mono input leaves the right meter
    // where it was, and no levels move neither.
    if (levels.size() > 0)
        m_left->updateIndicator(double(levels[0]));
    if (levels.size() > 1)
        m_right->updateIndicator(double(levels[1]));
}
