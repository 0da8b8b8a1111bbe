// Program update check and help fetch.  At start the program asks the
// maker's site, in the background, whether a newer version exists and offers
// to install it, and fetches the current help page into the document root.
//
// The update information ("/lorvanecurver.txt" on the maker's host) is three
// lines of text:
//   1. "Lorvane Track & Field Update Information"
//   2. the newest version, "major.minor.build"
//   3. the path of the installer on the same host, e.g. "/Lorvane-2.0.0.msi"
#pragma once

#include <functional>
#include <string>
#include <thread>

inline constexpr const char* kUpdateInfoHeader = "Lorvane Track & Field Update Information";
inline constexpr const char* kUpdateInfoPath = "/lorvanecurver.txt";
inline constexpr const char* kHelpPagePath = "/jsp/lorvanehelp.jsp";

struct SVersion {
    int nMajor = 0;
    int nMinor = 0;
    int nBuild = 0;
};

// "major.minor.build"; parts that are missing stay 0.
SVersion ParseVersion(const char* szText);
// True when a is strictly newer than b: major first, then minor, then build.
bool IsNewerVersion(const SVersion& a, const SVersion& b);

// Splits update information into the version (line 2) and the installer
// path (line 3).  False for a foreign or malformed body.
bool ParseUpdateInfo(const char* szBody, std::string* psVersion, std::string* psPath);

// The local file name for an installer path: the path without its leading
// slash, and of that only the last component, so that no path can name a
// file outside the program's folder.  Empty when nothing usable is left.
std::string InstallerFileName(const std::string& sPath);

// ---- The workers.

// What the update check needs of the application.
struct SUpdateContext {
    std::string sOwnVersion;  // the program's version, "major.minor.build"
    std::string sAppDir;      // the program's folder (installer, Setup.Ini, Setup.exe)
    // Stops the web server and saves and closes the open meet (before the
    // installer takes over).
    std::function<void()> fnStopWebServer;
};

// Asks the maker's site for update information; when it offers a newer
// version and the user agrees, downloads the installer and hands over to
// "Setup.exe".  Without a maker's host nothing happens.
void UpdateCheckThread(const SUpdateContext& context);

// Fetches the help page into "<root>/help.html" while fnServerRuns() is
// true.  The page is stored only when the site answered it with status 200,
// and replaces the old copy in one step.
void HelpFetchThread(const std::string& sDocRoot, const std::function<bool()>& fnServerRuns);

// The two workers, started once at start-up and joined when this object
// ends (the application owns it).  Nothing is started without a maker's host.
class CUpdateThreads {
public:
    CUpdateThreads() = default;
    ~CUpdateThreads() { Join(); }
    CUpdateThreads(const CUpdateThreads&) = delete;
    CUpdateThreads& operator=(const CUpdateThreads&) = delete;

    void Start(const SUpdateContext& context, const std::string& sDocRoot, std::function<bool()> fnServerRuns);
    void Join();

private:
    std::thread m_update;
    std::thread m_help;
};
