// The meet data file "MeetData.LVM": saving the open meet (always in the
// newest format, atomically) and loading a meet from any supported format
// version with the repairs older files need.  docs/meetfile.md describes the
// layout.
#pragma once

#include <string>

class CDatabase;
class CLock;

inline constexpr const char* kMeetFileName = "MeetData.LVM";
// The copy of the meet file written after every successful save: the meet
// file's name with this appended.
inline constexpr const char* kMeetCopySuffix = ".bak";

// Stored in the file: never change.  The format written, and the versions a
// headerless first word can never be (13 to 31 are newer formats).
inline constexpr int kMeetFileVersion = 12;
inline constexpr int kMeetFileHeaderSize = 64;
inline constexpr int kMeetFileRefusedFirst = 13;
inline constexpr int kMeetFileRefusedLast = 31;

// Writes the meet to szPath through a temporary file beside it and renames
// it into place: SerializeMeetFile, then WriteMeetFile.  The meet lock is
// held while the meet is serialised into memory and released before the
// file is written, synced and renamed (unless the caller holds it).  1 when
// the file was written; 0 on any failure, leaving an existing file as it
// was.
int SaveMeetFile(CDatabase* pDatabase, const std::string& sPath);

// The meet file's bytes, made in memory under the meet lock, asked for
// shared (see CLock).  Gives every round without a round id its id, sets
// the name and title checks and sets the meet's file version to 12: only
// when one of these changes does it need the lock exclusively
// (RequireExclusive).  1 with *psBytes filled; 0 (and *psBytes empty) when
// the meet cannot be serialised.
int SerializeMeetFile(CDatabase* pDatabase, std::string* psBytes);
// What SerializeMeetFile stores in the meet before it writes: the round ids
// and the stamps above.  In the caller's hold, asked for shared; exclusive
// (RequireExclusive) only when something changes.
void StampMeetFile(CDatabase* pDatabase, CLock* pLock);

// Writes bytes made by SerializeMeetFile to sPath atomically (temporary file
// beside it, synced, renamed into place).  Takes no lock.  1 when written; 0
// on any failure, leaving an existing file as it was and no temporary file.
int WriteMeetFile(const std::string& sPath, const std::string& sBytes);

// WriteMeetFile to sPath, then the copy "<sPath>.bak" with the same bytes.
// The copy is a file of its own, written and synced like the meet file, so
// it survives whatever happens later to the meet file's blocks on disk.
// 1 when both were written; 0 otherwise,
// and when the meet file itself could not be written the copy is untouched.
int WriteMeetFileAndCopy(const std::string& sPath, const std::string& sBytes);

// Reads the meet at sPath into the database, which is emptied first.  Takes
// the meet lock for the whole load and opens the file read-only.  1 when the
// meet was read and repaired; 0 when the file cannot be opened, its version
// is not supported or its body is damaged, and the database is then empty.
int LoadMeetFile(CDatabase* pDatabase, const std::string& sPath);

// The part code of a combined event's round at nPosition when none was set
// ("100", "LJ" ...), or null past the end of its table.  The table is chosen
// by gender and by the size of the event's rounds array (not its number of
// rounds in use): women 7 rounds the heptathlon, else the indoor pentathlon;
// men 10 rounds the decathlon, else the indoor heptathlon.
const char* DefaultPartCode(int nGender, int nRoundsArraySize, int nPosition);
