// Automatic backup: names, rotation of the five generations.
#include "app/autobackup.h"
#include "hang.h"
#include "tempfolder.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <thread>

#include "archive/zipwriter.h"
#include "core/database.h"
#include "core/meetfile.h"

namespace fs = std::filesystem;

namespace {

// Runs backup naming, rotation and the backup worker on real files in a temporary folder, and
// judges them by the names and contents left there. The base fixture's helpers act on m_dir, which
// starts as the temporary folder and which a test may move below it. The derived fixture adds a
// meet whose folder field is m_dir, so its backups land where the helpers look. Seeded files carry
// their own number or word as content, which tells a file that was moved from one that was
// overwritten.
class AutoBackupFolder : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(m_temp.Path().empty());
        m_root = m_dir = m_temp.Path();
    }

    void Put(const std::string& sName, const std::string& sData) {
        // The stream is a temporary, so the file is flushed and closed when this statement ends,
        // before a rotation can touch it.
        std::ofstream(m_dir / sName, std::ios::binary) << sData;
    }
    std::string Get(const std::string& sName) {
        // A missing file reads as an empty string. An absolute sName replaces m_dir in the join,
        // which CheckArchive relies on.
        std::ifstream f(m_dir / sName, std::ios::binary);
        return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
    }
    std::set<std::string> Names() {
        std::set<std::string> a;
        for (const auto& e : fs::directory_iterator(m_dir)) a.insert(e.path().filename().string());
        return a;
    }

    CTempFolder m_temp{"lv-backup"};
    fs::path m_root, m_dir;
};

TEST(AutoBackupName, FromLocalTime) {
    struct Case {
        int nYear, nMon, nDay, nHour, nMin, nSec;
        const char* sz;
    } aCases[] = {
        {2026, 1, 2, 9, 5, 0, "/m/AutoBackup 1-2-26 9.05.00.1.zip"},
        {2030, 12, 31, 23, 59, 7, "/m/AutoBackup 12-31-30 23.59.07.1.zip"},
        {2007, 7, 4, 0, 0, 0, "/m/AutoBackup 7-4-07 0.00.00.1.zip"},
    };
    for (const Case& c : aCases) {
        struct tm tm{};
        // struct tm counts years from 1900 and months from 0, so January 2026 is 126 and 0. With
        // tm_isdst at -1, mktime works out daylight saving itself.
        tm.tm_year = c.nYear - 1900, tm.tm_mon = c.nMon - 1, tm.tm_mday = c.nDay;
        tm.tm_hour = c.nHour, tm.tm_min = c.nMin, tm.tm_sec = c.nSec, tm.tm_isdst = -1;
        EXPECT_EQ(MakeAutoBackupName("/m", mktime(&tm)), c.sz);
        EXPECT_EQ(MakeAutoBackupName("/m/", mktime(&tm)), c.sz);
    }
}

// The application's worker backs up every five minutes; only a whole number
// of seconds up to those five minutes in the tests' variable shortens it.
TEST(AutoBackupInterval, FiveMinutesUnlessTheTestsShortenIt) {
    // The cases below put one second at 10 slices, so a slice is 100 ms and five minutes are 3000
    // slices.
    EXPECT_EQ(std::chrono::milliseconds(kBackupSliceMs) * kBackupSlices, std::chrono::minutes(5));
    struct Case {
        const char* szValue;
        int nSlices;
    } aCases[] = {
        {nullptr, kBackupSlices},
        {"", kBackupSlices},
        {"1", 10},
        {"2", 20},
        {"300", 3000},
        {"0", kBackupSlices},
        {"301", kBackupSlices},
        {"999", kBackupSlices},
        {"1000", kBackupSlices},
        {"-2", kBackupSlices},
        {"+2", kBackupSlices},
        {" 2", kBackupSlices},
        {"2s", kBackupSlices},
        {"2.5", kBackupSlices},
        {"0x2", kBackupSlices},
    };
    for (const Case& c : aCases) {
        // The variable is set anew for each case and the object ends with the loop pass, so no
        // value reaches the next case; null stands for an unset variable.
        CScopedEnv env(kBackupSecondsVariable, c.szValue);
        EXPECT_EQ(GetAutoBackupSlices(), c.nSlices) << (c.szValue ? c.szValue : "(unset)");
    }
}

TEST_F(AutoBackupFolder, RotationKeepsTheStemAndDropsTheOldest) {
    for (int n = 1; n <= 5; ++n)
        Put("AutoBackup 1-1-26 1.00.00." + std::to_string(n) + ".zip", std::to_string(n));
    Put("AutoBackup copied by hand.3.ZIP", "user");  // any case, rotates too
    Put("MeetData.LVM", "meet");
    // This name ends in ".11.zip", not ".1.zip", so it must keep its name.
    Put("AutoBackup 1-1-26 1.00.00.11.zip", "not generation 1");
    fs::create_directory(m_dir / "AutoBackup folder.1.zip");  // folders are left alone

    RotateAutoBackups(m_dir.string());

    // Nine entries went in and eight remain: only the old generation 5 is gone. The hand-made
    // copy's ".3.ZIP" comes out as ".4.zip" in lower case.
    EXPECT_EQ(Names(), (std::set<std::string>{"AutoBackup 1-1-26 1.00.00.2.zip", "AutoBackup 1-1-26 1.00.00.3.zip",
                                              "AutoBackup 1-1-26 1.00.00.4.zip", "AutoBackup 1-1-26 1.00.00.5.zip",
                                              "AutoBackup copied by hand.4.zip", "MeetData.LVM",
                                              "AutoBackup 1-1-26 1.00.00.11.zip", "AutoBackup folder.1.zip"}));
    for (int n = 2; n <= 5; ++n) {
        // Each file holds the number it had before the rotation, so generation 2 must now contain
        // "1".
        EXPECT_EQ(Get("AutoBackup 1-1-26 1.00.00." + std::to_string(n) + ".zip"), std::to_string(n - 1));
    }
    EXPECT_EQ(Get("AutoBackup copied by hand.4.zip"), "user");
}

TEST_F(AutoBackupFolder, SixBackupsLeaveGenerationsOneToFive) {
    time_t t = 1767312000;
    for (int i = 0; i < 6; ++i) {
        // Rotation comes before the new file, so generation 1 is free when it is written. The
        // first backup is moved on by four rotations and dropped by the fifth.
        RotateAutoBackups(m_dir.string());
        std::ofstream(MakeAutoBackupName(m_dir.string(), t + i * 300)) << i;
    }
    std::set<std::string> aNames = Names();
    ASSERT_EQ(aNames.size(), 5u);
    std::set<std::string> aExpected;
    for (int i = 1; i < 6; ++i) {
        std::string s = MakeAutoBackupName(m_dir.string(), t + i * 300);
        s = fs::path(s).filename().string();
        // The last six characters, ".1.zip", are replaced by the expected generation: the newest,
        // i = 5, keeps 1 and the oldest left, i = 1, has reached 5.
        aExpected.insert(s.substr(0, s.size() - 6) + "." + std::to_string(6 - i) + ".zip");
    }
    EXPECT_EQ(aNames, aExpected);
}

// A ".1.zip" inside the folder path must not cut the name there.
TEST_F(AutoBackupFolder, FolderPathContainingTheEnding) {
    m_dir = m_root / "Meet.1.zip";
    fs::create_directory(m_dir);
    Put("AutoBackup 1-1-26 1.00.00.1.zip", "one");
    RotateAutoBackups(m_dir.string());
    EXPECT_EQ(Names(), std::set<std::string>{"AutoBackup 1-1-26 1.00.00.2.zip"});
    EXPECT_EQ(Get("AutoBackup 1-1-26 1.00.00.2.zip"), "one");
}

// A rotation that cannot move a file on must not overwrite the next one.
TEST_F(AutoBackupFolder, RotationNeverReplacesAFile) {
    fs::create_directory(m_dir / "AutoBackup A.4.zip");  // blocks 3 -> 4
    Put("AutoBackup A.3.zip", "three");
    Put("AutoBackup A.2.zip", "two");
    RotateAutoBackups(m_dir.string());
    // Since 3 cannot move on, 2 must stay as well; moving it would destroy "three".
    EXPECT_EQ(Get("AutoBackup A.3.zip"), "three");
    EXPECT_EQ(Get("AutoBackup A.2.zip"), "two");
}

TEST_F(AutoBackupFolder, MissingFolderIsIgnored) {
    RotateAutoBackups((m_root / "no such folder").string());
    // m_dir is still the temporary root here, so an empty list also shows that the missing folder
    // was not created.
    EXPECT_TRUE(Names().empty());
}

// ---- The backup of a meet, with a real database and the meet-file writer.

std::string RunCommand(const std::string& sCmd) {
    // Returns what the command wrote to standard output, or an empty string when it cannot be
    // started. pclose waits for the command to end, so a file it redirects into is complete on
    // return.
    std::string sOut;
    FILE* p = popen(sCmd.c_str(), "r");
    if (p == nullptr) return sOut;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) sOut.append(buf, n);
    pclose(p);
    return sOut;
}

class AutoBackupMeetTest : public AutoBackupFolder {
protected:
    void SetUp() override {
        // The base set-up must run first, because it gives m_dir its value.
        AutoBackupFolder::SetUp();
        OpenMeet(m_dir);
    }
    void OpenMeet(const fs::path& folder) {
        // The apostrophe and ampersands must survive saving and loading, as CheckArchive compares
        // the restored name with this one.
        snprintf(m_meet.m_szName, sizeof m_meet.m_szName, "%s", "County Relays O'Brien & A&M");
        snprintf(m_meet.m_szFolder, sizeof m_meet.m_szFolder, "%s", folder.c_str());
    }
    // The new backups: "AutoBackup M-D-YY H.MM.SS.1.zip" with one or two
    // digits for M, D and H.
    std::vector<std::string> Backups() {
        std::vector<std::string> a;
        for (const std::string& s : Names()) {
            if (Matches(s.c_str(), "AutoBackup #?-#?-## #?.##.##.1.zip")) a.push_back(s);
        }
        return a;
    }
    // '#' is a digit, '?' an optional digit; every other character itself.
    static bool Matches(const char* s, const char* p) {
        // The pattern's end is tested first, so the whole name must match. A name that ends early
        // stops the recursion, since its NUL is neither a digit nor equal to a pattern character.
        if (*p == 0) return *s == 0;
        // First tries to use up a digit, then tries without one. For "#?-", "12-" takes both
        // digits and "1-" skips the '?', but "123-" fails both ways because a digit stands where
        // the '-' must be.
        if (*p == '?') return (isdigit(static_cast<unsigned char>(*s)) && Matches(s + 1, p + 1)) || Matches(s, p + 1);
        if (*p == '#') return isdigit(static_cast<unsigned char>(*s)) && Matches(s + 1, p + 1);
        return *s == *p && Matches(s + 1, p + 1);
    }
    // The archive holds only MeetData.LVM, a version-12 meet file that loads.
    void CheckArchive(const fs::path& zip) {
        // unzip -Z1 prints one entry name per line, so equality with a single line rules out
        // further entries. The quotes keep the spaces in a backup's name together for the shell.
        EXPECT_EQ(RunCommand("unzip -Z1 '" + zip.string() + "'"), "MeetData.LVM\n");
        fs::path out = m_root / "restored.LVM";
        RunCommand("unzip -p '" + zip.string() + "' MeetData.LVM > '" + out.string() + "'");
        std::string s = Get(out.string());
        ASSERT_GE(s.size(), 64u);
        // The bytes 0c 00 00 00 are 12 in little-endian order. The length 4 is given because the
        // literal contains NULs, which would otherwise end the string after one byte.
        EXPECT_EQ(s.substr(0, 4), std::string("\x0c\0\0\0", 4));
        CDatabase restored;
        EXPECT_EQ(LoadMeetFile(&restored, out.string()), 1);
        EXPECT_STREQ(restored.m_szName, m_meet.m_szName);
        // m_root and m_dir are the same folder in these tests, so a restored file left behind
        // would show up in Names().
        fs::remove(out);
    }

    CDatabase m_meet;
};

TEST_F(AutoBackupMeetTest, BackupNamePattern) {
    struct Case {
        const char* sz;
        bool b;
    } aCases[] = {
        {"AutoBackup 1-2-26 9.05.00.1.zip", true},    {"AutoBackup 12-31-30 23.59.07.1.zip", true},
        {"AutoBackup 1-2-26 9.05.00.2.zip", false},   {"AutoBackup 123-2-26 9.05.00.1.zip", false},
        {"AutoBackup 1-2-2026 9.05.00.1.zip", false}, {"AutoBackup 1-2-26 9.5.00.1.zip", false},
        {"AutoBackup 1-2-26 9.05.00.1.zip.x", false},
    };
    for (const Case& c : aCases) EXPECT_EQ(Matches(c.sz, "AutoBackup #?-#?-## #?.##.##.1.zip"), c.b) << c.sz;
}

TEST_F(AutoBackupMeetTest, WorkerBacksUpAfterTheInterval) {
    CBackupThread worker(5);  // 0.5 s
    // Taken before the worker starts, so its wait cannot end earlier than 500 ms after this
    // moment.
    auto tStart = std::chrono::steady_clock::now();
    worker.Start(&m_meet);
    // Nothing before the interval: each look that ends before it can have
    // passed finds no backup.
    for (;;) {
        // The folder is looked at before the clock is read. If the clock still shows less than 500
        // ms, the look surely fell inside the interval; the other way round, a pause between the
        // two could let a rightful backup fail the test.
        const bool bNone = Backups().empty();
        if (std::chrono::steady_clock::now() - tStart >= std::chrono::milliseconds(500)) break;
        EXPECT_TRUE(bNone) << "nothing before the interval";
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ASSERT_TRUE(WaitUntil([&] { return !Backups().empty(); }));
    worker.Stop();  // a backup still being written is finished first
    std::vector<std::string> a = Backups();
    ASSERT_EQ(a.size(), 1u);
    CheckArchive(m_dir / a[0]);
    // The intermediate meet file, under either name, must be gone once the archive is made.
    EXPECT_FALSE(fs::exists(m_dir / "Backup.LVM"));
    EXPECT_FALSE(fs::exists(m_dir / "Backup.LVM.tmp"));
}

TEST_F(AutoBackupMeetTest, BackupRotatesPreSeededGenerations) {
    for (int n = 1; n <= 5; ++n) Put("AutoBackup 1-1-26 1.00.00." + std::to_string(n) + ".zip", std::to_string(n));
    ASSERT_EQ(AutoBackupMeet(&m_meet), 0);
    std::set<std::string> aNames = Names();
    for (int n = 2; n <= 5; ++n) {
        EXPECT_EQ(Get("AutoBackup 1-1-26 1.00.00." + std::to_string(n) + ".zip"), std::to_string(n - 1));
    }
    // The seeded generation 1 also fits the pattern, but rotation has renamed it to 2, so only the
    // new backup is found. With the four that moved on, that makes five files.
    std::vector<std::string> aNew = Backups();
    ASSERT_EQ(aNew.size(), 1u);
    EXPECT_EQ(aNames.size(), 5u);
    CheckArchive(m_dir / aNew[0]);
}

TEST_F(AutoBackupMeetTest, NoMeetOpenMakesNoFileAndNoMessage) {
    // An empty name stands for no open meet.
    m_meet.m_szName[0] = 0;
    testing::internal::CaptureStderr();
    {
        // The block ends the worker's life before the captured output is read. One slice is 100
        // ms, so the 450 ms sleep leaves room for several passes.
        CBackupThread worker(1);
        worker.Start(&m_meet);
        std::this_thread::sleep_for(std::chrono::milliseconds(450));
    }
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_TRUE(Names().empty());
    EXPECT_NE(AutoBackupMeet(&m_meet), 0);
}

TEST_F(AutoBackupMeetTest, FailuresAreReported) {
    // The meet file cannot be written into a folder that does not exist.
    OpenMeet(m_root / "gone");
    // The archive's own folder exists, so the failure comes from writing the meet file and gives
    // 1, unlike the zip writer's code further down.
    EXPECT_EQ(BackupMeetToZip(&m_meet, (m_dir / "x.zip").string()), 1);
    const std::string sLine = "Lorvane Track & Field: Unable to backup the meet!\n";
    std::string sErr;
    {
        CStderrFile err;
        CBackupThread worker(1);
        worker.Start(&m_meet);
        // Waiting for two lines shows that the worker carries on after a failed pass.
        EXPECT_TRUE(WaitUntil([&] { return CountOccurrences(err.Text(), sLine) >= 2; }));
        worker.Stop();
        // Copied after Stop, when the worker writes no more, and before err goes out of scope.
        sErr = err.Text();
    }
    // One line per failed pass.
    for (size_t i = 0; i < sErr.size(); i += sLine.size()) EXPECT_EQ(sErr.substr(i, sLine.size()), sLine);

    // An archive that cannot be created: the zip writer's code, no temporary left.
    OpenMeet(m_dir);
    EXPECT_EQ(BackupMeetToZip(&m_meet, (m_dir / "no/such.zip").string()), static_cast<int>(ZR_NOFILE));
    EXPECT_FALSE(fs::exists(m_dir / "Backup.LVM"));
}

TEST_F(AutoBackupMeetTest, StopIsPrompt) {
    CBackupThread worker;  // the five-minute wait
    worker.Start(&m_meet);
    // Gives the thread time to enter its wait, so Stop has to interrupt it rather than come before
    // it.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    auto t = std::chrono::steady_clock::now();
    worker.Stop();
    EXPECT_LT(std::chrono::steady_clock::now() - t, HangBound());
    // Stopping in the middle of the wait must not bring on a backup.
    EXPECT_TRUE(Backups().empty());
}

}  // namespace
