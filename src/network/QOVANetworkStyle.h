#pragma once
// Small look helpers shared by the network dialogs, and the quiet of a
// dialog being put together or closed.

#include <QAccessible>
#include <QFont>
#include <QPointer>
#include <QString>

class QOVAButton;
class QOVALabel;
class QWidget;

namespace qovanet {

// A black, right-aligned one-line row label.
QOVALabel *rowLabel(QWidget *parent, const QString &text, const QFont &font);

// A "Choose File" button: grey title, a 1-point grey border (3:1 on white)
// rounded at 2.
QOVAButton *chooseFileButton(QWidget *parent);
// Its height, and its width beyond its title: the focus ring on its edge
// stays clear of the title on every side.
inline constexpr int kChooseFileHeight = 24;
inline constexpr int kChooseFileMargins = 8;
// The grey "No file chosen" label beside it.
QOVALabel *fileNameLabel(QWidget *parent);

// While it lives, what a dialog's controls tell a screen reader is kept
// from it: the controls of a dialog put together and filled before it
// shows (nothing of it is on screen yet, and its showing is told with what
// they hold by then), or hidden with it (its own hiding is told, and the
// focus that comes back). A screen reader that meets a flood of events
// drops some (Orca prunes its queue), and the end that follows a dialog's
// closing was what it dropped. The dialog itself is kept quiet only while
// it has not shown yet. One at a time: one made while another lives keeps
// nothing.
class QuietInside {
public:
    explicit QuietInside(QWidget *dialog);
    ~QuietInside();
    QuietInside(const QuietInside &) = delete;
    QuietInside &operator=(const QuietInside &) = delete;

private:
    static void pass(QAccessibleEvent *event);
    static inline QuietInside *s_current = nullptr;
    QPointer<QWidget> m_dialog;
    // Made before the dialog first showed (else as it is hidden).
    bool m_unshown = false;
    QAccessible::UpdateHandler m_previous = nullptr;
};

} // namespace qovanet
