// The desktop window on X11 (libx11).
#include "platform/desktopwindow.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdlib>
#include <utility>

namespace {

// Protocol errors (a window already gone, an unknown atom) are not worth
// ending the program for; Xlib's default handler would exit.
int IgnoreXError(Display*, XErrorEvent*) { return 0; }

// The connection is gone.  Returning hands over to the display's exit
// handler below, which marks the window lost instead of calling exit().
int OnXIoError(Display*) { return 0; }

// The Motif window-manager hints: which frame functions and decorations the
// window gets (move, minimise and close; no resizing, no maximising).
struct SMotifHints {
    // Xlib takes the items of a format-32 property as C longs, even where a long has 64 bits, so
    // the fields must stay long-sized and in this order.
    unsigned long nFlags;
    unsigned long nFunctions;
    unsigned long nDecorations;
    long nInputMode;
    unsigned long nStatus;
};
constexpr unsigned long kMwmHintsFunctions = 1, kMwmHintsDecorations = 2;
constexpr unsigned long kMwmFuncMove = 4, kMwmFuncMinimize = 8, kMwmFuncClose = 32;
constexpr unsigned long kMwmDecorBorder = 2, kMwmDecorTitle = 8, kMwmDecorMenu = 16, kMwmDecorMinimize = 32;

}  // namespace

// Holds everything tied to one connection. A null pDisplay means there is no window, and the other
// members are used only while it is set.
struct CDesktopWindow::SImpl {
    Display* pDisplay = nullptr;
    Window window = 0;
    GC gc = nullptr;
    XFontStruct* pFont = nullptr;
    Atom atomDelete = 0;
    unsigned long nBackground = 0;
    unsigned long nText = 0;
    SWindowLook look;
    LinesFn fnLines;
    // Set from inside whichever Xlib call notices the break, so code must test it after such calls
    // and make no further ones once it is true.
    bool bLost = false;

    static void OnConnectionLost(Display*, void* pUser) { static_cast<SImpl*>(pUser)->bLost = true; }

    unsigned long AllocColour(uint32_t rgb) {
        Colormap colormap = DefaultColormap(pDisplay, DefaultScreen(pDisplay));
        XColor colour{};
        // X colour channels have 16 bits. Multiplying by 257 repeats the byte, so 0xFF becomes
        // 0xFFFF and 0x80 becomes 0x8080, and full white stays full.
        colour.red = static_cast<unsigned short>(((rgb >> 16) & 0xFF) * 257);
        colour.green = static_cast<unsigned short>(((rgb >> 8) & 0xFF) * 257);
        colour.blue = static_cast<unsigned short>((rgb & 0xFF) * 257);
        colour.flags = DoRed | DoGreen | DoBlue;
        if (XAllocColor(pDisplay, colormap, &colour)) return colour.pixel;
        // When the server has no cell for the colour, the sum of the channels picks the nearer
        // extreme: 0xC0C0C0 gives 576 and turns white, 0x808080 gives exactly 384 and turns black.
        return ((rgb >> 16) & 0xFF) + ((rgb >> 8) & 0xFF) + (rgb & 0xFF) > 384 ? WhitePixel(pDisplay, 0)
                                                                               : BlackPixel(pDisplay, 0);
    }

    // The work area of the first desktop (the screen without panels), else
    // the whole screen.
    void WorkArea(int& x, int& y, int& w, int& h) {
        int nScreen = DefaultScreen(pDisplay);
        x = 0;
        y = 0;
        w = DisplayWidth(pDisplay, nScreen);
        h = DisplayHeight(pDisplay, nScreen);
        // True asks only for an existing atom. None then means that nothing has defined the
        // property, and the whole-screen values set above stand.
        Atom atomWorkArea = XInternAtom(pDisplay, "_NET_WORKAREA", True);
        if (atomWorkArea == None) return;
        Atom actualType = None;
        int nFormat = 0;
        unsigned long nItems = 0, nAfter = 0;
        unsigned char* pData = nullptr;
        if (XGetWindowProperty(pDisplay, RootWindow(pDisplay, nScreen), atomWorkArea, 0, 4, False, XA_CARDINAL,
                               &actualType, &nFormat, &nItems, &nAfter, &pData) == Success &&
            actualType == XA_CARDINAL && nFormat == 32 && nItems >= 4) {
            // Format-32 data comes back as an array of long, not of 32-bit integers: x, y, width,
            // height.
            const long* pArea = reinterpret_cast<const long*>(pData);
            if (pArea[2] > 0 && pArea[3] > 0) {
                x = static_cast<int>(pArea[0]);
                y = static_cast<int>(pArea[1]);
                w = static_cast<int>(pArea[2]);
                h = static_cast<int>(pArea[3]);
            }
        }
        // Outside the check above, since a reply that fails it may still have allocated a buffer.
        if (pData) XFree(pData);
    }

    void Paint() {
        XSetForeground(pDisplay, gc, nBackground);
        // Clearing the full area first removes text left by an earlier paint whose lines were
        // longer or placed elsewhere.
        XFillRectangle(pDisplay, window, gc, 0, 0, static_cast<unsigned>(look.nWidth),
                       static_cast<unsigned>(look.nHeight));
        XSetForeground(pDisplay, gc, nText);
        XSetBackground(pDisplay, gc, nBackground);
        // X draws text from its baseline while nY is the top edge, so the ascent is added: nY 20
        // with ascent 11 draws at 31. The 10 stands in when no font could be loaded.
        const int nAscent = pFont ? pFont->ascent : 10;
        for (const SWindowLine& line : fnLines ? fnLines() : std::vector<SWindowLine>{})
            XDrawImageString(pDisplay, window, gc, line.nX, line.nY + nAscent, line.sText.data(),
                             static_cast<int>(line.sText.size()));
        XFlush(pDisplay);
    }

    // Releases resources before the connection they belong to, then resets the handles, so a
    // second call returns at once. The caller passes false after a lost connection.
    void Destroy(bool bConnectionUsable) {
        if (!pDisplay) return;
        // A lost connection cannot be closed cleanly (Xlib would try to
        // talk to the server again); its memory is left to the process end.
        if (bConnectionUsable) {
            if (pFont) XFreeFont(pDisplay, pFont);
            if (gc) XFreeGC(pDisplay, gc);
            if (window) XDestroyWindow(pDisplay, window);
            XCloseDisplay(pDisplay);
        }
        pDisplay = nullptr;
        window = 0;
        gc = nullptr;
        pFont = nullptr;
    }
};

CDesktopWindow::CDesktopWindow() : m_pImpl(std::make_unique<SImpl>()) {}

CDesktopWindow::~CDesktopWindow() { Close(); }

bool CDesktopWindow::Open(const SWindowLook& look, LinesFn fnLines) {
    // Must come before bLost is reset, because Close reads that flag to decide whether the old
    // connection can still be used.
    Close();
    const char* szDisplay = getenv("DISPLAY");
    if (!szDisplay || !*szDisplay) return false;
    SImpl& w = *m_pImpl;
    w.bLost = false;
    w.look = look;
    w.fnLines = std::move(fnLines);
    w.pDisplay = XOpenDisplay(nullptr);
    if (!w.pDisplay) return false;
    XSetErrorHandler(IgnoreXError);
    XSetIOErrorHandler(OnXIoError);
    // The handler keeps the address of the SImpl, which stays the same because the object lives on
    // the heap for the whole life of the window.
    XSetIOErrorExitHandler(w.pDisplay, &SImpl::OnConnectionLost, &w);

    int nScreen = DefaultScreen(w.pDisplay);
    w.nBackground = w.AllocColour(look.rgbBackground);
    w.nText = w.AllocColour(look.rgbText);
    int nAreaX, nAreaY, nAreaW, nAreaH;
    w.WorkArea(nAreaX, nAreaY, nAreaW, nAreaH);
    // Right-aligns the window: an area starting at 0 and 1920 wide with a 400 wide window gives x
    // 1520. The next line does the same for the bottom edge.
    const int nX = nAreaX + nAreaW - look.nWidth;
    const int nY = nAreaY + nAreaH - look.nHeight;

    XSetWindowAttributes attributes{};
    attributes.background_pixel = w.nBackground;
    // Exposure brings the paint requests and StructureNotify the DestroyNotify; client messages
    // arrive without being selected.
    attributes.event_mask = ExposureMask | StructureNotifyMask;
    w.window = XCreateWindow(w.pDisplay, RootWindow(w.pDisplay, nScreen), nX, nY,
                             static_cast<unsigned>(look.nWidth), static_cast<unsigned>(look.nHeight), 0,
                             CopyFromParent, InputOutput, CopyFromParent, CWBackPixel | CWEventMask, &attributes);

    // Fixed size at a place of our own choosing.
    XSizeHints* pSize = XAllocSizeHints();
    // Equal minimum and maximum sizes tell the window manager not to offer resizing. The US flags
    // present the position as the user's choice, which window managers tend to respect more than a
    // program's.
    pSize->flags = USPosition | USSize | PPosition | PSize | PMinSize | PMaxSize;
    pSize->x = nX;
    pSize->y = nY;
    pSize->width = pSize->min_width = pSize->max_width = look.nWidth;
    pSize->height = pSize->min_height = pSize->max_height = look.nHeight;
    XSetWMNormalHints(w.pDisplay, w.window, pSize);
    XFree(pSize);

    XStoreName(w.pDisplay, w.window, look.sTitle.c_str());
    // The title is stored a second time as UTF-8, which window managers following the EWMH
    // convention prefer to the older name property.
    Atom atomNetName = XInternAtom(w.pDisplay, "_NET_WM_NAME", False);
    Atom atomUtf8 = XInternAtom(w.pDisplay, "UTF8_STRING", False);
    XChangeProperty(w.pDisplay, w.window, atomNetName, atomUtf8, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(look.sTitle.data()),
                    static_cast<int>(look.sTitle.size()));
    XClassHint* pClass = XAllocClassHint();
    char szName[] = "lorvane";
    char szClass[] = "Lorvane";
    pClass->res_name = szName;
    pClass->res_class = szClass;
    XSetClassHint(w.pDisplay, w.window, pClass);
    XFree(pClass);

    SMotifHints motif{kMwmHintsFunctions | kMwmHintsDecorations, kMwmFuncMove | kMwmFuncMinimize | kMwmFuncClose,
                      kMwmDecorBorder | kMwmDecorTitle | kMwmDecorMenu | kMwmDecorMinimize, 0, 0};
    Atom atomMotif = XInternAtom(w.pDisplay, "_MOTIF_WM_HINTS", False);
    // The property's type is its own atom, and 5 counts longs, not bytes, so it must match the
    // number of fields in SMotifHints.
    XChangeProperty(w.pDisplay, w.window, atomMotif, atomMotif, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&motif), 5);

    // Taking part in this protocol turns the close button into a ClientMessage that HandleEvents
    // can answer; otherwise the window manager would typically cut the connection.
    w.atomDelete = XInternAtom(w.pDisplay, "WM_DELETE_WINDOW", False);
    XSetWMProtocols(w.pDisplay, w.window, &w.atomDelete, 1);

    w.gc = XCreateGC(w.pDisplay, w.window, 0, nullptr);
    w.pFont = XLoadQueryFont(w.pDisplay, "-misc-fixed-medium-r-normal--13-*-*-*-*-*-iso8859-1");
    // If this fails too, pFont stays null, the GC keeps its default font and Paint uses its fixed
    // ascent.
    if (!w.pFont) w.pFont = XLoadQueryFont(w.pDisplay, "fixed");
    if (w.pFont) XSetFont(w.pDisplay, w.gc, w.pFont->fid);

    XMapWindow(w.pDisplay, w.window);
    XFlush(w.pDisplay);
    // Any call since the connection opened may have lost it, so success is decided only here,
    // after the flush.
    if (w.bLost) {
        w.Destroy(false);
        return false;
    }
    return true;
}

bool CDesktopWindow::IsOpen() const { return m_pImpl->pDisplay != nullptr; }

int CDesktopWindow::GetFd() const { return m_pImpl->pDisplay ? ConnectionNumber(m_pImpl->pDisplay) : -1; }

bool CDesktopWindow::HandleEvents() {
    SImpl& w = *m_pImpl;
    if (!w.pDisplay) return false;
    bool bClosed = false;
    bool bPaint = false;
    // Empties the queue completely, since events Xlib has already read from the socket would not
    // wake a poll on the descriptor. bLost is tested first to keep XPending off a dead connection.
    while (!w.bLost && XPending(w.pDisplay) > 0) {
        XEvent event;
        XNextEvent(w.pDisplay, &event);
        switch (event.type) {
            case Expose:
                // The count says how many Expose events still follow, so a burst for several
                // uncovered areas leads to one full paint after the loop.
                if (event.xexpose.count == 0) bPaint = true;
                break;
            case ClientMessage:
                // The first data item names the protocol; other client messages are ignored.
                if (static_cast<Atom>(event.xclient.data.l[0]) == w.atomDelete) bClosed = true;
                break;
            case DestroyNotify:
                if (event.xdestroywindow.window == w.window) {
                    // The server has already destroyed the window, so clearing the id keeps
                    // Destroy from doing it again.
                    w.window = 0;
                    bClosed = true;
                }
                break;
            default:
                break;
        }
    }
    // Loss is handled before the close request, because Destroy(true) would talk to the server.
    if (w.bLost) {
        w.Destroy(false);
        return false;
    }
    if (bClosed) {
        w.Destroy(true);
        return false;
    }
    if (bPaint) w.Paint();
    return !w.bLost;
}

void CDesktopWindow::Close() { m_pImpl->Destroy(!m_pImpl->bLost); }
