// The program's small desktop window: a fixed-size X11 window in the
// bottom-right corner of the screen that paints a few lines of text.  It is
// shown only when a display is available (DISPLAY set and the connection
// opens); without one the caller prints its lines instead.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// One line of text at (nX, nY): the top-left corner of the text, in pixels
// from the top-left corner of the window's client area.
struct SWindowLine {
    int nX;
    int nY;
    std::string sText;
};

// A colour as 0xRRGGBB.
constexpr uint32_t MakeRgb(int r, int g, int b) {
    return (static_cast<uint32_t>(r) << 16) | (static_cast<uint32_t>(g) << 8) | static_cast<uint32_t>(b);
}

struct SWindowLook {
    std::string sTitle;
    int nWidth;
    int nHeight;
    uint32_t rgbBackground;
    uint32_t rgbText;
};

class CDesktopWindow {
public:
    // Asked at every paint for the lines to draw.
    using LinesFn = std::function<std::vector<SWindowLine>()>;

    CDesktopWindow();
    ~CDesktopWindow();
    CDesktopWindow(const CDesktopWindow&) = delete;
    CDesktopWindow& operator=(const CDesktopWindow&) = delete;

    // Opens the window when DISPLAY is set and the display can be opened: a
    // window of the given size that cannot be resized, its right and bottom
    // edges on the work area (_NET_WORKAREA, else the screen).  False when
    // there is no display; nothing is shown then.
    bool Open(const SWindowLook& look, LinesFn fnLines);
    bool IsOpen() const;

    // The display connection to wait on with poll(); -1 without a window.
    int GetFd() const;

    // Handles every event that has arrived (paints, the close button).
    // False once the window has been closed by the user or the display
    // connection was lost; the window is gone then.
    bool HandleEvents();

    // Closes the window and the display connection.
    void Close();

private:
    struct SImpl;
    std::unique_ptr<SImpl> m_pImpl;
};
