// The meet-export import: reads a whole meet, as the maker's site or another
// computer running the program exports it, into the open meet.  Pure data:
// the callers fetch the text and hold the meet lock.
//
// The export is "|"-separated text, one record a line.  The first non-empty
// line is the header (version 1, the meet's identity, names and dates);
// every later line is a record whose first field is its kind: V division,
// E event, T team, A athlete, D entry, R relay team.  Divisions, events,
// teams and athletes carry the exporting side's key; a record whose key the
// meet already knows is passed over, so the same export can be read again to
// pick up what was added since.  Nothing is ever rolled back: every rejected
// line becomes one readable message.
#pragma once

#include <cstddef>

#include "core/notearray.h"

class CDatabase;
class CLock;

// Longest line read; the rest of a longer line is skipped.
constexpr int kMaxExportLine = 8191;
// Fields a line is split into at most.
constexpr int kMaxExportFields = 64;
// Relay legs an imported event may have (the event editor's bound).
constexpr int kMaxImportRelayLegs = 8;

// Reads the export (nLength bytes; a NUL ends a line's text) into the meet.
// The text is changed in place.  One message per error line is appended to
// aMessages, which is returned; none means everything was taken.
// pfnAccepted, when given, runs once the header is accepted, before the
// first record.
CMessageList& ImportMeetExport(CMessageList& aMessages, CDatabase* pMeet, char* pText, size_t nLength,
                               CLock* pLock, void (*pfnAccepted)(CDatabase*, CLock*) = nullptr);

// Formats one message (at most kMaxExportLine characters) and appends it.
void ImportError(CMessageList& aMessages, CLock* pLock, const char* szFormat, ...)
    __attribute__((format(printf, 3, 4)));

// The record readers: fields as split, their count, the meet.  0 done or
// passed over, -1 skipped without a message, anything else an error code.
// The header: -1 too few fields, 1 another format version, 2 another meet.
int ImportExportHeader(char** apFields, int nFields, CDatabase* pMeet, CLock* pLock);
int ImportExportDivision(char** apFields, int nFields, CDatabase* pMeet, CLock* pLock);
int ImportExportEvent(char** apFields, int nFields, CDatabase* pMeet, CLock* pLock);
int ImportExportTeam(char** apFields, int nFields, CDatabase* pMeet, CLock* pLock);
int ImportExportAthlete(char** apFields, int nFields, CDatabase* pMeet, CLock* pLock);
// 1 unknown event, 2 unknown athlete.
int ImportExportEntry(char** apFields, int nFields, CDatabase* pMeet, CLock* pLock);
// 5 unknown event, 6 unknown team.
int ImportExportRelay(char** apFields, int nFields, CDatabase* pMeet, CLock* pLock);

// Gives the meet its unattached team (id 0, "Unattached", "UNAT",
// non-scoring) when it has none.
void EnsureUnattachedTeam(CDatabase* pMeet, CLock* pLock);

// Removes every TAB, double quote and single quote in place; returns szLine.
char* StripTabsAndQuotes(char* szLine);
