/*
 * Looks up how long the channel waits for the reply to a request, and whether the request starts
 * the over-timer. A request is matched first by url against the leading rows of the table, then by
 * its numeric message id. The result comes from an override in seconds when one is set, except for
 * Long rows, which always keep their own bound. The override starts from an environment variable
 * read on first use. It can later be replaced, or switched off with the environment's value
 * ignored, through setOrdinaryOverride and useTableBounds.
 */
#include "QOVAReplyBounds.h"

#include <QtGlobal>

#include <array>
#include <atomic>
#include <vector>

namespace QOVAReplyBounds {

namespace {

using K = Kind;

// The rows naming a url come first: those requests, and only those, start
// the over-timer (the last column).
constexpr Bound kBounds[] = {
    // Long requests: the over-timer's periods, and the remote control's radio.
    {0, "system_log", K::Long, 60.0, "the device packs its log files before the first byte", 60.0},
    {0, "coredump_log", K::Long, 60.0, "the device packs its crash files before the first byte",
     60.0},
    {0, "audio_diagnostic_record_start", K::Long, 350.0,
     "the device records the room for the audio test before it answers", 350.0},
    {0, "audio_diagnostic_record_stop", K::Long, 350.0,
     "the answer waits for the recording under way to be saved", 350.0},
    {33, "remote_control_upgrade", K::Long, 600.0,
     "once the file is sent the video bar installs it on the remote control over the radio: "
     "the answer may come minutes later",
     60.0},

    // Slow writes: the device applies the change before it answers.
    {5, nullptr, K::SlowWrite, 60.0,
     "switching the radio on may join a saved network before the answer"},
    {8, nullptr, K::SlowWrite, 60.0,
     "joining or forgetting a network waits for the association and an address"},
    {66, nullptr, K::SlowWrite, 60.0,
     "joining with another security type waits for the association and an address"},
    {38, nullptr, K::SlowWrite, 60.0, "the wired interface is brought up or down"},
    {40, nullptr, K::SlowWrite, 60.0,
     "addressing or 802.1X is applied and the link renegotiated, an authentication server included"},
    {10, nullptr, K::SlowWrite, 120.0,
     "a configuration import applies every setting, the network's included"},
    {44, nullptr, K::SlowWrite, 120.0,
     "the device makes a key pair and signs the request on its own processor"},
    {46, nullptr, K::SlowWrite, 120.0,
     "the certificate is checked, stored and the services using it reloaded"},
    {47, nullptr, K::SlowWrite, 60.0,
     "certificate files are removed and the services using them reloaded, the network's "
     "802.1X authentication redone with what is left"},
    {51, nullptr, K::SlowWrite, 60.0,
     "the network's authentication is redone with or without checking the server, an "
     "authentication server included"},
    {18, nullptr, K::SlowWrite, 60.0,
     "a restart or factory reset rewrites the settings before the answer"},
    {34, nullptr, K::SlowWrite, 60.0,
     "the device may reach the provisioning server first, over a network that may still be "
     "joining"},
    {65, nullptr, K::SlowWrite, 60.0,
     "the device may ask DHCP for the provisioning server first, waiting for a lease like a "
     "network write"},

    // Slow reads: the device gathers or scans before it answers.
    {7, nullptr, K::SlowRead, 30.0, "the device scans the air for networks"},
    {9, nullptr, K::SlowRead, 30.0, "the whole configuration is written out as a file"},
    {45, nullptr, K::SlowRead, 30.0, "the signing request file is written out"},

    // Quick writes: a setting stored.
    {2, nullptr, K::QuickWrite, 10.0, "name, region and time server stored"},
    {4, nullptr, K::QuickWrite, 10.0, "Bluetooth switches stored"},
    {14, nullptr, K::QuickWrite, 10.0, "pairing is started, not waited for"},
    {15, nullptr, K::QuickWrite, 10.0, "the camera moves to or stores a preset"},
    {16, nullptr, K::QuickWrite, 10.0, "tracking settings stored"},
    {17, nullptr, K::QuickWrite, 10.0, "a password checked or stored"},
    {19, nullptr, K::QuickWrite, 10.0, "audio switches stored"},
    {24, nullptr, K::QuickWrite, 10.0, "on-screen display switch stored"},
    {29, nullptr, K::QuickWrite, 10.0, "the clock set"},
    {30, nullptr, K::QuickWrite, 10.0, "password rule stored"},
    {37, nullptr, K::QuickWrite, 10.0, "camera switches stored"},
    {42, nullptr, K::QuickWrite, 10.0, "power and compatibility switches stored"},
    {50, nullptr, K::QuickWrite, 10.0, "the certificate password stored"},
    {53, nullptr, K::QuickWrite, 10.0, "conversation view switch stored"},
    {55, nullptr, K::QuickWrite, 10.0, "tracking frame stored"},
    {57, nullptr, K::QuickWrite, 10.0, "smooth transition switch stored"},
    {59, nullptr, K::QuickWrite, 10.0, "microphone switch stored"},
    {61, nullptr, K::QuickWrite, 10.0, "stereo switch stored"},
    {64, nullptr, K::QuickWrite, 10.0, "lecture mode switch stored"},

    // Reads: answered from the device's settings and state.
    {1, nullptr, K::Read, kReadSeconds, "settings read"},
    {3, nullptr, K::Read, kReadSeconds, "settings read"},
    {6, nullptr, K::Read, kReadSeconds, "state read"},
    {12, nullptr, K::Read, kReadSeconds, "facts read"},
    {13, nullptr, K::Read, kReadSeconds, "saved networks read"},
    {20, nullptr, K::Read, kReadSeconds, "settings read"},
    {22, nullptr, K::Read, kReadSeconds, "settings read"},
    {23, nullptr, K::Read, kReadSeconds, "settings read"},
    {25, nullptr, K::Read, kReadSeconds, "set-up state read"},
    {26, nullptr, K::Read, kReadSeconds, "a cancel is answered at once"},
    {31, nullptr, K::Read, kReadSeconds, "settings read"},
    {32, nullptr, K::Read, kReadSeconds, "settings read"},
    {35, nullptr, K::Read, kReadSeconds, "settings read"},
    {36, nullptr, K::Read, kReadSeconds, "settings read"},
    {39, nullptr, K::Read, kReadSeconds, "state read"},
    {41, nullptr, K::Read, kReadSeconds, "settings read"},
    {48, nullptr, K::Read, kReadSeconds, "certificate list read"},
    {49, nullptr, K::Read, kReadSeconds, "one certificate read"},
    {52, nullptr, K::Read, kReadSeconds, "settings read"},
    {54, nullptr, K::Read, kReadSeconds, "settings read"},
    {56, nullptr, K::Read, kReadSeconds, "settings read"},
    {60, nullptr, K::Read, kReadSeconds, "settings read"},
    {62, nullptr, K::Read, kReadSeconds, "settings read"},
    {63, nullptr, K::Read, kReadSeconds, "settings read"},
};

// The override in seconds; 0: none; below 0: none, the environment's
// included.
double overrideFromEnvironment()
{
    bool ok = false;
    // An unset or non-numeric variable leaves ok false, and zero or negative seconds are dropped
    // too; all of these give 0, meaning no override.
    const double seconds = qEnvironmentVariable("ORVALINDE_REPLY_WAIT").toDouble(&ok);
    return ok && seconds > 0 ? seconds : 0.0;
}

std::atomic<double> &overrideSeconds()
{
    // Initialised once, on the first call, so the environment is read only then; later changes to
    // the variable count only through setOrdinaryOverride.
    static std::atomic<double> seconds{overrideFromEnvironment()};
    return seconds;
}

// The message ids of the table are small numbers.
constexpr int kIds = 128;

// The row naming url: the requests that start the over-timer, which come
// first (a few lengths compared).
const Bound *findByUrl(const QString &url)
{
    // Their lengths, measured once: most urls differ from them in length.
    static const auto rows = [] {
        std::vector<QLatin1String> urls;
        for (const Bound &bound : kBounds) {
            // The url rows must stay contiguous at the head of kBounds: the scan stops at the
            // first row without a url, so a url row placed after it would never be found.
            if (!bound.url)
                break;
            // Because the scan starts at row 0 and stops at the first gap, index i in rows is also
            // index i in kBounds, which the lookup below relies on.
            urls.emplace_back(bound.url);
        }
        return urls;
    }();
    for (size_t i = 0; i < rows.size(); ++i) {
        // Comparing sizes first rejects most urls without a character comparison; equal sizes fall
        // through to the full comparison.
        if (url.size() == rows[i].size() && url == rows[i])
            return &kBounds[i];
    }
    return nullptr;
}

// A request's row: by url, else by id through an index made once.
const Bound *find(const QString &msgID, const QString &url)
{
    if (const Bound *bound = findByUrl(url))
        return bound;
    static const auto byId = [] {
        std::array<const Bound *, kIds> index{};
        for (const Bound &bound : kBounds) {
            // Rows with a url are left out of the id index, so msgID "33" without the url
            // "remote_control_upgrade" finds nothing. Ids outside 1..127 are skipped. Where two
            // rows share an id, the first one wins.
            if (!bound.url && bound.msgID > 0 && bound.msgID < kIds && !index[size_t(bound.msgID)])
                index[size_t(bound.msgID)] = &bound;
        }
        return index;
    }();
    int id = 0;
    // Only one to three decimal digits are parsed. Leading zeros are accepted ("007" reads as 7),
    // and any other character gives no row.
    if (msgID.isEmpty() || msgID.size() > 3)
        return nullptr;
    for (QChar c : msgID) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return nullptr;
        id = id * 10 + (c.unicode() - '0');
    }
    // Three digits can reach 999, so ids from 128 up are rejected here rather than indexing past
    // the array.
    return id < kIds ? byId[size_t(id)] : nullptr;
}

} // namespace

// The whole table, url rows first, as a read-only view of the static array.
std::span<const Bound> table() { return kBounds; }

Wait wait(const QString &msgID, const QString &url)
{
    const Bound *bound = find(msgID, url);
    Wait wait;
    // The over-timer is set only for a row with a positive over-timer, e.g.
    // "remote_control_upgrade" gives 60 seconds alongside its 600-second wait.
    if (bound && bound->overTimer > 0)
        wait.overTimer = bound->overTimer;
    // Long rows ignore the override: with an override of 5, "system_log" still waits 60 seconds,
    // while id "7" waits 5 instead of its table 30. A request with no row and no override keeps
    // Wait's default seconds.
    if (bound && bound->kind == Kind::Long)
        wait.seconds = bound->seconds;
    else if (const std::optional<double> replaced = ordinaryOverride())
        wait.seconds = *replaced;
    else if (bound)
        wait.seconds = bound->seconds;
    return wait;
}

// The table's bound regardless of any override. An unknown request reads as kReadSeconds, unlike
// wait, which leaves the default.
double tableSeconds(const QString &msgID, const QString &url)
{
    const Bound *bound = find(msgID, url);
    return bound ? bound->seconds : kReadSeconds;
}

void setOrdinaryOverride(double seconds)
{
    // A non-positive argument clears a runtime override by going back to the environment's value
    // (0 if none), not to table bounds alone.
    overrideSeconds() = seconds > 0 ? seconds : overrideFromEnvironment();
}

// The value -1 marks that neither a runtime nor an environment override applies. Only a later
// setOrdinaryOverride changes it again.
void useTableBounds() { overrideSeconds() = -1.0; }

std::optional<double> ordinaryOverride()
{
    // Both 0 and -1 read as no override here. They differ only in that setOrdinaryOverride with a
    // non-positive value reloads the environment's value.
    const double seconds = overrideSeconds().load();
    return seconds > 0 ? std::optional<double>(seconds) : std::nullopt;
}

} // namespace QOVAReplyBounds
