#include "CommandLine.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <iterator>

namespace {

// The toolkit's options, as the application object takes them: those that
// take the next argument as their value, and those that stand alone. Each
// may be written with one dash or two; "-style=Fusion" is also a form.
const char *const kToolkitOptionsWithValue[] = {
    "platform", "platformpluginpath", "platformtheme", "plugin", "qwindowgeometry", "qwindowicon",
    "qwindowtitle", "session", "display", "geometry", "name", "title", "style", "stylesheet",
};
const char *const kToolkitOptions[] = {"reverse", "widgetcount", "nograb", "dograb", "sync"};

// Compares the name exactly and case-sensitively against each entry in [first, last); an empty
// range gives false.
bool isIn(const QString &name, const char *const *first, const char *const *last)
{
    for (auto it = first; it != last; ++it) {
        if (name == QLatin1String(*it))
            return true;
    }
    return false;
}

} // namespace

// Each byte string is read in the local 8-bit encoding, then the list form does the parsing, so
// both forms agree.
CommandLine CommandLine::parse(int argc, char *argv[])
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    return parse(arguments);
}

CommandLine CommandLine::parse(const QStringList &arguments)
{
    CommandLine command;
    // m_program keeps its default when the list or its first entry is empty; otherwise only the
    // file name is kept, so "/usr/bin/orvalinde" gives "orvalinde".
    if (!arguments.isEmpty() && !arguments.first().isEmpty())
        command.m_program = QFileInfo(arguments.first()).fileName();
    // Records the refused argument and returns a copy of command, so parsing ends at the first
    // refusal and any help or version action seen before it is overwritten.
    const auto refuse = [&command](const QString &argument, bool missingValue) {
        command.m_action = Refuse;
        command.m_refused = argument;
        command.m_missingValue = missingValue;
        return command;
    };
    for (int i = 1; i < arguments.size(); ++i) {
        const QString &argument = arguments.at(i);
        // Help is set whatever came before, version only while the action is still Run, so "-v -h"
        // and "-h -v" both show help.
        if (argument == QLatin1String("-h") || argument == QLatin1String("--help")) {
            command.m_action = ShowHelp;
            continue;
        }
        if (argument == QLatin1String("-v") || argument == QLatin1String("--version")) {
            if (command.m_action == Run)
                command.m_action = ShowVersion;
            continue;
        }
        // A word without a leading dash, or "-" alone, is refused as a stray argument.
        if (!argument.startsWith(QLatin1Char('-')) || argument.size() < 2)
            return refuse(argument, false);
        // "--style=Fusion" gives the name "style" with its value attached; because equals must be
        // above 0, "-=x" keeps the name "=x" and is refused.
        QString name = argument.mid(argument.startsWith(QLatin1String("--")) ? 2 : 1);
        const qsizetype equals = name.indexOf(QLatin1Char('='));
        const bool valueAttached = equals > 0;
        if (valueAttached)
            name.truncate(equals);
        if (isIn(name, std::begin(kToolkitOptionsWithValue), std::end(kToolkitOptionsWithValue))) {
            if (valueAttached)
                continue;
            // A value-taking option given last is refused as missing its value; otherwise the next
            // argument is skipped whatever it is, so in "-style -h" the "-h" is the style.
            if (i + 1 >= arguments.size())
                return refuse(argument, true);
            ++i;
            continue;
        }
        // A standalone option written with a value, such as "-sync=1", falls through and is
        // refused.
        if (!valueAttached && isIn(name, std::begin(kToolkitOptions), std::end(kToolkitOptions)))
            continue;
        return refuse(argument, false);
    }
    return command;
}

QString CommandLine::versionText()
{
    return QStringLiteral("%1 %2\n%3").arg(qtTrId("STRING_PRODUCT_NAME"), QStringLiteral(ORVALINDE_VERSION),
                                           copyrightText());
}

QString CommandLine::copyrightText()
{
    return qtTrId("STRING_ABOUT_COPYRIGHT").arg(QLatin1String(ORVALINDE_RELEASE_YEAR));
}

QString CommandLine::helpText() const
{
    const auto row = [](const char *name, const QString &text) {
        return QStringLiteral("  %1\n      %2\n").arg(QLatin1String(name), text);
    };
    QString text = qtTrId("STRING_CLI_USAGE").arg(m_program) + QLatin1Char('\n');
    text += qtTrId("STRING_CLI_SUMMARY") + QStringLiteral("\n\n");
    text += qtTrId("STRING_CLI_OPTIONS") + QLatin1Char('\n');
    text += row("-h, --help", qtTrId("STRING_CLI_OPTION_HELP"));
    text += row("-v, --version", qtTrId("STRING_CLI_OPTION_VERSION"));
    text += QStringLiteral("  ") + qtTrId("STRING_CLI_TOOLKIT_OPTIONS") + QStringLiteral("\n\n");
    text += qtTrId("STRING_CLI_ENVIRONMENT") + QLatin1Char('\n');
    text += row("ORVALINDE_BACKEND", qtTrId("STRING_CLI_ENV_BACKEND"));
    text += row("ORVALINDE_SIM_DEVICES", qtTrId("STRING_CLI_ENV_SIM_DEVICES"));
    text += row("ORVALINDE_SIM_SOCKET", qtTrId("STRING_CLI_ENV_SIM_SOCKET"));
    text += row("ORVALINDE_UPDATE_CONFIG", qtTrId("STRING_CLI_ENV_UPDATE_CONFIG"));
    text += row("ORVALINDE_SCREENSHOT", qtTrId("STRING_CLI_ENV_SCREENSHOT"));
    text += row("ORVALINDE_QUIT_AFTER_SCREENSHOT", qtTrId("STRING_CLI_ENV_QUIT_AFTER_SCREENSHOT"));
    return text;
}

int CommandLine::answer(std::FILE *out, std::FILE *err) const
{
    switch (m_action) {
    case Run:
        return 0;
    case ShowHelp:
        std::fputs(qPrintable(helpText()), out);
        return 0;
    case ShowVersion:
        std::fprintf(out, "%s\n", qPrintable(versionText()));
        return 0;
    case Refuse:
        break;
    }
    // A missing value is reported first; otherwise a leading dash marks an unknown option and
    // anything else an unexpected argument.
    const char *key = m_missingValue ? "STRING_CLI_MISSING_VALUE"
                      : m_refused.startsWith(QLatin1Char('-')) ? "STRING_CLI_UNKNOWN_OPTION"
                                                               : "STRING_CLI_UNEXPECTED_ARGUMENT";
    std::fprintf(err, "%s: %s\n%s\n", qPrintable(m_program), qPrintable(qtTrId(key).arg(m_refused)),
                 qPrintable(qtTrId("STRING_CLI_TRY_HELP").arg(m_program)));
    return 2;
}
