#pragma once
// What a page shows is the device's own only once a read of it succeeded.
// A page holds here the controls that write those values: they stay
// disabled until their read succeeds, and are disabled again when a later
// read fails, so a default never passes for the device's value and never
// goes back to the device in a write of several fields.
//
// A page that reads several things numbers its reads (0 unless told); a
// control may wait for more than one of them. Marking a read done enables
// the controls that were waiting only for it; the page's own rules (a row
// that follows a switch, pop-ups off while tracking is off) run after that
// and end with keepHeld(), which disables again whatever still waits.

#include "QOVAButton.h"
#include "QOVAColor.h"

#include <QList>
#include <QPointer>
#include <QSet>
#include <QWidget>

#include <initializer_list>

class QOVAReadGate {
public:
    virtual ~QOVAReadGate() = default;

    // The controls wait for that read; they are disabled now unless it is
    // already done.
    void holdUntilRead(std::initializer_list<QWidget *> controls, int read = 0)
    {
        for (QWidget *control : controls) {
            if (!control)
                continue;
            m_held.append({control, read});
        }
        keepHeld();
    }

    // A read succeeded (the page is about to show the device's values) or
    // failed (what it shows is not the device's).
    void setDeviceValuesRead(bool done, int read = 0)
    {
        if (done)
            m_done.insert(read);
        else
            m_done.remove(read);
        for (const Hold &hold : std::as_const(m_held)) {
            if (hold.control && hold.read == read)
                setUsable(hold.control, done && isReady(hold.control));
        }
    }
    bool isDeviceValuesRead(int read = 0) const { return m_done.contains(read); }

    // Disables every held control one of whose reads is not done.
    void keepHeld()
    {
        for (const Hold &hold : std::as_const(m_held)) {
            if (hold.control && !m_done.contains(hold.read))
                setUsable(hold.control, false);
        }
    }

    // The application's buttons keep a disabled state (and look) of their
    // own beside the widget's; both follow. A link (a button of type 0) is
    // drawn grey while it cannot be used.
    static void setUsable(QWidget *control, bool usable)
    {
        if (auto *button = qobject_cast<QOVAButton *>(control)) {
            button->setDisabled(!usable);
            if (button->qovaButtonType() == 0)
                button->setTextColor(
                    colorWithString(usable ? QStringLiteral("0077bd") : QStringLiteral("a6a6a6"), 1.0));
        }
        control->setEnabled(usable);
    }
    static bool isUsable(const QWidget *control)
    {
        const auto *button = qobject_cast<const QOVAButton *>(control);
        return control->isEnabled() && !(button && button->disabled());
    }

private:
    struct Hold {
        QPointer<QWidget> control;
        int read;
    };
    bool isReady(const QWidget *control) const
    {
        for (const Hold &hold : m_held) {
            if (hold.control == control && !m_done.contains(hold.read))
                return false;
        }
        return true;
    }

    QList<Hold> m_held;
    QSet<int> m_done;
};
