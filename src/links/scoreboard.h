// CScoreBoard: the scoreboard sender of the open meet.  Its thread sends one
// page per cycle to the scoreboard controller; officials choose what the
// board shows (ShowEvent, ShowTeamScores), and results entry and the timing
// link call RefreshIfShowing after every change.  The application object
// makes one when a meet is opened or first saved and deletes it when the
// meet closes or the scoreboard settings change.
#pragma once

#include <atomic>
#include <mutex>
#include <string>
#include <thread>

#include "platform/socket.h"

class CDatabase;
class CLock;
class CProgramSettings;

// The scoreboard protocol's record sizes: a page is one header and
// "ScoreBoard Lines" line records; the blank page has no header.
constexpr int kScoreBoardHeaderSize = 181;
constexpr int kScoreBoardLineSize = 200;
constexpr int kScoreBoardBlankSize = 1600;
// The most lines a page holds (its 32768-character buffer, as the
// controller expects it); ScoreBoard Lines is held to 0 .. this.
constexpr int kScoreBoardMaxLines = 162;

// What the board shows: the sender's choice, copied for one page build.
struct SScoreBoardChoice {
    int m_nMode = 0;  // 1 the content below, else the blank page
    int m_nEventId = 0;
    int m_nRound = -1;
    bool m_bTeamScores = false;
    int m_nGender = 0;
    int m_nDivision = 0;
    int m_nRaceId = 0;  // team scores of this cross-country race instead (0: the standings)
};

// The scoreboard settings a sender works with, copied when its thread
// starts: the setup page writes the program's settings while a sender may
// be running, and changing them makes a new sender.
struct SScoreBoardSettings {
    bool m_bEnable = false;
    std::string m_sHost;
    int m_nPort = 0;
    bool m_bAutoResend = true;
    int m_nLines = 0;
    int m_nPage = 0;
};

class CScoreBoard {
public:
    // Stores the meet and the program settings it reads its own from (the
    // application's, which outlive it; null: none, so the board stays off),
    // shows the blank page (mode 0) and starts the thread, which ends at
    // once when "Enable ScoreBoard" is off.
    CScoreBoard(CDatabase* pMeet, const CProgramSettings* pSettings);
    // Stops the thread.
    ~CScoreBoard();
    CScoreBoard(const CScoreBoard&) = delete;
    CScoreBoard& operator=(const CScoreBoard&) = delete;

    // Copies the scoreboard settings (the caller holds the meet lock, under
    // which they are written) and starts the thread.
    void StartThread();
    // Clears the run flag and breaks off a send in progress, without
    // waiting: the thread leaves within 100 ms once it is past its wait for
    // the meet lock (kMeetLockWaitMs) or a connect (kReconnectMs).  So a
    // holder of the meet lock asks here and waits (StopThread, the
    // destructor) after its hold.
    void RequestStop();
    // RequestStop, then waits until the thread has left.
    void StopThread();

    // The controls below take only the sender's mutex, which the thread
    // holds only for work that waits for nothing (building a page in its
    // hold of the meet lock, taking or dropping its socket), never while it
    // waits for the meet lock or the controller: so a page that holds the
    // meet lock calls them without waiting for the sender.
    //
    // Under the sender's mutex: shows that event round from its first row.
    void ShowEvent(int nEventId, int nRound);
    // Under the sender's mutex: shows the team scores of a gender (1 women,
    // 2 men, other both) and division (0 all), or those of the
    // cross-country race nRaceId (not 0).
    void ShowTeamScores(int nGender, int nDivision, int nRaceId = 0);
    // The next page starts at the first row.
    void Reset();
    // Ends the thread's wait after a page.
    void Kick();
    // When "ScoreBoard Auto Resend" is on and the board shows exactly this
    // event and round: ShowEvent with them.  Otherwise nothing.
    void RefreshIfShowing(int nEventId, int nRound);

    bool IsAlive() const { return m_bAlive.load(); }

    // ---- Page builders: one page into *psPage under the caller's meet
    // lock.  *pnCursor is the last list row sent (-1: before the first); a
    // page continues down the list from it and leaves it at its last row.
    // nLines is held to 0 .. kScoreBoardMaxLines.  Every field is cut to
    // its width, so the header is always 181 characters and a line 200.

    // The page of the choice: the blank page outside mode 1, else team
    // scores, a combined event's standings (a round index above its round
    // count) or the results of the round; "(Error)" for a missing event or
    // round.
    static void BuildPage(CDatabase* pMeet, const SScoreBoardChoice& choice, int* pnCursor, int nLines,
                          std::string* psPage, CLock* pLock);
    // The results of one event round.
    static void BuildEventPage(CDatabase* pMeet, int nEventId, int nRound, int* pnCursor, int nLines,
                               std::string* psPage, CLock* pLock);
    // A combined event's standings after all its parts.
    static void BuildCombinedPage(CDatabase* pMeet, int nEventId, int* pnCursor, int nLines,
                                  std::string* psPage, CLock* pLock);
    // The team scores of a gender (1 women, 2 men, other both) and
    // division (0 all).
    static void BuildTeamScoresPage(CDatabase* pMeet, int nGender, int nDivision, int* pnCursor, int nLines,
                                    std::string* psPage, CLock* pLock);
    // The team scores of a cross-country race: each team's place, name,
    // abbreviation, team places (in the mark field) and sum (in the points
    // field).
    static void BuildRaceScoresPage(CDatabase* pMeet, int nEventId, int* pnCursor, int nLines,
                                    std::string* psPage, CLock* pLock);

    // The longest wait of the page builder for the meet lock.
    static constexpr int kMeetLockWaitMs = 1000;
    // The longest wait for a controller that does not answer a reconnect.
    static constexpr int kReconnectMs = 5000;

    CDatabase* m_pMeet;
    const CProgramSettings* m_pSettings;
    SScoreBoardSettings m_settings;  // written only while no thread runs
    std::atomic<bool> m_bRunning{false};
    std::atomic<bool> m_bAlive{false};
    std::atomic<bool> m_bWaiting{false};
    // Guards the fields below.  Taken after the meet lock, and held only
    // for work that waits for nothing.
    std::recursive_mutex m_mutex;
    int m_nMode = 0;     // 1 show the chosen content, else the blank page
    int m_nCursor = -1;  // the last list row sent; -1 before the first
    int m_nEventId = 0;
    int m_nRound = -1;  // no round shown yet: RefreshIfShowing matches nothing
    bool m_bTeamScores = false;
    int m_nGender = 0;
    int m_nDivision = 0;
    int m_nRaceId = 0;
    // The connection to the controller: written only by the thread, under
    // the mutex, so that RequestStop can break off a send on it.
    Socket m_socket = kInvalidSocket;

private:
    void ThreadProc();
    // Takes the meet lock (waited for at most kMeetLockWaitMs), then the
    // sender's mutex, and marks the thread waiting for its next kick.  In mode 1 builds the
    // next page of the choice into m_sPage (a busy meet leaves the previous
    // page there), else the blank page.
    void BuildNextPage();
    // Connects to the controller within nTimeoutMs and keeps the socket
    // (invalid when that fails or the thread was stopped meanwhile).
    void Connect(int nTimeoutMs);
    // Closes the connection, if any.
    void Disconnect();

    std::thread m_thread;
    // The page the thread sends; kept between cycles.  It starts as the
    // blank page, so a first cycle without the meet lock sends that.  Only
    // the thread touches it.
    std::string m_sPage;
};
