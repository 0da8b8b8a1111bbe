// The XML results.  Lines end with LF and are indented with TABs; element
// texts go through XmlTextEscape, so an "&" or "<" in a name or a control
// byte never makes the document unreadable.  The declaration names
// ISO-8859-1 and texts stay the stored Latin-1 bytes.
#include "reports/xml_results.h"

#include <string>

#include "core/database.h"
#include "core/exportid.h"
#include "reports/export_fields.h"
#include "rules/roundscoring.h"
#include "web/escape.h"
#include "web/pagecache.h"
#include "web/webbuffer.h"
#include "web/webparams.h"

namespace {

// Writes the meet as one XML document, either for a single requested round or for all rounds of
// the listed event types. WriteXmlResults checks the request, writes the meet header and walks the
// rounds; WriteEvent scores a round and writes its display hints, then calls WriteResult per
// athlete row, which calls WriteSeries for the attempts. Output goes to the page in document
// order, so the calls must keep the nesting of the elements. OnGetXmlResults wraps the work in the
// page cache under a shared lock.
constexpr const char kRoundNotFound[] = "Error: Round Not Found.";
constexpr int kFieldMask = ET_HORIZONTAL | ET_VERTICAL;
constexpr int kRaceMask = ET_RUNNING | ET_RELAY;

// A null text becomes an empty element text instead of reaching the string constructor, which must
// not be given null.
std::string X(const char* szText) { return XmlTextEscape(szText ? szText : ""); }
std::string X(const std::string& sText) { return XmlTextEscape(sText); }
const char* Bool(bool b) { return b ? "true" : "false"; }

// Opens the meet element and leaves it open; WriteXmlResults closes it after the last event.
void WriteMeetHeader(CDatabase* pDb, CWebBuffer* pPage) {
    const CMeet& meet = *pDb;
    pPage->Printf("<?xml version='1.0' encoding='ISO-8859-1'?>\n<meet>\n");
    pPage->Printf("\t<title>%s</title>\n", X(meet.m_szName).c_str());
    pPage->Printf("\t<location>%s</location>\n", X(meet.m_szTitle2).c_str());
    pPage->Printf("\t<city_state>%s, %s</city_state>\n", X(meet.m_szCity).c_str(), X(meet.m_szState).c_str());
    std::string sDate;
    // Without a valid first day the date stays empty, even if a last day is set. With both, the
    // text is "first - last", also when they are the same day.
    if (meet.m_dtFirstDay.IsValid(kDateLong)) {
        char szDate[kDateTextSize];
        // The string takes its own copy here, so the buffer can be used again for the last day.
        sDate = meet.m_dtFirstDay.Format(kDateLong, szDate);
        if (meet.m_dtLastDay.IsValid(kDateLong)) sDate += std::string(" - ") + meet.m_dtLastDay.Format(kDateLong, szDate);
    }
    pPage->Printf("\t<date>%s</date>\n", X(sDate).c_str());
    pPage->Printf("\t<meet_id>%s</meet_id>\n", X(meet.m_szMeetNumber).c_str());
}

void WriteSeries(CWebBuffer* pPage, const CEvent& event, const CRound& round, const CResult& row, int nSeries,
                 bool bVertical) {
    // CountedAttempts sets how many attempts are written, so a row may have fewer series elements
    // than the count in the event header.
    for (int i = 0; i < CountedAttempts(row, nSeries); ++i) {
        const CMark attempt = RowAttempt(event, round, row, i);
        pPage->Printf("\t\t\t<field_series>\n");
        if (bVertical) {
            // In a vertical event the attempt holds what happened at a bar, not a distance. The
            // two marks therefore show the height of bar i, and an attempt of value 0 leaves them
            // out; its outcome follows in mark_height.
            if (attempt.m_nValue != 0) {
                const CMark height = BarHeightAt(round, i);
                pPage->Printf("\t\t\t<mark_english>%s</mark_english>\n\t\t\t<mark_metric>%s</mark_metric>\n",
                              X(MarkText(height, kMarkEnglish)).c_str(), X(MarkText(height, kMarkMetric)).c_str());
            }
        } else {
            pPage->Printf("\t\t\t\t<mark_english>%s</mark_english>\n\t\t\t\t<mark_metric>%s</mark_metric>\n",
                          X(MarkText(attempt, kMarkEnglish)).c_str(), X(MarkText(attempt, kMarkMetric)).c_str());
        }
        pPage->Printf("\t\t\t\t<mark_height>%s</mark_height>\n\t\t\t\t<mark_wind>%s</mark_wind>\n",
                      X(MarkText(attempt, kMarkHeight)).c_str(),
                      X(MarkText(AttemptWind(event, round, row, i), kMarkWind)).c_str());
        pPage->Printf("\t\t\t</field_series>\n");
    }
}

void WriteResult(CDatabase* pDb, CWebBuffer* pPage, const CEvent& event, const CRound& round,
                 const CAthlete& athlete, const CResult& row, int nSeries, bool bVertical, CLock* pLock) {
    const bool bDq = row.m_nDisqualified != 0;
    const CMark mark = RowResult(event, round, row);
    pPage->Printf("\t\t<result>\n");
    pPage->Printf("\t\t\t<f_name>%s</f_name>\n\t\t\t<l_name>%s</l_name>\n", X(athlete.m_szFirstName).c_str(),
                  X(athlete.m_szLastName).c_str());
    // Heats are stored from 0 and shown from 1.
    pPage->Printf("\t\t\t<athlete_id>%d</athlete_id>\n\t\t\t<heat>%d</heat>\n", ExportId(&athlete), row.m_nHeat + 1);
    // A placed row prints its places with a period, such as "3.". A row without a place shows "DQ"
    // or its mark text in both place elements, so a display has something to put there.
    if (row.m_nPlace > 0) {
        pPage->Printf("\t\t\t<overall_place>%d.</overall_place>\n\t\t\t<heat_place>%d.</heat_place>\n", row.m_nPlace,
                      row.m_nHeatPlace);
    } else {
        const std::string sPlace = bDq ? "DQ" : X(EventMarkText(event, mark));
        pPage->Printf("\t\t\t<overall_place>%s</overall_place>\n\t\t\t<heat_place>%s</heat_place>\n",
                      sPlace.c_str(), sPlace.c_str());
    }
    pPage->Printf("\n");
    const CTeam* pTeam = pDb->GetTeam(athlete.m_nTeamId, pLock);
    pPage->Printf("\t\t\t<year_in_school>%s</year_in_school>\n\t\t\t<age_division></age_division>\n",
                  X(athlete.m_szYear).c_str());
    // An athlete whose team is not found is shown as unattached, with "UNAT" for the abbreviation.
    pPage->Printf("\t\t\t<team>%s</team>\n\t\t\t<team_short>%s</team_short>\n\t\t\t<team_abb>%s</team_abb>\n"
                  "\t\t\t<team_id>%d</team_id>\n",
                  X(pTeam ? pTeam->m_szName : "Unattached").c_str(),
                  X(pTeam ? pTeam->m_szShortName : "Unattached").c_str(),
                  X(pTeam ? pTeam->m_szAbbrev : "UNAT").c_str(), ExportId(pTeam));
    // A disqualification replaces the mark in all three units. The escaped temporaries live until
    // the Printf call ends, so passing their character pointers is valid.
    pPage->Printf("\t\t\t<mark_english>%s</mark_english>\n\t\t\t<mark_metric>%s</mark_metric>\n"
                  "\t\t\t<mark_time>%s</mark_time>\n",
                  bDq ? "DQ" : X(MarkText(mark, kMarkEnglish)).c_str(),
                  bDq ? "DQ" : X(MarkText(mark, kMarkMetric)).c_str(),
                  bDq ? "DQ" : X(MarkText(mark, kMarkTime)).c_str());
    const char* szFlag = row.GetQualifierText();
    pPage->Printf(
        "\t\t\t<mark_wind>%s</mark_wind>\n\t\t\t<mark_flag>%s</mark_flag>\n\t\t\t<score>%f</score>\n",
        X(MarkText(RowWind(event, round, row), kMarkWind)).c_str(), szFlag,
        static_cast<double>(row.m_fPoints));
    // This is only a hint for the display: the series elements are written below even when it is
    // false.
    pPage->Printf("\t\t\t<display_field_series>%s</display_field_series>\n",
                  Bool(HasValidAttempt(event, round, row, nSeries)));
    WriteSeries(pPage, event, round, row, nSeries, bVertical);
    pPage->Printf("\t\t</result>\n");
}

// The flag bField comes from the pass that found the round, not from the event's type bits. It
// selects "Flight" as heat title and switches the display hints between distances and times.
void WriteEvent(CDatabase* pDb, CWebBuffer* pPage, int nEventId, int nRound, bool bField, CLock* pLock) {
    CEvent* pEvent = pDb->GetEvent(nEventId, pLock);
    CRound* pRound = pEvent ? pEvent->GetRound(nRound, pLock) : nullptr;
    if (!pRound) return;
    const CDivision* pDivision = pDb->GetDivision(pEvent->m_nDivisionId, pLock);
    // Scored first: the header carries the advancement note this scoring
    // writes.
    const CDataArray<CResult*> aRows = ScoreRound(pDb, nEventId, nRound, pLock);
    // The same count goes into the header, the test for empty rows and the series of each athlete,
    // so these agree on how many attempts matter.
    const int nSeries = pRound->GetSeriesCount(pEvent->m_nType);
    char szTitle[CDatabase::kEventNameSize];
    pDb->GetEventName(nEventId, nRound, szTitle, pLock);
    const bool bDone = pDb->UpdateCombinedRoundDone(nEventId, nRound, pLock) != 0;
    const int nHeats = pDb->GetNextHeatNumber(nEventId, nRound, pLock);
    const bool bWind = RoundHasWind(*pEvent, *pRound);
    const char* szGender = pEvent->m_nGender == 1 ? "Female" : pEvent->m_nGender == 2 ? "Male" : "Coed";
    pPage->Printf("\t<event>\n");
    pPage->Printf("\t\t<title>%s</title>\n\t\t<event_id>%d</event_id>\n\t\t<round_id>%d</round_id>\n",
                  X(szTitle).c_str(), ExportId(pEvent), nRound);
    pPage->Printf("\t\t<event_code>%s</event_code>\n\t\t<cache>%s</cache>\n", X(pEvent->m_szCode).c_str(),
                  Bool(bDone));
    pPage->Printf("\t\t<event_division>%s</event_division>\n\t\t<event_gender>%s</event_gender>\n",
                  pDivision ? X(pDivision->m_noteName.GetText(pLock)).c_str() : "(none)", szGender);
    // A heat is called a flight in field events, a section when the event has a single round, and
    // a heat otherwise. The heat column is shown only for a count above 1.
    pPage->Printf("\t\t<heat_title>%s</heat_title>\n\t\t<display_heat>%s</display_heat>\n",
                  bField ? "Flight" : pEvent->m_nRounds == 1 ? "Section" : "Heat", Bool(nHeats > 1));
    // Field rounds ask for English and metric marks, but the metric column of the series is always
    // switched off.
    pPage->Printf("\t\t<display_english>%s</display_english>\n\t\t<display_metric>%s</display_metric>\n"
                  "\t\t<display_field_english>%s</display_field_english>\n"
                  "\t\t<display_field_metric>false</display_field_metric>\n",
                  Bool(bField), Bool(bField), Bool(bField));
    // The time column is the exact opposite of the distance columns above, so a display gets one
    // kind or the other.
    pPage->Printf("\t\t<display_time>%s</display_time>\n\t\t<display_height>%s</display_height>\n"
                  "\t\t<display_wind>%s</display_wind>\n\t\t<display_score>%s</display_score>\n",
                  Bool(!bField), Bool(pEvent->IsType(ET_VERTICAL)), Bool(bWind),
                  Bool(pEvent->IsScoringRound(nRound, *pDb) != 0));
    pPage->Printf("\t\t<field_series_count>%d</field_series_count>\n\t\t<heat_count>%d</heat_count>\n"
                  "\t\t<results_header>%s</results_header>\n",
                  nSeries, nHeats, X(pRound->m_szAdvanceNote).c_str());

    const bool bVertical = pEvent->IsType(ET_VERTICAL);
    for (int i = 0; i < aRows.GetSize(); ++i) {
        const CResult& row = **aRows.GetAt(i);
        const CAthlete* pAthlete = row.m_nAthleteId ? pDb->GetAthlete(row.m_nAthleteId, pLock) : nullptr;
        // Rows without a known athlete are left out, which includes rows that name only a relay
        // team. The event element is still written when no row remains.
        if (!pAthlete || IsEmptyRow(*pEvent, *pRound, row, nSeries)) continue;
        WriteResult(pDb, pPage, *pEvent, *pRound, *pAthlete, row, nSeries, bVertical, pLock);
    }
    pPage->Printf("\t</event>\n");
}

const char* WriteXmlResults(CDatabase* pDb, CWebBuffer* pPage, CWebParams* pArgs, CLock* pLock) {
    // Without an eventid the value 0 selects all rounds, and roundid is then ignored.
    const int nEventId = GetIntArg(pArgs, "eventid", 0);
    const int nRound = GetIntArg(pArgs, "roundid", -1);
    bool bSingle = false;
    // The round is checked before anything is written, so the error text stands alone on the page.
    // An event id that finds no event skips this check; the filter in the loop still applies, so
    // the result is a meet without matching events.
    if (CEvent* pEvent = nEventId ? pDb->GetEvent(nEventId, pLock) : nullptr) {
        if (!pEvent->GetRound(nRound, pLock)) {
            pPage->Printf("%s", kRoundNotFound);
            return nullptr;
        }
        bSingle = true;
    }
    WriteMeetHeader(pDb, pPage);
    bool bDone = false;
    // Running and relay rounds, field rounds, then the cross-country races
    // and road races (a race that is also a track or field event stands
    // with those).
    for (const int nMask : {kRaceMask, kFieldMask, kFinishLineRace}) {
        // Each pass fetches its own list, which gives the order of the document: races first, then
        // field events, then the remaining finish-line races.
        const CDataArray<SEventRound> aPairs = pDb->GetEventRoundList(nMask, pLock);
        for (int i = 0; i < aPairs.GetSize() && !bDone; ++i) {
            const SEventRound pair = *aPairs.GetAt(i);
            // For a request with an event id, both event and round must match.
            if (nEventId != 0 && (pair.m_nEventId != nEventId || pair.m_nRound != nRound)) continue;
            const CEvent* pEvent = pDb->GetEvent(pair.m_nEventId, pLock);
            // The last pass skips events that a pass before it already covers, so they are not
            // written twice.
            if (nMask == kFinishLineRace && pEvent && pEvent->IsType(kRaceMask | kFieldMask)) continue;
            WriteEvent(pDb, pPage, pair.m_nEventId, pair.m_nRound, nMask == kFieldMask, pLock);
            // A single request stops at its first match. The flag outlives the mask loop, so later
            // passes cannot write the same round again.
            bDone = bSingle;
        }
    }
    pPage->Printf("</meet>\n");
    // The error path above returns null instead, with its plain text on the page.
    return "GZip";
}

}  // namespace

const char* OnGetXmlResults(CWebBuffer* pPage, CWebParams* pArgs, CDatabase* pDb) {
    CLock lock(nullptr, -1, ELockMode::kShared);
    // The key is built from the path, the arguments and the database, so requests for different
    // rounds need their arguments passed here. The callback's return value is the "GZip" or null
    // of WriteXmlResults.
    return GetPageCache().Answer(lock, PageCacheKey("/xmlResults.xml", pArgs, pDb), pPage,
                                 [&] { return WriteXmlResults(pDb, pPage, pArgs, &lock); },
                                 EPageWriting::kOnlyReads);
}
