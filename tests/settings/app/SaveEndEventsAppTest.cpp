// A Save and its end cost a screen reader few events: the focus stays on
// the Save the user pressed (nothing moves it by itself), each control the
// request holds changes its state once as it is held and once as it is
// freed, however often the page draws its record again meanwhile, and the
// end is shown. A screen reader that meets a flood of events drops some
// (Orca prunes its queue), and the end is what it dropped.

#include "SettingsAppTestSupport.h"

#include "QOVAButton.h"
#include "QOVATextField.h"
#include "device/QOVADeviceRequests.h"
#include "settings/QOVAOrbrinGeneralView.h"

#include <QAccessible>
#include <QMap>

#include <algorithm>

using namespace settingsapptest;

namespace {

// What the platform's accessibility bridge tells a screen reader, from the
// widgets' own events (the bridge sends its focus, state-change and
// showing events on these; the offscreen platform has no bridge): a focus
// that arrives, a control whose enabled state changes, a widget shown or
// hidden.
class EventRecorder : public QObject {
public:
    EventRecorder() { QCoreApplication::instance()->installEventFilter(this); }
    ~EventRecorder() override { QCoreApplication::instance()->removeEventFilter(this); }

    int size() const { return int(m_events.size()); }
    // How often the widget's own enabled state changed.
    int enabledChanges(const QWidget *widget) const
    {
        return int(std::count_if(m_events.cbegin(), m_events.cend(), [widget](const Event &e) {
            return e.type == QEvent::EnabledChange && e.widget == widget;
        }));
    }
    int count(QEvent::Type type) const
    {
        return int(std::count_if(m_events.cbegin(), m_events.cend(), [type](const Event &e) { return e.type == type; }));
    }
    QString describe() const
    {
        QMap<QString, int> byKind;
        for (const Event &e : m_events)
            ++byKind[QStringLiteral("%1 on %2").arg(e.type == QEvent::FocusIn ? "focus" : e.type == QEvent::EnabledChange ? "enabled" : e.type == QEvent::Show ? "show" : "hide", e.name)];
        QStringList lines;
        for (auto it = byKind.cbegin(); it != byKind.cend(); ++it)
            lines << QStringLiteral("%1 x %2").arg(it.value()).arg(it.key());
        return lines.join(QStringLiteral("; "));
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        const QEvent::Type type = event->type();
        if (!watched->isWidgetType()
            || (type != QEvent::FocusIn && type != QEvent::EnabledChange && type != QEvent::Show && type != QEvent::Hide))
            return false;
        auto *widget = static_cast<QWidget *>(watched);
        // A state change is told of the widget whose own state changed (its
        // children follow it unheard), and only of one in the tree.
        if (type == QEvent::EnabledChange && widget->parentWidget() && !widget->parentWidget()->isEnabled())
            return false;
        if ((type == QEvent::Show || type == QEvent::Hide) && widget->isWindow() == false
            && widget->parentWidget() && !widget->parentWidget()->isVisible())
            return false;
        m_events.append({type, widget, QString::fromLatin1(widget->metaObject()->className()) + QLatin1Char(' ')
                                           + widget->accessibleName()});
        return false;
    }

private:
    struct Event {
        QEvent::Type type;
        QPointer<QWidget> widget;
        QString name;
    };
    QList<Event> m_events;
};

class SaveEndEvents : public SettingsAppFixture {
protected:
    // The request ends by what its device does, never by its bound.
    HeldExchangeClock clock;
};

} // namespace

// Two bars; the first one's General Settings: renamed, Tab to Save, Space.
// The device takes the write and answers unreadably: the end says the
// change may have been made, and the page reads the device again.
TEST_F(SaveEndEvents, AnUnreadableSaveKeepsTheFocusOnSaveAndChangesEachControlOnce)
{
    SimHandle other = plugDevice(sim::Family::Orbrin, "ORFLB", "1.3.0.5", QStringLiteral("Beta"));
    SimHandle bar = plugDevice(sim::Family::Orbrin, "ORFLA", "1.3.0.5", QStringLiteral("Alpha"));
    ASSERT_TRUE(other && bar);
    ASSERT_TRUE(openDevicePage(QStringLiteral("ORFLA")));
    // (The firmware page's question to the bar would otherwise wait beside
    // the answer that cannot be read.)
    ASSERT_TRUE(firmwarePageHeard(QStringLiteral("ORFLA")));
    openAdminEntry("STRING_GENERAL_SETTINGS");
    auto *view = waitForPage<QOVAOrbrinGeneralView>("orbrinGeneralView");
    ASSERT_TRUE(view);
    ASSERT_TRUE(waitUntil([&] { return view->isReadFromDevice(); }));
    mainWindow()->activateWindow();
    ASSERT_TRUE(waitUntil([&] { return QApplication::activeWindow() == mainWindow(); }));
    QOVATextField *field = view->deviceNameEditor();
    field->setFocus(Qt::TabFocusReason);
    field->selectAll();
    QTest::keyClicks(field, QStringLiteral("Atrium"));
    QOVAButton *save = view->saveButton();
    ASSERT_TRUE(waitUntil([&] { return save->isEnabled(); }));
    save->setFocus(Qt::TabFocusReason);
    ASSERT_EQ(QApplication::focusWidget(), save);
    ASSERT_TRUE(fault(QStringLiteral("ORFLA"), {"writes-only"}));
    ASSERT_TRUE(fault(QStringLiteral("ORFLA"), {"read-fail", "0"}));

    QStringList moves;
    const QMetaObject::Connection watch =
        QObject::connect(qApp, &QApplication::focusChanged, qApp, [&](QWidget *, QWidget *now) {
            moves << (now ? QString::fromLatin1(now->metaObject()->className()) + QLatin1Char(' ')
                                + QAccessible::queryAccessibleInterface(now)->text(QAccessible::Name)
                          : QStringLiteral("nothing"));
        });
    EventRecorder recorder;
    toasts.clear();
    QTest::keyClick(save, Qt::Key_Space);
    const QString told = qtTrId("NOTIFICATION_TIP_ANSWER_UNREAD");
    EXPECT_TRUE(waitUntil([&] { return toasts.has(false, told); })) << "told: " << qPrintable(toasts.describe());
    // The end, and the read it starts: the page shows what the device holds.
    EXPECT_TRUE(waitUntil([&] {
        return !QOVADeviceRequests::isUnderWay(QStringLiteral("ORFLA"), QOVAUserRequest::GeneralSave)
               && view->isReadFromDevice() && field->stringValue() == QLatin1String("Atrium");
    }));
    EXPECT_TRUE(runPostedEvents());
    QObject::disconnect(watch);

    // Nothing moved the focus: it is on Save, which the user pressed.
    EXPECT_TRUE(moves.isEmpty()) << "the focus went to " << qPrintable(moves.join(QStringLiteral(", ")));
    EXPECT_EQ(QApplication::focusWidget(), save);
    EXPECT_EQ(recorder.count(QEvent::FocusIn), 0) << qPrintable(recorder.describe());
    // Save: held as it went, and left so (nothing more to save); each of
    // the page's fields: held, then freed, once each.
    EXPECT_EQ(recorder.enabledChanges(save), 1) << qPrintable(recorder.describe());
    EXPECT_FALSE(save->isEnabled());
    for (QWidget *control : {static_cast<QWidget *>(field), static_cast<QWidget *>(view->cameraVividSwitch())}) {
        EXPECT_LE(recorder.enabledChanges(control), 2) << control->metaObject()->className() << ": "
                                                       << qPrintable(recorder.describe());
        EXPECT_TRUE(control->isEnabled()) << control->metaObject()->className();
    }
    // All told, a handful of events: a screen reader keeps up with them.
    EXPECT_LE(recorder.size(), 30) << qPrintable(recorder.describe());
    // Tab goes on from the Save held.
    QTest::keyClick(save, Qt::Key_Tab);
    EXPECT_TRUE(waitUntil([&] {
        QWidget *focus = QApplication::focusWidget();
        return focus && focus != save && focus->isEnabled() && focus->isVisible();
    })) << "after Tab the focus is on "
        << (QApplication::focusWidget() ? QApplication::focusWidget()->metaObject()->className() : "nothing");
}

// A rename the device took is told under the name the device now holds,
// the one sent, not the one it had when the user pressed Save.
TEST_F(SaveEndEvents, ARenamesEndNamesTheDeviceByItsNewName)
{
    SimHandle bar = plugDevice(sim::Family::Orbrin, "ORFLN", "1.3.0.5", QStringLiteral("Alpha"));
    ASSERT_TRUE(bar);
    ASSERT_TRUE(openDevicePage(QStringLiteral("ORFLN")));
    openAdminEntry("STRING_GENERAL_SETTINGS");
    auto *view = waitForPage<QOVAOrbrinGeneralView>("orbrinGeneralView");
    ASSERT_TRUE(view);
    ASSERT_TRUE(waitUntil([&] { return view->isReadFromDevice(); }));
    QOVATextField *field = view->deviceNameEditor();
    field->setFocus(Qt::TabFocusReason);
    field->selectAll();
    QTest::keyClicks(field, QStringLiteral("Atrium"));
    ASSERT_TRUE(waitUntil([&] { return view->saveButton()->isEnabled(); }));
    toasts.clear();
    click(view->saveButton());
    const QString saved = qtTrId("NOTIFICATION_TIP_SAVE_SUCCESSED");
    ASSERT_TRUE(waitUntil([&] { return toasts.has(true, saved); })) << qPrintable(toasts.describe());
    EXPECT_EQ(toasts.subjectsOf(saved), QStringList{QStringLiteral("Atrium")}) << qPrintable(toasts.describe());
}
