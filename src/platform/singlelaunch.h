// The single-launch lock: one copy of the program per user and computer.
// The first copy holds an exclusive flock on a file in the user's runtime
// folder for its whole life, and notes its own address in it; a second copy
// fails to take it, reads the address and only points the browser at the
// first.
#pragma once

#include <string>

inline constexpr const char* kSingleLaunchName = "Lorvane Track & Field Single Launch";

class CSingleLaunch {
public:
    CSingleLaunch() = default;
    ~CSingleLaunch();
    CSingleLaunch(const CSingleLaunch&) = delete;
    CSingleLaunch& operator=(const CSingleLaunch&) = delete;

    // Tries to take the lock for up to nWaitMs milliseconds.  True when this
    // object now holds it (until it is destroyed), or when the lock file
    // cannot be made at all (better to run unguarded than not at all);
    // false when another process holds it, and then *pHolderNote (when
    // given) is what the holder noted, or empty.
    bool Acquire(int nWaitMs = 100, std::string* pHolderNote = nullptr);
    bool IsHeld() const { return m_fd >= 0; }

    // While held: keeps one line of text (the program's address) in the lock
    // file for a second copy to read.
    void Note(const std::string& sText);

    // "$XDG_RUNTIME_DIR/<name>.lock", or "/tmp/<name> <uid>.lock" when the
    // runtime folder is not set.
    static std::string GetLockPath();

private:
    int m_fd = -1;
};
