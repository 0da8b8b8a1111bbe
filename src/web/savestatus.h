// Whether the open meet's last save failed, and why.  The saver sets it
// after every save; until a save succeeds, every page the server sends
// shows it at the top of its body, so officials know when their work is
// not on disk.
#pragma once

#include <string>

// The outcome of the last save: an empty text when it was written, else
// what went wrong (plain text, shown escaped).
void SetMeetSaveProblem(const std::string& sProblem);
// The problem of the last save, or an empty text.
std::string GetMeetSaveProblem();

// The nPage bytes of a page (HTML) with the problem of the last save shown
// right after the page's first <body> tag, into sShown: true then; false
// (sShown untouched) while the last save succeeded and for text that has no
// body (a part of a page that a script loads, which its page shows anyway).
// The answers are sent through here rather than written with the notice,
// so no page can leave it out and no kept answer can outlive a change of it.
bool ShowSaveProblem(const char* pPage, int nPage, std::string& sShown);
