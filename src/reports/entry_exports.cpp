// The entry and heat exports.  Other programs read them field by field, so
// a separator inside a stored text becomes a blank (Export.csv and
// ExportStuff also turn '"' into "'"), and line breaks are left out.
#include "reports/entry_exports.h"

#include <string>

#include "core/comparators.h"
#include "core/database.h"
#include "core/roundentryindex.h"
#include "reports/export_fields.h"
#include "web/pagecache.h"
#include "web/webbuffer.h"

namespace {

// Writes five text exports of a meet's entries, heats and relay teams, each in its own line
// layout. A handler passes its writer to AnswerExport, which answers through the page cache and
// runs the writer under a shared lock. Three of the writers walk the rounds with
// ForEachExportRound and print a titled block per event or round; the other two walk the athletes
// or relay teams of the database directly. WriteExportLine makes the common line of the CSV export
// for athletes and relay legs. Stored texts pass through C or Tab before printing, so they cannot
// add a field.
std::string C(const char* szText) { return CsvFieldText(szText); }
std::string C(const std::string& sText) { return CsvFieldText(sText.c_str()); }
std::string Tab(const char* szText) { return TabFieldText(szText); }

// Bit 0 of the status marks a seeded round; a missing round counts as unseeded, so callers that
// treat the two differently must test the pointer first.
bool IsSeeded(const CRound* pRound) { return pRound && (pRound->m_nStatus & 1) != 0; }

// The team of a competitor; the unattached team when it is not found.
const CTeam* TeamOrUnattached(CDatabase* pDb, int nTeamId, CLock* pLock) {
    const CTeam* pTeam = pDb->GetTeam(nTeamId, pLock);
    return pTeam ? pTeam : pDb->GetTeam(0, pLock);
}

// A seed mark in the tab-separated exports: a metric mark in English, any
// other in its own unit.
std::string TabSeedText(const CMark& mark) {
    return Tab(MarkText(mark, mark.m_nType == kMarkMetric ? kMarkEnglish : 0).c_str());
}

std::string EventTitle(CDatabase* pDb, int nEventId, int nRound, CLock* pLock) {
    char szTitle[CDatabase::kEventNameSize];
    pDb->GetEventName(nEventId, nRound, szTitle, pLock);
    return szTitle;
}

// The rows of a round in heat and lane order.
CDataArray<CResult*> RowsByHeatLane(CDatabase* pDb, int nEventId, int nRound, CLock* pLock) {
    CDataArray<CResult*> aRows = pDb->GetRoundResults(nEventId, nRound, -1, pLock);
    aRows.Sort(CompareResultByHeatLane, nullptr, pLock);
    return aRows;
}

// The pairs of the round list whose event exists and hosts no combined
// seeding, with the event.
template <class Visit>
void ForEachExportRound(CDatabase* pDb, CLock* pLock, Visit visit) {
    const CDataArray<SEventRound> aPairs = pDb->GetEventRoundList(0, pLock);
    for (int i = 0; i < aPairs.GetSize(); ++i) {
        const SEventRound& pair = *aPairs.GetAt(i);
        CEvent* pEvent = pDb->GetEvent(pair.m_nEventId, pLock);
        if (pEvent && !pEvent->m_bCombinedHost) visit(pEvent, pair.m_nRound);
    }
}

template <class Write>
const char* AnswerExport(const char* szPath, CWebParams* pArgs, CWebBuffer* pPage, CDatabase* pDb, Write write) {
    // The writers build their own locks on this shared one, so a writer handed in here may read
    // the database but must not change it.
    CLock lock(nullptr, -1, ELockMode::kShared);
    return GetPageCache().Answer(lock, PageCacheKey(szPath, pArgs, pDb), pPage, [&] {
        write(pDb, pPage, &lock);
        return static_cast<const char*>(nullptr);
    }, EPageWriting::kOnlyReads);
}

}  // namespace

// Fills one line from up to four sources: athlete, relay team, entry and row. Relay callers pass
// the member's id together with the team's, and member id 0 gives a line with the runner's name,
// bib and gender empty but the relay's team, letter and leg filled.
void WriteExportLine(CDatabase* pDb, int nAthleteId, int nRelayTeamId, const CResult* pRow, int nEventId, int nRound,
                     int nLeg, CWebBuffer* pPage, CLock* pLock) {
    const CAthlete* pAthlete = nAthleteId ? pDb->GetAthlete(nAthleteId, pLock) : nullptr;
    const CRelayTeam* pRelay = nRelayTeamId ? pDb->GetRelayTeam(nRelayTeamId, pLock) : nullptr;
    CEvent* pEvent = pDb->GetEvent(nEventId, pLock);
    if ((!pAthlete && !pRelay) || !pEvent || !pEvent->GetRound(nRound, pLock)) return;
    const CTeam* pTeam =
        TeamOrUnattached(pDb, pRelay ? pRelay->m_nTeamId : pAthlete->m_nTeamId, pLock);
    const bool bCombined = pEvent->IsType(ET_COMBINED);

    std::string sEnglish;
    std::string sMetric;
    if (const CEntry* pEntry = pDb->GetEntry(nAthleteId, nEventId, nRound, pLock)) {
        const CMark& seed = pEntry->m_markSeed;
        int nEnglish = kMarkEnglish;
        int nMetric = kMarkMetric;
        // A combined event's seed is converted only for the column of the other system and printed
        // in its own unit otherwise: a metric seed gives kMarkEnglish and 0, an English one 0 and
        // kMarkMetric, any other type 0 and 0, the same text twice.
        if (bCombined) {
            nEnglish = seed.m_nType == kMarkMetric ? kMarkEnglish : 0;
            nMetric = seed.m_nType == kMarkEnglish ? kMarkMetric : 0;
        } else if (pEvent->IsType(ET_RUNNING | ET_RELAY)) {
            nEnglish = nMetric = kMarkTime;
        }
        sEnglish = C(MarkText(seed, nEnglish));
        sMetric = C(MarkText(seed, nMetric));
    }
    const std::string sEvent = EventTitle(pDb, nEventId, bCombined || pRow ? nRound : -1, pLock);
    const char szLetter[2] = {pRelay ? pRelay->m_cLetter : '\0', 0};
    char szLeg[16] = "";
    if (pRelay) snprintf(szLeg, sizeof szLeg, "%d", nLeg);
    // Heat and lane share one %s in the line below. The lone comma keeps both columns in place
    // when there is no row; stored heat 0 and lane 3 print as 1,4.
    char szHeatLane[32] = ",";
    if (pRow) snprintf(szHeatLane, sizeof szHeatLane, "%d,%d", pRow->m_nHeat + 1, pRow->m_nLane + 1);
    std::string sSpecial2 = pAthlete ? pAthlete->m_aNoteSpecial[1].GetText(pLock) : "";
    // The temporaries made by C live until Printf returns, so their c_str pointers hold for the
    // call. szHeatLane must not go through C, which would turn its separating comma into a blank.
    pPage->Printf("%s,%s,%s,%s,%s,%s,%s,%s,%s,%s,%d,%d,%s,%s,%s,%s\r\n", C(pAthlete ? pAthlete->m_szBib : "").c_str(),
                  C(pAthlete ? pAthlete->m_szFirstName : "").c_str(), C(pAthlete ? pAthlete->m_szLastName : "").c_str(),
                  C(sSpecial2).c_str(), C(pAthlete ? pAthlete->m_szYear : "").c_str(),
                  C(pTeam ? pTeam->m_szName : "").c_str(), C(pTeam ? pTeam->m_szAbbrev : "").c_str(), C(sEvent).c_str(),
                  sEnglish.c_str(), sMetric.c_str(), ExportId(pAthlete), pAthlete ? pAthlete->m_nId : 0,
                  pAthlete ? (pAthlete->m_nGender == 1 ? "F" : "M") : "", C(szLetter).c_str(), szLeg, szHeatLane);
}

// Makes two passes, first the athletes with their own entries, then the relay teams with a line
// per leg. Both look up rows through the same index, by athlete id in the first pass and by relay
// team id in the second.
void WriteExportCsv(CDatabase* pDb, CWebBuffer* pPage, CLock* pLock) {
    CLock lock(pLock, -1);
    pPage->Printf("%s,%s,%s,%s,%s,%s,%s,%s,%s,%s,%s,%s,%s,%s,%s,%s,%s,\r\n", "Bib", "First", "Last", "TFRRS", "Year",
                  "Team", "Abbr", "Event", "English", "Metric", "Id", "Int Id", "Gender", "Relay Squad", "Relay Leg",
                  "Heat", "Lane");
    CRoundEntryIndexes rows(pDb);
    int nCursor = -1;
    for (CAthlete* pAthlete = pDb->GetFirstAthlete(&nCursor, &lock); pAthlete;
         pAthlete = pDb->GetNextAthlete(&nCursor, &lock)) {
        const int nAthleteId = pAthlete->m_nId;
        // The entry list is copied: the writers below must not see it move.
        std::vector<int> anEvents;
        for (int i = 0; i < pAthlete->m_aEntries.GetSize(); ++i) {
            const CEntry& entry = *pAthlete->m_aEntries.GetAt(i);
            if (!entry.m_nScratched) anEvents.push_back(entry.m_nEventId);
        }
        for (const int nEventId : anEvents) {
            CEvent* pEvent = pDb->GetEvent(nEventId, &lock);
            if (!pEvent) continue;
            // Three cases per round. A combined event gets a line for each round, with or without
            // a row. An unseeded first round gets one line with heat and lane empty. Any other
            // round needs a row: in a seeded event of two rounds, an athlete who is only in the
            // first gets one line.
            for (int r = 0; r < pEvent->m_nRounds; ++r) {
                if (pEvent->IsType(ET_COMBINED)) {
                    WriteExportLine(pDb, nAthleteId, 0, rows.Find(nEventId, r, nAthleteId, &lock), nEventId,
                                    r, -1, pPage, &lock);
                } else if (r == 0 && !IsSeeded(pEvent->GetRound(0, &lock))) {
                    WriteExportLine(pDb, nAthleteId, 0, nullptr, nEventId, 0, -1, pPage, &lock);
                } else if (const CResult* pRow = rows.Find(nEventId, r, nAthleteId, &lock)) {
                    WriteExportLine(pDb, nAthleteId, 0, pRow, nEventId, r, -1, pPage, &lock);
                }
            }
        }
    }
    nCursor = -1;
    for (CRelayTeam* pRelay = pDb->GetFirstRelayTeam(&nCursor, &lock); pRelay;
         pRelay = pDb->GetNextRelayTeam(&nCursor, &lock)) {
        CEvent* pEvent = pDb->GetEvent(pRelay->m_nEventId, &lock);
        if (!pEvent || pRelay->m_entry.m_nScratched) continue;
        // Capped so that the leg loops never read past kMaxMembers members, whatever leg count the
        // event stores.
        const int nLegs = std::min(static_cast<int>(pEvent->m_nRelayLegs), CRelayTeam::kMaxMembers);
        if (!IsSeeded(pEvent->GetRound(0, &lock))) {
            // Entered, not yet seeded: one line per leg for the first round.
            if (pRelay->m_nRound >= 0) continue;
            // A leg without a runner still gets a line, since the relay team alone satisfies
            // WriteExportLine; without a round 0 nothing is written.
            for (int i = 0; i < nLegs; ++i)
                WriteExportLine(pDb, pRelay->m_anMembers[i], pRelay->m_nId, nullptr, pEvent->m_nId, 0, i,
                                pPage, &lock);
            continue;
        }
        // Seeded: one line per leg for each round the team runs in (a team
        // of one round only, from an older meet, for that round).
        const int nFirst = pRelay->m_nRound >= 0 ? pRelay->m_nRound : 0;
        // nEnd is exclusive: a team bound to round 1 gives the range 1 to 2 and is looked up once,
        // a team with round -1 in an event of three rounds visits 0, 1 and 2.
        const int nEnd = pRelay->m_nRound >= 0 ? pRelay->m_nRound + 1 : pEvent->m_nRounds;
        for (int r = nFirst; r < nEnd; ++r) {
            const CResult* pRow = rows.Find(pEvent->m_nId, r, pRelay->m_nId, &lock);
            if (!pRow) continue;
            for (int i = 0; i < nLegs; ++i)
                WriteExportLine(pDb, pRelay->m_anMembers[i], pRelay->m_nId, pRow, pEvent->m_nId, r, i, pPage,
                                &lock);
        }
    }
}

void WriteHeatLaneExport(CDatabase* pDb, CWebBuffer* pPage, CLock* pLock) {
    CLock lock(pLock, -1);
    ForEachExportRound(pDb, &lock, [&](CEvent* pEvent, int nRound) {
        if (pEvent->IsType(ET_RELAY | ET_COMBINED) || !IsSeeded(pEvent->GetRound(nRound, &lock))) return;
        pPage->Printf("\r\n%s\r\n\r\n", Tab(EventTitle(pDb, pEvent->m_nId, nRound, &lock).c_str()).c_str());
        const CDataArray<CResult*> aRows = RowsByHeatLane(pDb, pEvent->m_nId, nRound, &lock);
        for (int i = 0; i < aRows.GetSize(); ++i) {
            const CResult& row = **aRows.GetAt(i);
            const CAthlete* pAthlete = pDb->GetAthlete(row.m_nAthleteId, &lock);
            if (!pAthlete) continue;
            const CTeam* pTeam = TeamOrUnattached(pDb, pAthlete->m_nTeamId, &lock);
            // Six tab-separated fields; first name, last name and year share the fourth, parted by
            // blanks, so the number of fields stays fixed even when the year is empty.
            pPage->Printf("%d\t%d\t%s\t%s %s %s\t%s\t%s\r\n", row.m_nHeat + 1, row.m_nLane + 1,
                          Tab(pAthlete->m_szBib).c_str(), Tab(pAthlete->m_szFirstName).c_str(),
                          Tab(pAthlete->m_szLastName).c_str(), Tab(pAthlete->m_szYear).c_str(),
                          Tab(pTeam ? pTeam->m_szAbbrev : "").c_str(), TabSeedText(row.m_markSeed).c_str());
        }
    });
}

void WriteEntryListExport(CDatabase* pDb, CWebBuffer* pPage, CLock* pLock) {
    CLock lock(pLock, -1);
    ForEachExportRound(pDb, &lock, [&](CEvent* pEvent, int nRound) {
        if (nRound >= 1 || pEvent->IsType(ET_RELAY | ET_COMBINED)) return;
        CRound* pRound = pEvent->GetRound(0, &lock);
        // IsSeeded is false for a missing round too, so the pointer is tested first; otherwise an
        // event without a first round would be listed.
        if (!pRound || IsSeeded(pRound)) return;
        pPage->Printf("\r\n%s\r\n\r\n", Tab(EventTitle(pDb, pEvent->m_nId, -1, &lock).c_str()).c_str());
        CDataArray<CEntry*> aEntries = pDb->GetEventEntries(pEvent->m_nId, 0, &lock, false);
        aEntries.Sort(CompareEntryForSeeding, pEvent, &lock);
        for (int i = 0; i < aEntries.GetSize(); ++i) {
            const CEntry& entry = **aEntries.GetAt(i);
            const CAthlete* pAthlete = pDb->GetAthlete(entry.m_nOwnerId, &lock);
            if (!pAthlete) continue;
            const CTeam* pTeam = TeamOrUnattached(pDb, pAthlete->m_nTeamId, &lock);
            pPage->Printf("%s\t%s %s %s\t%s\t%s\r\n", Tab(pAthlete->m_szBib).c_str(),
                          Tab(pAthlete->m_szFirstName).c_str(), Tab(pAthlete->m_szLastName).c_str(),
                          Tab(pAthlete->m_szYear).c_str(), Tab(pTeam ? pTeam->m_szAbbrev : "").c_str(),
                          TabSeedText(entry.m_markSeed).c_str());
        }
    });
}

void WriteRelayHeatLaneExport(CDatabase* pDb, CWebBuffer* pPage, CLock* pLock) {
    CLock lock(pLock, -1);
    ForEachExportRound(pDb, &lock, [&](CEvent* pEvent, int nRound) {
        if (nRound >= 1 || !pEvent->IsType(ET_RELAY) || !IsSeeded(pEvent->GetRound(0, &lock))) return;
        pPage->Printf("\r\n%s\r\n\r\n", Tab(EventTitle(pDb, pEvent->m_nId, -1, &lock).c_str()).c_str());
        const CDataArray<CResult*> aRows = RowsByHeatLane(pDb, pEvent->m_nId, 0, &lock);
        const int nLegs = std::min(static_cast<int>(pEvent->m_nRelayLegs), CRelayTeam::kMaxMembers);
        for (int i = 0; i < aRows.GetSize(); ++i) {
            const CResult& row = **aRows.GetAt(i);
            const CRelayTeam* pRelay = pDb->GetRelayTeam(row.m_nRelayTeamId, &lock);
            if (!pRelay) continue;
            const CTeam* pTeam = TeamOrUnattached(pDb, pRelay->m_nTeamId, &lock);
            // A single character cannot go through Tab, so separators, line breaks and the zero of
            // a team without a letter are turned into a blank here.
            const char cLetter = pRelay->m_cLetter == '\t' || pRelay->m_cLetter == '\r' || pRelay->m_cLetter == '\n' ||
                                         pRelay->m_cLetter == 0
                                     ? ' '
                                     : pRelay->m_cLetter;
            pPage->Printf("%d\t%d\t%s %c\t%s\r\n", row.m_nHeat + 1, row.m_nLane + 1,
                          Tab(pTeam ? pTeam->m_szName : "").c_str(), cLetter, TabSeedText(row.m_markSeed).c_str());
            // Runners are printed three to a line: a tab opens the line at legs 0 and 3, a line
            // end follows leg 2 and the last leg. Four legs give two lines, with three runners and
            // one; three legs give one line, since leg 2 and the last leg are the same and end it
            // once.
            for (int nLeg = 0; nLeg < nLegs; ++nLeg) {
                if (nLeg == 0 || nLeg == 3) pPage->Printf("\t");
                // Member id 0 is an empty place: it prints no name, but its tab and line end still
                // come.
                const int nId = pRelay->m_anMembers[nLeg];
                if (const CAthlete* pAthlete = nId ? pDb->GetAthlete(nId, &lock) : nullptr)
                    pPage->Printf("%s %s %s%s", Tab(pAthlete->m_szFirstName).c_str(),
                                  Tab(pAthlete->m_szLastName).c_str(), Tab(pAthlete->m_szYear).c_str(),
                                  nLeg != 5 ? ", " : "");
                // A runner line ends whether or not its last runner is known,
                // so the next team's row starts a line of its own.
                if (nLeg == 2 || nLeg == nLegs - 1) pPage->Printf("\r\n");
            }
        }
    });
}

void WriteRelayTeamsExport(CDatabase* pDb, CWebBuffer* pPage, CLock* pLock) {
    CLock lock(pLock, -1);
    int nCursor = -1;
    for (CRelayTeam* pRelay = pDb->GetFirstRelayTeam(&nCursor, &lock); pRelay;
         pRelay = pDb->GetNextRelayTeam(&nCursor, &lock)) {
        if (pRelay->m_nRound >= 0 || pRelay->m_entry.m_markSeed.m_nValue <= 0) continue;
        // No fallback to the unattached team here: a relay whose team or event is not found is
        // left out.
        const CTeam* pTeam = pDb->GetTeam(pRelay->m_nTeamId, &lock);
        const CEvent* pEvent = pDb->GetEvent(pRelay->m_nEventId, &lock);
        if (!pTeam || !pEvent) continue;
        // The seed goes out as the stored number, not as formatted mark text, and lines end in a
        // line feed alone, unlike the carriage return and line feed of the other exports.
        pPage->Printf("%d,%s,%s,%s,%d,%s\n", pTeam->m_nExtKey, C(pTeam->m_szName).c_str(),
                      C(pTeam->m_szText1264).c_str(), pEvent->m_nGender == 1 ? "Girls" : "Boys",
                      pRelay->m_entry.m_markSeed.m_nValue, C(pEvent->m_szCode).c_str());
    }
}

// The path is part of the cache key, so each handler needs a path of its own; two sharing one
// could be answered with each other's page.
const char* OnGetExport(CWebBuffer* pPage, CWebParams* pArgs, CDatabase* pDb) {
    return AnswerExport("/Export.txt", pArgs, pPage, pDb, WriteExportCsv);
}
const char* OnGetExport3(CWebBuffer* pPage, CWebParams* pArgs, CDatabase* pDb) {
    return AnswerExport("/export3.txt", pArgs, pPage, pDb, WriteHeatLaneExport);
}
const char* OnGetExport4(CWebBuffer* pPage, CWebParams* pArgs, CDatabase* pDb) {
    return AnswerExport("/export4.txt", pArgs, pPage, pDb, WriteEntryListExport);
}
const char* OnGetExport5(CWebBuffer* pPage, CWebParams* pArgs, CDatabase* pDb) {
    return AnswerExport("/export5.txt", pArgs, pPage, pDb, WriteRelayHeatLaneExport);
}
const char* OnGetExportStuff(CWebBuffer* pPage, CWebParams* pArgs, CDatabase* pDb) {
    return AnswerExport("/ExportStuff.txt", pArgs, pPage, pDb, WriteRelayTeamsExport);
}
