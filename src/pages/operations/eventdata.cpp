// The round results data of "/GetEvent.json".
#include "pages/operations/eventdata.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "core/database.h"
#include "core/exportid.h"
#include "core/shownmarks.h"
#include "core/team.h"
#include "rules/combinedstandings.h"
#include "rules/roundscoring.h"
#include "web/escape.h"
#include "web/pagecache.h"
#include "web/webbuffer.h"
#include "web/webparams.h"

namespace {

// WriteEventData returns this text for a missing argument, event or round. Those returns all come
// before its first Printf, so no half-written JSON stands in the page; a completed answer returns
// nullptr instead.
constexpr const char kNoEvent[] = "Error.html?error=Unable+to+find+event.";

// What the answer is about: the event, the round (null in the standings),
// and the switches that follow from the event's kind.
struct SRoundView {
    // WriteEventData returns early while this is null, so the functions that take a view
    // dereference it without a check.
    CEvent* pEvent = nullptr;
    // Code that also runs for the standings has to test bStandings before it touches this pointer,
    // as SeriesCount and WriteHead do. The row and attempt writers that use it run only on the
    // round path.
    CRound* pRound = nullptr;
    // Counted from 0, one less than the `roundid` argument. In the standings it equals the event's
    // round count, so it is no index of a round there.
    int nRound = 0;
    bool bStandings = false;
    int nType = 0;    // the effective type bits
    int nSeries = 0;  // attempt columns shown
    // Borrowed from the buffer in OnGetGetEvent, which must outlive the view.
    const char* szNow = "";  // the time of day the answer shows

    // Both tests read the effective bits and not the event's own type, so nType has to be set
    // before either is asked; while it is 0 both answer false.
    bool IsField() const { return (nType & (ET_HORIZONTAL | ET_VERTICAL)) != 0; }
    bool IsRelay() const { return (nType & ET_RELAY) != 0; }
};

// A mark as published in the given unit; empty where the unit does not
// apply to the mark.
std::string MarkText(const CMark& mark, int nUnit) { return MarkTextIn(mark, nUnit, kPublishedDigits); }

// The standings have no round to ask, so the flag is tested before pRound is dereferenced.
int SeriesCount(const SRoundView& view) {
    return view.bStandings ? 0 : view.pRound->GetSeriesCount(view.nType);
}

// The attempt columns of a row that are shown: the smaller of the series
// count and the row's attempts.
int ShownAttempts(const SRoundView& view, const CResult& row) {
    // This keeps every index handed to RowAttempt below the row's own attempt count: with 6
    // columns and 4 stored attempts the loops run over 0 to 3.
    return std::min(view.nSeries, row.m_aAttempts.GetSize());
}

// Any non-zero value counts, and the search stops at the first. Attempts beyond the shown columns
// are not looked at, so they neither set the row's series flag nor keep the row in the answer.
bool HasAttempt(const SRoundView& view, const CResult& row) {
    for (int i = 0; i < ShownAttempts(view, row); ++i)
        if (RowAttempt(*view.pEvent, *view.pRound, row, i).m_nValue != 0) return true;
    return false;
}

// Opens the JSON object and leaves the "aResults" array open. The caller writes the rows, puts the
// commas between them and must finish with "]}".
void WriteHead(CWebBuffer* pPage, CDatabase* pMeet, const SRoundView& view, bool bDone, int nHeatCount,
               const std::string& sResultsHeader, CLock* pLock) {
    char szTitle[CDatabase::kEventNameSize];
    pMeet->GetEventName(view.pEvent->m_nId, view.nRound, szTitle, pLock);
    const bool bField = view.IsField();
    // The flag comes first because pRound is null in the standings and the second operand
    // dereferences it.
    const bool bWind = !view.bStandings && RoundHasWind(*view.pEvent, *view.pRound);
    // The standings show scores without asking IsScoringRound, since nRound is then past the last
    // round.
    const bool bScore = view.bStandings || view.pEvent->IsScoringRound(view.nRound, *pMeet) != 0;
    // The field test wins over the round count: a field event with a single round still shows
    // "Flight", while a track event with one round shows "Section" and one with more shows "Heat".
    const char* szHeatTitle = bField ? "Flight" : view.pEvent->m_nRounds == 1 ? "Section" : "Heat";
    // The arguments must keep the order of the placeholders. The c_str() pointers come from
    // temporary strings that live until the whole call has ended, so they may be passed here but
    // not kept. Heats are displayed from a count of 2 upward; a single heat gives false.
    pPage->Printf(
        "{\"sTitle\": \"%s\", \"iEventId\": %d, \"iRoundId\": %d, \"bDone\": %s, \"iHeatCount\":%d, "
        "\"bDisplayHeats\": %s, \"bDisplayEnglish\": %s, \"bDisplayMetric\": %s, \"bDisplayTime\": %s, "
        "\"bDisplayWind\": %s,  \"bDisplayFVert\": %s, \"bDisplayFEnglish\": %s, \"bDisplayFMetric\": %s, "
        "\"bDisplayScore\": %s, \"iFieldSeriesCount\": %d,  \"bDisplayFieldSeries\": %s, \"sHeatTitle\": "
        "\"%s\", \"sResultsHeader\": \"%s\", \"bRelay\": %s, \"bMulti\": %s, \"sTimeStamp\": \"%s\",  "
        "\"aResults\": [",
        JsonEscape(szTitle).c_str(), view.pEvent->m_nId, view.nRound, JsonBool(bDone), nHeatCount,
        JsonBool(!view.bStandings && nHeatCount >= 2), JsonBool(bField), JsonBool(bField), JsonBool(!bField),
        JsonBool(bWind), JsonBool((view.nType & ET_VERTICAL) != 0), JsonBool(true), JsonBool(true),
        JsonBool(bScore), view.nSeries, JsonBool(bField), szHeatTitle, JsonEscape(sResultsHeader).c_str(),
        JsonBool(view.IsRelay()), JsonBool(view.pEvent->IsType(ET_COMBINED)), JsonEscape(view.szNow).c_str());
}

// The part of a row object that names the competitor, up to "iTeamId".
void WriteCompetitor(CWebBuffer* pPage, int nId, const char* szFirst, const char* szLast, const char* szYear,
                     const CTeam* pTeam) {
    // Ends after a comma with the object still open, so the caller must add at least one more
    // member and the closing brace. The division is left empty here; for relays, WriteRelayLegs
    // gives it per leg.
    pPage->Printf(
        "{\"iAthleteId\": %d, \"sFName\": \"%s\", \"sLName\": \"%s\", \"sYearInSchool\": \"%s\", "
        "\"sDivision\": \"\", \"sTeamName\": \"%s\", \"sTeamAbb\": \"%s\", \"iTeamId\": %d, ",
        nId, JsonEscape(szFirst).c_str(), JsonEscape(szLast).c_str(), JsonEscape(szYear).c_str(),
        JsonEscape(TeamNameText(pTeam)).c_str(), JsonEscape(TeamAbbrevText(pTeam)).c_str(), ExportId(pTeam));
}

void WriteAttempts(CWebBuffer* pPage, const SRoundView& view, const CResult& row) {
    pPage->Printf("\"aFields\": [");
    const bool bVertical = (view.nType & ET_VERTICAL) != 0;
    // Mark list 0 of the round holds one mark per column. Vertical events take the column's height
    // from it, as the row's attempt does not supply the distance there.
    const CDataArray<CMark>* pHeader = view.pRound->m_aMarkLists.GetAt(0);
    for (int i = 0; i < ShownAttempts(view, row); ++i) {
        const CMark attempt = RowAttempt(*view.pEvent, *view.pRound, row, i);
        const CMark height = MarkAt(pHeader, i);
        // Both choices are named locals of this pass, so the reference stays valid to the end of
        // the loop body. In a vertical event the metric and English texts thus come from the
        // column, and the time and height texts still come from the row's attempt.
        const CMark& distance = bVertical ? height : attempt;
        // The same mark is offered in several units, and MarkText leaves those that do not apply
        // empty, so the script can show whichever text is filled.
        pPage->Printf(
            "%s{\"sMetricMark\": \"%s\", \"sEnglishMark\": \"%s\", \"sTimeMark\": \"%s\", \"sVerticalMark\": "
            "\"%s\", \"sWindMark\": \"%s\", \"sMarkFlag\": \"\", \"sNote\": \"\"}",
            i > 0 ? "," : "", JsonEscape(MarkText(distance, kMarkMetric)).c_str(),
            JsonEscape(MarkText(distance, kMarkEnglish)).c_str(),
            JsonEscape(MarkText(attempt, kMarkTime)).c_str(),
            JsonEscape(MarkText(attempt, kMarkHeight)).c_str(),
            JsonEscape(MarkText(AttemptWind(*view.pEvent, *view.pRound, row, i), kMarkWind)).c_str());
    }
    pPage->Printf("]");
}

void WriteRelayLegs(CWebBuffer* pPage, CDatabase* pMeet, const SRoundView& view, const CRelayTeam* pRelayTeam,
                    CLock* pLock) {
    // The leading comma belongs here because WriteAttempts ends its array without one.
    pPage->Printf(", \"aRelayAthletes\" :[");
    // The clamp keeps the index nLeg - 1 inside m_anMembers even when the event's leg count is
    // negative or larger than the array.
    const int nLegs = std::clamp(static_cast<int>(view.pEvent->m_nRelayLegs), 0, CRelayTeam::kMaxMembers);
    for (int nLeg = 1; nLeg <= nLegs; ++nLeg) {
        // A missing relay team or an empty slot gives id 0 and skips the athlete lookup. The leg
        // is written all the same with empty names, so a four-leg relay with three members still
        // has four items, at positions 1 to 4.
        const int nId = pRelayTeam ? pRelayTeam->m_anMembers[nLeg - 1] : 0;
        const CAthlete* pAthlete = nId ? pMeet->GetAthlete(nId, pLock) : nullptr;
        std::string sDivision;
        if (pAthlete && pAthlete->m_nDivisionId)
            if (const CDivision* pDivision = pMeet->GetDivision(pAthlete->m_nDivisionId, pLock))
                sDivision = pDivision->m_noteName.GetText(pLock);
        pPage->Printf(
            "%s{\"iAthleteId\": %d, \"sFName\": \"%s\", \"sLName\": \"%s\", \"sYearInSchool\": \"%s\", "
            "\"sDivision\": \"%s\", \"iPosition\": %d}",
            nLeg > 1 ? "," : "", pAthlete ? pAthlete->m_nId : 0,
            JsonEscape(pAthlete ? pAthlete->m_szFirstName : "").c_str(),
            JsonEscape(pAthlete ? pAthlete->m_szLastName : "").c_str(),
            JsonEscape(pAthlete ? pAthlete->m_szYear : "").c_str(), JsonEscape(sDivision).c_str(), nLeg);
    }
    pPage->Printf("]");
}

void WriteResultRow(CWebBuffer* pPage, CDatabase* pMeet, const SRoundView& view, const CResult& row,
                    CLock* pLock) {
    const CRelayTeam* pRelayTeam = nullptr;
    if (view.IsRelay()) {
        // The relay team is kept beyond this block because the legs are written from it after the
        // attempts. If it is not found, the row still goes out with id 0 and no team.
        pRelayTeam = pMeet->GetRelayTeam(row.m_nRelayTeamId, pLock);
        const CTeam* pTeam = pRelayTeam ? FindCompetitorTeam(pMeet, pRelayTeam->m_nTeamId, pLock) : nullptr;
        // A relay has no personal name: the team name goes out as the first name and this
        // one-letter string as the last. A missing letter becomes a space.
        const char szLetter[2] = {pRelayTeam && pRelayTeam->m_cLetter ? pRelayTeam->m_cLetter : ' ', 0};
        WriteCompetitor(pPage, pRelayTeam ? pRelayTeam->m_nId : 0, TeamNameText(pTeam), szLetter, "", pTeam);
    } else {
        const CAthlete* pAthlete = pMeet->GetAthlete(row.m_nAthleteId, pLock);
        const CTeam* pTeam = pAthlete ? FindCompetitorTeam(pMeet, pAthlete->m_nTeamId, pLock) : nullptr;
        // The id comes from the row itself, so it is kept even when the athlete is not found and
        // the names are empty.
        WriteCompetitor(pPage, row.m_nAthleteId, pAthlete ? pAthlete->m_szFirstName : "",
                        pAthlete ? pAthlete->m_szLastName : "", pAthlete ? pAthlete->m_szYear : "", pTeam);
    }

    // A disqualification replaces the three result texts by "DQ" but leaves the wind, the places
    // and the attempts as they are.
    const bool bDq = row.m_nDisqualified != 0;
    const CMark result = RowResult(*view.pEvent, *view.pRound, row);
    const CMark wind = RowWind(*view.pEvent, *view.pRound, row);
    const char* szFlag = row.GetQualifierText();
    // Heat and lane are stored from 0 and shown from 1, so a stored lane 3 goes out as 4. The
    // places are passed on unchanged.
    pPage->Printf(
        "\"iOverallPlace\": %d, \"iHeatPlace\": %d, \"iHeat\": %d, \"iLane\": %d, \"sMetricMark\": \"%s\", "
        "\"sEnglishMark\": \"%s\", \"sTimeMark\": \"%s\", \"sWind\": \"%s\", \"sFlag\": \"%s\", "
        "\"bDisplayFieldSeries\": %s, \"sNote\": \"%s\", \"sScore\": \"%.3f\", ",
        row.m_nPlace, row.m_nHeatPlace, row.m_nHeat + 1, row.m_nLane + 1,
        bDq ? "DQ" : JsonEscape(MarkText(result, kMarkMetric)).c_str(),
        bDq ? "DQ" : JsonEscape(MarkText(result, kMarkEnglish)).c_str(),
        bDq ? "DQ" : JsonEscape(MarkText(result, kMarkTime)).c_str(),
        JsonEscape(MarkText(wind, kMarkWind)).c_str(), szFlag, JsonBool(HasAttempt(view, row)),
        JsonEscape(row.m_note.GetText(pLock)).c_str(), static_cast<double>(row.m_fPoints));
    WriteAttempts(pPage, view, row);
    if (view.IsRelay()) WriteRelayLegs(pPage, pMeet, view, pRelayTeam, pLock);
    pPage->Printf("}");
}

void WriteStandingRow(CWebBuffer* pPage, CDatabase* pMeet, const SCombinedStanding& standing, int nPlace,
                      CLock* pLock) {
    // The standing must carry an athlete, as the pointer is dereferenced without a test.
    const CAthlete& athlete = *standing.m_pAthlete;
    const CTeam* pTeam = FindCompetitorTeam(pMeet, athlete.m_nTeamId, pLock);
    WriteCompetitor(pPage, athlete.m_nId, athlete.m_szFirstName, athlete.m_szLastName, athlete.m_szYear,
                    pTeam);
    // Writes the same members as WriteResultRow apart from the relay legs, so a script can read
    // both kinds of row alike. The standings count as one heat, in which the place also serves as
    // heat place and lane.
    pPage->Printf(
        "\"iOverallPlace\": %d, \"iHeatPlace\": %d, \"iHeat\": %d, \"iLane\": %d, \"sMetricMark\": \"\", "
        "\"sEnglishMark\": \"\", \"sTimeMark\": \"\", \"sWind\": \"\", \"sFlag\": \"\", "
        "\"bDisplayFieldSeries\": false, \"sNote\": \"\", \"sScore\": \"%.3f\", \"aFields\": []}",
        nPlace, nPlace, 1, nPlace, static_cast<double>(standing.m_fPoints));
}

}  // namespace

namespace {

// Resolves the arguments into the view, then takes one of two paths: the combined standings, or a
// round that is checked for completion, scored and written. Each path calls WriteHead, writes its
// rows and closes the array and object itself.
const char* WriteEventData(CWebBuffer* pPage, CWebParams* pArgs, CDatabase* pMeet, const char* szNow,
                           CLock* pLock) {
    CLock lock(pLock, -1);
    if (!pArgs->Get("eventid") || !pArgs->Get("roundid")) return kNoEvent;
    SRoundView view;
    view.szNow = szNow;
    view.pEvent = pMeet->GetEvent(GetIntArg(pArgs, "eventid", 0), &lock);
    if (!view.pEvent) return kNoEvent;
    const int nRoundId = GetIntArg(pArgs, "roundid", 0);
    // Turns the argument into an index from 0; zero, negative or unreadable input becomes -1. For
    // a combined event of 7 parts, `roundid` 7 gives index 6, the last part, and 8 gives index 7,
    // which equals the round count and selects the standings.
    view.nRound = nRoundId > 0 ? nRoundId - 1 : -1;
    view.bStandings = view.pEvent->IsType(ET_COMBINED) && view.nRound == view.pEvent->m_nRounds;
    if (!view.bStandings) {
        view.pRound = view.pEvent->GetRound(view.nRound, &lock);
        if (!view.pRound) return kNoEvent;
    }
    const int nEventId = view.pEvent->m_nId;
    // The type bits must be set before SeriesCount, which passes them to the round to get the
    // number of columns.
    view.nType = view.bStandings ? view.pEvent->m_nType : RoundTypeBits(*view.pEvent, *view.pRound);
    view.nSeries = SeriesCount(view);

    if (view.bStandings) {
        const std::vector<SCombinedStanding> aStandings = GetCombinedStandings(pMeet, nEventId, &lock, -1);
        std::string sHeader;
        // The first standing is read only when there is one; otherwise the header stays empty. One
        // part gives "After 1 Event", five give "After 5 Events".
        if (!aStandings.empty()) {
            const int nParts = aStandings[0].m_nParts;
            char szHeader[64];
            snprintf(szHeader, sizeof szHeader, "After %d Event%s", nParts, nParts >= 2 ? "s" : "");
            sHeader = szHeader;
        }
        WriteHead(pPage, pMeet, view, true, 1, sHeader, &lock);
        int nPlace = 0;
        for (size_t i = 0; i < aStandings.size(); ++i) {
            // Equal totals share a place and the next lower one skips ahead: 5000, 4800, 4800 and
            // 4500 points get places 1, 2, 2 and 4. Only neighbours are compared, so this relies
            // on the list being ordered by points.
            if (i == 0 || aStandings[i].m_fPoints != aStandings[i - 1].m_fPoints) nPlace = static_cast<int>(i) + 1;
            if (i > 0) pPage->Printf(",");
            WriteStandingRow(pPage, pMeet, aStandings[i], nPlace, &lock);
        }
        pPage->Printf("]}");
        return nullptr;
    }

    // The completion is re-checked first, so that a round whose last mark
    // just came in is placed and scored in this same answer.
    const bool bDone = pMeet->UpdateCombinedRoundDone(nEventId, view.nRound, &lock) != 0;
    CDataArray<CResult*> aRows = ScoreRound(pMeet, nEventId, view.nRound, &lock);
    // The number for the next heat serves as the count of heats.
    const int nHeatCount = pMeet->GetNextHeatNumber(nEventId, view.nRound, &lock);
    const CRound& round = *view.pRound;
    // The length is bounded by the array's size, so a note that fills it without a closing zero is
    // not read past its end.
    const std::string sNote(round.m_szAdvanceNote,
                            strnlen(round.m_szAdvanceNote, sizeof round.m_szAdvanceNote));
    WriteHead(pPage, pMeet, view, bDone, nHeatCount, sNote, &lock);
    bool bFirst = true;
    // A row is kept if it has a shown attempt, a result, a disqualification or a finish in a race;
    // the others have nothing to show and are passed over.
    for (int i = 0; i < aRows.GetSize(); ++i) {
        const CResult& row = **aRows.GetAt(i);
        // A race's finisher is placed by the finish line, timed or not.
        if (!HasAttempt(view, row) && RowResult(*view.pEvent, *view.pRound, row).m_nValue == 0 &&
            !row.m_nDisqualified && !IsRaceFinisher(*view.pEvent, row))
            continue;
        // The comma follows the rows written and not the index: if row 0 was passed over, a test
        // on i would put a comma at the head of the array.
        if (!bFirst) pPage->Printf(",");
        bFirst = false;
        WriteResultRow(pPage, pMeet, view, row, &lock);
    }
    pPage->Printf("]}");
    return nullptr;
}

}  // namespace

const char* OnGetGetEvent(CWebBuffer* pPage, CWebParams* pArgs, CDatabase* pMeet) {
    CLock lock(nullptr, -1, ELockMode::kShared);
    // The answer shows the time of day to the minute: it is part of the key.
    char szNow[kDateTextSize];
    // The text must be ready before the key is built. The same buffer feeds the key and
    // "sTimeStamp", so a kept answer shows the very minute it is filed under.
    CDateTime::Now().Format(kDateClock | kDateShort, szNow);
    return GetPageCache().Answer(lock, PageCacheKey("/GetEvent.json", pArgs, pMeet, szNow), pPage,
                                 [&] { return WriteEventData(pPage, pArgs, pMeet, szNow, &lock); },
                                 EPageWriting::kOnlyReads);
}
