// CMainFrame: the program's desktop window.  The whole user interface is
// the browser; the window only shows that the server runs and which version
// it is, and closing it ends the program.  Without a display its three
// lines are printed on standard output at start instead.
#pragma once

#include <vector>

#include "platform/desktopwindow.h"

inline constexpr const char* kProgramTitle = "Lorvane Track & Field";

class CMainFrame {
public:
    static constexpr int kWidth = 300;
    static constexpr int kHeight = 150;
    static constexpr uint32_t kTextColour = MakeRgb(0, 150, 150);
    static constexpr uint32_t kBackground = MakeRgb(255, 200, 200);

    // Shows the window when a display is available, else prints the lines.
    // True when the window is shown.
    bool Create();

    // The three lines, with the version read anew at each call.
    static std::vector<SWindowLine> GetLines();

    CDesktopWindow& GetWindow() { return m_window; }

private:
    CDesktopWindow m_window;
};
