// Whether the open meet's last save failed, and why.  The saver sets it
// after every save; the meet header shows it at the top of the pages until
// a save succeeds, so officials know when their work is not on disk.
#pragma once

#include <string>

// The outcome of the last save: an empty text when it was written, else
// what went wrong (plain text, shown escaped).
void SetMeetSaveProblem(const std::string& sProblem);
// The problem of the last save, or an empty text.
std::string GetMeetSaveProblem();
