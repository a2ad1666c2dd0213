#pragma once
// The log a test's application has written so far into its log folder. The
// log is written by its own thread: a marker line is logged and the files
// are read until they hold it (turning the event loop meanwhile), so every
// line logged before the call is in the text returned.

#include "HungTestBound.h"
#include "log/log.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QString>
#include <QThread>

#include <atomic>

namespace testsupport {

// What the log files of the folder hold now (all of it once the log has
// stopped: log_stop writes what was queued).
inline QString loggedText(const QString &folder)
{
    QString all;
    const QDir dir(folder);
    for (const QString &name : dir.entryList({QStringLiteral("*.log")}, QDir::Files)) {
        QFile file(dir.filePath(name));
        if (file.open(QIODevice::ReadOnly))
            all += QString::fromUtf8(file.readAll());
    }
    return all;
}

inline QString logText(const QString &folder)
{
    static std::atomic<int> markers{0};
    const QString marker = QStringLiteral("test log marker %1").arg(++markers);
    QOVA_LOG(INFO, OTHERS, "%s", qUtf8Printable(marker));
    QString all;
    const QDeadlineTimer deadline(hungTestBoundMs());
    while (true) {
        all = loggedText(folder);
        if (all.contains(marker) || deadline.hasExpired())
            return all;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::msleep(1);
    }
}

} // namespace testsupport
