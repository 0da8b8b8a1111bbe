// The registration data feeds: the meet's athletes, teams and divisions as
// comma-separated script object literals (not JSON: bare keys, single-quoted
// texts, no enclosing brackets) for the client-side athlete list, which
// reads each answer as "[" + answer + "]".  Texts are written with every
// byte but ASCII letters and blanks as a "&#N;" reference, so a value never
// leaves its quotes and shows as the stored text when put into a page as
// markup.  Records come in array order, unsorted and unfiltered.
#pragma once

class CDatabase;
class CLock;
class CWebBuffer;
class CWebParams;

// GET "/RegAthletes.json", "/RegTeams.json", "/RegDivisions.json": the
// feed, written under the meet lock.
const char* OnGetRegAthletes(CWebBuffer* pPage, CWebParams* pArgs, CDatabase* pMeet);
const char* OnGetRegTeams(CWebBuffer* pPage, CWebParams* pArgs, CDatabase* pMeet);
const char* OnGetRegDivisions(CWebBuffer* pPage, CWebParams* pArgs, CDatabase* pMeet);

// One item per athlete: id, "F" (gender 1) or "M", "last, first", the
// team's abbreviation ("UNAT" when the team id names no team), the team id
// as stored, the entry count (scratched ones too) and the division id.
void WriteRegAthletesData(CDatabase* pMeet, CWebBuffer* pPage, CLock* pLock);
// "All Teams" (id -1), then one item per team with its name, abbreviation
// and the athlete count of the last recount.
void WriteRegTeamsData(CDatabase* pMeet, CWebBuffer* pPage, CLock* pLock);
// "All Divisions" (-1) and "(None)" (0), then one item per division.
void WriteRegDivisionsData(CDatabase* pMeet, CWebBuffer* pPage, CLock* pLock);
