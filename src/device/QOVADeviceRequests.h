#pragma once
// The one way a request of the user's goes to a device.
//
// Use ask() for whatever the user asked of a device (a row of
// QOVAUserRequestTable): it belongs to the device, outlives the page it was
// asked on, and its end is told under the device wherever the user is. A
// view's own work (its reads, polls, lists, the pad's and a slider's live
// moves) is not asked here: it goes under the view's showing and ends with it.
//
//   const auto subject = controller->subject();          // when asked
//   QOVADeviceRequests::ask({QOVAUserRequest::Restart, subject, fields}, {}, page,
//       [](const QOVADeviceRequests::Ended &end) { ... });  // only while page lives
//
// A request is one of four ends, decided from the failure's cause alone
// (QOVAFailure), each told once under the device captured when it was asked:
//   Done      the device took it (the row's done text, when it has one);
//   Refused   the device said no, with a status the application read (the
//             row's refused text, or the one its reason names);
//   NotKnown  it went out, or may have, and no refusal came back: no answer
//             in time, an answer that could not be read, a send that failed
//             part-way, an error of the device's own (a 5xx), or the device
//             left: it may have been done (the row's texts for these; on
//             departure the device is named as gone);
//   NotSent   nothing went out: the send failed before anything left, an
//             earlier request under its message id got no answer (said at
//             once, with the way out: plug the device in again), the read
//             it needed first failed, the device left before the write
//             itself was sent (during that read), or the device layer
//             could not route it (no device of that serial, none of the
//             device's interfaces or its family's builders for it: the
//             callbacks came back dropped without a call).
// While a request is out its kind is under way for the device: every
// control held for that kind (holdWhileUnderWay) takes no press, on any page
// of the device, also one made again; a press that comes through all the
// same is told that one is under way. The read a write needs first belongs
// to the request: leaving the page does not stop it. Requests live until
// their end, the device's departure or the application's quit (then nothing
// is told; the log says the application quit: endAtQuit, before the log
// stops).

#include "QOVACallbacks.h"
#include "QOVANotificationWindow.h"
#include "QOVAUserRequestTable.h"

#include <QJsonObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <optional>

class QWidget;

class QOVADeviceRequests {
public:
    enum class End { Done, Refused, NotKnown, NotSent };

    struct Asked {
        QOVAUserRequest request;
        // The device as the user knew it when asking (name and serial).
        QOVANotificationWindow::Subject subject;
        // The request's fields (for a row that reads first: the user's
        // change, applied to the read).
        QJsonObject fields;
        // Which form of the request the device takes (see the row's send).
        QJsonObject options = {};
    };

    struct Ended {
        QOVAUserRequest request;
        End end;
        // What was sent (the read with the change, for a row that reads
        // first), and the read itself (empty for other rows).
        QJsonObject sent;
        QJsonObject read;
        // The device's reply (downloads, exports; a write's success text),
        // or what failed.
        QOVAReplyObject reply;
        QOVAFailure failure;
        QOVANotificationWindow::Subject subject;
        // The user's fields as asked (for a row that reads first: the
        // change alone).
        QJsonObject asked = {};
        // The page that asked was still there when the end came (its
        // PageEnd was asked): a read of its own may follow (the row's
        // readAfter).
        bool pageShown = false;
    };
    // What the end means beyond the toast, for the device and the
    // application (a name to show everywhere, a file to write): called on
    // every end, whatever became of the page. True when it has told the user
    // itself (then the row's text is not said).
    using DeviceEnd = std::function<bool(const Ended &end)>;
    // What a page still shown does with the end (shows the record, gives
    // its controls back): called first, only while listener lives. True when
    // the page has said the end itself.
    using PageEnd = std::function<bool(const Ended &end)>;

    // Asks the device. False, and nothing sent, when one of the same kind
    // is out for the device and the row holds (told to the user: one is
    // under way), or there is no device to ask.
    static bool ask(const Asked &asked, const DeviceEnd &deviceEnd = {}, QObject *listener = nullptr,
                    const PageEnd &pageEnd = {});
    // A request carried by machinery of its own (a row marked carried: the
    // firmware update, whose download and flash are its page's). carriedAsked
    // logs it as asked; endCarried ends it as every request ends: its end
    // decided from the failure's cause (none: done), logged with the row's
    // lines, and told once under the device as asked (a departure once for
    // the device, whoever tells it first). text: the end's words where the
    // asker has them (what its row says now); none: the row's. Returns the
    // end.
    static void carriedAsked(const Asked &asked);
    static End endCarried(const Asked &asked, const std::optional<QOVAFailure> &failure,
                          const QString &text = QString());
    // The application quits: every request still out is logged as ended
    // by the quit (nothing is told), while the log still runs.
    static void endAtQuit();
    // The shell tells that the device the user was on was disconnected:
    // one message for the device, with what it left unanswered, whichever
    // of the two comes first (a request's departure, or this); the other
    // adds none.
    static void tellDisconnected(const QOVANotificationWindow::Subject &subject);
    // The device came back: a departure of it is news again.
    static void forgetDeparture(const QString &serialNumber);

    static bool isUnderWay(const QString &serialNumber, QOVAUserRequest request);
    // The control that asks for this request is held while one is out for
    // that device, for as long as the control lives.
    static void holdWhileUnderWay(QWidget *control, const QString &serialNumber, QOVAUserRequest request);

    // A write that reads first whose read failed: nothing was sent (not a
    // request held behind an unanswered one, nor a departure).
    static bool readFirstFailed(const Ended &end);

    // The text of the end as told (for tests and for pages that show it in
    // place); empty when the end says nothing. Chosen from the end's words
    // (QOVAFailure::Words), the row's kind, and whether the read that
    // follows a not-known end (the row's readAfter) is made.
    static QString endText(const Ended &end);
    // Whether the read that follows the end (the row's readAfter) is made:
    // only then do its words say that something is read again.
    static bool readFollows(const Ended &end);
    // The end told when the device left with a change, naming it.
    static QString departedText(const QString &deviceName);
    // ... with a request of that kind (a sign-in did not finish, a download
    // did not finish, the device was restarting).
    static QString departedText(QOVARequestKind kind, const QString &deviceName);
    // ... when it left before any of the change was sent (a write still
    // reading what it writes over): nothing was changed.
    static QString leftUnsentText(const QString &deviceName);
    // ... before any of a request of that kind was sent.
    static QString leftUnsentText(QOVARequestKind kind, const QString &deviceName);
    // A press for a request of a kind still out for the device, which came
    // through all the same: it is logged and told (one is under way), and
    // nothing is sent.
    static void tellUnderWay(const Asked &asked);
    // The end a failure comes to.
    static End endOf(const QOVAFailure &failure);

private:
    // The one message of a device that left with requests it had been
    // handed (these rows), in the words of what they were.
    static QString departureOf(const std::vector<const QOVAUserRequestRow *> &rows,
                               const QOVANotificationWindow::Subject &subject);
};
