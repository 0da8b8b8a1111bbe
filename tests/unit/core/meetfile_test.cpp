// The meet data file: every fixture version loads and re-saves, the repairs
// of old files, refused and damaged files left untouched, and saves that
// fail without harming the old file.
//
// Saved files are checked through tests/tools/lvm.py, a reader written from
// the file layout and not from the structures under test.
#include "core/meetfile.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "core/counts.h"
#include "core/database.h"
#include "core/lock.h"
#include "core/recordimage.h"
#include "hang.h"
#include "platform/atomicfile.h"
#include "platform/memory.h"
#include "tempfolder.h"

namespace fs = std::filesystem;

namespace {

const fs::path kTests = LORVANE_TESTS_DIR;
const fs::path kFixtures = kTests / "fixtures" / "lvm";

int32_t IntAt(const std::string& s, size_t nOffset) {
    uint32_t n = 0;
    for (int i = 3; i >= 0; --i) n = n << 8 | static_cast<unsigned char>(s[nOffset + static_cast<size_t>(i)]);
    return static_cast<int32_t>(n);
}

// The lines the independent reader and writer prints for these arguments.
std::vector<std::string> ToolLines(const std::string& sArgs) {
    // Debian's interpreter when there is one: a version manager's shim in
    // PATH can take a second to start.
    const std::string sPython = fs::exists("/usr/bin/python3") ? "/usr/bin/python3" : "python3";
    const std::string sCommand = sPython + " '" + (kTests / "tools" / "lvm.py").string() + "' " + sArgs;
    std::vector<std::string> lines;
    FILE* pPipe = popen(sCommand.c_str(), "r");
    if (!pPipe) return lines;
    char szLine[4096];
    while (fgets(szLine, sizeof(szLine), pPipe)) {
        std::string sLine(szLine);
        if (!sLine.empty() && sLine.back() == '\n') sLine.pop_back();
        lines.push_back(sLine);
    }
    pclose(pPipe);
    return lines;
}

// What the independent reader makes of a file, as key -> value.
std::map<std::string, std::string> Dump(const fs::path& path) {
    std::map<std::string, std::string> values;
    for (const std::string& sLine : ToolLines("dump '" + path.string() + "'")) {
        size_t nEq = sLine.find('=');
        if (nEq != std::string::npos) values[sLine.substr(0, nEq)] = sLine.substr(nEq + 1);
    }
    return values;
}

std::string Fixture(int nVersion) {
    char sz[32];
    snprintf(sz, sizeof(sz), "tiny-v%02d.lvm", nVersion);
    return sz;
}

void ExpectEmpty(CDatabase& db) {
    CLock lock;
    EXPECT_EQ(db.m_szName[0], 0);
    EXPECT_EQ(db.m_aEvents.GetSize(), 0);
    EXPECT_EQ(db.m_aTeams.GetSize(), 0);
    EXPECT_EQ(db.m_aAthletes.GetSize(), 0);
    EXPECT_EQ(db.m_aDivisions.GetSize(), 0);
    EXPECT_EQ(db.m_aRelayTeams.GetSize(), 0);
    EXPECT_EQ(db.m_aTexts.GetSize(), 0);
    EXPECT_EQ(db.m_nMaxId, 0);
    EXPECT_EQ(db.GetAthlete(5, &lock), nullptr);
}

class MeetFileTest : public ::testing::Test {
protected:
    void TearDown() override { SetFileOps(nullptr); }
    CTempFolder m_dir{"lv-meetfile"};
};

// Every version loads, saves as version 12 with a whole header, the checks
// and round ids, and saves again to the same bytes.
TEST_F(MeetFileTest, EveryVersionLoadsAndResaves) {
    for (int v = 0; v <= 12; ++v) {
        SCOPED_TRACE(Fixture(v));
        const fs::path source = kFixtures / Fixture(v);
        const std::string sBefore = ReadFileText(source);
        const auto mtime = fs::last_write_time(source);

        CDatabase db;
        ASSERT_EQ(LoadMeetFile(&db, source.string()), 1);
        EXPECT_EQ(db.m_nFileVersion, v);
        EXPECT_STREQ(db.m_szName, "Lorvane Fixture Meet");
        EXPECT_EQ(ReadFileText(source), sBefore);  // loading never writes
        EXPECT_EQ(fs::last_write_time(source), mtime);

        const fs::path first = m_dir / ("first-" + Fixture(v));
        ASSERT_EQ(SaveMeetFile(&db, first.string()), 1);
        EXPECT_EQ(db.m_nFileVersion, 12);
        const std::string sSaved = ReadFileText(first);
        ASSERT_GT(sSaved.size(), 64u + 11188u);
        EXPECT_EQ(IntAt(sSaved, 0), 12);
        EXPECT_EQ(sSaved.substr(4, 60), std::string(60, '\0'));
        EXPECT_FALSE(fs::exists(first.string() + ".tmp"));

        auto dump = Dump(first);
        ASSERT_EQ(dump.count("error"), 0u) << dump["error"];
        EXPECT_EQ(dump["end"], dump["size"]);  // the reader walks the whole file
        EXPECT_EQ(dump["version"], "12");
        EXPECT_EQ(std::to_string(IntAt(sSaved, 7156)), dump["name_check.computed"]);
        EXPECT_EQ(dump["name_check"], dump["name_check.computed"]);
        EXPECT_EQ(dump["title_check"], dump["title_check.computed"]);
        EXPECT_EQ(dump["stored_version"], "12");
        int nRounds = 0;
        for (const auto& [sKey, sValue] : dump) {
            if (sKey.starts_with("event.") && sKey.ends_with(".id") &&
                sKey.find(".round.") != std::string::npos) {
                ++nRounds;
                EXPECT_NE(sValue, "0") << sKey;
            }
        }
        EXPECT_EQ(nRounds, 4);
        EXPECT_LE(std::stoi(dump["max_round_id"]), std::stoi(dump["round_counter"]));

        // What every version carries comes back.
        EXPECT_EQ(dump["athlete.7.last"], "O'Brien");
        EXPECT_EQ(dump["team.1.name"], "O'Brien Academy");
        EXPECT_EQ(dump["event.3.round.0.rows"], "1");
        EXPECT_EQ(dump["aux.11.items"], "kept as is");
        EXPECT_EQ(dump["athlete.5.note"], "Transfer student");
        // The 100 m seed given as a distance is a time now; the long jump seed stays.
        EXPECT_EQ(dump["athlete.6.entry.0.seed"], "123400/3");
        EXPECT_EQ(dump["athlete.7.entry.0.seed"], "115000/3");
        EXPECT_EQ(dump["athlete.5.entry.0.seed"], "520/2");
        // A "no height" attempt in the long jump is "no mark".
        EXPECT_EQ(dump["event.3.round.0.row.0.attempts"], "520/2 -2/2 -10/2");
        // Old long jump rounds have no attempts stored: they come from the header list.
        EXPECT_EQ(dump["event.3.round.0.attempts"], "3");
        EXPECT_EQ(dump["scoring_type"], v < 2 ? "1" : "3");
        EXPECT_EQ(dump["texts"], v < 1 ? "" : "first text|second text");
        EXPECT_EQ(dump["note2308"], v < 1 ? "" : "Printer A");
        EXPECT_EQ(dump["bibs"], v < 7 ? "" : "100-200,300");
        EXPECT_EQ(dump["event.2.round.0.name"], v < 9 ? "" : "Prelims");
        EXPECT_EQ(dump["athlete.6.entry.0.note"], v < 10 ? "" : "from the league meet");
        EXPECT_EQ(dump["event.2.round.0.row.0.entry.note"], v < 12 ? "" : "from the league meet");
        if (v >= 6) {
            EXPECT_EQ(dump["relay.10.round"], v < 8 ? "-1" : "0");
            EXPECT_EQ(dump["relay.10.letter"], "A");
        } else {
            EXPECT_EQ(dump.count("relay.10.round"), 0u);
        }
        if (v >= 3) {
            EXPECT_EQ(dump["divisions"], "2");
            EXPECT_EQ(dump["division.9.name"], "A&M Masters");
            EXPECT_EQ(dump["athlete.5.division"], "0");
        } else {
            // Unnamed divisions, and the grades Jr and Sr made into divisions.
            EXPECT_EQ(dump["divisions"], "4");
            EXPECT_EQ(dump["division." + dump["athlete.5.division"] + ".name"], "Jr");
            EXPECT_EQ(dump["athlete.6.division"], dump["athlete.5.division"]);
            EXPECT_EQ(dump["division." + dump["athlete.7.division"] + ".name"], "Sr");
        }

        // Loading what was saved and saving again gives the same bytes.
        CDatabase again;
        ASSERT_EQ(LoadMeetFile(&again, first.string()), 1);
        const fs::path second = m_dir / ("second-" + Fixture(v));
        ASSERT_EQ(SaveMeetFile(&again, second.string()), 1);
        EXPECT_EQ(ReadFileText(second), sSaved);
    }
}

void PutInt(std::string& s, size_t nOffset, int32_t n) {
    for (int i = 0; i < 4; ++i)
        s[nOffset + static_cast<size_t>(i)] = static_cast<char>((static_cast<uint32_t>(n) >> (8 * i)) & 0xFF);
}

// A version-12 file comes back byte for byte, but for what the loader
// repairs, the round id it gives and the bib table's highest number.  The
// offsets come from the independent reader.
TEST_F(MeetFileTest, CurrentVersionKeepsEveryByte) {
    const fs::path source = kFixtures / Fixture(12);
    CDatabase db;
    ASSERT_EQ(LoadMeetFile(&db, source.string()), 1);
    const fs::path saved = m_dir / "MeetData.LVM";
    ASSERT_EQ(SaveMeetFile(&db, saved.string()), 1);
    const std::string sSaved = ReadFileText(saved);

    auto dump = Dump(source);
    std::string sExpected = ReadFileText(source);
    ASSERT_EQ(sSaved.size(), sExpected.size());
    PutInt(sExpected, 64 + 7104, 4);                                        // round counter
    PutInt(sExpected, std::stoul(dump["event.4.round.0.offset"]) + 76, 4);  // the relay round's new id
    const size_t nSeed = std::stoul(dump["athlete.6.entry.0.offset"]) + 4;  // 1234 cm in a 100 m
    PutInt(sExpected, nSeed, 123400);
    PutInt(sExpected, nSeed + 4, 3);
    const size_t nThird = std::stoul(dump["event.3.round.0.row.0.attempts.offset"]) + 8 + 2 * 32;
    PutInt(sExpected, nThird, -10);                                // NH in a long jump
    sExpected.replace(64 + 7124, 4, sSaved.substr(64 + 7124, 4));  // bib table's top
    EXPECT_EQ(IntAt(sSaved, 64 + 7124), 300);
    for (size_t i = 0; i < sSaved.size(); ++i)
        if (sSaved[i] != sExpected[i]) ADD_FAILURE() << "byte " << i << " differs";
}

TEST_F(MeetFileTest, GradesBecomeDivisionsInOldFiles) {
    CDatabase db;
    ASSERT_EQ(LoadMeetFile(&db, (kFixtures / "grades-v02.lvm").string()), 1);
    const fs::path saved = m_dir / "MeetData.LVM";
    ASSERT_EQ(SaveMeetFile(&db, saved.string()), 1);
    auto dump = Dump(saved);
    EXPECT_EQ(dump["divisions"], "2");
    const std::string sJr = dump["athlete.1.division"];
    const std::string sSr = dump["athlete.3.division"];
    EXPECT_EQ(dump["division." + sJr + ".name"], "Jr");
    EXPECT_EQ(dump["athlete.2.division"], sJr);
    EXPECT_EQ(dump["division." + sSr + ".name"], "Sr");
    EXPECT_NE(sJr, sSr);
    EXPECT_EQ(dump["athlete.4.division"], "0");  // no grade, no division

    // With no relay teams the list is its tag and a count of 0.
    const std::string sBytes = ReadFileText(saved);
    const size_t nRelays = std::stoul(dump["relays_offset"]);
    EXPECT_EQ(sBytes.substr(nRelays, 8), std::string("\xb4\x02\x00\x00\x00\x00\x00\x00", 8));
}

TEST_F(MeetFileTest, RepairsOfEveryVersion) {
    CDatabase db;
    ASSERT_EQ(LoadMeetFile(&db, (kFixtures / "repairs-v12.lvm").string()), 1);
    const fs::path saved = m_dir / "MeetData.LVM";
    ASSERT_EQ(SaveMeetFile(&db, saved.string()), 1);
    auto dump = Dump(saved);

    struct SCase {
        int nEvent;
        const char* szCodes;  // part codes of its rounds, '|' between
    };
    const SCase cases[] = {
        {1, "60|LJ|SP|HJ|60H|PV|1000"},
        {2, "100|LJ|SP|HJ|400|110H|DT|PV|JAV|1500"},
        {3, "60H|XX|SP|LJ|800"},          // a code already set stays
        {4, "100H|HJ|SP|200|LJ||"},       // list size 7 picks the table; rounds past the count untouched
        {5, "60|LJ|SP|HJ|60H|PV|1000|"},  // past the end of its table: no code
        {7, ""},                          // an ordinary event has none
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.nEvent);
        std::string sCodes;
        const int nRounds = std::stoi(dump["event." + std::to_string(c.nEvent) + ".rounds"]);
        for (int r = 0; r < nRounds; ++r) {
            if (r) sCodes += '|';
            sCodes += dump["event." + std::to_string(c.nEvent) + ".round." + std::to_string(r) + ".part"];
        }
        EXPECT_EQ(sCodes, c.szCodes);
    }
    EXPECT_EQ(dump["event.6.round.0.row.0.attempts"], "200/4 0/0");    // high jump: NH is nothing
    EXPECT_EQ(dump["event.7.round.0.row.0.attempts"], "-10/2 610/2");  // long jump: NH is NM

    EXPECT_EQ(dump["teams"], "2");
    EXPECT_EQ(dump["team.0.name"], "Unattached");
    EXPECT_EQ(dump["team.1.name"], "Padded Team");
    EXPECT_EQ(dump["team.1.short"], "Pad");
    EXPECT_EQ(dump["team.1.abbr"], "PT");
    EXPECT_EQ(dump["athlete.20.first"], "Ed");
    EXPECT_EQ(dump["athlete.20.last"], "Nash");
    EXPECT_EQ(dump["athlete.20.grade"], "Sr");

    EXPECT_EQ(dump["athlete.20.entry.0.seed"], "0/3");    // race, status code: 0
    EXPECT_EQ(dump["athlete.21.entry.0.seed"], "180/2");  // high jump: stays a distance
    EXPECT_EQ(dump["athlete.21.entry.1.seed"], "0/3");
    EXPECT_EQ(dump["athlete.22.entry.0.seed"], "0/3");  // too large for a time

    CLock lock;
    ASSERT_NE(db.GetTeam(0, &lock), nullptr);
    EXPECT_STREQ(db.GetTeam(0, &lock)->m_szName, "Unattached");
}

TEST_F(MeetFileTest, HeaderlessFiles) {
    struct SCase {
        const char* szFile;
        const char* szName;
    };
    const SCase cases[] = {
        {"tiny-v00.lvm", "Lorvane Fixture Meet"},
        {"highname-v00.lvm", "And\xe9 Relays"},  // first word negative
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.szFile);
        CDatabase db;
        ASSERT_EQ(LoadMeetFile(&db, (kFixtures / c.szFile).string()), 1);
        EXPECT_EQ(db.m_nFileVersion, 0);
        EXPECT_STREQ(db.m_szName, c.szName);
        EXPECT_EQ(db.m_aRelayTeams.GetSize(), 0);
        EXPECT_EQ(db.m_aTexts.GetSize(), 0);
        EXPECT_EQ(db.GetBibRanges().GetSize(), 0);
        EXPECT_EQ(db.m_aEvents.GetSize(), 3);
    }
}

// Refused and damaged files fail the load, leave the meet empty and are
// never touched.
TEST_F(MeetFileTest, RefusedFilesAreLeftAlone) {
    const char* const files[] = {
        "tiny-v13.lvm",           "tiny-v12-cut.lvm",
        "damaged-tag.lvm",        "damaged-negative-count.lvm",
        "damaged-huge-count.lvm", "damaged-note-version.lvm",
        "damaged-note-count.lvm",
    };
    for (const char* szFile : files) {
        SCOPED_TRACE(szFile);
        // A copy in a folder of its own, as a meet folder would hold it.
        const fs::path folder = m_dir / szFile;
        fs::create_directory(folder);
        const fs::path path = folder / kMeetFileName;
        fs::copy_file(kFixtures / szFile, path);
        const std::string sBefore = ReadFileText(path);
        const auto mtime = fs::last_write_time(path);

        CDatabase db;
        EXPECT_EQ(LoadMeetFile(&db, path.string()), 0);
        ExpectEmpty(db);
        EXPECT_EQ(ReadFileText(path), sBefore);
        EXPECT_EQ(fs::last_write_time(path), mtime);
        EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1);
    }

    CDatabase db;
    EXPECT_EQ(LoadMeetFile(&db, (m_dir / "no such file").string()), 0);
    ExpectEmpty(db);
}

// A file cut short at any word, or with any record tag or count damaged, is
// refused and leaves nothing half-loaded.
TEST_F(MeetFileTest, CutAndDamagedFilesAreRefusedWhole) {
    const std::string sWhole = ReadFileText(kFixtures / Fixture(12));
    const fs::path path = m_dir / kMeetFileName;
    auto ExpectRefused = [&](const std::string& sBytes, const std::string& sWhat) {
        WriteFileText(path, sBytes);
        CDatabase db;
        if (LoadMeetFile(&db, path.string()) != 0) {
            ADD_FAILURE() << sWhat << " was loaded";
            return;
        }
        ExpectEmpty(db);
    };
    for (size_t nCut = 0; nCut < sWhole.size(); nCut += 4) {
        ExpectRefused(sWhole.substr(0, nCut), "cut at " + std::to_string(nCut));
        if (HasFailure()) return;
    }

    // Every list head (record-size tag, count) and note head (version,
    // length), as the independent writer laid them out.
    int nHeads = 0;
    for (const std::string& sLine : ToolLines("heads")) {
        const size_t n = std::stoul(sLine.substr(sLine.find(' ') + 1));
        ASSERT_LE(n + 8, sWhole.size());
        ++nHeads;
        const int32_t nFirst = IntAt(sWhole, n);
        const int32_t nSecond = IntAt(sWhole, n + 4);
        const struct {
            size_t nOffset;
            int32_t nValue;
        } damage[] = {{n, nFirst + 4}, {n, -nFirst}, {n + 4, nSecond + 1}, {n + 4, -1}, {n + 4, 0x7FFFFFFF}};
        for (const auto& d : damage) {
            std::string sBytes = sWhole;
            for (int i = 0; i < 4; ++i)
                sBytes[d.nOffset + static_cast<size_t>(i)] =
                    static_cast<char>(static_cast<uint32_t>(d.nValue) >> (8 * i));
            ExpectRefused(sBytes, sLine + ": " + std::to_string(d.nValue) + " at " + std::to_string(d.nOffset));
        }
    }
    EXPECT_GT(nHeads, 10);
}

// A failed load also empties a meet that was open before.
TEST_F(MeetFileTest, FailedLoadLeavesNothingBehind) {
    CDatabase db;
    ASSERT_EQ(LoadMeetFile(&db, (kFixtures / Fixture(12)).string()), 1);
    EXPECT_EQ(LoadMeetFile(&db, (kFixtures / "tiny-v12-cut.lvm").string()), 0);
    ExpectEmpty(db);
}

// A loaded meet's records and lists share one mapping, which goes back to
// the system when the meet is closed, reloaded or its load fails, whatever
// was added, copied or removed meanwhile.
TEST_F(MeetFileTest, ALoadedMeetLivesInOneRegionThatGoesWithIt) {
    const size_t nBefore = RecordRegionBytes();
    const std::string sFile = (kFixtures / Fixture(12)).string();
    CDatabase db;
    ASSERT_EQ(LoadMeetFile(&db, sFile), 1);
    const size_t nOne = RecordRegionBytes() - nBefore;
    EXPECT_GT(nOne, 0u);
    {
        CLock lock;
        ASSERT_GT(db.m_aAthletes.GetSize(), 1);
        const CDataArray<CAthlete> copy = db.m_aAthletes;
        db.m_aAthletes.Add(*db.m_aAthletes.GetAt(0), &lock);
        db.m_aAthletes.GetAt(0)->m_aEntries.Add(CEntry(), &lock);
        db.m_aAthletes.RemoveAt(1, &lock);
        EXPECT_EQ(copy.GetSize(), db.m_aAthletes.GetSize());
    }
    ASSERT_EQ(LoadMeetFile(&db, sFile), 1);
    EXPECT_EQ(RecordRegionBytes() - nBefore, nOne) << "the first load's region went with its meet";
    EXPECT_EQ(LoadMeetFile(&db, (kFixtures / "tiny-v12-cut.lvm").string()), 0);
    EXPECT_EQ(RecordRegionBytes(), nBefore);
    ASSERT_EQ(LoadMeetFile(&db, sFile), 1);
    {
        CLock lock;
        db.Reset(&lock);
    }
    EXPECT_EQ(RecordRegionBytes(), nBefore);
}

// A write layer that fails its Nth write, as a full disk would.
std::atomic<int> g_nWrites{0};
std::atomic<int> g_nFailAt{0};

// The system's file operations with their write replaced.
SFileOps SystemFileOpsWritingWith(ssize_t (*pfnWrite)(int fd, const void* p, size_t n)) {
    SFileOps ops = SystemFileOps();
    ops.pfnWrite = pfnWrite;
    return ops;
}

const SFileOps& FailingWrites() {
    static const SFileOps ops = SystemFileOpsWritingWith([](int fd, const void* p, size_t n) -> ssize_t {
        if (++g_nWrites == g_nFailAt) {
            errno = ENOSPC;
            return -1;
        }
        return SystemFileOps().pfnWrite(fd, p, n);
    });
    return ops;
}

TEST_F(MeetFileTest, FailedSaveKeepsTheOldFile) {
    CDatabase db;
    ASSERT_EQ(LoadMeetFile(&db, (kFixtures / Fixture(12)).string()), 1);
    const fs::path path = m_dir / kMeetFileName;
    const fs::path temp = m_dir / "MeetData.LVM.tmp";
    fs::copy_file(kFixtures / Fixture(5), path);
    const std::string sOld = ReadFileText(path);

    // The temporary file cannot be made.
    fs::create_directory(temp);
    EXPECT_EQ(SaveMeetFile(&db, path.string()), 0);
    EXPECT_EQ(ReadFileText(path), sOld);
    fs::remove(temp);

    // Each write of a save fails in turn.
    g_nWrites = 0;
    g_nFailAt = 0;
    SetFileOps(&FailingWrites());
    ASSERT_EQ(SaveMeetFile(&db, (m_dir / "probe.LVM").string()), 1);
    const int nWrites = g_nWrites;
    ASSERT_GT(nWrites, 2);
    for (int n = 1; n <= nWrites; ++n) {
        SCOPED_TRACE(n);
        g_nWrites = 0;
        g_nFailAt = n;
        EXPECT_EQ(SaveMeetFile(&db, path.string()), 0);
        EXPECT_EQ(ReadFileText(path), sOld);
        EXPECT_FALSE(fs::exists(temp));
    }
    SetFileOps(nullptr);
    EXPECT_EQ(SaveMeetFile(&db, path.string()), 1);
    EXPECT_EQ(ReadFileText(path), ReadFileText(m_dir / "probe.LVM"));
}

// Faults for saves with the copy: the Nth write fails, a rename onto the
// copy's name or onto the meet file fails.
struct SCopyFaults {
    int nFailWriteAt = 0;
    bool bFailCopyRename = false;
    bool bFailMeetRename = false;
    int nWrites = 0;
};
SCopyFaults g_copyFaults;

bool EndsWith(const char* sz, const char* szEnd) {
    const size_t n = strlen(sz), nEnd = strlen(szEnd);
    return n >= nEnd && strcmp(sz + n - nEnd, szEnd) == 0;
}

const SFileOps& CopyFaults() {
    static const SFileOps ops = {
        SystemFileOps().pfnOpen,
        [](int fd, const void* p, size_t n) -> ssize_t {
            if (++g_copyFaults.nWrites == g_copyFaults.nFailWriteAt) {
                errno = ENOSPC;
                return -1;
            }
            return SystemFileOps().pfnWrite(fd, p, n);
        },
        SystemFileOps().pfnFsync,
        SystemFileOps().pfnClose,
        [](const char* a, const char* b) {
            if ((g_copyFaults.bFailCopyRename && EndsWith(b, ".bak")) ||
                (g_copyFaults.bFailMeetRename && EndsWith(b, ".LVM"))) {
                errno = EIO;
                return -1;
            }
            return SystemFileOps().pfnRename(a, b);
        },
        SystemFileOps().pfnUnlink,
        SystemFileOps().pfnExchange,
    };
    return ops;
}

// The copy beside the meet file gets the same bytes after a save; a save
// whose meet file fails leaves both files as they were, and one whose copy
// fails leaves the old copy whole, although the meet file it names has just
// been replaced.
TEST_F(MeetFileTest, SaveWithCopyKeepsBothFilesWhole) {
    CDatabase db;
    ASSERT_EQ(LoadMeetFile(&db, (kFixtures / Fixture(12)).string()), 1);
    std::string asVersion[2];
    for (int i = 0; i < 2; ++i) {
        snprintf(db.m_szName, sizeof db.m_szName, "Version %d", i);
        ASSERT_EQ(SerializeMeetFile(&db, &asVersion[i]), 1);
    }
    const fs::path path = m_dir / kMeetFileName;
    const fs::path copy = m_dir / "MeetData.LVM.bak";
    // How many writes a save of the meet file alone makes.
    g_copyFaults = SCopyFaults{};
    SetFileOps(&CopyFaults());
    ASSERT_EQ(WriteMeetFile((m_dir / "probe.LVM").string(), asVersion[1]), 1);
    const int nMeetWrites = g_copyFaults.nWrites;
    SetFileOps(nullptr);
    ASSERT_GT(nMeetWrites, 2);

    struct SCase {
        std::string sWhat;
        SCopyFaults faults;
        int nWant;
        int nMeetWant;  // the version each file then holds
        int nCopyWant;
    };
    std::vector<SCase> cases = {
        {"sound", {}, 1, 1, 1},
        {"the copy cannot be renamed into place", {.bFailCopyRename = true}, 0, 1, 0},
        {"the meet file cannot be renamed", {.bFailMeetRename = true}, 0, 0, 0},
    };
    for (int n = 1; n <= nMeetWrites; ++n) {
        cases.push_back({"meet file write " + std::to_string(n) + " fails", {.nFailWriteAt = n}, 0, 0, 0});
        cases.push_back({"copy write " + std::to_string(n) + " fails", {.nFailWriteAt = nMeetWrites + n}, 0, 1, 0});
    }
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.sWhat);
        ASSERT_EQ(WriteMeetFileAndCopy(path.string(), asVersion[0]), 1);
        ASSERT_EQ(ReadFileText(copy), asVersion[0]);
        g_copyFaults = c.faults;
        SetFileOps(&CopyFaults());
        EXPECT_EQ(WriteMeetFileAndCopy(path.string(), asVersion[1]), c.nWant);
        SetFileOps(nullptr);
        EXPECT_TRUE(ReadFileText(path) == asVersion[c.nMeetWant]);
        EXPECT_TRUE(ReadFileText(copy) == asVersion[c.nCopyWant]);
        // A copy of its own, not a second name of the meet file's blocks.
        EXPECT_FALSE(fs::equivalent(path, copy));
        for (const auto& entry : fs::directory_iterator(m_dir.Path()))
            EXPECT_NE(entry.path().extension(), ".tmp") << entry.path();
        CDatabase loaded;
        EXPECT_EQ(LoadMeetFile(&loaded, copy.string()), 1);
    }
}

// A save waits for a page that holds the meet lock.
TEST_F(MeetFileTest, SaveHoldsTheMeetLock) {
    CDatabase db;
    ASSERT_EQ(LoadMeetFile(&db, (kFixtures / Fixture(12)).string()), 1);
    std::atomic<bool> bHolding{false};
    std::atomic<bool> bReleased{false};
    std::thread page([&] {
        CLock lock;
        bHolding = true;
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        bReleased = true;
    });
    while (!bHolding) std::this_thread::yield();
    EXPECT_EQ(SaveMeetFile(&db, (m_dir / kMeetFileName).string()), 1);
    EXPECT_TRUE(bReleased);
    page.join();
}

// The disk part of a save runs without the meet lock: a page takes the lock
// while the save's first write is held back, and the file still comes out
// as a save without the page writes it.
std::atomic<bool> g_bSaveWriting{false};
std::atomic<bool> g_bPageLocked{false};

const SFileOps& WritesWaitingForAPage() {
    static const SFileOps ops = SystemFileOpsWritingWith([](int fd, const void* p, size_t n) -> ssize_t {
        g_bSaveWriting = true;
        // Longer than the page waits for the lock: a save that held it
        // would leave the page without it.
        const auto tEnd = std::chrono::steady_clock::now() + 2 * HangBound();
        while (!g_bPageLocked && std::chrono::steady_clock::now() < tEnd)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return SystemFileOps().pfnWrite(fd, p, n);
    });
    return ops;
}

TEST_F(MeetFileTest, PageTakesTheMeetLockWhileASaveWrites) {
    CDatabase db;
    ASSERT_EQ(LoadMeetFile(&db, (kFixtures / Fixture(12)).string()), 1);
    const fs::path path = m_dir / kMeetFileName;
    ASSERT_EQ(SaveMeetFile(&db, (m_dir / "plain.LVM").string()), 1);
    g_bSaveWriting = false;
    g_bPageLocked = false;
    std::thread page([] {
        while (!g_bSaveWriting) std::this_thread::yield();
        CLock lock(nullptr, HangMs());
        g_bPageLocked = lock.IsLocked();
    });
    SetFileOps(&WritesWaitingForAPage());
    const int nSaved = SaveMeetFile(&db, path.string());
    SetFileOps(nullptr);
    page.join();
    EXPECT_EQ(nSaved, 1);
    EXPECT_TRUE(g_bPageLocked);
    EXPECT_EQ(ReadFileText(path), ReadFileText(m_dir / "plain.LVM"));
}

// A save killed at any moment leaves the old file or the new one, whole:
// a child saves two versions of the meet in turn until it is killed.  With
// the copy, the copy too holds one of the two versions, whole.
TEST_F(MeetFileTest, KilledSavesLeaveTheOldOrTheNewFile) {
    CDatabase db;
    ASSERT_EQ(LoadMeetFile(&db, (kFixtures / Fixture(12)).string()), 1);
    const fs::path path = m_dir / kMeetFileName;
    const fs::path copy = m_dir / "MeetData.LVM.bak";
    std::string asVersion[2];
    for (int i = 0; i < 2; ++i) {
        snprintf(db.m_szName, sizeof db.m_szName, "Version %d", i);
        const fs::path versionFile = m_dir / ("version" + std::to_string(i));
        ASSERT_EQ(SaveMeetFile(&db, versionFile.string()), 1);
        asVersion[i] = ReadFileText(versionFile);
    }
    ASSERT_NE(asVersion[0], asVersion[1]);

    std::mt19937 random(12);
    for (bool bWithCopy : {false, true}) {
        SCOPED_TRACE(bWithCopy ? "with the copy" : "the meet file alone");
        const auto Save = [&] {
            if (!bWithCopy) return SaveMeetFile(&db, path.string());
            std::string sBytes;
            return SerializeMeetFile(&db, &sBytes) ? WriteMeetFileAndCopy(path.string(), sBytes) : 0;
        };
        ASSERT_EQ(Save(), 1);
        for (int nRun = 0; nRun < 200; ++nRun) {
            const pid_t pid = fork();
            ASSERT_GE(pid, 0);
            if (pid == 0) {
                for (int i = 0;; i ^= 1) {
                    snprintf(db.m_szName, sizeof db.m_szName, "Version %d", i);
                    Save();
                }
            }
            std::this_thread::sleep_for(std::chrono::microseconds(random() % 20000));
            kill(pid, SIGKILL);
            int nStatus = 0;
            waitpid(pid, &nStatus, 0);
            for (const fs::path& file : bWithCopy ? std::vector{path, copy} : std::vector{path}) {
                const std::string sNow = ReadFileText(file);
                ASSERT_TRUE(sNow == asVersion[0] || sNow == asVersion[1]) << file << " run " << nRun;
                CDatabase loaded;
                ASSERT_EQ(LoadMeetFile(&loaded, file.string()), 1) << file << " run " << nRun;
            }
        }
    }
}

}  // namespace

// A file whose counts are huge (a typed lane count of two thousand million,
// or damage) loads with every count that sizes a loop held to its range, so
// no sheet or page loops for hours over it.
TEST_F(MeetFileTest, HugeCountsAreHeldOnLoad) {
    struct SCase {
        const char* szField;
        void (*pSet)(CEvent&, int32_t);
        int32_t (*pGet)(CEvent&);
        int32_t nStored;
        int32_t nLoaded;
    };
    const SCase aCases[] = {
        {"lanes", [](CEvent& e, int32_t n) { e.m_nLanes = n; }, [](CEvent& e) { return e.m_nLanes; }, 2000000000, 999},
        {"lanes<0", [](CEvent& e, int32_t n) { e.m_nLanes = n; }, [](CEvent& e) { return e.m_nLanes; }, -5, 0},
        {"rounds", [](CEvent& e, int32_t n) { e.m_nRounds = n; }, [](CEvent& e) { return e.m_nRounds; }, INT32_MAX, 10},
        {"legs", [](CEvent& e, int32_t n) { e.m_nRelayLegs = n; }, [](CEvent& e) { return e.m_nRelayLegs; }, 1 << 30, 8},
        {"qualify", [](CEvent& e, int32_t n) { e.m_aRounds.GetAt(0)->m_nQualify = n; },
         [](CEvent& e) { return e.m_aRounds.GetAt(0)->m_nQualify; }, 2000000000, 999},
        {"qualify by place", [](CEvent& e, int32_t n) { e.m_aRounds.GetAt(0)->m_nQualifyByPlace = n; },
         [](CEvent& e) { return e.m_aRounds.GetAt(0)->m_nQualifyByPlace; }, 2000000000, 999},
        {"attempts", [](CEvent& e, int32_t n) { e.m_aRounds.GetAt(0)->m_nAttempts = n; },
         [](CEvent& e) { return e.m_aRounds.GetAt(0)->m_nAttempts; }, 2000000000, 99},
        {"row heat", [](CEvent& e, int32_t n) { e.m_aRounds.GetAt(0)->m_aResults.GetAt(0)->m_nHeat = n; },
         [](CEvent& e) { return e.m_aRounds.GetAt(0)->m_aResults.GetAt(0)->m_nHeat; }, 2000000000, -1},
        {"row lane", [](CEvent& e, int32_t n) { e.m_aRounds.GetAt(0)->m_aResults.GetAt(0)->m_nLane = n; },
         [](CEvent& e) { return e.m_aRounds.GetAt(0)->m_aResults.GetAt(0)->m_nLane; }, 2000000000, -1},
        {"row lane in range", [](CEvent& e, int32_t n) { e.m_aRounds.GetAt(0)->m_aResults.GetAt(0)->m_nLane = n; },
         [](CEvent& e) { return e.m_aRounds.GetAt(0)->m_aResults.GetAt(0)->m_nLane; }, 7, 7},
    };
    for (const SCase& c : aCases) {
        SCOPED_TRACE(c.szField);
        CLock lock(nullptr, -1);
        CDatabase db;
        CEvent event;
        event.m_nType = ET_RUNNING;
        event.m_nLanes = 8;
        event.m_aRounds.ElementAt(0, &lock)->m_aResults.ElementAt(0, &lock);
        c.pSet(event, c.nStored);
        ASSERT_NE(db.AddEvent(event, &lock), nullptr);
        const fs::path path = m_dir / kMeetFileName;
        ASSERT_EQ(SaveMeetFile(&db, path.string()), 1);
        CDatabase loaded;
        ASSERT_EQ(LoadMeetFile(&loaded, path.string()), 1);
        ASSERT_EQ(loaded.m_aEvents.GetSize(), 1);
        EXPECT_EQ(c.pGet(*loaded.m_aEvents.GetAt(0)), c.nLoaded);
    }
}

// Mark lists sized by a damaged or hostile file (a header list of twenty
// thousand attempt columns, rows with as many attempts, heat records and
// winds far beyond the last heat) load held to the columns and heats the
// pages can have, so no page writes columns times rows without bound; a
// relay team's round beyond any round loads as every round.
TEST_F(MeetFileTest, WideListsAreHeldOnLoad) {
    CLock lock(nullptr, -1);
    CDatabase db;
    CEvent event;
    event.m_nType = ET_HORIZONTAL;
    event.m_nLanes = 8;
    CRound* pRound = event.m_aRounds.ElementAt(0, &lock);
    pRound->m_aMarkLists.ElementAt(1, &lock)->ElementAt(19999, &lock);
    pRound->m_aMarkLists.GetAt(0)->ElementAt(19999, &lock);
    pRound->m_aHeats.ElementAt(4999, &lock);
    pRound->m_aHeatWinds.ElementAt(4999, &lock);
    CResult* pRow = pRound->m_aResults.ElementAt(0, &lock);
    pRow->m_aAttempts.ElementAt(19999, &lock);
    pRow->m_aAttemptWinds.ElementAt(5, &lock);
    CEvent* pAdded = db.AddEvent(event, &lock);
    ASSERT_NE(pAdded, nullptr);
    // Relay rounds: an index beyond any event's rounds (the largest int, or
    // below -1) loads as every round; a real index stays.
    const int32_t anRelayRounds[] = {INT32_MAX, -7, 2};
    char cLetter = 'A';  // three teams, none a copy of another
    for (int32_t nRound : anRelayRounds) {
        CRelayTeam relay;
        relay.m_nEventId = pAdded->m_nId;
        relay.m_nRound = nRound;
        relay.m_cLetter = cLetter++;
        ASSERT_NE(db.AddRelayTeam(relay, &lock), nullptr);
    }
    const fs::path path = m_dir / kMeetFileName;
    ASSERT_EQ(SaveMeetFile(&db, path.string()), 1);
    CDatabase loaded;
    ASSERT_EQ(LoadMeetFile(&loaded, path.string()), 1);
    CRound* pLoaded = loaded.m_aEvents.GetAt(0)->m_aRounds.GetAt(0);
    EXPECT_EQ(pLoaded->m_aMarkLists.GetAt(0)->GetSize(), counts::kMaxColumns);
    EXPECT_EQ(pLoaded->m_aMarkLists.GetAt(1)->GetSize(), counts::kMaxColumns);
    EXPECT_EQ(pLoaded->GetSeriesCount(ET_HORIZONTAL), counts::kMaxColumns);
    EXPECT_EQ(pLoaded->m_aHeats.GetSize(), counts::kMaxHeats + 1);
    EXPECT_EQ(pLoaded->m_aHeatWinds.GetSize(), counts::kMaxHeats + 1);
    EXPECT_EQ(pLoaded->m_aResults.GetAt(0)->m_aAttempts.GetSize(), counts::kMaxColumns);
    EXPECT_EQ(pLoaded->m_aResults.GetAt(0)->m_aAttemptWinds.GetSize(), 6);
    ASSERT_EQ(loaded.m_aRelayTeams.GetSize(), 3);
    EXPECT_EQ(loaded.m_aRelayTeams.GetAt(0)->m_nRound, -1);
    EXPECT_EQ(loaded.m_aRelayTeams.GetAt(1)->m_nRound, -1);
    EXPECT_EQ(loaded.m_aRelayTeams.GetAt(2)->m_nRound, 2);
}

// Seeding once copied a relay team into each round it seeded, under a new
// id.  A meet saved then loads with each copy whose legs are its team's own
// folded back into the team (rows, the entries of advancing rows and score
// lines name the team; the copy is gone); a copy whose legs were changed for
// its round keeps them, and so does a team of one round that copies nobody.
TEST_F(MeetFileTest, RelayTeamCopiesOfOlderSeedingsFoldIntoTheirTeam) {
    CLock lock(nullptr, -1);
    CDatabase db;
    CTeam team;
    CopyFixedText(team.m_szName, "Lee Prep", sizeof team.m_szName);
    const int nTeam = db.AddTeam(team, &lock)->m_nId;
    CEvent event;
    event.m_nType = ET_RELAY;
    event.m_nRounds = 3;
    event.m_nRelayLegs = 4;
    const int nEvent = db.AddEvent(event, &lock)->m_nId;
    const auto AddRelay = [&](int nRound, char cLetter, std::initializer_list<int> legs) {
        CRelayTeam relay;
        relay.m_nTeamId = nTeam;
        relay.m_nEventId = nEvent;
        relay.m_nRound = nRound;
        relay.m_cLetter = cLetter;
        int i = 0;
        for (int nLeg : legs) relay.m_anMembers[i++] = nLeg;
        relay.m_anMembers[7] = nRound + 100;  // beyond the event's legs: not compared
        return db.AddRelayTeam(relay, &lock)->m_nId;
    };
    const int nA = AddRelay(-1, 'A', {11, 12, 13, 14});
    const int nB = AddRelay(-1, 'B', {15, 16, 17, 18});
    const int nCopyA0 = AddRelay(0, 'A', {11, 12, 13, 14});
    const int nCopyA1 = AddRelay(1, 'A', {11, 12, 19, 14});  // a runner changed for the semi-final
    const int nCopyB0 = AddRelay(0, 'B', {15, 16, 17, 18});
    const int nOnlyC = AddRelay(2, 'C', {20, 21, 22, 23});
    CEvent* pEvent = db.GetEvent(nEvent, &lock);
    const auto AddRow = [&](int nRound, int nRelay) {
        CResult* pRow = pEvent->GetRound(nRound, &lock)->m_aResults.Add(CResult(), &lock);
        pRow->m_nRelayTeamId = nRelay;
        pRow->m_entry.m_nRelayTeamId = nRelay;
    };
    AddRow(0, nCopyA0);
    AddRow(0, nCopyB0);
    AddRow(1, nCopyA1);
    AddRow(2, nOnlyC);
    CTeamScore score;
    score.m_nEventId = nEvent;
    score.m_nRelayTeamId = nCopyB0;
    db.GetTeam(nTeam, &lock)->m_aScores.Add(score, &lock);

    const fs::path path = m_dir / kMeetFileName;
    ASSERT_EQ(SaveMeetFile(&db, path.string()), 1);
    CDatabase loaded;
    ASSERT_EQ(LoadMeetFile(&loaded, path.string()), 1);
    std::vector<int> anTeams;
    for (int i = 0; i < loaded.m_aRelayTeams.GetSize(); ++i)
        anTeams.push_back(loaded.m_aRelayTeams.GetAt(i)->m_nId);
    EXPECT_EQ(anTeams, (std::vector<int>{nA, nB, nCopyA1, nOnlyC}));
    EXPECT_EQ(loaded.GetRelayTeam(nCopyA0, &lock), nullptr);
    EXPECT_EQ(loaded.GetRelayTeam(nCopyB0, &lock), nullptr);
    CEvent* pLoaded = loaded.GetEvent(nEvent, &lock);
    const auto Row = [&](int nRound, int i) { return pLoaded->GetRound(nRound, &lock)->m_aResults.GetAt(i); };
    EXPECT_EQ(Row(0, 0)->m_nRelayTeamId, nA);
    EXPECT_EQ(Row(0, 0)->m_entry.m_nRelayTeamId, nA);
    EXPECT_EQ(Row(0, 1)->m_nRelayTeamId, nB);
    EXPECT_EQ(Row(1, 0)->m_nRelayTeamId, nCopyA1);
    EXPECT_EQ(Row(2, 0)->m_nRelayTeamId, nOnlyC);
    EXPECT_EQ(loaded.GetTeam(nTeam, &lock)->m_aScores.GetAt(0)->m_nRelayTeamId, nB);
}
