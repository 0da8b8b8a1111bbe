// The registered application object, its stand-by, and the meet-folder list.
#include "web/appservices.h"

#include <strings.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <system_error>
#include <vector>

#include "web/settings.h"

namespace {

// Answers while no application object is registered.
class CStandbyApp : public CAppServices {
public:
    void SetModified() override {}
    int SaveMeetNow(const char*) override { return 0; }
    int OpenMeet(const char*, CLock*) override { return 0; }
    void CloseMeet(CLock*) override {}
    void UpdateLynxEvents(const SLynxChange&) override {}
    void CreateScoreBoard() override {}
    CScoreBoard* GetScoreBoard() override { return nullptr; }
    SScoreboardState* GetScoreboardState() override { return nullptr; }
    CResultsUpload* GetResultsUpload() override { return nullptr; }
    CProgramSettings& GetSettings() override { return m_settings; }
    // Non-zero is failure here, unlike SaveMeetNow and OpenMeet, where 0 is: either way the
    // stand-by reports that nothing was saved or opened.
    int SaveSettings() override { return 1; }

private:
    CProgramSettings m_settings;
};

std::atomic<CAppServices*> g_pApp{nullptr};

}  // namespace

CAppServices& GetApp() {
    // One load serves both the test and the use, so a SetApp(nullptr) in between cannot turn the
    // result into a null reference.
    if (CAppServices* pApp = g_pApp.load()) return *pApp;
    // Built on first need and kept to the program's end, so settings changed through it last
    // between calls.
    static CStandbyApp s_standby;
    return s_standby;
}

void SetApp(CAppServices* pApp) { g_pApp.store(pApp); }

int ListMeetFolders(CDataArray<CMeetFolder>& aList, CLock* pLock) {
    CLock lock(pLock);
    namespace fs = std::filesystem;
    const std::string sMeetsDir = GetApp().GetSettings().GetMeetsDir();
    // The file system's order is arbitrary; the list is by name.
    std::vector<fs::path> aFolders;
    std::error_code ec;
    // Errors go to ec instead of being thrown: a meets folder that cannot be read lists nothing,
    // and a failure on the way keeps what was found so far.
    for (fs::directory_iterator it(sMeetsDir, ec), end; !ec && it != end; it.increment(ec)) {
        // Its own code, so that an entry whose type cannot be read is skipped without ending the
        // loop, which tests ec.
        std::error_code ecType;
        if (it->is_directory(ecType)) aFolders.push_back(it->path());
    }
    std::sort(aFolders.begin(), aFolders.end(), [](const fs::path& a, const fs::path& b) {
        return strcasecmp(a.filename().c_str(), b.filename().c_str()) < 0;
    });
    for (const fs::path& folder : aFolders) {
        CMeetFolder entry;
        entry.m_notePath = folder.c_str();
        entry.m_noteName = folder.filename().c_str();
        aList.Add(entry, &lock);
    }
    return aList.GetSize();
}
