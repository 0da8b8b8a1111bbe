// CScoreBoard: the scoreboard sender of the open meet.  Its thread sends one
// page per cycle to the scoreboard controller; officials choose what the
// board shows (ShowEvent, ShowTeamScores), and results entry and the timing
// link call RefreshIfShowing after every change.  The application object
// makes one when a meet is opened or first saved and deletes it when the
// meet closes or the scoreboard settings change.
#pragma once

#include <atomic>
#include <mutex>
#include <thread>

class CDatabase;

class CScoreBoard {
public:
    // Stores the meet, shows the blank page (mode 0) and starts the thread,
    // which ends at once when "Enable ScoreBoard" is off.
    explicit CScoreBoard(CDatabase* pMeet);
    // Stops the thread.
    ~CScoreBoard();
    CScoreBoard(const CScoreBoard&) = delete;
    CScoreBoard& operator=(const CScoreBoard&) = delete;

    void StartThread();
    // Clears the run flag and waits until the thread has left.  The thread
    // waits at most 1000 ms for the meet lock, so this returns within about
    // a second also while the caller holds the meet lock.
    void StopThread();

    // Under the sender's mutex: shows that event round from its first row.
    void ShowEvent(int nEventId, int nRound);
    // Under the sender's mutex: shows the team scores of a gender (1 women,
    // 2 men, other both) and division (0 all).
    void ShowTeamScores(int nGender, int nDivision);
    // The next page starts at the first row.
    void Reset();
    // Ends the thread's wait after a page.
    void Kick();
    // When "ScoreBoard Auto Resend" is on and the board shows exactly this
    // event and round: ShowEvent with them.  Otherwise nothing.
    void RefreshIfShowing(int nEventId, int nRound);

    bool IsAlive() const { return m_bAlive.load(); }

    // The longest wait of the page builder for the meet lock.
    static constexpr int kMeetLockWaitMs = 1000;

    CDatabase* m_pMeet;
    std::atomic<bool> m_bRunning{false};
    std::atomic<bool> m_bAlive{false};
    std::atomic<bool> m_bWaiting{false};
    std::recursive_mutex m_mutex;  // guards the fields below
    int m_nMode = 0;               // 1 show the chosen content, else the blank page
    int m_nCursor = -1;            // the last list row sent; -1 before the first
    int m_nEventId = 0;
    int m_nRound = -1;  // no round shown yet: RefreshIfShowing matches nothing
    bool m_bTeamScores = false;
    int m_nGender = 0;
    int m_nDivision = 0;

private:
    void ThreadProc();
    // One page under the meet lock (waited for at most kMeetLockWaitMs).
    void BuildPage();

    std::thread m_thread;
};
