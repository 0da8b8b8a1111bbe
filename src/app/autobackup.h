// Automatic backup: while a meet is open, a background worker puts a zip of
// the meet file into the meet folder every five minutes and keeps the last
// five.  Generation 1 is the newest, 5 the oldest; the generation is the
// number before ".zip" and the rest of the name, made from the time of the
// backup, stays through the rotation:
//
//   AutoBackup 1-2-26 9.05.00.1.zip  ->  AutoBackup 1-2-26 9.05.00.2.zip
#pragma once

#include <ctime>
#include <string>

inline constexpr int kAutoBackupGenerations = 5;

// "<folder>/AutoBackup M-D-YY H.MM.SS.1.zip" for local time t.
std::string MakeAutoBackupName(const std::string& sFolder, time_t t);

// Deletes generation 5 and moves 4 .. 1 one generation older, for every
// file in sFolder matching "AutoBackup*.N.zip" (any case).  Failures are
// ignored; an existing file is never replaced.
void RotateAutoBackups(const std::string& sFolder);
