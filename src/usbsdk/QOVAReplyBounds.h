#pragma once
// How long each device request waits for its reply before it fails with the
// over-time error, by message, in one table (QOVAReplyBounds.cpp gives the
// reason for each). Seconds before the time scale. A bound too short turns a
// real success into a failure the user sees ("Saving failed"), so the writes
// a device needs time for are bounded conservatively.

#include <QString>

#include <optional>
#include <span>

namespace QOVAReplyBounds {

enum class Kind {
    Read,        // answered from the device's settings
    SlowRead,    // the device gathers or scans before it answers
    QuickWrite,  // a setting stored
    SlowWrite,   // the device applies the setting (network, certificates, reset) first
    Long,        // log fetches, the audio test and the remote-control upgrade
};

struct Bound {
    int msgID;         // 0: any message with that url
    const char *url;   // nullptr: any url of that message
    Kind kind;
    double seconds;
    const char *reason;
    // The over-timer the request starts (GETs are held back while it runs);
    // 0: none.
    double overTimer = 0;
};

// Every bound, in the order they are looked up: a row naming a url is looked
// at before the rows of message ids.
std::span<const Bound> table();

// A message not in the table waits as long as a read.
constexpr double kReadSeconds = 10.0;

// What a request waits for: its bound, and the over-timer it starts (the
// table's overTimer column; while it runs, GETs other than the end of the
// audio test are held back), none for the requests that start none. One
// look-up of the table.
struct Wait {
    double seconds = kReadSeconds;
    std::optional<double> overTimer;
};
Wait wait(const QString &msgID, const QString &url);

// What the table alone says of a request's bound.
double tableSeconds(const QString &msgID, const QString &url);

// Test seam: every bound but those of the long requests is replaced by
// seconds (0 or less: ORVALINDE_REPLY_WAIT's again, else the table). Test
// runs of the application set ORVALINDE_REPLY_WAIT (seconds) for the same
// purpose, so that a loaded machine does not fail requests under the tests'
// time scale; an unset or unreadable value leaves the table as it is.
void setOrdinaryOverride(double seconds);
// Test seam: the table's own bounds, ORVALINDE_REPLY_WAIT's set aside too,
// until the next setOrdinaryOverride (a test that judges what is late).
void useTableBounds();
std::optional<double> ordinaryOverride();

} // namespace QOVAReplyBounds
