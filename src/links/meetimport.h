// The meet-export import: reads a whole meet, as the maker's site or another
// computer running the program exports it, into the open meet.  Pure data:
// the callers fetch the text and hold the meet lock.
//
// The export is "|"-separated text, one record a line, every line ended by
// a line feed.  The first non-empty line is the header (version 1, the
// meet's identity, names and dates); every later line is a record whose
// first field is its kind: V division, E event, T team, A athlete, D entry,
// R relay team.  Divisions, events, teams and athletes carry the exporting
// side's key; a record whose key the meet already knows is passed over, so
// the same export can be read again to pick up what was added since.
//
// An import runs in two steps.  Reading (CMeetExport::Read) checks the whole
// text and builds its records without touching any meet, so it needs no
// meet lock however large the export.  A text that is cut short (its last
// line lacks its line feed, or the transfer ended early) is refused whole,
// with messages that say how far it was read and where it stopped: what is
// missing may be anything.  In a whole text a record line that cannot be
// read (damaged, of no known kind) costs only that line, which is listed as
// it stood.  Applying (CMeetExport::Apply) then adds the finished records to
// the meet in one hold of the lock: every lookup it makes is by key or by a
// name index, so its cost grows with the export and no faster.  A record
// that refers to something the meet lacks (an entry for an unknown event,
// or for an athlete whose line could not be read) costs only that record,
// with one readable message; so does a text longer than its field holds,
// which is cut and named with what was kept.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "core/notearray.h"

class CDatabase;
class CLock;

// Longest line read; the rest of a longer line is skipped.
constexpr int kMaxExportLine = 8191;
// Fields a line is split into at most.
constexpr int kMaxExportFields = 64;
// Relay legs an imported event may have (the event editor's bound).
constexpr int kMaxImportRelayLegs = 8;

// What reading an export came to.
enum class EExportRead {
    kReady,    // read whole and checked: Apply adds its readable records to a meet
    kRefused,  // no header, another format, a damaged header or cut short: nothing of it may be taken
    kStopped,  // the stop was asked for while reading
};

// What an import did with the export's records (the lines after the header).
struct SImportCounts {
    int nImported = 0;  // added to the meet
    int nKnown = 0;     // already in the meet, passed over
    int nSkipped = 0;   // not taken: unreadable, or referring to what the meet lacks
};
// The counts as one line: "52 records imported, 3 skipped." (and how many
// were already in the meet, when any were).
std::string ImportSummary(const SImportCounts& counts);

class CMeetExport {
public:
    // nTimeEntryMode: the packing of the seed times typed as digits only,
    // the time-entry mode of the meet the export goes into.
    explicit CMeetExport(int nTimeEntryMode);
    ~CMeetExport();
    CMeetExport(const CMeetExport&) = delete;
    CMeetExport& operator=(const CMeetExport&) = delete;

    // Reads and checks the nLength bytes of the text and builds its records,
    // without any meet or lock.  bWhole is false when the text's transfer
    // ended early: it is then cut short wherever it ends.  pfnStop, when
    // given, is asked every few thousand lines; reading gives up when it
    // answers true.  The text is not changed; it must stay as it is until
    // Apply, whose messages quote its lines.
    EExportRead Read(const char* pText, size_t nLength, bool bWhole = true, bool (*pfnStop)() = nullptr);
    // The messages of a refused or stopped reading, in order: the lines that
    // could not be read, then where reading stopped (none after kReady:
    // Apply gives the messages of an export it takes).
    const std::vector<std::string>& ReadMessages() const;

    // The messages of the record lines that could not be read, in order
    // (after kReady; Apply gives them too, among its own).
    std::vector<std::string> UnreadableLines() const;

    // True when the header may go into the meet: the meet's site id and meet
    // number are empty or the header's (exact comparison).
    bool MatchesMeet(CDatabase* pMeet, CLock* pLock) const;
    // Adds what Read built to the meet, under the caller's lock: the header
    // into the meet's settings, the unattached team when the meet has none,
    // then every record in the order of the text.  One message per record
    // that could not be read or taken, or whose texts were cut, is appended
    // to aMessages, in the order of the text.  False (nothing
    // changed, two messages) when the header names another meet.  Once
    // only, after a Read that gave kReady.
    bool Apply(CMessageList& aMessages, CDatabase* pMeet, CLock* pLock);
    // Entries Apply gave to athletes.
    int EntriesAdded() const;
    // What Apply did with the records.
    const SImportCounts& Counts() const;

private:
    struct SImpl;
    std::unique_ptr<SImpl> m_pImpl;
};

// Reads the export (nLength bytes) and applies it to the meet under the
// caller's lock: both steps of CMeetExport in one call.  The messages of a
// refused export, or of the records not taken, are appended to aMessages,
// which is returned; none means everything was taken.
CMessageList& ImportMeetExport(CMessageList& aMessages, CDatabase* pMeet, const char* pText, size_t nLength,
                               CLock* pLock);

// Formats one message (at most kMaxExportLine characters) and appends it.
void ImportError(CMessageList& aMessages, CLock* pLock, const char* szFormat, ...)
    __attribute__((format(printf, 3, 4)));

// Gives the meet its unattached team (id 0, "Unattached", "UNAT",
// non-scoring) when it has none.
void EnsureUnattachedTeam(CDatabase* pMeet, CLock* pLock);

// Removes every TAB, double quote and single quote in place; returns szLine.
char* StripTabsAndQuotes(char* szLine);
