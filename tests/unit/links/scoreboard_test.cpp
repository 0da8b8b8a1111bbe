// The scoreboard sender: RefreshIfShowing by the Auto Resend setting and the
// shown round, ShowEvent and ShowTeamScores, and a stop that completes
// while the caller holds the meet lock.
#include "links/scoreboard.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "core/lock.h"
#include "web/appservices.h"
#include "web/settings.h"

namespace {

using namespace std::chrono_literals;

// Sets the stand-by application's scoreboard settings for one test.
class CBoardSettings {
public:
    CBoardSettings(bool bEnable, bool bAutoResend, int nPage = 5)
        : m_settings(GetApp().GetSettings()), m_saved(m_settings) {
        m_settings.m_bEnableScoreBoard = bEnable;
        m_settings.m_bScoreBoardAutoResend = bAutoResend;
        m_settings.m_nScoreBoardPage = nPage;
    }
    ~CBoardSettings() { m_settings = m_saved; }

private:
    CProgramSettings& m_settings;
    CProgramSettings m_saved;
};

}  // namespace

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
        CScoreBoard board(nullptr);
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
    CScoreBoard board(nullptr);
    board.RefreshIfShowing(0, 0);
    EXPECT_EQ(board.m_nMode, 0);
}

TEST(ScoreBoardTest, ShowEventAndShowTeamScores) {
    CBoardSettings settings(false, true);
    CScoreBoard board(nullptr);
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
    CScoreBoard board(nullptr);
    std::this_thread::sleep_for(50ms);
    EXPECT_FALSE(board.IsAlive());
    auto tStart = std::chrono::steady_clock::now();
    board.StopThread();
    EXPECT_LT(std::chrono::steady_clock::now() - tStart, 100ms);
}

TEST(ScoreBoardTest, StopWhileHoldingTheMeetLockReturnsWithinASecond) {
    // Page 0: the sender waits until kicked; each kick builds a page, which
    // waits up to a second for the meet lock held here.
    CBoardSettings settings(true, true, 0);
    auto board = std::make_unique<CScoreBoard>(nullptr);
    for (int i = 0; i < 100 && !board->IsAlive(); ++i) std::this_thread::sleep_for(5ms);
    ASSERT_TRUE(board->IsAlive());
    CLock lock;
    board->ShowEvent(1, 0);
    std::this_thread::sleep_for(150ms);  // the thread is now waiting for the meet lock
    auto tStart = std::chrono::steady_clock::now();
    board.reset();
    auto elapsed = std::chrono::steady_clock::now() - tStart;
    EXPECT_LT(elapsed, 1100ms);
}
