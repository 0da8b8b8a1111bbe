// Cross-country finish lines: storing a line, the recomputed answer with
// its places, team-scoring places and status flags, and the refusals.
#include "pages/operations/cc_entry.h"

#include "web/pagefixture.h"

class CcEntryTest : public CPageFixture {
protected:
    CcEntryTest() {
        m_db.GetBibRanges() = "100-201";
        m_pRace = AddEvent("5000 Meter Run", "5K", 1, ET_CROSS_COUNTRY);
        m_pRace->m_nCcScoringPlaces = 1;
        m_pRace->m_nCcDisplacingPlaces = 1;
        m_pAlpha = AddTeam("Alpha");
        m_pAnn = Runner("Ann", "Lee", "101", m_pAlpha, "Sr");
    }

    CAthlete* Runner(const char* szFirst, const char* szLast, const char* szBib, CTeam* pTeam,
                     const char* szYear = "", bool bEntered = true) {
        CAthlete* p = AddAthlete(szFirst, szLast, 1, pTeam ? pTeam->m_nId : 0, szBib);
        CopyFixedText(p->m_szYear, szYear, sizeof(p->m_szYear));
        if (bEntered) Enter(p, m_pRace);
        m_db.ParseBibRanges(&m_lock);  // the bib table knows the new bib
        return p;
    }

    // One changed cell, as the page sends it; returns the answer.
    std::string Line(const std::string& sQuery, std::string* pRedirect = nullptr, int nEventId = 0) {
        const std::string sFull = "eventid=" + std::to_string(nEventId ? nEventId : m_pRace->m_nId) + "&" + sQuery;
        return Run(OnGetUpdateCCResults, sFull.c_str(), pRedirect);
    }

    // The text of field szName ("szName: '") in the object starting at nAt.
    static std::string Field(const std::string& sAnswer, size_t nAt, const std::string& sName) {
        const size_t nStart = sAnswer.find(sName, nAt) + sName.size();
        return sAnswer.substr(nStart, sAnswer.find('\'', nStart) - nStart);
    }

    // The answer's lines as "place|name|score|status" (the closing blank
    // line left out).
    static std::vector<std::string> Lines(const std::string& sAnswer) {
        std::vector<std::string> aOut;
        for (size_t n = sAnswer.find("{szPlace: "); n != std::string::npos; n = sAnswer.find("{szPlace: ", n + 1)) {
            const size_t nStatus = sAnswer.find("uiStatus: ", n) + 10;
            aOut.push_back(Field(sAnswer, n, "szPlace: '") + "|" + Field(sAnswer, n, "szName: '") + "|" +
                           Field(sAnswer, n, "szScore: '") + "|" + sAnswer.substr(nStatus, 4));
        }
        if (!aOut.empty()) aOut.pop_back();
        return aOut;
    }

    int Rows() { return m_pRace->GetRound(0, &m_lock)->m_aResults.GetSize(); }

    CEvent* m_pRace;
    CTeam* m_pAlpha;
    CAthlete* m_pAnn;
};

TEST_F(CcEntryTest, FirstLineAndUnregisteredBib) {
    EXPECT_EQ(Line("rowid=0&bib=101&time=1523"),
              "[{szPlace: '1)', szName: 'Ann Lee', szBib: '101', szTime: '1:52.3', szTeam: 'Alpha', szYear:'Sr', "
              "szScore: '1', uiStatus: 0x01},{szPlace: '', szName: '', szBib: '', szTime: '', szTeam: '', "
              "szYear:'', szScore: '', uiStatus: 0x01}]");
    EXPECT_EQ(m_app.m_nModified, 1);
    const std::string sAnswer = Line("rowid=1&bib=150");
    EXPECT_NE(sAnswer.find("{szPlace: '', szName: '<font color=\"red\">(Not Registered)</font>', szBib: '150', "
                           "szTime: '', szTeam: '', szYear:'', szScore: '', uiStatus: 0x02},"),
              std::string::npos)
        << sAnswer;
    // The row's stored fields follow the answer.
    const CResult* pRow = m_pRace->GetRound(0, &m_lock)->m_aResults.GetAt(0);
    EXPECT_EQ(pRow->m_nAthleteId, m_pAnn->m_nId);
    EXPECT_EQ(pRow->m_nPlace, 1);
    EXPECT_FLOAT_EQ(pRow->m_fPoints, 1.0f);
    // Asking without a row id stores nothing and answers the same lines.
    EXPECT_EQ(Line(""), sAnswer);
    EXPECT_EQ(m_app.m_nModified, 2);
}

TEST_F(CcEntryTest, RefusalsLeaveTheRowsAlone) {
    Line("rowid=0&bib=101");
    CEvent* pDash = AddEvent("100 Meter Dash", "100", 1, ET_RUNNING);
    AddRow(pDash, 0, m_pAnn->m_nId, Time(125000), 0, 3);
    const struct {
        std::string sQuery;
        int nEventId;
        const char* szRedirect;
    } aCases[] = {
        {"rowid=-1&bib=101", 0, "error.html?error=Invalid+row+id"},
        {"rowid=99999999&bib=101", 0, "error.html?error=Invalid+row+id"},
        {"rowid=2&bib=101", 0, "error.html?error=Invalid+row+id"},  // the blank line is row 1
        {"rowid=0&bib=0&time=", pDash->m_nId, "error.html?error=Event+not+found"},
        {"rowid=0&bib=101", 999999, "error.html?error=Event+not+found"},
    };
    for (const auto& c : aCases) {
        std::string sRedirect;
        EXPECT_EQ(Line(c.sQuery, &sRedirect, c.nEventId), "") << c.sQuery;
        EXPECT_EQ(sRedirect, c.szRedirect) << c.sQuery;
    }
    EXPECT_EQ(Rows(), 1);
    const CResult* pDashRow = pDash->GetRound(0, &m_lock)->m_aResults.GetAt(0);
    EXPECT_EQ(pDashRow->m_nAthleteId, m_pAnn->m_nId);
    EXPECT_EQ(pDashRow->m_nLane, 3);
    EXPECT_EQ(m_app.m_nModified, 1);
    std::string sRedirect;
    Run(OnGetCcEnterResults, ("eventid=" + std::to_string(pDash->m_nId)).c_str(), &sRedirect);
    EXPECT_EQ(sRedirect, "error.html?error=Event+not+found.");
}

TEST_F(CcEntryTest, StatusFlagsAndTeamScoring) {
    m_pRace->m_nCcScoringPlaces = 2;
    m_pRace->m_nCcDisplacingPlaces = 2;
    CTeam* pBeta = AddTeam("Beta");
    CTeam* pGuests = AddTeam("Guests");
    pGuests->m_nNonScoring = 1;
    Runner("Bo", "Ray", "102", m_pAlpha);
    Runner("Cy", "Ox", "103", m_pAlpha);
    Runner("Di", "Ng", "104", pBeta);
    Runner("Ed", "O'Brien", "105", pGuests);
    Runner("Fay", "Wu", "106", pBeta, "", false);  // entered in no race here
    const char* aszLines[] = {"bib=101&time=1500", "bib=104&time=1510", "bib=101&time=1520",
                              "bib=102&time=1400", "bib=105&time=1530", "bib=106&time=1540",
                              "bib=103&time=1550"};
    std::string sAnswer;
    for (int i = 0; i < 7; ++i) sAnswer = Line("rowid=" + std::to_string(i) + "&" + aszLines[i]);
    const std::vector<std::string> aWant = {
        "1)|Ann Lee|1|0x01",
        // Beta has a single counted runner: no score.
        "2)|Di Ng|--|0x01",
        "|<font color=\"red\">Ann Lee (Duplicate)</font>||0x08",
        // Faster than the line above: flagged, still counted.
        "3)|Bo Ray|2|0x11",
        "4)|Ed O&#39;Brien|--|0x01",
        "|<font color=\"red\">Fay Wu (Wrong Race)</font>||0x04",
        // Alpha's third runner is beyond the two displacing places.
        "5)|Cy Ox|--|0x01",
    };
    EXPECT_EQ(Lines(sAnswer), aWant) << sAnswer;
}

TEST_F(CcEntryTest, ClearingLines) {
    for (int i = 0; i < 3; ++i) Line("rowid=" + std::to_string(i) + "&bib=101");
    ASSERT_EQ(Rows(), 3);
    // A line in the middle stays, empty and uncounted, without a name.
    Line("rowid=1&bib=");
    EXPECT_EQ(Rows(), 3);
    // Clearing the last line takes the empty lines before it too.
    const std::string sAnswer = Line("rowid=2&bib=&time=");
    EXPECT_EQ(Rows(), 1);
    EXPECT_EQ(Lines(sAnswer), std::vector<std::string>{"1)|Ann Lee|1|0x01"});
    // A time typed alone keeps its line; a bad time shows no time.
    Line("rowid=1&time=1:60.x");
    EXPECT_EQ(Rows(), 2);
    EXPECT_NE(Line("").find("szBib: '', szTime: '', szTeam: '', szYear:'', szScore: '', uiStatus: 0x"),
              std::string::npos);
}

TEST_F(CcEntryTest, RowsMadeBySeedingLoseTheirAthlete) {
    AddRow(m_pRace, 0, m_pAnn->m_nId, CMark(), 0, 0);
    EXPECT_EQ(Lines(Line("")), std::vector<std::string>{"|||0x02"});
    EXPECT_EQ(m_pRace->GetRound(0, &m_lock)->m_aResults.GetAt(0)->m_nAthleteId, 0);
}

TEST_F(CcEntryTest, PageWritesTheScriptAndEscapedName) {
    CopyFixedText(m_pRace->m_szName, "O'Brien <Hill> Run", sizeof(m_pRace->m_szName));
    const std::string sPage = Run(OnGetCcEnterResults, ("eventid=" + std::to_string(m_pRace->m_nId)).c_str());
    EXPECT_NE(sPage.find("<title>Lorvane Track & Field</title>"), std::string::npos);
    EXPECT_NE(sPage.find("var ATHLETE_SEED_BAD_TIME = 0x10;"), std::string::npos);
    EXPECT_NE(sPage.find("O&#39;Brien &lt;Hill&gt; Run"), std::string::npos);
    EXPECT_EQ(sPage.find("<Hill>"), std::string::npos);
    EXPECT_NE(sPage.find("Update(true, -1);"), std::string::npos);
    std::string sRedirect;
    Run(OnGetCcEnterResults, "", &sRedirect);
    EXPECT_EQ(sRedirect, "error.html?error=Event+not+found.");
}

// A race that is also a track event stands in the timing system's files
// with its finish lines as rows: a line that changes which runner it names
// asks for the event files again; a time, or a plain race, does not.
TEST_F(CcEntryTest, LinesOfARaceInTheTimingFilesAskForThem) {
    Line("rowid=0&bib=101");
    EXPECT_EQ(m_app.m_nLynxUpdates, 0);
    m_pRace->m_nType = ET_CROSS_COUNTRY | ET_RUNNING;
    Line("rowid=0&time=1523");
    EXPECT_EQ(m_app.m_nLynxUpdates, 0);
    Line("rowid=1&bib=150");
    EXPECT_EQ(m_app.m_nLynxUpdates, 1);
    // A runner registered with the second line's bib: the line names her
    // once the lines are scored again.
    Runner("Bo", "Ng", "150", m_pAlpha);
    Line("");
    EXPECT_EQ(m_app.m_nLynxUpdates, 2);
    EXPECT_EQ(m_app.m_nLynxFiles, static_cast<unsigned>(kLynxEventFiles));
}
