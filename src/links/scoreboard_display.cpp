// The browser scoreboard's screen.
#include "links/scoreboard_display.h"

#include <charconv>
#include <cstdarg>
#include <cstdio>
#include <ctime>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "core/database.h"
#include "core/lock.h"
#include "core/mark.h"
#include "core/shownmarks.h"
#include "core/textutil.h"
#include "core/vocabulary.h"
#include "links/scoreboardstate.h"
#include "platform/clock.h"
#include "reports/textfit.h"
#include "rules/combinedstandings.h"
#include "rules/crosscountry.h"
#include "rules/roundscoring.h"
#include "rules/teamstandings.h"
#include "web/appservices.h"
#include "web/escape.h"
#include "web/racescores.h"
#include "web/webbuffer.h"

namespace {

void AppendInt(std::string* ps, int n) {
    char sz[16];
    const auto result = std::to_chars(sz, sz + sizeof(sz), n);
    ps->append(sz, result.ptr);
}

// One div (a screen holds about a thousand: written without printf).
void AppendPositionedText(std::string* ps, std::string_view text, int nLeft, int nTop, int nWidth,
                          int nHeight, int nFontSize, const char* szColour, const char* szAlign) {
    ps->append("<div style=\"width: ");
    AppendInt(ps, nWidth);
    ps->append("px; height: ");
    AppendInt(ps, nHeight);
    ps->append("px; position: absolute; left: ");
    AppendInt(ps, nLeft);
    ps->append("px; top: ");
    AppendInt(ps, nTop);
    ps->append("px; color: ");
    ps->append(szColour);
    ps->append("; font-weight: bold; font-size: ");
    AppendInt(ps, nFontSize);
    ps->append("pt; clip:rect(0px,");
    AppendInt(ps, nWidth);
    ps->append("px,");
    AppendInt(ps, nHeight);
    ps->append("px,0px); text-align: ");
    ps->append(szAlign);
    ps->append("; white-space:nowrap; font-family:arial,sans-serif;\">");
    ps->append(text);
    ps->append("</div>\n");
}

void AppendOutlinedText(std::string* ps, std::string_view text, int nLeft, int nTop, int nWidth, int nHeight,
                        int nShadow, int nFontSize, const char* szColour, const char* szOutlineColour,
                        const char* szShadowColour, const char* szAlign) {
    static constexpr int kShadowSteps[5][2] = {{0, 2}, {1, 2}, {2, 0}, {2, 1}, {2, 2}};
    static constexpr int kOutline[8][2] = {{-1, -1}, {-1, 0}, {-1, 1}, {0, -1},
                                           {0, 1},   {1, -1}, {1, 0},  {1, 1}};
    for (int i = 0; i < nShadow; ++i)
        for (const auto& step : kShadowSteps)
            AppendPositionedText(ps, text, nLeft + step[0] + i, nTop + step[1] + i, nWidth, nHeight,
                                 nFontSize, szShadowColour, szAlign);
    for (const auto& step : kOutline)
        AppendPositionedText(ps, text, nLeft + step[0], nTop + step[1], nWidth, nHeight, nFontSize,
                             szOutlineColour, szAlign);
    AppendPositionedText(ps, text, nLeft, nTop, nWidth, nHeight, nFontSize, szColour, szAlign);
}

// Whether a row with this status mark stays on the board.  The invalid
// mark, DQ as a mark and "nwi" never do.
bool KeepStatus(const SScoreboardState& state, int nValue) {
    switch (nValue) {
        case kMarkFoul:
            return state.m_bShowFOUL;
        case kMarkNoHeight:
            return state.m_bShowNH;
        case kMarkDidNotFinish:
            return state.m_bShowDNF;
        case kMarkFalseStart:
            return state.m_bShowFS;
        case kMarkPass:
            return state.m_bShowPASS;
        case kMarkDidNotStart:
            return state.m_bShowDNS;
        case kMarkNoMark:
            return state.m_bShowNM;
        default:
            return false;
    }
}

constexpr std::string_view kTeamScores = " Team Scores";

std::string AfterEvents(int nCount) {
    return FormatString("After %d Event%s", nCount, nCount >= 2 ? "s" : "");
}

// CSS points per pixel.
constexpr double kPointsPerPixel = 0.75;

// A text in a box nWidth pixels wide, in the board's bold Arial (whose
// widths are Helvetica's): set smaller than *pnFontSize points when it is
// too wide, then cut at its end with an ellipsis, keeping its last nKeepEnd
// characters.  Returns it as HTML; *pnFontSize becomes the size to draw at.
std::string FitBoardText(std::string_view text, int nWidth, int* pnFontSize, size_t nKeepEnd = 0) {
    const STextFit fit =
        FitText(EStdFont::kHelveticaBold, text, *pnFontSize, nWidth * kPointsPerPixel, nKeepEnd);
    // Whole points, rounded down: a fitted text only gets narrower.
    if (fit.dSize < *pnFontSize) *pnFontSize = static_cast<int>(fit.dSize);
    if (!fit.bCut) return HtmlTextEscape(text.substr(0, fit.nKeep));
    return HtmlTextEscape(text.substr(0, fit.nKeep)) + "&#8230;" +
           HtmlTextEscape(text.substr(text.size() - fit.nEnd));
}

// Draws the screen's outlined texts with one state's shadow and one
// layout's colours.  Texts come as they are stored and are fitted into
// their boxes.
class CBoardPainter {
public:
    CBoardPainter(std::string* psScreen, const SScoreboardState& state, const SScoreboardLayout& layout)
        : m_psScreen(psScreen), m_state(state), m_layout(layout) {}

    // The last nKeepEnd characters stay when the text is cut.
    void Box(const SScoreboardBox& box, int nFont, const char* szColour, std::string_view text,
             size_t nKeepEnd = 0) const {
        const std::string sHtml = FitBoardText(text, box.nWidth, &nFont, nKeepEnd);
        AppendOutlinedText(m_psScreen, sHtml, box.nLeft, box.nTop, box.nWidth, box.nHeight, m_state.m_nShadow,
                           nFont, szColour, m_layout.szOutlineColour, m_layout.szShadowColour, box.szAlign);
    }
    // A cell of a row; an empty cell draws nothing.
    void Cell(const SScoreboardColumn& column, int nTop, std::string_view text) const {
        if (text.empty()) return;
        int nFont = m_layout.nRowFont;
        const std::string sHtml = FitBoardText(text, column.nWidth, &nFont);
        AppendOutlinedText(m_psScreen, sHtml, column.nLeft, nTop, column.nWidth, m_layout.nRowHeight,
                           m_state.m_nShadow, nFont, m_layout.szRowColour, m_layout.szOutlineColour,
                           m_layout.szShadowColour, column.szAlign);
    }

private:
    std::string* m_psScreen;
    const SScoreboardState& m_state;
    const SScoreboardLayout& m_layout;
};

std::string NumberCell(int n) { return n >= 1 ? std::to_string(n) : std::string(); }

std::string PointsCell(float fPoints) {
    return (fPoints >= 1.0f && fPoints < 1e9f) ? std::to_string(static_cast<int>(fPoints)) : std::string();
}

std::string AthleteName(const CAthlete* pAthlete) {
    return std::string(pAthlete->m_szLastName) + ", " + pAthlete->m_szFirstName;
}

// Whether a kind of screen shows a round's rows.
bool IsRoundScreen(int nKind) {
    return nKind == kBoardRound || nKind == kBoardCombinedRound || nKind == kBoardRace;
}

// The list a screen shows.
struct SBoardList {
    bool bStartList = false;
    std::vector<CResult*> apRows;  // a round's screens
    std::vector<STeamStanding> aTeams;   // team scores
    std::vector<SCrossCountryTeam> aRaceTeams;  // a cross-country race's team scores
    std::vector<SCombinedStanding> aStandings;
    int Size(int nKind) const {
        const size_t n = nKind == kBoardTeamScores  ? aTeams.size() + aRaceTeams.size()
                         : nKind == kBoardStandings ? aStandings.size()
                                                    : apRows.size();
        return static_cast<int>(n);
    }
};

// The last screen's list and text.  Used again only in a read-only hold of
// the meet lock while the meet's change count has not moved (see CLock), so
// its record pointers are those the list would be made of again.  Guarded
// by the meet lock.
struct SBoardCache {
    std::string sKey;  // what the list was made for; empty: nothing kept
    uint64_t nStamp = 0;
    SBoardList list;
    int nPage = -1;  // the page sText shows
    std::string sText;
};
SBoardCache g_boardCache;
// Guards the board's state (its page and clock) and g_boardCache: writing
// the screen changes them, also in a shared hold of the meet lock, where
// several pages run at once.  Taken after the meet lock.
std::mutex g_boardMutex;

// Everything besides the meet that a screen's list and text depend on.
std::string ScreenKey(const CDatabase* pMeet, const SScoreboardState& state, int nKind) {
    const bool abFlags[] = {state.m_bShowDQ, state.m_bShowFOUL, state.m_bShowNH,  state.m_bShowDNF,
                            state.m_bShowFS, state.m_bShowPASS, state.m_bShowDNS, state.m_bShowNM};
    std::string sFlags;
    for (bool b : abFlags) sFlags += b ? '1' : '0';
    return FormatString("%p %p %d %d %d %d %d %d %d %d %d %s", static_cast<const void*>(pMeet),
                        static_cast<const void*>(&state), nKind, state.m_nEventId, state.m_nRound,
                        state.m_nHeat, state.m_nGender, state.m_nDivision, state.m_nRaceId,
                        state.m_nRowsPerPage, state.m_nShadow, sFlags.c_str());
}

// The screen's list: the teams, the standings, or the round's rows that
// stay on the board in the board's order.
void BuildList(CDatabase* pMeet, const SScoreboardState& state, int nKind, CEvent* pEvent, SBoardList* pList,
               CLock* pLock) {
    CLock lock(pLock);
    *pList = SBoardList();
    if (nKind == kBoardTeamScores && state.m_nRaceId != 0) {
        pList->aRaceTeams = GetCrossCountryTeams(pMeet, state.m_nRaceId, &lock);
        return;
    }
    if (nKind == kBoardTeamScores) {
        pList->aTeams = GetTeamStandings(pMeet, state.m_nGender, state.m_nDivision, &lock);
        return;
    }
    if (nKind == kBoardStandings) {
        pList->aStandings = GetCombinedStandings(pMeet, pEvent->m_nId, &lock, -1);
        return;
    }
    // Scored, not only placed: the screen shows each row's points.  A
    // race's finishers are its results, timed or not: never a start list.
    CDataArray<CResult*> aPlaced = ScoreRound(pMeet, pEvent->m_nId, state.m_nRound, &lock);
    const CRound* pRound = pEvent->GetRound(state.m_nRound, &lock);
    if (!pRound) return;
    SBoardOrder order{state.m_nHeat >= 0, RoundTypeBits(*pEvent, *pRound)};
    const bool bStartList = nKind != kBoardRace && aPlaced.GetSize() > 0 &&
                            RowResult(*pEvent, *pRound, **aPlaced.GetAt(0)).m_nValue == 0;
    CDataArray<CResult*> aRows;
    for (int i = 0; i < aPlaced.GetSize(); ++i) {
        CResult* pRow = *aPlaced.GetAt(i);
        const int nValue = RowResult(*pEvent, *pRound, *pRow).m_nValue;
        if (state.m_nHeat >= 0 && pRow->m_nHeat != state.m_nHeat) continue;
        if (pRow->m_nDisqualified && !state.m_bShowDQ) continue;
        if (nValue < 0 && !KeepStatus(state, nValue)) continue;
        if (nValue == 0 && !bStartList && !IsRaceFinisher(*pEvent, *pRow)) continue;
        aRows.Add(pRow, &lock);
    }
    aRows.Sort(CompareScoreboardEntries, &order, &lock);
    pList->bStartList = bStartList;
    for (int i = 0; i < aRows.GetSize(); ++i) pList->apRows.push_back(*aRows.GetAt(i));
}

// Draws the screen of a list: title, the rows of the state's page, the
// wind and information boxes.
void DrawScreen(CDatabase* pMeet, const SScoreboardState& state, int nKind, CEvent* pEvent, CRound* pRound,
                int nType, const SBoardList& list, std::string* psScreen, CLock* pLock) {
    CLock lock(pLock);
    const bool bRoundScreen = IsRoundScreen(nKind);
    const int nSize = list.Size(nKind);
    const int nRowsPerPage = state.m_nRowsPerPage;
    const int64_t nFirst = static_cast<int64_t>(state.m_nPage) * nRowsPerPage;
    // The title.
    const SScoreboardLayout& layout = state.m_aLayout[nKind];
    const CBoardPainter paint(psScreen, state, layout);
    std::string sTitle;
    if (nKind == kBoardTeamScores && state.m_nRaceId != 0) {
        sTitle = RaceScoresTitle(pMeet, state.m_nRaceId, &lock);
    } else if (nKind == kBoardTeamScores) {
        if (state.m_nGender < 1 || state.m_nGender > 2)
            sTitle =
                std::string(GetGenderName(*pMeet, 2, 1, true)) + " and " + GetGenderName(*pMeet, 1, 1, true);
        else
            sTitle = GetGenderName(*pMeet, state.m_nGender, 1, true);
        if (const CDivision* pDivision = pMeet->GetDivision(state.m_nDivision, &lock))
            sTitle += " " + pDivision->m_noteName.GetText(&lock);
        sTitle += kTeamScores;
    } else {
        sTitle = std::string(GetGenderName(*pMeet, pEvent->m_nGender, 1, true)) + " " +
                 (pEvent->m_szShortName[0] ? pEvent->m_szShortName : pEvent->m_szName);
    }
    paint.Box(layout.title, layout.nTitleFont, layout.szTitleColour, sTitle,
              nKind == kBoardTeamScores ? kTeamScores.size() : 0);
    if (nSize == 0) return;

    // The rows of the page.
    for (int i = 0; i < nRowsPerPage && nFirst + i < nSize; ++i) {
        const int n = static_cast<int>(nFirst + i);
        const int nTop = layout.nRowTop + layout.nRowHeight * i;
        if (nKind == kBoardTeamScores && !list.aRaceTeams.empty()) {
            // An incomplete team has no place and no sum (both 0): its
            // count of runners follows its name.
            const SCrossCountryTeam& team = list.aRaceTeams[static_cast<size_t>(n)];
            paint.Cell(layout.place, nTop, NumberCell(team.m_nPlace));
            paint.Cell(layout.team, nTop,
                       team.IsIncomplete()
                           ? std::string(team.m_pTeam->m_szName) + " (" + RaceTeamPlacesText(team) + ")"
                           : team.m_pTeam->m_szName);
            if (layout.bShowPoints) paint.Cell(layout.points, nTop, NumberCell(team.m_nScore));
            continue;
        }
        if (nKind == kBoardTeamScores) {
            const STeamStanding& standing = list.aTeams[static_cast<size_t>(n)];
            paint.Cell(layout.place, nTop, NumberCell(standing.m_nPlace));
            paint.Cell(layout.team, nTop, standing.m_pTeam->m_szName);
            if (layout.bShowPoints) paint.Cell(layout.points, nTop, PointsCell(standing.m_fPoints));
            continue;
        }
        if (nKind == kBoardStandings) {
            const SCombinedStanding& standing = list.aStandings[static_cast<size_t>(n)];
            const CAthlete* pAthlete = standing.m_pAthlete;
            const CTeam* pTeam = pMeet->GetTeam(pAthlete->m_nTeamId, &lock);
            if (!pTeam) pTeam = pMeet->GetTeam(0, &lock);
            paint.Cell(layout.place, nTop, NumberCell(n + 1));
            paint.Cell(layout.name, nTop, AthleteName(pAthlete));
            if (pTeam) paint.Cell(layout.team, nTop, pTeam->m_szAbbrev);
            if (layout.bShowPoints) paint.Cell(layout.points, nTop, PointsCell(standing.m_fPoints));
            continue;
        }
        const CResult* pRow = list.apRows[static_cast<size_t>(n)];
        const CRelayTeam* pRelay = nullptr;
        const CAthlete* pAthlete = nullptr;
        int nTeamId = 0;
        if (pRow->m_nRelayTeamId) {
            pRelay = pMeet->GetRelayTeam(pRow->m_nRelayTeamId, &lock);
            if (!pRelay) continue;
            nTeamId = pRelay->m_nTeamId;
        } else {
            pAthlete = pMeet->GetAthlete(pRow->m_nAthleteId, &lock);
            if (!pAthlete) continue;
            nTeamId = pAthlete->m_nTeamId;
        }
        // A missing team and no unattached team either: the team cell
        // stays empty.
        const CTeam* pTeam = pMeet->GetTeam(nTeamId, &lock);
        if (!pTeam) pTeam = pMeet->GetTeam(0, &lock);

        const CMark mark = RowResult(*pEvent, *pRound, *pRow);
        std::string sPlace;
        if (mark.m_nValue < 0) {
            char szStatus[kMarkTextSize];
            const std::string sStatus = mark.Format(szStatus);
            sPlace = sStatus.size() > 2 ? sStatus.substr(sStatus.size() - 2) : sStatus;
        } else if (pRow->m_nDisqualified) {
            sPlace = "dq";
        } else if (list.bStartList) {
            sPlace = NumberCell(pRow->m_nLane + 1);
        } else {
            sPlace = NumberCell(state.m_nHeat < 0 ? pRow->m_nPlace : pRow->m_nHeatPlace);
        }
        paint.Cell(layout.place, nTop, sPlace);
        if (pRelay) {
            if (pTeam) paint.Cell(layout.name, nTop, pTeam->m_szName);
            if (pRelay->m_cLetter) paint.Cell(layout.team, nTop, std::string(1, pRelay->m_cLetter));
        } else {
            paint.Cell(layout.name, nTop, AthleteName(pAthlete));
            if (pTeam) paint.Cell(layout.team, nTop, pTeam->m_szAbbrev);
        }
        if (layout.bShowMark && mark.m_nValue >= 1 && !pRow->m_nDisqualified)
            paint.Cell(layout.mark, nTop, EventMarkText(*pEvent, mark));
        if (layout.bShowPoints) paint.Cell(layout.points, nTop, PointsCell(pRow->m_fPoints));
    }

    // The wind of the one heat shown: the heat chosen, or the only heat of
    // the rows listed (a final of one heat shown whole).
    int nShownHeat = state.m_nHeat;
    if (nShownHeat < 0 && !list.apRows.empty()) {
        nShownHeat = list.apRows[0]->m_nHeat;
        for (const CResult* pRow : list.apRows)
            if (pRow->m_nHeat != nShownHeat) nShownHeat = -1;
    }
    if (bRoundScreen && (nType & (ET_RUNNING | ET_RELAY)) && nShownHeat >= 0) {
        const CMark wind = HeatWind(*pEvent, *pRound, nShownHeat);
        if (wind.m_nValue > 0)
            paint.Box(layout.wind, layout.nBoxFont, layout.szWindColour,
                      "Wind: " + MarkTextIn(wind, kMarkWind, 0));
    }

    // What the list is: events scored, the heat, or the round.
    std::string sInfo;
    if (nKind == kBoardTeamScores && state.m_nRaceId != 0) {
        // A race's team scores are its own: no count of events.
    } else if (nKind == kBoardTeamScores) {
        sInfo = AfterEvents(CountScoredEvents(pMeet, state.m_nGender, state.m_nDivision, &lock));
    } else if (nKind == kBoardStandings) {
        const int nParts = list.aStandings[0].m_nParts;
        sInfo = nParts == pEvent->m_nRounds ? std::string("Final") : AfterEvents(nParts);
    } else if (state.m_nHeat >= 0) {
        const int nHeats = pMeet->GetNextHeatNumber(pEvent->m_nId, state.m_nRound, &lock);
        const bool bLastRound = state.m_nRound == pEvent->m_nRounds - 1;
        if (nHeats == 1 && (bLastRound || pEvent->IsType(ET_COMBINED)))
            sInfo = "Final";
        else
            sInfo = FormatString("%s %d of %d", bLastRound ? "Section" : "Heat", state.m_nHeat + 1, nHeats);
    } else if (nKind == kBoardCombinedRound) {
        sInfo = pRound->m_noteName.GetText(&lock);
    } else {
        sInfo = GetRoundKindName(state.m_nRound, pEvent->m_nRounds, pEvent->m_nType);
    }
    paint.Box(layout.info, layout.nBoxFont, layout.szInfoColour, sInfo);
}

}  // namespace

void WritePositionedText(CWebBuffer* pPage, const char* szText, int nLeft, int nTop, int nWidth, int nHeight,
                         int nFontSize, const char* szColour, const char* szAlign) {
    std::string sDiv;
    AppendPositionedText(&sDiv, szText, nLeft, nTop, nWidth, nHeight, nFontSize, szColour, szAlign);
    pPage->Printf("%s", sDiv.c_str());
}

void WriteOutlinedText(CWebBuffer* pPage, const char* szText, int nLeft, int nTop, int nWidth, int nHeight,
                       int nShadow, int nFontSize, const char* szColour, const char* szOutlineColour,
                       const char* szShadowColour, const char* szAlign) {
    std::string sDivs;
    AppendOutlinedText(&sDivs, szText, nLeft, nTop, nWidth, nHeight, nShadow, nFontSize, szColour,
                       szOutlineColour, szShadowColour, szAlign);
    pPage->Printf("%s", sDivs.c_str());
}

int CompareScoreboardEntries(CResult* const* a, CResult* const* b, void* pContext, CLock* /*pLock*/) {
    const CResult& x = **a;
    const CResult& y = **b;
    const bool bDqX = x.m_nDisqualified != 0;
    const bool bDqY = y.m_nDisqualified != 0;
    if (!bDqX && !bDqY) {
        // By the place the board shows, as every other view orders: a
        // judge's place may put a slower row first.
        const SBoardOrder order = pContext ? *static_cast<const SBoardOrder*>(pContext) : SBoardOrder();
        const bool bByHeat = order.m_bByHeat;
        const int nPlaceX = bByHeat ? x.m_nHeatPlace : x.m_nPlace;
        const int nPlaceY = bByHeat ? y.m_nHeatPlace : y.m_nPlace;
        if (nPlaceX > 0 || nPlaceY > 0) {
            if (nPlaceX <= 0 || nPlaceY <= 0) return nPlaceX > 0 ? -1 : 1;
            if (nPlaceX != nPlaceY) return nPlaceX < nPlaceY ? -1 : 1;
        }
        const CMark markX = ResultOfRound(order.m_nTypeBits, x.m_markResult);
        const CMark markY = ResultOfRound(order.m_nTypeBits, y.m_markResult);
        const int nX = markX.m_nValue;
        const int nY = markY.m_nValue;
        if (nX != nY) {
            if (nX > 0 && nY > 0) {
                if (markX < markY) return -1;
                if (markY < markX) return 1;
            } else {
                // Results, then rows without one, then status rows.
                return nX > nY ? -1 : 1;
            }
        }
    } else if (bDqX != bDqY) {
        return bDqX ? 1 : -1;
    }
    if (x.m_nHeat != y.m_nHeat) return x.m_nHeat < y.m_nHeat ? -1 : 1;
    if (x.m_nLane != y.m_nLane) return x.m_nLane < y.m_nLane ? -1 : 1;
    return 0;
}

int64_t ScoreboardClockSeconds() {
    const SLocalTime now = GetLocalTime();
    struct tm tm = {};
    tm.tm_year = now.nYear - 1900;
    tm.tm_mon = now.nMonth - 1;
    tm.tm_mday = now.nDay;
    tm.tm_hour = now.nHour;
    tm.tm_min = now.nMinute;
    tm.tm_sec = now.nSecond;
    return static_cast<int64_t>(timegm(&tm));
}

void WriteScoreboardPage(CDatabase* pMeet, CWebBuffer* pPage, SScoreboardState* pState, CLock* pLock) {
    CLock lock(pLock);
    if (!pMeet || !pState || !pMeet->IsOpen()) return;
    std::lock_guard<std::mutex> boardGuard(g_boardMutex);
    SScoreboardState& state = *pState;

    // A board that follows the timing system shows the heat it pushed last.
    if (state.m_bFollowTiming &&
        (state.m_nTimingEventId != state.m_nEventId || state.m_nTimingRound != state.m_nRound ||
         state.m_nTimingHeat != state.m_nHeat)) {
        state.m_bRestart = true;
        state.m_nEventId = state.m_nTimingEventId;
        state.m_nRound = state.m_nTimingRound;
        state.m_nHeat = state.m_nTimingHeat;
    }

    // The kind of screen.
    int nKind = kBoardTeamScores;
    CEvent* pEvent = nullptr;
    CRound* pRound = nullptr;
    int nType = 0;
    if (!state.m_bTeamScores) {
        pEvent = pMeet->GetEvent(state.m_nEventId, &lock);
        if (!pEvent) return;
        pRound = pEvent->GetRound(state.m_nRound, &lock);
        if (pRound) {
            nType = pEvent->m_nType;
            nKind = kBoardRound;
            if (nType & ET_COMBINED) {
                nType = pRound->m_nPartType;
                nKind = kBoardCombinedRound;
            } else if (nType & kFinishLineRace) {
                nKind = kBoardRace;
            }
        } else if (pEvent->IsType(ET_COMBINED) && state.m_nRound == pEvent->m_nRounds + 1) {
            nKind = kBoardStandings;
        } else {
            return;
        }
    }
    const bool bRoundScreen = IsRoundScreen(nKind);

    // Paging by the clock: only when the screen is asked for.
    const int64_t tNow = ScoreboardClockSeconds();
    if (tNow - state.m_tLastFlip > state.m_nSecondsPerPage) {
        ++state.m_nPage;
        state.m_tLastFlip = tNow;
    }
    if (state.m_bRestart) {
        state.m_bRestart = false;
        state.m_nPage = 0;
        state.m_tLastFlip = tNow;
    }

    // The list, kept between screens while the meet does not change.
    const bool bKeep = CLock::InReadOnlyHold();
    const std::string sKey = bKeep ? ScreenKey(pMeet, state, nKind) : std::string();
    SBoardCache& cache = g_boardCache;
    const bool bKept = bKeep && cache.sKey == sKey && cache.nStamp == CLock::MeetChangeCount();
    SBoardList ownList;
    SBoardList& list = bKeep ? cache.list : ownList;
    if (!bKept) {
        cache.sKey.clear();
        BuildList(pMeet, state, nKind, pEvent, &list, &lock);
    }
    const int nSize = list.Size(nKind);

    // The page's first row: back to the first page past the end, and on a
    // round's screen where the page would begin without a result.
    const int64_t nFirst = static_cast<int64_t>(state.m_nPage) * state.m_nRowsPerPage;
    if (nFirst < 0 || nFirst >= nSize) {
        state.m_nPage = 0;
    } else if (bRoundScreen) {
        const CResult& first = *list.apRows[static_cast<size_t>(nFirst)];
        const int nValue = RowResult(*pEvent, *pRound, first).m_nValue;
        // A race's finisher begins a page, timed or not.
        if (!IsRaceFinisher(*pEvent, first) &&
            ((!list.bStartList && nValue < 1) || (state.m_nHeat < 0 && nValue <= 0)))
            state.m_nPage = 0;
    }

    if (bKept && cache.nPage == state.m_nPage) {
        pPage->Printf("%s", cache.sText.c_str());
        return;
    }
    std::string sScreen;
    DrawScreen(pMeet, state, nKind, pEvent, pRound, nType, list, &sScreen, &lock);
    if (bKeep) {
        cache.sKey = sKey;
        cache.nStamp = CLock::MeetChangeCount();
        cache.nPage = state.m_nPage;
        cache.sText = sScreen;
    }
    pPage->Printf("%s", sScreen.c_str());
}

const char* OnGetScoreboardStuff(CWebBuffer* pPage, CWebParams* /*pArgs*/, CDatabase* pMeet) {
    CLock lock(nullptr, -1);
    // Turning the board's pages changes no meet data: kept page answers
    // stay valid while displays poll this every second.
    lock.DeclareReadOnly();
    WriteScoreboardPage(pMeet, pPage, GetApp().GetScoreboardState(), &lock);
    return nullptr;
}
