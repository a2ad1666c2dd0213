#pragma once
// The user's keys, handed to a screen reader before the application acts on
// them, one at a time and in the order they were pressed.
//
// A screen reader answers each key only after it has asked the application
// which window and control have the focus. Qt's bridge asks it about a key
// the moment the window system gives it one, and gives the key to the
// application anyway after 100 ms without an answer: the release of a key
// whose press opened a window was asked about while the application was still
// building that window, so the screen reader's questions waited behind that
// work and the answer came late. When one answer was late the bridge also
// gave the application every key still waiting for its own answer, and the
// answers that came afterwards were matched to later keys: a key the screen
// reader took for itself could make the application lose the next one.
//
// Here each key waits for the one before it to have been handled by the
// application, and the application to have nothing more to do for the
// moment (kMostRestWait at most), before the screen reader is asked about
// it; each answer is the answer to its own key; a key the screen reader
// takes is not given to the application; and a key the screen reader has
// not answered within kPatience of its press goes to the application
// unanswered, still in order (the screen reader still hears of it). Keys go to the window the
// window system gave them to, as the bridge's did; one whose window is gone
// is dropped.

#include <QObject>
#include <QPointer>

#include <chrono>
#include <deque>
#include <functional>
#include <memory>

class QEvent;
class QKeyEvent;
class QTimer;

class QOVAAtspiKeys : public QObject {
public:
    enum class Answer { Taken, NotTaken, None };
    // Asks the screen reader about a key; `answered` is called once, with
    // None when no answer came within `wait` (with a wait of zero the key is
    // only told).
    using Ask =
        std::function<void(const QKeyEvent &key, std::chrono::milliseconds wait, std::function<void(Answer)> answered)>;
    // Whether a screen reader listens now.
    using Listening = std::function<bool()>;

    static constexpr std::chrono::milliseconds kPatience{250};
    static constexpr std::chrono::milliseconds kMostRestWait{100};

    QOVAAtspiKeys(Ask ask, Listening listening, QObject *parent = nullptr);
    ~QOVAAtspiKeys() override;

    // The relay on the accessibility bus Qt's bridge connects to.
    static QOVAAtspiKeys *onAccessibilityBus(QObject *parent);

    // Takes a key the window system gives a window while a screen reader
    // listens, and holds it until it has been answered: true when taken.
    bool take(QObject *receiver, QEvent *event);

    // Whether the event is the user's own: as the window system gave it, or
    // a key this relay gave the application after its answer.
    static bool fromTheUser(const QEvent *event);

private:
    using Clock = std::chrono::steady_clock;
    struct Held {
        QPointer<QObject> window;
        std::unique_ptr<QKeyEvent> key;
        Clock::time_point deadline;
    };

    void askNext();
    void answered(quint64 turn, Answer answer);
    // Asks about the next key once the application has nothing else to do,
    // or at that key's deadline.
    void askWhenIdle();
    void stopWaitingForIdle();

    Ask m_ask;
    Listening m_listening;
    std::deque<Held> m_held;
    quint64 m_turn = 0;
    bool m_asking = false;
    bool m_lateTold = false;
    QTimer *m_restLimit = nullptr;
    unsigned m_idleSource = 0;
};
