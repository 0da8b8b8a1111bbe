// The results-reporting CSV.  Nothing is quoted, so a comma inside a stored
// text becomes a blank, '"' becomes "'", and line breaks are left out: every
// line keeps its 50 fields for any reader.
#include "reports/tfrrs_export.h"

#include <strings.h>

#include <cstdio>
#include <string>
#include <vector>

#include "core/database.h"
#include "core/textutil.h"
#include "reports/export_fields.h"
#include "rules/combinedstandings.h"
#include "rules/roundscoring.h"
#include "web/pagecache.h"
#include "web/webbuffer.h"

namespace {

// Turns the meet's scored rounds and combined standings into comma-separated lines, written
// straight to the page buffer. WriteTFRRSExport scores each round and hands its rows to
// WriteResultLine, then adds the lines of WriteStandingLines once the events are through. Both
// line writers depend on the order of their Printf arguments: a value added or dropped shifts the
// columns behind it. Stored texts pass through C before printing, so their commas cannot open a
// new field. OnGetTFRRS runs the export behind the page cache under a shared lock.
constexpr int kLegs = 6;  // leg columns of a line

std::string C(const char* szText) { return CsvFieldText(szText); }
std::string C(const std::string& sText) { return CsvFieldText(sText.c_str()); }

// Any code but 1 and 2 gives "c". WriteResultLine relies on this when it passes 0 for a relay of
// mixed legs.
const char* GenderLetter(int nGender) { return nGender == 1 ? "f" : nGender == 2 ? "m" : "c"; }

std::string IdText(int nId) { return std::to_string(nId); }

// Special Field 2, else (result lines) the athlete's reporting-id text, else
// the athlete id.
std::string ReportingId(const CAthlete& athlete, bool bUseReportingField, CLock* pLock) {
    std::string sId = athlete.m_aNoteSpecial[1].GetText(pLock);
    // Relay legs and standing lines pass false, so an empty note takes them straight to the
    // athlete id.
    if (sId.empty() && bUseReportingField) sId = athlete.m_szText424;
    return sId.empty() ? IdText(athlete.m_nId) : sId;
}

std::string EventCode(const CEvent& event) {
    // A non-empty m_szTfrrsCode goes out as stored. Otherwise the event code is lower-cased into a
    // buffer of its own size, and the returned string owns its text once that buffer is gone.
    if (event.m_szTfrrsCode[0]) return event.m_szTfrrsCode;
    char szCode[sizeof event.m_szCode];
    return CopyLowerCase(event.m_szCode, szCode);
}

// The team fields of a line and whether the unattached rule holds.
struct STeamFields {
    std::string sName;
    std::string sAbbrev;
    bool bUnattached = false;
};

// A missing team and an unattached one both leave name and abbreviation blank, but only the
// unattached one sets the flag. An athlete whose team is not found thus keeps the reporting id.
STeamFields TeamFields(CDatabase* pDb, int nTeamId, CLock* pLock) {
    STeamFields fields;
    const CTeam* pTeam = pDb->GetTeam(nTeamId, pLock);
    fields.bUnattached = IsUnattachedTeam(pTeam);
    if (pTeam && !fields.bUnattached) {
        fields.sName = pTeam->m_szName;
        fields.sAbbrev = pTeam->m_szAbbrev;
    }
    return fields;
}

std::string WindText(const CEvent& event, const CRound& round, int nType, const CResult& row) {
    if (!(nType & (ET_RUNNING | ET_RELAY | ET_HORIZONTAL | ET_VERTICAL))) return "";
    const std::string sWind = MarkText(RowWind(event, round, row), 0);
    // The no-wind text becomes an empty field here, whatever its case.
    return strcasecmp(sWind.c_str(), "nwi") == 0 ? "" : sWind;
}

void WriteResultLine(CDatabase* pDb, CEvent* pEvent, CRound* pRound, int r, const CResult& row, CWebBuffer* pPage,
                     CLock* pLock) {
    // The athlete takes precedence: the relay team is looked up only when no athlete was found. A
    // row with neither writes no line at all.
    const CAthlete* pAthlete = row.m_nAthleteId ? pDb->GetAthlete(row.m_nAthleteId, pLock) : nullptr;
    const CRelayTeam* pRelay =
        !pAthlete && row.m_nRelayTeamId ? pDb->GetRelayTeam(row.m_nRelayTeamId, pLock) : nullptr;
    if (!pAthlete && !pRelay) return;
    const bool bCombined = pEvent->IsType(ET_COMBINED);
    const int nType = RoundTypeBits(*pEvent, *pRound);

    std::string sId, sReportingId, sFirst, sLast, sGrade, sLetter;
    const char* szGender = GenderLetter(pEvent->m_nGender);
    std::string asLegs[kLegs][4];
    STeamFields team;
    if (pAthlete) {
        team = TeamFields(pDb, pAthlete->m_nTeamId, pLock);
        sId = IdText(pAthlete->m_nId);
        // Unattached athletes go out with the plain athlete id in both id fields, even when a
        // reporting id is stored.
        sReportingId = team.bUnattached ? sId : ReportingId(*pAthlete, true, pLock);
        sFirst = pAthlete->m_szFirstName;
        sLast = pAthlete->m_szLastName;
        sGrade = pAthlete->m_szYear;
        szGender = GenderLetter(pAthlete->m_nGender);
    } else {
        team = TeamFields(pDb, pRelay->m_nTeamId, pLock);
        const char szLetter[2] = {pRelay->m_cLetter, 0};
        sLetter = szLetter;
        // -1 means no leg found yet and 0 means mixed. Legs of gender 1, 1, 2, 1 take the value
        // through 1, 1, 0, 0: once mixed, a later leg cannot undo it.
        int nCommonGender = -1;
        const int nLegs = std::min(static_cast<int>(pEvent->m_nRelayLegs), kLegs);
        for (int i = 0; i < nLegs; ++i) {
            const int nLegId = pRelay->m_anMembers[i];
            const CAthlete* pLeg = nLegId ? pDb->GetAthlete(nLegId, pLock) : nullptr;
            // An empty or unknown leg keeps its four columns blank, so the legs after it stay in
            // their own positions.
            if (!pLeg) continue;
            nCommonGender = nCommonGender == -1 || nCommonGender == pLeg->m_nGender ? pLeg->m_nGender : 0;
            asLegs[i][0] = C(pLeg->m_szFirstName);
            asLegs[i][1] = C(pLeg->m_szLastName);
            asLegs[i][2] = IdText(pLeg->m_nId);
            asLegs[i][3] = C(ReportingId(*pLeg, false, pLock));
        }
        // With no leg found, the event's gender set above stands.
        if (nCommonGender != -1) szGender = GenderLetter(nCommonGender);
    }
    const float fPoints = row.m_fPoints;
    // The mark in its event's unit, as every other writer shows it; field 17
    // says which unit that is.
    CMark mark = RowResult(*pEvent, *pRound, row);
    // A unit of 0 means no conversion, and the mark goes out as it was read.
    if (const int nUnit = EventMarkUnit(*pEvent, mark)) mark = mark.ConvertTo(nUnit);
    // These are fields 1 to 26. Points go to field 20 for ordinary events and, cut to a whole
    // number, to field 24 for combined events; the other of the two is zero. Heats are stored from
    // 0 and printed from 1.
    pPage->Printf("%s,%s,%s,%s,%s,%s,%s,%s,%s,%s,%s,%d,%d,%d,%s,%s,%s,%d,%d,%f,%d,%d,%s,%d,%s,%s",
                  sId.c_str(), C(sReportingId).c_str(), C(team.sName).c_str(), C(team.sAbbrev).c_str(),
                  C(sFirst).c_str(), C(sLast).c_str(), szGender, C(sGrade).c_str(), "",
                  C(EventCode(*pEvent)).c_str(), C(pEvent->m_szName).c_str(), pEvent->m_nDivisionId, 0, 0,
                  bCombined ? C(pRound->m_szPartCode).c_str() : "",
                  C(TfrrsMarkText(mark, row.m_nDisqualified != 0)).c_str(),
                  mark.m_nType == kMarkMetric ? "1" : "", 1, row.m_nPlace,
                  !bCombined && fPoints > 0 ? static_cast<double>(fPoints) : 0.0, row.m_nHeat + 1,
                  row.m_nHeatPlace, TfrrsRoundLetter(pEvent->m_nRounds, r, pEvent->m_nType),
                  bCombined ? static_cast<int>(fPoints) : 0,
                  C(WindText(*pEvent, *pRound, nType, row)).c_str(), C(sLetter).c_str());
    // Six legs of four columns add 24 fields to the 26 above, which makes 50. The leg texts were
    // cleaned when they were stored in the array.
    for (int i = 0; i < kLegs; ++i)
        pPage->Printf(",%s,%s,%s,%s", asLegs[i][0].c_str(), asLegs[i][1].c_str(), asLegs[i][2].c_str(),
                      asLegs[i][3].c_str());
    pPage->Printf("\r\n");
}

void WriteStandingLines(CDatabase* pDb, CEvent* pEvent, CWebBuffer* pPage, CLock* pLock) {
    const std::vector<SCombinedStanding> aStandings = GetCombinedStandings(pDb, pEvent->m_nId, pLock, -1);
    // Totals and places are read below by the index of the standing, so the three lists must keep
    // the same order.
    const std::vector<int> anTotals = StandingTotals(aStandings);
    const std::vector<int> anPlaces = StandingPlaces(anTotals);
    for (size_t i = 0; i < aStandings.size(); ++i) {
        const CAthlete& athlete = *aStandings[i].m_pAthlete;
        const STeamFields team = TeamFields(pDb, athlete.m_nTeamId, pLock);
        const std::string sId = IdText(athlete.m_nId);
        // The columns match those of a result line up to field 23, but field 16 holds the total
        // instead of a mark and field 20 the preset points.
        pPage->Printf("%s,%s,%s,%s,%s,%s,%s,%s,%s,%s,%s,%d,%d,%d,%s,%d,%s,%d,%d,%d,%s,%s,%s", sId.c_str(),
                      C(team.bUnattached ? sId : ReportingId(athlete, false, pLock)).c_str(), C(team.sName).c_str(),
                      C(team.sAbbrev).c_str(), C(athlete.m_szFirstName).c_str(), C(athlete.m_szLastName).c_str(),
                      GenderLetter(athlete.m_nGender), C(athlete.m_szYear).c_str(), "",
                      C(EventCode(*pEvent)).c_str(), C(pEvent->m_szName).c_str(), pEvent->m_nDivisionId, 0, 0, "",
                      anTotals[i], "", 1, anPlaces[i],
                      GetPresetPoints(athlete.m_nId), "", "", "F");
        // Each comma opens one empty field: 23 printed above and 27 here make 50.
        for (int nField = 24; nField <= 50; ++nField) pPage->Printf(",");
        pPage->Printf("\r\n");
    }
}

}  // namespace

std::string TfrrsMarkText(const CMark& mark, bool bDisqualified) {
    if (bDisqualified) return "DQ";
    const int v = mark.m_nValue;
    // Negative values are status codes, not measurements, and must leave before the arithmetic
    // below.
    if (v < 0) return MarkText(mark, 0);
    char szText[32] = "";
    if (mark.m_nType == kMarkTime && mark.m_nDigits == 1) {
        // A hand time goes out in tenths, rounded up, as it is published.
        const long long t = (static_cast<long long>(v) + 999) / 1000;
        snprintf(szText, sizeof szText, "%lld.%lld", t / 10, t % 10);
    } else if (mark.m_nType == kMarkTime) {
        // Times count ten-thousandths of a second. 112301 gives 112400 / 100 = 1124, printed
        // "11.24", while an exact 112300 stays "11.23". The wider type keeps the addition from
        // overflowing.
        const long long t = (static_cast<long long>(v) + 99) / 100;
        snprintf(szText, sizeof szText, "%lld.%2.2lld", t / 100, t % 100);
    } else if (mark.m_nType == kMarkEnglish) {
        // The value counts quarter inches: 1001 gives 250 and a remainder of 1, printed "250.25".
        snprintf(szText, sizeof szText, "%d.%d", v / 4, v % 4 * 25);
    } else if (mark.m_nType == kMarkMetric) {
        // The value counts centimetres, and the padding keeps 705 as "7.05" rather than "7.5".
        snprintf(szText, sizeof szText, "%d.%2.2d", v / 100, v % 100);
    }
    return szText;
}

const char* TfrrsRoundLetter(int nRounds, int nRound, int nType) {
    // Rounds left, this one included. Four rounds of a race give k = 4, 3, 2, 1 and the letters P,
    // Q, S, F; three rounds give P, S, F.
    const long long k = static_cast<long long>(nRounds) - nRound;
    if (nRound < 0 || k < 1) return "";
    // The sections of a sectioned race, every part of a combined event and
    // a race run once are finals.
    if (k == 1 || (nType & (ET_COMBINED | ET_SECTIONED | ET_CROSS_COUNTRY | ET_ROAD))) return "F";
    // A field event's rounds before its finals (trials, qualifying) and a
    // race's heats are preliminaries, whatever follows them; so is a race's
    // round before its quarter-finals.
    if ((nType & (ET_HORIZONTAL | ET_VERTICAL)) || nRound == 0 || k > 3) return "P";
    return k == 2 ? "S" : "Q";
}

bool IsUnattachedTeam(const CTeam* pTeam) {
    return pTeam && (strcasecmp(pTeam->m_szName, "UNATTACHED") == 0 || strncasecmp(pTeam->m_szAbbrev, "UNAT", 4) == 0);
}

void WriteTFRRSExport(CDatabase* pDb, CWebBuffer* pPage, CLock* pLock) {
    CLock lock(pLock, -1);
    for (int e = 0; e < pDb->m_aEvents.GetSize(); ++e) {
        CEvent* pEvent = pDb->m_aEvents.GetAt(e);
        // The id is copied because it is needed to find the event again after scoring.
        const int nEventId = pEvent->m_nId;
        for (int r = 0; r < pEvent->m_nRounds; ++r) {
            const CDataArray<CResult*> aRows = ScoreRound(pDb, nEventId, r, &lock);
            // Scoring may reach other records: find the event and round again.
            pEvent = pDb->GetEvent(nEventId, &lock);
            CRound* pRound = pEvent ? pEvent->GetRound(r, &lock) : nullptr;
            // Leaving here also keeps the loop condition from reading the round count through a
            // null event.
            if (!pRound) break;
            for (int i = 0; i < aRows.GetSize(); ++i)
                WriteResultLine(pDb, pEvent, pRound, r, **aRows.GetAt(i), pPage, &lock);
        }
    }
    // Both calls below share this cursor, so it has to live outside the loop.
    int nCursor = -1;
    for (CEvent* pEvent = pDb->GetFirstEvent(ET_COMBINED, &nCursor, &lock); pEvent;
         pEvent = pDb->GetNextEvent(ET_COMBINED, &nCursor, &lock))
        WriteStandingLines(pDb, pEvent, pPage, &lock);
}

const char* OnGetTFRRS(CWebBuffer* pPage, CWebParams* pArgs, CDatabase* pDb) {
    CLock lock(nullptr, -1, ELockMode::kShared);
    // The callback writes into the same page buffer and uses this lock by reference. The cast
    // gives it the return type const char* instead of that of a bare nullptr.
    return GetPageCache().Answer(lock, PageCacheKey("/TFRRS.csv", pArgs, pDb), pPage, [&] {
        WriteTFRRSExport(pDb, pPage, &lock);
        return static_cast<const char*>(nullptr);
    }, EPageWriting::kOnlyReads);
}
