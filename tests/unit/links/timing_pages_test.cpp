// The timing pages on a meet in memory: what a push stores (and where it
// stops), and what posting the settings saves, resets and marks modified.
#include "links/timing_pages.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <climits>
#include <fstream>
#include <memory>
#include <vector>

#include "../tempfolder.h"
#include "core/textutil.h"
#include "links/lynx_link.h"
#include "links/scoreboardstate.h"
#include "web/pagefixture.h"

namespace {

std::string UpperAscii(std::string s) {
    for (char& c : s) c = ToUpperAscii(c);
    return s;
}

// The counting stand-in with what the timing pages ask of the application
// besides: the link, the scoreboard state and saving the settings.
class CTimingApp : public CCountingApp {
public:
    CLynxInterface* GetLynxLink() override { return m_pLink; }
    SScoreboardState* GetScoreboardState() override { return &m_state; }
    int SaveSettings() override { return ++m_nSaves, 0; }

    int m_nSaves = 0;
    CLynxInterface* m_pLink = nullptr;
    SScoreboardState m_state;
};

class TimingPagesTest : public CPageFixture {
protected:
    TimingPagesTest() {
        SetApp(&m_timingApp);  // in place of the fixture's own stand-in
        m_db.m_nTimeEntryMode = 2;
        CopyFixedText(m_db.m_szFolder, m_tmp.Str().c_str(), sizeof(m_db.m_szFolder));
        m_pRace = AddEvent("100 Meters", "100", 2, ET_RUNNING);
        m_pRace->m_nWind = 0;  // the push stores the heat wind all the same
        m_pSmith = AddAthlete("John", "Smith", 2, 0, "41");
        m_pLee = AddAthlete("Ann", "Lee", 1, 0, "42");
        m_pSmithRow = AddRow(m_pRace, 0, m_pSmith->m_nId, CMark(), 0, 3);
        m_pLeeRow = AddRow(m_pRace, 0, m_pLee->m_nId, CMark(), 0, 4);
    }
    ~TimingPagesTest() override { m_timingApp.m_pLink = nullptr; }

    void Push(const std::string& sQuery) {
        Run(OnGetSubmitLynxResult, ("eventid=" + std::to_string(m_pRace->m_nId) + "&roundid=1&" + sQuery).c_str());
    }
    static std::string Text(const CMark& m) {
        char sz[kMarkTextSize];
        return m.Format(sz);
    }
    // A timing link on this meet whose watcher never gets the meet lock
    // (the fixture holds it).
    void MakeLink() {
        m_link = std::make_unique<CLynxInterface>(&m_db, &m_timingApp.m_settings.m_bEagleEye);
        m_timingApp.m_pLink = m_link.get();
    }
    void StampHeat() {
        CHeat* pHeat = m_pRace->GetRound(0, &m_lock)->m_aHeats.ElementAt(0, &m_lock);
        pHeat->m_nStampTimeLow = 77;
        pHeat->m_nStampSize = 5;
    }
    bool Stamped() { return m_pRace->GetRound(0, &m_lock)->m_aHeats.GetSize() > 0; }

    CTempFolder m_tmp;
    CTimingApp m_timingApp;
    std::unique_ptr<CLynxInterface> m_link;
    CEvent* m_pRace;
    CAthlete* m_pSmith;
    CAthlete* m_pLee;
    CResult* m_pSmithRow;
    CResult* m_pLeeRow;
};

TEST_F(TimingPagesTest, PushStoresTimesAndStatusWords) {
    const struct {
        const char* szQuery;
        const char* szSmith;  // Smith's mark afterwards
        int nModified;        // SetModified calls so far
    } aCases[] = {
        {"heat=1&lane0=4&name0=JOHN smith&team0=ALP&mark0=10.45&place0=1&user10=", "10.45", 1},
        {"heat=1&lane0=4&name0=John Smith&team0=ALP&mark0=&place0=SCR&user10=", "DNS", 2},
        {"heat=1&lane0=4&name0=John Smith&team0=ALP&mark0=x&place0=dq&user10=", "DQ", 3},
        // Neither mark nor place is a time: the row is cleared.
        {"heat=1&lane0=4&name0=John Smith&team0=ALP&mark0=&place0=1st&user10=", "", 4},
        {"heat=1&lane0=4&name0=John Smith&team0=ALP&mark0=10.45&place0=1&user10=", "10.45", 5},
        // Another name in the lane, an empty lane, a lane of nobody: passed over.
        {"heat=1&lane0=4&name0=Jon Smith&team0=ALP&mark0=9.00&place0=1&user10=", "10.45", 5},
        {"heat=1&lane0=9&name0=John Smith&team0=ALP&mark0=9.00&place0=1&user10=", "10.45", 5},
        // Missing team or mark: the walk stops before storing.
        {"heat=1&lane0=4&name0=John Smith&mark0=9.00&place0=1&user10=", "10.45", 5},
        {"heat=1&lane0=4&name0=John Smith&team0=ALP&place0=1&user10=", "10.45", 5},
        // Missing place after an invalid mark: stops.
        {"heat=1&lane0=4&name0=John Smith&team0=ALP&mark0=&user10=", "10.45", 5},
        // Another heat: no row there.
        {"heat=2&lane0=4&name0=John Smith&team0=ALP&mark0=9.00&place0=1&user10=", "10.45", 5},
    };
    for (const auto& c : aCases) {
        Push(c.szQuery);
        EXPECT_EQ(Text(m_pSmithRow->m_markResult), c.szSmith) << c.szQuery;
        EXPECT_EQ(m_timingApp.m_nModified, c.nModified) << c.szQuery;
    }
    // The push leaves the source word as it was.
    EXPECT_EQ(m_pSmithRow->m_markResult.m_nSource, kMarkSourceNone);
}

TEST_F(TimingPagesTest, PushWalksTheCompetitorsUntilAnArgumentIsMissing) {
    // Smith is stored, then his missing user1 ends the walk: Lee is not.
    Push("heat=1&lane0=4&name0=John Smith&team0=ALP&mark0=10.45&place0=1"
         "&lane1=5&name1=Ann Lee&team1=ALP&mark1=11.00&place1=2&user11=");
    EXPECT_EQ(Text(m_pSmithRow->m_markResult), "10.45");
    EXPECT_EQ(Text(m_pLeeRow->m_markResult), "");
    // A lane without a row does not end it.
    Push("heat=1&lane0=8&name0=X&lane1=5&name1=Ann Lee&team1=ALP&mark1=11.00&place1=2&user11=");
    EXPECT_EQ(Text(m_pLeeRow->m_markResult), "11.00");
}

// Numbers past int, or at its very ends, name no round, heat or lane: the
// push stores nothing, and nothing overflows on the way (2^32 + 4 once read
// as lane 4; -2^31 less one was undefined).
TEST_F(TimingPagesTest, PushNumbersOfAnySizeNameNothing) {
    const std::string sSmith = "&name0=John Smith&team0=ALP&mark0=9.99&place0=1&user10=";
    const struct {
        const char* szNumbers;
        int nRound, nHeat;  // the timing heat the board follows afterwards
    } aCases[] = {
        {"roundid=-2147483648&heat=1&lane0=4", INT_MIN, 0},
        {"roundid=1&heat=-2147483648&lane0=4", 0, INT_MIN},
        {"roundid=1&heat=1&lane0=-2147483648", 0, 0},
        {"roundid=4294967297&heat=1&lane0=4", INT_MAX - 1, 0},
        {"roundid=1&heat=4294967297&lane0=4", 0, INT_MAX - 1},
        {"roundid=1&heat=1&lane0=4294967300", 0, 0},
        {"roundid=99999999999999999999&heat=1&lane0=4", INT_MAX - 1, 0},
        {"roundid=1&heat=1&lane0=2147483647", 0, 0},
    };
    for (const auto& c : aCases) {
        Push(c.szNumbers + sSmith);
        EXPECT_EQ(Text(m_pSmithRow->m_markResult), "") << c.szNumbers;
        EXPECT_EQ(m_timingApp.m_nModified, 0) << c.szNumbers;
        EXPECT_EQ(m_timingApp.m_state.m_nTimingRound, c.nRound) << c.szNumbers;
        EXPECT_EQ(m_timingApp.m_state.m_nTimingHeat, c.nHeat) << c.szNumbers;
    }
    // The same push with the lane as counted stores the time.
    Push("roundid=1&heat=1&lane0=4" + sSmith);
    EXPECT_EQ(Text(m_pSmithRow->m_markResult), "9.99");
}

TEST_F(TimingPagesTest, PushNeverOverwritesAnOfficialsMark) {
    m_pSmithRow->m_markResult = Time(112300);
    m_pLeeRow->m_markResult.m_nSource = kMarkSourceTyped;  // typed, then cleared: still the official's
    m_pSmithRow->m_markResult.m_nSource = kMarkSourceTyped;
    Push("heat=1&lane0=4&name0=John Smith&team0=ALP&mark0=10.45&place0=1&user10="
         "&lane1=5&name1=Ann Lee&team1=ALP&mark1=11.00&place1=2&user11=");
    EXPECT_EQ(Text(m_pSmithRow->m_markResult), "11.23");
    EXPECT_EQ(Text(m_pLeeRow->m_markResult), "");
    EXPECT_EQ(m_timingApp.m_nModified, 0);
}

TEST_F(TimingPagesTest, PushStoresTheTimingHeatAndItsWind) {
    CRound* pRound = m_pRace->GetRound(0, &m_lock);
    Run(OnGetSubmitLynxResult, "eventid=99999&roundid=3&heat=7&wind=1.2");
    // The triple is stored before the event is looked up.
    EXPECT_EQ(m_timingApp.m_state.m_nTimingEventId, 99999);
    EXPECT_EQ(m_timingApp.m_state.m_nTimingRound, 2);
    EXPECT_EQ(m_timingApp.m_state.m_nTimingHeat, 6);
    EXPECT_EQ(m_timingApp.m_nModified, 0);

    Push("heat=2&wind=-0.4");
    EXPECT_EQ(m_timingApp.m_state.m_nTimingEventId, m_pRace->m_nId);
    EXPECT_EQ(m_timingApp.m_state.m_nTimingRound, 0);
    EXPECT_EQ(m_timingApp.m_state.m_nTimingHeat, 1);
    ASSERT_EQ(pRound->m_aHeatWinds.GetSize(), 2);
    EXPECT_EQ(Text(*pRound->m_aHeatWinds.GetAt(1)), "-0.4");
    EXPECT_EQ(m_timingApp.m_nModified, 1);
    // Heat numbers outside 1..1000 and unreadable winds store nothing.
    for (const char* szQuery : {"heat=0&wind=1.0", "heat=-3&wind=1.0", "heat=1001&wind=1.0",
                                "heat=2000000000&wind=1.0", "heat=1&wind=calm"}) {
        Push(szQuery);
        EXPECT_EQ(pRound->m_aHeatWinds.GetSize(), 2) << szQuery;
        EXPECT_EQ(m_timingApp.m_nModified, 1) << szQuery;
    }
    Push("heat=1000&wind=2.1");
    EXPECT_EQ(pRound->m_aHeatWinds.GetSize(), 1000);
}

TEST_F(TimingPagesTest, SettingsPage) {
    m_timingApp.m_settings.m_bAutoShare = true;
    std::string sResult;
    const std::string sPage = Run(OnGetATS, "", &sResult);
    EXPECT_EQ(sResult, "");
    EXPECT_NE(sPage.find("<input type=\"checkbox\" name=\"autoDir\" value=\"on\" id=\"autoDir\" checked='checked' />"),
              std::string::npos);
    EXPECT_NE(sPage.find("value=\"finishlynx\" id=\"ats1\" checked /"), std::string::npos);
    // A folder with quotes and markup stays inside its attribute.
    CopyFixedText(m_db.m_szRunningFolder, "/t/\"><script>x", sizeof(m_db.m_szRunningFolder));
    EXPECT_NE(Run(OnGetATS, "").find("value=\"&#47;t&#47;&#34;&#62;&#60;script&#62;x\""), std::string::npos);

    MakeLink();
    StampHeat();
    Run(OnGetATS, "reloadLif=1", &sResult);
    EXPECT_EQ(sResult, "");
    EXPECT_TRUE(Stamped());
    Run(OnGetATS, "reloadLif=True", &sResult);
    EXPECT_EQ(sResult, "Events.html");
    EXPECT_FALSE(Stamped());
}

TEST_F(TimingPagesTest, PostingTheSettings) {
    m_timingApp.m_settings.m_bAutoShare = true;
    m_timingApp.m_settings.m_bEagleEye = false;
    MakeLink();
    const std::string sRunning = m_tmp.Str() + "/Lynx/Running Events";
    const std::string sOther = m_tmp.Str() + "/Timer";
    mkdir(sOther.c_str(), 0755);
    struct {
        std::string sForm;
        bool bSaved, bReset, bModified;
        const char* szRunningSetting;
    } aCases[] = {
        // The form as shown, the default folder in another case: nothing changes.
        {"format=finishlynx&autoDir=on&running=" + sRunning, false, false, false, ""},
        {"format=FinishLynx&autoDir=ON&running=" + UpperAscii(sRunning), false, false, false, ""},
        {"format=EagleEye&autoDir=on", true, true, false, ""},
        {"format=eagleeye&autoDir=on&running=" + sOther, true, true, true, sOther.c_str()},
        {"format=eagleeye&autoDir=on&running=" + sOther, false, false, false, sOther.c_str()},
        // Auto Share off: saved, but the stamps stay.
        {"format=eagleeye&running=" + sOther, true, false, false, sOther.c_str()},
    };
    for (const auto& c : aCases) {
        StampHeat();
        const int nSaves = m_timingApp.m_nSaves, nModified = m_timingApp.m_nModified;
        std::string sResult;
        Run(OnPostATS, c.sForm.c_str(), &sResult);
        EXPECT_EQ(sResult, "Events.html");
        EXPECT_EQ(m_timingApp.m_nSaves - nSaves, c.bSaved ? 1 : 0) << c.sForm;
        EXPECT_EQ(!Stamped(), c.bReset) << c.sForm;
        EXPECT_EQ(m_timingApp.m_nModified - nModified, c.bModified ? 1 : 0) << c.sForm;
        EXPECT_STREQ(m_db.m_szRunningFolder, c.szRunningSetting) << c.sForm;
    }
    EXPECT_TRUE(m_timingApp.m_settings.m_bEagleEye);
    EXPECT_FALSE(m_timingApp.m_settings.m_bAutoShare);

    // Sharing switched on alone: shared at once, saved, the stamps kept.
    const std::string sLog = m_tmp.Str() + "/net.log";
    const std::string sStub = m_tmp.Str() + "/net";
    std::ofstream(sStub) << "#!/bin/sh\necho \"$@\" >> '" << sLog << "'\n";
    chmod(sStub.c_str(), 0755);
    CScopedEnv path("PATH", m_tmp.Str().c_str());
    StampHeat();
    Run(OnPostATS, "format=eagleeye&autoDir=on");
    EXPECT_TRUE(Stamped());
    EXPECT_TRUE(m_timingApp.m_settings.m_bAutoShare);
    std::ifstream log(sLog);
    std::string sLine;
    std::vector<std::string> aCalls;
    while (std::getline(log, sLine)) aCalls.push_back(sLine);
    ASSERT_EQ(aCalls.size(), 2u);
    EXPECT_EQ(aCalls[0], "usershare delete LynxData");
    EXPECT_EQ(aCalls[1].rfind("usershare add LynxData " + m_tmp.Str() + " ", 0), 0u) << aCalls[1];
}

}  // namespace
