// The command line read before the application starts: what it answers
// itself, what it refuses, and the toolkit's options it lets through.

#include "ShellTestSupport.h"

#include "CommandLine.h"

#include <cstdio>

using namespace shelltest;

// Each case gives the arguments, the action parse should choose, and the one argument it refuses,
// or an empty text when it refuses none. The first argument is the program's own name, so an empty
// list and the name alone both run.
TEST(CommandLine, AnswersRefusesOrLetsTheToolkitOptionsThrough)
{
    struct Case {
        QStringList arguments;
        CommandLine::Action action;
        const char *refused;
    };
    // Help wins over version in either order, but an unknown option wins over help. An option that
    // needs a value, such as -platform, is refused when the value is missing, and one that takes
    // no value is refused when written with =value.
    const Case cases[] = {
        {{}, CommandLine::Run, ""},
        {{"orvalinde"}, CommandLine::Run, ""},
        {{"orvalinde", "-platform", "offscreen", "--style", "Fusion", "-style=Fusion", "-reverse"}, CommandLine::Run, ""},
        {{"orvalinde", "-display", ":1", "-qwindowgeometry", "820x656+0+0"}, CommandLine::Run, ""},
        {{"orvalinde", "--version"}, CommandLine::ShowVersion, ""},
        {{"orvalinde", "-v"}, CommandLine::ShowVersion, ""},
        {{"orvalinde", "--help"}, CommandLine::ShowHelp, ""},
        {{"orvalinde", "--version", "-h"}, CommandLine::ShowHelp, ""},
        {{"orvalinde", "-h", "--version"}, CommandLine::ShowHelp, ""},
        {{"orvalinde", "--frobnicate"}, CommandLine::Refuse, "--frobnicate"},
        {{"orvalinde", "--help", "--frobnicate"}, CommandLine::Refuse, "--frobnicate"},
        {{"orvalinde", "--version=2"}, CommandLine::Refuse, "--version=2"},
        {{"orvalinde", "-reverse=1"}, CommandLine::Refuse, "-reverse=1"},
        {{"orvalinde", "file.json"}, CommandLine::Refuse, "file.json"},
        {{"orvalinde", "-"}, CommandLine::Refuse, "-"},
        {{"orvalinde", "-platform"}, CommandLine::Refuse, "-platform"},
    };
    // SCOPED_TRACE tags every failure with the joined arguments, so each case in the loop can be
    // told apart.
    for (const Case &c : cases) {
        SCOPED_TRACE(qPrintable(c.arguments.join(' ')));
        const CommandLine command = CommandLine::parse(c.arguments);
        EXPECT_EQ(command.action(), c.action);
        EXPECT_EQ(command.refused(), QLatin1String(c.refused));
    }
}

TEST(CommandLine, TheHelpListsTheOptionsAndTheEnvironmentAndARefusalSaysWhy)
{
    bus();   // installs the texts
    // The program is given with its full path, yet the usage line must name only orvalinde, so the
    // help drops the directory.
    const QString help = CommandLine::parse(QStringList{"/usr/bin/orvalinde", "--help"}).helpText();
    EXPECT_TRUE(help.startsWith(QStringLiteral("Usage: orvalinde [options]\n"))) << qPrintable(help);
    for (const char *word : {"--help", "--version", "-platform", "ORVALINDE_BACKEND", "ORVALINDE_SIM_DEVICES",
                             "ORVALINDE_SIM_SOCKET", "ORVALINDE_UPDATE_CONFIG", "ORVALINDE_SCREENSHOT",
                             "ORVALINDE_QUIT_AFTER_SCREENSHOT"})
        EXPECT_TRUE(help.contains(QLatin1String(word))) << word;
    // Every text id must have been replaced by its text, and the ids used with qtTrId in these
    // tests start with STRING_.
    EXPECT_FALSE(help.contains(QLatin1String("STRING_"))) << qPrintable(help);
    // The version text puts the build's version and release-year macros into a fixed two-line
    // string.
    EXPECT_EQ(CommandLine::versionText(), QStringLiteral("Zentaro Orvalinde " ORVALINDE_VERSION
                                                         "\nCopyright \u00a9 " ORVALINDE_RELEASE_YEAR
                                                         " Zentaro. All rights reserved."));

    struct Refusal {
        QStringList arguments;
        const char *says;
    };
    const Refusal refusals[] = {
        {{"orvalinde", "--frobnicate"}, "orvalinde: Unknown option: --frobnicate\n"},
        {{"orvalinde", "file.json"}, "orvalinde: Unexpected argument: file.json\n"},
        {{"orvalinde", "-style"}, "orvalinde: The option -style needs a value.\n"},
    };
    // Temporary files stand in for standard output and error. A refusal returns 2, writes nothing
    // to out, and starts err with its reason, followed by a pointer to orvalinde --help.
    for (const Refusal &r : refusals) {
        std::FILE *out = std::tmpfile();
        std::FILE *err = std::tmpfile();
        ASSERT_TRUE(out && err);
        EXPECT_EQ(CommandLine::parse(r.arguments).answer(out, err), 2);
        EXPECT_EQ(std::ftell(out), 0);
        // The zero-filled buffer is read with one byte to spare, so the text always stays
        // terminated for fromUtf8.
        char text[512] = {};
        // err was left at its end by the writing, so it is rewound before it is read back.
        std::rewind(err);
        EXPECT_GT(std::fread(text, 1, sizeof text - 1, err), 0u);
        EXPECT_TRUE(QString::fromUtf8(text).startsWith(QLatin1String(r.says))) << text;
        EXPECT_TRUE(QString::fromUtf8(text).contains(QLatin1String("orvalinde --help"))) << text;
        std::fclose(out);
        std::fclose(err);
    }
}
