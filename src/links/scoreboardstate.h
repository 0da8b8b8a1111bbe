// SScoreboardState: what the browser scoreboard shows, for the whole run of
// the program (a member of the application object).  Guarded by the meet
// lock: the pages that change it and the page that draws it hold it.
#pragma once

#include <cstdint>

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
    bool m_bShowDQ = true;
    bool m_bShowFOUL = true;
    bool m_bShowNH = true;
    bool m_bShowDNF = true;
    bool m_bShowFS = true;
    bool m_bShowPASS = true;
    bool m_bShowDNS = true;
    bool m_bShowNM = true;
};
