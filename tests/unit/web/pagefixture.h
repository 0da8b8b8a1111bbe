// A small meet in memory with a way to call a page handler on it, and an
// application stand-in that counts what pages ask of the application.
#pragma once

#include <string>
#include <vector>

#include "core/dbqueryfixture.h"
#include "web/appservices.h"
#include "web/dispatcher.h"
#include "web/settings.h"
#include "web/webbuffer.h"
#include "web/webparams.h"

// Counts SetModified, UpdateLynxEvents (keeping everything asked for)
// and RefreshScoreBoard (keeping the last round asked for); everything else
// does nothing.
class CCountingApp : public CAppServices {
public:
    void SetModified() override { ++m_nModified; }
    int SaveMeetNow(const char*) override { return 0; }
    int OpenMeet(const char*, CLock*) override { return 0; }
    void CloseMeet(CLock*) override {}
    void UpdateLynxEvents(const SLynxChange& change) override {
        ++m_nLynxUpdates;
        m_nLynxFiles |= change.nFiles;
        m_lynx.Add(change);
    }
    void CreateScoreBoard() override {}
    void RefreshScoreBoard(int nEventId, int nRound) override {
        ++m_nRefreshes;
        m_nRefreshEvent = nEventId;
        m_nRefreshRound = nRound;
    }
    CScoreBoard* GetScoreBoard() override { return nullptr; }
    SScoreboardState* GetScoreboardState() override { return nullptr; }
    CResultsUpload* GetResultsUpload() override { return nullptr; }
    CProgramSettings& GetSettings() override { return m_settings; }
    int SaveSettings() override { return 0; }

    int m_nModified = 0;
    int m_nLynxUpdates = 0;
    unsigned m_nLynxFiles = 0;
    SLynxChange m_lynx;
    int m_nRefreshes = 0;
    int m_nRefreshEvent = 0;
    int m_nRefreshRound = -1;
    CProgramSettings m_settings;
};

class CPageFixture : public CDbQueryFixture {
protected:
    CPageFixture() { SetApp(&m_app); }
    ~CPageFixture() override { SetApp(nullptr); }

    // Calls the handler with the arguments of a query text; returns the page
    // text, and the handler's result in *pResult when asked.
    std::string Run(PageHandler pHandler, const char* szQuery, std::string* pResult = nullptr) {
        CWebBuffer page;
        CWebParams args;
        std::vector<char> query(szQuery, szQuery + strlen(szQuery) + 1);
        args.ParseQuery(query.data());
        const char* szResult = pHandler(&page, &args, &m_db);
        if (pResult) *pResult = szResult ? szResult : "";
        return page.GetData() ? std::string(page.GetData()) : std::string();
    }

    CCountingApp m_app;
};
