// Atomic save: the old file survives every failure, and no temporary file is
// left behind.  Faults are injected by swapping the system-call table.
#include "platform/atomicfile.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <string>

#include "tempfolder.h"

namespace fs = std::filesystem;

namespace {

// A system-call table whose calls can be made to fail.
struct SFaults {
    int nFailWriteAt = 0;  // fail the Nth write (1-based), 0 = never
    bool bShortWrites = false;
    bool bWriteReturnsZero = false;
    bool bFailFsync = false;
    bool bFailClose = false;
    bool bFailRename = false;
    bool bNoExchange = false;  // a file system that cannot swap names
    int nWrites = 0;
    int nExchanges = 0;
};
SFaults g_faults;

const SFileOps& FaultyOps() {
    static const SFileOps ops = {
        SystemFileOps().pfnOpen,
        [](int fd, const void* p, size_t n) -> ssize_t {
            ++g_faults.nWrites;
            if (g_faults.nWrites == g_faults.nFailWriteAt) {
                if (g_faults.bWriteReturnsZero) return 0;
                errno = ENOSPC;
                return -1;
            }
            if (g_faults.bShortWrites && n > 7) n = 7;
            return SystemFileOps().pfnWrite(fd, p, n);
        },
        [](int fd) {
            if (g_faults.bFailFsync) {
                errno = EIO;
                return -1;
            }
            return SystemFileOps().pfnFsync(fd);
        },
        [](int fd) {
            int n = SystemFileOps().pfnClose(fd);
            if (g_faults.bFailClose) {
                errno = EIO;
                return -1;
            }
            return n;
        },
        [](const char* a, const char* b) {
            if (g_faults.bFailRename) {
                errno = EXDEV;
                return -1;
            }
            return SystemFileOps().pfnRename(a, b);
        },
        SystemFileOps().pfnUnlink,
        [](const char* a, const char* b) {
            ++g_faults.nExchanges;
            if (g_faults.bFailRename || g_faults.bNoExchange) {
                errno = g_faults.bNoExchange ? EINVAL : EXDEV;
                return -1;
            }
            return SystemFileOps().pfnExchange(a, b);
        },
    };
    return ops;
}

class AtomicFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_faults = SFaults{};
        SetFileOps(&FaultyOps());
        m_target = m_dir / "MeetData.LVM";
        WriteFileText(m_target, "old contents");
    }
    void TearDown() override { SetFileOps(nullptr); }

    // 100 KB in many pieces: the stream issues several write calls.
    static bool WriteBig(FILE* f) {
        std::string sChunk(1000, 'x');
        for (int i = 0; i < 100; ++i) {
            sChunk[0] = static_cast<char>('a' + i % 26);
            fwrite(sChunk.data(), 1, sChunk.size(), f);  // unchecked: Commit must notice
        }
        return true;
    }
    static std::string Big() {
        std::string s;
        std::string sChunk(1000, 'x');
        for (int i = 0; i < 100; ++i) {
            sChunk[0] = static_cast<char>('a' + i % 26);
            s += sChunk;
        }
        return s;
    }
    void ExpectOldFileWhole() {
        EXPECT_EQ(ReadFileText(m_target), "old contents");
        EXPECT_FALSE(fs::exists(m_dir / "MeetData.LVM.tmp"));
    }

    CTempFolder m_dir{"lv-atomic"};
    fs::path m_target;
};

TEST_F(AtomicFileTest, ReplacesTheFileAndLeavesNoTemporary) {
    EXPECT_EQ(SaveFileAtomic(m_target.string(), WriteBig), 1);
    EXPECT_EQ(ReadFileText(m_target), Big());
    EXPECT_FALSE(fs::exists(m_dir / "MeetData.LVM.tmp"));
    EXPECT_GT(g_faults.nWrites, 1);
}

TEST_F(AtomicFileTest, CreatesAFileThatDidNotExist) {
    fs::path p = m_dir / "new.dat";
    EXPECT_EQ(SaveFileAtomic(p.string(), [](FILE* f) { return fputs("hello\n", f) >= 0; }), 1);
    EXPECT_EQ(ReadFileText(p), "hello\n");
}

TEST_F(AtomicFileTest, PartialWritesAreCompleted) {
    g_faults.bShortWrites = true;
    EXPECT_EQ(SaveFileAtomic(m_target.string(), WriteBig), 1);
    EXPECT_EQ(ReadFileText(m_target), Big());
}

TEST_F(AtomicFileTest, EveryFailingWriteLeavesTheOldFile) {
    // Find how many write calls a good save makes, then fail each in turn.
    ASSERT_EQ(SaveFileAtomic((m_dir / "probe").string(), WriteBig), 1);
    int nCalls = g_faults.nWrites;
    ASSERT_GT(nCalls, 1);
    for (int nAt = 1; nAt <= nCalls; ++nAt) {
        for (bool bZero : {false, true}) {
            SCOPED_TRACE(testing::Message() << "write " << nAt << (bZero ? " returns 0" : " fails"));
            g_faults = SFaults{};
            g_faults.nFailWriteAt = nAt;
            g_faults.bWriteReturnsZero = bZero;
            EXPECT_EQ(SaveFileAtomic(m_target.string(), WriteBig), 0);
            ExpectOldFileWhole();
        }
    }
}

TEST_F(AtomicFileTest, FailuresAfterWritingLeaveTheOldFile) {
    struct SCase {
        const char* szName;
        bool SFaults::*pFlag;
    };
    const SCase cases[] = {
        {"fsync", &SFaults::bFailFsync},
        {"close", &SFaults::bFailClose},
        {"rename", &SFaults::bFailRename},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.szName);
        g_faults = SFaults{};
        g_faults.*(c.pFlag) = true;
        EXPECT_EQ(SaveFileAtomic(m_target.string(), WriteBig), 0);
        ExpectOldFileWhole();
    }
}

// A file made again whenever it is needed is not synced (an fsync that would
// fail is never called), yet still replaces the old one whole.
TEST_F(AtomicFileTest, NonDurableSaveSkipsTheSync) {
    g_faults = SFaults{};
    g_faults.bFailFsync = true;
    EXPECT_EQ(SaveFileAtomic(m_target.string(), WriteBig, false), 1);
    EXPECT_EQ(ReadFileText(m_target), Big());
    EXPECT_FALSE(fs::exists(m_dir / "MeetData.LVM.tmp"));
    g_faults = SFaults{};
}

// A save that is not durable swaps an existing regular file out (or renames
// where it cannot): either way the target is a new file with the new bytes,
// the old contents and the temporary name are gone, and a target that is
// not a regular file is never swapped away.
TEST_F(AtomicFileTest, NonDurableReplacementSwapsOrRenames) {
    struct SCase {
        const char* szName;
        bool bTargetExists;
        bool bNoExchange;
        bool bSwaps;
    };
    for (const SCase& c : {SCase{"existing file", true, false, true}, SCase{"no target yet", false, false, false},
                           SCase{"file system without swaps", true, true, true}}) {
        SCOPED_TRACE(c.szName);
        g_faults = SFaults{};
        g_faults.bNoExchange = c.bNoExchange;
        if (!c.bTargetExists) fs::remove(m_target);
        struct stat before {};
        const bool bHadInode = stat(m_target.c_str(), &before) == 0;
        EXPECT_EQ(SaveFileAtomic(m_target.string(), WriteBig, false), 1);
        EXPECT_EQ(ReadFileText(m_target), Big());
        EXPECT_FALSE(fs::exists(m_dir / "MeetData.LVM.tmp"));
        EXPECT_EQ(g_faults.nExchanges, c.bSwaps ? 1 : 0);
        struct stat after {};
        ASSERT_EQ(stat(m_target.c_str(), &after), 0);
        if (bHadInode) {
            EXPECT_NE(after.st_ino, before.st_ino);  // a reader's open file keeps the old bytes
        }
        EXPECT_EQ(std::distance(fs::directory_iterator(m_target.parent_path()), fs::directory_iterator()), 1);
        WriteFileText(m_target, "old contents");
    }
    g_faults = SFaults{};
    // A folder where the file should be: nothing is swapped, the save fails.
    fs::remove(m_target);
    fs::create_directory(m_target);
    EXPECT_EQ(SaveFileAtomic(m_target.string(), WriteBig, false), 0);
    EXPECT_EQ(g_faults.nExchanges, 0);
    EXPECT_TRUE(fs::is_directory(m_target));
    EXPECT_FALSE(fs::exists(m_dir / "MeetData.LVM.tmp"));
    fs::remove(m_target);
    WriteFileText(m_target, "old contents");
    // A swap and a rename that both fail leave the old file whole.
    g_faults.bFailRename = true;
    EXPECT_EQ(SaveFileAtomic(m_target.string(), WriteBig, false), 0);
    ExpectOldFileWhole();
    g_faults = SFaults{};
}

TEST_F(AtomicFileTest, WriterThatGivesUpLeavesTheOldFile) {
    EXPECT_EQ(SaveFileAtomic(m_target.string(),
                             [](FILE* f) {
                                 fputs("half", f);
                                 return false;
                             }),
              0);
    ExpectOldFileWhole();
}

TEST_F(AtomicFileTest, TemporaryThatCannotBeMadeFailsTheSave) {
    fs::create_directory(m_dir / "MeetData.LVM.tmp");
    EXPECT_EQ(SaveFileAtomic(m_target.string(), WriteBig), 0);
    EXPECT_EQ(ReadFileText(m_target), "old contents");
    EXPECT_TRUE(fs::is_directory(m_dir / "MeetData.LVM.tmp"));  // not ours to remove
    EXPECT_EQ(SaveFileAtomic((m_dir / "no such folder/x").string(), WriteBig), 0);
}

TEST_F(AtomicFileTest, StaleTemporaryIsReplaced) {
    WriteFileText(m_dir / "MeetData.LVM.tmp", std::string(200000, 'z'));
    EXPECT_EQ(SaveFileAtomic(m_target.string(), [](FILE* f) { return fputs("new", f) >= 0; }), 1);
    EXPECT_EQ(ReadFileText(m_target), "new");
    EXPECT_FALSE(fs::exists(m_dir / "MeetData.LVM.tmp"));
}

TEST_F(AtomicFileTest, UncommittedFileIsDiscarded) {
    {
        CAtomicFile file(m_target.string());
        ASSERT_EQ(file.Open(), 1);
        fputs("never committed", file.GetFile());
        EXPECT_TRUE(fs::exists(file.GetTempPath()));
    }
    ExpectOldFileWhole();
}

}  // namespace
