#include "QOVAAccessibility.h"

#include "HyperlinkTextField.h"
#include "QOVAAtspiKeys.h"
#include "QOVAFocus.h"
#include "QOVAImageView.h"
#include "QOVALabel.h"
#include "QOVAPopUpButton.h"
#include "QOVATextField.h"
#include "QOVATextFieldAccessible.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QAccessibleWidget>
#include <QApplication>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QDialog>
#include <QPointer>
#include <QScrollBar>
#include <QTextDocument>
#include <QWindow>

#include <algorithm>
#include <functional>
#include <mutex>

namespace {

// The tie from a field to its label, a child of the field.
class LabelTie : public QObject {
public:
    LabelTie(QWidget *field, QOVALabel *label)
        : QObject(field)
        , label(label)
    {
        setObjectName(QStringLiteral("qova_label_tie"));
    }
    QPointer<QOVALabel> label;
};

// The tie from a label to the control it describes, a child of the label.
class DescriptionTie : public QObject {
public:
    DescriptionTie(QOVALabel *label, QWidget *control)
        : QObject(label)
        , control(control)
    {
        setObjectName(QStringLiteral("qova_description_tie"));
    }
    QPointer<QWidget> control;
};

class AccessibleItem : public QAccessibleWidget {
public:
    AccessibleItem(QWidget *w, QOVAAccessibleItem *item)
        : QAccessibleWidget(w, item->accessibleRole())
        , m_item(item)
    {
    }
    QAccessible::Role role() const override { return m_item->accessibleRole(); }
    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name) {
            const QString name = widget()->accessibleName();
            return name.isEmpty() ? m_item->accessibleText() : name;
        }
        if (t == QAccessible::Description) {
            const QString description = widget()->accessibleDescription();
            return description.isEmpty() ? m_item->accessibleDescriptionText() : description;
        }
        return QAccessibleWidget::text(t);
    }
    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        if (!m_item->accessibleEnabled()) {
            s.disabled = true;
            s.focusable = false;
        }
        if (const auto *button = qobject_cast<const QAbstractButton *>(widget()); button && button->isCheckable()) {
            s.checkable = true;
            s.checked = button->isChecked();
        }
        m_item->addAccessibleStates(s);
        return s;
    }
    // The icon and caption inside are part of the widget's name.
    int childCount() const override { return 0; }
    QAccessibleInterface *child(int) const override { return nullptr; }
    int indexOfChild(const QAccessibleInterface *) const override { return -1; }
    QStringList actionNames() const override
    {
        QStringList names = QAccessibleWidget::actionNames();
        if (m_item->accessibleEnabled())
            names.prepend(pressAction());
        return names;
    }
    void doAction(const QString &name) override
    {
        if (name == pressAction()) {
            if (m_item->accessibleEnabled())
                m_item->accessiblePress();
            return;
        }
        QAccessibleWidget::doAction(name);
    }
    // No key binding is given for the press: a screen reader would read it
    // after every button's name and role ("… push button return").

private:
    QOVAAccessibleItem *m_item;
};

class AccessibleLabel : public QAccessibleWidget {
public:
    explicit AccessibleLabel(QOVALabel *label)
        : QAccessibleWidget(label, QAccessible::StaticText)
    {
    }
    QOVALabel *label() const { return static_cast<QOVALabel *>(widget()); }
    bool isLink() const { return !label()->hyperlink().isEmpty(); }
    QAccessible::Role role() const override { return isLink() ? QAccessible::Link : QAccessible::StaticText; }
    QString text(QAccessible::Text t) const override
    {
        switch (t) {
        case QAccessible::Name: {
            if (!widget()->accessibleName().isEmpty())
                return widget()->accessibleName();
            const QString text = label()->stringValue().isEmpty() ? label()->textString() : label()->stringValue();
            return text.trimmed();
        }
        case QAccessible::Description:
            // The tool tip repeats the text; only a description set on purpose.
            return widget()->accessibleDescription();
        default:
            return QAccessibleWidget::text(t);
        }
    }
    QStringList actionNames() const override
    {
        QStringList names = QAccessibleWidget::actionNames();
        if (isLink())
            names.prepend(pressAction());
        return names;
    }
    void doAction(const QString &name) override
    {
        if (name == pressAction() && isLink()) {
            label()->openHyperlink();
            return;
        }
        QAccessibleWidget::doAction(name);
    }
    QList<QPair<QAccessibleInterface *, QAccessible::Relation>>
    relations(QAccessible::Relation match) const override
    {
        auto result = QAccessibleWidget::relations(match);
        if ((match & QAccessible::Labelled) && label()->labelledField())
            if (QAccessibleInterface *field = QAccessible::queryAccessibleInterface(label()->labelledField()))
                result.append({field, QAccessible::Labelled});
        return result;
    }
};

class AccessibleImage : public QAccessibleWidget {
public:
    explicit AccessibleImage(QWidget *w)
        : QAccessibleWidget(w, QAccessible::Graphic)
    {
    }
    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        // A picture nobody named is decoration: left out of what is read.
        if (widget()->accessibleName().isEmpty())
            s.invisible = true;
        return s;
    }
    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Description)
            return widget()->accessibleDescription();
        return QAccessibleWidget::text(t);
    }
};

// Its value is also its text (read only): a screen reader that finds no
// selected item in a combo box reads the value from its text.
class AccessiblePopUp : public QAccessibleWidget, public QAccessibleTextInterface {
public:
    explicit AccessiblePopUp(QOVAPopUpButton *button)
        : QAccessibleWidget(button, QAccessible::ComboBox)
    {
    }
    QOVAPopUpButton *button() const { return static_cast<QOVAPopUpButton *>(widget()); }
    void *interface_cast(QAccessible::InterfaceType t) override
    {
        if (t == QAccessible::TextInterface)
            return static_cast<QAccessibleTextInterface *>(this);
        return QAccessibleWidget::interface_cast(t);
    }

    // QAccessibleTextInterface: the chosen item's title, without a caret
    // or a selection.
    QString text(int startOffset, int endOffset) const override
    {
        const QString value = button()->currentText();
        startOffset = std::clamp(startOffset, 0, int(value.size()));
        endOffset = std::clamp(endOffset < 0 ? int(value.size()) : endOffset, startOffset, int(value.size()));
        return value.mid(startOffset, endOffset - startOffset);
    }
    int characterCount() const override { return int(button()->currentText().size()); }
    void selection(int, int *startOffset, int *endOffset) const override { *startOffset = *endOffset = 0; }
    int selectionCount() const override { return 0; }
    void addSelection(int, int) override {}
    void removeSelection(int) override {}
    void setSelection(int, int, int) override {}
    int cursorPosition() const override { return 0; }
    void setCursorPosition(int) override {}
    QRect characterRect(int) const override { return QRect(); }
    int offsetAtPoint(const QPoint &) const override { return -1; }
    void scrollToSubstring(int, int) override {}
    QString attributes(int, int *startOffset, int *endOffset) const override
    {
        *startOffset = *endOffset = 0;
        return QString();
    }
    QString text(QAccessible::Text t) const override
    {
        switch (t) {
        case QAccessible::Name:
            // Named by its label, never by the value it shows.
            return QOVAAccessibility::nameOf(widget());
        case QAccessible::Value:
            return button()->currentText();
        case QAccessible::Description:
            return widget()->accessibleDescription();
        default:
            return QAccessibleWidget::text(t);
        }
    }
    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        s.expandable = true;
        s.expanded = button()->view() && button()->view()->isVisible();
        s.collapsed = !s.expanded;
        return s;
    }
    // The list that opens, as the platform's own combo box has it.
    int childCount() const override { return button()->view() ? 1 : 0; }
    QAccessibleInterface *child(int index) const override
    {
        return index == 0 && button()->view() ? QAccessible::queryAccessibleInterface(button()->view()) : nullptr;
    }
    int indexOfChild(const QAccessibleInterface *child) const override
    {
        return child && button()->view() && child->object() == button()->view() ? 0 : -1;
    }
    QStringList actionNames() const override
    {
        QStringList names = QAccessibleWidget::actionNames();
        if (widget()->isEnabled())
            names = QStringList{pressAction(), showMenuAction()} + names;
        return names;
    }
    void doAction(const QString &name) override
    {
        if ((name == pressAction() || name == showMenuAction()) && widget()->isEnabled()) {
            button()->showPopup();
            return;
        }
        QAccessibleWidget::doAction(name);
    }
};

class AccessibleHyperlinkText : public QAccessibleWidget {
public:
    explicit AccessibleHyperlinkText(HyperlinkTextField *field)
        : QAccessibleWidget(field, QAccessible::StaticText)
    {
    }
    HyperlinkTextField *field() const { return static_cast<HyperlinkTextField *>(widget()); }
    bool hasLinks() const { return field()->hyperlinkInfos().has_value(); }
    QAccessible::Role role() const override { return hasLinks() ? QAccessible::Link : QAccessible::StaticText; }
    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name) {
            const QString name = widget()->accessibleName();
            return name.isEmpty() ? field()->document()->toPlainText().simplified() : name;
        }
        if (t == QAccessible::Description)
            return widget()->accessibleDescription();
        return QAccessibleWidget::text(t);
    }
    QStringList actionNames() const override
    {
        QStringList names = QAccessibleWidget::actionNames();
        if (hasLinks())
            names.prepend(pressAction());
        return names;
    }
    void doAction(const QString &name) override
    {
        if (name == pressAction() && hasLinks()) {
            field()->openFirstLink();
            return;
        }
        QAccessibleWidget::doAction(name);
    }
};

// Reading order: top to bottom, then left to right.
bool readsBefore(const QWidget *a, const QWidget *b, const QWidget *window)
{
    const QPoint pa = a->mapTo(window, QPoint(0, 0));
    const QPoint pb = b->mapTo(window, QPoint(0, 0));
    return pa.y() != pb.y() ? pa.y() < pb.y() : pa.x() < pb.x();
}

class AccessibleDialog : public QAccessibleWidget {
public:
    explicit AccessibleDialog(QWidget *w)
        : QAccessibleWidget(w, QAccessible::Dialog)
    {
    }
    QString text(QAccessible::Text t) const override
    {
        if (t != QAccessible::Name)
            return QAccessibleWidget::text(t);
        if (!widget()->accessibleName().isEmpty())
            return widget()->accessibleName();
        if (!widget()->windowTitle().isEmpty())
            return widget()->windowTitle();
        // Without a title of its own the dialog is called by its first text.
        const QOVALabel *first = nullptr;
        for (const QOVALabel *label : widget()->findChildren<QOVALabel *>()) {
            if (!label->isVisibleTo(widget()) || label->stringValue().trimmed().isEmpty())
                continue;
            if (!first || readsBefore(label, first, widget()))
                first = label;
        }
        return first ? first->stringValue().trimmed() : QString();
    }
};

// The unseen notification of an announcement (QOVAAccessibility::announce).
constexpr const char *kAnnouncementName = "qova_announcement";
constexpr const char *kListRowProperty = "qova_list_row";

class AccessibleAnnouncement : public QAccessibleWidget {
public:
    explicit AccessibleAnnouncement(QWidget *w)
        : QAccessibleWidget(w, QAccessible::Notification)
    {
    }
    QString text(QAccessible::Text t) const override
    {
        return t == QAccessible::Name ? widget()->accessibleName() : QString();
    }
};

// A composite field's frame (a password row and its caption, a password
// entry's pair of fields) that hands the focus to the field inside: Qt
// counts it focused while the field is, and a screen reader would then
// take the frame, a filler, for where the keys go. Only the field is.
class AccessibleFocusFrame : public QAccessibleWidget {
public:
    explicit AccessibleFocusFrame(QWidget *w)
        : QAccessibleWidget(w)
    {
    }
    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        state.focused = false;
        state.focusable = false;
        return state;
    }
};

QAccessibleInterface *kitFactory(const QString &className, QObject *object)
{
    if (!object || !object->isWidgetType())
        return nullptr;
    auto *widget = static_cast<QWidget *>(object);
    // Asked once per class of the object, most derived first: answer on the
    // first, so that no base class's interface is made instead.
    if (className != QLatin1String(object->metaObject()->className()))
        return nullptr;
    if (auto *item = dynamic_cast<QOVAAccessibleItem *>(object))
        return new AccessibleItem(widget, item);
    if (widget->property(kListRowProperty).toBool())
        return new QAccessibleWidget(widget, QAccessible::ListItem);
    if (object->objectName() == QLatin1String(kAnnouncementName))
        return new AccessibleAnnouncement(widget);
    if (auto *label = qobject_cast<QOVALabel *>(object))
        return new AccessibleLabel(label);
    if (qobject_cast<QOVAImageView *>(object))
        return new AccessibleImage(widget);
    // An alert's icon (a platform message box's) only repeats what its
    // title and text say: decoration, as an unnamed picture of the kit.
    if (object->objectName() == QLatin1String("qt_msgboxex_icon_label") && widget->accessibleName().isEmpty())
        return new AccessibleImage(widget);
    if (auto *popUp = qobject_cast<QOVAPopUpButton *>(object))
        return new AccessiblePopUp(popUp);
    if (auto *text = qobject_cast<HyperlinkTextField *>(object))
        return new AccessibleHyperlinkText(text);
    if (auto *field = qobject_cast<QOVATextField *>(object))
        return QOVAAccessibility::textFieldInterface(field);
    if (widget->isWindow() && widget->windowType() == Qt::Dialog
        && (!qobject_cast<QDialog *>(object) || object->inherits("QOVADialog")))
        return new AccessibleDialog(widget);
    // A password entry is a Tab stop of its own (the window's Tab order
    // places it) whose keys go to the field inside: a frame all the same.
    if (widget->focusProxy() && !widget->isWindow()
        && (widget->focusPolicy() == Qt::NoFocus || widget->inherits("QOVAPasswordView")
            || widget->inherits("QOVASecureTextView")))
        return new AccessibleFocusFrame(widget);
    return nullptr;
}

void nameFields(QWidget *field, const QString &text)
{
    // A name given again as it is is not told again.
    const QString before = field->accessibleName();
    if (before != text)
        field->setAccessibleName(text);
    // The parts of a composite field (a password entry's two fields) that
    // take the focus are read with the same name, unless named otherwise.
    for (QWidget *part : field->findChildren<QWidget *>()) {
        const QString name = part->accessibleName();
        if (part->focusPolicy() != Qt::NoFocus && name != text && (name.isEmpty() || name == before))
            part->setAccessibleName(text);
    }
}

// A scroll bar says what it scrolls: each time one is shown it takes the
// name of its scroll area (a name set on the bar itself stays).
class ScrollBarNamer : public QObject {
public:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::Show)
            return false;
        auto *bar = qobject_cast<QScrollBar *>(watched);
        if (!bar || bar->property(kOwnNameProperty).toBool())
            return false;
        if (!bar->accessibleName().isEmpty() && bar->accessibleName() != bar->property(kGivenNameProperty).toString()) {
            bar->setProperty(kOwnNameProperty, true);
            return false;
        }
        QWidget *area = bar->parentWidget();
        while (area && !qobject_cast<QAbstractScrollArea *>(area))
            area = area->parentWidget();
        const QString name = QOVAAccessibility::nameOf(area);
        if (name != bar->accessibleName()) {
            bar->setAccessibleName(name);
            bar->setProperty(kGivenNameProperty, name);
        }
        return false;
    }

private:
    static constexpr const char *kOwnNameProperty = "qova_own_name";
    static constexpr const char *kGivenNameProperty = "qova_given_name";
};

// The page that arrived last and its title, until the user next presses a
// key or a mouse button.
struct Arrival {
    QPointer<QWidget> page;
    QString title;
};
Arrival &lastArrival()
{
    static Arrival arrival;
    return arrival;
}

// Whether a window of the application has the keys (the user is not in
// another program).
bool applicationHasKeys()
{
    return QGuiApplication::applicationState() == Qt::ApplicationActive || QApplication::activeWindow();
}

// A window that waits for the user (QOVAAccessibility::setWaitingForTheUser):
// Waiting while the user is in another program, then ShownAnew until it
// takes the keys anew.
constexpr const char *kQuietProperty = "qova_quiet_while_waiting";
enum Quiet { NotQuiet, Waiting, ShownAnew };

Quiet quietOf(const QObject *object)
{
    if (!object || !object->isWidgetType())
        return NotQuiet;
    return Quiet(static_cast<const QWidget *>(object)->window()->property(kQuietProperty).toInt());
}

// What the application said while the user was in another program (a
// screen reader speaks a notification wherever the keys are), or said
// before the keys went there with no key or click of the user's in the
// application after it (an end that came as a window closed, the window
// manager giving the keys back for a moment on the way to the program
// the user went to): said again, once, when the user comes back, in one
// line in the window that then has the keys, after its focus was told.
class SaidAway : public QObject {
public:
    static SaidAway &shared()
    {
        static QPointer<SaidAway> instance;
        if (!instance)
            instance = new SaidAway;
        return *instance;
    }

    // until: what the text tells of, when it is only news while that is
    // there (a window's state): it is not said again once that is gone.
    void said(const QString &text, QObject *until = nullptr)
    {
        // (Nothing is said again to no screen reader.)
        if (m_repeating || text.isEmpty() || !QAccessible::isActive())
            return;
        const bool away = !applicationHasKeys();
        dropGone();
        for (Said &kept : m_said) {
            if (kept.text == text) {
                kept.away = kept.away || away;
                return;
            }
        }
        // The last few: what is older than that is no news on coming back.
        constexpr qsizetype kKept = 4;
        if (m_said.size() >= kKept)
            m_said.removeFirst();
        m_said.append({text, away, until, until != nullptr});
    }

    // Says the text as announce does, but as news of the moment only: it is
    // not said again on coming back (a window's name said as the user
    // came back to it).
    void sayNow(QWidget *near, const QString &text)
    {
        m_repeating = true;
        QOVAAccessibility::announce(near, text);
        m_repeating = false;
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if ((event->type() == QEvent::KeyPress || event->type() == QEvent::MouseButtonPress)
            && QOVAAtspiKeys::fromTheUser(event) && applicationHasKeys()) {
            // The user acts in the application: what was said here was
            // heard here.
            m_said.removeIf([](const Said &kept) { return !kept.away; });
        } else if (event->type() == QEvent::WindowActivate && m_waitingForWindow && watched->isWidgetType()
                   && static_cast<QWidget *>(watched)->isWindow() && quietOf(watched) != Waiting) {
            // (A window that waited is told once it is shown anew.)
            m_waitingForWindow = false;
            afterFocus([this] { sayAgain(); });
        }
        return false;
    }

private:
    struct Said {
        QString text;
        bool away = false;
        QPointer<QObject> until;
        bool bound = false;
    };

    void dropGone()
    {
        m_said.removeIf([](const Said &kept) { return kept.bound && !kept.until; });
    }

    SaidAway()
        : QObject(QCoreApplication::instance())
    {
        QCoreApplication::instance()->installEventFilter(this);
        connect(qGuiApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
            if (state != Qt::ApplicationActive) {
                // The keys went to another program.
                for (Said &kept : m_said)
                    kept.away = true;
                return;
            }
            // Once the window that waited for the user has been shown
            // again as it is when the user is there (that is queued as the
            // state changes too), and its focus told.
            if (std::any_of(m_said.cbegin(), m_said.cend(), [](const Said &kept) { return kept.away; }))
                afterFocus([this] { afterFocus([this] { sayAgain(); }); });
        });
    }

    void afterFocus(std::function<void()> then)
    {
        QMetaObject::invokeMethod(this, std::move(then), Qt::QueuedConnection);
    }

    void sayAgain()
    {
        if (!applicationHasKeys())
            return;   // gone again: said when the user is back
        QWidget *window = QApplication::activeWindow();
        if (!window || !window->isVisible()) {
            // Said in the window that takes the keys next.
            m_waitingForWindow = true;
            return;
        }
        dropGone();
        QStringList lines;
        for (const Said &kept : std::as_const(m_said))
            if (kept.away)
                lines.append(kept.text);
        m_said.clear();
        if (lines.isEmpty())
            return;
        m_repeating = true;
        QOVAAccessibility::announce(window, lines.join(QLatin1Char(' ')));
        m_repeating = false;
    }

    QList<Said> m_said;
    bool m_waitingForWindow = false;
    bool m_repeating = false;
};

// Tells the current item of a view that took the focus, once the view's
// own focus event has gone out.
class CurrentItemTeller : public QObject {
public:
    explicit CurrentItemTeller(QAbstractItemView *view)
        : QObject(view)
    {
        setObjectName(QStringLiteral("qova_current_item_teller"));
    }
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::FocusIn)
            QMetaObject::invokeMethod(this, [view = QPointer<QObject>(watched)] { tell(view); },
                                      Qt::QueuedConnection);
        return false;
    }

private:
    static void tell(const QPointer<QObject> &object)
    {
        auto *view = qobject_cast<QAbstractItemView *>(object.data());
        if (!view || !view->hasFocus() || !QAccessible::isActive())
            return;
        const QModelIndex current = view->currentIndex();
        QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(view);
        QAccessibleTableInterface *table = iface ? iface->tableInterface() : nullptr;
        if (!current.isValid() || !table)
            return;
        QAccessibleInterface *item = table->cellAt(current.row(), current.column());
        const int child = item ? iface->indexOfChild(item) : -1;
        if (child < 0)
            return;
        QAccessibleEvent focus(view, QAccessible::Focus);
        focus.setChild(child);
        QAccessible::updateAccessibility(&focus);
    }
};

// What the toolkit's accessibility bridge tells a screen reader of windows
// taking and losing the keys, from a filter of its own on the application
// (for the events the window system sent alone): this one goes in front of
// it.
//
// A waiting window's taking and losing the keys are kept from the bridge,
// and from it alone: the window and every other filter have them, sent
// anew as the application's own. The window shown anew tells of the keys
// as it takes them again, and is heard as usual from then on.
//
// Coming back from another program: a screen reader that heard nothing of
// the user going there (one that lets go of the window only when its
// losing the keys follows a key of the user's it heard, and hears no key
// the window manager takes, nor any pressed in a program it cannot read)
// still holds the window as the active one and its focused control as
// the focus: it takes the window's taking the keys back, and the focus
// given back to that control, for nothing new, and says nothing. So the
// window that takes the keys back after the user was away is given a new
// accessible identity, with every control in it (each is known by the
// window it is in): the window and the focus the bridge then tells are
// ones the screen reader has not named, and it names them, the window
// then its focused control, once, whatever it made of the going away.
// Back by a click, the window's name is said as well (nameClicked).
class WindowActivations : public QObject {
public:
    static void watchFirst()
    {
        WindowActivations &shared = instance();
        qApp->removeEventFilter(&shared);
        qApp->installEventFilter(&shared);
    }

    static WindowActivations &instance()
    {
        static QPointer<WindowActivations> shared;
        if (!shared)
            shared = new WindowActivations;
        return *shared;
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (!QOVAAtspiKeys::fromTheUser(event))
            return false;
        // The user's keys and clicks, as the window system gives them to a
        // window (with a screen reader, the keys reach the window once it
        // has answered them: QOVAAtspiKeys).
        if ((event->type() == QEvent::KeyPress || event->type() == QEvent::MouseButtonPress)
            && watched->isWindowType()) {
            if (event->type() == QEvent::MouseButtonPress && m_back && m_back->windowHandle() == watched) {
                // A window that waited is named once it is shown anew
                // with the keys: its showing anew would bury the name.
                if (quietOf(m_back) == Waiting)
                    m_clicked = m_back;
                else
                    nameClicked(m_back);
            }
            m_back = nullptr;
            return false;
        }
        if ((event->type() != QEvent::WindowActivate && event->type() != QEvent::WindowDeactivate)
            || !watched->isWidgetType() || !static_cast<QWidget *>(watched)->isWindow())
            return false;
        auto *window = static_cast<QWidget *>(watched);
        if (event->type() == QEvent::WindowActivate && m_away && window != m_clicked)
            m_back = window;
        const Quiet quiet = quietOf(window);
        if (quiet == Waiting || (quiet == ShownAnew && event->type() == QEvent::WindowDeactivate)) {
            // (The bridge tells of none the application sends itself.)
            QEvent own(event->type());
            QCoreApplication::sendEvent(window, &own);
            return true;
        }
        if (quiet == ShownAnew)
            window->setProperty(kQuietProperty, NotQuiet);
        if (event->type() == QEvent::WindowActivate && m_away) {
            m_away = false;
            // A window that waited, clicked back into before it was shown
            // anew, is the one the screen reader took the click in: a new
            // identity would make it name the window again, after the
            // application did.
            const bool clicked = window == m_clicked;
            m_clicked = nullptr;
            if (clicked)
                nameClicked(window);
            if (QAccessible::isActive() && !clicked) {
                QList<QWidget *> widgets = window->findChildren<QWidget *>();
                widgets.append(window);
                for (QWidget *widget : std::as_const(widgets))
                    if (QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(widget))
                        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(iface));
            }
        }
        return false;
    }

private:
    // The user came back by a click in the window: a screen reader takes a
    // window clicked in for one the user knows, and names only the control
    // that has the focus there; what the window is (a refusal it turned
    // into while the user was away) would go unheard. Its name is said on
    // the next turn, once the focus it gives went out (a window that
    // waited: once it is shown anew and has the keys), beside it: a screen
    // reader reads a dialog's name before what is said in it.
    void nameClicked(QWidget *window)
    {
        QMetaObject::invokeMethod(
            this,
            [window = QPointer<QWidget>(window)] {
                if (!window || !window->isVisible() || !QAccessible::isActive())
                    return;
                QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(window);
                QWidget *beside = window->parentWidget() ? window->parentWidget()->window() : window.data();
                if (iface)
                    SaidAway::shared().sayNow(beside, iface->text(QAccessible::Name));
            },
            Qt::QueuedConnection);
    }

    WindowActivations()
        : QObject(qApp)
    {
        connect(qGuiApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
            if (state == Qt::ApplicationActive)
                return;
            // The keys went to another program (the bridge is there by
            // now, when a screen reader is).
            m_away = true;
            watchFirst();
        });
    }

    bool m_away = false;
    // The window that took the keys back, until the user's first key or
    // click.
    QPointer<QWidget> m_back;
    // The window the user came back to by a click, until it is heard
    // taking the keys.
    QPointer<QWidget> m_clicked;
};

// Set on a window once it has shown.
const char *const kShownOnceProperty = "qova_shown_once";

// What a control does while it is not on screen (its window being put
// together and filled before it shows, or closing; its page hidden) is no
// news: its showing is told with what it holds by then. The toolkit tells
// it all the same, and a screen reader that meets such a flood (a file
// chooser filling its drop-downs sends some sixty events) drops some of
// what follows: the end told next, or the window's name. What the tree
// holds (a control made, gone, shown or hidden, a list's rows) is still
// told; and of a window that has been on screen, what a screen reader
// may keep of a control it has read (its name, description and states),
// so that it does not read a stale one when the control shows again.
bool offScreen(QAccessibleEvent *event)
{
    switch (event->type()) {
    case QAccessible::ObjectCreated:
    case QAccessible::ObjectDestroyed:
    case QAccessible::ObjectShow:
    case QAccessible::ObjectHide:
    case QAccessible::ObjectReorder:
    case QAccessible::ParentChanged:
    case QAccessible::TableModelChanged:
        return false;
    default:
        break;
    }
    const QWidget *widget = QOVAAccessibility::widgetTold(event);
    if (!widget || widget->isVisible())
        return false;
    const QWidget *window = widget->window();
    if (!window->isVisible() && !window->property(kShownOnceProperty).toBool())
        return true;
    switch (event->type()) {
    case QAccessible::NameChanged:
    case QAccessible::DescriptionChanged:
    case QAccessible::StateChanged:
        return false;
    default:
        return true;
    }
}

// An item view whose current item changes while it does not have the focus
// (a file chooser's list of places, as its folder loads behind the field
// that has it) is told by the toolkit as a focus on that item all the same:
// a screen reader moves there and reads it, wherever the keys are. Only a
// focus the view has is passed on.
void passUpdate(QAccessibleEvent *event)
{
    if (event->type() == QAccessible::ObjectShow) {
        if (QObject *object = event->object(); object && object->isWidgetType()
                                               && static_cast<QWidget *>(object)->isWindow())
            object->setProperty(kShownOnceProperty, true);
    }
    if (offScreen(event))
        return;
    // (QOVAAccessibility::setWaitingForTheUser: what a waiting window's
    // controls do, its focus and its text selected as it shows, is read
    // with the window as it takes the keys.)
    if (quietOf(event->object()) != NotQuiet && event->type() != QAccessible::ObjectShow
        && event->type() != QAccessible::ObjectHide && event->type() != QAccessible::NameChanged)
        return;
    if (event->type() == QAccessible::Focus) {
        auto *view = qobject_cast<QAbstractItemView *>(event->object());
        if (view && !view->hasFocus())
            return;
    }
    QAccessible::installUpdateHandler(nullptr);
    QAccessible::updateAccessibility(event);
    QAccessible::installUpdateHandler(passUpdate);
}

class ArrivalEnder : public QObject {
public:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::KeyPress || event->type() == QEvent::MouseButtonPress)
            lastArrival() = {};
        return false;
    }
};

} // namespace

namespace QOVAAccessibility {

void install()
{
    static std::once_flag installed;
    std::call_once(installed, [] {
        QAccessible::installFactory(kitFactory);
        QAccessible::installUpdateHandler(passUpdate);
        QOVAFocus::trackInput();
        if (QCoreApplication *app = QCoreApplication::instance()) {
            if (qobject_cast<QApplication *>(app))
                WindowActivations::instance();
            auto *namer = new ScrollBarNamer;
            namer->setParent(app);
            app->installEventFilter(namer);
            auto *ender = new ArrivalEnder;
            ender->setParent(app);
            app->installEventFilter(ender);
        }
    });
}

QWidget *widgetTold(QAccessibleEvent *event)
{
    QObject *object = event->object();
    if (object)
        return object->isWidgetType() ? static_cast<QWidget *>(object) : nullptr;
    for (QAccessibleInterface *up = event->accessibleInterface(); up; up = up->parent()) {
        if (up->object() && up->object()->isWidgetType())
            return static_cast<QWidget *>(up->object());
    }
    return nullptr;
}

void setWaitingForTheUser(QWidget *window, bool waiting)
{
    if (!window)
        return;
    const Quiet quiet = quietOf(window);
    if (waiting && quiet != Waiting) {
        window->setProperty(kQuietProperty, Waiting);
        WindowActivations::watchFirst();
    } else if (!waiting && quiet == Waiting) {
        window->setProperty(kQuietProperty, ShownAnew);
    }
}

void setListRow(QWidget *row)
{
    if (row)
        row->setProperty(kListRowProperty, true);
}

void setLabel(QWidget *field, QOVALabel *label)
{
    if (!field || !label)
        return;
    install();
    auto *tie = field->findChild<LabelTie *>(QStringLiteral("qova_label_tie"), Qt::FindDirectChildrenOnly);
    if (!tie)
        tie = new LabelTie(field, label);
    tie->label = label;
    label->setLabelledField(field);
    nameFields(field, label->stringValue().trimmed());
}

QOVALabel *labelOf(const QWidget *field)
{
    if (!field)
        return nullptr;
    auto *tie = field->findChild<LabelTie *>(QStringLiteral("qova_label_tie"), Qt::FindDirectChildrenOnly);
    return tie ? tie->label.data() : nullptr;
}

QString nameOf(const QWidget *widget)
{
    if (!widget)
        return QString();
    if (!widget->accessibleName().isEmpty())
        return widget->accessibleName();
    if (const QOVALabel *label = labelOf(widget))
        return label->stringValue().trimmed();
    return QString();
}

void setName(QWidget *widget, const QString &name)
{
    if (widget && widget->accessibleName() != name)
        widget->setAccessibleName(name);
}

void setNameAndDescription(QWidget *widget, const QString &name, const QString &description)
{
    if (!widget)
        return;
    setName(widget, name);
    if (widget->accessibleDescription() != description)
        widget->setAccessibleDescription(description);
}

void readCurrentItemOnFocus(QAbstractItemView *view)
{
    if (!view || view->findChild<QObject *>(QStringLiteral("qova_current_item_teller"), Qt::FindDirectChildrenOnly))
        return;
    view->installEventFilter(new CurrentItemTeller(view));
}

void setDescriptionLabel(QWidget *control, QOVALabel *label)
{
    if (!control || !label)
        return;
    install();
    auto *tie = label->findChild<DescriptionTie *>(QStringLiteral("qova_description_tie"), Qt::FindDirectChildrenOnly);
    if (!tie)
        tie = new DescriptionTie(label, control);
    tie->control = control;
    setNameAndDescription(control, control->accessibleName(), label->stringValue().trimmed());
}

void labelTextChanged(QOVALabel *label)
{
    if (auto *tie = label->findChild<DescriptionTie *>(QStringLiteral("qova_description_tie"), Qt::FindDirectChildrenOnly))
        setNameAndDescription(tie->control, tie->control ? tie->control->accessibleName() : QString(),
                              label->stringValue().trimmed());
    QWidget *field = label->labelledField();
    if (field && labelOf(field) == label)
        nameFields(field, label->stringValue().trimmed());
}

void descriptionChanged(QWidget *widget)
{
    QAccessibleEvent event(widget, QAccessible::DescriptionChanged);
    QAccessible::updateAccessibility(&event);
}

void announceAlert(QWidget *widget)
{
    QAccessibleEvent event(widget, QAccessible::Alert);
    QAccessible::updateAccessibility(&event);
    if (QAccessibleInterface *iface = widget ? QAccessible::queryAccessibleInterface(widget) : nullptr)
        SaidAway::shared().said(iface->text(QAccessible::Name).trimmed());
}

void announce(QWidget *near, const QString &text, QObject *until)
{
    QWidget *window = near ? near->window() : nullptr;
    QString said = text.trimmed();
    if (!window || said.isEmpty())
        return;
    // A window that turns into what it says (an alert: a refusal, named by
    // its first text) while the user is in another program says it as the
    // user comes back to it: the screen reader reads its name then, with
    // its focused control. Told now, it would be read in the other program
    // and be old news on coming back.
    if (!applicationHasKeys() && window != QApplication::activeWindow()) {
        QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(window);
        if (iface && iface->text(QAccessible::Name).trimmed() == said)
            return;
    }
    const Arrival &arrival = lastArrival();
    if (arrival.page && (arrival.page == near || arrival.page->isAncestorOf(near)) && !said.startsWith(arrival.title))
        said = qtTrId("STRING_SAID_ON_PAGE").arg(arrival.title, said);
    // One notification per text: a screen reader reads each one's name some
    // time after it shows, so a notification is never renamed. The last few
    // stay (the oldest goes as a new one comes).
    constexpr int kKept = 4;
    const QList<QWidget *> shown =
        window->findChildren<QWidget *>(QLatin1String(kAnnouncementName), Qt::FindDirectChildrenOnly);
    for (qsizetype i = 0; i + kKept <= shown.size(); ++i)
        delete shown.at(i);
    // Named before any interface is asked for: the factory knows it by its
    // name.
    auto *speaker = new QWidget;
    speaker->setObjectName(QLatin1String(kAnnouncementName));
    speaker->setAccessibleName(said);
    speaker->setAttribute(Qt::WA_TransparentForMouseEvents);
    speaker->setFocusPolicy(Qt::NoFocus);
    speaker->setParent(window);
    speaker->setGeometry(0, 0, 1, 1);
    speaker->lower();
    // The notification is the window's child; it goes with what it told of.
    if (until)
        QObject::connect(until, &QObject::destroyed, speaker, [speaker] { delete speaker; });
    // Its showing is what is read.
    speaker->show();
    SaidAway::shared().said(said, until);
}

void announceArrival(QWidget *page, const QString &title, QObject *until)
{
    lastArrival() = {};
    announce(page, title, until);
    if (page && !title.trimmed().isEmpty())
        lastArrival() = {page, title.trimmed()};
}

} // namespace QOVAAccessibility
