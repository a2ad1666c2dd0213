#pragma once
// The bound of one exchange with the update server: once started, it fires
// (once) when platform::networkBoundMs of its real length has passed since
// the start. At the real time scale that is the real length. Under a scaled
// time the bound depends on the network floor, and a bound under way follows
// a change of the floor (platform::setNetworkFloorMs): it fires at its start
// plus the new bound, at once if that has passed.

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

class QOVANetworkBound : public QObject {
    Q_OBJECT
public:
    explicit QOVANetworkBound(int realMs, QObject *parent = nullptr);
    ~QOVANetworkBound() override;

    // Counts from now (again, when it runs).
    void start();
    void stop();
    bool isActive() const { return m_timer.isActive(); }
    // The bound as it stands now, in milliseconds.
    int boundMs() const;

signals:
    void timeout();

private:
    // (Re)starts the timer for the end: the start plus the bound as it
    // stands now.
    void arm();
    static void floorChanged();

    const int m_realMs;
    QElapsedTimer m_since;
    QTimer m_timer{this};
};
