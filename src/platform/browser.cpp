// The browser launch by fork and exec.
#include "platform/browser.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <sstream>

#include "platform/shutdownsignal.h"

namespace {

// The first executable "xdg-open" on PATH, or empty.
std::string FindOpener() {
    const char* szPath = getenv("PATH");
    std::istringstream folders(szPath && *szPath ? szPath : "/usr/local/bin:/usr/bin:/bin");
    std::string sFolder;
    while (std::getline(folders, sFolder, ':')) {
        std::string sCandidate = (sFolder.empty() ? std::string(".") : sFolder) + "/xdg-open";
        if (access(sCandidate.c_str(), X_OK) == 0) return sCandidate;
    }
    return {};
}

}  // namespace

void LaunchBrowser(const std::string& sUrl) {
    const std::string sOpener = FindOpener();
    if (sOpener.empty()) return;
    // Everything the children use is made before fork: after it only
    // async-signal-safe calls run.
    char* aArgv[] = {const_cast<char*>("xdg-open"), const_cast<char*>(sUrl.c_str()), nullptr};
    const pid_t pid = fork();
    if (pid < 0) return;
    if (pid == 0) {
        if (fork() == 0) {
            RestoreDefaultSignals();
            // The listening socket and every other descriptor stay with us.
            close_range(3, UINT_MAX, 0);
            execv(sOpener.c_str(), aArgv);
            _exit(127);
        }
        _exit(0);
    }
    while (waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
    }
}
