// The results-reporting CSV "/TFRRS.csv": one 50-field line per result row
// of every round, then one line per athlete of every combined standing.
#pragma once

#include <string>

class CDatabase;
class CLock;
class CMark;
class CTeam;
class CWebBuffer;
class CWebParams;

const char* OnGetTFRRS(CWebBuffer* pPage, CWebParams* pArgs, CDatabase* pDb);
void WriteTFRRSExport(CDatabase* pDb, CWebBuffer* pPage, CLock* pLock);

// The mark of a result line: "DQ", a status text, seconds with hundredths
// (a hand time with tenths) rounded up, inches with quarters, metres; ""
// for any other unit.
std::string TfrrsMarkText(const CMark& mark, bool bDisqualified);
// The letter of what the round is, for an event of these type bits: "F"
// for a final (the last round, every part of a combined event, the
// sections of a sectioned race), "P" for preliminaries (a race's heats, a
// field event's rounds before its finals), "S" and "Q" for a race's semi-
// and quarter-finals; "" for a round outside the event.
const char* TfrrsRoundLetter(int nRounds, int nRound, int nType);
// A team named "UNATTACHED" or abbreviated "UNAT..." (any case).
bool IsUnattachedTeam(const CTeam* pTeam);
