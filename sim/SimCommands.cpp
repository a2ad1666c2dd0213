/*
 * Turns a command, already split into words, into actions on a SimBus and its devices: w[0] names
 * the command and w[1] is usually a device serial looked up with SimBus::device(). plug, unplug,
 * list and reenumerate are handled inline in runSimCommand; event, fault, setting and info go to
 * helpers. Every path returns a SimCommandResult: a success flag plus lines, which hold the output
 * of listings or the single reason for a failure. Most fault kinds edit a copy of the device's
 * SimFaults and store it back, so faults pile up until "clear"; the DFU, camera-control,
 * catalogue-request and release kinds act on other objects instead and return without storing it.
 * simCommandUsage() holds the help text for all of it.
 */
#include "sim/SimCommands.h"

#include <algorithm>
#include <cctype>

#include "sim/SimBus.h"
#include "sim/SimFamily.h"
#include "sim/catalogue/SimCatalogueRequestHandler.h"
#include "sim/dfu/SimDfuHandler.h"
#include "sim/uvc/SimUvcControlHandler.h"

#include <QJsonDocument>

#include <climits>

namespace sim {

namespace {

// The reason becomes the result's only line.
SimCommandResult fail(const QString &why)
{
    return {false, {why}};
}

// Base 0 reads "0x10" as 16. The range is checked on the 64-bit value before narrowing, so
// "5000000000" fails instead of wrapping; on failure *value is left as it was.
bool toInt(const QString &text, int *value, int min, int max)
{
    bool ok = false;
    const qlonglong v = text.toLongLong(&ok, 0);
    if (!ok || v < min || v > max)
        return false;
    *value = int(v);
    return true;
}

// Presence is checked before mode, so a device off the bus shows as "away" whatever mode it will
// return in.
QString modeText(const SimDevice &device)
{
    if (!device.isPresent())
        return QStringLiteral("away");
    return device.mode() == Mode::Dfu ? QStringLiteral("dfu") : QStringLiteral("run");
}

// The DFU side of a device, when it has one.
std::shared_ptr<SimDfuHandler> dfuHandlerOf(const SimDevice &device)
{
    // The first control handler that is a SimDfuHandler wins; null when the device has none.
    for (const auto &handler : device.controlHandlers()) {
        if (auto dfu = std::dynamic_pointer_cast<SimDfuHandler>(handler))
            return dfu;
    }
    return nullptr;
}

// The camera controls of a device, when it has them.
std::shared_ptr<SimUvcControlHandler> uvcHandlerOf(const SimDevice &device)
{
    // The first control handler that is a SimUvcControlHandler wins; null when the device has
    // none.
    for (const auto &handler : device.controlHandlers()) {
        if (auto uvc = std::dynamic_pointer_cast<SimUvcControlHandler>(handler))
            return uvc;
    }
    return nullptr;
}

// Takes `taken` camera control writes (SET_CUR), then answers the next one
// with error instead of taking it; the writes after that are taken again.
SimUvcControlHandler::Fault uvcWriteErrorAfter(int taken, platform::UsbError error)
{
    // The handler asks under its own lock, one request at a time.
    auto writes = std::make_shared<int>(0);
    // The counter lives in a shared_ptr so every copy of the returned function counts the same
    // writes. Only class requests sent to an interface with SET_CUR are counted; everything else
    // passes untouched. With taken = 2 the first two writes see 0 and 1 and are taken, the third
    // sees 2 and gets the error, and since the counter keeps rising past 2 no later write matches
    // again.
    return [writes, taken, error](const platform::UsbSetup &setup) -> std::optional<platform::UsbError> {
        constexpr uint8_t kSetCur = 0x01;
        if (setup.bmRequestType != 0x21 || setup.bRequest != kSetCur)
            return std::nullopt;
        if ((*writes)++ == taken)
            return error;
        return std::nullopt;
    };
}

// w[1] is the serial and w[2] the fault kind; needs(n) demands exactly n words after the kind, so
// surplus words make a kind fall through to the final failure.
SimCommandResult fault(SimBus &bus, const QStringList &w)
{
    if (w.size() < 3)
        return fail(QStringLiteral("usage: fault SERIAL KIND [ARGS]"));
    auto device = bus.device(w[1]);
    if (!device)
        return fail(QStringLiteral("no device %1").arg(w[1]));
    // A copy of the current faults: the branches change one field and the copy is stored at the
    // end, so earlier faults stay in force.
    SimFaults f = device->faults();
    const QString kind = w[2];
    int a = 0;
    int b = 0;
    auto needs = [&](int count) { return w.size() == 3 + count; };
    // Null when the device's request handler is some other type; the kinds that need it then fail
    // with a message.
    auto catalogue = std::dynamic_pointer_cast<SimCatalogueRequestHandler>(device->requestHandler());
    auto dfu = dfuHandlerOf(*device);
    auto uvc = uvcHandlerOf(*device);
    // Clears the SimFaults and every handler-side fault as well: the camera fault, the catalogue's
    // request failures and upgrade hang, and the four DFU fault settings. Other DFU settings are
    // kept as they were.
    if (kind == QLatin1String("clear") && needs(0)) {
        f = SimFaults();
        if (uvc)
            uvc->setFault({});
        if (catalogue) {
            catalogue->clearRequestFailures();
            catalogue->setRemoteUpgradeHangs(false);
        }
        if (dfu) {
            SimDfuConfig c = dfu->config();
            c.resetOnFinalBlock = false;
            c.keepOldFirmware = false;
            c.hangAfterFinalBlock = false;
            c.errorAfterBlocks.reset();
            dfu->setConfig(c);
        }
    } else if (kind == QLatin1String("dfu-write-error-after") && needs(1) && toInt(w[3], &a, 0, 1000000)) {
        if (!dfu)
            return fail(QStringLiteral("device %1 has no DFU side").arg(w[1]));
        SimDfuConfig c = dfu->config();
        // From now on a download errs on the block after the first a blocks; the other DFU
        // settings are kept.
        c.errorAfterBlocks = a;
        dfu->setConfig(c);
        return {true, {}};
    } else if (kind == QLatin1String("uvc-write-error-after") && needs(2) && toInt(w[3], &a, 0, 1000000)
               && (w[4] == QLatin1String("stall") || w[4] == QLatin1String("timeout"))) {
        if (!uvc)
            return fail(QStringLiteral("device %1 has no camera controls").arg(w[1]));
        // The fourth word chooses the error returned; anything other than stall or timeout was
        // already rejected by the branch condition.
        uvc->setFault(uvcWriteErrorAfter(
            a, w[4] == QLatin1String("stall") ? platform::UsbError::Stall : platform::UsbError::Timeout));
        return {true, {}};
    } else if ((kind == QLatin1String("dfu-reset-on-final-block")
                || kind == QLatin1String("dfu-keep-old-firmware")
                || kind == QLatin1String("dfu-hang-on-final-block")) && needs(0)) {
        if (!dfu)
            return fail(QStringLiteral("device %1 has no DFU side").arg(w[1]));
        SimDfuConfig c = dfu->config();
        // Only the named flag is set and the others keep their values, so several of these kinds
        // can be combined by issuing them one after another.
        if (kind == QLatin1String("dfu-reset-on-final-block"))
            c.resetOnFinalBlock = true;
        else if (kind == QLatin1String("dfu-keep-old-firmware"))
            c.keepOldFirmware = true;
        else
            c.hangAfterFinalBlock = true;
        dfu->setConfig(c);
        return {true, {}};
    } else if (kind == QLatin1String("request") && w.size() >= 6
               && (w[3] == QLatin1String("GET") || w[3] == QLatin1String("PUT")) && toInt(w[5], &a, 0, 999)) {
        if (!catalogue)
            return fail(QStringLiteral("device %1 answers no catalogue requests").arg(w[1]));
        // The boolean passed is true for GET and false for PUT.
        catalogue->failRequest(w[4], w[3] == QLatin1String("GET"), a, w.mid(6).join(QLatin1Char(' ')));
        return {true, {}};
    } else if (kind == QLatin1String("remote-upgrade-hangs") && needs(0)) {
        if (!catalogue)
            return fail(QStringLiteral("device %1 answers no catalogue requests").arg(w[1]));
        catalogue->setRemoteUpgradeHangs(true);
        return {true, {}};
    } else if (kind == QLatin1String("no-reply") && needs(0)) {
        f.noReply = true;
    } else if (kind == QLatin1String("delay") && needs(1) && toInt(w[3], &a, 0, 3600000)) {
        // Up to 3600000 ms, one hour, of added reply delay.
        f.replyDelayMs = a;
    } else if (kind == QLatin1String("hold-reply") && needs(2)
               && (w[3] == QLatin1String("GET") || w[3] == QLatin1String("PUT"))) {
        // The method and URL to match are stored as typed; "release" below lets the held replies
        // go.
        f.holdMethod = w[3];
        f.holdUrl = w[4];
    } else if (kind == QLatin1String("release") && needs(0)) {
        // Acts on the device at once and returns, leaving the stored faults as they are.
        device->releaseDelayedReplies();
        return {true, {}};
    } else if (kind == QLatin1String("status") && w.size() >= 4 && toInt(w[3], &a, 0, 999)) {
        // The text may span several words; they are joined with single spaces.
        f.statusCode = a;
        f.statusString = w.mid(4).join(QLatin1Char(' '));
    } else if (kind == QLatin1String("read-fail") && needs(1) && toInt(w[3], &a, 0, 1000000)) {
        // The index counts report reads within each reply, starting at 0 for the first frame.
        f.readFailAt = a;
    } else if (kind == QLatin1String("set-fail") && needs(1) && toInt(w[3], &a, 0, 1000000)) {
        f.setFailAt = a;
    } else if (kind == QLatin1String("set-never-sent") && needs(1) && toInt(w[3], &a, 0, 1000000)) {
        f.setNeverSentAt = a;
    } else if (kind == QLatin1String("set-fail-taken") && needs(1) && toInt(w[3], &a, 0, 1000000)) {
        f.setFailTakenAt = a;
    } else if (kind == QLatin1String("set-stall-taken") && needs(1) && toInt(w[3], &a, 0, 1000000)) {
        f.setStallTakenAt = a;
    } else if (kind == QLatin1String("msg-id") && needs(1) && toInt(w[3], &a, INT_MIN, INT_MAX)) {
        // Stored as an override of the "msg_id" head key; a second msg-id replaces the first.
        f.headOverrides.insert(QStringLiteral("msg_id"), a);
    } else if (kind == QLatin1String("drop-head-key") && needs(1)) {
        // Keys are appended, so several drop-head-key commands remove several keys; only "clear"
        // empties the list.
        f.headRemovals.append(w[3]);
    } else if (kind == QLatin1String("raw-head") && w.size() >= 3) {
        // Every word after the kind, joined with spaces, becomes the raw head as UTF-8 bytes.
        f.rawHead = w.mid(3).join(QLatin1Char(' ')).toUtf8();
    } else if (kind == QLatin1String("lengths") && needs(2) && toInt(w[3], &a, 0, 0xFFFF)) {
        // The body length is read apart as an unsigned 64-bit number so it can use the full 32-bit
        // range that toInt's int would not hold, e.g. 0xFFFFFFFF; the head length is limited to 16
        // bits.
        bool ok = false;
        const qulonglong body = w[4].toULongLong(&ok, 0);
        if (!ok || body > 0xFFFFFFFFull)
            return fail(QStringLiteral("bad body length %1").arg(w[4]));
        f.firstFrameHeadLength = uint16_t(a);
        f.firstFrameBodyLength = uint32_t(body);
    } else if (kind == QLatin1String("frame-type") && needs(2) && toInt(w[3], &a, 0, 1000000)
               && toInt(w[4], &b, 0, 255)) {
        // K picks the reply frame and TYPE, range-checked to 0 to 255, fits the byte stored.
        f.frameTypeAt = a;
        f.frameType = uint8_t(b);
    } else if (kind == QLatin1String("report-time") && needs(1) && toInt(w[3], &a, 0, 1000)) {
        f.reportTimeMs = a;
    } else if (kind == QLatin1String("unplug-at-frame") && needs(1) && toInt(w[3], &a, 0, 1000000)) {
        f.unplugAtFrame = a;
    } else if (kind == QLatin1String("stay-away") && needs(0)) {
        f.stayAway = true;
    } else if (kind == QLatin1String("writes-only") && needs(0)) {
        f.writesOnly = true;
    } else {
        return fail(QStringLiteral("unknown fault or bad arguments: %1").arg(w.mid(2).join(QLatin1Char(' '))));
    }
    device->setFaults(f);
    return {true, {}};
}

// Presence is checked before mode so an absent device gets "not on the bus" rather than a mode
// message. wifi and remote send report kind 2 or 3 with a 16-bit code; upgrade-notice sends kind 1
// with value 1; not-ready sends kind 0 with value 0.
SimCommandResult event(SimBus &bus, const QStringList &w)
{
    if (w.size() < 3)
        return fail(QStringLiteral("usage: event SERIAL wifi|remote CODE | upgrade-notice | not-ready"));
    auto device = bus.device(w[1]);
    if (!device)
        return fail(QStringLiteral("no device %1").arg(w[1]));
    // Only a device running its firmware on the bus raises input reports.
    if (!device->isPresent())
        return fail(QStringLiteral("%1 is not on the bus").arg(w[1]));
    if (device->mode() == Mode::Dfu)
        return fail(QStringLiteral("%1 is in DFU mode and raises no events").arg(w[1]));
    int code = 0;
    if ((w[2] == QLatin1String("wifi") || w[2] == QLatin1String("remote")) && w.size() == 4
        && toInt(w[3], &code, 0, 0xFFFF)) {
        device->raiseInputReport(w[2] == QLatin1String("wifi") ? 2 : 3, uint16_t(code));
    } else if (w[2] == QLatin1String("upgrade-notice") && w.size() == 3) {
        device->raiseInputReport(1, 1);
    } else if (w[2] == QLatin1String("not-ready") && w.size() == 3) {
        device->raiseInputReport(0, 0);
    } else {
        return fail(QStringLiteral("unknown event: %1").arg(w.mid(2).join(QLatin1Char(' '))));
    }
    return {true, {}};
}

// With the serial alone it lists the device_info fields; otherwise it sets one field, marks one
// absent, or clears them all.
SimCommandResult info(SimBus &bus, const QStringList &w)
{
    if (w.size() < 2)
        return fail(QStringLiteral("usage: info SERIAL [KEY VALUE... | KEY --absent | clear]"));
    auto device = bus.device(w[1]);
    if (!device)
        return fail(QStringLiteral("no device %1").arg(w[1]));
    auto state = std::dynamic_pointer_cast<SimCatalogueRequestHandler>(device->requestHandler());
    if (!state)
        return fail(QStringLiteral("device %1 answers no device_info").arg(w[1]));
    if (w.size() == 2) {
        SimCommandResult result{true, {}};
        const QJsonObject fields = state->deviceInfoFields();
        // A QJsonDocument cannot hold a bare scalar, so each non-string value is wrapped in a
        // one-element array and the brackets cut off: 3 becomes "[3]" and then "3". Strings are
        // shown without quotes.
        for (auto it = fields.begin(); it != fields.end(); ++it) {
            const QJsonValue value = it.value();
            result.lines.append(it.key() + QLatin1Char(' ')
                                + (value.isString() ? value.toString()
                                                    : QString::fromUtf8(QJsonDocument(QJsonArray{value})
                                                                            .toJson(QJsonDocument::Compact))
                                                          .mid(1)
                                                          .chopped(1)));
        }
        // Keys marked absent follow the set fields, in the same form the set command takes.
        for (const QString &key : state->deviceInfoRemovals())
            result.lines.append(key + QStringLiteral(" --absent"));
        return result;
    }
    if (w.size() == 3 && w[2] == QLatin1String("clear")) {
        state->clearDeviceInfoFields();
        return {true, {}};
    }
    // Three words other than "clear" carry a key but no value.
    if (w.size() < 4)
        return fail(QStringLiteral("usage: info SERIAL KEY VALUE... | KEY --absent | clear"));
    if (w.size() == 4 && w[3] == QLatin1String("--absent")) {
        // An undefined value is what the absent form sets; the listing above then shows the key
        // with --absent.
        state->setDeviceInfoField(w[2], QJsonValue(QJsonValue::Undefined));
        return {true, {}};
    }
    // The text is converted for the given key, the value words joined with spaces; no value means
    // the text does not suit that key.
    const auto value = SimCatalogueRequestHandler::deviceInfoValueFromText(w[2], w.mid(3).join(QLatin1Char(' ')));
    if (!value)
        return fail(QStringLiteral("bad value for %1: %2").arg(w[2], w.mid(3).join(QLatin1Char(' '))));
    state->setDeviceInfoField(w[2], *value);
    return {true, {}};
}

// A value typed for a setting: JSON when it reads as JSON (true, 3,
// "text"), else the text itself.
QJsonValue settingValueFromText(const QString &text)
{
    // Wrapping in brackets lets scalars parse: "true" gives true, "3" gives 3, "\"x\"" gives "x".
    // Plain words fail to parse and come back as text, and "1, 2" parses to two elements, so it
    // too stays the text "1, 2".
    const QJsonDocument document = QJsonDocument::fromJson(QStringLiteral("[%1]").arg(text).toUtf8());
    if (document.isArray() && document.array().size() == 1)
        return document.array().first();
    return text;
}

SimCommandResult setting(SimBus &bus, const QStringList &w)
{
    const QString usage =
        QStringLiteral("usage: setting SERIAL GROUP [KEY VALUE... | KEY --absent | KEY --hex HEX | KEY --file PATH]");
    // Four words would name a key with no value, so they are refused before any lookup.
    if (w.size() < 3 || w.size() == 4)
        return fail(usage);
    auto device = bus.device(w[1]);
    if (!device)
        return fail(QStringLiteral("no device %1").arg(w[1]));
    auto state = std::dynamic_pointer_cast<SimCatalogueRequestHandler>(device->requestHandler());
    if (!state)
        return fail(QStringLiteral("device %1 has no settings").arg(w[1]));
    // Null for an unknown group; the error lists the known groups.
    const std::optional<QJsonObject> group = state->settingsOf(w[2]);
    if (!group)
        return fail(QStringLiteral("no settings group %1 (one of %2)")
                        .arg(w[2], SimCatalogueRequestHandler::settingGroups().join(QLatin1Char(' '))));
    // Three words show the whole group as compact JSON.
    if (w.size() == 3)
        return {true, {QString::fromUtf8(QJsonDocument(*group).toJson(QJsonDocument::Compact))}};
    if (w.size() >= 5 && w[4] == QLatin1String("--hex")) {
        // Any bytes: hexadecimal digits, two per byte (white space allowed).
        QByteArray digits = w.mid(5).join(QString()).toLatin1();
        digits.replace(' ', QByteArray());
        // An odd digit count is refused: "0a1" leaves half a byte.
        const bool even = digits.size() % 2 == 0;
        const bool hex = std::all_of(digits.begin(), digits.end(), [](char c) { return std::isxdigit(uchar(c)); });
        if (!even || !hex)
            return fail(QStringLiteral("bad hexadecimal value for %1 (two digits per byte)").arg(w[3]));
        state->setSettingBytes(w[2], w[3], QByteArray::fromHex(digits));
        return {true, {}};
    }
    // --absent counts only as the fifth and last word; with more words after it the whole text
    // becomes the value instead.
    const QJsonValue value = w.size() == 5 && w[4] == QLatin1String("--absent")
                                 ? QJsonValue(QJsonValue::Undefined)
                                 : settingValueFromText(w.mid(4).join(QLatin1Char(' ')));
    state->setSetting(w[2], w[3], value);
    return {true, {}};
}

} // namespace

// An empty word list fails at once; any unmatched first word reaches the unknown-command failure
// at the end.
SimCommandResult runSimCommand(SimBus &bus, const QStringList &w)
{
    if (w.isEmpty())
        return fail(QStringLiteral("no command"));
    const QString &command = w[0];
    if (command == QLatin1String("plug")) {
        if (w.size() < 2)
            return fail(QStringLiteral("usage: plug FAMILY:SERIAL[:dfu|:oob] ..."));
        // Each word after plug is passed to plugList on its own and must plug exactly one device.
        // The loop stops at the first word that does not, and devices plugged for earlier words
        // stay on the bus.
        for (int i = 1; i < w.size(); ++i) {
            QString error;
            if (bus.plugList(w[i], &error) != 1)
                return fail(error.isEmpty() ? QStringLiteral("bad device %1").arg(w[i]) : error);
        }
        return {true, {}};
    }
    if (command == QLatin1String("unplug")) {
        if (w.size() != 2)
            return fail(QStringLiteral("usage: unplug SERIAL"));
        if (!bus.unplug(w[1]))
            return fail(QStringLiteral("no device %1").arg(w[1]));
        return {true, {}};
    }
    if (command == QLatin1String("list")) {
        SimCommandResult result{true, {}};
        for (const auto &device : bus.devices()) {
            // One line per device in the order devices() returns them: family key, serial, run,
            // dfu or away, firmware version and name.
            result.lines.append(QStringLiteral("%1 %2 %3 %4 %5")
                                    .arg(familyKey(device->family()), device->serialNumber(),
                                         modeText(*device), device->firmwareVersion(),
                                         device->deviceName()));
        }
        return result;
    }
    if (command == QLatin1String("event"))
        return event(bus, w);
    if (command == QLatin1String("fault"))
        return fault(bus, w);
    if (command == QLatin1String("setting"))
        return setting(bus, w);
    if (command == QLatin1String("info"))
        return info(bus, w);
    if (command == QLatin1String("reenumerate")) {
        // The delay defaults to 1000 ms; an optional fourth word sets it from 0 to 3600000. Any
        // other word count or mode word is a usage error.
        int delay = 1000;
        if (w.size() < 3 || w.size() > 4 || (w[2] != QLatin1String("run") && w[2] != QLatin1String("dfu"))
            || (w.size() == 4 && !toInt(w[3], &delay, 0, 3600000)))
            return fail(QStringLiteral("usage: reenumerate SERIAL run|dfu [MS]"));
        auto device = bus.device(w[1]);
        if (!device)
            return fail(QStringLiteral("no device %1").arg(w[1]));
        // The device leaves the bus and comes back in the chosen mode after the delay.
        device->reenumerate(w[2] == QLatin1String("dfu") ? Mode::Dfu : Mode::Run, delay);
        return {true, {}};
    }
    return fail(QStringLiteral("unknown command %1").arg(command));
}

QString simCommandUsage()
{
    // The help text shown for these commands.
    return QStringLiteral(
        "Commands:\n"
        "  plug FAMILY:SERIAL[:dfu|:oob] ...  plug devices (FAMILY orbrin, vasko or\n"
        "                                 pirok; :dfu starts the device in DFU mode,\n"
        "                                 :oob with its out-of-box set-up pending)\n"
        "  unplug SERIAL                  pull a device out\n"
        "  list                           one line per device: family serial\n"
        "                                 run|dfu|away version name\n"
        "  event SERIAL wifi CODE         raise a Wi-Fi event (input report kind 2)\n"
        "  event SERIAL remote CODE       raise a remote-control event (kind 3)\n"
        "  event SERIAL upgrade-notice    reply-ready report with byte 2 = 1\n"
        "  event SERIAL not-ready         reply-not-ready report (kind 0)\n"
        "                                 (events need a device on the bus in run mode)\n"
        "  reenumerate SERIAL run|dfu [MS]  leave the bus and come back in that mode\n"
        "                                 after MS milliseconds (default 1000)\n"
        "  info SERIAL                    the device_info fields set on the device\n"
        "  info SERIAL KEY VALUE...       answer device_info with KEY set to VALUE\n"
        "                                 (e.g. remote_name, remote_battery_status,\n"
        "                                 remote_active 1, wifi_signal_strength,\n"
        "                                 provision_status, provision_server_url,\n"
        "                                 show_alert, usb_mode, network_mode)\n"
        "  info SERIAL KEY --absent       leave KEY out of the reply\n"
        "  info SERIAL clear              forget every field set\n"
        "  setting SERIAL GROUP           a group of settings as its GET reports them\n"
        "                                 (general, bluetooth, audio, tracking,\n"
        "                                 provision, miscellaneous, camera-extension,\n"
        "                                 ethernet-802.1x, ethernet-ipv4)\n"
        "  setting SERIAL GROUP KEY VALUE...  set one setting to VALUE (JSON such as\n"
        "                                 true, 3 or \"x\", else the text), also one\n"
        "                                 a page does not list (ntp_mode ptp)\n"
        "  setting SERIAL GROUP KEY --absent  leave KEY out of the group's reply\n"
        "  setting SERIAL GROUP KEY --hex HEX  set one setting to any bytes, two hex\n"
        "                                 digits a byte (not UTF-8, or long: up to\n"
        "                                 256 KB), sent as they are in the replies\n"
        "  setting SERIAL GROUP KEY --file PATH  the same with the bytes of a file\n"
        "                                 (orvalinde-simctl reads it and sends --hex)\n"
        "  fault SERIAL KIND [ARGS]       faults stay until 'fault SERIAL clear':\n"
        "      no-reply                   take requests, never answer\n"
        "      writes-only                the reply faults (no-reply, delay, status,\n"
        "                                 msg-id, head, read-fail) touch writes alone\n"
        "      delay MS                   announce each reply MS milliseconds late\n"
        "      hold-reply GET|PUT URL     hold back the reply to the next such request,\n"
        "                                 and the replies after it, until released\n"
        "      release                    announce the replies a delay or hold keeps back now\n"
        "      status CODE TEXT...        answer with this status code and text\n"
        "      request GET|PUT URL CODE TEXT...  answer that request alone with this\n"
        "                                 status, leaving the device's settings as they are\n"
        "      read-fail K                the K-th report read of each reply fails\n"
        "                                 (0 = the first frame); the reply is dropped\n"
        "      set-fail K                 stall the K-th frame of each request before\n"
        "                                 taking it\n"
        "      set-never-sent K           the K-th frame of each request never leaves\n"
        "                                 the host (its transfer is shut down first)\n"
        "      set-fail-taken K           take the K-th frame of each request, then\n"
        "                                 report its transfer failed\n"
        "      set-stall-taken K          take the K-th frame of each request, then\n"
        "                                 stall its status stage\n"
        "      msg-id N                   answer with message id N\n"
        "      drop-head-key KEY          leave KEY out of reply heads\n"
        "      raw-head TEXT...           send TEXT as the reply head\n"
        "      lengths HL BL              declare these head/body lengths in the\n"
        "                                 first reply frame\n"
        "      frame-type K TYPE          give reply frame K this frame type\n"
        "      report-time MS             each frame of a request takes MS milliseconds\n"
        "                                 to reach the device (a slow bus)\n"
        "      unplug-at-frame K          leave the bus on the K-th frame of a request\n"
        "      stay-away                  never come back after leaving the bus\n"
        "      dfu-reset-on-final-block   once a firmware download's last block is in,\n"
        "                                 manifest and restart at once, answering no\n"
        "                                 further DFU request\n"
        "      dfu-keep-old-firmware      a firmware download is not installed: the\n"
        "                                 device restarts with the version it ran\n"
        "      dfu-hang-on-final-block    take a firmware download's last block, then\n"
        "                                 stay on the bus in DFU mode and let every\n"
        "                                 further DFU request time out until the\n"
        "                                 device leaves the bus\n"
        "      dfu-write-error-after N    take N blocks of a firmware download, then\n"
        "                                 fail to write the next (dfuERROR, errWRITE)\n"
        "      uvc-write-error-after N stall|timeout  take N camera control writes\n"
        "                                 (UVC SET_CUR), then answer the next one with a\n"
        "                                 stall or a time-out without taking it; the\n"
        "                                 writes after it are taken again\n"
        "      remote-upgrade-hangs       take a remote-control upgrade and never answer\n"
        "                                 it (the remote control out of reach)\n"
        "      clear                      remove every fault\n"
        "SERIAL is the serial the device reports; for Vasko devices the part before\n"
        "the first \".\" is accepted too, so no two devices may share it.\n");
}

} // namespace sim
