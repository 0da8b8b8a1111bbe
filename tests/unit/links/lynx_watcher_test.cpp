// The watcher on a real meet folder: a heat file is read once it has
// settled, a stamp keeps it from being read again, forgetting the stamps
// reads it again, and Stop always joins promptly.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <thread>
#include <utility>
#include <vector>

#include "../core/dbqueryfixture.h"
#include "../hang.h"
#include "../tempfolder.h"
#include "core/textutil.h"
#include "links/lynx_link.h"

using namespace std::chrono_literals;

namespace {

class LynxWatcherTest : public CDbQueryFixture {
protected:
    LynxWatcherTest() { CopyFixedText(m_db.m_szFolder, m_tmp.Str().c_str(), sizeof(m_db.m_szFolder)); }
    CTempFolder m_tmp;
};

TEST_F(LynxWatcherTest, PassReadsSettledFilesOnceAndAgainAfterReset) {
    CEvent* pRun = AddEvent("100 Meters", "100", 2, ET_RUNNING);
    CAthlete* pSmith = AddAthlete("John", "Smith", 2, 0, "41");
    CResult* pRow = AddRow(pRun, 0, pSmith->m_nId, CMark(), 0, 3);
    bool bEagleEye = false;
    // Each read is reported, with its event and round, and nothing else is.
    std::vector<std::pair<int, int>> aReads;
    CLynxInterface link(&m_db, &bEagleEye, false,
                        [&](int nEventId, int nRound) { aReads.emplace_back(nEventId, nRound); });
    link.Stop();
    const std::vector<std::pair<int, int>> aOneRead = {{pRun->m_nId, 0}};
    char szName[32];
    snprintf(szName, sizeof(szName), "/%3.3d-1-01.LIF", pRun->m_nId);  // the timer's own spelling
    const std::string sPath = m_tmp.Str() + "/Lynx/Running Events" + szName;
    // No file yet: the pass only looks.
    EXPECT_FALSE(link.RunPass(&m_lock));
    std::ofstream(sPath, std::ios::binary) << pRun->m_nId << ",1,1,x,\r\n1,41,4,Smith,John,ALP,10.45\r\n";
    // Its time a minute ahead: however late the passes come, the file never
    // stands still long enough to count as whole by its age, only by being
    // the same over two passes.
    std::filesystem::last_write_time(sPath, std::filesystem::file_time_type::clock::now() + std::chrono::minutes(1));
    // Fresh: seen, not read, no stamp (the heat's record is made).
    EXPECT_TRUE(link.RunPass(&m_lock));
    EXPECT_EQ(pRow->m_markResult.m_nValue, 0);
    EXPECT_EQ(pRun->GetRound(0, &m_lock)->m_aHeats.GetAt(0)->m_nStampSize, 0u);
    EXPECT_TRUE(aReads.empty());
    // Unchanged since the last pass: read and stamped.
    EXPECT_TRUE(link.RunPass(&m_lock));
    EXPECT_EQ(pRow->m_markResult.m_nValue, 104500);
    EXPECT_EQ(aReads, aOneRead);
    EXPECT_NE(pRun->GetRound(0, &m_lock)->m_aHeats.GetAt(0)->m_nStampSize, 0u);
    // Stamped: an edit in memory is not overwritten by the same file, and
    // the pass changed nothing.
    pRow->m_markResult.m_nValue = 99;
    EXPECT_FALSE(link.RunPass(&m_lock));
    EXPECT_EQ(pRow->m_markResult.m_nValue, 99);
    EXPECT_EQ(aReads, aOneRead);
    link.ResetStamps(&m_lock);
    EXPECT_EQ(pRun->GetRound(0, &m_lock)->m_aHeats.GetSize(), 0);
    EXPECT_TRUE(link.RunPass(&m_lock));
    EXPECT_TRUE(link.RunPass(&m_lock));
    EXPECT_EQ(pRow->m_markResult.m_nValue, 104500);
}

TEST(LynxWatcherStopTest, StopJoinsRightAfterConstructionAndDuringABigPass) {
    CTempFolder tmp;
    CDatabase db;
    CopyFixedText(db.m_szFolder, tmp.Str().c_str(), sizeof(db.m_szFolder));
    bool bEagleEye = false;
    for (int i = 0; i < 3; ++i) {
        auto t0 = std::chrono::steady_clock::now();
        { CLynxInterface link(&db, &bEagleEye); }
        EXPECT_LT(std::chrono::steady_clock::now() - t0, HangBound());
    }
    {
        // Many heats: each pass has a lot to look at.
        CLock lock;
        CEvent event;
        event.m_nType = ET_RUNNING;
        event.m_nRounds = 1;
        CEvent* pRun = db.AddEvent(event, &lock);
        CResult row;
        for (int h = 0; h < 3000; ++h) {
            row.m_nHeat = h;
            pRun->GetRound(0, &lock)->m_aResults.Add(row, &lock);
        }
    }
    auto* pLink = new CLynxInterface(&db, &bEagleEye);
    EXPECT_TRUE(WaitUntil([&] { return pLink->GetPassCount() > 0; }));
    auto t0 = std::chrono::steady_clock::now();
    delete pLink;
    EXPECT_LT(std::chrono::steady_clock::now() - t0, HangBound());
}

}  // namespace
