// "/GetEvent.json": the head's switches, the rows and their marks, the
// relay legs, the combined standings and the error redirect.
#include "pages/operations/eventdata.h"

#include "web/pagefixture.h"

namespace {

// The handler's return value names the page to go to, with spaces already written as plus signs.
// The tests compare it exactly, so a change of wording or encoding fails them.
constexpr const char kNoEvent[] = "Error.html?error=Unable+to+find+event.";

bool Has(const std::string& sText, const std::string& sPart) {
    return sText.find(sPart) != std::string::npos;
}

}  // namespace

class EventDataTest : public CPageFixture {
protected:
    // The query counts rounds from 1 while GetRound counts from 0: roundid=1 reads round 0 and
    // comes back as iRoundId 0. The return value is the page text. Pass pResult to see the
    // redirect target as well; leave it null when the text alone matters.
    std::string Get(int nEventId, int nRoundId, std::string* pResult = nullptr) {
        const std::string sQuery =
            "eventid=" + std::to_string(nEventId) + "&roundid=" + std::to_string(nRoundId);
        return Run(OnGetGetEvent, sQuery.c_str(), pResult);
    }
};

TEST_F(EventDataTest, MissingEventOrRoundRedirects) {
    CEvent* pDash = AddEvent("100 Meter Dash", "100", 1, ET_RUNNING, 2);
    const std::string sId = std::to_string(pDash->m_nId);
    // The dash has two rounds, so roundid 1 and 2 are the valid ones and 3 is the first past the
    // end. The value -2147483648 is the lowest 32-bit int: taking 1 from it to get a zero-based
    // index would overflow, so the range has to be checked before any subtraction. Each query must
    // give both an empty page and the redirect.
    for (const std::string& sQuery :
         {std::string(""), "eventid=" + sId, std::string("roundid=1"), std::string("eventid=9999&roundid=1"),
          "eventid=" + sId + "&roundid=3", "eventid=" + sId + "&roundid=0",
          "eventid=" + sId + "&roundid=-2147483648"}) {
        std::string sResult;
        EXPECT_EQ(Run(OnGetGetEvent, sQuery.c_str(), &sResult), "") << sQuery;
        EXPECT_EQ(sResult, kNoEvent) << sQuery;
    }
    // One past the rounds is the standings only for a combined event.
    std::string sResult;
    Get(pDash->m_nId, 3, &sResult);
    EXPECT_EQ(sResult, kNoEvent);
}

TEST_F(EventDataTest, RunningRoundHeadAndRows) {
    // A scoring type of 1 is what makes the head say bDisplayScore true further down.
    m_db.m_nScoringType = 1;
    CTeam* pTeam = AddTeam("O'Brien \"A&M\"");
    strcpy(pTeam->m_szAbbrev, "OB<A>");
    CEvent* pDash = AddEvent("100 Meter Dash", "100", 1, ET_RUNNING);
    CAthlete* pAnn = AddAthlete("Ann", "Lee", 1, pTeam->m_nId);
    strcpy(pAnn->m_szYear, "Jr");
    CAthlete* pBo = AddAthlete("Bo", "Ray", 1, 0);
    CAthlete* pCy = AddAthlete("Cy", "Ox", 1, 0);
    CAthlete* pDi = AddAthlete("Di", "Ng", 1, 0);
    // Times are given in ten-thousandths of a second, so 128000 is 12.80 and Bo's 125000 is 12.50.
    // The numbers after the mark are heat and lane counted from 0: Bo's 0 and 4 appear as iHeat 1
    // and iLane 5. Ann is added before Bo although she is slower, so the order of adding cannot
    // pass for the order of places.
    AddRow(pDash, 0, pAnn->m_nId, Time(128000), 0, 3)->m_note = "PR \"fast\"";
    AddRow(pDash, 0, pBo->m_nId, Time(125000), 0, 4);
    // Cy has no mark either, but the disqualification alone is enough to keep the row in the list,
    // unlike Di's.
    AddRow(pDash, 0, pCy->m_nId, CMark(), 0, 5)->m_nDisqualified = 1;
    AddRow(pDash, 0, pDi->m_nId, CMark(), 0, 6);  // no mark: not shown, and the round is not complete
    CRound* pRound = pDash->GetRound(0, &m_lock);
    // A heat wind stored, but the event is measured without wind: none shows.
    *pRound->m_aHeatWinds.ElementAt(0, &m_lock) = CMark(1012, kMarkWind);

    const std::string sText = Get(pDash->m_nId, 1);
    char szHead[256];
    // With a single round the title ends in "Timed Finals", and with a single heat bDisplayHeats
    // is false. bDone is false because Di's row still lacks a mark.
    snprintf(
        szHead, sizeof szHead,
        "{\"sTitle\": \"Girl's 100 Meter Dash Timed Finals\", \"iEventId\": %d, \"iRoundId\": 0, \"bDone\": "
        "false, \"iHeatCount\":1, \"bDisplayHeats\": false, ",
        pDash->m_nId);
    // Searching backwards from position 0 can match at position 0 alone, so a result of 0 means
    // the text starts with the head.
    EXPECT_EQ(sText.rfind(szHead, 0), 0u) << sText;
    // The value of sTimeStamp is not predicted. One expected piece therefore stops at its opening
    // quote and the next begins at its closing quote.
    for (const char* sz : {
             "\"bDisplayEnglish\": false, \"bDisplayMetric\": false, \"bDisplayTime\": true, "
             "\"bDisplayWind\": false,  \"bDisplayFVert\": false, \"bDisplayFEnglish\": true, "
             "\"bDisplayFMetric\": "
             "true, \"bDisplayScore\": true, \"iFieldSeriesCount\": 0,  \"bDisplayFieldSeries\": false, "
             "\"sHeatTitle\": \"Section\", \"sResultsHeader\": \"\", \"bRelay\": false, \"bMulti\": false, "
             "\"sTimeStamp\": \"",
             "\",  \"aResults\": [{\"iAthleteId\": ",
         }) {
        EXPECT_TRUE(Has(sText, sz)) << sz << "\n" << sText;
    }
    // Bo first (12.50), then Ann, then the disqualified Cy; Di has no mark.
    const std::string sBo =
        "{\"iAthleteId\": " + std::to_string(pBo->m_nId) +
        ", \"sFName\": \"Bo\", \"sLName\": \"Ray\", \"sYearInSchool\": \"\", \"sDivision\": \"\", "
        "\"sTeamName\": \"Unattached\", \"sTeamAbb\": \"UNAT\", \"iTeamId\": 0, "
        "\"iOverallPlace\": 1, \"iHeatPlace\": 1, \"iHeat\": 1, \"iLane\": 5, "
        "\"sMetricMark\": \"\", \"sEnglishMark\": \"\", "
        "\"sTimeMark\": \"12.50\", \"sWind\": \"\", \"sFlag\": \"\", "
        "\"bDisplayFieldSeries\": false, \"sNote\": \"\", \"sScore\": \"0.000\", \"aFields\": []}";
    const std::string sAnn =
        "{\"iAthleteId\": " + std::to_string(pAnn->m_nId) +
        ", \"sFName\": \"Ann\", \"sLName\": \"Lee\", \"sYearInSchool\": \"Jr\", \"sDivision\": "
        "\"\", \"sTeamName\": \"O'Brien \\\"A&M\\\"\", \"sTeamAbb\": \"OB\\u003CA\\u003E\", "
        "\"iTeamId\": -" +
        std::to_string(pTeam->m_nId) + ", \"iOverallPlace\": 2";
    // The positions are kept, not just tested for presence, because the order of the rows is
    // compared below.
    const size_t nBo = sText.find(sBo);
    const size_t nAnn = sText.find(sAnn);
    const size_t nCy = sText.find("\"sFName\": \"Cy\"");
    ASSERT_NE(nBo, std::string::npos) << sText;
    ASSERT_NE(nAnn, std::string::npos) << sText;
    ASSERT_NE(nCy, std::string::npos) << sText;
    EXPECT_LT(nBo, nAnn);
    EXPECT_LT(nAnn, nCy);
    EXPECT_TRUE(Has(sText, "\"sNote\": \"PR \\\"fast\\\"\""));
    // DQ fills all three mark fields, even though this event displays times and neither metric nor
    // English marks.
    EXPECT_TRUE(Has(sText, "\"sMetricMark\": \"DQ\", \"sEnglishMark\": \"DQ\", \"sTimeMark\": \"DQ\""));
    EXPECT_FALSE(Has(sText, "\"sFName\": \"Di\""));
    // These three characters close the last row, the list and the object, so no comma may follow
    // the last row.
    EXPECT_EQ(sText.substr(sText.size() - 3), "}]}");
}

TEST_F(EventDataTest, RoundWithoutMarksHasNoRows) {
    CEvent* pDash = AddEvent("100 Meter Dash", "100", 1, ET_RUNNING, 2);
    // This setting turns bDisplayWind on; the previous test leaves it alone and gets false even
    // with a wind stored.
    pDash->m_nWind = 1;
    AddRow(pDash, 0, AddAthlete("Ann", "Lee")->m_nId, CMark(), 0, 0);
    // The row sits in heat index 1, which raises iHeatCount to 2 and so turns bDisplayHeats on.
    // Heats are counted from the rows even when none of them has a mark to show.
    AddRow(pDash, 0, AddAthlete("Bo", "Ray")->m_nId, CMark(), 1, 0);
    const std::string sText = Get(pDash->m_nId, 1);
    EXPECT_TRUE(Has(sText, "\"iHeatCount\":2, \"bDisplayHeats\": true, ")) << sText;
    EXPECT_TRUE(Has(sText, "\"bDisplayWind\": true,  \"bDisplayFVert\"")) << sText;
    // The first of two rounds calls its groups "Heat", where the single timed final above says
    // "Section".
    EXPECT_TRUE(Has(sText, "\"sHeatTitle\": \"Heat\"")) << sText;
    EXPECT_TRUE(Has(sText, "\"bDone\": false")) << sText;
    // The expected ending is exactly 15 characters long; keep the number in step with the text if
    // either changes.
    EXPECT_EQ(sText.substr(sText.size() - 15), "\"aResults\": []}") << sText;
}

TEST_F(EventDataTest, HighJumpAttemptsShowTheBarAndTheLetters) {
    CEvent* pHj = AddEvent("High Jump", "HJ", 2, ET_VERTICAL);
    CRound* pRound = pHj->GetRound(0, &m_lock);
    // This list holds the heights of the bar, in centimetres: 150 and 155 are 1.50 m and 1.55 m.
    // The English texts are cut to a fraction of an inch: 150 cm is about 59.06 inches, shown as
    // 4-11.00, and 155 cm is about 61.02 inches, shown as 5-01.00.
    CDataArray<CMark>* pHeader = pRound->m_aMarkLists.ElementAt(0, &m_lock);
    *pHeader->ElementAt(0, &m_lock) = CMark(150, kMarkMetric);
    *pHeader->ElementAt(1, &m_lock) = CMark(155, kMarkMetric);
    // Attempts match the bar heights by index, so attempt 0 belongs to 1.50 and attempt 1 to 1.55.
    // Their digits are read from the left, 1 as x and 2 as o, with a trailing 0 writing nothing:
    // 120 gives "xo" and 111 gives "xxx".
    CResult* pRow = AddRow(pHj, 0, AddAthlete("Ann", "Lee", 2)->m_nId, CMark(150, kMarkMetric), 0, 0);
    *pRow->m_aAttempts.ElementAt(0, &m_lock) = CMark(120, kMarkHeight);  // xo
    *pRow->m_aAttempts.ElementAt(1, &m_lock) = CMark(111, kMarkHeight);  // xxx
    const std::string sText = Get(pHj->m_nId, 1);
    // Two heights in the header give an iFieldSeriesCount of 2. An entry of aFields joins the
    // height from the header with the letters from the row's own attempt.
    for (const char* sz :
         {"\"bDisplayEnglish\": true, \"bDisplayMetric\": true, \"bDisplayTime\": false",
          "\"bDisplayFVert\": true", "\"iFieldSeriesCount\": 2,  \"bDisplayFieldSeries\": true",
          "\"sHeatTitle\": \"Flight\"", "\"bDisplayFieldSeries\": true, \"sNote\"",
          "\"aFields\": [{\"sMetricMark\": \"1.50\", \"sEnglishMark\": \"4-11.00\", \"sTimeMark\": "
          "\"\", \"sVerticalMark\": \"xo\", \"sWindMark\": \"\", \"sMarkFlag\": \"\", "
          "\"sNote\": \"\"},{\"sMetricMark\": \"1.55\", \"sEnglishMark\": \"5-01.00\"",
          "\"sVerticalMark\": \"xxx\""}) {
        EXPECT_TRUE(Has(sText, sz)) << sz << "\n" << sText;
    }
}

TEST_F(EventDataTest, LongJumpWithoutHeadersShowsSixColumnsAndRowsWithOnlyAttempts) {
    CEvent* pLj = AddEvent("Long Jump", "LJ", 1, ET_HORIZONTAL);
    // The row has no best mark, yet the foul set on attempt 1 below is enough for it to be listed.
    // Attempt 0 stays unset.
    CResult* pRow = AddRow(pLj, 0, AddAthlete("Ann", "Lee")->m_nId, CMark(), 0, 0);
    *pRow->m_aAttempts.ElementAt(1, &m_lock) = CMark(kMarkFoul, kMarkMetric);
    const std::string sText = Get(pLj->m_nId, 1);
    EXPECT_TRUE(Has(sText, "\"iFieldSeriesCount\": 6,")) << sText;
    EXPECT_TRUE(Has(sText, "\"sFName\": \"Ann\"")) << sText;
    // The leading "},{" proves that the foul is not the first entry, so the unset attempt before
    // it still takes up its column.
    EXPECT_TRUE(
        Has(sText, "},{\"sMetricMark\": \"FOUL\", \"sEnglishMark\": \"FOUL\", \"sTimeMark\": \"FOUL\""))
        << sText;
}

TEST_F(EventDataTest, RelayRowListsItsLegs) {
    CTeam* pTeam = AddTeam("Lee Prep");
    strcpy(pTeam->m_szAbbrev, "LP");
    // With a key of 77 and a key state of 1 the page gives iTeamId as 77, in place of the negative
    // id used for a team without one.
    pTeam->m_nExtKey = 77;
    pTeam->m_nExtKeyState = 1;
    CEvent* pRelay = AddEvent("4x100 Meter Relay", "4x100", 1, ET_RELAY);
    CDivision* pDivision = AddDivision("Varsity");
    CAthlete* pAnn = AddAthlete("Ann", "Lee", 1, pTeam->m_nId);
    pAnn->m_nDivisionId = pDivision->m_nId;
    CAthlete* pBo = AddAthlete("Bo", "Ray", 1, pTeam->m_nId);
    // The four legs cover a known athlete, an empty leg (0), another known athlete and an id that
    // does not exist (9999). The empty and the unknown leg both come out with id 0 and blank names
    // but keep positions 2 and 4, so later legs do not move up.
    CRelayTeam* pA = AddRelayTeam(pRelay, pTeam->m_nId, 'A', -1, {pAnn->m_nId, 0, pBo->m_nId, 9999});
    // A relay row carries athlete id 0 and names the relay team in the last argument. The page
    // then puts the relay team's id in iAthleteId, the team's name in sFName and its letter in
    // sLName.
    AddRow(pRelay, 0, 0, Time(480000), 0, 3, pA->m_nId);
    const std::string sText = Get(pRelay->m_nId, 1);
    const std::string sWant =
        "{\"iAthleteId\": " + std::to_string(pA->m_nId) +
        ", \"sFName\": \"Lee Prep\", \"sLName\": \"A\", \"sYearInSchool\": \"\", \"sDivision\": \"\", "
        "\"sTeamName\": \"Lee Prep\", \"sTeamAbb\": \"LP\", \"iTeamId\": 77, ";
    EXPECT_TRUE(Has(sText, sWant)) << sText;
    EXPECT_TRUE(Has(sText, "\"bRelay\": true")) << sText;
    const std::string sLegs =
        "\"aFields\": [], \"aRelayAthletes\" :[{\"iAthleteId\": " + std::to_string(pAnn->m_nId) +
        ", \"sFName\": \"Ann\", \"sLName\": \"Lee\", \"sYearInSchool\": \"\", \"sDivision\": \"Varsity\", "
        "\"iPosition\": 1},{\"iAthleteId\": 0, \"sFName\": \"\", \"sLName\": \"\", \"sYearInSchool\": \"\", "
        "\"sDivision\": \"\", \"iPosition\": 2},{\"iAthleteId\": " +
        std::to_string(pBo->m_nId) +
        ", \"sFName\": \"Bo\", \"sLName\": \"Ray\", \"sYearInSchool\": \"\", \"sDivision\": \"\", "
        "\"iPosition\": "
        "3},{\"iAthleteId\": 0, \"sFName\": \"\", \"sLName\": \"\", \"sYearInSchool\": \"\", \"sDivision\": "
        "\"\", "
        "\"iPosition\": 4}]}]}";
    EXPECT_TRUE(Has(sText, sLegs)) << sText;
}

TEST_F(EventDataTest, CombinedStandingsAfterThreeParts) {
    const char* aszParts[] = {"100H", "HJ", "SP", "200", "LJ", "JT", "800"};
    const int anTypes[] = {ET_RUNNING,    ET_VERTICAL,   ET_HORIZONTAL, ET_RUNNING,
                           ET_HORIZONTAL, ET_HORIZONTAL, ET_RUNNING};
    CEvent* pHep = AddEvent("Heptathlon", "HEP", 1, ET_COMBINED, 7);
    CAthlete* pAnn = AddAthlete("Ann", "O'Lee");
    CAthlete* pBo = AddAthlete("Bo", "Ray");
    for (int r = 0; r < 7; ++r) {
        CRound* pRound = pHep->GetRound(r, &m_lock);
        // The part code and type say what is contested in a round, while the name below is what is
        // displayed. They must be set before the marks can be scored as a hurdles time, a high
        // jump or a shot put.
        strcpy(pRound->m_szPartCode, aszParts[r]);
        pRound->m_nPartType = anTypes[r];
        pRound->m_noteName = aszParts[r];
    }
    // Parts 1 to 3 complete with equal marks for both, so they share first place.
    const CMark aMarks[] = {Time(138500), CMark(180, kMarkMetric), CMark(1707, kMarkMetric)};
    // Both athletes get the same mark in each of three parts. By the usual heptathlon tables 13.85
    // s is worth 1000 points, 1.80 m is 978 and 17.07 m is 1000, which makes the expected score of
    // 2978.
    for (int r = 0; r < 3; ++r) {
        AddRow(pHep, r, pAnn->m_nId, aMarks[r], 0, 0);
        AddRow(pHep, r, pBo->m_nId, aMarks[r], 0, 1);
        // The parts are marked complete by hand, and "After 3 Events" in the results header
        // reflects these three.
        pHep->GetRound(r, &m_lock)->m_nStatus = SRoundStatus::kComplete;
    }
    // Round 8 is one past the seven parts, which for a combined event selects the standings; the
    // page reports it as iRoundId 7.
    const std::string sText = Get(pHep->m_nId, 8);
    char szHead[160];
    snprintf(szHead, sizeof szHead,
             "{\"sTitle\": \"Girl's Heptathlon\", \"iEventId\": %d, \"iRoundId\": 7, \"bDone\": true, "
             "\"iHeatCount\":1, \"bDisplayHeats\": false, ",
             pHep->m_nId);
    EXPECT_EQ(sText.rfind(szHead, 0), 0u) << sText;
    for (const char* sz :
         {"\"bDisplayWind\": false,", "\"bDisplayScore\": true,", "\"iFieldSeriesCount\": 0,",
          "\"sResultsHeader\": \"After 3 Events\"", "\"bMulti\": true",
          "\"sFName\": \"Ann\", \"sLName\": \"O'Lee\"",
          "\"iOverallPlace\": 1, \"iHeatPlace\": 1, \"iHeat\": 1, \"iLane\": 1, \"sMetricMark\": "
          "\"\", \"sEnglishMark\": \"\", \"sTimeMark\": \"\", \"sWind\": \"\", \"sFlag\": \"\", "
          "\"bDisplayFieldSeries\": false, \"sNote\": \"\", \"sScore\": \"2978.000\", \"aFields\": "
          "[]},{"}) {
        EXPECT_TRUE(Has(sText, sz)) << sz << "\n" << sText;
    }
    // A shared first place leaves no second place, so the number 2 must not appear as an overall
    // place anywhere.
    EXPECT_EQ(sText.find("\"iOverallPlace\": 2"), std::string::npos) << sText;
    // The parts themselves are still reachable as rounds 1 to 7.
    EXPECT_TRUE(Has(Get(pHep->m_nId, 2), "\"bDisplayFVert\": true")) << Get(pHep->m_nId, 2);
}
