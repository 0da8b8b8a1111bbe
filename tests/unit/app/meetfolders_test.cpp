// Meet folder names: full paths and names under the meets folder, the safe
// name of a new meet, the dated name on a clash and a counter after it, and
// paths too long to keep.
#include "app/meetfolders.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tempfolder.h"

namespace fs = std::filesystem;

TEST(MeetFoldersTest, ResolveFolder) {
    const std::string sLong(300, 'x');
    struct SCase {
        std::string sFolder;
        std::string sWant;
    };
    const SCase aCases[] = {
        {"Spring Open", "/meets/Spring Open"},
        {"/data/other/Spring Open", "/data/other/Spring Open"},
        {"C:\\meets\\Spring", "C:/meets/Spring"},  // a backslash counts as a slash
        {"sub/dir", "sub/dir"},
        {"", ""},
        {sLong, ""},                                         // under the meets folder: too long
        {"/" + sLong, ""},                                   // a full path: too long
        {std::string(247, 'y'), "/meets/" + std::string(247, 'y')},  // 254 characters
    };
    for (const SCase& c : aCases) EXPECT_EQ(ResolveMeetFolder("/meets", c.sFolder.c_str()), c.sWant) << c.sFolder;
    EXPECT_EQ(ResolveMeetFolder("/meets", nullptr), "");
    EXPECT_EQ(ResolveMeetFolder("/m", std::string(252, 'z').c_str()).size(), 255u);
    EXPECT_EQ(ResolveMeetFolder("/m", std::string(253, 'z').c_str()), "");
}

TEST(MeetFoldersTest, NewMeetFolderNamesAndClashes) {
    CTempFolder meets;
    const SLocalTime when{2026, 6, 14, 9, 5, 30};
    const std::string sDir = meets.Str();

    std::string sFirst = MakeNewMeetFolder(sDir, "A/B: Final", when);
    EXPECT_EQ(sFirst, sDir + "/A_B_ Final");
    fs::create_directory(sFirst);

    std::string sSecond = MakeNewMeetFolder(sDir, "A/B: Final", when);
    EXPECT_EQ(sSecond, sDir + "/A_B_ Final (6-14-26 9.05)");
    fs::create_directory(sSecond);

    // A third within the same minute must not reuse the second's folder.
    std::string sThird = MakeNewMeetFolder(sDir, "A/B: Final", when);
    EXPECT_EQ(sThird, sDir + "/A_B_ Final (6-14-26 9.05) 2");
    fs::create_directory(sThird);
    EXPECT_EQ(MakeNewMeetFolder(sDir, "A/B: Final", when), sDir + "/A_B_ Final (6-14-26 9.05) 3");

    // A plain file of the name counts as taken too.
    WriteFileText(meets / "Relays", "x");
    EXPECT_EQ(MakeNewMeetFolder(sDir, "Relays", {2030, 12, 1, 23, 59, 0}), sDir + "/Relays (12-1-30 23.59)");

    EXPECT_EQ(MakeNewMeetFolder(sDir, "", when), "");
    EXPECT_EQ(MakeNewMeetFolder(sDir, nullptr, when), "");
    EXPECT_EQ(MakeNewMeetFolder(sDir, std::string(300, 'n').c_str(), when), "");
}
