// A cross-country race's own team scores as page text: its title, each
// team's team places, and the table the team pages, the race's results
// page and its entry page show.
#pragma once

#include <string>

class CDatabase;
class CLock;
class CWebBuffer;
struct SCrossCountryTeam;

// "Women's 5000 Meters Team Scores".  As stored: the caller escapes it for
// its page.
std::string RaceScoresTitle(CDatabase* pMeet, int nEventId, CLock* pLock);
// A team's team places: the scorers', then the displacers' in brackets
// ("1 3 5 8 11 (14) (16)"); for an incomplete team its count of runners
// ("incomplete: 4 of 5 runners").
std::string RaceTeamPlacesText(const SCrossCountryTeam& team);
// The race's team scores as a centred table, between szBefore and szAfter
// (written as they stand): each team's place, name, sum and team places,
// the incomplete teams last without place or sum (its cells of class
// "break" are spacers).  Nothing at all for a race without teams.
void WriteRaceScoresHtml(CWebBuffer* pPage, CDatabase* pMeet, int nEventId, const char* szBefore,
                         const char* szAfter, CLock* pLock);
