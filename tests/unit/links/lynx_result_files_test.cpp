// Reading the timing system's result files back: running heats, field
// flights, the official's guard, and the file name of each heat.
#include "links/lynx_result_files.h"

#include <gtest/gtest.h>

#include <fstream>

#include "../core/dbqueryfixture.h"
#include "../tempfolder.h"
#include "core/textutil.h"

namespace {

class LynxResultFilesTest : public CDbQueryFixture {
protected:
    LynxResultFilesTest() {
        CopyFixedText(m_db.m_szFolder, m_tmp.Str().c_str(), sizeof(m_db.m_szFolder));
        m_db.m_nTimeEntryMode = 2;
    }
    // Writes the file and reads it into heat nHeat of round nRound.
    int Read(CEvent* pEvent, const std::string& sText, int nRound = 0, int nHeat = 0, bool bEagleEye = false) {
        const std::string sPath = (m_tmp / "heat.txt").string();
        std::ofstream(sPath, std::ios::binary) << sText;
        return ReadLynxResultFile(&m_db, sPath, pEvent, nRound, nHeat, bEagleEye, &m_lock);
    }
    static std::string Text(const CMark& m) {
        char sz[kMarkTextSize];
        return m.Format(sz);
    }
    CTempFolder m_tmp;
};

TEST_F(LynxResultFilesTest, ResultFileNames) {
    CEvent* pRun = AddEvent("100", "100", 2, ET_RUNNING);
    CEvent* pLj = AddEvent("LJ", "LJ", 2, ET_HORIZONTAL);
    CEvent* pXc = AddEvent("XC", "XC", 2, ET_CROSS_COUNTRY);
    pRun->m_nId = 7;
    pLj->m_nId = 1234;
    const std::string sRun = m_tmp.Str() + "/Lynx/Running Events/", sField = m_tmp.Str() + "/Lynx/Field Events/";
    EXPECT_EQ(GetLynxResultFileName(&m_db, pRun, 0, 1, &m_lock), sRun + "007-1-02.lif");
    EXPECT_EQ(GetLynxResultFileName(&m_db, pLj, 0, 1, &m_lock), sField + "1234-1-02.lff");
    EXPECT_EQ(GetLynxResultFileName(&m_db, pLj, 1, 11, &m_lock), sField + "1234-2-12.lff");
    EXPECT_EQ(GetLynxResultFileName(&m_db, pXc, 0, 0, &m_lock), "");
}

TEST_F(LynxResultFilesTest, SettleRule) {
    const int64_t kSec = 1000000000;
    const SLynxFileStamp stamp{100 * kSec, 50}, grown{100 * kSec, 80};
    struct {
        int64_t nNow;
        bool bSeen;
        SLynxFileStamp prev;
        bool bSettled;
    } cases[] = {
        {100 * kSec + kSec / 2, false, {}, true},      // half a second old
        {100 * kSec + kSec / 10, false, {}, false},    // fresh, never seen
        {100 * kSec + kSec / 10, true, stamp, true},   // fresh, but unchanged since last pass
        {100 * kSec + kSec / 10, true, grown, false},  // still growing
    };
    for (const auto& c : cases) EXPECT_EQ(LynxFileSettled(stamp, c.bSeen, c.prev, c.nNow), c.bSettled) << c.nNow;
}

TEST_F(LynxResultFilesTest, RunningHeat) {
    CTeam* pAlp = AddTeam("Alpine");
    CEvent* pRun = AddEvent("100 Meters", "100", 2, ET_RUNNING);
    pRun->m_nWind = 1;
    CAthlete* pSmith = AddAthlete("John", "Smith", 2, pAlp->m_nId, "41");
    CAthlete* pObrien = AddAthlete("Pat", "O'Brien", 2, pAlp->m_nId, "42");
    CAthlete* pLee = AddAthlete("Ann", "Lee", 2, pAlp->m_nId, "43");
    CResult* pSmithRow = AddRow(pRun, 0, pSmith->m_nId, CMark(), 0, 3);
    CResult* pObrienRow = AddRow(pRun, 0, pObrien->m_nId, CMark(), 0, 2);
    CResult* pLeeRow = AddRow(pRun, 0, pLee->m_nId, Time(112300), 0, 4);
    pLeeRow->m_markResult.m_nSource = kMarkSourceTyped;
    const std::string id = std::to_string(pRun->m_nId);
    EXPECT_EQ(Read(pRun, id + ",1,1,x,+1.2\r\n1,41,4,smith,JOHN,ALP,10.45\r\nDNF,42,3,O'Brien,Pat,ALP,\r\n"
                             "2,43,5,Lee,Ann,ALP,11.00\r\n"),
              kLynxReadDone);
    EXPECT_EQ(Text(pSmithRow->m_markResult), "10.45");
    EXPECT_EQ(pSmithRow->m_markResult.m_nSource, kMarkSourceTiming);
    EXPECT_EQ(pObrienRow->m_markResult.m_nValue, kMarkDidNotFinish);
    EXPECT_EQ(Text(pLeeRow->m_markResult), "11.23");  // typed by an official
    ASSERT_GE(pRun->GetRound(0, &m_lock)->m_aHeatWinds.GetSize(), 1);
    EXPECT_EQ(Text(*pRun->GetRound(0, &m_lock)->m_aHeatWinds.GetAt(0)), "+1.2");

    // A typed mark that was cleared takes the file's time; a name that does
    // not match leaves the row alone; another round's file is refused.
    pLeeRow->m_markResult = CMark();
    EXPECT_EQ(Read(pRun, id + ",1,1,x,1.2\r\n2,43,5,Lee,Ann,ALP,11.00\r\n1,41,4,Smyth,John,ALP,9.00\r\n"), kLynxReadDone);
    EXPECT_EQ(Text(pLeeRow->m_markResult), "11.00");
    EXPECT_EQ(Text(pSmithRow->m_markResult), "10.45");
    EXPECT_EQ(Read(pRun, id + ",2,1,x,1.2\r\n1,41,4,Smith,John,ALP,9.99\r\n"), kLynxReadRejected);
    EXPECT_EQ(Text(pSmithRow->m_markResult), "10.45");
    // Eagle Eye: no event, round or name checks.
    EXPECT_EQ(Read(pRun, id + ",2,1,x,1.2\r\n1,41,4,Smyth,John,ALP,9.99\r\n", 0, 0, true), kLynxReadDone);
    EXPECT_EQ(Text(pSmithRow->m_markResult), "9.99");
    EXPECT_EQ(ReadLynxResultFile(&m_db, m_tmp.Str() + "/missing.lif", pRun, 0, 0, false, &m_lock),
              kLynxReadNotOpened);
}

TEST_F(LynxResultFilesTest, RelayNamesWithAndWithoutLetter) {
    CTeam* pAlp = AddTeam("Alpine");
    CEvent* pRelay = AddEvent("4x100", "4x1", 2, ET_RUNNING | ET_RELAY);
    CRelayTeam* pA = AddRelayTeam(pRelay, pAlp->m_nId, 'A');
    CRelayTeam* pB = AddRelayTeam(pRelay, pAlp->m_nId, 'B');
    CResult* pRowA = AddRow(pRelay, 0, 0, CMark(), 0, 0, pA->m_nId);
    CResult* pRowB = AddRow(pRelay, 0, 0, CMark(), 0, 1, pB->m_nId);
    const std::string id = std::to_string(pRelay->m_nId);
    Read(pRelay, id + ",1,1,x,\r\n1,0,1,ALPINE a,,ALP,44.10\r\n2,0,2,Alpine,,ALP,45.20\r\n");
    EXPECT_EQ(Text(pRowA->m_markResult), "44.10");
    EXPECT_EQ(Text(pRowB->m_markResult), "45.20");
}

// A mark the file brings in the other unit is stored, even where it measures
// the same as the one stored: the board and the sheets show the file's unit.
TEST_F(LynxResultFilesTest, AMarkInTheOtherUnitIsStored) {
    CEvent* pLj = AddEvent("Long Jump", "LJ", 2, ET_HORIZONTAL);
    CAthlete* pA = AddAthlete("Al", "Ames", 2);
    CResult* pRow = AddRow(pLj, 0, pA->m_nId, CMark(200, kMarkEnglish), 0, 0);  // 4-02, exactly 1.27 m
    *pRow->m_aAttempts.ElementAt(0, &m_lock) = CMark(200, kMarkEnglish);
    pRow->m_markResult.m_nSource = kMarkSourceTiming;
    const std::string lj = std::to_string(pLj->m_nId);
    EXPECT_EQ(Read(pLj, lj + ",1,1,x,M\r\n1,1,1,x,Ames,Al,x,1.27,\r\n"), kLynxReadDone);
    EXPECT_EQ(pRow->m_aAttempts.GetAt(0)->m_nValue, 127);
    EXPECT_EQ(pRow->m_aAttempts.GetAt(0)->m_nType, kMarkMetric);
    EXPECT_EQ(pRow->m_markResult.m_nValue, 127);
    EXPECT_EQ(pRow->m_markResult.m_nType, kMarkMetric);
    EXPECT_TRUE(pLj->GetRound(0, &m_lock)->m_nStatus & SRoundStatus::kTimingRead);
}

// A throw from the file is stored as the same throw typed on a page: cut to
// the centimetre below (or the quarter inch), never to an even centimetre
// or a whole inch, whatever the throw.
TEST_F(LynxResultFilesTest, ThrowsAreStoredAsTyped) {
    CAthlete* pA = AddAthlete("Al", "Ames", 2);
    struct SCase {
        const char* szCode;
        const char* szUnit;
        const char* szThrow;
        int nValue;
        int nResult = 0;  // the row's mark when not the throw's (a pass alone is no mark)
    } cases[] = {
        {"DT", "M", "56.17", 5617},
        {"JT", "M", "56.17", 5617},
        {"HT", "M", "56.17", 5617},
        {"DIS", "M", "45.67", 4567},
        {"JAV", "M", "45.67", 4567},
        {"HAM", "M", "45.67", 4567},
        {"SP", "M", "17.53", 1753},
        {"DT", "M", "56.16", 5616},
        {"DT", "M", "56.179", 5617},
        {"JT", "E", "150-06.75", 7227},
        {"HT", "E", "150-06.25", 7225},
        {"DT", "E", "150-06", 7224},
        {"DT", "M", "FOUL", kMarkFoul},
        // A field card's signs: X a foul, "-" a pass.
        {"SP", "M", "X", kMarkFoul},
        {"JT", "E", "x", kMarkFoul},
        {"SP", "E", "-", kMarkPass, kMarkNoMark},
    };
    for (const SCase& c : cases) {
        CEvent* pEvent = AddEvent("Throw", c.szCode, 2, ET_HORIZONTAL);
        CResult* pRow = AddRow(pEvent, 0, pA->m_nId, CMark(), 0, 0);
        const std::string sId = std::to_string(pEvent->m_nId);
        ASSERT_EQ(Read(pEvent, sId + ",1,1,x," + c.szUnit + "\r\n1,1,1,x,Ames,Al,x," + c.szThrow + ",\r\n"),
                  kLynxReadDone)
            << c.szCode << " " << c.szThrow;
        EXPECT_EQ(pRow->m_aAttempts.GetAt(0)->m_nValue, c.nValue) << c.szCode << " " << c.szThrow;
        EXPECT_EQ(pRow->m_markResult.m_nValue, c.nResult ? c.nResult : c.nValue)
            << c.szCode << " " << c.szThrow;
        // The same throw typed on a page.
        CMark typed;
        typed.Parse(c.szThrow, c.szUnit[0] == 'M' ? kMarkMetric : kMarkEnglish, m_db);
        EXPECT_TRUE(typed.IsSameAs(*pRow->m_aAttempts.GetAt(0))) << c.szCode << " " << c.szThrow;
    }
}

TEST_F(LynxResultFilesTest, HorizontalThrowsAndSecondRound) {
    CEvent* pDt = AddEvent("Discus", "DT", 2, ET_HORIZONTAL, 2);
    CEvent* pJt = AddEvent("Javelin", "jt", 2, ET_HORIZONTAL);
    CAthlete* pA = AddAthlete("Al", "Ames", 2);
    CResult* pDtRow = AddRow(pDt, 0, pA->m_nId, CMark(), 0, 0);
    CResult* pDtFinal = AddRow(pDt, 1, pA->m_nId, CMark(), 0, 0);
    CResult* pJtRow = AddRow(pJt, 0, pA->m_nId, CMark(), 0, 0);
    const std::string dt = std::to_string(pDt->m_nId), jt = std::to_string(pJt->m_nId);
    EXPECT_EQ(Read(pDt, dt + ",1,1,x,M\r\n1,1,1,x,Ames,Al,x,45.67,,45.66,,FOUL,\r\n"), kLynxReadDone);
    ASSERT_EQ(pDtRow->m_aAttempts.GetSize(), 3);
    EXPECT_EQ(pDtRow->m_aAttempts.GetAt(0)->m_nValue, 4567);
    EXPECT_EQ(pDtRow->m_aAttempts.GetAt(1)->m_nValue, 4566);
    EXPECT_EQ(pDtRow->m_aAttempts.GetAt(2)->m_nValue, kMarkFoul);
    EXPECT_EQ(pDtRow->m_markResult.m_nValue, 4567);
    EXPECT_EQ(pDtRow->m_markResult.m_nSource, kMarkSourceTiming);
    EXPECT_EQ(Read(pJt, jt + ",1,1,x,E\r\n1,1,1,x,Ames,Al,x,150-06.75,\r\n"), kLynxReadDone);
    EXPECT_EQ(pJtRow->m_aAttempts.GetAt(0)->m_nValue, 7227);
    // The second round's first attempt is slot 4; the best over all slots.
    pDtFinal->m_aAttempts.ElementAt(0, &m_lock)->Parse("50.00", kMarkMetric, m_db);
    pDtFinal->m_markResult.Parse("50.00", kMarkMetric, m_db);
    EXPECT_EQ(Read(pDt, dt + ",2,1,x,m\r\n1,1,1,x,Ames,Al,x,48.00,,52.00,\r\n", 1), kLynxReadDone);
    EXPECT_EQ(pDtFinal->m_aAttempts.GetSize(), 5);
    EXPECT_EQ(pDtFinal->m_aAttempts.GetAt(3)->m_nValue, 4800);
    EXPECT_EQ(pDtFinal->m_markResult.m_nValue, 5200);
    // Fewer than five header fields: the unit is unknown, the file refused.
    EXPECT_EQ(Read(pJt, jt + ",1,1,x\r\n1,1,1,x,Ames,Al,x,10.00,\r\n"), kLynxReadRejected);
    EXPECT_EQ(pJtRow->m_aAttempts.GetAt(0)->m_nValue, 7227);
    // DNS only on a line of exactly eight fields.
    EXPECT_EQ(Read(pJt, jt + ",1,1,x,E\r\n1,1,1,x,Ames,Al,x,dns\r\n"), kLynxReadDone);
    EXPECT_EQ(pJtRow->m_markResult.m_nValue, kMarkDidNotStart);
}

TEST_F(LynxResultFilesTest, VerticalBarsAndHeights) {
    CEvent* pHj = AddEvent("High Jump", "HJ", 2, ET_VERTICAL);
    CAthlete* pA = AddAthlete("Al", "Ames", 2);
    CAthlete* pB = AddAthlete("Bo", "Best", 2);
    CAthlete* pC = AddAthlete("Cy", "Cole", 2);
    CResult* pRowA = AddRow(pHj, 0, pA->m_nId, CMark(), 0, 0);
    CResult* pRowB = AddRow(pHj, 0, pB->m_nId, CMark(), 0, 1);
    CResult* pRowC = AddRow(pHj, 0, pC->m_nId, CMark(), 0, 2);
    pRowC->m_markResult.m_nSource = kMarkSourceTyped;  // typed, even with no value
    CRound* pRound = pHj->GetRound(0, &m_lock);
    CDataArray<CMark>* pBars = pRound->m_aMarkLists.ElementAt(0, &m_lock);
    for (int i = 0; i < 4; ++i) pBars->ElementAt(i, &m_lock)->Parse("1.00", kMarkMetric, m_db);
    const std::string id = std::to_string(pHj->m_nId);
    EXPECT_EQ(Read(pHj, id + ",1,1,x,M,SH,1.50,1.55,1.60,EH\r\n1,1,1,x,Ames,Al,x,O,XO,XXX\r\n"
                             "2,1,2,x,Best,Bo,x,XXX,XXX,XXX\r\n3,1,3,x,Cole,Cy,x,O,O,O\r\n"),
              kLynxReadDone);
    ASSERT_EQ(pBars->GetSize(), 3);
    EXPECT_EQ(pBars->GetAt(2)->m_nValue, 160);
    EXPECT_EQ(pRowA->m_markResult.m_nValue, 155);
    EXPECT_EQ(pRowB->m_markResult.m_nValue, kMarkNoHeight);
    EXPECT_EQ(pRowC->m_markResult.m_nValue, 0);
}

// A flight's lines give each row the best mark Calc Best gives the same
// series: the longest distance, a foul above a pass, passes alone NM; the
// highest bar cleared, and NH for a jumper who took a turn and cleared
// none, passes too.  A trial that reads as another kind never counts.
TEST_F(LynxResultFilesTest, FieldLinesGiveTheBestOfTheSeries) {
    struct SCase {
        const char* szTrials;  // the fields after the names and their filler
        CMark best;
        const char* szWind;
    };
    const CMark none;
    const SCase aHorizontal[] = {
        {"6.00,+1.0,X,,6.05,-0.5", CMark(605, kMarkMetric), "-0.5"},
        {"6.05,+1.0,6.05,+0.3", CMark(605, kMarkMetric), "+1.0"},  // of equal marks the first
        {"-,,-,,-,", CMark(kMarkNoMark, kMarkMetric), ""},
        {"P,,PASS,", CMark(kMarkNoMark, kMarkMetric), ""},
        {"X,,-,", CMark(kMarkFoul, kMarkMetric), ""},
        {"-,,X,", CMark(kMarkFoul, kMarkMetric), ""},
        {"-,,5.10,+0.4", CMark(510, kMarkMetric), "+0.4"},
        {"xo,,5.00,+0.2", CMark(500, kMarkMetric), "+0.2"},  // "xo" is no distance
        {",,,", none, ""},                                   // no trial yet
    };
    CEvent* pLj = AddEvent("Long Jump", "LJ", 2, ET_HORIZONTAL);
    pLj->m_nWind = 1;
    CAthlete* pA = AddAthlete("Al", "Ames", 2);
    CResult* pLjRow = AddRow(pLj, 0, pA->m_nId, CMark(), 0, 0);
    const std::string lj = std::to_string(pLj->m_nId);
    for (const SCase& c : aHorizontal) {
        pLjRow->m_aAttempts.RemoveAll(&m_lock);
        ASSERT_EQ(Read(pLj, lj + ",1,1,x,M\r\n1,1,1,x,Ames,Al,x," + c.szTrials + "\r\n"), kLynxReadDone);
        EXPECT_TRUE(pLjRow->m_markResult.IsSameAs(c.best))
            << c.szTrials << ": " << pLjRow->m_markResult.m_nValue << " " << pLjRow->m_markResult.m_nType;
        EXPECT_EQ(Text(pLjRow->m_markWind), c.szWind) << c.szTrials;
    }

    const SCase aVertical[] = {
        {"O,XO,XXX", CMark(155, kMarkMetric), ""},
        {"XXX,XXX,XXX", CMark(kMarkNoHeight, kMarkMetric), ""},
        {"P,P,P", CMark(kMarkNoHeight, kMarkMetric), ""},
        {"-,-,-", CMark(kMarkNoHeight, kMarkMetric), ""},
        {"P,O,XXX", CMark(155, kMarkMetric), ""},
        {"XO,P,XXX", CMark(150, kMarkMetric), ""},
        {",,", none, ""},  // not up yet
    };
    CEvent* pHj = AddEvent("High Jump", "HJ", 2, ET_VERTICAL);
    CResult* pHjRow = AddRow(pHj, 0, pA->m_nId, CMark(), 0, 0);
    const std::string hj = std::to_string(pHj->m_nId);
    for (const SCase& c : aVertical) {
        ASSERT_EQ(Read(pHj, hj + ",1,1,x,M,SH,1.50,1.55,1.60,EH\r\n1,1,1,x,Ames,Al,x," + c.szTrials + "\r\n"),
                  kLynxReadDone);
        EXPECT_TRUE(pHjRow->m_markResult.IsSameAs(c.best))
            << c.szTrials << ": " << pHjRow->m_markResult.m_nValue << " " << pHjRow->m_markResult.m_nType;
    }
}

}  // namespace

// A heat's file has a header and a line a competitor: a file of two
// million lines (a damaged or hostile one) is read no further than a heat
// can hold, instead of taking gigabytes and seconds under the meet lock.
TEST_F(LynxResultFilesTest, LinesBeyondAnyHeatAreNotRead) {
    CEvent* pRun = AddEvent("100 Meters", "100", 2, ET_RUNNING);
    CAthlete* pSmith = AddAthlete("John", "Smith", 2, 0, "41");
    CResult* pEarly = AddRow(pRun, 0, pSmith->m_nId, CMark(), 0, 3);
    CResult* pLate = AddRow(pRun, 0, pSmith->m_nId, CMark(), 0, 999);
    std::string s = std::to_string(pRun->m_nId) + ",1,1,x,\n1,41,4,Smith,John,ALP,10.45\n";
    s.append(2000000, '\n');
    s += "2,41,1000,Smith,John,ALP,11.00\n";
    EXPECT_EQ(Read(pRun, s, 0, 0, true), kLynxReadDone);
    EXPECT_EQ(Text(pEarly->m_markResult), "10.45");
    EXPECT_EQ(pLate->m_markResult.m_nValue, 0);
}
