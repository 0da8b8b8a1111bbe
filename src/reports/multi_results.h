// "/MultiResults.html": the standing of a combined event after its parts so
// far (athletes ranked by points total, equal totals sharing a place), with
// the team table of the event's gender and division below.
#pragma once

#include <vector>

class CDatabase;
class CWebBuffer;
class CWebParams;

// One athlete of a combined standing, in the standing's order.
struct SCombinedEntry {
    int nParts;  // parts counted
    int nTotal;  // points total
};

// The place of each entry, 0 for an entry that is not listed: only entries
// with at least as many parts as the leader (the first) are listed; an
// entry with the total of the entry listed before it shares its place,
// else its place is the number listed before it + 1.
std::vector<int> CombinedStandingPlaces(const std::vector<SCombinedEntry>& aEntries);

// GET "/MultiResults.html": argument `eventid`.
const char* OnGetMultiResults(CWebBuffer* pPage, CWebParams* pArgs, CDatabase* pDb);
