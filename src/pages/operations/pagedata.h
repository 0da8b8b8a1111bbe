// Small helpers shared by the data answers that page scripts read: request
// numbers, the words true and false, and a competitor's team as the answers
// name it.
#pragma once

#include <string>
#include <unordered_map>

#include "core/roundentryindex.h"  // CRoundEntryIndex
#include "core/textutil.h"        // TextToInt

class CDatabase;
class CLock;
class CResult;
class CTeam;
class CWebParams;

// The argument's number (as TextToInt reads it), or nDefault when the
// argument is missing.
int GetIntArg(const CWebParams* pArgs, const char* szName, int nDefault);
// -nId; 0 for the one int that has no negation.
int NegatedId(int nId);

// A record's export id, the number outside programs know it by: its site
// key when it came from the maker's site (key state 1), else its id negated
// (the unattached team, id 0, gives 0); 0 for no record.
template <class TRecord>
int ExportId(const TRecord* pRecord) {
    if (pRecord == nullptr) return 0;
    return pRecord->m_nExtKeyState == 1 ? pRecord->m_nExtKey : NegatedId(pRecord->m_nId);
}

// A page's answer text (a redirect target) kept in the request's
// arguments, so that it lives as long as the request.
const char* KeepAnswer(CWebParams* pArgs, const std::string& sAnswer);

inline const char* JsonBool(bool b) { return b ? "true" : "false"; }

// A competitor's team: null for team id 0 (unattached) or a missing team.
CTeam* FindCompetitorTeam(CDatabase* pDb, int nTeamId, CLock* pLock);
// The team's name, abbreviation and the id page scripts get: "Unattached",
// "UNAT" and 0 without a team; the external key when the team's key state
// is 1, else the team id negated.
const char* TeamNameText(const CTeam* pTeam);
const char* TeamAbbrevText(const CTeam* pTeam);
int TeamScriptId(const CTeam* pTeam);

