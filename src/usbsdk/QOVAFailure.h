#pragma once
// What became of a device request that did not succeed: its cause, decided
// where the failure happened (the device layer, or the request's owner for a
// departure or a quit), and its text for the log. Nothing downstream sorts a
// failure by its text: it asks the cause.

#include <QString>

class QOVAFailure {
public:
    enum class Cause {
        // The device answered no, with a status in a head that was read
        // (a 4xx): it holds what it held.
        Refused,
        // The device answered with an error of its own (a 5xx, or another
        // status that is no refusal): whether it took the change is not known.
        DeviceFailed,
        // No answer came in time: it may have been done.
        NoAnswer,
        // An answer came that could not be read, matched or decoded: it may
        // have been done.
        Unreadable,
        // Nothing left: the send failed before any of it went.
        NotSent,
        // The send failed part-way, or after the device may have taken it.
        PartSent,
        // Not sent: an earlier request under its message id got no answer,
        // and nothing else can be told apart from that answer until the
        // device is plugged in again.
        HeldBehind,
        // The device left before answering.
        Departed,
        // The device left before any of it reached the device (a firmware
        // package still being fetched): it holds what it held.
        LeftUnsent,
        // The application quit before the answer.
        Quit,
        // The application quit before any of it reached the device (a
        // firmware package still being fetched): it holds what it held.
        QuitUnsent,
        // The user called it off before any of it reached the device (a
        // firmware download cancelled): it holds what it held.
        Withdrawn,
    };

    // The end a cause makes of a request, whatever the request.
    enum class End {
        Refused,   // the device said no: it holds what it held
        NotKnown,  // it went out, or may have: the device may have taken it
        NotSent,   // nothing reached the device: it holds what it held
    };
    // The kind of words that tell that end to the user.
    enum class Words {
        Refusal,      // the device's no (in its own words, where it gave some)
        DeviceError,  // the device's error of its own
        NoAnswer,     // no answer in time
        Unreadable,   // an answer that could not be read, or a send cut short
        NotSent,      // nothing went out: try again
        HeldBehind,   // behind an unanswered request: plug the device in again
        Departure,    // the device left (with or before the request)
        Silent,       // nothing is told (a quit, or the user's own cancel)
    };
    struct Traits {
        const char *logName;  // the cause's name in log lines
        End end;
        Words words;
    };
    // Every cause's log name, end and words: the one place a new cause is
    // given them (no default: the compiler names a cause left out).
    static constexpr Traits traits(Cause cause) noexcept
    {
        switch (cause) {
        case Cause::Refused:
            return {"refused", End::Refused, Words::Refusal};
        case Cause::DeviceFailed:
            return {"failed on the device", End::NotKnown, Words::DeviceError};
        case Cause::NoAnswer:
            return {"no answer", End::NotKnown, Words::NoAnswer};
        case Cause::Unreadable:
            return {"answer unreadable", End::NotKnown, Words::Unreadable};
        case Cause::NotSent:
            return {"not sent", End::NotSent, Words::NotSent};
        case Cause::PartSent:
            return {"sent in part", End::NotKnown, Words::Unreadable};
        case Cause::HeldBehind:
            return {"held behind an unanswered request", End::NotSent, Words::HeldBehind};
        case Cause::Departed:
            return {"device left", End::NotKnown, Words::Departure};
        case Cause::LeftUnsent:
            return {"device left before it was sent", End::NotSent, Words::Departure};
        case Cause::Quit:
            return {"application quit", End::NotKnown, Words::Silent};
        case Cause::QuitUnsent:
            return {"application quit before it was sent", End::NotSent, Words::Silent};
        case Cause::Withdrawn:
            return {"cancelled", End::NotSent, Words::Silent};
        }
        // Only a value outside the enumeration gets here: nothing is known
        // of what it did.
        return {"?", End::NotKnown, Words::Unreadable};
    }

    QOVAFailure() = default;
    QOVAFailure(Cause cause, QString text, int status = 0)
        : m_cause(cause), m_status(status), m_text(std::move(text))
    {
    }

    static QOVAFailure refused(int status, const QString &text) { return {Cause::Refused, text, status}; }
    static QOVAFailure deviceFailed(int status, const QString &text) { return {Cause::DeviceFailed, text, status}; }
    static QOVAFailure noAnswer(const QString &text) { return {Cause::NoAnswer, text}; }
    static QOVAFailure unreadable(const QString &text) { return {Cause::Unreadable, text}; }
    static QOVAFailure notSent(const QString &text) { return {Cause::NotSent, text}; }
    static QOVAFailure partSent(const QString &text) { return {Cause::PartSent, text}; }
    static QOVAFailure heldBehind(const QString &text) { return {Cause::HeldBehind, text}; }
    static QOVAFailure departed(const QString &text) { return {Cause::Departed, text}; }
    static QOVAFailure leftUnsent(const QString &text) { return {Cause::LeftUnsent, text}; }
    static QOVAFailure withdrawn(const QString &text) { return {Cause::Withdrawn, text}; }
    static QOVAFailure quit(const QString &text) { return {Cause::Quit, text}; }
    static QOVAFailure quitUnsent(const QString &text) { return {Cause::QuitUnsent, text}; }

    Cause cause() const { return m_cause; }
    End end() const { return traits(m_cause).end; }
    Words words() const { return traits(m_cause).words; }
    // A departure of the device, whether or not anything had reached it.
    bool isDeparture() const { return words() == Words::Departure; }
    // The status the device sent with its answer (0: none was read).
    int status() const { return m_status; }
    // The failure's text: the device's own status text for a refusal,
    // else what went wrong, for the log. Never the user's words: those are
    // chosen from the cause.
    const QString &text() const { return m_text; }

    // Whether the device may have taken the request: it was sent, or may
    // have been, and no refusal came back.
    bool leavesOpen() const { return end() == End::NotKnown; }
    // The cause's name in log lines.
    static const char *causeName(Cause cause) { return traits(cause).logName; }

private:
    Cause m_cause = Cause::Unreadable;
    int m_status = 0;
    QString m_text;
};
