// The event vocabulary: event codes and their kinds, the names of rounds,
// heats and genders.  Codes are compared ignoring case.
#pragma once

class CDatabase;
class CEvent;
class CLock;
class CMeet;

// The EEventType kind of an event code: 2 for the vertical jumps, 1 for the
// horizontal jumps and throws, 16 for the combined events, 4 for anything else.
int GetEventTypeFromCode(const char* szCode);

// The number an event code begins with, read as a decimal integer as "100" in
// "100H" (blanks and a sign before it allowed); 0 when there is none.
int GetCodeNumber(const char* szCode);

// True for "LJ", "TJ" and every code whose leading number is 1 to 200
// ("100H" yes, "400" no).
bool IsWindEvent(const char* szCode);

// True when the event takes a wind reading, by its code.
bool IsWindEvent(const CEvent& event);
// The same for an event pointer; false for null.
inline bool IsWindEvent(const CEvent* pEvent) { return pEvent && IsWindEvent(*pEvent); }

// What the groups of a round are called: "Section" for the last round of a
// running or relay event, "Heat" for its earlier rounds, "Flight" for other
// events (a combined event goes by the round's part type). The empty text
// for a missing event; "Heat" for a round index outside the event.
const char* GetHeatUnitName(CDatabase* pDatabase, int nEventId, int nRound, CLock* pLock);

// The gender word: "Female"/"Male" (age class not 1), "Girl"/"Boy" or
// "Women"/"Men" (age class 1, by the meet's gender wording), with "'s"
// when bPossessive is set; "Coed" for 3, "(error)" for anything else.
const char* GetGenderName(const CMeet& meet, int nGender, int nAgeClass, bool bPossessive);

// Names a round by its place from the end ("Heats", "Semi-Final", "Finals",
// ...); "(Invalid)" when no row fits.
const char* GetRoundKindName(int nRound, int nRounds, int nType);
