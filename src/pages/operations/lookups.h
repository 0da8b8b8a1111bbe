// Lookups that page scripts call while officials type ids: an athlete's
// name, team abbreviation and seed mark, and a relay team's abbreviation and
// name.  Each answers plain text.
#pragma once

class CDatabase;
class CWebBuffer;
class CWebParams;

// `athleteid`: "<first> <last>", or "(Invalid)".
const char* OnGetGetAthlete(CWebBuffer* pPage, CWebParams* pArgs, CDatabase* pMeet);
// `athleteid`, `eventid`, `roundid`: the seed mark of the athlete's entry
// for that event round in its own unit; empty without an entry.
const char* OnGetGetAthleteSeed(CWebBuffer* pPage, CWebParams* pArgs, CDatabase* pMeet);
// `athleteid`: the team's abbreviation, "UNAT" without a team, or "(Invalid)".
const char* OnGetGetAthleteTeamAbb(CWebBuffer* pPage, CWebParams* pArgs, CDatabase* pMeet);
// `rteamid`: the abbreviation of the relay team's team; a negative id names
// the team -rteamid itself (a relay team not yet made).
const char* OnGetGetRelayTeamAbb(CWebBuffer* pPage, CWebParams* pArgs, CDatabase* pMeet);
// `rteamid`, `eventid`: "<team name> <letter>"; for a negative id the team
// -rteamid with the letter its next relay team in the event would get.
const char* OnGetGetRelayTeamName(CWebBuffer* pPage, CWebParams* pArgs, CDatabase* pMeet);
