// Start-up, shut-down, and opening, saving and closing meets.
#include "app/serverapp.h"

#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <system_error>
#include <thread>

#include "app/meetfolders.h"
#include "core/meetfile.h"
#include "core/textutil.h"
#include "links/lynx_link.h"
#include "links/resultsupload.h"
#include "links/scoreboard.h"
#include "links/siteuploads.h"
#include "platform/browser.h"
#include "platform/clock.h"
#include "platform/message.h"
#include "platform/shutdownsignal.h"
#include "platform/socket.h"
#include "web/httpclient.h"
#include "web/savestatus.h"
#include "web/webserver.h"

namespace {

// The name and title checks cover the first 127 bytes of each text.
constexpr int kCheckedBytes = 127;

bool MakeFolder(const std::string& sPath) {
    std::error_code ec;
    std::filesystem::create_directories(sPath, ec);
    return std::filesystem::is_directory(sPath, ec);
}

// Every page says so until a save succeeds: officials must know that their
// work is not on disk.
void NoteSaveFailed(const std::string& sWhy) {
    SetMeetSaveProblem("Unable to save the meet! " + sWhy +
                       " The changes are not on disk yet; saving is tried again every " +
                       std::to_string(CAutoSave::kPassMs / 1000) + " seconds.");
}

// A save that fails before it writes anything.
std::function<int()> SaveFailedBefore(const std::string& sWhy) {
    NoteSaveFailed(sWhy);
    return {};
}

}  // namespace

std::string CServerApp::CurrentDirectory() {
    char szDir[PATH_MAX];
    return getcwd(szDir, sizeof(szDir)) ? std::string(szDir) : std::string(".");
}

CServerApp::CServerApp(std::string sAppDir, const SRouteTables* pRoutes, int nAutoSaveMs)
    : m_autoSave({[this] { return m_meet.IsOpen(); }, [this](const char* szFolder) { return PrepareSave(szFolder); }},
                 nAutoSaveMs),
      m_backup(GetAutoBackupSlices()),
      m_sAppDir(std::move(sAppDir)),
      m_pRoutes(pRoutes) {
    m_settings.SetDefaultDataPath(m_sAppDir);
    CLock::NoteContentChange();  // whatever was kept of another meet is stale
    m_backup.Start(&m_meet);
    SetApp(this);
}

CServerApp::~CServerApp() {
    // The update workers and a running results upload read the application
    // and the meet: they end first (every wait of theirs is bounded, and the
    // network stop raised after the web server ended cuts them short).
    m_updates.Join();
    m_resultsUpload.Join();
    {
        CLock lock;
        DeleteTimingObjects();
    }
    m_autoSave.Stop();
    m_backup.Stop();
    SetApp(nullptr);
    CLock::NoteContentChange();
}

bool CServerApp::InitInstance() {
    LoadSettings();
    std::string sRunning;
    if (!m_singleLaunch.Acquire(100, &sRunning)) {
        // Another copy runs: say where, point the browser at it and end.
        // Its own address, noted in the lock, holds even when the settings
        // file has been given another port since it started.
        if (sRunning.rfind("http://", 0) != 0) sRunning = GetBrowserUrl();
        printf("Lorvane Track & Field is already running at %s: this start only opens the browser there.\n",
               sRunning.c_str());
        fflush(stdout);
        LaunchBrowser(sRunning);
        return false;
    }
    m_singleLaunch.Note(GetBrowserUrl());
    m_mainFrame.Create();
    StartWebServer();
    if (!m_pWebServer) {
        // Nothing to open a browser on: the program ends, saying why.
        m_nExitStatus = kExitNoServer;
        return false;
    }
    PrintAddresses();
    StartUpdateThreads();
    OpenBrowser();
    return true;
}

void CServerApp::PrintAddresses() const {
    printf("Officials can open:\n");
    printf("  http://%s:%d/\n", m_settings.m_szLocalHost, m_settings.m_nPort);
    for (const std::string& sAddress : ListHostAddresses())
        if (sAddress != m_settings.m_szLocalHost) printf("  http://%s:%d/\n", sAddress.c_str(), m_settings.m_nPort);
    fflush(stdout);
}

void CServerApp::Run() { WaitForShutdown(&m_mainFrame.GetWindow()); }

int CServerApp::ExitInstance() {
    // Work on a web worker that would keep the shut-down waiting gives up
    // first: an import being read, an exchange with another computer.
    RaiseShutdownRequest();
    StopHttpExchanges();
    const bool bUnsaved = m_autoSave.IsDirty();
    StopWebServer();
    // An update worker waiting on a silent site gives up at once.
    RaiseNetworkStop();
    m_mainFrame.GetWindow().Close();
    // A meet whose save failed is still open: try again for a few seconds
    // (a disk may get room), then keep its changes in a rescue file.
    for (int i = 0; i < kShutdownSaveTries && m_meet.IsOpen(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(kShutdownSaveWaitMs));
        CLock lock;
        CloseMeet(&lock);
    }
    if (m_meet.IsOpen() && bUnsaved) return WriteRescueFile() ? kExitRescued : kExitLost;
    return m_nExitStatus;
}

namespace {

// Writes the bytes to "<folder>/<name>" atomically; the path, or empty.
std::string WriteRescueInto(const std::string& sFolder, const std::string& sName, const std::string& sBytes) {
    if (sFolder.empty()) return "";
    const std::string sPath = sFolder + "/" + sName;
    return WriteMeetFile(sPath, sBytes) ? sPath : "";
}

}  // namespace

bool CServerApp::WriteRescueFile() {
    std::string sBytes;
    {
        CLock lock;
        if (!SerializeMeetFile(&m_meet, &sBytes)) {
            ReportMessage("Unable to save the meet, and unable to write a rescue file: the changes are lost.");
            return false;
        }
    }
    const SLocalTime now = GetLocalTime();
    char szName[96];
    snprintf(szName, sizeof(szName), "Rescue %04d-%02d-%02d %02d.%02d.%02d.LVM", now.nYear, now.nMonth, now.nDay,
             now.nHour, now.nMinute, now.nSecond);
    const char* szHome = getenv("HOME");
    for (const std::string& sFolder : {m_sAppDir, std::string(szHome ? szHome : "")}) {
        const std::string sPath = WriteRescueInto(sFolder, szName, sBytes);
        if (sPath.empty()) continue;
        ReportMessage("Unable to save the meet! Its last changes are in the rescue file " + sPath +
                      " (open it by copying it as MeetData.LVM into a meet folder).");
        return true;
    }
    ReportMessage("Unable to save the meet, and unable to write a rescue file: the changes are lost.");
    return false;
}

int CServerApp::LoadSettings() { return m_settings.LoadSettings(m_sAppDir); }

int CServerApp::SaveSettings() { return m_settings.SaveSettings(); }

void CServerApp::StartWebServer() {
    const std::string sRoot = m_sAppDir + "/WebServer";
    m_pWebServer = WebServerStart(sRoot.c_str(), &m_meet, m_settings.m_nPort, m_pRoutes);
    m_bWebServerRuns = m_pWebServer != nullptr;
    if (!m_pWebServer) {
        const int nError = errno;
        char szLine[128];
        snprintf(szLine, sizeof(szLine), "Unable to start the web server on port %d: %s", m_settings.m_nPort,
                 strerror(nError));
        ReportMessage(szLine);
        ReportMessage("To use another port, change the line \"Port = " + std::to_string(m_settings.m_nPort) +
                      "\" in " + m_settings.GetSettingsPath() +
                      " and start the program again (ports below 1024 need root or the cap_net_bind_service "
                      "capability).");
    }
}

void CServerApp::StartUpdateThreads() {
    char szVersion[64];
    SUpdateContext context;
    context.sOwnVersion = GetFileVersion(szVersion);
    context.sAppDir = m_sAppDir;
    context.fnStopWebServer = [this] { StopWebServer(); };
    m_updates.Start(context, m_sAppDir + "/WebServer/", [this] { return m_bWebServerRuns.load(); });
}

void CServerApp::StopWebServer() {
    // Workers still inside a page take the meet lock to finish: stop them
    // before taking it here.
    m_bWebServerRuns = false;
    if (m_pWebServer) {
        WebServerStop(m_pWebServer);
        m_pWebServer = nullptr;
    }
    CLock lock;
    CloseMeet(&lock);
}

std::string CServerApp::GetBrowserUrl() const {
    char szUrl[600];
    if (m_settings.m_nPort == 80)
        snprintf(szUrl, sizeof(szUrl), "http://%s", m_settings.m_szLocalHost);
    else
        snprintf(szUrl, sizeof(szUrl), "http://%s:%d", m_settings.m_szLocalHost, m_settings.m_nPort);
    return szUrl;
}

void CServerApp::OpenBrowser() { LaunchBrowser(GetBrowserUrl()); }

void CServerApp::SetModified() { m_autoSave.SetDirty(); }

int CServerApp::SaveMeetNow(const char* szFolder) {
    if (szFolder == nullptr) StoreBeforeFirstSave();
    return m_autoSave.SaveNow(szFolder);
}

void CServerApp::StoreBeforeFirstSave() {
    // Only reads when there is nothing to store: every save but a new
    // meet's first.  What fails here (no folder could be made) the save
    // itself tries again, and reports.
    RunSharedOrRetry(
        [&] {
            CLock lock(nullptr, -1, ELockMode::kShared);
            if (!m_meet.IsOpen()) return;
            if (!m_meet.m_szFolder[0] || !m_pLynx || !m_pScoreBoard) {
                CLock::RequireExclusive();
                if (!m_meet.m_szFolder[0] && NameNewMeetFolder().empty()) return;
                CreateTimingObjects();
            }
            StampMeetFile(&m_meet, &lock);
        },
        [] {});
}

std::string CServerApp::NameNewMeetFolder() {
    const std::string sFolder = MakeNewMeetFolder(GetMeetsDir(), m_meet.m_szName, GetLocalTime());
    if (sFolder.empty() || !MakeFolder(sFolder)) return std::string();
    snprintf(m_meet.m_szFolder, sizeof(m_meet.m_szFolder), "%s", sFolder.c_str());
    return sFolder;
}

void CServerApp::UpdateLynxEvents(const SLynxChange& change) {
    CLock lock;
    if (m_pLynx) m_pLynx->WriteEventFiles(change);
}

void CServerApp::CreateScoreBoard() {
    CLock lock;
    DropScoreBoard();
    if (m_meet.IsOpen()) m_pScoreBoard = new CScoreBoard(&m_meet, &m_settings);
}

void CServerApp::DropScoreBoard() {
    if (!m_pScoreBoard) return;
    // Its thread may be connecting to a controller that does not answer,
    // or waiting for this hold: it is told to stop now and waited for
    // after the hold, so that no station waits for it.
    CScoreBoard* pBoard = m_pScoreBoard;
    m_pScoreBoard = nullptr;
    pBoard->RequestStop();
    CLock::RunAfterRelease([pBoard] { delete pBoard; });
}

int CServerApp::StartPostResultsThread(CDatabase* pMeet) { return ::StartPostResultsThread(pMeet); }

void CServerApp::UploadResultsFolder(const std::string& sFolder, const char* szIndexName, int nUserId,
                                     int nMeetId) {
    SMakerHost host;
    const bool bHost = GetMakerHost(&host);
    ::UploadResultsFolder(bHost ? &host : nullptr, sFolder, szIndexName, nUserId, nMeetId);
}

void CServerApp::RefreshScoreBoard(int nEventId, int nRound) {
    CLock lock;
    if (m_pScoreBoard) m_pScoreBoard->RefreshIfShowing(nEventId, nRound);
}

void CServerApp::CreateTimingObjects() {
    if (!m_pLynx)
        m_pLynx = new CLynxInterface(&m_meet, &m_settings.m_bEagleEye, m_settings.m_bAutoShare,
                                     [this](int nEventId, int nRound) {
                                         SetModified();
                                         RefreshScoreBoard(nEventId, nRound);
                                     });
    if (!m_pScoreBoard) m_pScoreBoard = new CScoreBoard(&m_meet, &m_settings);
}

void CServerApp::DeleteTimingObjects() {
    // The timing watcher only tries the meet lock, so it stops while the
    // caller holds it; the scoreboard sender is waited for after the hold.
    if (m_pLynx) {
        m_pLynx->Stop();
        delete m_pLynx;
        m_pLynx = nullptr;
    }
    DropScoreBoard();
}

int CServerApp::OpenMeet(const char* szFolder, CLock* pLock) {
    CLock lock(pLock);
    CloseMeet(&lock);
    // The open meet could not be saved: it stays open as it is.
    if (m_meet.IsOpen()) return 0;
    DeleteTimingObjects();
    const std::string sFolder = ResolveMeetFolder(GetMeetsDir(), szFolder);
    bool bOpened = !sFolder.empty() && LoadMeetFile(&m_meet, sFolder + "/" + kMeetFileName);
    // A meet whose name or second title was edited outside the program no
    // longer matches its stored check (0: not set).
    if (bOpened && m_meet.m_nNameCheck != 0 &&
        m_meet.m_nNameCheck != WeightedChecksum(m_meet.m_szName, kCheckedBytes))
        bOpened = false;
    if (bOpened && m_meet.m_nTitleCheck != 0 &&
        m_meet.m_nTitleCheck != WeightedChecksum(m_meet.m_szTitle2, kCheckedBytes))
        bOpened = false;
    if (!bOpened) {
        // Emptied before closing, so nothing is saved over the file.
        m_meet.m_szName[0] = 0;
        CloseMeetData(&m_meet, &lock);
        return 0;
    }
    snprintf(m_meet.m_szFolder, sizeof(m_meet.m_szFolder), "%s", sFolder.c_str());
    CreateTimingObjects();
    return 1;
}

int CServerApp::SaveMeet(const char* szFolder) {
    CLock lock;
    const std::function<int()> fnWrite = PrepareSave(szFolder);
    return fnWrite ? fnWrite() : 0;
}

std::function<int()> CServerApp::PrepareSave(const char* szFolder) {
    // A save only reads the meet, in a shared hold when the caller's retry
    // scope allows one; a save to another folder, the first save of a new
    // meet (which names its folder) and one that must make the timing
    // objects store, and need the meet alone (so do the stamps of
    // SerializeMeetFile when they change).
    CLock lock(nullptr, -1, ELockMode::kShared);
    if (szFolder || !m_meet.m_szFolder[0] || !m_pLynx || !m_pScoreBoard) CLock::RequireExclusive();
    if (szFolder) {
        const std::string sFolder = ResolveMeetFolder(GetMeetsDir(), szFolder);
        if (sFolder.empty() || !MakeFolder(sFolder))
            return SaveFailedBefore("The meet folder " + std::string(szFolder) + " could not be made.");
        snprintf(m_meet.m_szFolder, sizeof(m_meet.m_szFolder), "%s", sFolder.c_str());
    }
    if (!m_meet.m_szFolder[0] && NameNewMeetFolder().empty())
        return SaveFailedBefore("No folder could be made for the meet in " + GetMeetsDir() + ".");
    // A meet folder removed while the meet was open is made again.
    MakeFolder(m_meet.m_szFolder);
    auto pBytes = std::make_shared<std::string>();
    if (!SerializeMeetFile(&m_meet, pBytes.get()))
        return SaveFailedBefore("The meet could not be put into its file format.");
    const std::string sFile = std::string(m_meet.m_szFolder) + "/" + kMeetFileName;
    // The ".bak" copy is written only after the meet file itself, so a
    // failed save leaves the copy as it was.  Both get the same bytes.
    std::function<int()> fnWrite = [sFile, pBytes] {
        if (!WriteMeetFileAndCopy(sFile, *pBytes)) {
            NoteSaveFailed("The meet file " + sFile + " could not be written: " + strerror(errno) + ".");
            return 0;
        }
        SetMeetSaveProblem("");
        return 1;
    };
    // A new meet gets its timing link and scoreboard sender with its first
    // save, which gave it its folder.  They are made now, in this hold; the
    // file is written after it like every other save (a large imported
    // meet would keep every page waiting for the disk), and a save that
    // fails is tried again like every other.
    CreateTimingObjects();
    return fnWrite;
}

void CServerApp::CloseMeet(CLock* pLock) {
    CLock lock(pLock);
    if (m_meet.IsOpen()) CloseMeetData(&m_meet, &lock);
}

void CServerApp::CloseMeetData(CDatabase* pMeet, CLock* pLock) {
    CLock lock(pLock);
    // Nothing typed may be lost: a meet that cannot be written stays open,
    // with its timing objects, and the save is tried again later.
    if (pMeet->IsOpen() && !SaveMeetNow(nullptr)) {
        ReportMessage("Unable to save the meet!");
        return;
    }
    DeleteTimingObjects();
    // Every setting back to a new meet's, the dates and texts included, so
    // nothing of this meet carries into the next.
    pMeet->Reset(&lock);
}
