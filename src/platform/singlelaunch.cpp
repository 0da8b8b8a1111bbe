// The single-launch lock on flock(2).
#include "platform/singlelaunch.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <thread>

CSingleLaunch::~CSingleLaunch() {
    if (m_fd >= 0) close(m_fd);  // closing releases the flock
}

std::string CSingleLaunch::GetLockPath() {
    const char* szRuntime = getenv("XDG_RUNTIME_DIR");
    if (szRuntime && *szRuntime) return std::string(szRuntime) + "/" + kSingleLaunchName + ".lock";
    return std::string("/tmp/") + kSingleLaunchName + " " + std::to_string(getuid()) + ".lock";
}

namespace {

// The longest note kept or read.
constexpr size_t kMaxNote = 512;

// What the holder noted in the open lock file: its first line, when the file
// is this user's own (a file of another user under /tmp is not believed).
std::string ReadNote(int fd) {
    struct stat st{};
    if (fstat(fd, &st) != 0 || st.st_uid != getuid()) return "";
    char sz[kMaxNote];
    const ssize_t n = pread(fd, sz, sizeof sz, 0);
    if (n <= 0) return "";
    std::string s(sz, static_cast<size_t>(n));
    return s.substr(0, s.find('\n'));
}

}  // namespace

void CSingleLaunch::Note(const std::string& sText) {
    if (m_fd < 0) return;
    const std::string sLine = sText.substr(0, std::min(sText.find('\n'), kMaxNote - 1)) + "\n";
    if (ftruncate(m_fd, 0) == 0) (void)!pwrite(m_fd, sLine.data(), sLine.size(), 0);
}

bool CSingleLaunch::Acquire(int nWaitMs, std::string* pHolderNote) {
    if (m_fd >= 0) return true;
    // Close-on-exec: a browser started from this process must not inherit
    // the descriptor and keep the lock after the program has ended.
    int fd = open(GetLockPath().c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) return true;
    const auto tEnd = std::chrono::steady_clock::now() + std::chrono::milliseconds(nWaitMs);
    for (;;) {
        if (flock(fd, LOCK_EX | LOCK_NB) == 0) {
            m_fd = fd;
            return true;
        }
        if (errno != EWOULDBLOCK && errno != EINTR) {
            close(fd);
            return true;  // the file system offers no locks: run unguarded
        }
        if (std::chrono::steady_clock::now() >= tEnd) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (pHolderNote != nullptr) *pHolderNote = ReadNote(fd);
    close(fd);
    return false;
}
