// The scoreboard sender's thread, its controls and its page builders.
//
// Wire format (what the controller expects: never change).  Pages follow
// each other on one TCP stream with no separator; nothing is ever read.
// A page is a header record of 181 characters
//   "\r10120    1" event(5) round(5) title(40) round-text(20) blanks(100)
// and "ScoreBoard Lines" line records of 200 characters
//   position(5) lane(5) place(10, right) heat(5) name(40) team(20)
//   grade(20) mark(30, right) points(15, right) blanks(50)
// with five-digit fields zero-padded and texts blank-padded.  A list that
// runs out fills the rest of the page with blanks; a list with nothing to
// show is the header alone; the blank page is 1600 blanks with no header.
#include "links/scoreboard.h"

#include <algorithm>
#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string_view>
#include <vector>

#include "core/database.h"
#include "core/lock.h"
#include "core/mark.h"
#include "core/shownmarks.h"
#include "core/textutil.h"
#include "core/vocabulary.h"
#include "platform/socket.h"
#include "reports/points_text.h"
#include "reports/textfit.h"
#include "rules/combinedstandings.h"
#include "rules/crosscountry.h"
#include "rules/roundscoring.h"
#include "rules/teamstandings.h"
#include "web/httpclient.h"
#include "web/racescores.h"
#include "web/settings.h"

namespace {

constexpr char kErrorPage[] = "(Error)";
constexpr int kFirstConnectMs = 100;

// The text blank-padded to exactly nWidth characters; a longer one is cut
// at its end with a mark, keeping its last nKeepEnd characters (a relay's
// letter, the round's state), so the device still reads every field at its
// column.
void AppendField(std::string* psPage, std::string_view text, size_t nWidth, bool bRight = false,
                 size_t nKeepEnd = 0) {
    const std::string sText = CutToWidth(text, nWidth, nKeepEnd);
    const size_t nPad = nWidth - sText.size();
    if (bRight) psPage->append(nPad, ' ');
    psPage->append(sText);
    if (!bRight) psPage->append(nPad, ' ');
}

// Five zero-padded digits; the field holds 0 .. 99999.
void AppendNumber(std::string* psPage, int n) {
    psPage->append(FormatString("%5.5d", std::clamp(n, 0, 99999)));
}

// Points truncated to an integer (a value no int holds shows 0).
int TruncatedPoints(float fPoints) {
    return (fPoints > -1e9f && fPoints < 1e9f) ? static_cast<int>(fPoints) : 0;
}

// The title keeps its last nTitleKeepEnd characters when it is cut.
void AppendHeader(std::string* psPage, int nEventId, int nRoundField, std::string_view title,
                  std::string_view roundText, size_t nTitleKeepEnd = 0) {
    psPage->append("\r10120    1");
    AppendNumber(psPage, nEventId);
    AppendNumber(psPage, nRoundField);
    AppendField(psPage, title, 40, false, nTitleKeepEnd);
    AppendField(psPage, roundText, 20);
    psPage->append(100, ' ');
}

// One line record's values; the numbers are already counted from 1 (0:
// none).
struct SBoardLine {
    int m_nLane = 0;
    std::string m_sPlace;
    int m_nHeat = 0;
    std::string m_sName;
    size_t m_nNameKeepEnd = 0;  // kept when the name is cut: a relay's letter
    std::string m_sTeam;
    std::string m_sGrade;
    std::string m_sMark;
    std::string m_sPoints;
};

void AppendLine(std::string* psPage, int nPosition, const SBoardLine& line) {
    AppendNumber(psPage, nPosition);
    AppendNumber(psPage, line.m_nLane);
    AppendField(psPage, line.m_sPlace, 10, true);
    AppendNumber(psPage, line.m_nHeat);
    AppendField(psPage, line.m_sName, 40, false, line.m_nNameKeepEnd);
    AppendField(psPage, line.m_sTeam, 20);
    AppendField(psPage, line.m_sGrade, 20);
    AppendField(psPage, line.m_sMark, 30, true);
    AppendField(psPage, line.m_sPoints, 15, true);
    psPage->append(50, ' ');
}

// Writes up to nLines lines of a list of nRows rows, going on from the row
// after *pnCursor; fnLine fills a row's line or answers false to skip it.
// A page that reaches the end of the list ends there, blank-filled, and the
// cursor goes back before the first row.  After three passes over the list
// without a line the page is the header alone.
void FillLines(std::string* psPage, int nRows, int* pnCursor, int nLines,
               const std::function<bool(int, SBoardLine*)>& fnLine) {
    nLines = std::clamp(nLines, 0, kScoreBoardMaxLines);
    int nWritten = 0;
    int nWraps = 0;
    while (nWritten < nLines) {
        ++*pnCursor;
        if (*pnCursor >= nRows || *pnCursor < 0) {
            *pnCursor = -1;
            if (nWritten > 0) break;
            if (++nWraps >= 3) return;
            continue;
        }
        SBoardLine line;
        if (!fnLine(*pnCursor, &line)) continue;
        AppendLine(psPage, *pnCursor + 1, line);
        ++nWritten;
    }
    psPage->append(static_cast<size_t>(nLines - nWritten) * kScoreBoardLineSize, ' ');
}

const char* TeamAbbrev(const CTeam* pTeam) { return pTeam ? pTeam->m_szAbbrev : "UNAT"; }

std::string AthleteName(const CAthlete* pAthlete) {
    return std::string(pAthlete->m_szLastName) + ", " + pAthlete->m_szFirstName;
}

}  // namespace

// ---- Page builders ---------------------------------------------------------

void CScoreBoard::BuildPage(CDatabase* pMeet, const SScoreBoardChoice& choice, int* pnCursor, int nLines,
                            std::string* psPage, CLock* pLock) {
    CLock lock(pLock);
    if (choice.m_nMode != 1) {
        psPage->assign(kScoreBoardBlankSize, ' ');
        return;
    }
    if (choice.m_bTeamScores && choice.m_nRaceId != 0) {
        BuildRaceScoresPage(pMeet, choice.m_nRaceId, pnCursor, nLines, psPage, &lock);
        return;
    }
    if (choice.m_bTeamScores) {
        BuildTeamScoresPage(pMeet, choice.m_nGender, choice.m_nDivision, pnCursor, nLines, psPage, &lock);
        return;
    }
    CEvent* pEvent = pMeet->GetEvent(choice.m_nEventId, &lock);
    if (pEvent && pEvent->IsType(ET_COMBINED) && choice.m_nRound > pEvent->m_nRounds)
        BuildCombinedPage(pMeet, choice.m_nEventId, pnCursor, nLines, psPage, &lock);
    else
        BuildEventPage(pMeet, choice.m_nEventId, choice.m_nRound, pnCursor, nLines, psPage, &lock);
}

void CScoreBoard::BuildEventPage(CDatabase* pMeet, int nEventId, int nRound, int* pnCursor, int nLines,
                                 std::string* psPage, CLock* pLock) {
    CLock lock(pLock);
    CEvent* pEvent = pMeet->GetEvent(nEventId, &lock);
    CRound* pRound = pEvent ? pEvent->GetRound(nRound, &lock) : nullptr;
    if (!pRound) {
        psPage->assign(kErrorPage);
        return;
    }
    // Scored, not only placed: the board shows each row's points.
    CDataArray<CResult*> aRows = ScoreRound(pMeet, nEventId, nRound, &lock);
    const bool bComplete = pMeet->UpdateCombinedRoundDone(nEventId, nRound, &lock) != 0;
    const bool bCombined = pEvent->IsType(ET_COMBINED);
    const bool bRelay = pEvent->IsType(ET_RELAY);
    const std::string_view state = bComplete ? "" : " -- Ongoing";
    const std::string sTitle = std::string(GetGenderName(*pMeet, pEvent->m_nGender, 1, true)) + " " +
                               pEvent->m_szName + std::string(state);
    const std::string sRound =
        bCombined ? pRound->m_noteName.GetText(&lock)
                  : std::string(GetRoundKindName(nRound, pEvent->m_nRounds, pEvent->m_nType));
    psPage->clear();
    AppendHeader(psPage, nEventId, nRound + 1, sTitle, sRound, state.size());
    FillLines(psPage, aRows.GetSize(), pnCursor, nLines, [&](int i, SBoardLine* pLine) {
        const CResult* pRow = *aRows.GetAt(i);
        const CMark result = RowResult(*pEvent, *pRound, *pRow);
        // A race's finisher stands on the board timed or not.
        const bool bFinisher = IsRaceFinisher(*pEvent, *pRow);
        if (!bFinisher && (result.m_nValue == 0 || result.m_nValue == kMarkDidNotStart)) return false;
        const CTeam* pTeam = nullptr;
        if (bRelay) {
            const CRelayTeam* pRelay = pMeet->GetRelayTeam(pRow->m_nRelayTeamId, &lock);
            if (!pRelay) return false;
            pTeam = pMeet->GetTeam(pRelay->m_nTeamId, &lock);
            // A relay without its letter yet shows a blank, never a NUL
            // that would end the page early.
            pLine->m_sName = std::string(pTeam ? pTeam->m_szName : "Unattached") + " " +
                             (pRelay->m_cLetter ? pRelay->m_cLetter : ' ');
            pLine->m_nNameKeepEnd = 2;
        } else {
            const CAthlete* pAthlete = pMeet->GetAthlete(pRow->m_nAthleteId, &lock);
            if (!pAthlete) return false;
            pTeam = pMeet->GetTeam(pAthlete->m_nTeamId, &lock);
            pLine->m_sName = AthleteName(pAthlete);
            pLine->m_sGrade = pAthlete->m_szYear;
        }
        pLine->m_sTeam = TeamAbbrev(pTeam);
        pLine->m_nLane = pRow->m_nLane + 1;
        pLine->m_nHeat = pRow->m_nHeat + 1;
        pLine->m_sPlace = pRow->m_nPlace ? std::to_string(pRow->m_nPlace) : "-";
        if (pRow->m_nDisqualified) {
            pLine->m_sMark = "DQ";
        } else {
            pLine->m_sMark = EventMarkText(*pEvent, result);
        }
        // A row that does not score for its team shows "X", as the results
        // page shows it; a cross-country runner shows its team place, or
        // nothing.
        if (bFinisher && pEvent->IsType(ET_CROSS_COUNTRY))
            pLine->m_sPoints = FormatPoints(pRow->m_fPoints, false).sInteger;
        else
            pLine->m_sPoints =
                pRow->m_fPoints == kNotScoringPoints ? "X" : std::to_string(TruncatedPoints(pRow->m_fPoints));
        return true;
    });
}

void CScoreBoard::BuildCombinedPage(CDatabase* pMeet, int nEventId, int* pnCursor, int nLines,
                                    std::string* psPage, CLock* pLock) {
    CLock lock(pLock);
    CEvent* pEvent = pMeet->GetEvent(nEventId, &lock);
    if (!pEvent) {
        psPage->assign(kErrorPage);
        return;
    }
    const std::vector<SCombinedStanding> aList = GetCombinedStandings(pMeet, nEventId, &lock, -1);
    const int nRows = static_cast<int>(aList.size());
    // Equal totals share the place of the first of them.
    std::vector<int> anPlace(static_cast<size_t>(nRows));
    for (int i = 0; i < nRows; ++i)
        anPlace[i] =
            (i > 0 && aList[static_cast<size_t>(i)].m_fPoints == aList[static_cast<size_t>(i) - 1].m_fPoints)
                ? anPlace[i - 1]
                : i + 1;
    const std::string sTitle =
        std::string(GetGenderName(*pMeet, pEvent->m_nGender, 1, true)) + " " + pEvent->m_szName;
    const int nParts = nRows > 0 ? aList[0].m_nParts : 0;
    psPage->clear();
    AppendHeader(psPage, nEventId, 0, sTitle, FormatString("After %2d", nParts));
    FillLines(psPage, nRows, pnCursor, nLines, [&](int i, SBoardLine* pLine) {
        const SCombinedStanding& standing = aList[static_cast<size_t>(i)];
        const CAthlete* pAthlete = standing.m_pAthlete;
        pLine->m_nLane = i + 1;
        pLine->m_sPlace = std::to_string(anPlace[i]);
        pLine->m_nHeat = 1;
        pLine->m_sName = AthleteName(pAthlete);
        pLine->m_sTeam = TeamAbbrev(pMeet->GetTeam(pAthlete->m_nTeamId, &lock));
        pLine->m_sGrade = pAthlete->m_szYear;
        pLine->m_sPoints = std::to_string(TruncatedPoints(standing.m_fPoints));
        return true;
    });
}

void CScoreBoard::BuildTeamScoresPage(CDatabase* pMeet, int nGender, int nDivision, int* pnCursor, int nLines,
                                      std::string* psPage, CLock* pLock) {
    CLock lock(pLock);
    const std::vector<STeamStanding> aTeams = GetTeamStandings(pMeet, nGender, nDivision, &lock);
    const int nScored = CountScoredEvents(pMeet, nGender, nDivision, &lock);
    std::string sTitle = nGender == 1 ? "Women's" : nGender == 2 ? "Men's" : "Men's and Women's";
    if (const CDivision* pDivision = pMeet->GetDivision(nDivision, &lock))
        sTitle += " " + pDivision->m_noteName.GetText(&lock);
    constexpr std::string_view kTeamScores = " Team Scores";
    sTitle += kTeamScores;
    psPage->clear();
    AppendHeader(psPage, 0, 0, sTitle, FormatString("After %-14d", nScored), kTeamScores.size());
    FillLines(psPage, static_cast<int>(aTeams.size()), pnCursor, nLines, [&](int i, SBoardLine* pLine) {
        const STeamStanding& standing = aTeams[static_cast<size_t>(i)];
        const CTeam* pTeam = standing.m_pTeam;
        pLine->m_sPlace = std::to_string(standing.m_nPlace);
        pLine->m_sName = pTeam->m_szName;
        pLine->m_sTeam = pTeam->m_szAbbrev;
        pLine->m_sPoints = std::to_string(TruncatedPoints(standing.m_fPoints));
        return true;
    });
}

void CScoreBoard::BuildRaceScoresPage(CDatabase* pMeet, int nEventId, int* pnCursor, int nLines,
                                      std::string* psPage, CLock* pLock) {
    CLock lock(pLock);
    if (!pMeet->GetEvent(nEventId, &lock)) {
        psPage->assign(kErrorPage);
        return;
    }
    const std::vector<SCrossCountryTeam> aTeams = GetCrossCountryTeams(pMeet, nEventId, &lock);
    constexpr std::string_view kTeamScores = " Team Scores";
    psPage->clear();
    AppendHeader(psPage, nEventId, 0, RaceScoresTitle(pMeet, nEventId, &lock), "", kTeamScores.size());
    FillLines(psPage, static_cast<int>(aTeams.size()), pnCursor, nLines, [&](int i, SBoardLine* pLine) {
        const SCrossCountryTeam& team = aTeams[static_cast<size_t>(i)];
        // An incomplete team: no place and no sum, its runners in the mark.
        if (!team.IsIncomplete()) {
            pLine->m_sPlace = std::to_string(team.m_nPlace);
            pLine->m_sPoints = std::to_string(team.m_nScore);
        }
        pLine->m_sName = team.m_pTeam->m_szName;
        pLine->m_sTeam = team.m_pTeam->m_szAbbrev;
        pLine->m_sMark = RaceTeamPlacesText(team);
        return true;
    });
}

// ---- The sender ------------------------------------------------------------

namespace {

SScoreBoardSettings CopyScoreBoardSettings(const CProgramSettings* pSettings) {
    SScoreBoardSettings copy;
    if (pSettings == nullptr) return copy;
    const CProgramSettings& settings = *pSettings;
    copy.m_bEnable = settings.m_bEnableScoreBoard;
    copy.m_sHost.assign(settings.m_szScoreBoardIP, strnlen(settings.m_szScoreBoardIP, sizeof(settings.m_szScoreBoardIP)));
    copy.m_nPort = settings.m_nScoreBoardPort;
    copy.m_bAutoResend = settings.m_bScoreBoardAutoResend;
    copy.m_nLines = settings.m_nScoreBoardLines;
    copy.m_nPage = settings.m_nScoreBoardPage;
    return copy;
}

}  // namespace

CScoreBoard::CScoreBoard(CDatabase* pMeet, const CProgramSettings* pSettings)
    : m_pMeet(pMeet), m_pSettings(pSettings), m_sPage(kScoreBoardBlankSize, ' ') {
    StartThread();
}

CScoreBoard::~CScoreBoard() { StopThread(); }

void CScoreBoard::StartThread() {
    if (m_bRunning.load() || m_thread.joinable()) return;
    m_settings = CopyScoreBoardSettings(m_pSettings);
    m_bRunning = true;
    m_thread = std::thread(&CScoreBoard::ThreadProc, this);
}

void CScoreBoard::RequestStop() {
    m_bRunning = false;
    // A controller that stopped reading would hold a send for kSendWaitMs:
    // the shut socket ends it at once.
    std::lock_guard<std::recursive_mutex> guard(m_mutex);
    ShutdownSocket(m_socket);
}

void CScoreBoard::StopThread() {
    RequestStop();
    if (m_thread.joinable()) m_thread.join();
}

void CScoreBoard::ShowEvent(int nEventId, int nRound) {
    std::lock_guard<std::recursive_mutex> guard(m_mutex);
    m_nEventId = nEventId;
    m_nRound = nRound;
    m_bTeamScores = false;
    m_nMode = 1;
    Reset();
}

void CScoreBoard::ShowTeamScores(int nGender, int nDivision, int nRaceId) {
    std::lock_guard<std::recursive_mutex> guard(m_mutex);
    m_nGender = nGender;
    m_nDivision = nDivision;
    m_nRaceId = nRaceId;
    m_bTeamScores = true;
    m_nMode = 1;
    Reset();
}

void CScoreBoard::Reset() {
    std::lock_guard<std::recursive_mutex> guard(m_mutex);
    m_nCursor = -1;
    Kick();
}

void CScoreBoard::Kick() {
    std::lock_guard<std::recursive_mutex> guard(m_mutex);
    m_bWaiting = false;
}

void CScoreBoard::RefreshIfShowing(int nEventId, int nRound) {
    if (!m_settings.m_bAutoResend) return;
    std::lock_guard<std::recursive_mutex> guard(m_mutex);
    if (m_nEventId == nEventId && m_nRound == nRound) ShowEvent(nEventId, nRound);
}

void CScoreBoard::BuildNextPage() {
    // The meet lock comes before the sender's mutex, as in the pages that
    // choose what the board shows.
    CLock lock(nullptr, kMeetLockWaitMs);
    // Placing the rows for the board changes no meet data of its own.
    lock.DeclareReadOnly();
    std::lock_guard<std::recursive_mutex> guard(m_mutex);
    // Set before the choice is read, so a choice or a refresh that comes
    // after it ends the wait after this page: the change goes out at once.
    m_bWaiting = true;
    if (m_nMode != 1) {
        m_sPage.assign(kScoreBoardBlankSize, ' ');
        return;
    }
    // A busy meet: the previous page goes out again.
    if (!m_pMeet || !lock.IsLocked()) return;
    SScoreBoardChoice choice;
    choice.m_nMode = m_nMode;
    choice.m_nEventId = m_nEventId;
    choice.m_nRound = m_nRound;
    choice.m_bTeamScores = m_bTeamScores;
    choice.m_nGender = m_nGender;
    choice.m_nDivision = m_nDivision;
    choice.m_nRaceId = m_nRaceId;
    BuildPage(m_pMeet, choice, &m_nCursor, m_settings.m_nLines, &m_sPage, &lock);
}

void CScoreBoard::Connect(int nTimeoutMs) {
    const Socket s = ConnectToHost(m_settings.m_sHost.c_str(), m_settings.m_nPort, nTimeoutMs);
    std::lock_guard<std::recursive_mutex> guard(m_mutex);
    // Checked under the mutex: a stop either sees this socket or is seen here.
    if (m_bRunning.load())
        m_socket = s;
    else
        CloseSocket(s);
}

void CScoreBoard::Disconnect() {
    std::lock_guard<std::recursive_mutex> guard(m_mutex);
    CloseSocket(m_socket);
    m_socket = kInvalidSocket;
}

namespace {

// One send of the whole page; true when all of it went.  The page is sent
// by the thread alone, with neither the meet lock nor the sender's mutex
// held: a controller that reads slowly or not at all holds up nobody else.
bool SendPage(Socket s, std::string* psPage) {
    return s != kInvalidSocket &&
           SendFormatted(s, psPage->data(), static_cast<int>(psPage->size() + 1), nullptr) == 0;
}

}  // namespace

void CScoreBoard::ThreadProc() {
    {
        std::lock_guard<std::recursive_mutex> guard(m_mutex);
        m_nCursor = -1;
    }
    if (!m_settings.m_bEnable) return;
    m_bAlive = true;
    Connect(kFirstConnectMs);
    while (m_bRunning.load()) {
        BuildNextPage();
        if (!m_bRunning.load()) break;
        if (!SendPage(m_socket, &m_sPage)) {
            // A controller that went away (or never came): one reconnect
            // and one more try of the same page this cycle.
            Disconnect();
            if (!m_bRunning.load()) break;
            Connect(kReconnectMs);
            if (m_socket != kInvalidSocket && !SendPage(m_socket, &m_sPage)) {
                std::lock_guard<std::recursive_mutex> guard(m_mutex);
                m_nCursor = -1;
            }
        }
        // A page stays for "ScoreBoard Page" seconds (0 or less: until kicked).
        for (int nTenths = 0; m_bRunning.load() && m_bWaiting.load(); ++nTenths) {
            const int nPage = std::clamp(m_settings.m_nPage, 0, 1000000);
            if (nPage != 0 && nTenths >= nPage * 10) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    }
    Disconnect();
    m_bAlive = false;
}
