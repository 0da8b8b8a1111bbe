// What pages, reports and the timing and scoreboard objects need of the
// application object, without seeing it: mark the meet modified, save it
// now, open and close meets, rewrite the timing files, re-create the
// scoreboard sender, the program settings and the list of meet folders.
// The application object registers itself at start; until then (and in
// tests that run pages without it) GetApp() answers with a stand-by that
// does nothing, saves nothing and holds default settings.
#pragma once

#include <string>

#include "core/array.h"
#include "core/lock.h"
#include "core/notearray.h"
#include "web/lynxchange.h"

class CDatabase;
class CLynxInterface;

class CProgramSettings;
class CScoreBoard;
struct SScoreboardState;
class CResultsUpload;

// StartPostResultsThread: an upload runs already.
constexpr int kUploadRunsAlready = 2;

class CAppServices {
public:
    virtual ~CAppServices() = default;

    // The meet has changed: the auto-save worker writes it within 15 s.
    virtual void SetModified() = 0;
    // Saves the open meet at once (szFolder as for OpenMeet, null keeps the
    // meet's folder); non-zero when written, 0 when no meet is open or the
    // save failed.
    virtual int SaveMeetNow(const char* szFolder = nullptr) = 0;
    // Closes (and saves) the open meet, then opens the meet in szFolder: a
    // path with a '/' (or '\') is taken as it stands, anything else is a
    // folder under the meets folder.  Non-zero when opened; 0 leaves no meet
    // open, or the open meet as it was when it could not be saved.  The
    // caller holds the meet lock and passes it.
    virtual int OpenMeet(const char* szFolder, CLock* pLock) = 0;
    // Saves and closes the open meet; nothing when none is open.  A meet
    // that cannot be saved stays open (and "Unable to save the meet!" is
    // reported).
    virtual void CloseMeet(CLock* pLock) = 0;
    // Has the timing link make again what the change altered of its files
    // (web/lynxchange.h; nothing without a link).  Called under the change's
    // hold of the meet lock: the link's own thread builds and writes the
    // files once the hold has ended, and the request's answer does not wait
    // for them (the timing system reads them on its own schedule).  A change
    // of rows, rounds, events, athletes, teams or relay teams must name
    // everything it can alter that the files show: they are not otherwise
    // compared with the meet.
    virtual void UpdateLynxEvents(const SLynxChange& change) = 0;
    // Replaces the scoreboard sender after its settings changed.
    virtual void CreateScoreBoard() = 0;
    // Has the scoreboard send that event round again when it shows it now
    // (nothing without a sender).
    virtual void RefreshScoreBoard(int /*nEventId*/, int /*nRound*/) {}

    // The scoreboard sender of the open meet, or null.
    virtual CScoreBoard* GetScoreBoard() = 0;
    // The timing link of the open meet, or null (also without an
    // application object).
    virtual CLynxInterface* GetLynxLink() { return nullptr; }
    // The browser scoreboard's state and the results-upload state; null
    // without an application object.
    virtual SScoreboardState* GetScoreboardState() = 0;
    virtual CResultsUpload* GetResultsUpload() = 0;
    // Starts the upload of the meet's results to the maker's site in the
    // background (StartPostResultsThread of links/resultsupload.h): 0
    // started, 1 when it cannot be, kUploadRunsAlready when an upload runs
    // already and nothing was started; the stand-by starts nothing.
    virtual int StartPostResultsThread(CDatabase* /*pMeet*/) { return 1; }
    // Posts every file of sFolder to the maker's site and links its index
    // page szIndexName to the meet (site user id nUserId, meet id nMeetId);
    // errors reach this thread's progress receiver as kind-1 messages.  The
    // stand-by sends nothing.
    virtual void UploadResultsFolder(const std::string& /*sFolder*/, const char* /*szIndexName*/, int /*nUserId*/,
                                     int /*nMeetId*/) {}

    virtual CProgramSettings& GetSettings() = 0;
    // Writes "Settings.dat"; 0 when written.  A failure is reported to the
    // user as "Unable to save Program Settings!".
    virtual int SaveSettings() = 0;
};

// The application object, or the stand-by while none is registered.
CAppServices& GetApp();
// Registers the application object (null goes back to the stand-by).
void SetApp(CAppServices* pApp);

// One entry of the meet-folder list: the folder's full path, its name (the
// last component of the path) and two texts that stay empty.
struct CMeetFolder {
    CNoteArray m_notePath;
    CNoteArray m_noteName;
    CNoteArray m_noteSpare1;
    CNoteArray m_noteSpare2;
};

// Appends one entry per folder in the meets folder (plain files are
// skipped), sorted by name without regard to case, and returns the list's
// size.  The list is not emptied first.
int ListMeetFolders(CDataArray<CMeetFolder>& aList, CLock* pLock);
