// CServerApp: the one application object of the process.  It owns
// everything that lives for the whole run (the open meet, the auto-save
// worker, the web server, the settings, the timing link and scoreboard
// sender of the open meet), brings them up in a fixed order, lets only one
// copy of the program run per user, opens the browser on its own address,
// and tears everything down again, saving the meet.
//
// main() builds it at its top; pages reach it only through the services of
// web/appservices.h.
#pragma once

#include <atomic>
#include <functional>
#include <string>

#include "app/autobackup.h"
#include "app/autosave.h"
#include "app/programupdate.h"
#include "app/mainfrm.h"
#include "core/database.h"
#include "links/resultsupload.h"
#include "links/scoreboardstate.h"
#include "platform/singlelaunch.h"
#include "web/appservices.h"
#include "web/settings.h"

class CLynxInterface;
class CScoreBoard;
struct SRouteTables;
struct SWebServer;

class CServerApp : public CAppServices {
public:
    // Builds the empty meet, starts the auto-save worker, sets the settings'
    // defaults and registers itself as the application.  sAppDir is the
    // program's directory (where "Settings.dat" and "WebServer" are); the
    // route tables go to the web server; nAutoSaveMs is the auto-save pass.
    explicit CServerApp(std::string sAppDir = CurrentDirectory(), const SRouteTables* pRoutes = nullptr,
                        int nAutoSaveMs = CAutoSave::kPassMs);
    // Deletes the timing link and the scoreboard sender, stops the auto-save
    // worker and frees the meet.
    ~CServerApp() override;
    CServerApp(const CServerApp&) = delete;
    CServerApp& operator=(const CServerApp&) = delete;

    // Start-up: settings, the single-launch lock (a second copy only opens
    // the browser and answers false), the desktop window, the web server
    // and the browser.
    bool InitInstance();
    // Waits on the main thread until the window is closed or a shut-down
    // signal arrives.
    void Run();
    // Shut-down: stops the web server, then saves and closes the meet.
    // Also after InitInstance answered false.
    // Answers the program's exit status: 0, kExitNoServer when the web
    // server could not start, kExitRescued when the meet could not be saved
    // but its changes went to a rescue file, kExitLost when not even that.
    int ExitInstance();
    static constexpr int kExitNoServer = 2;
    static constexpr int kExitRescued = 3;
    static constexpr int kExitLost = 4;
    // Shut-down tries a failed save again this often, this far apart.
    static constexpr int kShutdownSaveTries = 5;
    static constexpr int kShutdownSaveWaitMs = 600;

    // ---- Services (web/appservices.h).
    void SetModified() override;
    int SaveMeetNow(const char* szFolder = nullptr) override;
    int OpenMeet(const char* szFolder, CLock* pLock) override;
    void CloseMeet(CLock* pLock) override;
    void UpdateLynxEvents(const SLynxChange& change) override;
    void CreateScoreBoard() override;
    void RefreshScoreBoard(int nEventId, int nRound) override;
    CScoreBoard* GetScoreBoard() override { return m_pScoreBoard; }
    CLynxInterface* GetLynxLink() override { return m_pLynx; }
    SScoreboardState* GetScoreboardState() override { return &m_scoreboardState; }
    CResultsUpload* GetResultsUpload() override { return &m_resultsUpload; }
    int StartPostResultsThread(CDatabase* pMeet) override;
    void UploadResultsFolder(const std::string& sFolder, const char* szIndexName, int nUserId, int nMeetId) override;
    CProgramSettings& GetSettings() override { return m_settings; }
    int SaveSettings() override;

    // Writes the open meet into its folder (szFolder as for OpenMeet, null
    // keeps the meet's folder; a new meet gets a folder named after it) and
    // then the ".bak" copy.  Non-zero when both were written.  Holds the
    // meet lock throughout; the auto-save object saves through PrepareSave.
    int SaveMeet(const char* szFolder);
    // The first step of SaveMeet, under the meet lock: the folder made and
    // the meet serialised into memory.  Returns the write of both files, to
    // be called once the meet lock is released (an empty function when the
    // save failed already).  The first save of a new meet also makes the
    // timing objects, in an exclusive hold.
    std::function<int()> PrepareSave(const char* szFolder);
    // What the first save of a new meet stores in it (its folder, its timing
    // objects, the file's stamps), stored in a short hold of its own, so the
    // save after it serialises the meet in a shared hold as every other
    // does: serialising a large imported meet kept every page waiting.
    void StoreBeforeFirstSave();
    // Names and makes a folder for a new meet and takes it as the meet's;
    // the folder, empty when none could be made.  Under the meet lock.
    std::string NameNewMeetFolder();
    // Saves an open meet, stops and deletes the timing link and the
    // scoreboard sender, and empties the meet.  A meet whose save fails is
    // left open as it is.
    void CloseMeetData(CDatabase* pMeet, CLock* pLock);

    int LoadSettings();
    std::string GetMeetsDir() const { return m_settings.GetMeetsDir(); }
    void StartWebServer();
    void StopWebServer();
    // Starts the update check and the help fetch (nothing without a maker's
    // host); they are joined when the application ends.
    void StartUpdateThreads();
    // "http://<Local Host>" on port 80, else "http://<Local Host>:<Port>".
    std::string GetBrowserUrl() const;
    void OpenBrowser();
    // Prints the addresses officials can use: the Local Host's, then each
    // other address of the machine (the server listens on all of them).
    void PrintAddresses() const;
    // Writes the open meet into "Rescue <date> <time>.LVM" in the program's
    // folder, else the home folder, and names it on standard error.
    bool WriteRescueFile();

    CDatabase& GetMeet() { return m_meet; }
    SWebServer* GetWebServer() const { return m_pWebServer; }
    const std::string& GetAppDir() const { return m_sAppDir; }

    static std::string CurrentDirectory();

private:
    // Makes the timing link and the scoreboard sender when they are missing.
    void CreateTimingObjects();
    // Stops and deletes both; the caller holds the meet lock.
    void DeleteTimingObjects();
    // Takes the scoreboard sender away; it is deleted once the caller's
    // hold of the meet lock has ended.
    void DropScoreBoard();

    CDatabase m_meet;
    CAutoSave m_autoSave;
    CBackupThread m_backup;
    CUpdateThreads m_updates;
    std::atomic<bool> m_bWebServerRuns{false};
    SScoreboardState m_scoreboardState;
    CResultsUpload m_resultsUpload;
    SWebServer* m_pWebServer = nullptr;
    std::string m_sAppDir;
    CLynxInterface* m_pLynx = nullptr;
    CScoreBoard* m_pScoreBoard = nullptr;
    CProgramSettings m_settings;

    const SRouteTables* m_pRoutes;
    CSingleLaunch m_singleLaunch;
    CMainFrame m_mainFrame;
    int m_nExitStatus = 0;
};
