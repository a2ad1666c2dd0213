// The verdict on a device back in run mode after a flash, per family rule.
#include "upgrader/FirmwareVerdict.h"

#include <gtest/gtest.h>

using upgrader::FirmwareVerdict;

// Each row feeds judgeFirmware the version the device reports after the flash, the package's
// version, the version read before the flash, a family number and whether manifestation was
// reported, and expects one verdict. For example, in "bar, another version ranked like the old
// one" only the last dotted part ranks, so 1.2.5 ranks 5, the same as the old 1.1.5, and the
// result is NotConfirmed rather than Installed.
TEST(FirmwareVerdict, Table)
{
    // Short aliases keep each table row on one line.
    constexpr auto Installed = FirmwareVerdict::Installed;
    constexpr auto NotInstalled = FirmwareVerdict::NotInstalled;
    constexpr auto NotConfirmed = FirmwareVerdict::NotConfirmed;
    struct Case {
        const char *name;
        // An empty package means a local file was flashed, and an empty before means the device
        // was in DFU mode; both change the verdict, as the grouped rows show.
        const char *reported, *package, *before;
        // In the rows, 2 is the video bar, 4 the network camera, 1 the small camera and 3 the
        // remote control, each with its own ranking rule.
        qint64 type;
        // With no package version, this flag is what turns "the device reports its old version"
        // from NotConfirmed into Installed (12.0.3 before and after). With a package version, the
        // bar on its old version stays NotInstalled even when it is set.
        bool manifested;
        FirmwareVerdict verdict;
    } cases[] = {
        // Video bar: only the last dotted part ranks.
        {"bar, the package's version", "1.1.6", "1.1.6", "1.1.5", 2, false, Installed},
        {"bar, newer than the package", "1.1.7", "1.1.6", "1.1.5", 2, false, Installed},
        {"bar, its old version", "1.1.5", "1.1.6", "1.1.5", 2, true, NotInstalled},
        {"bar, its old version with blanks", " 1.1.5\n", "1.1.6", "1.1.5 ", 2, false, NotInstalled},
        {"bar, another version ranked like the old one", "1.2.5", "1.1.6", "1.1.5", 2, false, NotConfirmed},
        {"bar, back on its old version ranked like the package", "1.1.5", "1.2.5", "1.1.5", 2, true, NotInstalled},
        {"bar, on the package ranked like its old version", "1.2.5", "1.2.5", "1.1.5", 2, false, Installed},
        {"bar, the package's version again", "1.1.5", "1.1.5", "1.1.5", 2, false, Installed},
        // Network camera: only the part after the last "-" ranks.
        {"camera, the package's version", "1.3.2-7", "1.3.2-7", "1.3.2-6", 4, false, Installed},
        {"camera, package written differently", "1.3.2-7", "1.3.2-07", "1.3.2-6", 4, false, Installed},
        {"camera, its old version", "1.3.2-6", "1.3.2-7", "1.3.2-6", 4, false, NotInstalled},
        {"camera, no dash, ranked like the old one", "1.4.0", "1.4.0-2", "1.3.2", 4, false, NotConfirmed},
        {"camera, back on its old version ranked like the package", "1.3.2", "1.4.0", "1.3.2", 4, false, NotInstalled},
        {"camera, on the package ranked like its old version", "1.4.0", "1.4.0", "1.3.2", 4, false, Installed},
        // Small camera and remote control: part by part.
        {"small camera, the package's version", "12.0.4", "12.0.4", "12.0.3", 1, false, Installed},
        {"small camera, its old version", "12.0.3", "12.0.4", "12.0.3", 1, false, NotInstalled},
        {"small camera, older but not its old one", "12.0.2", "12.0.4", "12.0.3", 1, false, NotConfirmed},
        {"remote control, the package's version", "1.0.1", "1.0.1", "1.0.0", 3, false, Installed},
        // Versions without digits are not ranked.
        {"no digits reported", "beta", "12.0.4", "12.0.3", 1, false, NotConfirmed},
        {"no digits in the package", "12.0.4", "beta", "12.0.3", 1, false, NotConfirmed},
        {"nothing reported", "", "12.0.4", "12.0.3", 1, false, NotConfirmed},
        // No version before (the device was in DFU mode).
        {"from DFU mode, the package's version", "1.1.6", "1.1.6", "", 2, false, Installed},
        {"from DFU mode, older than the package", "1.1.4", "1.1.6", "", 2, false, NotConfirmed},
        // A local file: no package version.
        {"file, manifestation reported", "12.0.3", "", "12.0.3", 1, true, Installed},
        {"file, another version", "12.0.5", "", "12.0.3", 1, false, Installed},
        {"file, a version ranked like the old one", "1.2.5", "", "1.1.5", 2, false, Installed},
        {"file, the device reports its old version", "12.0.3", "", "12.0.3", 1, false, NotConfirmed},
        {"file, from DFU mode", "12.0.3", "", "", 1, false, Installed},
        {"file, nothing readable", "beta", "", "12.0.3", 1, false, NotConfirmed},
    };
    // EXPECT_EQ rather than ASSERT_EQ, so every row runs and each failing row is reported by its
    // name.
    for (const Case &c : cases) {
        EXPECT_EQ(upgrader::judgeFirmware(QString::fromLatin1(c.reported), QString::fromLatin1(c.package),
                                          QString::fromLatin1(c.before), c.type, c.manifested),
                  c.verdict)
            << c.name;
    }
}
