// The desktop window's contents.
#include "app/mainfrm.h"

#include <cstdio>
#include <string>

#include "core/textutil.h"

std::vector<SWindowLine> CMainFrame::GetLines() {
    char szVersion[32];
    return {
        {20, 20, "This window is required for"},
        {20, 40, "Lorvane Track & Field."},
        {20, 80, std::string("Current Version: ") + GetFileVersion(szVersion)},
    };
}

bool CMainFrame::Create() {
    if (m_window.Open({kProgramTitle, kWidth, kHeight, kBackground, kTextColour}, &CMainFrame::GetLines))
        return true;
    for (const SWindowLine& line : GetLines()) printf("%s\n", line.sText.c_str());
    // Standard output is fully buffered when it goes to a pipe or file, so without the flush the
    // lines could stay unseen for as long as the server runs.
    fflush(stdout);
    return false;
}
