#pragma once
// The user's requests under way, per device and kind: the registry behind
// QOVADeviceRequests, which is what pages use (a kind here is the name of a
// row of QOVAUserRequestTable, made there and nowhere else).
//
// A request marks itself when it goes out and keeps the mark in its
// callbacks. The mark ends when end() is called or when the last copy of it
// is destroyed (the device left, and its requests' callbacks with it),
// whichever comes first; ending it twice is harmless. Marks may end on any
// thread; the change is told on the main thread (underWayChanged).

#include <QObject>
#include <QString>

class QWidget;

#include <atomic>
#include <memory>

class QOVAUserRequests : public QObject {
    Q_OBJECT
public:
    class Mark {
    public:
        Mark(QString serialNumber, QString kind);
        ~Mark();
        Mark(const Mark &) = delete;
        Mark &operator=(const Mark &) = delete;
        // The request is over (answered, failed or cancelled).
        void end();
        bool isEnded() const { return m_ended.load(); }
        QString serialNumber() const { return m_serialNumber; }
        QString kind() const { return m_kind; }

    private:
        const QString m_serialNumber;
        const QString m_kind;
        std::atomic<bool> m_ended{false};
    };
    using MarkRef = std::shared_ptr<Mark>;

    // The one registry of the application, living on the main thread.
    static QOVAUserRequests *shared();

    // A request of that kind for the device of that serial number goes out.
    static MarkRef begin(const QString &serialNumber, const QString &kind);
    // Whether a request of that kind for that device is under way.
    static bool isUnderWay(const QString &serialNumber, const QString &kind);

    // The control (the button that asks) takes no press while a request of
    // that kind is under way for that device: it is held, whatever its
    // page's own rules say meanwhile, and is what they say once the request
    // ends. For as long as the control lives.
    static void holdWhileUnderWay(QWidget *control, const QString &serialNumber, const QString &kind);

signals:
    // A kind of request of a device began (underWay) or its last one ended.
    void underWayChanged(const QString &serialNumber, const QString &kind, bool underWay);

private:
    explicit QOVAUserRequests(QObject *parent = nullptr);
    static void ended(const QString &serialNumber, const QString &kind);
    void tell(const QString &serialNumber, const QString &kind, bool underWay);
};
