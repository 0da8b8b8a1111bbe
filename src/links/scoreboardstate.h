// SScoreboardState: what the browser scoreboard shows, for the whole run of
// the program (a member of the application object).  Guarded by the meet
// lock: the pages that change it and the page that draws it hold it.
#pragma once

#include <cstdint>

// A box of the screen: where a text goes and how it is aligned (a CSS
// text-align word).
struct SScoreboardBox {
    int nLeft;
    int nTop;
    int nWidth;
    int nHeight;
    char szAlign[16];
};

// A column of the rows: its left edge, width and alignment.
struct SScoreboardColumn {
    int nLeft;
    int nWidth;
    char szAlign[16];
};

// The layout of one kind of screen: CSS pixels, font sizes in points,
// colours as "#RRGGBB".
struct SScoreboardLayout {
    char szTitleColour[16];
    char szRowColour[16];
    char szInfoColour[16];  // the information box (bottom left)
    char szWindColour[16];  // the wind box (bottom right)
    char szShadowColour[16];
    char szOutlineColour[16];
    SScoreboardBox title;
    int nRowTop;     // top of the first row
    int nRowHeight;  // height and spacing of the rows
    SScoreboardColumn place;
    SScoreboardColumn name;
    SScoreboardColumn team;
    SScoreboardColumn mark;
    SScoreboardColumn points;
    SScoreboardBox info;
    SScoreboardBox wind;
    int nTitleFont;
    int nRowFont;
    int nBoxFont;
    bool bShowMark;
    bool bShowPoints;
};

// The kinds of screen, an index into SScoreboardState::m_aLayout.
enum EScoreboardKind : int {
    kBoardRound = 0,          // a round of an ordinary event
    kBoardCombinedRound = 1,  // a round (part) of a combined event
    kBoardStandings = 2,      // a combined event's standings
    kBoardTeamScores = 3,
    kBoardRace = 4,  // a cross-country race or road race: its finishers, timed or not
};

// A layout with the colours, title box, rows and bottom boxes every kind
// of screen shares.
constexpr SScoreboardLayout MakeScoreboardLayout(SScoreboardColumn place, SScoreboardColumn name,
                                                 SScoreboardColumn team, SScoreboardColumn mark,
                                                 SScoreboardColumn points, int nTitleFont, int nRowFont,
                                                 int nBoxFont, bool bShowMark, bool bShowPoints) {
    // clang-format off
    return {"#FFFF00", "#FFFFFF", "#77FF77", "#77FFFF", "#000000", "#000000",
            {10, 10, 1000, 77, "center"}, 90, 74, place, name, team, mark, points,
            {10, 675, 400, 75, "left"}, {600, 675, 400, 75, "right"}, nTitleFont, nRowFont, nBoxFont,
            bShowMark, bShowPoints};
    // clang-format on
}

// The layouts every screen starts with (nothing changes them at run time).
inline constexpr SScoreboardLayout kDefaultScoreboardLayouts[5] = {
    MakeScoreboardLayout({10, 65, "right"}, {110, 440, "left"}, {580, 200, "left"}, {780, 240, "right"},
                         {0, 0, "right"}, 50, 42, 40, true, false),
    MakeScoreboardLayout({10, 75, "right"}, {120, 365, "left"}, {510, 155, "left"}, {685, 200, "right"},
                         {910, 100, "right"}, 45, 38, 38, true, true),
    MakeScoreboardLayout({10, 75, "right"}, {120, 525, "left"}, {675, 200, "left"}, {875, 200, "right"},
                         {875, 125, "right"}, 50, 42, 40, false, true),
    MakeScoreboardLayout({10, 75, "right"}, {120, 525, "left"}, {120, 750, "left"}, {875, 125, "right"},
                         {875, 125, "right"}, 50, 42, 40, false, true),
    MakeScoreboardLayout({10, 75, "right"}, {120, 365, "left"}, {510, 155, "left"}, {685, 200, "right"},
                         {910, 100, "right"}, 45, 38, 38, true, true),
};

struct SScoreboardState {
    int m_nPage = 0;  // page of the list now shown
    int m_nEventId = 0;
    int m_nRound = 0;  // a combined event's round count + 1: its standings
    int m_nHeat = -1;  // -1: all heats
    bool m_bRestart = true;
    int64_t m_tLastFlip = 0;  // seconds
    int m_nSecondsPerPage = 5;
    int m_nRowsPerPage = 8;
    int m_nShadow = 5;
    bool m_bFollowTiming = false;
    int m_nTimingEventId = 0;
    int m_nTimingRound = 0;
    int m_nTimingHeat = 0;
    bool m_bTeamScores = false;
    int m_nGender = 0;
    int m_nDivision = 0;
    int m_nRaceId = 0;  // team scores of this cross-country race instead (0: the standings)
    bool m_bShowDQ = true;
    bool m_bShowFOUL = true;
    bool m_bShowNH = true;
    bool m_bShowDNF = true;
    bool m_bShowFS = true;
    bool m_bShowPASS = true;
    bool m_bShowDNS = true;
    bool m_bShowNM = true;
    SScoreboardLayout m_aLayout[5] = {kDefaultScoreboardLayouts[0], kDefaultScoreboardLayouts[1],
                                      kDefaultScoreboardLayouts[2], kDefaultScoreboardLayouts[3],
                                      kDefaultScoreboardLayouts[4]};
};
