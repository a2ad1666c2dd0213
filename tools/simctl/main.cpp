// orvalinde-simctl: plugs, unplugs and breaks simulated devices of a running
// application through its control socket.

#include "sim/SimCommands.h"
#include "sim/catalogue/SimCatalogueRequestHandler.h"

#include <QCoreApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLocalSocket>

#include <cstdio>
#include <unistd.h>

namespace {

// Uses ORVALINDE_SIM_SOCKET when it is set and non-empty; otherwise builds a per-user name from
// the uid, so a user's tool finds that same user's application. The help text and the connection
// both call this, so the name they show and use always agree.
QString socketName()
{
    const QByteArray env = qgetenv("ORVALINDE_SIM_SOCKET");
    if (!env.isEmpty())
        return QString::fromLocal8Bit(env);
    return QStringLiteral("orvalinde-sim-%1").arg(uint(getuid()));
}

// Fills %1 with the command usage, %2 with the socket name and %3 with the set-up administrator
// password, in the argument order of the arg call below.
void printHelp()
{
    const QString text = QStringLiteral(
        "Usage: orvalinde-simctl COMMAND [ARGS]\n"
        "\n"
        "Changes the simulated devices of a running Orvalinde started with\n"
        "ORVALINDE_BACKEND=sim (or with ORVALINDE_SIM_DEVICES set).\n"
        "\n"
        "%1"
        "\n"
        "Examples:\n"
        "  orvalinde-simctl plug vasko:VS20240005.01\n"
        "  orvalinde-simctl fault OR20240001 status 500 internal error\n"
        "  orvalinde-simctl event OR20240001 wifi 0\n"
        "  orvalinde-simctl setting OR20240001 general ntp_server --hex 6e74c3\n"
        "  orvalinde-simctl setting OR20240001 general device_name --file name.bin\n"
        "\n"
        "Administrator password:\n"
        "  A video bar or network camera plugged already set up (from\n"
        "  ORVALINDE_SIM_DEVICES or by plug without :oob) has the administrator\n"
        "  password \"%3\"; one plugged with :oob takes the factory password\n"
        "  \"admin\" until its set-up wizard sets another.\n"
        "\n"
        "Socket and protocol:\n"
        "  The application listens on the local socket named by ORVALINDE_SIM_SOCKET,\n"
        "  by default \"orvalinde-sim-<uid>\" (%2 here). A client connects and\n"
        "  sends one line: the command's words as a JSON array of strings, e.g.\n"
        "  [\"unplug\",\"OR20240001\"] followed by a newline. The application answers\n"
        "  with lines of UTF-8 text: \"ok\" or \"error\", then the command's output\n"
        "  (or what was wrong), and closes the connection.\n"
        "\n"
        "Exit status: 0 when the application answered ok, 1 when it answered\n"
        "error, 2 when it could not be reached.\n")
                             .arg(sim::simCommandUsage(), socketName(),
                                  sim::SimCatalogueRequestHandler::setUpAdminPassword());
    std::fputs(qPrintable(text), stdout);
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QStringList words = app.arguments().mid(1);
    if (words.isEmpty() || words.first() == QLatin1String("--help") || words.first() == QLatin1String("-h")
        || words.first() == QLatin1String("help")) {
        printHelp();
        // With no command at all, the help is still printed but the exit status is 2; an explicit
        // help request exits 0.
        return words.isEmpty() ? 2 : 0;
    }

    // "setting SERIAL GROUP KEY --file PATH": the file's bytes go as --hex.
    if (words.size() == 6 && words[0] == QLatin1String("setting") && words[4] == QLatin1String("--file")) {
        QFile file(words[5]);
        constexpr qint64 kLargest = 256 * 1024;
        // The size is checked only after a successful open. If the open fails, isOpen is false and
        // the open error is reported instead of the size message. Both cases exit 1 before any
        // connection is tried.
        if (!file.open(QIODevice::ReadOnly) || file.size() > kLargest) {
            std::fprintf(stderr, "orvalinde-simctl: cannot use %s: %s\n", qPrintable(words[5]),
                         file.isOpen() ? "larger than 256 KB" : qPrintable(file.errorString()));
            return 1;
        }
        words[4] = QStringLiteral("--hex");
        // Hex encoding doubles the length, so a 3-byte file becomes 6 hex digits and the largest
        // allowed file becomes 512 KB of text on the single request line.
        words[5] = QString::fromLatin1(file.readAll().toHex());
    }

    QLocalSocket socket;
    const QString name = socketName();
    socket.connectToServer(name);
    // Waits up to 3 s for the connection. A failure exits 2, matching the "could not be reached"
    // status in the help.
    if (!socket.waitForConnected(3000)) {
        std::fprintf(stderr, "orvalinde-simctl: cannot reach %s: %s\n", qPrintable(name),
                     qPrintable(socket.errorString()));
        return 2;
    }
    QJsonArray array;
    for (const QString &w : words)
        array.append(w);
    // The compact JSON array has no embedded newlines, so the trailing newline ends the one-line
    // request the protocol expects.
    socket.write(QJsonDocument(array).toJson(QJsonDocument::Compact) + '\n');
    socket.flush();

    QByteArray answer;
    // Keeps reading while the server holds the connection or data is still buffered. Each wait
    // allows up to 10 s for more bytes, and the loop gives up with whatever has arrived so far.
    while (socket.state() == QLocalSocket::ConnectedState || socket.bytesAvailable() > 0) {
        if (socket.bytesAvailable() == 0 && !socket.waitForReadyRead(10000))
            break;
        answer += socket.readAll();
    }
    // Collects any bytes that became readable as the connection closed after the loop's last read.
    answer += socket.readAll();
    const qsizetype newline = answer.indexOf('\n');
    // The status is the first line, trimmed. For the answer "ok\nX\n", status is "ok" and rest is
    // "X\n". An answer with no newline is all status and leaves rest empty.
    const QByteArray status = answer.left(newline < 0 ? answer.size() : newline).trimmed();
    const QByteArray rest = newline < 0 ? QByteArray() : answer.mid(newline + 1);
    if (status == "ok") {
        std::fputs(rest.constData(), stdout);
        return 0;
    }
    if (status == "error") {
        std::fprintf(stderr, "orvalinde-simctl: %s", rest.constData());
        return 1;
    }
    // Any other status, including an empty answer after a timeout or early close, is treated as no
    // answer and exits 2.
    std::fprintf(stderr, "orvalinde-simctl: no answer from %s\n", qPrintable(name));
    return 2;
}
