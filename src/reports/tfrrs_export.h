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
// rounded up, inches with quarters, metres; "" for any other unit.
std::string TfrrsMarkText(const CMark& mark, bool bDisqualified);
// The round letter by the rounds from the end (1 "F", 2 "S", 3 "Q", 4 "P");
// "F" for every round of a combined event; "" outside those.
const char* TfrrsRoundLetter(int nRounds, int nRound, bool bCombined);
// A team named "UNATTACHED" or abbreviated "UNAT..." (any case).
bool IsUnattachedTeam(const CTeam* pTeam);
