// The application object in a temporary program directory: saving new
// meets into their folders with the ".bak" copy, opening and its checks,
// closing, the timing objects' life, auto-save through SetModified, and
// shut-down saving the meet.
#include "app/serverapp.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <system_error>
#include <functional>
#include <string>
#include <thread>

#include "app/meetfolders.h"
#include "core/meetfile.h"
#include "fixtures/meetbuilder.h"
#include "hang.h"
#include "links/lynx_link.h"
#include "links/scoreboard.h"
#include "platform/clock.h"
#include "tempfolder.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

// Offsets in the meet file: after the header and the database image come
// the meet settings the loader keeps, with the name at 0 and the second
// title at 128.
constexpr long kNameOffset = kMeetFileHeaderSize + CDatabase::kImageSize;
constexpr long kTitleOffset = kNameOffset + 128;

class ServerAppTest : public ::testing::Test {
protected:
    explicit ServerAppTest(int nAutoSaveMs = CAutoSave::kPassMs) : m_nAutoSaveMs(nAutoSaveMs) {}

    void SetUp() override {
        m_sMeets = (m_dir / "meets").string();
        WriteFileText(m_dir / "Settings.dat", "Data Path = " + m_sMeets + "\nPort = 0\n");
        m_pApp = std::make_unique<CServerApp>(m_dir.Str(), nullptr, m_nAutoSaveMs);
        m_pApp->LoadSettings();
    }
    void TearDown() override {
        m_pApp.reset();
        SetClockForTesting(nullptr);
    }

    CServerApp& App() { return *m_pApp; }
    CDatabase& Meet() { return m_pApp->GetMeet(); }

    // Builds the fixture meet in the application's meet (a new meet, never
    // saved) and saves it.
    int SaveNewMeet(const char* szName) {
        CLock lock;
        SFixtureMeet fixture;
        fixture.szName = szName;
        BuildFixtureMeet(&Meet(), fixture, &lock);
        return App().SaveMeetNow();
    }

    static bool SameFile(const fs::path& a, const fs::path& b) {
        return fs::exists(a) && fs::exists(b) && ReadFileText(a) == ReadFileText(b);
    }

    int m_nAutoSaveMs;
    CTempFolder m_dir{"lv-app"};
    std::string m_sMeets;
    std::unique_ptr<CServerApp> m_pApp;
};

}  // namespace

TEST_F(ServerAppTest, NewMeetsGetSafeAndDatedFoldersWithTheirCopy) {
    const SLocalTime when{2026, 6, 14, 9, 5, 0};
    SetClockForTesting(&when);
    const char* aszWant[] = {"A_B_ Final", "A_B_ Final (6-14-26 9.05)", "A_B_ Final (6-14-26 9.05) 2"};
    for (const char* szWant : aszWant) {
        ASSERT_EQ(SaveNewMeet("A/B: Final"), 1) << szWant;
        const fs::path folder = fs::path(m_sMeets) / szWant;
        EXPECT_EQ(Meet().m_szFolder, folder.string());
        EXPECT_TRUE(SameFile(folder / "MeetData.LVM", folder / "MeetData.LVM.bak")) << szWant;
        // A new meet gets its timing link and scoreboard sender on its first save.
        EXPECT_NE(App().GetLynxLink(), nullptr);
        EXPECT_NE(App().GetScoreBoard(), nullptr);
        CLock lock;
        App().CloseMeet(&lock);
        EXPECT_FALSE(Meet().IsOpen());
        EXPECT_EQ(App().GetLynxLink(), nullptr);
        EXPECT_EQ(App().GetScoreBoard(), nullptr);
    }
}

TEST_F(ServerAppTest, SaveRefusesWhatItCannotKeep) {
    CLock lock;
    // No name and no folder: nothing to save.
    Meet().Reset(&lock);
    EXPECT_EQ(App().SaveMeet(nullptr), 0);
    // A folder path longer than the meet keeps is refused, not cut.
    BuildFixtureMeet(&Meet(), SFixtureMeet(), &lock);
    const std::string sLong = m_dir.Str() + "/" + std::string(300, 'x');
    EXPECT_EQ(App().SaveMeetNow(sLong.c_str()), 0);
    std::error_code ec;
    EXPECT_FALSE(fs::exists(sLong, ec));
    EXPECT_FALSE(fs::exists(sLong.substr(0, kMaxMeetFolderPath), ec));
    // A folder name given goes under the meets folder.
    EXPECT_EQ(App().SaveMeetNow("Given"), 1);
    EXPECT_TRUE(SameFile(fs::path(m_sMeets) / "Given/MeetData.LVM", fs::path(m_sMeets) / "Given/MeetData.LVM.bak"));
}

TEST_F(ServerAppTest, OpenChecksNameAndTitle) {
    struct SCase {
        const char* szWhat;
        long nPatchAt;  // -1: no change
        int nWant;
    };
    const SCase aCases[] = {
        {"untouched", -1, 1},
        {"name byte changed", kNameOffset + 2, 0},
        {"title byte changed", kTitleOffset + 3, 0},
    };
    for (const SCase& c : aCases) {
        const std::string sFolder = m_sMeets + "/" + c.szWhat;
        ASSERT_EQ(WriteFixtureMeet(sFolder), 1);
        const fs::path file = fs::path(sFolder) / "MeetData.LVM";
        std::string sBytes = ReadFileText(file);
        if (c.nPatchAt >= 0) {
            sBytes[static_cast<size_t>(c.nPatchAt)] ^= 0x01;
            WriteFileText(file, sBytes);
        }
        CLock lock;
        EXPECT_EQ(App().OpenMeet(c.szWhat, &lock), c.nWant) << c.szWhat;
        EXPECT_EQ(Meet().IsOpen(), c.nWant == 1) << c.szWhat;
        EXPECT_EQ(App().GetLynxLink() != nullptr, c.nWant == 1) << c.szWhat;
        if (c.nWant) {
            EXPECT_STREQ(Meet().m_szName, "Lorvane Spring Open");
            EXPECT_EQ(Meet().m_szFolder, sFolder);
            App().CloseMeet(&lock);
        }
        // A refused file is left exactly as it was, with no copy beside it.
        if (!c.nWant) {
            EXPECT_TRUE(ReadFileText(file) == sBytes) << c.szWhat;
            EXPECT_FALSE(fs::exists(file.string() + ".bak")) << c.szWhat;
        }
    }
}

TEST_F(ServerAppTest, OpenTakesFullPathsAndFoldersUnderTheMeetsFolder) {
    const std::string sOutside = m_dir.Str() + "/elsewhere/Meet One";
    fs::create_directories(fs::path(sOutside).parent_path());
    ASSERT_EQ(WriteFixtureMeet(sOutside), 1);
    ASSERT_EQ(WriteFixtureMeet(m_sMeets + "/Meet Two"), 1);
    CLock lock;
    EXPECT_EQ(App().OpenMeet(sOutside.c_str(), &lock), 1);
    EXPECT_EQ(Meet().m_szFolder, sOutside);
    EXPECT_EQ(App().OpenMeet("Meet Two", &lock), 1);
    EXPECT_EQ(Meet().m_szFolder, m_sMeets + "/Meet Two");
    EXPECT_EQ(App().OpenMeet("Meet Three", &lock), 0);
    EXPECT_FALSE(Meet().IsOpen());
}

TEST_F(ServerAppTest, OpeningAnotherMeetSavesAndClosesTheFirst) {
    ASSERT_EQ(WriteFixtureMeet(m_sMeets + "/First"), 1);
    ASSERT_EQ(WriteFixtureMeet(m_sMeets + "/Second", {"Second Meet", ""}), 1);
    CLock lock;
    ASSERT_EQ(App().OpenMeet("First", &lock), 1);
    CopyFixedText(Meet().m_szCity, "Changed & Saved", sizeof(Meet().m_szCity));
    ASSERT_EQ(App().OpenMeet("Second", &lock), 1);
    EXPECT_STREQ(Meet().m_szName, "Second Meet");
    EXPECT_STREQ(Meet().m_szCity, "");

    CDatabase check;
    ASSERT_EQ(LoadMeetFile(&check, m_sMeets + "/First/MeetData.LVM"), 1);
    EXPECT_STREQ(check.m_szCity, "Changed & Saved");

    // A failed open after that saves and closes the second and leaves no meet.
    CopyFixedText(Meet().m_szCity, "Second City", sizeof(Meet().m_szCity));
    fs::create_directories(m_sMeets + "/Broken");
    WriteFileText(m_sMeets + "/Broken/MeetData.LVM", "not a meet");
    EXPECT_EQ(App().OpenMeet("Broken", &lock), 0);
    EXPECT_FALSE(Meet().IsOpen());
    ASSERT_EQ(LoadMeetFile(&check, m_sMeets + "/Second/MeetData.LVM"), 1);
    EXPECT_STREQ(check.m_szCity, "Second City");
    EXPECT_EQ(ReadFileText(m_sMeets + "/Broken/MeetData.LVM"), "not a meet");
}

// A meet whose save fails is never thrown away: closing it, or opening
// another folder over it, leaves it open with its change and its timing
// objects, and says so; once the folder is back, closing saves it.
TEST_F(ServerAppTest, AMeetThatCannotBeSavedStaysOpen) {
    ASSERT_EQ(WriteFixtureMeet(m_sMeets + "/Kept"), 1);
    ASSERT_EQ(WriteFixtureMeet(m_sMeets + "/Other", {"Other Meet", ""}), 1);
    CLock lock;
    ASSERT_EQ(App().OpenMeet("Kept", &lock), 1);
    CopyFixedText(Meet().m_szCity, "Typed Before", sizeof(Meet().m_szCity));
    // The meet folder becomes a plain file: no save can succeed.
    fs::remove_all(m_sMeets + "/Kept");
    WriteFileText(m_sMeets + "/Kept", "in the way");

    struct SCase {
        const char* szWhat;
        std::function<void()> fnAct;
    };
    const SCase aCases[] = {
        {"close", [&] { App().CloseMeet(&lock); }},
        {"open another", [&] { EXPECT_EQ(App().OpenMeet("Other", &lock), 0); }},
        {"open itself again", [&] { EXPECT_EQ(App().OpenMeet("Kept", &lock), 0); }},
    };
    for (const SCase& c : aCases) {
        testing::internal::CaptureStderr();
        c.fnAct();
        const std::string sErr = testing::internal::GetCapturedStderr();
        EXPECT_NE(sErr.find("Unable to save the meet!"), std::string::npos) << c.szWhat;
        ASSERT_TRUE(Meet().IsOpen()) << c.szWhat;
        EXPECT_STREQ(Meet().m_szName, "Lorvane Spring Open") << c.szWhat;
        EXPECT_STREQ(Meet().m_szCity, "Typed Before") << c.szWhat;
        EXPECT_EQ(Meet().m_szFolder, m_sMeets + "/Kept") << c.szWhat;
        EXPECT_NE(App().GetLynxLink(), nullptr) << c.szWhat;
        EXPECT_NE(App().GetScoreBoard(), nullptr) << c.szWhat;
    }
    EXPECT_EQ(ReadFileText(m_sMeets + "/Kept"), "in the way");

    fs::remove(m_sMeets + "/Kept");
    fs::create_directory(m_sMeets + "/Kept");
    App().CloseMeet(&lock);
    EXPECT_FALSE(Meet().IsOpen());
    CDatabase check;
    ASSERT_EQ(LoadMeetFile(&check, m_sMeets + "/Kept/MeetData.LVM"), 1);
    EXPECT_STREQ(check.m_szCity, "Typed Before");
}

TEST_F(ServerAppTest, ClosingLeavesNothingOfTheMeetBehind) {
    ASSERT_EQ(WriteFixtureMeet(m_sMeets + "/Dated"), 1);
    CLock lock;
    ASSERT_EQ(App().OpenMeet("Dated", &lock), 1);
    Meet().m_dtFirstDay = CDateTime(2026, 5, 2, 0, 0, 0);
    Meet().m_dtAgeDate = CDateTime(2026, 12, 31, 0, 0, 0);
    Meet().m_aTexts.Add(CNoteArray("a text"), &lock);
    App().CloseMeet(&lock);
    // Dates, the age date and the texts go too, so a meet imported next
    // does not count ages from this one's day.
    const CMeet fresh;
    EXPECT_EQ(memcmp(&Meet().m_dtFirstDay, &fresh.m_dtFirstDay, sizeof(fresh.m_dtFirstDay)), 0);
    EXPECT_EQ(memcmp(&Meet().m_dtAgeDate, &fresh.m_dtAgeDate, sizeof(fresh.m_dtAgeDate)), 0);
    EXPECT_EQ(Meet().m_aTexts.GetSize(), 0);
    EXPECT_EQ(Meet().m_aEvents.GetSize(), 0);
    EXPECT_EQ(Meet().m_aAthletes.GetSize(), 0);
    EXPECT_EQ(Meet().m_nMaxId, 0);
    EXPECT_STREQ(Meet().m_szFolder, "");
}

TEST_F(ServerAppTest, OpenAndCloseStartAndJoinTheThreads) {
    ASSERT_EQ(WriteFixtureMeet(m_sMeets + "/Quick"), 1);
    App().GetSettings().m_bEnableScoreBoard = true;  // its thread really runs
    for (int i = 0; i < 2; ++i) {
        CLock lock;
        ASSERT_EQ(App().OpenMeet("Quick", &lock), 1);
        CLynxInterface* pLink = App().GetLynxLink();
        ASSERT_NE(pLink, nullptr);
        EXPECT_TRUE(WaitUntil([&] { return pLink->IsRunning(); }));
        App().CloseMeet(&lock);
        EXPECT_EQ(App().GetLynxLink(), nullptr);
        EXPECT_EQ(App().GetScoreBoard(), nullptr);
    }
}

TEST_F(ServerAppTest, ScoreBoardIsRemadeOnlyWithAMeetOpen) {
    CLock lock;
    App().CreateScoreBoard();
    EXPECT_EQ(App().GetScoreBoard(), nullptr);
    ASSERT_EQ(WriteFixtureMeet(m_sMeets + "/Board"), 1);
    ASSERT_EQ(App().OpenMeet("Board", &lock), 1);
    CScoreBoard* pOld = App().GetScoreBoard();
    ASSERT_NE(pOld, nullptr);
    pOld->ShowEvent(3, 0);
    App().CreateScoreBoard();
    ASSERT_NE(App().GetScoreBoard(), nullptr);
    EXPECT_EQ(App().GetScoreBoard()->m_nMode, 0);  // a new sender starts blank
}

TEST_F(ServerAppTest, ShutDownSavesTheOpenMeet) {
    ASSERT_EQ(WriteFixtureMeet(m_sMeets + "/Exit"), 1);
    {
        CLock lock;
        ASSERT_EQ(App().OpenMeet("Exit", &lock), 1);
        CopyFixedText(Meet().m_szCity, "At Exit", sizeof(Meet().m_szCity));
    }
    EXPECT_EQ(App().ExitInstance(), 0);
    EXPECT_FALSE(Meet().IsOpen());
    const fs::path file = fs::path(m_sMeets) / "Exit/MeetData.LVM";
    EXPECT_TRUE(SameFile(file, file.string() + ".bak"));
    CDatabase check;
    ASSERT_EQ(LoadMeetFile(&check, file.string()), 1);
    EXPECT_STREQ(check.m_szCity, "At Exit");
}

TEST_F(ServerAppTest, SetModifiedIsWrittenByTheAutoSave) {
    ASSERT_EQ(WriteFixtureMeet(m_sMeets + "/Auto"), 1);
    {
        CLock lock;
        ASSERT_EQ(App().OpenMeet("Auto", &lock), 1);
        CopyFixedText(Meet().m_szCity, "Saved By Itself", sizeof(Meet().m_szCity));
        App().SetModified();
    }
    const std::string sFile = m_sMeets + "/Auto/MeetData.LVM";
    EXPECT_TRUE(WaitUntil([&] {
        CDatabase check;
        return LoadMeetFile(&check, sFile) && std::string(check.m_szCity) == "Saved By Itself";
    }));
}

// The timing link reports a result file it read to the application, which
// marks the meet modified: the time reaches the meet file by the auto-save
// alone.
TEST_F(ServerAppTest, ATimingFileReadIsWrittenByTheAutoSave) {
    ASSERT_EQ(WriteFixtureMeet(m_sMeets + "/Timed"), 1);
    int nEventId = 0;
    {
        CLock lock;
        ASSERT_EQ(App().OpenMeet("Timed", &lock), 1);
        CEvent* pEvent = Meet().m_aEvents.GetAt(0);
        CAthlete* pAthlete = Meet().m_aAthletes.GetAt(0);
        ASSERT_TRUE(pEvent && pAthlete);
        nEventId = pEvent->m_nId;
        CopyFixedText(pAthlete->m_szBib, "41", sizeof(pAthlete->m_szBib));
        CResult row;
        row.m_nAthleteId = pAthlete->m_nId;
        row.m_nHeat = 0;
        row.m_nLane = 3;
        pEvent->GetRound(0, &lock)->m_aResults.Add(row, &lock);
    }
    char szName[32];
    snprintf(szName, sizeof(szName), "/%3.3d-1-01.lif", nEventId);
    const std::string sPath = m_sMeets + "/Timed/Lynx/Running Events" + szName;
    WriteFileText(sPath, std::to_string(nEventId) + ",1,1,x,\r\n1,41,4,O'Brien,Ann,OBR,12.34\r\n");
    // Written well before now: whole at the watcher's first look.
    fs::last_write_time(sPath, fs::file_time_type::clock::now() - std::chrono::minutes(1));
    const std::string sFile = m_sMeets + "/Timed/MeetData.LVM";
    EXPECT_TRUE(WaitUntil([&] {
        CDatabase check;
        if (!LoadMeetFile(&check, sFile)) return false;
        const CEvent* pEvent = check.m_aEvents.GetAt(0);
        const CRound* pRound = pEvent ? pEvent->m_aRounds.GetAt(0) : nullptr;
        const CResult* pRow = pRound ? pRound->m_aResults.GetAt(0) : nullptr;
        return pRow && pRow->m_markResult.m_nValue == 123400;
    }));
}

namespace {

class ServerAppQuickSaveTest : public ServerAppTest {
protected:
    ServerAppQuickSaveTest() : ServerAppTest(200) {}
};

}  // namespace

TEST_F(ServerAppQuickSaveTest, FailingSaveIsReportedEachPassAndRetried) {
    ASSERT_EQ(WriteFixtureMeet(m_sMeets + "/Gone"), 1);
    {
        CLock lock;
        ASSERT_EQ(App().OpenMeet("Gone", &lock), 1);
    }
    // The meet folder becomes a plain file: no save can succeed.  The timing
    // files' first build may still be writing in it: removed again until gone.
    ASSERT_TRUE(WaitUntil([&] {
        std::error_code error;
        fs::remove_all(m_sMeets + "/Gone", error);
        return !error && !fs::exists(m_sMeets + "/Gone");
    }));
    WriteFileText(m_sMeets + "/Gone", "in the way");
    {
        CStderrFile err;
        App().SetModified();
        EXPECT_TRUE(WaitUntil([&] { return CountOccurrences(err.Text(), "Unable to save the meet!") >= 3; }))
            << err.Text();
    }
    // Once the folder is back, the next pass saves and the reports stop.
    fs::remove(m_sMeets + "/Gone");
    fs::create_directory(m_sMeets + "/Gone");
    EXPECT_TRUE(WaitUntil([&] { return fs::exists(m_sMeets + "/Gone/MeetData.LVM.bak"); }));
    EXPECT_TRUE(SameFile(m_sMeets + "/Gone/MeetData.LVM", m_sMeets + "/Gone/MeetData.LVM.bak"));
}

TEST_F(ServerAppTest, BrowserAddress) {
    struct SCase {
        const char* szHost;
        int nPort;
        const char* szWant;
    };
    const SCase aCases[] = {
        {"127.0.0.1", 80, "http://127.0.0.1"},
        {"127.0.0.1", 8080, "http://127.0.0.1:8080"},
        {"meet-server.local", 81, "http://meet-server.local:81"},
    };
    for (const SCase& c : aCases) {
        snprintf(App().GetSettings().m_szLocalHost, sizeof(App().GetSettings().m_szLocalHost), "%s", c.szHost);
        App().GetSettings().m_nPort = c.nPort;
        EXPECT_EQ(App().GetBrowserUrl(), c.szWant);
    }
}
