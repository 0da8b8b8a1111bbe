// An application stand-in for tests and fuzz entries that counts what pages
// ask of the application.
#pragma once

#include "web/appservices.h"
#include "web/settings.h"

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
