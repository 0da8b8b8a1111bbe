// The scoreboard sender: the exact bytes of its pages (results, combined
// standings, team scores, the blank and error pages) as the cursor moves
// down the list; RefreshIfShowing by the Auto Resend setting and the shown
// round, ShowEvent and ShowTeamScores, and a stop that completes while the
// caller holds the meet lock.
#include "links/scoreboard.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdarg>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "../core/dbqueryfixture.h"
#include "core/lock.h"
#include "core/round.h"
#include "hang.h"
#include "rules/combinedpoints.h"
#include "web/settings.h"

namespace {

using namespace std::chrono_literals;

// The program settings a sender of one test reads its own from.
class CBoardSettings {
public:
    CBoardSettings(bool bEnable, bool bAutoResend, int nPage = 5, int nPort = 0) {
        m_settings.m_bEnableScoreBoard = bEnable;
        m_settings.m_bScoreBoardAutoResend = bAutoResend;
        m_settings.m_nScoreBoardPage = nPage;
        m_settings.m_nScoreBoardLines = 2;
        snprintf(m_settings.m_szScoreBoardIP, sizeof(m_settings.m_szScoreBoardIP), "127.0.0.1");
        m_settings.m_nScoreBoardPort = nPort;
    }
    CProgramSettings* operator->() { return &m_settings; }
    const CProgramSettings* Get() const { return &m_settings; }

private:
    CProgramSettings m_settings;
};

// A scoreboard controller on a loopback port: keeps every byte of the
// first connection.
class CListener {
public:
    CListener() {
        m_fd = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t nLength = sizeof(address);
        bind(m_fd, reinterpret_cast<sockaddr*>(&address), nLength);
        listen(m_fd, 1);
        getsockname(m_fd, reinterpret_cast<sockaddr*>(&address), &nLength);
        m_nPort = ntohs(address.sin_port);
        m_thread = std::thread([this] {
            const int fd = accept(m_fd, nullptr, nullptr);
            if (fd < 0) return;
            char ach[4096];
            for (ssize_t n; (n = recv(fd, ach, sizeof(ach), 0)) > 0;) {
                std::lock_guard<std::mutex> guard(m_mutex);
                m_sData.append(ach, static_cast<size_t>(n));
            }
            close(fd);
        });
    }
    ~CListener() {
        shutdown(m_fd, SHUT_RDWR);
        close(m_fd);
        m_thread.join();
    }
    int Port() const { return m_nPort; }
    std::string Data() {
        std::lock_guard<std::mutex> guard(m_mutex);
        return m_sData;
    }
    // Waits within the hang bound for at least nBytes.
    std::string WaitFor(size_t nBytes) {
        WaitUntil([&] { return Data().size() >= nBytes; });
        return Data();
    }

private:
    int m_fd = -1;
    int m_nPort = 0;
    std::thread m_thread;
    std::mutex m_mutex;
    std::string m_sData;
};

std::string Printf(const char* szFormat, ...) __attribute__((format(printf, 1, 2)));
std::string Printf(const char* szFormat, ...) {
    std::vector<char> ach(40000);
    va_list args;
    va_start(args, szFormat);
    vsnprintf(ach.data(), ach.size(), szFormat, args);
    va_end(args);
    return ach.data();
}

// The records as the controller reads them, written with the protocol's
// own formats.
std::string Header(int nEventId, int nRoundField, const char* szTitle, const char* szRoundText) {
    return Printf("\r10120    1%5.5d%5.5d%-40s%-20s%-100s", nEventId, nRoundField, szTitle, szRoundText, "");
}
std::string Line(int nPosition, int nLane, const char* szPlace, int nHeat, const char* szName,
                 const char* szTeam, const char* szGrade, const char* szMark, int nPoints) {
    return Printf("%5.5d%5.5d%10s%5.5d%-40s%-20s%-20s%30s%15d%50s", nPosition, nLane, szPlace, nHeat, szName,
                  szTeam, szGrade, szMark, nPoints, "");
}
std::string Blanks(int nLines) { return std::string(static_cast<size_t>(nLines) * 200, ' '); }

// A men's 100 m of one round: five timed rows in one heat (the places
// follow the times), the meet wording "Men's".  The rows carry stale
// points: the board shows those the round's scoring gives (the default
// table: 10, 8, 6, 5, 4).
class ScoreBoardPageTest : public CDbQueryFixture {
protected:
    ScoreBoardPageTest() {
        m_db.m_nGenderWording = 0;
        m_pTeam = AddTeam("Alpine");
        CopyFixedText(m_pTeam->m_szAbbrev, "ALP", sizeof(m_pTeam->m_szAbbrev));
        m_pRun = AddEvent("100 Meters", "100", 2, ET_RUNNING);
        const char* aszLast[] = {"Able", "Baker", "Cole", "Dunn", "Eads"};
        for (int i = 0; i < 5; ++i) {
            CAthlete* pAthlete = AddAthlete("Al", aszLast[i], 2, m_pTeam->m_nId);
            CopyFixedText(pAthlete->m_szYear, "Jr", sizeof(pAthlete->m_szYear));
            CResult* pRow = AddRow(m_pRun, 0, pAthlete->m_nId, Time(110000 + 1000 * i), 0, 4 - i);
            pRow->m_fPoints = 10.75f - static_cast<float>(i);
        }
    }
    // Row i of the fixture's round (0: the winner, in lane 5).
    std::string RunLine(int i) {
        const char* aszName[] = {"Able, Al", "Baker, Al", "Cole, Al", "Dunn, Al", "Eads, Al"};
        const int anPoints[] = {10, 8, 6, 5, 4};
        const std::string sPlace = std::to_string(i + 1), sMark = Printf("11.%02d", 10 * i);
        return Line(i + 1, 5 - i, sPlace.c_str(), 1, aszName[i], "ALP", "Jr", sMark.c_str(), anPoints[i]);
    }
    std::string RunHeader() { return Header(m_pRun->m_nId, 1, "Men's 100 Meters", "Timed Finals"); }

    std::string Build(const SScoreBoardChoice& choice, int nLines) {
        std::string sPage;
        CScoreBoard::BuildPage(&m_db, choice, &m_nCursor, nLines, &sPage, &m_lock);
        return sPage;
    }
    SScoreBoardChoice Event(int nEventId, int nRound = 0) {
        SScoreBoardChoice choice;
        choice.m_nMode = 1;
        choice.m_nEventId = nEventId;
        choice.m_nRound = nRound;
        return choice;
    }

    CTeam* m_pTeam = nullptr;
    CEvent* m_pRun = nullptr;
    int m_nCursor = -1;
};

}  // namespace

TEST_F(ScoreBoardPageTest, ResultPagesRotateThroughTheList) {
    // Lines 2: rows 1-2, 3-4, then row 5 and a blank line, then from the top.
    const std::string aPages[] = {
        RunHeader() + RunLine(0) + RunLine(1),
        RunHeader() + RunLine(2) + RunLine(3),
        RunHeader() + RunLine(4) + Blanks(1),
        RunHeader() + RunLine(0) + RunLine(1),
    };
    for (const std::string& sWant : aPages) {
        const std::string sPage = Build(Event(m_pRun->m_nId), 2);
        EXPECT_EQ(sPage.size(), 581u);
        EXPECT_EQ(sPage, sWant);
    }
}

TEST_F(ScoreBoardPageTest, PageBytes) {
    // Extra rows for the cases that need them.
    CAthlete* pLong = AddAthlete("Maximiliana-Josephine-Aurelia", "Vandenberghe-Oosterhuizen-Lee", 2, 4242);
    CEvent* pLongRun = AddEvent("200 Meters", "200", 2, ET_RUNNING);
    AddRow(pLongRun, 0, pLong->m_nId, Time(220000), 0, 0);
    CEvent* pDqRun = AddEvent("400 Meters", "400", 2, ET_RUNNING);
    CAthlete* pDq = AddAthlete("Bo", "O'Brien", 2, m_pTeam->m_nId);
    AddRow(pDqRun, 0, pDq->m_nId, Time(500000), 0, 2)->m_nDisqualified = 1;
    CEvent* pRelay = AddEvent("4x100 Relay", "4x100", 2, ET_RELAY);
    CRelayTeam* pNoTeam = AddRelayTeam(pRelay, 999, 'A');
    AddRow(pRelay, 0, 0, Time(430000), 0, 3, pNoTeam->m_nId);
    CEvent* pField = AddEvent("Long Jump", "LJ", 1, ET_HORIZONTAL);
    CAthlete* pJumper = AddAthlete("Di", "Ray", 1, m_pTeam->m_nId);
    AddRow(pField, 0, pJumper->m_nId, CMark(800, 1, 2), 0, -1);
    // The longest event name and team name a meet holds (63 characters).
    CEvent* pLongRelay =
        AddEvent("Wolfeschlegelsteinhausenbergerdorff Memorial 4x400 Meter Relays", "4x400", 2, ET_RELAY);
    CTeam* pLongTeam = AddTeam("Wolfeschlegelsteinhausenbergerdorff Track and Field Club of Ohi");
    CopyFixedText(pLongTeam->m_szAbbrev, "WOLFE", sizeof(pLongTeam->m_szAbbrev));
    AddRow(pLongRelay, 0, 0, Time(440000), 0, 0, AddRelayTeam(pLongRelay, pLongTeam->m_nId, 'A')->m_nId);
    AddRow(pLongRelay, 0, 0, Time(450000), 0, 1, AddRelayTeam(pLongRelay, pLongTeam->m_nId, 'B')->m_nId);
    AddRow(pLongRelay, 0, 0, CMark(), 0, 2, AddRelayTeam(pLongRelay, pLongTeam->m_nId, 'C')->m_nId);
    CEvent* pUnmarked = AddEvent("800 Meters", "800", 2, ET_RUNNING);
    AddRow(pUnmarked, 0, pDq->m_nId, CMark(), 0, 0);
    AddRow(pUnmarked, 0, pJumper->m_nId, CMark(-8, 3, 2), 0, 1);

    SScoreBoardChoice blank = Event(m_pRun->m_nId);
    blank.m_nMode = 0;
    const int nRun = m_pRun->m_nId;
    struct SCase {
        const char* szWhat;
        SScoreBoardChoice choice;
        int nLines;
        std::string sWant;
    };
    const SCase aCases[] = {
        {"Lines 0: the header alone", Event(nRun), 0, RunHeader()},
        {"Lines above the most a page holds: 162", Event(nRun), 500,
         RunHeader() + RunLine(0) + RunLine(1) + RunLine(2) + RunLine(3) + RunLine(4) + Blanks(157)},
        {"Negative Lines: the header alone", Event(nRun), -3, RunHeader()},
        {"a long name is cut at its end with a mark, its record stays 200", Event(pLongRun->m_nId), 1,
         Header(pLongRun->m_nId, 1, "Men's 200 Meters", "Timed Finals") +
             Line(1, 1, "1", 1, "Vandenberghe-Oosterhuizen-Lee, Maximi...", "UNAT", "", "22.00", 0)},
        {"a long relay team keeps its letter, a long ongoing title its state", Event(pLongRelay->m_nId), 2,
         Header(pLongRelay->m_nId, 1, "Men's Wolfeschlegelsteinha... -- Ongoing", "Timed Finals") +
             Line(1, 1, "1", 1, "Wolfeschlegelsteinhausenbergerdorff... A", "WOLFE", "", "44.00", 0) +
             Line(2, 2, "2", 1, "Wolfeschlegelsteinhausenbergerdorff... B", "WOLFE", "", "45.00", 0)},
        {"a disqualified row", Event(pDqRun->m_nId), 1,
         Header(pDqRun->m_nId, 1, "Men's 400 Meters", "Timed Finals") +
             Line(1, 3, "-", 1, "O'Brien, Bo", "ALP", "", "DQ", 0)},
        {"a relay without its team", Event(pRelay->m_nId), 2,
         Header(pRelay->m_nId, 1, "Men's 4x100 Relay", "Timed Finals") +
             Line(1, 4, "1", 1, "Unattached A", "UNAT", "", "43.00", 0) + Blanks(1)},
        {"a field event: English distance, no lane", Event(pField->m_nId), 1,
         Header(pField->m_nId, 1, "Women's Long Jump", "Finals") +
             Line(1, 0, "1", 1, "Ray, Di", "ALP", "", "16-08.00", 10)},
        {"rows without a result or not started: header alone, ongoing", Event(pUnmarked->m_nId), 2,
         Header(pUnmarked->m_nId, 1, "Men's 800 Meters -- Ongoing", "Timed Finals")},
        {"a missing event", Event(9999), 2, "(Error)"},
        {"a missing round", Event(nRun, 1), 2, "(Error)"},
        {"a negative round", Event(nRun, -5), 2, "(Error)"},
        {"mode 0: the blank page", blank, 2, std::string(1600, ' ')},
    };
    for (const SCase& c : aCases) {
        SCOPED_TRACE(c.szWhat);
        m_nCursor = -1;
        EXPECT_EQ(Build(c.choice, c.nLines), c.sWant);
    }
}

TEST_F(ScoreBoardPageTest, CombinedStandingsShareEqualTotals) {
    CEvent* pTri = AddEvent("Triathlon", "TRI", 2, ET_COMBINED, 1);
    CRound* pPart = pTri->GetRound(0, &m_lock);
    CopyFixedText(pPart->m_szPartCode, "100", sizeof(pPart->m_szPartCode));
    pPart->m_nPartType = ET_RUNNING;
    const char* aszLast[] = {"Ames", "Bell", "Cruz"};
    const int anTimes[] = {110000, 110000, 115000};
    for (int i = 0; i < 3; ++i) {
        CAthlete* pAthlete = AddAthlete("Jo", aszLast[i], 2, i == 2 ? 4242 : m_pTeam->m_nId);
        CopyFixedText(pAthlete->m_szYear, "Sr", sizeof(pAthlete->m_szYear));
        AddRow(pTri, 0, pAthlete->m_nId, Time(anTimes[i]), 0, i);
    }
    pPart->m_nStatus |= SRoundStatus::kComplete;
    const CMark fast = Time(110000), slow = Time(115000);
    const int nFast = CombinedEventPointsFormula(1, FindCombinedPartCode("100"), &fast);
    const int nSlow = CombinedEventPointsFormula(1, FindCombinedPartCode("100"), &slow);
    ASSERT_GT(nFast, nSlow);

    // The round count + 1 stands for the standings.
    const std::string sPage = Build(Event(pTri->m_nId, 2), 4);
    const std::string sHeader = Header(pTri->m_nId, 0, "Men's Triathlon", "After  1");
    // Equal totals share the first one's place; the next takes its position.
    const std::string sAmes = Line(1, 1, "1", 1, "Ames, Jo", "ALP", "Sr", "", nFast);
    const std::string sBell = Line(2, 2, "1", 1, "Bell, Jo", "ALP", "Sr", "", nFast);
    const std::string sCruz = Line(3, 3, "3", 1, "Cruz, Jo", "UNAT", "Sr", "", nSlow);
    // Which of the two tied athletes is listed first is the standings' own
    // order; the places must not depend on it.
    const std::string sTied = sPage.substr(181, 400);
    EXPECT_TRUE(sTied == sAmes + sBell || sTied == Line(1, 1, "1", 1, "Bell, Jo", "ALP", "Sr", "", nFast) +
                                                       Line(2, 2, "1", 1, "Ames, Jo", "ALP", "Sr", "", nFast))
        << sTied;
    EXPECT_EQ(sPage, sHeader + sTied + sCruz + Blanks(1));
    // The part's own page: its round text is the part's name.
    pPart->m_noteName = "100m Dash";
    m_nCursor = -1;
    EXPECT_EQ(Build(Event(pTri->m_nId, 0), 0), Header(pTri->m_nId, 1, "Men's Triathlon", "100m Dash"));
    // The round count itself is no round and no standings.
    EXPECT_EQ(Build(Event(pTri->m_nId, 1), 4), "(Error)");
}

// The standings score every round first: nothing need have been shown.
TEST_F(ScoreBoardPageTest, TeamScores) {
    // Alpine: the 100 m's 10 + 8 + 6 + 5 + 4; Beta: a women's mile won.
    CTeam* pBeta = AddTeam("Beta & Sons");
    CopyFixedText(pBeta->m_szAbbrev, "B&S", sizeof(pBeta->m_szAbbrev));
    CEvent* pWomen = AddEvent("Mile", "1600", 1, ET_RUNNING);
    AddRow(pWomen, 0, AddAthlete("Di", "Ray", 1, pBeta->m_nId)->m_nId, Time(3000000), 0, 0);
    CDivision* pOpen = AddDivision("Open");

    SScoreBoardChoice choice;
    choice.m_nMode = 1;
    choice.m_bTeamScores = true;
    struct SCase {
        int nGender;
        int nDivision;
        std::string sWant;
    };
    const SCase aCases[] = {
        {3, 0,
         Header(0, 0, "Men's and Women's Team Scores", Printf("After %-14d", 2).c_str()) +
             Line(1, 0, "1", 0, "Alpine", "ALP", "", "", 33) + Line(2, 0, "2", 0, "Beta & Sons", "B&S", "", "", 10) +
             Blanks(1)},
        {1, 0,
         Header(0, 0, "Women's Team Scores", "After 1             ") +
             Line(1, 0, "1", 0, "Beta & Sons", "B&S", "", "", 10) + Blanks(2)},
        {2, pOpen->m_nId, Header(0, 0, "Men's Open Team Scores", "After 0             ")},
    };
    for (const SCase& c : aCases) {
        SCOPED_TRACE(c.nGender);
        choice.m_nGender = c.nGender;
        choice.m_nDivision = c.nDivision;
        m_nCursor = -1;
        EXPECT_EQ(Build(choice, 3), c.sWant);
    }
}

TEST(ScoreBoardTest, RefreshIfShowing) {
    struct SCase {
        bool bAutoResend;
        int nEventId;
        int nRound;
        int nWantMode;
    };
    // The board shows event 7, round 1 (index), still in mode 0.
    const SCase aCases[] = {
        {false, 7, 1, 0}, {false, 8, 0, 0},  // Auto Resend off: nothing
        {true, 7, 0, 0},  {true, 8, 1, 0},   // another round or event: nothing
        {true, 7, 1, 1},                     // the same event and round: shown again
    };
    for (const SCase& c : aCases) {
        CBoardSettings settings(false, c.bAutoResend);
        CScoreBoard board(nullptr, settings.Get());
        board.m_nEventId = 7;
        board.m_nRound = 1;
        board.m_nCursor = 4;
        board.m_bTeamScores = true;
        board.RefreshIfShowing(c.nEventId, c.nRound);
        EXPECT_EQ(board.m_nMode, c.nWantMode) << c.bAutoResend << " " << c.nEventId << "/" << c.nRound;
        EXPECT_EQ(board.m_nCursor, c.nWantMode ? -1 : 4);
        EXPECT_EQ(board.m_bTeamScores, c.nWantMode == 0);
    }
}

TEST(ScoreBoardTest, NothingIsShownBeforeTheFirstShowEvent) {
    CBoardSettings settings(false, true);
    CScoreBoard board(nullptr, settings.Get());
    board.RefreshIfShowing(0, 0);
    EXPECT_EQ(board.m_nMode, 0);
}

TEST(ScoreBoardTest, ShowEventAndShowTeamScores) {
    CBoardSettings settings(false, true);
    CScoreBoard board(nullptr, settings.Get());
    board.ShowTeamScores(2, 5);
    EXPECT_EQ(board.m_nMode, 1);
    EXPECT_TRUE(board.m_bTeamScores);
    EXPECT_EQ(board.m_nGender, 2);
    EXPECT_EQ(board.m_nDivision, 5);
    board.m_nCursor = 3;
    board.ShowEvent(12, 2);
    EXPECT_FALSE(board.m_bTeamScores);
    EXPECT_EQ(board.m_nEventId, 12);
    EXPECT_EQ(board.m_nRound, 2);
    EXPECT_EQ(board.m_nCursor, -1);
    // A board switched to team scores goes back to the round it showed.
    board.ShowTeamScores(1, 0);
    board.RefreshIfShowing(12, 2);
    EXPECT_FALSE(board.m_bTeamScores);
}

TEST(ScoreBoardTest, DisabledBoardEndsItsThreadAtOnce) {
    CBoardSettings settings(false, true);
    CScoreBoard board(nullptr, settings.Get());
    EXPECT_TRUE(WaitUntil([&] { return !board.IsAlive(); }));
    auto tStart = std::chrono::steady_clock::now();
    board.StopThread();
    EXPECT_LT(std::chrono::steady_clock::now() - tStart, HangBound());
}

TEST(ScoreBoardTest, StopWhileHoldingTheMeetLockReturns) {
    // Page 0: the sender waits until kicked; each kick builds a page, which
    // waits up to a second for the meet lock held here.
    CBoardSettings settings(true, true, 0);
    auto board = std::make_unique<CScoreBoard>(nullptr, settings.Get());
    ASSERT_TRUE(WaitUntil([&] { return board->IsAlive(); }));
    CLock lock;
    board->ShowEvent(1, 0);
    std::this_thread::sleep_for(150ms);  // the thread is now waiting for the meet lock
    auto tStart = std::chrono::steady_clock::now();
    board.reset();
    EXPECT_LT(std::chrono::steady_clock::now() - tStart, HangBound());
}

TEST(ScoreBoardTest, NegativePageTimeWaitsForAKickInsteadOfSpinning) {
    CListener listener;
    CBoardSettings settings(true, true, -3, listener.Port());
    CScoreBoard board(nullptr, settings.Get());
    // Mode 0: one blank page, then the wait (a page time below 0 counts as 0).
    EXPECT_EQ(listener.WaitFor(1600), std::string(1600, ' '));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_EQ(listener.Data().size(), 1600u);
    board.Kick();
    EXPECT_EQ(listener.WaitFor(3200).size(), 3200u);
}

TEST_F(ScoreBoardPageTest, FirstPageWithoutTheMeetLockIsTheBlankPage) {
    CListener listener;
    CBoardSettings off(false, true, 0, listener.Port());
    CScoreBoard board(&m_db, off.Get());
    board.StopThread();
    board.ShowEvent(m_pRun->m_nId, 0);
    // The test holds the meet lock (m_lock) throughout: the first page
    // cannot be built and what the buffer held goes out.
    off->m_bEnableScoreBoard = true;
    board.StartThread();
    EXPECT_EQ(listener.WaitFor(1600), std::string(1600, ' '));
}
