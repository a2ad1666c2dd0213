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
        // The user called it off before any of it reached the device (a
        // firmware download cancelled): it holds what it held.
        Withdrawn,
    };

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
    // A departure of the device, whether or not anything had reached it.
    bool isDeparture() const { return m_cause == Cause::Departed || m_cause == Cause::LeftUnsent; }

    Cause cause() const { return m_cause; }
    // The status the device sent with its answer (0: none was read).
    int status() const { return m_status; }
    // The failure's text: the device's own status text for a refusal,
    // else what went wrong, for the log.
    const QString &text() const { return m_text; }
    // Failures are logged by their text.
    operator const QString &() const { return m_text; }

    // Whether the device may have taken the request: it was sent, or may
    // have been, and no refusal came back.
    bool leavesOpen() const
    {
        switch (m_cause) {
        case Cause::DeviceFailed:
        case Cause::NoAnswer:
        case Cause::Unreadable:
        case Cause::PartSent:
        case Cause::Departed:
        case Cause::Quit:
            return true;
        case Cause::Refused:
        case Cause::NotSent:
        case Cause::HeldBehind:
        case Cause::LeftUnsent:
        case Cause::Withdrawn:
            return false;
        }
        return true;
    }
    // The cause's name in log lines.
    static const char *causeName(Cause cause)
    {
        switch (cause) {
        case Cause::Refused:
            return "refused";
        case Cause::DeviceFailed:
            return "failed on the device";
        case Cause::NoAnswer:
            return "no answer";
        case Cause::Unreadable:
            return "answer unreadable";
        case Cause::NotSent:
            return "not sent";
        case Cause::PartSent:
            return "sent in part";
        case Cause::HeldBehind:
            return "held behind an unanswered request";
        case Cause::Departed:
            return "device left";
        case Cause::LeftUnsent:
            return "device left before it was sent";
        case Cause::Quit:
            return "application quit";
        case Cause::Withdrawn:
            return "cancelled";
        }
        return "?";
    }

private:
    Cause m_cause = Cause::Unreadable;
    int m_status = 0;
    QString m_text;
};
