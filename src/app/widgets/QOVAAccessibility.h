#pragma once
// What assistive technology (a screen reader over AT-SPI) learns of the
// widgets the application draws itself. One factory, installed by the first
// kit widget made, gives each of them an interface:
//
//   QOVAAccessibleItem  (the kit's clickables: buttons, links, tiles, menu
//                       rows, segments, pad buttons, preset tiles): its role,
//                       its text as name, its states and a press action that
//                       does what a click does (with no key binding, which
//                       a screen reader would read after every name); no
//                       children (its icon and caption are part of it);
//   QOVALabel           static text named by its text (a link with a press
//                       action when it opens an address);
//   QOVAImageView       a picture named by its accessible name, or, without
//                       one, decorative and left out (invisible);
//   QOVAPopUpButton     a combo box named by its label, its value the chosen
//                       item;
//   QOVATextField       a line edit's text, its text attributes one run
//                       (QOVATextFieldAccessible.h);
//   the dialog windows  the dialog role, named by their title.
//
// A field is named by its label once the label is tied to it
// (QOVAAccessibility::setLabel); an accessible name set on a widget comes
// before any text it shows.

#include <QAccessible>
#include <QString>

class QAbstractItemView;
class QObject;
class QOVALabel;
class QWidget;

class QOVAAccessibleItem {
public:
    virtual ~QOVAAccessibleItem() = default;
    virtual QAccessible::Role accessibleRole() const { return QAccessible::Button; }
    // The name when no accessible name is set: the text it shows.
    virtual QString accessibleText() const = 0;
    // A second text, read after the name and the role.
    virtual QString accessibleDescriptionText() const { return QString(); }
    virtual void addAccessibleStates(QAccessible::State &state) const { Q_UNUSED(state); }
    // False while the widget ignores clicks (its own disabled flag).
    virtual bool accessibleEnabled() const { return true; }
    // Does what a click does; nothing while it ignores clicks.
    virtual void accessiblePress() = 0;
};

namespace QOVAAccessibility {

// Installs the kit's factory, and the following of keyboard and mouse use
// that shows or hides focus rings, once per process (every kit widget calls
// it).
void install();

// Ties a label to the field it names: the field's accessible name follows
// the label's text, and the label says which field it labels.
void setLabel(QWidget *field, QOVALabel *label);
// Marks a row of a list whose controls are inside it and which may hold
// the focus itself (a firmware row while it updates): read as a list
// item. Before the row is first shown.
void setListRow(QWidget *row);
QOVALabel *labelOf(const QWidget *field);
// Ties a label to the control it tells of (the chosen file beside Choose
// File): the control's accessible description follows the label's text.
void setDescriptionLabel(QWidget *control, QOVALabel *label);
// Called by a label whose text changed, to rename the field it labels.
void labelTextChanged(QOVALabel *label);

// The name a field is read with: its accessible name, else its label's text.
QString nameOf(const QWidget *widget);

// Sets a widget's accessible name and description, each only where it
// changes: Qt tells assistive technology of every one set, the same text
// again too, and a view set anew many times a second (a firmware row as
// its update goes on) floods a screen reader, which then drops what it is
// told at the same moment (the update's end).
void setNameAndDescription(QWidget *widget, const QString &name, const QString &description);
void setName(QWidget *widget, const QString &name);

// A list or a table that takes the focus (an opened drop-down's list, the
// set-up's country list) says which of its items is current: a focus event
// for that item follows the view's own, which a screen reader reads as
// "list with N items" alone. Its later moves are Qt's to tell.
void readCurrentItemOnFocus(QAbstractItemView *view);

// The widget an event tells of: its object, or for an item (a list's
// row), the nearest widget holding it. Null for a window that is no
// widget.
QWidget *widgetTold(QAccessibleEvent *event);

// Tells assistive technology that the widget's description changed (a state
// shown only in colour or by a mark, such as the update dot).
void descriptionChanged(QWidget *widget);
// A window that waits for the user, opened while the user is in another
// program (QOVADialog::becomeModal), tells a screen reader nothing of its
// controls or of its taking the keys (the window itself, and the
// application's other watchers of windows taking the keys, still have it):
// nothing of it is read in the other program. Once it no longer waits (the
// user came back: it is shown anew), it is heard as it takes the keys: its
// name, then its focused control, once.
//
// Any window that takes the keys back as the user comes back from another
// program is heard so, its name then its focused control, once, whether
// the user comes back by keys or by a click in it.
void setWaitingForTheUser(QWidget *window, bool waiting);
// Announces the widget as an alert (a toast).
void announceAlert(QWidget *widget);
// Says the text to a screen reader without showing it: a result, or what
// arrived, that the focus does not land on. A notification with the text as
// its name is shown, unseen (a point behind everything at the window's
// corner), in the window of the widget given; a screen reader reads a
// notification as it shows. The last few stay in the window; one given
// until goes as soon as that object is deleted (a page's title, once the
// page is no longer on show).
//
// After a page's arrival (announceArrival) and until the user next presses
// a key or a mouse button, what the page says is said after its title, in
// one line: a screen reader cuts a line short for the next one, and the
// title would go unheard under the page's first news (a state its read
// found changed).
//
// What is said here or by announceAlert while the user is in another
// program (a screen reader speaks it there), or before the keys went there
// with no key or click of the user's in the application since, is said
// again, once, when the user comes back: in one line, in the window that
// then has the keys, after its focus. A text given until is not said again
// once that object is gone.
void announce(QWidget *near, const QString &text, QObject *until = nullptr);
// Says the title of a page that arrived, as announce does, and keeps it in
// front of what the page says next (above).
void announceArrival(QWidget *page, const QString &title, QObject *until = nullptr);

} // namespace QOVAAccessibility
