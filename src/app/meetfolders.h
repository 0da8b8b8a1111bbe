// Where a meet's folder is: the folder a page or the save names, and the
// folder a new meet gets on its first save.  Each meet lives in a folder of
// its own under the meets folder, holding "MeetData.LVM", its ".bak" copy,
// the automatic backups and the timing folders.
#pragma once

#include <string>

#include "platform/clock.h"

// The longest folder path a meet keeps (its folder field holds 255
// characters and a terminator).
inline constexpr size_t kMaxMeetFolderPath = 255;

// The folder szFolder names: a text containing '/' is a full path (a '\'
// counts as '/'), anything else a folder under sMeetsDir.  Empty when the
// result is empty or longer than kMaxMeetFolderPath, so it cannot be cut
// short and land somewhere else.
std::string ResolveMeetFolder(const std::string& sMeetsDir, const char* szFolder);

// The folder for a meet saved for the first time: its name with everything
// but letters, digits and blanks turned into '_', under sMeetsDir.  When
// that name is taken, "<name> (M-D-YY H.MM)" with the time given, and when
// that is taken too " 2", " 3", ... after it.  Empty when the meet has no
// name or the path would be too long.
std::string MakeNewMeetFolder(const std::string& sMeetsDir, const char* szMeetName, const SLocalTime& now);
