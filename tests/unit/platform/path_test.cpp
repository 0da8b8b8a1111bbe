// Joining a folder and a name.
#include "platform/path.h"

#include <gtest/gtest.h>

// Runs folder and name pairs through JoinPath: one slash goes between them unless the folder is
// empty or already ends in one, and an empty name still leaves the slash.
TEST(PathTest, JoinPath) {
    const struct {
        const char* szFolder;
        const char* szName;
        const char* szPath;
    } aCases[] = {
        {"/meets/Harbor & Hills", "MeetData.LVM", "/meets/Harbor & Hills/MeetData.LVM"},
        {"/meets/", "MeetData.LVM", "/meets/MeetData.LVM"},
        {"/", "Setup.Ini", "/Setup.Ini"},
        {"", "help.html", "help.html"},
        {"relative", "Lorvane/Track & Field", "relative/Lorvane/Track & Field"},
        {"/meets", "", "/meets/"},
    };
    for (const auto& c : aCases) EXPECT_EQ(JoinPath(c.szFolder, c.szName), c.szPath) << c.szFolder;
}
