// The full results export: one record per line, fields separated by "|",
// lines ended by CR LF.  The maker's site reads it, so every record, field
// and literal keeps its place; a "|" inside a stored text becomes a blank
// and line breaks are left out, so no name shifts or splits a record.
#include "reports/full_results.h"

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "core/database.h"
#include "core/vocabulary.h"
#include "reports/export_fields.h"
#include "rules/combinedstandings.h"
#include "rules/roundscoring.h"
#include "web/pagecache.h"
#include "web/webbuffer.h"

namespace {

const char* TrueFalse(bool b) { return b ? "True" : "False"; }

// Returns a new string, so the many T(...).c_str() arguments below are temporaries that live until
// the end of the statement holding the Printf call. Don't keep such a pointer in a variable of its
// own.
std::string T(const char* szText) { return PipeFieldText(szText); }
std::string T(const std::string& sText) { return PipeFieldText(sText.c_str()); }

// Either bit is enough, so horizontal and vertical events both count as field events and anything
// else is treated as a race.
bool IsField(int nType) { return (nType & (ET_HORIZONTAL | ET_VERTICAL)) != 0; }

// Gives an empty text both for id 0, which stands for no division, and for an id that no longer
// finds one. The caller can then print the field without testing it.
std::string DivisionName(CDatabase* pDb, int nDivisionId, CLock* pLock) {
    if (nDivisionId == 0) return "";
    const CDivision* pDivision = pDb->GetDivision(nDivisionId, pLock);
    return pDivision ? pDivision->m_noteName.GetText(pLock) : "";
}

// The last three flags are derived from the scoring type: type 0 gives False, False, False; type 1
// gives True, True, False; type 3 gives True, True, True; and type 4 gives True, False, True. The
// date formats pad with zeros, so month 3 is written as 03.
void WriteMeetRecord(CDatabase* pDb, CWebBuffer* pPage) {
    const CMeet& meet = *pDb;
    const int nScoring = meet.m_nScoringType;
    const char* szSetting = meet.m_nVenueKind == 0 ? "Indoor" : meet.m_nVenueKind == 1 ? "Outdoor"
                                                                                         : "Road Race / Cross Country";
    pPage->Printf("2|%s|%s|%s|%s|%s|%s|%4.4d-%2.2d-%2.2d|%4.4d-%2.2d-%2.2d|%s|%s|%s|%s|%s|%s|%s|%s|%s\r\n",
                  T(meet.m_szSiteId).c_str(), T(meet.m_szMeetNumber).c_str(), T(meet.m_szName).c_str(),
                  T(meet.m_szTitle2).c_str(), T(meet.m_szCity).c_str(), T(meet.m_szState).c_str(),
                  meet.m_dtFirstDay.GetYear(), meet.m_dtFirstDay.GetMonth(), meet.m_dtFirstDay.GetDay(),
                  meet.m_dtLastDay.GetYear(), meet.m_dtLastDay.GetMonth(), meet.m_dtLastDay.GetDay(), szSetting,
                  T(meet.m_szMeetCode).c_str(), "True", "True", "True", "True", TrueFalse(nScoring >= 1),
                  TrueFalse(nScoring == 1 || nScoring == 3), TrueFalse(nScoring == 3 || nScoring == 4));
}

// Writes the event's E record and then one O record for each round that is found. A combined event
// also announces an overall round: with 5 parts the E record says 6 rounds, the parts are numbered
// 1 to 5 and the extra O record is round 6. WriteStandings uses the same number, so the two must
// change together.
void WriteEventRecords(CDatabase* pDb, CEvent* pEvent, CWebBuffer* pPage, CLock* pLock) {
    const CMeet& meet = *pDb;
    const bool bCombined = pEvent->IsType(ET_COMBINED);
    const bool bWords = meet.m_nGenderWording == 1;
    // Gender 2 is male and 1 is female, and any other value falls through to Coed. The wording
    // setting changes the first two words and leaves Coed alone.
    const char* szGender = pEvent->m_nGender == 2 ? (bWords ? "Boys" : "Male")
                           : pEvent->m_nGender == 1 ? (bWords ? "Girls" : "Female")
                                                    : "Coed";
    const int nEventId = ExportId(pEvent);
    const int nRounds = pEvent->m_nRounds;
    pPage->Printf("E|%d|%d|%s|%s|%s|%s|%d|%d|%d|%d\r\n", pEvent->m_nType, nEventId, T(pEvent->m_szName).c_str(),
                  T(pEvent->m_szCode).c_str(), T(DivisionName(pDb, pEvent->m_nDivisionId, pLock)).c_str(), szGender,
                  pEvent->m_nLanes, nRounds + (bCombined ? 1 : 0), pEvent->m_nMeasure, pEvent->GetEventNumber());
    int nLastRoundId = 0;
    for (int r = 0; r < nRounds; ++r) {
        CRound* pRound = pEvent->GetRound(r, pLock);
        // A round that isn't found is skipped without renumbering: if the second of three is
        // missing, the records still say 1 and 3, and the E record still counts three.
        if (!pRound) continue;
        const int nType = RoundTypeBits(*pEvent, *pRound);
        const bool bField = IsField(nType);
        const bool bWind = RoundHasWind(*pEvent, *pRound);
        // Just the last round of an ordinary scoring event is marked as scoring. The parts of a
        // combined event all say False, because its overall record carries the flag instead.
        const bool bScoring = !bCombined && pEvent->m_nNonScoring == 0 && r == nRounds - 1;
        // Feeds two fields, the flag for several heats and the number itself: 1 gives False and 1,
        // while 3 gives True and 3.
        const int nHeats = pDb->GetNextHeatNumber(pEvent->m_nId, r, pLock);
        // A part of a combined event has a name stored with it, whereas an ordinary round is named
        // from its position, the number of rounds and the type.
        const std::string sName =
            bCombined ? pRound->m_noteName.GetText(pLock) : GetRoundKindName(r, nRounds, nType);
        // This flag is printed as lower-case "true" or "false", unlike the fields that go through
        // TrueFalse. Keep both spellings, since the reader depends on the literals.
        const bool bDone = pDb->UpdateCombinedRoundDone(pEvent->m_nId, r, pLock) != 0;
        // A race with a single round calls its groups sections, because nobody advances from them;
        // with more rounds they are heats.
        const char* szHeatWord = bField ? "Flight" : nRounds == 1 ? "Section" : "Heat";
        pPage->Printf("O|%d|%d|%s|%s|%s|%s|%s|%s|%s|%s|%s|%s|%d|%d|%s|%s|%d|%s|%s|%s\r\n", nEventId, r + 1,
                      TrueFalse(bField), TrueFalse(bField), TrueFalse(!bField), TrueFalse(bWind), TrueFalse(bField),
                      TrueFalse((nType & ET_VERTICAL) != 0), "True", "True", TrueFalse(bScoring),
                      TrueFalse(nHeats > 1), nHeats, pRound->GetSeriesCount(nType), T(pRound->m_szAdvanceNote).c_str(),
                      T(sName).c_str(), pRound->m_nRoundId, bDone ? "true" : "false", szHeatWord,
                      TrueFalse(bCombined));
        // Holds the id of the last round found, from which the overall record makes its own id by
        // adding 1. With no round found it stays 0 and the overall id is 1.
        nLastRoundId = pRound->m_nRoundId;
    }
    // Has the same twenty fields after the O as the round records above, mostly as literals, so a
    // field added to one format must be added to the other. The attempt count is the number of
    // parts, because WriteStandings writes up to one F record per part below each athlete.
    if (bCombined)
        pPage->Printf("O|%d|%d|False|False|False|False|True|True|True|True|%s|False|1|%d||Overall|%d|true|Heat|True\r\n",
                      nEventId, nRounds + 1, TrueFalse(pEvent->m_nNonScoring == 0), nRounds, nLastRoundId + 1);
}

// Athlete, relay and result records refer to the team by the same ExportId that is written near
// the end here. The empty literal before it holds the place of a field that has no value.
void WriteTeamRecord(CTeam* pTeam, CWebBuffer* pPage) {
    pPage->Printf("T|%s|%s|%s|%s|%s|%s|%s|%s|%d|%s\r\n", T(pTeam->m_szName).c_str(), T(pTeam->m_szAbbrev).c_str(),
                  T(pTeam->m_szShortName).c_str(), T(pTeam->m_szCoach).c_str(), T(pTeam->m_szText124).c_str(),
                  T(pTeam->m_szCity).c_str(), T(pTeam->m_szState).c_str(), "", ExportId(pTeam),
                  T(pTeam->m_szText1264).c_str());
}

void WriteAthleteRecord(CDatabase* pDb, CAthlete* pAthlete, CWebBuffer* pPage, CLock* pLock) {
    const CDateTime& born = pAthlete->m_dtBirth;
    // A birth date that isn't valid is written as 0000-00-00, so the field keeps its shape and no
    // part of a half-filled date gets out.
    const bool bBorn = born.IsValid(kDateNumeric);
    std::string asSpecial[CAthlete::kSpecialFields];
    // The notes are read and cleaned before the record is printed. The record takes entries 0 to 4
    // by index, so kSpecialFields must not drop below 5.
    for (int i = 0; i < CAthlete::kSpecialFields; ++i) asSpecial[i] = T(pAthlete->m_aNoteSpecial[i].GetText(pLock));
    pPage->Printf(
        "A|%s|%s|%s|%d|%d|%s|%4.4d-%2.2d-%2.2d|%d|%s|%s|%s|%s|%s|%s|%s|%s|%s|%s|%s|%s|%s|%s|%s|%s\r\n",
        T(pAthlete->m_szFirstName).c_str(), T(pAthlete->m_szSecondName).c_str(), T(pAthlete->m_szLastName).c_str(),
        ExportId(pAthlete), ExportId(pDb->GetTeam(pAthlete->m_nTeamId, pLock)), T(pAthlete->m_szYear).c_str(),
        bBorn ? born.GetYear() : 0, bBorn ? born.GetMonth() : 0, bBorn ? born.GetDay() : 0, pAthlete->m_nAge,
        T(DivisionName(pDb, pAthlete->m_nDivisionId, pLock)).c_str(), T(pAthlete->m_szBib).c_str(),
        T(pAthlete->m_szText208).c_str(), T(pAthlete->m_szText240).c_str(), T(pAthlete->m_szCity).c_str(),
        T(pAthlete->m_szState).c_str(), T(pAthlete->m_szText312).c_str(), T(pAthlete->m_szText328).c_str(),
        T(pAthlete->m_szEmail).c_str(), T(pAthlete->m_szText424).c_str(), asSpecial[0].c_str(),
        asSpecial[1].c_str(), asSpecial[2].c_str(), asSpecial[3].c_str(), asSpecial[4].c_str(),
        pAthlete->m_nGender == 1 ? "FEMALE" : "MALE");
}

// Writes one L record for each round the relay team belongs to, with the same runners in each. The
// first field is the relay's own m_nId, which WriteResultRows repeats as the competitor of a relay
// row, so the two can be matched.
void WriteRelayRecords(CDatabase* pDb, CRelayTeam* pRelay, CWebBuffer* pPage, CLock* pLock) {
    CTeam* pTeam = pDb->GetTeam(pRelay->m_nTeamId, pLock);
    CEvent* pEvent = pDb->GetEvent(pRelay->m_nEventId, pLock);
    // The record needs the ids of both team and event, so a relay that lacks either is left out
    // altogether.
    if (!pTeam || !pEvent) return;
    CWebBuffer runners;
    // The stored leg count is held within the member array, since the loop below indexes
    // m_anMembers with it.
    const int nLegs = std::clamp(static_cast<int>(pEvent->m_nRelayLegs), 0, CRelayTeam::kMaxMembers);
    for (int i = 0; i < nLegs; ++i) {
        const int nAthleteId = pRelay->m_anMembers[i];
        const CAthlete* pAthlete = nAthleteId ? pDb->GetAthlete(nAthleteId, pLock) : nullptr;
        // A leg without an athlete still writes a field, so the runners after it keep their leg
        // positions. The bar follows each id, which means that a record with runners ends in "|".
        runners.Printf("%d|", ExportId(pAthlete));
    }
    const char* szRunners = runners.GetLength() > 0 ? runners.GetData() : "";
    // A team without its letter yet writes an empty field, never a NUL byte.
    const char szLetter[2] = {pRelay->m_cLetter, 0};
    const std::string sLetter = T(szLetter);
    // Round -1 means the team runs in all rounds of the event. In an event of 3 rounds, -1 writes
    // records for rounds 1, 2 and 3, while a stored round of 1 writes just round 2.
    const int nFirst = pRelay->m_nRound == -1 ? 0 : pRelay->m_nRound;
    const int nEnd = pRelay->m_nRound == -1 ? pEvent->m_nRounds : pRelay->m_nRound + 1;
    for (int r = nFirst; r < nEnd; ++r)
        pPage->Printf("L|%d|%d|%s|%d|%d|%d|%s\r\n", pRelay->m_nId, ExportId(pTeam), sLetter.c_str(), ExportId(pEvent),
                      r + 1, nLegs, szRunners);
}

// Scores the round and writes one R record per row, followed by F records for its attempts. An F
// record names no competitor and belongs to the R record before it, so nothing may be written
// between them.
void WriteResultRows(CDatabase* pDb, CEvent* pEvent, int r, CWebBuffer* pPage, CLock* pLock) {
    CRound* pRound = pEvent->GetRound(r, pLock);
    if (!pRound) return;
    const bool bCombined = pEvent->IsType(ET_COMBINED);
    const int nType = RoundTypeBits(*pEvent, *pRound);
    const int nSeries = pRound->GetSeriesCount(nType);
    const int nEventId = ExportId(pEvent);
    CDataArray<CResult*> aRows = ScoreRound(pDb, pEvent->m_nId, r, pLock);
    for (int i = 0; i < aRows.GetSize(); ++i) {
        const CResult& row = **aRows.GetAt(i);
        int nCompetitor = 0;
        int nTeamId = 0;
        std::string sLetter;
        // The type bits decide where the competitor comes from: the relay team or the athlete. In
        // both cases a row whose competitor can't be found is skipped before anything is written,
        // so no F record is left without its R record.
        if (nType & ET_RELAY) {
            const CRelayTeam* pRelay = pDb->GetRelayTeam(row.m_nRelayTeamId, pLock);
            if (!pRelay) continue;
            nCompetitor = pRelay->m_nId;
            nTeamId = pRelay->m_nTeamId;
            const char szLetter[2] = {pRelay->m_cLetter, 0};
            sLetter = T(szLetter);
        } else {
            const CAthlete* pAthlete = pDb->GetAthlete(row.m_nAthleteId, pLock);
            if (!pAthlete) continue;
            nCompetitor = ExportId(pAthlete);
            nTeamId = pAthlete->m_nTeamId;
        }
        // This must come before the R record, because the skip has to drop the row's attempts
        // along with it.
        if (IsEmptyRow(*pEvent, *pRound, row, nSeries)) continue;
        // A disqualified row writes "DQ" in all three mark texts and the disqualified value as its
        // number. Its attempts are still listed below.
        const bool bDq = row.m_nDisqualified != 0;
        const CMark mark = RowResult(*pEvent, *pRound, row);
        const CMark wind = RowWind(*pEvent, *pRound, row);
        const char* szFlag = row.GetQualifierText();
        // One mark is written in three units, and the texts whose unit doesn't apply stay empty.
        // Heat and lane are stored from 0 and printed from 1. Points go into one of the last two
        // fields: 7.5 in an ordinary event gives 7.500000 and 0, while 812 in a combined event
        // gives 0.000000 and 812.
        pPage->Printf(
            "R|%d|%d|%s|%d|%d|%d|%d|%d|%d|%s|%s|%s|%d|%d|%s|%s|%s|%s|%f|%d\r\n", nCompetitor,
            ExportId(pDb->GetTeam(nTeamId, pLock)), sLetter.c_str(), nEventId, r + 1, row.m_nPlace,
            row.m_nHeatPlace, row.m_nHeat + 1, row.m_nLane + 1,
            bDq ? "DQ" : T(MarkText(mark, kMarkMetric)).c_str(),
            bDq ? "DQ" : T(MarkText(mark, kMarkEnglish)).c_str(),
            bDq ? "DQ" : T(MarkText(mark, kMarkTime, 2)).c_str(), bDq ? kMarkDisqualified : mark.m_nValue,
            mark.m_nType, T(MarkText(wind, kMarkWind)).c_str(), szFlag,
            TrueFalse(HasValidAttempt(*pEvent, *pRound, row, nSeries)), T(row.m_note.GetText(pLock)).c_str(),
            bCombined ? 0.0 : static_cast<double>(row.m_fPoints),
            bCombined ? static_cast<int>(row.m_fPoints) : 0);
        const bool bVertical = (nType & ET_VERTICAL) != 0;
        for (int a = 0; a < CountedAttempts(row, nSeries); ++a) {
            const CMark attempt = RowAttempt(*pEvent, *pRound, row, a);
            // In a vertical event the attempt holds what happened at a bar, so the distance has to
            // come from the round's list of bar heights at the same column. In other events the
            // attempt is itself the distance.
            const CMark distance = bVertical ? BarHeightAt(*pRound, a) : attempt;
            pPage->Printf("F|%d|%s|%s|%s|%s||\r\n", a + 1, T(MarkText(attempt, kMarkHeight)).c_str(),
                          T(MarkText(distance, kMarkEnglish)).c_str(), T(MarkText(distance, kMarkMetric)).c_str(),
                          T(MarkText(AttemptWind(*pEvent, *pRound, row, a), 0)).c_str());
        }
    }
}

// The place of the athlete in a standing: the walk up to the athlete; 0
// when the athlete is not in it.
std::map<int, int> PlacesById(const std::vector<SCombinedStanding>& aStandings) {
    const std::vector<int> anPlaces = StandingPlaces(StandingTotals(aStandings));
    std::map<int, int> places;
    // Places and standings share one index, as StandingPlaces returns an entry per total. Should
    // an athlete appear twice, emplace keeps the first place.
    for (size_t i = 0; i < aStandings.size(); ++i) places.emplace(aStandings[i].m_pAthlete->m_nId, anPlaces[i]);
    return places;
}

// Writes the overall round of a combined event: an R record per athlete, then an F record per
// part. The standings calls overwrite totals kept on the athletes, so the overall figures are
// copied out before the part standings are requested.
void WriteStandings(CDatabase* pDb, CEvent* pEvent, CWebBuffer* pPage, CLock* pLock) {
    const int nRounds = pEvent->m_nRounds;
    const std::vector<SCombinedStanding> aOverall = GetCombinedStandings(pDb, pEvent->m_nId, pLock, -1);
    std::vector<CAthlete*> apAthletes;
    for (const SCombinedStanding& standing : aOverall) apAthletes.push_back(standing.m_pAthlete);
    // This must stay above the loop over the parts, whose standings calls would replace these
    // totals. Totals of 3000, 2800, 2800 and 2500 give places 1, 2, 2 and 4.
    const std::vector<int> anTotals = StandingTotals(aOverall);
    const std::vector<int> anPlaces = StandingPlaces(anTotals);
    // Index c holds the standing requested with part number c + 1, so the lookup below can use the
    // round index directly.
    std::vector<std::map<int, int>> aPartPlaces;
    for (int c = 0; c < nRounds; ++c)
        aPartPlaces.push_back(PlacesById(GetCombinedStandings(pDb, pEvent->m_nId, pLock, c + 1)));

    const int nEventId = ExportId(pEvent);
    for (size_t i = 0; i < apAthletes.size(); ++i) {
        CAthlete* pAthlete = apAthletes[i];
        const int nPlace = anPlaces[i];
        // Follows the R layout of WriteResultRows, with round nRounds + 1 pointing at the overall
        // O record. The place fills the place, heat place and lane fields, all in heat 1, and the
        // total stands both as the mark's value and as the points.
        pPage->Printf("R|%d|%d|%s|%d|%d|%d|%d|%d|%d|%s|%s|%s|%d|%d|%s|%s|%s|%s|%d|%d\r\n", ExportId(pAthlete),
                      ExportId(pDb->GetTeam(pAthlete->m_nTeamId, pLock)), "", nEventId, nRounds + 1, nPlace, nPlace,
                      1, nPlace, "", "", "", anTotals[i], 6, "", "", "True", "", GetPresetPoints(pAthlete->m_nId),
                      anTotals[i]);
        for (int c = 0; c < nRounds; ++c) {
            CRound* pRound = pEvent->GetRound(c, pLock);
            if (!pRound) continue;
            const CResult* pRow = nullptr;
            // The search stops at the athlete's first row in the part. An athlete without a row
            // there gets no F record, and the part number c + 1 shows which one is absent.
            for (int k = 0; k < pRound->m_aResults.GetSize() && !pRow; ++k)
                if (pRound->m_aResults.GetAt(k)->m_nAthleteId == pAthlete->m_nId) pRow = pRound->m_aResults.GetAt(k);
            if (!pRow) continue;
            // These F fields carry HTML, so a part without wind writes a non-breaking space to
            // keep the second line after the break from being empty.
            std::string sWind = "&nbsp;";
            if (pRound->IsPartWind()) sWind = T(MarkText(RowWind(*pEvent, *pRound, *pRow), kMarkWind));
            const auto found = aPartPlaces[c].find(pAthlete->m_nId);
            // The first text reads as points, then the place in the part and the place in the
            // standing: 812 points, third in the part and second in the standing, gives "812 (3,
            // 2)". An athlete absent from that standing gets 0 as the second place.
            pPage->Printf("F|%d|%d (%d, %d)|%s<br />%s|%s|%s||\r\n", c + 1, static_cast<int>(pRow->m_fPoints),
                          pRow->m_nPlace, found == aPartPlaces[c].end() ? 0 : found->second,
                          T(EventMarkText(*pEvent, RowResult(*pEvent, *pRound, *pRow))).c_str(),
                          sWind.c_str(), T(pRound->m_noteName.GetText(pLock)).c_str(), "");
        }
    }
}

}  // namespace

// Records come in the order meet, events with their rounds, teams, athletes, relays and results,
// so a reader meets the ids of teams and athletes before the rows that use them. The caller's lock
// is passed on through the local one to the calls below.
void WriteFullResults(CDatabase* pDb, CWebBuffer* pPage, CLock* pLock) {
    CLock lock(pLock, -1);
    // Every round scored first: the round records, written before any
    // result, carry each round's advancement note as its scoring now has it.
    ScoreStaleRounds(pDb, &lock);
    WriteMeetRecord(pDb, pPage);
    // The cursor holds the position of a walk and has to go back to -1 before each new one, or the
    // next list would start from where the last one stopped.
    int nCursor = -1;
    for (CEvent* pEvent = pDb->GetFirstEvent(0, &nCursor, &lock); pEvent;
         pEvent = pDb->GetNextEvent(0, &nCursor, &lock))
        if (!pEvent->m_bCombinedHost) WriteEventRecords(pDb, pEvent, pPage, &lock);
    nCursor = -1;
    for (CTeam* pTeam = pDb->GetFirstTeam(&nCursor, &lock); pTeam; pTeam = pDb->GetNextTeam(&nCursor, &lock))
        WriteTeamRecord(pTeam, pPage);
    nCursor = -1;
    for (CAthlete* pAthlete = pDb->GetFirstAthlete(&nCursor, &lock); pAthlete;
         pAthlete = pDb->GetNextAthlete(&nCursor, &lock))
        WriteAthleteRecord(pDb, pAthlete, pPage, &lock);
    for (int i = 0; i < pDb->m_aRelayTeams.GetSize(); ++i)
        WriteRelayRecords(pDb, pDb->m_aRelayTeams.GetAt(i), pPage, &lock);
    nCursor = -1;
    for (CEvent* pEvent = pDb->GetFirstEvent(0, &nCursor, &lock); pEvent;
         pEvent = pDb->GetNextEvent(0, &nCursor, &lock)) {
        for (int r = 0; r < pEvent->m_nRounds; ++r) WriteResultRows(pDb, pEvent, r, pPage, &lock);
        // The standings come after the event's parts have gone through WriteResultRows, because
        // the part lines print the points and places that scoring leaves on the rows.
        if (pEvent->IsType(ET_COMBINED)) WriteStandings(pDb, pEvent, pPage, &lock);
    }
}

// The page cache gets the lock, the key and a function that writes the text when it is needed.
// That function captures by reference, so it relies on the lock and buffer of this call.
const char* OnGetFullResults(CWebBuffer* pPage, CWebParams* pArgs, CDatabase* pDb) {
    CLock lock(nullptr, -1, ELockMode::kShared);
    return GetPageCache().Answer(lock, PageCacheKey("/FullResults.txt", pArgs, pDb), pPage, [&] {
        WriteFullResults(pDb, pPage, &lock);
        // The cast fixes the lambda's return type as const char*; a bare nullptr would make it
        // std::nullptr_t.
        return static_cast<const char*>(nullptr);
    }, EPageWriting::kOnlyReads);
}
