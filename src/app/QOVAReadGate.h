#pragma once
// What a page shows is the device's own only once a read of it succeeded.
// A page keeps here, for each thing it reads (its records, numbered 0
// unless told), the record the last successful read confirmed: every field
// as the device sent it, values the page cannot show included. A write of
// several fields is that record with the user's change applied
// (recordWith), never what the widgets hold; the widgets show the record
// (showRecord) and collect changes.
//
// The gate decides the state of the controls that write a record: a
// control is usable only when the page's own rule allows it (allow), every
// record it waits for is confirmed, and no write of those records is in
// flight. So no page rule can free an unread control, a write's answer is
// never taken for a read (only confirmRecord confirms), and a page shown
// again holds its controls from the moment its read goes out (readStarted)
// until that read answers.

#include "QOVAButton.h"
#include "QOVAColor.h"
#include "QOVAPageFocus.h"
#include "util/QOVAActionTicket.h"

#include <QJsonObject>
#include <QList>
#include <QPointer>
#include <QSet>
#include <QWidget>

#include <initializer_list>
#include <map>
#include <utility>

class QOVAReadGate {
public:
    virtual ~QOVAReadGate() = default;

    // The controls wait for that record; they are disabled now unless it is
    // already confirmed.
    void holdUntilRead(std::initializer_list<QWidget *> controls, int read = 0)
    {
        for (QWidget *control : controls) {
            if (!control)
                continue;
            m_held.append({control, read});
        }
        keepHeld();
    }

    // A read of the record went out: until it answers, what the page shows
    // of it may be old, so its controls wait. What they show stays.
    void readStarted(int read = 0)
    {
        Record &record = m_records[read];
        record.confirmed = false;
        record.reading = true;
        record.values.start();
        keepHeld();
    }
    // A read answered with the device's values: they are the record, the
    // page shows them, and the controls that waited only for it are freed
    // (as far as the page's rules and writes in flight allow).
    void confirmRecord(const QJsonObject &fields, int read = 0)
    {
        Record &record = m_records[read];
        record.fields = fields;
        record.confirmed = true;
        record.reading = false;
        record.values.start();
        settled([&] { showRecord(read); });
        keepHeld();
    }
    // A read failed: what the page shows is not known to be the device's.
    // The controls wait and show no value.
    void readFailed(int read = 0)
    {
        Record &record = m_records[read];
        record.confirmed = false;
        record.reading = false;
        record.values.start();
        settled([&] { showUnread(read); });
        keepHeld();
    }
    bool isDeviceValuesRead(int read = 0) const
    {
        const Record *found = recordOf(read);
        return found && found->confirmed;
    }
    // The fields the last successful read gave (empty before any).
    QJsonObject record(int read = 0) const
    {
        const Record *found = recordOf(read);
        return found ? found->fields : QJsonObject();
    }
    // The record with the user's change applied: what a write sends.
    QJsonObject recordWith(const QJsonObject &change, int read = 0) const
    {
        QJsonObject fields = record(read);
        for (auto it = change.begin(); it != change.end(); ++it)
            fields.insert(it.key(), it.value());
        return fields;
    }

    // A write of the record went out: its controls wait for the answer.
    // The ticket names the write when it is answered; values is what the
    // record held when it went out (current until a read goes out or ends).
    struct WriteTicket {
        int read = 0;
        QOVAActionTicket values = QOVAActionTicket::none();
        QJsonObject fields;
    };
    WriteTicket writeStarted(const QJsonObject &fields, int read = 0)
    {
        Record &record = m_records[read];
        ++record.writesInFlight;
        keepHeld();
        return {read, record.values.current(), fields};
    }
    // The write was answered. A write the device took leaves its fields in
    // the record, unless a read went out or failed since it was sent (then
    // that read decides); it never confirms a record that is not. Either
    // way the page shows its record again: a write the device refused is
    // undone on the page, and only that record's widgets move.
    void writeAnswered(const WriteTicket &ticket, bool taken)
    {
        Record &record = m_records[ticket.read];
        if (record.writesInFlight > 0)
            --record.writesInFlight;
        if (taken && record.confirmed && ticket.values.isCurrent()) {
            for (auto it = ticket.fields.begin(); it != ticket.fields.end(); ++it)
                record.fields.insert(it.key(), it.value());
        }
        if (record.confirmed)
            settled([&] { showRecord(ticket.read); });
        keepHeld();
    }
    bool isWriteInFlight(int read = 0) const
    {
        const Record *found = recordOf(read);
        return found && found->writesInFlight > 0;
    }
    bool isAnyWriteInFlight() const
    {
        for (const auto &[read, record] : m_records) {
            if (record.writesInFlight > 0)
                return true;
        }
        return false;
    }

    // The page's own rule for a control (a row that follows a switch,
    // pop-ups off while tracking is off). The gate still holds it while its
    // record is not confirmed or is being written.
    void allow(QWidget *control, bool allowed)
    {
        if (!control)
            return;
        if (allowed)
            m_refused.remove(control);
        else
            m_refused.insert(control);
        if (m_settling > 0) {
            if (!m_pending.contains(control))
                m_pending.append(control);
            return;
        }
        setUsable(control, allowed && isReady(control));
    }

    // What is done meanwhile (a record shown again, a write's end and the
    // read that follows it) sets the controls' states once, at its end, to
    // what the gate and the page's rules say then: a page that redraws
    // never frees a control for a moment, and a screen reader hears each
    // control change once.
    class Settling {
    public:
        explicit Settling(QOVAReadGate *gate) : m_gate(gate)
        {
            if (m_gate)
                ++m_gate->m_settling;
        }
        ~Settling()
        {
            if (m_gate && --m_gate->m_settling == 0)
                m_gate->keepHeld();
        }
        Settling(const Settling &) = delete;
        Settling &operator=(const Settling &) = delete;

    private:
        QOVAReadGate *m_gate;
    };

    // Kept for pages that read with no record of several fields: a read
    // answered (done) or failed.
    void setDeviceValuesRead(bool done, int read = 0)
    {
        if (done)
            confirmRecord(record(read), read);
        else
            readFailed(read);
    }

    // Applies the gate to every held control. One that stays unusable with
    // nothing of its records under way (a Save with nothing left to save, a
    // read that failed) no longer holds the focus it kept.
    void keepHeld()
    {
        if (m_settling > 0)
            return;
        const QList<QPointer<QWidget>> pending = std::exchange(m_pending, {});
        for (const QPointer<QWidget> &control : pending) {
            if (control)
                setUsable(control, !m_refused.contains(control) && isReady(control));
        }
        for (const Hold &hold : std::as_const(m_held)) {
            if (!hold.control)
                continue;
            const bool usable = !m_refused.contains(hold.control) && isReady(hold.control);
            setUsable(hold.control, usable);
            if (!usable && !isUnderWay(hold.control))
                QOVAPageFocus::settleHold(hold.control);
        }
    }

    // Qt's enabled state, the focus kept on a held control (it comes back
    // when the control is freed). A link (a button of type 0) is drawn grey
    // while it cannot be used.
    static void setUsable(QWidget *control, bool usable)
    {
        QOVAPageFocus::setUsable(control, usable);
        if (auto *button = qobject_cast<QOVAButton *>(control); button && button->qovaButtonType() == 0)
            button->setTextColor(colorWithString(usable ? QStringLiteral("0077bd") : QStringLiteral("a6a6a6"), 1.0));
    }
    static bool isUsable(const QWidget *control)
    {
        const auto *button = qobject_cast<const QOVAButton *>(control);
        return control->isEnabled() && !(button && button->disabled());
    }

protected:
    // The widgets of that record show its fields (after a read, and after a
    // write was answered). Pages of several fields implement it.
    virtual void showRecord(int read) { (void)read; }
    // The widgets of that record show no value: it could not be read.
    virtual void showUnread(int read) { (void)read; }

private:
    struct Hold {
        QPointer<QWidget> control;
        int read;
    };
    struct Record {
        QJsonObject fields;
        bool confirmed = false;
        bool reading = false;
        // What the record holds, as an action: each read that goes out,
        // answers or fails begins the next, and a write answered after that
        // leaves the record to the read.
        QOVAActionLine values;
        int writesInFlight = 0;
    };
    const Record *recordOf(int read) const
    {
        const auto found = m_records.find(read);
        return found == m_records.end() ? nullptr : &found->second;
    }
    bool isReady(const QWidget *control) const
    {
        for (const Hold &hold : m_held) {
            if (hold.control == control && (!isDeviceValuesRead(hold.read) || isWriteInFlight(hold.read)))
                return false;
        }
        return true;
    }
    // Whether a read or a write of a record the control waits for is out.
    bool isUnderWay(const QWidget *control) const
    {
        for (const Hold &hold : m_held) {
            if (hold.control != control)
                continue;
            const Record *record = recordOf(hold.read);
            if (record && (record->reading || record->writesInFlight > 0))
                return true;
        }
        return false;
    }

    template <typename Show>
    void settled(Show show)
    {
        Settling settling(this);
        show();
    }

    QList<Hold> m_held;
    int m_settling = 0;
    // Controls the page's rules spoke of while settling.
    QList<QPointer<QWidget>> m_pending;
    // Node-based: a record (its line) stays where it was made.
    std::map<int, Record> m_records;
    QSet<const QWidget *> m_refused;
};
