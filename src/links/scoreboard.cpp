// The scoreboard sender's thread and its controls.
#include "links/scoreboard.h"

#include <chrono>

#include "core/lock.h"
#include "web/appservices.h"
#include "web/settings.h"

CScoreBoard::CScoreBoard(CDatabase* pMeet) : m_pMeet(pMeet) { StartThread(); }

CScoreBoard::~CScoreBoard() { StopThread(); }

void CScoreBoard::StartThread() {
    if (m_bRunning.load() || m_thread.joinable()) return;
    m_bRunning = true;
    m_thread = std::thread(&CScoreBoard::ThreadProc, this);
}

void CScoreBoard::StopThread() {
    m_bRunning = false;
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

void CScoreBoard::ShowTeamScores(int nGender, int nDivision) {
    std::lock_guard<std::recursive_mutex> guard(m_mutex);
    m_nGender = nGender;
    m_nDivision = nDivision;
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
    if (!GetApp().GetSettings().m_bScoreBoardAutoResend) return;
    std::lock_guard<std::recursive_mutex> guard(m_mutex);
    if (m_nEventId == nEventId && m_nRound == nRound) ShowEvent(nEventId, nRound);
}

void CScoreBoard::BuildPage() {
    CLock lock(nullptr, kMeetLockWaitMs);
    // A busy meet: the previous page goes out again.  The page itself, and
    // the connection it goes over, come with the scoreboard protocol.
    if (!lock.IsLocked()) return;
}

void CScoreBoard::ThreadProc() {
    m_nCursor = -1;
    if (!GetApp().GetSettings().m_bEnableScoreBoard) return;
    m_bAlive = true;
    while (m_bRunning.load()) {
        {
            std::lock_guard<std::recursive_mutex> guard(m_mutex);
            if (!m_bRunning.load()) break;
            if (m_nMode == 1) BuildPage();
        }
        // A page stays for "ScoreBoard Page" seconds (0: until kicked).
        m_bWaiting = true;
        for (int nTenths = 0; m_bRunning.load() && m_bWaiting.load(); ++nTenths) {
            const int nPage = GetApp().GetSettings().m_nScoreBoardPage;
            if (nPage != 0 && nTenths >= nPage * 10) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    }
    m_bAlive = false;
}
