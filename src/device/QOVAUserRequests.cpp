#include "QOVAUserRequests.h"

#include "QOVAButton.h"
#include "QOVAPageFocus.h"
#include "log/log.h"

#include <QCoreApplication>
#include <QHash>
#include <QMetaObject>
#include <QMutex>
#include <QMutexLocker>
#include <QSet>
#include <QThread>
#include <QWidget>

#include <utility>

namespace {

QMutex &countsLock()
{
    static QMutex lock;
    return lock;
}

// How many requests of each (serial number, kind) are under way.
QHash<QPair<QString, QString>, int> &counts()
{
    static QHash<QPair<QString, QString>, int> table;
    return table;
}

// Holds a control while one of its device's requests of its kinds is under
// way (one hold per control and device, however many kinds ask through the
// control): disabled once as the request goes out and freed once as it
// ends (QOVAPageFocus::setHeld), the focus kept on it. The page's own rules
// keep setting the control's state meanwhile: what they last said is kept
// and given back when the requests end, never applied in between.
class BusyHold : public QObject {
public:
    static void hold(QWidget *control, const QString &serialNumber, const QString &kind)
    {
        for (QObject *child : control->children()) {
            auto *hold = dynamic_cast<BusyHold *>(child);
            if (hold && hold->m_serialNumber == serialNumber) {
                hold->m_kinds.insert(kind);
                hold->apply();
                return;
            }
        }
        new BusyHold(control, serialNumber, kind);
    }

private:
    BusyHold(QWidget *control, QString serialNumber, const QString &kind)
        : QObject(control), m_control(control), m_serialNumber(std::move(serialNumber)), m_kinds{kind}
    {
        control->installEventFilter(this);
        connect(QOVAUserRequests::shared(), &QOVAUserRequests::underWayChanged, this,
                [this](const QString &serial, const QString &kind) {
                    if (serial == m_serialNumber && m_kinds.contains(kind))
                        apply();
                });
        apply();
    }
    bool busy() const
    {
        for (const QString &kind : m_kinds) {
            if (QOVAUserRequests::isUnderWay(m_serialNumber, kind))
                return true;
        }
        return false;
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Qt's enabled state set directly, not through QOVAPageFocus: the
        // page's word, kept for the end of the hold; the hold stays.
        if (watched == m_control && event->type() == QEvent::EnabledChange && !m_applying) {
            const bool enabled = !m_control->testAttribute(Qt::WA_ForceDisabled);
            if (!QOVAPageFocus::isHeld(m_control)) {
                QOVAPageFocus::wantedNow(m_control, enabled);
            } else if (enabled) {
                QOVAPageFocus::wantedNow(m_control, true);
                m_applying = true;
                QOVAPageFocus::setHeld(m_control, false);
                QOVAPageFocus::setHeld(m_control, true);
                m_applying = false;
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    void apply()
    {
        const bool busy = this->busy();
        m_applying = true;
        QOVAPageFocus::setHeld(m_control, busy);
        m_applying = false;
        // A filled button looks the same enabled or not: while its request
        // is under way it is drawn faded.
        if (auto *button = qobject_cast<QOVAButton *>(m_control);
            button && button->qovaButtonType() == 0 && busy != m_faded) {
            m_faded = busy;
            button->setAlphaValue(busy ? 0.4 : 1.0);
        }
    }

private:
    QWidget *m_control;
    const QString m_serialNumber;
    QSet<QString> m_kinds;
    bool m_applying = false;
    bool m_faded = false;
};

} // namespace

void QOVAUserRequests::holdWhileUnderWay(QWidget *control, const QString &serialNumber, const QString &kind)
{
    if (control && !serialNumber.isEmpty())
        BusyHold::hold(control, serialNumber, kind);
}

QOVAUserRequests::QOVAUserRequests(QObject *parent) : QObject(parent)
{
}

QOVAUserRequests *QOVAUserRequests::shared()
{
    // Made on first use and kept for the process (reachable, never freed):
    // marks may end after the application object is gone.
    static QOVAUserRequests *registry = [] {
        auto *made = new QOVAUserRequests;
        if (QCoreApplication *app = QCoreApplication::instance(); app && made->thread() != app->thread())
            made->moveToThread(app->thread());
        return made;
    }();
    return registry;
}

QOVAUserRequests::Mark::Mark(QString serialNumber, QString kind)
    : m_serialNumber(std::move(serialNumber)), m_kind(std::move(kind))
{
}

QOVAUserRequests::Mark::~Mark()
{
    end();
}

void QOVAUserRequests::Mark::end()
{
    if (m_ended.exchange(true))
        return;
    QOVAUserRequests::ended(m_serialNumber, m_kind);
}

QOVAUserRequests::MarkRef QOVAUserRequests::begin(const QString &serialNumber, const QString &kind)
{
    bool first = false;
    {
        QMutexLocker locker(&countsLock());
        first = ++counts()[{serialNumber, kind}] == 1;
    }
    QOVA_LOG(INFO, UI, "%s: a request (%s) is under way", qUtf8Printable(serialNumber), qUtf8Printable(kind));
    if (first)
        shared()->tell(serialNumber, kind, true);
    return std::make_shared<Mark>(serialNumber, kind);
}

bool QOVAUserRequests::isUnderWay(const QString &serialNumber, const QString &kind)
{
    QMutexLocker locker(&countsLock());
    return counts().value({serialNumber, kind}) > 0;
}

void QOVAUserRequests::ended(const QString &serialNumber, const QString &kind)
{
    bool last = false;
    {
        QMutexLocker locker(&countsLock());
        auto it = counts().find({serialNumber, kind});
        if (it == counts().end())
            return;
        if (--it.value() <= 0) {
            counts().erase(it);
            last = true;
        }
    }
    QOVA_LOG(INFO, UI, "%s: a request (%s) ended", qUtf8Printable(serialNumber), qUtf8Printable(kind));
    if (last)
        shared()->tell(serialNumber, kind, false);
}

void QOVAUserRequests::tell(const QString &serialNumber, const QString &kind, bool underWay)
{
    if (QThread::currentThread() == thread()) {
        emit underWayChanged(serialNumber, kind, underWay);
        return;
    }
    if (QCoreApplication::closingDown())
        return;
    QMetaObject::invokeMethod(
        this, [this, serialNumber, kind, underWay] { emit underWayChanged(serialNumber, kind, underWay); },
        Qt::QueuedConnection);
}
