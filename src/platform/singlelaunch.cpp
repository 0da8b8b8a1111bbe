// The single-launch lock on flock(2).
#include "platform/singlelaunch.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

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

bool CSingleLaunch::Acquire(int nWaitMs) {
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
    close(fd);
    return false;
}
