// The timing system's event, schedule and people files, line by line, for a
// small meet with relays, a javelin and names that carry commas and quotes.
#include "links/lynx_event_files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include <sys/stat.h>

#include "../core/dbqueryfixture.h"
#include "../tempfolder.h"
#include "core/textutil.h"
#include "links/lynx_link.h"

namespace {

class LynxEventFilesTest : public CDbQueryFixture {
protected:
    CTeam* Team(const char* szName, const char* szAbbrev) {
        CTeam* p = AddTeam(szName);
        CopyFixedText(p->m_szAbbrev, szAbbrev, sizeof(p->m_szAbbrev));
        return p;
    }
    // Two teams (one named with a comma, quotes and an ampersand), a race of
    // two rounds, a relay and a long jump.
    struct SMeet {
        CTeam* pAlp;
        CTeam* pBay;
        CEvent* pRun;
        CEvent* pRelay;
        CEvent* pLj;
    };
    SMeet TwoTeamsThreeEvents() {
        m_db.m_nGenderWording = 1;
        return {Team("Alpine, \"A&M\"", "ALP"), Team("Bay", "BAY"), AddEvent("100 Meters", "100", 2, ET_RUNNING, 2),
                AddEvent("4x100", "4x1", 1, ET_RUNNING | ET_RELAY), AddEvent("Long Jump", "LJ", 2, ET_HORIZONTAL)};
    }
    static std::string Lines(std::initializer_list<std::string> lines) {
        std::string s;
        for (const std::string& l : lines) s += l + "\r\n";
        return s;
    }
};

TEST_F(LynxEventFilesTest, UnseededRoundsGiveNotSeededAndFlightOneBlocks) {
    m_db.m_nGenderWording = 1;
    CEvent* pRun = AddEvent("100 Meters", "100", 2, ET_RUNNING, 2);
    CEvent* pLong = AddEvent("A Very Long Event Name Indeed", "200", 1, ET_RUNNING);
    CEvent* pJav = AddEvent("Javelin", "jav", 3, ET_HORIZONTAL);
    SLynxEventFiles f = BuildLynxEventFiles(&m_db, &m_lock);
    const std::string r = std::to_string(pRun->m_nId), l = std::to_string(pLong->m_nId),
                      j = std::to_string(pJav->m_nId);
    EXPECT_EQ(f.sRunningEvt, Lines({";Boy's 100 Meters -- Not Seeded",
                                    r + ",1,1,\"Boy's 100 Meters     Not Seeded\",,,,,,\"100\"",
                                    ";Boy's 100 Meters -- Not Seeded",
                                    r + ",2,1,\"Boy's 100 Meters     Not Seeded\",,,,,,\"100\"",
                                    ";Girl's A Very Long Event Name Indeed -- Not Seeded",
                                    l + ",1,1,\"Girl's A Very Long E Not Seeded\",,,,,,\"200\""}));
    EXPECT_EQ(f.sSchedule, Lines({r + ",1,1", r + ",2,1", l + ",1,1"}));
    // Mixed gender: no gender word; "jav" is written "JT".
    EXPECT_EQ(f.sFieldEvt, Lines({";Coed Javelin Finals -- Flight 1", j + ",1,1, Javelin,JT1"}));
    EXPECT_EQ(f.sPeople, "");
}

TEST_F(LynxEventFilesTest, SeededHeatsRelaysAndFieldFlights) {
    const SMeet m = TwoTeamsThreeEvents();
    CTeam *pAlp = m.pAlp, *pBay = m.pBay;
    CEvent *pRun = m.pRun, *pRelay = m.pRelay, *pLj = m.pLj;
    CAthlete* pSmith = AddAthlete("John", "Smith", 2, pAlp->m_nId, "41");
    CAthlete* pObrien = AddAthlete("Pat, Jr", "O'Brien \"Ob\"\r\n", 1, 999, "x7");
    CAthlete* pLee = AddAthlete("Ann", "Lee", 1, pBay->m_nId, "12");
    CopyFixedText(pSmith->m_szCity, "Ames", sizeof(pSmith->m_szCity));
    CopyFixedText(pSmith->m_szState, "IA", sizeof(pSmith->m_szState));
    // First round: two heats, rows out of order.
    AddRow(pRun, 0, pObrien->m_nId, CMark(), 1, 2);
    AddRow(pRun, 0, pSmith->m_nId, CMark(), 0, 3);
    CRelayTeam* pA = AddRelayTeam(pRelay, pAlp->m_nId, 'A');
    CRelayTeam* pB = AddRelayTeam(pRelay, pAlp->m_nId, 'B');
    CRelayTeam* pBayA = AddRelayTeam(pRelay, pBay->m_nId, 'A');
    AddRow(pRelay, 0, 0, CMark(), 0, 1, pA->m_nId);
    AddRow(pRelay, 0, 0, CMark(), 0, 2, pB->m_nId);
    AddRow(pRelay, 0, 0, CMark(), 0, 3, pBayA->m_nId);
    AddRow(pLj, 0, pLee->m_nId, CMark(), 1, 0);
    AddRow(pLj, 0, pObrien->m_nId, CMark(), 1, 1);

    SLynxEventFiles f = BuildLynxEventFiles(&m_db, &m_lock);
    const std::string r = std::to_string(pRun->m_nId), rl = std::to_string(pRelay->m_nId),
                      lj = std::to_string(pLj->m_nId), s = std::to_string(pSmith->m_nId),
                      o = std::to_string(pObrien->m_nId), le = std::to_string(pLee->m_nId),
                      alp = std::to_string(pAlp->m_nId), bay = std::to_string(pBay->m_nId);
    EXPECT_EQ(f.sRunningEvt,
              Lines({";Boy's 100 Meters -- Heat 1 of 2", r + ",1,1,\"Boy's 100 Meters     Heat 1 of 2\",,,,,,\"100\"",
                     ",41,4,\"Smith\",\"John\",\"ALP\",,,,,,," + s + ",\"Ames\",\"IA\"",
                     ";Boy's 100 Meters -- Heat 2 of 2", r + ",1,2,\"Boy's 100 Meters     Heat 2 of 2\",,,,,,\"100\"",
                     ",0,3,\"O'Brien 'Ob'\",\"Pat, Jr\",\"UNAT\",,,,,,," + o + ",\"\",\"\"",
                     ";Boy's 100 Meters -- Not Seeded", r + ",2,1,\"Boy's 100 Meters     Not Seeded\",,,,,,\"100\"",
                     ";Girl's 4x100 -- Final", rl + ",1,1,\"Girl's 4x100         Final\",,,,,,\"4x1\"",
                     ",0,2,\"Alpine, 'A&M' A\",,\"ALP\",,,,,,," + alp, ",0,3,\"Alpine, 'A&M' B\",,\"ALP\",,,,,,," + alp,
                     ",0,4,\"Bay  \",,\"BAY\",,,,,,," + bay}));
    EXPECT_EQ(f.sSchedule, Lines({";Boy's 100 Meters Heats -- Heat 1", r + ",1,1", ";Boy's 100 Meters Heats -- Heat 2",
                                  r + ",1,2", r + ",2,1", ";Girl's 4x100 Timed Finals -- Heat 1", rl + ",1,1"}));
    // Unquoted field texts: commas become blanks, CR and LF are dropped.
    EXPECT_EQ(f.sFieldEvt, Lines({";Boy's Long Jump Finals -- Flight 2", lj + ",1,2,Boy's Long Jump,LJ2",
                                  ",12,1,Lee,Ann,BAY,,,,,,," + le,
                                  ",0,2,O'Brien \"Ob\",Pat  Jr,UNAT,,,,,,," + o}));
    // Bib "x7" is no number: left out.
    EXPECT_EQ(f.sPeople, Lines({"41,\"Smith\",\"John\",\"ALP\",M," + s, "12,\"Lee\",\"Ann\",\"BAY\",F," + le}));
}

// A bib is numbered exactly as atoi reads it, whatever the text; only the
// files asked for are built.
TEST_F(LynxEventFilesTest, BibsReadAsAtoiAndOnlyTheFilesAskedFor) {
    AddEvent("100 Meters", "100", 2, ET_RUNNING);
    const char* aszBibs[] = {"7",  "007",        "123456789", "1234567890", "99999999999", "12a", " 12",
                             "+5", "-3",         "x7",        "",           "0",           "2147483647"};
    std::string sWant;
    for (const char* szBib : aszBibs) {
        CAthlete* p = AddAthlete("Al", "Bo", 2, 999, szBib);
        if (atoi(szBib) != 0)
            sWant += std::to_string(atoi(szBib)) + ",\"Bo\",\"Al\",\"UNAT\",M," + std::to_string(p->m_nId) + "\r\n";
    }
    SLynxEventFiles f = BuildLynxEventFiles(&m_db, &m_lock, kLynxPeople);
    EXPECT_EQ(f.sPeople, sWant);
    EXPECT_EQ(f.sRunningEvt + f.sSchedule + f.sFieldEvt, "");
    f = BuildLynxEventFiles(&m_db, &m_lock, kLynxSchedule);
    EXPECT_NE(f.sSchedule, "");
    EXPECT_EQ(f.sRunningEvt + f.sFieldEvt + f.sPeople, "");
}

std::string ReadFile(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Relay teams by id, highest first: a round's rows reordered in place, as
// the results entry's sort does without asking for the files.
int ByRelayTeamDescending(const CResult* a, const CResult* b, void*, CLock*) {
    return b->m_nRelayTeamId - a->m_nRelayTeamId;
}

// After a change of one athlete the build makes again only that athlete's
// person line and the rounds that list the athlete, keeping the rest: after
// every kind of change, asked for as one athlete's or whole (as the pages
// ask), the files on disk are exactly what a whole build gives.
TEST_F(LynxEventFilesTest, BuildsAfterOneAthleteChangedEqualWholeBuilds) {
    CTempFolder tmp;
    CopyFixedText(m_db.m_szFolder, tmp.Str().c_str(), sizeof(m_db.m_szFolder));
    const std::string sRunning = tmp.Str() + "/Lynx/Running Events/", sField = tmp.Str() + "/Lynx/Field Events/";
    std::filesystem::create_directories(sRunning);
    std::filesystem::create_directories(sField);
    const SMeet m = TwoTeamsThreeEvents();
    CTeam *pAlp = m.pAlp, *pBay = m.pBay;
    CEvent *pRun = m.pRun, *pRelay = m.pRelay, *pLj = m.pLj;
    CEvent* pHj = AddEvent("High Jump", "HJ", 1, ET_VERTICAL);
    CEvent* p200 = AddEvent("200 Meters", "200", 2, ET_RUNNING);
    CEvent* p200b = AddEvent("200 Meters B", "200", 2, ET_RUNNING);
    CAthlete* pSmith = AddAthlete("John", "Smith", 2, pAlp->m_nId, "41");
    CAthlete* pLee = AddAthlete("Ann", "Lee", 1, pBay->m_nId, "12");
    CAthlete* pKim = AddAthlete("Jo", "Kim", 2, pBay->m_nId, "5");
    CAthlete* pObrien = AddAthlete("Pat", "O'Brien", 1, 0, "x7");
    AddRow(pRun, 0, pSmith->m_nId, CMark(), 0, 3);
    AddRow(pRun, 0, pLee->m_nId, CMark(), 1, 2);
    CResult* pKimRow = AddRow(pRun, 0, pKim->m_nId, CMark(), 0, 4);
    // Two relay teams share a lane: their order must not follow the rows'.
    AddRow(pRelay, 0, 0, CMark(), 0, 1, AddRelayTeam(pRelay, pAlp->m_nId, 'A')->m_nId);
    AddRow(pRelay, 0, 0, CMark(), 0, 2, AddRelayTeam(pRelay, pAlp->m_nId, 'B')->m_nId);
    AddRow(pRelay, 0, 0, CMark(), 0, 1, AddRelayTeam(pRelay, pBay->m_nId, 'A')->m_nId);
    AddRow(pLj, 0, pLee->m_nId, CMark(), 0, 0);
    AddRow(pLj, 0, pKim->m_nId, CMark(), 1, 1);
    AddRow(pHj, 0, pObrien->m_nId, CMark(), 0, 0);
    // O'Brien's 200 m row is listed with the round that hosts it.
    ASSERT_NE(Combine({p200, p200b}), nullptr);
    AddRow(p200b, 0, pObrien->m_nId, CMark(), 0, 5);
    AddRow(p200, 0, pSmith->m_nId, CMark(), 0, 2);

    auto ask = [](const SLynxChange& change) { AskLynxEventFiles(change); };
    auto rename = [&](CAthlete* p, const char* szLast) {
        CopyFixedText(p->m_szLastName, szLast, sizeof(p->m_szLastName));
        ask(SLynxChange::Entrants({p->m_nId}));
    };
    CAthlete* pEve = nullptr;
    struct SStep {
        const char* szName;
        std::function<void()> fnChange;  // changes the meet and asks for the files as the pages do
        unsigned nChecked;
    };
    const SStep aSteps[] = {
        {"the first build", [&] { ask(SLynxChange::Whole()); }, kLynxAllFiles},
        {"a runner renamed", [&] { rename(pSmith, "Smyth \"Jr\", II"); }, kLynxNameFiles},
        {"a bib taken away", [&] {
             pLee->m_szBib[0] = '\0';
             ask(SLynxChange::Entrants({pLee->m_nId}));
         }, kLynxNameFiles},
        {"a team changed", [&] {
             pKim->m_nTeamId = pAlp->m_nId;
             ask(SLynxChange::Entrants({pKim->m_nId}));
         }, kLynxNameFiles},
        {"a first name, city and state", [&] {
             CopyFixedText(pKim->m_szFirstName, "Joanne", sizeof(pKim->m_szFirstName));
             CopyFixedText(pKim->m_szCity, "Ames, \"IA\"", sizeof(pKim->m_szCity));
             CopyFixedText(pKim->m_szState, "IA", sizeof(pKim->m_szState));
             ask(SLynxChange::Entrants({pKim->m_nId}));
         }, kLynxNameFiles},
        {"a new athlete", [&] {
             pEve = AddAthlete("Eve", "New", 1, pBay->m_nId, "77");
             ask(SLynxChange::Entrants({pEve->m_nId}));
         }, kLynxNameFiles},
        {"a bib given", [&] {
             CopyFixedText(pObrien->m_szBib, "7", sizeof(pObrien->m_szBib));
             ask(SLynxChange::Entrants({pObrien->m_nId}));
         }, kLynxNameFiles},
        {"the new athlete seeded into a field round, another renamed", [&] {
             AddRow(pLj, 0, pEve->m_nId, CMark(), 1, 2);
             ask(SLynxChange::Round(pLj->m_nId, 0));
             rename(pLee, "Lee-Ray");
         }, kLynxAllFiles},
        {"the new athlete renamed", [&] { rename(pEve, "Newer"); }, kLynxNameFiles},
        {"a lane moved by seeding, another renamed", [&] {
             pKimRow->m_nLane = 6;
             pKimRow->m_nHeat = 2;
             ask(SLynxChange::Round(pRun->m_nId, 0));
             rename(pSmith, "Smith");
         }, kLynxAllFiles},
        {"a runner in a hosted round renamed", [&] { rename(pObrien, "O'Brian"); }, kLynxNameFiles},
        {"relay rows sorted in place, an athlete renamed", [&] {
             pRelay->GetRound(0, &m_lock)->m_aResults.Sort(ByRelayTeamDescending, nullptr, &m_lock);
             rename(pKim, "Kim-Lee");
         }, kLynxNameFiles},
        {"an athlete in no round renamed", [&] { rename(AddAthlete("No", "Rounds", 2, 0, "9"), "Row"); },
         kLynxNameFiles},
        {"a team abbreviation", [&] {
             CopyFixedText(pAlp->m_szAbbrev, "ALQ", sizeof(pAlp->m_szAbbrev));
             ask(SLynxChange::Team(pAlp->m_nId));
         }, kLynxNameFiles},
        {"an event renamed", [&] {
             CopyFixedText(pRun->m_szName, "110 Hurdles", sizeof(pRun->m_szName));
             ask(SLynxChange::Event(pRun->m_nId));
         }, kLynxEventFiles},
        {"the same athlete twice before one build", [&] {
             rename(pKim, "Kim-A");
             rename(pKim, "Kim-B");
         }, kLynxNameFiles},
        {"an athlete that does not exist", [&] { ask(SLynxChange::Entrants({99999})); }, kLynxAllFiles},
    };
    for (const SStep& step : aSteps) {
        SCOPED_TRACE(step.szName);
        step.fnChange();
        ASSERT_TRUE(CompleteLynxEventFiles(&m_db, LastLynxEventFilesAsked()));
        const SLynxEventFiles want = BuildLynxEventFiles(&m_db, &m_lock, step.nChecked);
        if (step.nChecked & kLynxRunningEvents) {
            EXPECT_EQ(ReadFile(sRunning + "lynx.evt"), want.sRunningEvt);
        }
        if (step.nChecked & kLynxSchedule) {
            EXPECT_EQ(ReadFile(sRunning + "lynx.sch"), want.sSchedule);
        }
        if (step.nChecked & kLynxFieldEvents) {
            EXPECT_EQ(ReadFile(sField + "lynx.evt"), want.sFieldEvt);
        }
        if (step.nChecked & kLynxPeople) {
            EXPECT_EQ(ReadFile(sRunning + "lynx.ppl"), want.sPeople);
        }
    }
    const std::string sEvents = ReadFile(sRunning + "lynx.evt");
    EXPECT_NE(sEvents.find("\"Smith\",\"John\",\"ALQ\""), std::string::npos);
    EXPECT_NE(sEvents.find("\"O'Brian\",\"Pat\""), std::string::npos);
    EXPECT_NE(ReadFile(sField + "lynx.evt").find(",77,3,Newer,Eve,BAY"), std::string::npos);
    EXPECT_NE(ReadFile(sRunning + "lynx.ppl").find("\"Kim-B\""), std::string::npos);
}

// The files are written once the meet lock is released, so this test holds
// it only while it changes the meet.
class LynxEventFilesWriteTest : public ::testing::Test {
protected:
    // The files a whole build makes of the meet as it stands.
    SLynxEventFiles WholeBuild() {
        CLock lock;
        return BuildLynxEventFiles(&m_db, &lock);
    }
    CEvent* AddEvent(const char* szName, const char* szCode, int nGender, int nType, int nRoundId) {
        CLock lock;
        CEvent event;
        CopyFixedText(event.m_szName, szName, sizeof(event.m_szName));
        CopyFixedText(event.m_szCode, szCode, sizeof(event.m_szCode));
        event.m_nGender = nGender;
        event.m_nType = nType;
        event.m_nLanes = 8;
        CEvent* p = m_db.AddEvent(event, &lock);
        p->GetRound(0, &lock)->m_nRoundId = nRoundId;
        return p;
    }

    CDatabase m_db;
};

TEST_F(LynxEventFilesWriteTest, LinkMakesTheFoldersAndWritesTheFilesInPlace) {
    CTempFolder tmp;
    const std::string sMeet = tmp.Str() + "/Meet & Co";
    std::filesystem::create_directory(sMeet);
    CopyFixedText(m_db.m_szFolder, sMeet.c_str(), sizeof(m_db.m_szFolder));
    CEvent* pRun = AddEvent("100 Meters", "100", 2, ET_RUNNING, 1);
    AddEvent("Shot Put", "SP", 1, ET_HORIZONTAL, 2);
    bool bEagleEye = false;
    const std::string sOther = tmp.Str() + "/other";
    std::filesystem::create_directory(sOther);
    {
        CLynxInterface link(&m_db, &bEagleEye);
        // The link's builder writes its first files once this thread has
        // no hold of the meet lock.
        WaitForLynxEventFiles(LastLynxEventFilesAsked());
        for (const char* szSub : {"Primary Camera", "Backup Camera", "Running Events", "Field Events"})
            EXPECT_TRUE(std::filesystem::is_directory(sMeet + "/Lynx/" + szSub)) << szSub;
        EXPECT_EQ(ReadFile(sMeet + "/Lynx/Running Events/lynx.sch"), std::to_string(pRun->m_nId) + ",1,1\r\n");
        EXPECT_NE(ReadFile(sMeet + "/Lynx/Field Events/lynx.evt").find("Shot Put,SP1\r\n"), std::string::npos);
        EXPECT_TRUE(std::filesystem::exists(sMeet + "/Lynx/Running Events/lynx.ppl"));
        for (auto& e : std::filesystem::recursive_directory_iterator(sMeet))
            EXPECT_NE(e.path().extension(), ".tmp") << e.path();
        // A folder setting moves the files; the default is never stored.
        // Asked for while the meet is held, they are on disk once the link
        // has stopped, without waiting for them.
        CLock lock;
        CopyFixedText(m_db.m_szRunningFolder, sOther.c_str(), sizeof(m_db.m_szRunningFolder));
        link.WriteEventFiles();
        link.Stop();
        EXPECT_TRUE(std::filesystem::exists(sOther + "/lynx.evt"));
    }
    EXPECT_EQ(m_db.m_szFieldFolder[0], '\0');
    EXPECT_EQ(GetLynxFieldEventsDir(&m_db), sMeet + "/Lynx/Field Events");
}

// Pages do not wait for the disk: while the meet lock is held nothing is
// written, and of two changes in one hold the later one ends on disk.
TEST_F(LynxEventFilesWriteTest, FilesAreWrittenAfterTheLockIsReleasedNewestLast) {
    CTempFolder tmp;
    CopyFixedText(m_db.m_szFolder, tmp.Str().c_str(), sizeof(m_db.m_szFolder));
    std::filesystem::create_directories(tmp.Str() + "/Lynx/Running Events");
    const std::string sSchedule = tmp.Str() + "/Lynx/Running Events/lynx.sch";
    CLynxEventFilesBuilder builder(&m_db);
    CEvent* pFirst = AddEvent("100 Meters", "100", 2, ET_RUNNING, 1);
    int nSecond = 0;
    uint64_t nAsked = 0;
    {
        CLock lock;
        WriteLynxEventFiles();
        EXPECT_FALSE(std::filesystem::exists(sSchedule));
        nSecond = AddEvent("200 Meters", "200", 2, ET_RUNNING, 2)->m_nId;
        nAsked = WriteLynxEventFiles();
        EXPECT_FALSE(std::filesystem::exists(sSchedule));
    }
    WaitForLynxEventFiles(nAsked);
    EXPECT_EQ(ReadFile(sSchedule),
              std::to_string(pFirst->m_nId) + ",1,1\r\n" + std::to_string(nSecond) + ",1,1\r\n");
}

// A change that leaves a file's bytes as they were leaves the file alone, so
// the timing system does not reload it; a file removed meanwhile comes back.
TEST_F(LynxEventFilesWriteTest, OnlyFilesWhoseBytesChangeAreWrittenAgain) {
    CTempFolder tmp;
    CopyFixedText(m_db.m_szFolder, tmp.Str().c_str(), sizeof(m_db.m_szFolder));
    std::filesystem::create_directories(tmp.Str() + "/Lynx/Running Events");
    std::filesystem::create_directories(tmp.Str() + "/Lynx/Field Events");
    const std::string sRunning = tmp.Str() + "/Lynx/Running Events/";
    AddEvent("100 Meters", "100", 2, ET_RUNNING, 1);
    CAthlete* pAthlete = nullptr;
    {
        CLock lock;
        CAthlete athlete;
        CopyFixedText(athlete.m_szFirstName, "John", sizeof(athlete.m_szFirstName));
        CopyFixedText(athlete.m_szLastName, "Smith", sizeof(athlete.m_szLastName));
        CopyFixedText(athlete.m_szBib, "41", sizeof(athlete.m_szBib));
        pAthlete = m_db.AddAthlete(athlete, &lock);
    }
    CLynxEventFilesBuilder builder(&m_db);
    auto write = [] { WaitForLynxEventFiles(WriteLynxEventFiles()); };
    auto inode = [](const std::string& sPath) {
        struct stat st {};
        EXPECT_EQ(stat(sPath.c_str(), &st), 0) << sPath;
        return st.st_ino;
    };
    write();
    const auto nSchedule = inode(sRunning + "lynx.sch");
    const auto nPeople = inode(sRunning + "lynx.ppl");
    // A new name changes the people file only (files are replaced whole, so
    // a rewrite shows as a new inode).
    CopyFixedText(pAthlete->m_szLastName, "Smyth", sizeof(pAthlete->m_szLastName));
    write();
    EXPECT_EQ(inode(sRunning + "lynx.sch"), nSchedule);
    EXPECT_NE(inode(sRunning + "lynx.ppl"), nPeople);
    EXPECT_NE(ReadFile(sRunning + "lynx.ppl").find("Smyth"), std::string::npos);
    std::filesystem::remove(sRunning + "lynx.sch");
    write();
    EXPECT_TRUE(std::filesystem::exists(sRunning + "lynx.sch"));
    EXPECT_EQ(ReadFile(sRunning + "lynx.ppl").find("Smith"), std::string::npos);
}

// A file that could not be written is written by the next build, even when
// that build's change names only other files.
TEST_F(LynxEventFilesWriteTest, AFileThatCouldNotBeWrittenIsWrittenByTheNextBuild) {
    CTempFolder tmp;
    CopyFixedText(m_db.m_szFolder, tmp.Str().c_str(), sizeof(m_db.m_szFolder));
    std::filesystem::create_directories(tmp.Str() + "/Lynx/Field Events");
    const std::string sPeople = tmp.Str() + "/Lynx/Running Events/lynx.ppl";
    // A folder where the people file should be: it cannot be written.
    std::filesystem::create_directories(sPeople + "/in the way");
    CEvent* pShot = AddEvent("Shot Put", "SP", 1, ET_HORIZONTAL, 1);
    {
        CLock lock;
        CAthlete athlete;
        CopyFixedText(athlete.m_szFirstName, "John", sizeof(athlete.m_szFirstName));
        CopyFixedText(athlete.m_szLastName, "Smith", sizeof(athlete.m_szLastName));
        CopyFixedText(athlete.m_szBib, "41", sizeof(athlete.m_szBib));
        m_db.AddAthlete(athlete, &lock);
    }
    CLynxEventFilesBuilder builder(&m_db);
    WaitForLynxEventFiles(WriteLynxEventFiles());
    EXPECT_TRUE(std::filesystem::is_directory(sPeople));
    std::filesystem::remove_all(sPeople);
    // A change of the event's round names the event files only.
    WaitForLynxEventFiles(WriteLynxEventFiles(SLynxChange::Round(pShot->m_nId, 0)));
    EXPECT_NE(ReadFile(sPeople).find("Smith"), std::string::npos);
}

// A whole build holds the meet lock for a few blocks at a time; changes
// made between its holds, to blocks it made before them or has still to
// make, are taken into the same build: the files it writes are what a
// whole build of the meet as it then stands gives.
TEST_F(LynxEventFilesWriteTest, ABuildInSlicesTakesInTheChangesMadeBetweenItsHolds) {
    CTempFolder tmp;
    CopyFixedText(m_db.m_szFolder, tmp.Str().c_str(), sizeof(m_db.m_szFolder));
    const std::string sRunning = tmp.Str() + "/Lynx/Running Events/", sField = tmp.Str() + "/Lynx/Field Events/";
    std::filesystem::create_directories(sRunning);
    std::filesystem::create_directories(sField);
    std::vector<CEvent*> apRaces;
    std::vector<CAthlete*> apAthletes;
    CTeam* pTeam = nullptr;
    CEvent* pJump = nullptr;
    {
        CLock lock;
        CTeam team;
        CopyFixedText(team.m_szName, "Alpine", sizeof(team.m_szName));
        CopyFixedText(team.m_szAbbrev, "ALP", sizeof(team.m_szAbbrev));
        pTeam = m_db.AddTeam(team, &lock);
        for (int i = 0; i < 8; ++i)
            apRaces.push_back(AddEvent(("Race " + std::to_string(i)).c_str(), "R", 1 + i % 2, ET_RUNNING, 100 + i));
        pJump = AddEvent("Long Jump", "LJ", 2, ET_HORIZONTAL, 200);
        for (int i = 0; i < 24; ++i) {
            CAthlete athlete;
            CopyFixedText(athlete.m_szFirstName, "Runner", sizeof(athlete.m_szFirstName));
            CopyFixedText(athlete.m_szLastName, std::to_string(i).c_str(), sizeof(athlete.m_szLastName));
            CopyFixedText(athlete.m_szBib, std::to_string(i + 1).c_str(), sizeof(athlete.m_szBib));
            athlete.m_nTeamId = i % 2 ? pTeam->m_nId : 0;
            apAthletes.push_back(m_db.AddAthlete(athlete, &lock));
            CResult row;
            row.m_nAthleteId = apAthletes.back()->m_nId;
            row.m_nLane = i / 8;
            CEvent* pEvent = i % 6 == 5 ? pJump : apRaces[static_cast<size_t>(i % 8)];
            pEvent->GetRound(0, &lock)->m_aResults.Add(row, &lock);
        }
    }
    // Each change is made and asked for in a hold of its own, as a page
    // would, between two holds of the build.
    int nBetween = 0;
    SetLynxBuildSlicing(1, [&] {
        CLock lock;
        switch (++nBetween) {
        case 1:  // in the first round, made already
            CopyFixedText(apAthletes[0]->m_szLastName, "Renamed", sizeof(apAthletes[0]->m_szLastName));
            AskLynxEventFiles(SLynxChange::Entrants({apAthletes[0]->m_nId}));
            break;
        case 2: {  // a round still to be made gets a heat
            CResult row;
            row.m_nAthleteId = apAthletes[1]->m_nId;
            row.m_nHeat = 1;
            apRaces[7]->GetRound(0, &lock)->m_aResults.Add(row, &lock);
            AskLynxEventFiles(SLynxChange::Round(apRaces[7]->m_nId, 0));
            break;
        }
        case 3:
            CopyFixedText(pTeam->m_szAbbrev, "ALQ", sizeof(pTeam->m_szAbbrev));
            AskLynxEventFiles(SLynxChange::Team(pTeam->m_nId));
            break;
        case 4: {
            const int nId = AddEvent("Mile", "MI", 2, ET_RUNNING, 300)->m_nId;
            AskLynxEventFiles(SLynxChange::Event(nId));
            break;
        }
        case 12:  // while the changes above are made again
            CopyFixedText(apRaces[0]->m_szName, "Dash", sizeof(apRaces[0]->m_szName));
            AskLynxEventFiles(SLynxChange::Event(apRaces[0]->m_nId));
            break;
        default: break;
        }
    });
    const bool bBuilt = CompleteLynxEventFiles(&m_db, AskLynxEventFiles(SLynxChange::Whole()));
    SetLynxBuildSlicing(0, {});
    ASSERT_TRUE(bBuilt);
    EXPECT_GT(nBetween, 12);
    const SLynxEventFiles want = WholeBuild();
    EXPECT_EQ(ReadFile(sRunning + "lynx.evt"), want.sRunningEvt);
    EXPECT_EQ(ReadFile(sRunning + "lynx.sch"), want.sSchedule);
    EXPECT_EQ(ReadFile(sField + "lynx.evt"), want.sFieldEvt);
    EXPECT_EQ(ReadFile(sRunning + "lynx.ppl"), want.sPeople);
    EXPECT_NE(want.sRunningEvt.find("\"Renamed\",\"Runner\",\"UNAT\""), std::string::npos);
    EXPECT_NE(want.sRunningEvt.find("Dash"), std::string::npos);
    EXPECT_NE(want.sRunningEvt.find("Mile"), std::string::npos);
    EXPECT_NE(want.sPeople.find("\"ALQ\""), std::string::npos);
}

// A runner moved between two races in holds that fall between the holds of
// a build (each hold here makes one block or person line): the files
// written show the meet as it stood in one hold, so the start lists name
// every runner exactly once, after a whole build and after a build of the
// two races a move names alike.
TEST_F(LynxEventFilesWriteTest, FilesShowOneStateWhenARunnerMovesBetweenTheHoldsOfABuild) {
    CTempFolder tmp;
    CopyFixedText(m_db.m_szFolder, tmp.Str().c_str(), sizeof(m_db.m_szFolder));
    const std::string sRunning = tmp.Str() + "/Lynx/Running Events/", sField = tmp.Str() + "/Lynx/Field Events/";
    std::filesystem::create_directories(sRunning);
    std::filesystem::create_directories(sField);
    CEvent* pA = AddEvent("Race A", "RA", 2, ET_RUNNING, 100);
    CEvent* pB = AddEvent("Race B", "RB", 2, ET_RUNNING, 101);
    std::vector<int> aIds;
    {
        CLock lock;
        for (int i = 0; i < 16; ++i) {
            CAthlete athlete;
            CopyFixedText(athlete.m_szFirstName, "Runner", sizeof(athlete.m_szFirstName));
            CopyFixedText(athlete.m_szLastName, std::to_string(i).c_str(), sizeof(athlete.m_szLastName));
            CopyFixedText(athlete.m_szBib, std::to_string(i + 1).c_str(), sizeof(athlete.m_szBib));
            aIds.push_back(m_db.AddAthlete(athlete, &lock)->m_nId);
            CResult row;
            row.m_nAthleteId = aIds.back();
            row.m_nHeat = 0;
            row.m_nLane = i / 2;
            (i % 2 ? pB : pA)->GetRound(0, &lock)->m_aResults.Add(row, &lock);
        }
    }
    // Whole builds of every state the meet was in.
    std::vector<SLynxEventFiles> aStates;
    {
        CLock lock;
        aStates.push_back(BuildLynxEventFiles(&m_db, &lock));
    }
    // The first runner goes to the other race, in a hold of its own that
    // asks for both races, as seeding does.
    auto move = [&] {
        CLock lock;
        CRound* pInA = pA->GetRound(0, &lock);
        CRound* pInB = pB->GetRound(0, &lock);
        for (CRound* pFrom : {pInA, pInB})
            for (int i = 0; i < pFrom->m_aResults.GetSize(); ++i) {
                CResult row = *pFrom->m_aResults.GetAt(i);
                if (row.m_nAthleteId != aIds[0]) continue;
                pFrom->m_aResults.RemoveAt(i, &lock);
                row.m_nLane = 8;
                (pFrom == pInA ? pInB : pInA)->m_aResults.Add(row, &lock);
                SLynxChange change = SLynxChange::Round(pA->m_nId, 0);
                AskLynxEventFiles(change.Add(SLynxChange::Round(pB->m_nId, 0)));
                aStates.push_back(BuildLynxEventFiles(&m_db, &lock));
                return;
            }
    };
    int nBetween = 0;
    SetLynxBuildSlicing(1, [&] {
        ++nBetween;
        move();
    });
    auto check = [&] {
        const SLynxEventFiles written{kLynxAllFiles, ReadFile(sRunning + "lynx.evt"), ReadFile(sRunning + "lynx.sch"),
                                      ReadFile(sField + "lynx.evt"), ReadFile(sRunning + "lynx.ppl")};
        for (int nId : aIds) {
            const std::string sLine = ",,,,,,," + std::to_string(nId) + ",\"";
            size_t nFound = 0;
            for (size_t at = written.sRunningEvt.find(sLine); at != std::string::npos;
                 at = written.sRunningEvt.find(sLine, at + 1))
                ++nFound;
            EXPECT_EQ(nFound, 1u) << "runner " << nId;
        }
        const bool bOneState = std::any_of(aStates.begin(), aStates.end(), [&](const SLynxEventFiles& state) {
            return state.sRunningEvt == written.sRunningEvt && state.sSchedule == written.sSchedule &&
                   state.sFieldEvt == written.sFieldEvt && state.sPeople == written.sPeople;
        });
        EXPECT_TRUE(bOneState) << written.sRunningEvt;
    };
    bool bBuilt = CompleteLynxEventFiles(&m_db, AskLynxEventFiles(SLynxChange::Whole()));
    const int nWholeBetween = nBetween;
    if (bBuilt) {
        SCOPED_TRACE("a whole build");
        check();
    }
    // Once the whole files are built, a move asks for its two races only.
    nBetween = 0;
    move();
    bBuilt = bBuilt && CompleteLynxEventFiles(&m_db, LastLynxEventFilesAsked());
    SetLynxBuildSlicing(0, {});
    ASSERT_TRUE(bBuilt);
    EXPECT_GT(nWholeBetween, 2);
    EXPECT_GT(nBetween, 0);
    {
        SCOPED_TRACE("a build of what a change names");
        check();
    }
}

}  // namespace
