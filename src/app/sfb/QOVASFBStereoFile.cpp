/*
 * Reads, edits and writes a UTF-16 little-endian registry-style text file so that it does or does
 * not hold a stereo section, the kHeader line followed by the kEntryKey entry. applyStereo works
 * on the text alone. It keeps each line's own ending, so joinLines gives back every untouched line
 * exactly as it was read. setStereoEnable does the file side: it reads and decodes the file, takes
 * off and puts back the byte-order mark, calls applyStereo, encodes the result and writes it
 * through QSaveFile. defaultPath puts the file under XDG_CONFIG_HOME, or under ~/.config when that
 * variable is unset or empty.
 */
#include "QOVASFBStereoFile.h"

#include "log/log.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>
#include <QStringList>

#include <vector>

namespace {

const QString kHeader = QStringLiteral("[HKEY_CURRENT_USER\\SOFTWARE\\MICROSOFT\\RTC\\ENGINE]");
const QString kEntryKey = QStringLiteral("\"StereoConfiguration\"");

// One line of the file with the line end it had ("\r\n", "\n", "\r" or none).
struct FileLine {
    QString text;
    QString end;
};

// A "\r\n" pair is one line end of length 2, and a lone "\r" or "\n" is a line end of length 1;
// for example "a\r\nb\nc" gives {"a","\r\n"}, {"b","\n"}, {"c",""}. Empty content gives no lines,
// and a trailing line end adds no empty last line.
std::vector<FileLine> splitLines(const QString &content)
{
    std::vector<FileLine> lines;
    qsizetype start = 0;
    const qsizetype n = content.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = content.at(i);
        if (c != u'\r' && c != u'\n')
            continue;
        qsizetype endLength = (c == u'\r' && i + 1 < n && content.at(i + 1) == u'\n') ? 2 : 1;
        lines.push_back({content.mid(start, i - start), content.mid(i, endLength)});
        // Steps over the '\n' of a "\r\n" pair so that it is not read as a second, empty line.
        i += endLength - 1;
        start = i + 1;
    }
    if (start < n)
        lines.push_back({content.mid(start), QString()});
    return lines;
}

QString joinLines(const std::vector<FileLine> &lines)
{
    QString out;
    for (const FileLine &line : lines)
        out += line.text + line.end;
    return out;
}

bool isBlank(const QString &text) { return text.trimmed().isEmpty(); }

// Trimmed, case-insensitive prefix match: leading spaces, different case or text after the header
// still count as the header.
bool isHeader(const QString &text)
{
    return text.trimmed().startsWith(kHeader, Qt::CaseInsensitive);
}

// After trimming, any line starting with '[' ends the section that is being scanned.
bool isSectionStart(const QString &text) { return text.trimmed().startsWith(u'['); }

bool isStereoEntry(const QString &text)
{
    return text.trimmed().startsWith(kEntryKey, Qt::CaseInsensitive);
}

} // namespace

// The section carries no line end after its entry line.
QString QOVASFBStereoFile::stereoSection()
{
    return kHeader + QStringLiteral("\r\n") + kEntryKey + QStringLiteral("=dword:00000001");
}

QString QOVASFBStereoFile::defaultPath()
{
    QString config = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (config.isEmpty())
        config = QDir::homePath() + QStringLiteral("/.config");
    return config + QStringLiteral("/rtcpal_registry.reg");
}

QString QOVASFBStereoFile::applyStereo(const QString &content, bool enable)
{
    std::vector<FileLine> lines = splitLines(content);

    // Only the first header is found; any later copies are left as they are.
    size_t header = lines.size();
    for (size_t i = 0; i < lines.size(); ++i) {
        if (isHeader(lines[i].text)) {
            header = i;
            break;
        }
    }
    // With no header, switching off changes nothing, and switching on appends the section after a
    // "\r\n".
    if (header == lines.size()) {
        if (!enable)
            return content;
        return content + QStringLiteral("\r\n") + stereoSection();
    }

    size_t entry = lines.size();
    size_t next = header + 1;
    // The entry is recognised only when it is the first non-blank line after the header; an entry
    // further down the section is not found.
    while (next < lines.size() && isBlank(lines[next].text))
        ++next;
    if (next < lines.size() && isStereoEntry(lines[next].text))
        entry = next;

    if (enable) {
        // The section replaces the header (and the entry); the line end that
        // followed the last replaced line stays.
        const size_t last = entry != lines.size() ? entry : header;
        const QString end = lines[last].end;
        lines.erase(lines.begin() + qsizetype(header), lines.begin() + qsizetype(last) + 1);
        const QString entryLine = kEntryKey + QStringLiteral("=dword:00000001");
        lines.insert(lines.begin() + qsizetype(header),
                     {FileLine{kHeader, QStringLiteral("\r\n")}, FileLine{entryLine, end}});
        return joinLines(lines);
    }

    // The entry goes; the header goes with it when nothing but blank lines
    // would be left in its section.
    size_t first = entry != lines.size() ? entry : header;
    size_t last = entry != lines.size() ? entry : header;
    bool empty = true;
    // Scans the header's section up to the next '[' line or the end, ignoring the entry and blank
    // lines.
    for (size_t i = header + 1; i < lines.size() && !isSectionStart(lines[i].text); ++i) {
        if (i != entry && !isBlank(lines[i].text)) {
            empty = false;
            break;
        }
    }
    // An emptied section loses its header as well, or only its header when it had no entry; a
    // section with other lines and no entry needs no change.
    if (empty)
        first = header;
    else if (entry == lines.size())
        return content;
    if (lines[last].end.isEmpty() && first > 0) {
        // The removed lines ended the content: the line end before them
        // belonged to them, so it goes too.
        lines[first - 1].end.clear();
    }
    // For example, "a\r\nH\r\nE" (H the header, E the entry) clears the "\r\n" after "a" and
    // removes both lines, leaving "a".
    lines.erase(lines.begin() + qsizetype(first), lines.begin() + qsizetype(last) + 1);
    return joinLines(lines);
}

// Returns false when the read or the write fails; returns true without writing when the file is
// absent and stereo is being switched off.
bool QOVASFBStereoFile::setStereoEnable(const QString &path, bool enable)
{
    QString content;
    const bool exists = QFileInfo::exists(path);
    if (exists) {
        QOVA_LOG(INFO, UI, "registry file has existed.");
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            QOVA_LOG(ERROR, UI, "Read register file failed, error code is 0x%08x",
                     unsigned(file.error()));
            return false;
        }
        const QByteArray bytes = file.readAll();
        if (file.error() != QFileDevice::NoError) {
            QOVA_LOG(ERROR, UI, "Read register file failed, error code is 0x%08x",
                     unsigned(file.error()));
            return false;
        }
        QOVA_LOG(INFO, UI, "encoding type is NSUTF16LittleEndianStringEncoding");
        QByteArray body = bytes;
        // The FF FE mark is removed before decoding; an odd last byte is dropped by the size / 2.
        if (body.startsWith("\xff\xfe"))
            body.remove(0, 2);
        content = QString::fromUtf16(reinterpret_cast<const char16_t *>(body.constData()),
                                     body.size() / 2);
        content = applyStereo(content, enable);
        // The mark is put back only when the file had one; a newly made file gets none.
        if (bytes.startsWith("\xff\xfe"))
            content.prepend(QChar(0xFEFF));
    } else {
        if (!enable)
            return true;  // nothing to switch off
        content = stereoSection();
    }

    QDir().mkpath(QFileInfo(path).absolutePath());
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // write leaves the old file in place.
    QSaveFile out(path);
    bool ok = out.open(QIODevice::WriteOnly);
    if (ok) {
        QByteArray encoded;
        encoded.reserve(content.size() * 2);
        // Low byte then high byte for each UTF-16 unit, which is little-endian order.
        for (QChar c : content) {
            const char16_t u = c.unicode();
            encoded.append(char(u & 0xFF));
            encoded.append(char(u >> 8));
        }
        // A short write counts as a failure just as a failed commit does.
        ok = out.write(encoded) == encoded.size() && out.commit();
    }
    if (ok)
        QOVA_LOG(INFO, UI, "Write Register file successfully.");
    else
        QOVA_LOG(ERROR, UI, "Write Register file failed, error code is 0x%08x", unsigned(out.error()));
    return ok;
}
