// Three small pages that sum the meet up: the statistics (registered,
// scratched and participating athletes, entries and entries with results),
// the athletes by the team points they scored, and every team's score
// lines.
#pragma once

#include "core/array.h"
#include "core/lock.h"

class CDatabase;
class CWebBuffer;
class CWebParams;

// The counts of the statistics page.
struct SMeetStats {
    int m_nRegistered = 0;    // athletes with an entry
    int m_nScratched = 0;     // ... without a result
    int m_nParticipants = 0;  // ... with a result
    int m_nEntries = 0;       // round-0 rows of every event
    int m_nEntriesWithResults = 0;
    int m_nEntriesAdded = 0;  // entries added for rows whose athlete lacked one
};

// Counts the statistics.  A round-0 row whose athlete has no entry for the
// event (scratched entries count) gives the athlete one with an empty seed.
// A result is a valid mark other than DNS.
SMeetStats CountMeetStats(CDatabase* pMeet, CLock* pLock);

// GET "/Stats.html": the meet header and the counts; marks the meet
// modified when it added entries.
const char* OnGetStats(CWebBuffer* pPage, CWebParams* pArgs, CDatabase* pMeet);

// {athlete id, points}: one athlete's sum on the top-athletes page.
struct SAthletePoints {
    int m_nAthleteId = 0;
    float m_fPoints = 0.0f;
};

// The points of the athlete's pair in the list, appended with 0 when
// absent.
float* FindOrAddAthletePoints(int nAthleteId, CDataArray<SAthletePoints>& aList, CLock* pLock);
// Points descending: -1 when a has more, 1 when fewer, 0 when equal.
int CompareAthletePoints(const SAthletePoints* a, const SAthletePoints* b, void* pContext, CLock* pLock);

// The top-athletes table: every athlete who scored for a team (relay lines
// left out), summed over all teams, most points first.
void WriteTopAthletes(CDatabase* pMeet, CWebBuffer* pPage, CLock* pLock);
// GET "/TopAthlete.html": the table in a bare page (kept by the page cache).
const char* OnGetTopAthlete(CWebBuffer* pPage, CWebParams* pArgs, CDatabase* pMeet);
// GET "/ScoreBreakdown.html": team by team, every score line with its event,
// round, competitor and points (kept by the page cache).
const char* OnGetScoreBreakdown(CWebBuffer* pPage, CWebParams* pArgs, CDatabase* pMeet);
