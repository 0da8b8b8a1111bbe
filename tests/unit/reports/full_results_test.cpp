// The full results export written off a request thread, as the results
// upload does: a fresh buffer, no arguments, the meet lock taken there.
#include "reports/full_results.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "core/database.h"
#include "core/textutil.h"
#include "web/webbuffer.h"

TEST(FullResultsTest, WrittenOffARequestThreadWithAFreshBuffer) {
    CDatabase db;
    {
        CLock lock(nullptr, -1);
        snprintf(db.m_szName, sizeof db.m_szName, "%s", "Upload|Meet");
        CTeam team;
        snprintf(team.m_szName, sizeof team.m_szName, "%s", "Lee\r\nPrep");
        db.AddTeam(team, &lock);
    }
    auto write = [&db] {
        std::string sText;
        std::thread worker([&] {
            CWebBuffer page;
            EXPECT_EQ(OnGetFullResults(&page, nullptr, &db), nullptr);
            sText.assign(page.GetData() ? page.GetData() : "", page.GetLength() > 0 ? strlen(page.GetData()) : 0);
        });
        worker.join();
        return sText;
    };
    const std::string sFirst = write();
    EXPECT_EQ(sFirst.rfind("2|||Upload Meet||||", 0), 0u) << sFirst;
    EXPECT_NE(sFirst.find("\r\nT|LeePrep|"), std::string::npos) << sFirst;
    // The second call may be answered from the kept bytes: the same text.
    EXPECT_EQ(write(), sFirst);
}
