// The statistics, top-athletes and score-breakdown pages.
#include "reports/meet_stats.h"

#include <cstdint>
#include <string>
#include <unordered_set>

#include "core/comparators.h"
#include "core/database.h"
#include "core/shownmarks.h"
#include "rules/roundscoring.h"
#include "web/appservices.h"
#include "web/escape.h"
#include "web/htmlhelper.h"
#include "web/pagecache.h"
#include "web/webbuffer.h"
#include "web/webparams.h"

namespace {

// Opens the statistics and score breakdown pages; the top-athletes page writes its own shorter
// head.
constexpr const char* kPageHead =
    "<html>\n<head>\n<title>Lorvane Track & Field</title>\n"
    "<link rel=\"stylesheet\" type=\"text/css\" href=\"/main.css\" />\n</head>\n<body>\n";
constexpr const char* kPageEnd = "</body>\n</html>\n";

// Decides both the entries with results and, through the key set, who took part.
bool IsResult(const CMark& mark) { return mark.IsValid() && mark.m_nValue != kMarkDidNotStart; }

// Round 0 as stored (never made here), or null.
CRound* StoredFirstRound(CEvent* pEvent) { return pEvent->m_aRounds.GetAt(0); }

// The (event, athlete) pairs of the rows with a result in a stored round 0.
uint64_t EventAthleteKey(int nEventId, int nAthleteId) {
    // The event id fills the upper 32 bits and the athlete id the lower: event 3 and athlete 7
    // give 0x0000000300000007. The casts through uint32_t keep a negative id from spreading its
    // sign bits into the other half.
    return (static_cast<uint64_t>(static_cast<uint32_t>(nEventId)) << 32) | static_cast<uint32_t>(nAthleteId);
}

// True when a row of the athlete in the stored round 0 of one of its
// entries' events has a result.
bool HasResult(const std::unordered_set<uint64_t>& setResults, const CAthlete* pAthlete) {
    // Walks the athlete's entries and not the set, so a result counts only if the athlete also has
    // an entry for that event.
    for (int i = 0; i < pAthlete->m_aEntries.GetSize(); ++i)
        if (setResults.count(EventAthleteKey(pAthlete->m_aEntries.GetAt(i)->m_nEventId, pAthlete->m_nId)))
            return true;
    return false;
}

// "M", "F" or "C" for an event's gender.
const char* EventGenderLetter(int nGender) { return nGender == 2 ? "M" : nGender == 1 ? "F" : "C"; }

}  // namespace

// Works in two passes. The first goes through the events, counts rows, collects the keys of those
// with results and adds missing entries; the second goes through the athletes and needs the
// finished set to sort them into participants and scratched. It can change the meet, so a caller
// must look at m_nEntriesAdded.
SMeetStats CountMeetStats(CDatabase* pMeet, CLock* pLock) {
    CLock lock(pLock, -1);
    SMeetStats stats;
    std::unordered_set<uint64_t> setResults;
    int nCursor = -1;
    for (CEvent* pEvent = pMeet->GetFirstEvent(0, &nCursor, &lock); pEvent;
         pEvent = pMeet->GetNextEvent(0, &nCursor, &lock)) {
        CRound* pRound = StoredFirstRound(pEvent);
        // An event whose first round was never made adds nothing to the counts.
        if (!pRound) continue;
        for (int r = 0; r < pRound->m_aResults.GetSize(); ++r) {
            const CResult* pRow = pRound->m_aResults.GetAt(r);
            // Counts rows, not people: an athlete in three events adds three here but one to the
            // registered.
            ++stats.m_nEntries;
            if (IsResult(RowResult(*pEvent, *pRound, *pRow))) {
                ++stats.m_nEntriesWithResults;
                setResults.insert(EventAthleteKey(pEvent->m_nId, pRow->m_nAthleteId));
            }
            CAthlete* pAthlete = pMeet->GetAthlete(pRow->m_nAthleteId, &lock);
            // The last argument makes a scratched entry count as present, so scratching an athlete
            // does not lead to a second entry here.
            if (pAthlete && !pAthlete->HasEntry(pEvent->m_nId, &lock, true)) {
                pAthlete->AddEntry(pEvent->m_nId, CMark(), &lock);
                ++stats.m_nEntriesAdded;
            }
        }
    }
    // The cursor still holds the end of the event walk and must be reset before it serves the
    // athletes.
    nCursor = -1;
    for (CAthlete* pAthlete = pMeet->GetFirstAthlete(&nCursor, &lock); pAthlete;
         pAthlete = pMeet->GetNextAthlete(&nCursor, &lock)) {
        // Athletes without entries are in none of the three counts, so registered is the sum of
        // the other two: 40 registered with 33 participants leaves 7 scratched.
        if (pAthlete->m_aEntries.GetSize() == 0) continue;
        ++stats.m_nRegistered;
        if (HasResult(setResults, pAthlete))
            ++stats.m_nParticipants;
        else
            ++stats.m_nScratched;
    }
    return stats;
}

// Answers through the page cache, with a key made from the path, the arguments and the meet.
// Unlike the other two pages it can change the meet while being written, which is why it passes
// kReportsItsChanges.
const char* OnGetStats(CWebBuffer* pPage, CWebParams* pArgs, CDatabase* pMeet) {
    CLock lock(nullptr, -1, ELockMode::kShared);
    return GetPageCache().Answer(
        lock, PageCacheKey("/Stats.html", pArgs, pMeet), pPage,
        [&] {
            pPage->Printf("%s", kPageHead);
            WriteMeetHeader(pPage, pArgs, pMeet, &lock);
            // Must run before the Printf below, which needs the final counts, and before the check
            // for added entries.
            const SMeetStats stats = CountMeetStats(pMeet, &lock);
            // The entries added reach the meet file, and they are a change
            // of the meet: what was kept or derived before them is stale.
            if (stats.m_nEntriesAdded > 0) {
                GetApp().SetModified();
                CLock::NoteContentChange();
                pMeet->UpdateRacesDone(&lock);  // a race's finish lines count its entrants
            }
            pPage->Printf(
                "\n<h2>Stats</h2><br />\n\nRegistered: %d<br />\nScratched: %d<br />\nParticipants: %d<br />\n"
                "<br />\nEntries: %d<br />\nEntries /w Results: %d<br />\n\n",
                stats.m_nRegistered, stats.m_nScratched, stats.m_nParticipants, stats.m_nEntries,
                stats.m_nEntriesWithResults);
            pPage->Printf("%s", kPageEnd);
            // The cast makes the lambda return const char*; a plain nullptr would give it the type
            // std::nullptr_t.
            return static_cast<const char*>(nullptr);
        },
        EPageWriting::kReportsItsChanges);
}

// Searches the list from the front, which is enough for one meet's scorers. The pointer leads into
// a list element, so use it at once and do not keep it across another call that may add a pair.
float* FindOrAddAthletePoints(int nAthleteId, CDataArray<SAthletePoints>& aList, CLock* pLock) {
    for (int i = 0; i < aList.GetSize(); ++i)
        if (aList.GetAt(i)->m_nAthleteId == nAthleteId) return &aList.GetAt(i)->m_fPoints;
    SAthletePoints pair;
    pair.m_nAthleteId = nAthleteId;
    // A new pair starts at 0 points, so the caller can add to the result without asking whether
    // the athlete was already there.
    return &aList.Add(pair, pLock)->m_fPoints;
}

int CompareAthletePoints(const SAthletePoints* a, const SAthletePoints* b, void*, CLock*) {
    // The signs are reversed from the usual ascending order so that the highest sum sorts first;
    // equal sums compare as 0, with no second criterion such as the name.
    if (a->m_fPoints > b->m_fPoints) return -1;
    if (a->m_fPoints < b->m_fPoints) return 1;
    return 0;
}

// Sums the athletes' score lines over the teams, sorts the sums and writes one table row per
// athlete. It writes just the table; OnGetTopAthlete puts the page around it.
void WriteTopAthletes(CDatabase* pMeet, CWebBuffer* pPage, CLock* pLock) {
    CLock lock(pLock, -1);
    // Has to come first, because the sums are read from the teams' stored score lines, which
    // depend on the rounds being scored.
    ScoreStaleRounds(pMeet, &lock);
    CDataArray<SAthletePoints> aPoints;
    const CDataArray<CTeam*> aTeams = pMeet->GetSortedTeams(CompareTeamByName, nullptr, &lock);
    for (int t = 0; t < aTeams.GetSize(); ++t) {
        const CTeam* pTeam = *aTeams.GetAt(t);
        // An athlete's lines add up across events: one of 10 points and one of 4.5 make a single
        // pair with 14.5.
        for (int i = 0; i < pTeam->m_aScores.GetSize(); ++i) {
            const CTeamScore* pLine = pTeam->m_aScores.GetAt(i);
            if (pLine->m_nAthleteId == 0) continue;  // a relay's line
            *FindOrAddAthletePoints(pLine->m_nAthleteId, aPoints, &lock) += pLine->m_fPoints;
        }
    }
    pPage->Printf("<table>");
    // Sorted once the sums are complete; sorting earlier would order the athletes by partial
    // points.
    aPoints.Sort(CompareAthletePoints, nullptr, &lock);
    for (int i = 0; i < aPoints.GetSize(); ++i) {
        const SAthletePoints* pPair = aPoints.GetAt(i);
        const CAthlete* pAthlete = pMeet->GetAthlete(pPair->m_nAthleteId, &lock);
        // A score line can name an athlete the meet no longer finds; that sum is dropped from the
        // table.
        if (!pAthlete) continue;
        const CTeam* pTeam = pMeet->GetTeam(pAthlete->m_nTeamId, &lock);
        // Names are escaped because they are free text and could hold characters such as & or <.
        // %f prints six decimals, so 14.5 appears as 14.500000.
        pPage->Printf("<tr><td>%s %s(%s)&nbsp;&nbsp;</td><td>%s&nbsp;&nbsp;</td><td>%f</td></tr>",
                      HtmlEscape(pAthlete->m_szFirstName).c_str(), HtmlEscape(pAthlete->m_szLastName).c_str(),
                      pAthlete->m_nGender == 2 ? "M" : "F", pTeam ? HtmlEscape(pTeam->m_szName).c_str() : "",
                      static_cast<double>(pPair->m_fPoints));
    }
    pPage->Printf("</table>");
}

const char* OnGetTopAthlete(CWebBuffer* pPage, CWebParams* pArgs, CDatabase* pMeet) {
    CLock lock(nullptr, -1, ELockMode::kShared);
    return GetPageCache().Answer(
        lock, PageCacheKey("/TopAthlete.html", pArgs, pMeet), pPage,
        [&] {
            pPage->Printf("<html>\n<body>\n");
            WriteTopAthletes(pMeet, pPage, &lock);
            pPage->Printf("%s", kPageEnd);
            return static_cast<const char*>(nullptr);
        },
        EPageWriting::kOnlyReads);
}

// Writes a heading row per team, in name order, followed by that team's score lines as they are
// stored. A line has three cells: event, competitor and points. Relay lines are included here,
// unlike in the top-athletes table.
const char* OnGetScoreBreakdown(CWebBuffer* pPage, CWebParams* pArgs, CDatabase* pMeet) {
    CLock lock(nullptr, -1, ELockMode::kShared);
    return GetPageCache().Answer(
        lock, PageCacheKey("/ScoreBreakdown.html", pArgs, pMeet), pPage,
        [&] {
            // Brings outdated rounds up to date before the teams' score lines are read below.
            ScoreStaleRounds(pMeet, &lock);
            pPage->Printf("%s<table>\n", kPageHead);
            const CDataArray<CTeam*> aTeams = pMeet->GetSortedTeams(CompareTeamByName, nullptr, &lock);
            for (int t = 0; t < aTeams.GetSize(); ++t) {
                const CTeam* pTeam = *aTeams.GetAt(t);
                pPage->Printf("<tr><td colspan='3'><font size='+2'>%s</font></td></tr>",
                              HtmlEscape(pTeam->m_szName).c_str());
                for (int i = 0; i < pTeam->m_aScores.GetSize(); ++i) {
                    const CTeamScore* pLine = pTeam->m_aScores.GetAt(i);
                    pPage->Printf("<tr>");
                    // Rounds are stored from 0 and shown from 1, so the first of two rounds reads
                    // (1/2). An event that isn't found still gets a cell, which keeps the points
                    // in the third column.
                    if (const CEvent* pEvent = pMeet->GetEvent(pLine->m_nEventId, &lock))
                        pPage->Printf("<td>%s&nbsp;(%s)&nbsp;(%d/%d)&nbsp;</td>", HtmlEscape(pEvent->m_szName).c_str(),
                                      EventGenderLetter(pEvent->m_nGender), pLine->m_nRound + 1, pEvent->m_nRounds);
                    else
                        pPage->Printf("<td>(Error)&nbsp;</td>");
                    const CAthlete* pAthlete =
                        pLine->m_nAthleteId ? pMeet->GetAthlete(pLine->m_nAthleteId, &lock) : nullptr;
                    // Tried whenever no athlete was found, whether the line has athlete id 0 or an
                    // id that matches nobody.
                    const CRelayTeam* pRelay =
                        pAthlete ? nullptr : pMeet->GetRelayTeam(pLine->m_nRelayTeamId, &lock);
                    // A relay without a letter has the character 0; the string is then built with
                    // length 0, so no null character reaches the page.
                    if (pAthlete)
                        pPage->Printf("<td>%s %s&nbsp;</td>", HtmlEscape(pAthlete->m_szFirstName).c_str(),
                                      HtmlEscape(pAthlete->m_szLastName).c_str());
                    else if (pRelay)
                        pPage->Printf("<td>Relay %s&nbsp;</td>",
                                      HtmlEscape(std::string(pRelay->m_cLetter ? 1 : 0, pRelay->m_cLetter)).c_str());
                    else
                        pPage->Printf("<td>(Error)&nbsp;</td>");
                    // Closes the row opened before the event cell, so all the branches above must
                    // leave exactly two cells behind.
                    pPage->Printf("<td>%f</td></tr>", static_cast<double>(pLine->m_fPoints));
                }
            }
            pPage->Printf("</table>\n%s", kPageEnd);
            return static_cast<const char*>(nullptr);
        },
        EPageWriting::kOnlyReads);
}
