#pragma once
// The application's command line, read before the application object exists:
// --help and --version answer and end, and an option the application does
// not know ends with a message, without a display, without the one-instance
// check and without asking a running instance anything. The toolkit's own
// options (-platform, -style, -display ...) pass to the application object.
//
//   const CommandLine command = CommandLine::parse(argc, argv);
//   if (command.action() != CommandLine::Run)
//       return command.answer();   // under a QCoreApplication

#include <QString>
#include <QStringList>

#include <cstdio>

class CommandLine {
public:
    enum Action {
        Run,          // start the application
        ShowHelp,     // -h, --help
        ShowVersion,  // -v, --version
        Refuse,       // an unknown option, a stray argument or a missing value
    };

    static CommandLine parse(const QStringList &arguments);
    static CommandLine parse(int argc, char *argv[]);

    Action action() const { return m_action; }
    // The argument that was refused.
    QString refused() const { return m_refused; }

    // Prints the help, the version or why the command line was refused, in
    // the installed texts; returns the exit status (0, or 2 when refused).
    int answer(std::FILE *out = stdout, std::FILE *err = stderr) const;

    QString helpText() const;
    // "<name> <version>" and, on a line of its own, the copyright line.
    static QString versionText();
    // The copyright line, its year the release's (the About window shows it too).
    static QString copyrightText();

private:
    Action m_action = Run;
    QString m_program = QStringLiteral("orvalinde");
    QString m_refused;
    bool m_missingValue = false;
};
