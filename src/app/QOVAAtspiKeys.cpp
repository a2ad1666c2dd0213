#include "QOVAAtspiKeys.h"

#include "QOVAAtspiStates.h"
#include "log/log.h"

#include <QAbstractEventDispatcher>
#include <QAccessible>
#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusPendingCallWatcher>
#include <QKeyEvent>
#include <QTimer>

#ifdef ORVALINDE_HAVE_GLIB
#include <glib.h>
#endif

#include <algorithm>
#include <utility>

namespace qovaatspi {

// A key as the accessibility registry's device event controller takes it:
// press or release, its key symbol, its key code, the modifier mask, a time
// in milliseconds, the text it types and whether it types any.
struct KeyStroke {
    uint type = 0;
    int symbol = 0;
    int code = 0;
    int modifiers = 0;
    int time = 0;
    QString text;
    bool typesText = false;
};

QDBusArgument &operator<<(QDBusArgument &argument, const KeyStroke &key)
{
    argument.beginStructure();
    argument << key.type << key.symbol << key.code << key.modifiers << key.time << key.text << key.typesText;
    argument.endStructure();
    return argument;
}

const QDBusArgument &operator>>(const QDBusArgument &argument, KeyStroke &key)
{
    argument.beginStructure();
    argument >> key.type >> key.symbol >> key.code >> key.modifiers >> key.time >> key.text >> key.typesText;
    argument.endStructure();
    return argument;
}

} // namespace qovaatspi

Q_DECLARE_METATYPE(qovaatspi::KeyStroke)

namespace {

// The window system's modifier bits the registry takes as they are (shift,
// lock, control and the five others), and the bit it gives Num Lock.
constexpr quint32 kWindowSystemModifiers = 0xff;
constexpr quint32 kNumLockWindowSystem = 1U << 4;
constexpr int kNumLock = 1 << 14;

qovaatspi::KeyStroke strokeOf(const QKeyEvent &key)
{
    qovaatspi::KeyStroke stroke;
    stroke.type = key.type() == QEvent::KeyPress ? 0 : 1;
    stroke.symbol = int(key.nativeVirtualKey());
    stroke.code = int(key.nativeScanCode());
    stroke.modifiers = int(key.nativeModifiers() & kWindowSystemModifiers);
    if (key.nativeModifiers() & kNumLockWindowSystem)
        stroke.modifiers |= kNumLock;
    stroke.time = int(key.timestamp());
    // Only text that prints: for any other key (Tab, Return, the arrows) the
    // screen reader names the key by its symbol.
    const QString text = key.text();
    const bool prints = !text.isEmpty() && std::all_of(text.cbegin(), text.cend(), [](QChar c) {
        return c.isPrint();
    });
    if (prints) {
        stroke.text = text;
        stroke.typesText = true;
    }
    return stroke;
}

// A key given to the application after its screen reader's answer.
class RelayedKey final : public QKeyEvent {
public:
    explicit RelayedKey(const QKeyEvent &key)
        : QKeyEvent(key.type(), key.key(), key.modifiers(), key.nativeScanCode(), key.nativeVirtualKey(),
            key.nativeModifiers(), key.text(), key.isAutoRepeat(), quint16(key.count()), key.device())
    {
        setTimestamp(key.timestamp());
    }
};

void askOnBus(const QKeyEvent &key, std::chrono::milliseconds wait, std::function<void(QOVAAtspiKeys::Answer)> answered)
{
    static const QMetaType registered = qDBusRegisterMetaType<qovaatspi::KeyStroke>();
    Q_UNUSED(registered);
    const QDBusConnection bus = QOVAAtspiStates::bridgeBus();
    QDBusMessage call = QDBusMessage::createMethodCall(QStringLiteral("org.a11y.atspi.Registry"),
        QStringLiteral("/org/a11y/atspi/registry/deviceeventcontroller"),
        QStringLiteral("org.a11y.atspi.DeviceEventController"), QStringLiteral("NotifyListenersSync"));
    call << QVariant::fromValue(strokeOf(key));
    if (wait <= std::chrono::milliseconds::zero() || !bus.isConnected()) {
        if (bus.isConnected())
            bus.send(call);
        answered(QOVAAtspiKeys::Answer::None);
        return;
    }
    // (Every call ends, answered or at its wait: the watcher goes then.)
    auto *watcher = new QDBusPendingCallWatcher(bus.asyncCall(call, int(wait.count())), QCoreApplication::instance());
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher, [watcher, answered = std::move(answered)] {
        watcher->deleteLater();
        const QDBusMessage reply = watcher->reply();
        if (watcher->isError() || reply.arguments().size() != 1) {
            answered(QOVAAtspiKeys::Answer::None);
            return;
        }
        answered(
            reply.arguments().constFirst().toBool() ? QOVAAtspiKeys::Answer::Taken : QOVAAtspiKeys::Answer::NotTaken);
    });
}

} // namespace

QOVAAtspiKeys::QOVAAtspiKeys(Ask ask, Listening listening, QObject *parent)
    : QObject(parent)
    , m_ask(std::move(ask))
    , m_listening(std::move(listening))
    , m_restLimit(new QTimer(this))
{
    m_restLimit->setSingleShot(true);
    connect(m_restLimit, &QTimer::timeout, this, [this] {
        stopWaitingForIdle();
        askNext();
    });
}

QOVAAtspiKeys::~QOVAAtspiKeys()
{
    stopWaitingForIdle();
}

QOVAAtspiKeys *QOVAAtspiKeys::onAccessibilityBus(QObject *parent)
{
    return new QOVAAtspiKeys(
        askOnBus, [] { return QAccessible::isActive() && QOVAAtspiStates::bridgeBus().isConnected(); }, parent);
}

bool QOVAAtspiKeys::take(QObject *receiver, QEvent *event)
{
    if ((event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease) || !event->spontaneous() || !receiver
        || !receiver->isWindowType())
        return false;
    // Keys go on behind the ones still held, whether or not a screen reader
    // still listens.
    if (m_held.empty() && !m_listening())
        return false;
    const auto &key = static_cast<const QKeyEvent &>(*event);
    m_held.push_back({receiver, std::make_unique<RelayedKey>(key), Clock::now() + kPatience});
    askWhenIdle();
    return true;
}

bool QOVAAtspiKeys::fromTheUser(const QEvent *event)
{
    return event->spontaneous() || dynamic_cast<const RelayedKey *>(event) != nullptr;
}

void QOVAAtspiKeys::askNext()
{
    if (m_asking || m_held.empty())
        return;
    m_asking = true;
    const quint64 turn = ++m_turn;
    const Held &head = m_held.front();
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(head.deadline - Clock::now());
    m_ask(*head.key, std::max(left, std::chrono::milliseconds::zero()),
        [self = QPointer<QOVAAtspiKeys>(this), turn](Answer answer) {
            if (self)
                self->answered(turn, answer);
        });
}

void QOVAAtspiKeys::answered(quint64 turn, Answer answer)
{
    if (turn != m_turn || !m_asking || m_held.empty())
        return;
    m_asking = false;
    Held head = std::move(m_held.front());
    m_held.pop_front();
    if (answer == Answer::None) {
        if (!m_lateTold)
            QOVA_LOG(INFO, UI, "The screen reader did not answer a key within %lld ms: it goes to the application "
                               "unanswered",
                static_cast<long long>(kPatience.count()));
        m_lateTold = true;
    } else {
        m_lateTold = false;
    }
    if (answer != Answer::Taken && head.window)
        QCoreApplication::postEvent(head.window, head.key.release());
    askWhenIdle();
}

// A key is asked about once the application has handled the one before it
// and what that set going (a window it opened drawn, say): the screen
// reader's questions about the key then find the application free to
// answer. Should the application not rest (it may be answering the screen
// reader's questions about the key before), it is asked all the same after
// kMostRestWait, within what is left of its patience.
void QOVAAtspiKeys::askWhenIdle()
{
    if (m_asking || m_held.empty() || m_restLimit->isActive())
        return;
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(m_held.front().deadline - Clock::now());
    m_restLimit->start(std::clamp(left, std::chrono::milliseconds::zero(), kMostRestWait));
#ifdef ORVALINDE_HAVE_GLIB
    // The main loop runs idle work only once nothing else is ready: no
    // event queued, no timer due, nothing from the window system.
    if (QAbstractEventDispatcher::instance(thread())->inherits("QEventDispatcherGlib")) {
        m_idleSource = g_idle_add_full(
            G_PRIORITY_DEFAULT_IDLE,
            [](gpointer keys) -> gboolean {
                auto *self = static_cast<QOVAAtspiKeys *>(keys);
                self->m_idleSource = 0;
                self->stopWaitingForIdle();
                self->askNext();
                return G_SOURCE_REMOVE;
            },
            this, nullptr);
        return;
    }
#endif
    // Without it: once the events queued by now are handled.
    QTimer::singleShot(0, this, [this, turn = m_turn] {
        if (m_restLimit->isActive() && turn == m_turn) {
            stopWaitingForIdle();
            askNext();
        }
    });
}

void QOVAAtspiKeys::stopWaitingForIdle()
{
    m_restLimit->stop();
#ifdef ORVALINDE_HAVE_GLIB
    if (m_idleSource)
        g_source_remove(m_idleSource);
#endif
    m_idleSource = 0;
}
