// Zip writer tests: archives are checked byte by byte here and read back by
// the standard tools (python3 zipfile, unzip -t).
#include "archive/zipwriter.h"
#include "tempfolder.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>

namespace fs = std::filesystem;

namespace {

// Builds zip archives from small source files and checks them in two ways: by reading
// little-endian fields at computed offsets, and by running python3 and unzip on the result. The
// fixture writes sources with a chosen modification time into a temporary folder, and ZipOne runs
// create, add and close before handing back the archive's bytes. Later tests cover the result
// codes, which failures end an archive and which let it go on, and the text for each code.
uint16_t Get16(const std::string& s, size_t i) {
    return static_cast<uint16_t>(static_cast<unsigned char>(s[i]) | static_cast<unsigned char>(s[i + 1]) << 8);
}
// Joins two 16-bit halves, low one first: bytes 50 4B 03 04 give 0x04034B50. The cast comes before
// the shift because a uint16_t would be promoted to int, and a high half of 0x8000 or more would
// reach the sign bit.
uint32_t Get32(const std::string& s, size_t i) { return Get16(s, i) | static_cast<uint32_t>(Get16(s, i + 2)) << 16; }

// A file that cannot be opened gives an empty string, so callers notice it through their size or
// content checks.
std::string ReadAll(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

// Runs a command and returns its exit status and standard output.
int RunCommand(const std::string& sCmd, std::string* pOut = nullptr) {
    FILE* p = popen(sCmd.c_str(), "r");
    if (p == nullptr) return -1;
    char buf[4096];
    size_t n;
    // Reads to the end even when the caller wants no output, so the command cannot block on a full
    // pipe while pclose waits for it. Output is appended, which is why callers clear a reused
    // string first.
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) {
        if (pOut) pOut->append(buf, n);
    }
    int rc = pclose(p);
    // pclose returns a wait status, not an exit code. A command ended by a signal has no exit code
    // and gives -1.
    return WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
}

// Checks an archive of one entry with python3's zipfile: the header fields,
// the data, the local extra length and that the central directory follows
// the data directly (no data descriptor).
constexpr const char* kPyCheck = R"PY(
import sys, zipfile, struct
path, name, source, method, flags = sys.argv[1], sys.argv[2], sys.argv[3], int(sys.argv[4]), int(sys.argv[5])
z = zipfile.ZipFile(path)
bad = z.testzip()
assert bad is None, "testzip: %r" % bad
infos = z.infolist()
assert len(infos) == 1, infos
i = infos[0]
assert i.filename == name, i.filename
assert i.compress_type == method, i.compress_type
assert i.flag_bits == flags, i.flag_bits
assert i.create_system == 11 and i.create_version == 23 and i.extract_version == 20, \
    (i.create_system, i.create_version, i.extract_version)
assert i.external_attr >> 16 == 0x8180 and i.external_attr & 0xFF == 0x20, hex(i.external_attr)
assert len(i.extra) == 9, i.extra
assert z.read(name) == open(source, 'rb').read(), "data differs"
raw = open(path, 'rb').read()
assert struct.unpack_from('<H', raw, 28)[0] == 17
n = len(name.encode())
assert raw[30 + n + 17 + i.compress_size:][:4] == b'PK\x01\x02', "no central header after the data"
print("ok")
)PY";

class ZipWriterTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_FALSE(m_dir.empty()); }

    // A tMtime of 0 means "leave the current time", so the epoch itself cannot be asked for.
    fs::path WriteFile(const std::string& sName, const std::string& sData, time_t tMtime = 0) {
        fs::path p = m_dir / sName;
        // The temporary stream closes at the end of this statement. That has to happen before the
        // time is set, or the late write would change it again.
        std::ofstream(p, std::ios::binary) << sData;
        if (tMtime != 0) {
            // Access and modification time get the same value, so the tests can predict both
            // stamps in the local extra field.
            struct timespec ts[2] = {{tMtime, 0}, {tMtime, 0}};
            EXPECT_EQ(utimensat(AT_FDCWD, p.c_str(), ts, 0), 0);
        }
        return p;
    }

    // A zip of one file, returned as its bytes.
    std::string ZipOne(const std::string& sEntry, const fs::path& source, const fs::path& zip) {
        HZIP hz = ZipArchiveCreate(zip.c_str(), nullptr);
        EXPECT_NE(hz, nullptr);
        EXPECT_EQ(ZipArchiveAddFile(hz, sEntry.c_str(), source.c_str()), ZR_OK);
        // The bytes are read only after the close, when the central directory and end record are
        // in the file.
        EXPECT_EQ(ZipArchiveClose(hz), ZR_OK);
        return ReadAll(zip);
    }

    CTempFolder m_temp{"lv-zip"};
    // Refers into m_temp, so m_temp must stay declared first: members are initialised in order of
    // declaration.
    const fs::path& m_dir = m_temp.Path();
};

// Repetitive text with one pseudo-random byte after each line, so it compresses but not trivially.
// The fixed seed gives the same bytes on each run, and the last line is cut to reach exactly n.
std::string MeetLikeData(size_t n) {
    std::mt19937 rng(7);
    std::string s;
    while (s.size() < n) {
        s += "Heat " + std::to_string(rng() % 40) + " lane " + std::to_string(rng() % 9) + " O'Brien & A&M\r\n";
        s.push_back(static_cast<char>(rng()));
    }
    s.resize(n);
    return s;
}

TEST_F(ZipWriterTest, OneDeflatedFileIsReadByStandardTools) {
    // Larger than two transfer pieces, so the data moves in several.
    fs::path src = WriteFile("MeetData.LVM", MeetLikeData(70000));
    fs::path zip = m_dir / "one.zip";
    std::string s = ZipOne("MeetData.LVM", src, zip);

    // Bit 3 of the flags (value 8) would announce a data descriptor after the data. It must be
    // clear, as sizes and CRC stand in the local header itself.
    EXPECT_EQ(Get16(s, 6), 0x0002) << "the rewritten local header keeps only the compression flag";
    fs::path script = m_dir / "check.py";
    std::ofstream(script) << kPyCheck;
    std::string sOut;
    // The script's last two arguments are 8 (deflate) and 2 (flags). The "2>&1" after them is the
    // shell's redirection, which brings a failed assert's message into sOut.
    EXPECT_EQ(RunCommand("python3 " + script.string() + " " + zip.string() + " MeetData.LVM " + src.string() + " 8 2 2>&1",
                  &sOut),
              0)
        << sOut;

    sOut.clear();
    EXPECT_EQ(RunCommand("unzip -t " + zip.string() + " 2>&1", &sOut), 0) << sOut;
    EXPECT_NE(sOut.find("No errors detected"), std::string::npos) << sOut;
}

// One entry per archive; every field of the local and central header and
// both extra fields are checked against the source.
TEST_F(ZipWriterTest, EntryFieldsTable) {
    const time_t tMarch = 1772548678;  // 2026-03-03 14:37:58 UTC
    // szEntry is the name passed in and szStored the one expected in the archive, with backslashes
    // turned into slashes. Method 8 is deflate and 0 is stored. The name's ending decides between
    // them, not the content: empty.dat is still marked as deflated, while empty.zip is stored.
    struct Case {
        const char* szEntry;
        std::string sData;
        time_t tMtime;
        const char* szStored;
        uint16_t nMethod, nFlags;
    } aCases[] = {
        {"results.txt", "Heat 1\nHeat 1\nHeat 1\nHeat 1\n", tMarch, "results.txt", 8, 2},
        {"old.ZIP", "PK already packed", tMarch, "old.ZIP", 0, 0},
        {"x.Tgz", "packed", tMarch, "x.Tgz", 0, 0},
        {"notes.z", "small z is not .Z", tMarch, "notes.z", 0, 0},  // case-insensitive
        {"x.gzip", "not a listed ending", tMarch, "x.gzip", 8, 2},
        {"a\\b.txt", "inner", tMarch, "a/b.txt", 8, 2},
        {"Lynx\\Results\\lif.lif", "1,2,3", tMarch, "Lynx/Results/lif.lif", 8, 2},
        {"empty.dat", "", tMarch, "empty.dat", 8, 2},
        {"empty.zip", "", tMarch, "empty.zip", 0, 0},
    };
    int i = 0;
    for (const Case& c : aCases) {
        SCOPED_TRACE(c.szEntry);
        fs::path src = WriteFile("src" + std::to_string(i), c.sData, c.tMtime);
        // The counter moves on here, after naming the source and the zip, so the unzip check at
        // the end of the loop uses i - 1.
        std::string s = ZipOne(c.szEntry, src, m_dir / ("t" + std::to_string(i++) + ".zip"));
        std::string sName = c.szStored;
        size_t n = sName.size();
        uint32_t nCrc = static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(c.sData.data()),
                                                    static_cast<uInt>(c.sData.size())));
        if (c.sData.empty()) {
            EXPECT_EQ(nCrc, 0u);
        }

        // Local header.
        ASSERT_GE(s.size(), 30 + n + 17);
        EXPECT_EQ(Get32(s, 0), 0x04034B50u);
        EXPECT_EQ(Get16(s, 4), 20);
        EXPECT_EQ(Get16(s, 6), c.nFlags);
        EXPECT_EQ(Get16(s, 8), c.nMethod);
        // DOS time packs hours, minutes and half seconds: 14:37:58 becomes 14, 37 and 58 / 2 = 29.
        EXPECT_EQ(Get16(s, 10), 14 << 11 | 37 << 5 | 29);
        // DOS dates count years from 1980, so 2026 is stored as 46, followed by month 3 and day 3.
        EXPECT_EQ(Get16(s, 12), 46 << 9 | 3 << 5 | 3);
        EXPECT_EQ(Get32(s, 14), nCrc);
        // The deflated size is not predicted but taken from the header, then used to find the
        // central directory. A wrong value would make the signature check there fail.
        uint32_t nComp = Get32(s, 18);
        EXPECT_EQ(Get32(s, 22), c.sData.size());
        if (c.nMethod == 0) {
            EXPECT_EQ(nComp, c.sData.size());
        }
        EXPECT_EQ(Get16(s, 26), n);
        EXPECT_EQ(Get16(s, 28), 17);
        EXPECT_EQ(s.substr(30, n), sName);
        size_t x = 30 + n;
        EXPECT_EQ(Get16(s, x), 0x5455);
        // The 13 bytes are one flag byte and three 4-byte times. With the 4 bytes of id and length
        // they make the 17 above. Flag value 7 marks all three times as present.
        EXPECT_EQ(Get16(s, x + 2), 13);
        EXPECT_EQ(s[x + 4], 7);
        EXPECT_EQ(Get32(s, x + 5), static_cast<uint32_t>(c.tMtime));
        EXPECT_EQ(Get32(s, x + 9), static_cast<uint32_t>(c.tMtime));

        // Central header right after the data, then the end record.
        size_t cd = x + 17 + nComp;
        ASSERT_EQ(s.size(), cd + 46 + n + 9 + 22);
        EXPECT_EQ(Get32(s, cd), 0x02014B50u);
        // The high byte 0x0B is the host system (11) and the low byte 0x17 the version (23), the
        // same pair the Python check expects.
        EXPECT_EQ(Get16(s, cd + 4), 0x0B17);
        EXPECT_EQ(Get16(s, cd + 6), 20);
        EXPECT_EQ(Get16(s, cd + 8), c.nFlags);
        EXPECT_EQ(Get16(s, cd + 10), c.nMethod);
        // Compares time and date in one go, as the two 16-bit fields are neighbours in both
        // headers.
        EXPECT_EQ(Get32(s, cd + 12), Get32(s, 10));
        EXPECT_EQ(Get32(s, cd + 16), nCrc);
        EXPECT_EQ(Get32(s, cd + 20), nComp);
        EXPECT_EQ(Get32(s, cd + 24), c.sData.size());
        EXPECT_EQ(Get16(s, cd + 28), n);
        EXPECT_EQ(Get16(s, cd + 30), 9);
        EXPECT_EQ(Get16(s, cd + 32), 0);
        // The upper half is a Unix mode: 0x8000 for a regular file plus 0x180, which is octal
        // 0600. The low byte 0x20 is the DOS archive attribute.
        EXPECT_EQ(Get32(s, cd + 38), 0x81800020u);
        EXPECT_EQ(Get32(s, cd + 42), 0u);
        EXPECT_EQ(s.substr(cd + 46, n), sName);
        EXPECT_EQ(Get16(s, cd + 46 + n), 0x5455);
        // The central copy holds the flag byte and the modification time alone, 5 bytes, yet its
        // flags stay 7 because they describe the local field.
        EXPECT_EQ(Get16(s, cd + 46 + n + 2), 5);
        EXPECT_EQ(s[cd + 46 + n + 4], 7);
        EXPECT_EQ(Get32(s, cd + 46 + n + 5), static_cast<uint32_t>(c.tMtime));
        size_t end = cd + 46 + n + 9;
        EXPECT_EQ(Get32(s, end), 0x06054B50u);
        EXPECT_EQ(Get16(s, end + 8), 1);
        EXPECT_EQ(Get16(s, end + 10), 1);
        // The size of the central directory, then its offset. Readers start from this record at
        // the end, so both must be exact for them to find the entries.
        EXPECT_EQ(Get32(s, end + 12), 46 + n + 9);
        EXPECT_EQ(Get32(s, end + 16), cd);

        std::string sOut;
        EXPECT_EQ(RunCommand("unzip -tqq " + (m_dir / ("t" + std::to_string(i - 1) + ".zip")).string() + " 2>&1", &sOut), 0)
            << sOut;
    }
}

TEST_F(ZipWriterTest, DosTimeFromModificationTimeInUtc) {
    struct Case {
        time_t t;
        uint16_t nTime, nDate;
    } aCases[] = {
        {1772548678, 14 << 11 | 37 << 5 | 29, 46 << 9 | 3 << 5 | 3},  // 2026-03-03 14:37:58
        {1767312359, 0 << 11 | 5 << 5 | 29, 46 << 9 | 1 << 5 | 2},    // 2026-01-02 00:05:59: odd second halves down
        {315532800, 0, 0 << 9 | 1 << 5 | 1},                          // 1980-01-01 00:00:00
        {86400, 0, 0 << 9 | 1 << 5 | 1},                              // before 1980: pinned to its start
    };
    // The early date is 86400 because WriteFile takes 0 as "no time given". All cases reuse t.zip,
    // so each create must start the file afresh for offsets 10 and 12 to show the new stamp. For
    // 00:05:59, 59 / 2 gives 29, which reads back as 58 seconds.
    for (const Case& c : aCases) {
        SCOPED_TRACE(c.t);
        fs::path src = WriteFile("t.txt", "x", c.t);
        std::string s = ZipOne("t.txt", src, m_dir / "t.zip");
        EXPECT_EQ(Get16(s, 10), c.nTime);
        EXPECT_EQ(Get16(s, 12), c.nDate);
    }
}

TEST_F(ZipWriterTest, NoEntriesGivesOnlyTheEndRecord) {
    fs::path zip = m_dir / "none.zip";
    HZIP hz = ZipArchiveCreate(zip.c_str(), nullptr);
    ASSERT_NE(hz, nullptr);
    EXPECT_EQ(ZipArchiveClose(hz), ZR_OK);
    // With no entries the counts, directory size, offset and comment length are all zero: 4
    // signature bytes and 18 zero bytes make the 22-byte record.
    EXPECT_EQ(ReadAll(zip), std::string("PK\x05\x06", 4) + std::string(18, '\0'));
}

TEST_F(ZipWriterTest, SeveralEntriesShareTheDeflateState) {
    std::string sBig = MeetLikeData(50000);
    // A short entry follows a long one, so data left over from the first would spoil its size or
    // CRC. The third is stored because of its .gz ending, although its content equals the first.
    fs::path a = WriteFile("a.LVM", sBig), b = WriteFile("b.txt", "second entry\n"), c = WriteFile("c.gz", sBig);
    fs::path zip = m_dir / "many.zip";
    HZIP hz = ZipArchiveCreate(zip.c_str(), nullptr);
    ASSERT_NE(hz, nullptr);
    EXPECT_EQ(ZipArchiveAddFile(hz, "a.LVM", a.c_str()), ZR_OK);
    EXPECT_EQ(ZipArchiveAddFile(hz, "b.txt", b.c_str()), ZR_OK);
    EXPECT_EQ(ZipArchiveAddFile(hz, "sub\\c.gz", c.c_str()), ZR_OK);
    EXPECT_EQ(ZipArchiveClose(hz), ZR_OK);
    std::string sOut;
    EXPECT_EQ(RunCommand("python3 -c \"import zipfile,sys; z=zipfile.ZipFile(sys.argv[1]); assert z.testzip() is None; "
                  "print(','.join('%s:%d:%d' % (i.filename, i.compress_type, i.file_size) for i in z.infolist()))\" " +
                      zip.string(),
                  &sOut),
              0);
    EXPECT_EQ(sOut, "a.LVM:8:50000,b.txt:8:13,sub/c.gz:0:50000\n");
    sOut.clear();
    // cmp gets the extracted entry on standard input, and "same" is printed only if it finds no
    // difference from the source.
    EXPECT_EQ(RunCommand("unzip -p " + zip.string() + " a.LVM | cmp - " + a.string() + " && echo same", &sOut), 0);
    EXPECT_EQ(sOut, "same\n");
}

TEST_F(ZipWriterTest, ReadOnlySourceAttributes) {
    fs::path src = WriteFile("ro.txt", "fixed");
    // Permissions are changed after writing, since a read-only file could not be opened for the
    // write.
    chmod(src.c_str(), 0444);
    std::string s = ZipOne("ro.txt", src, m_dir / "ro.zip");
    // Counts back from the end: 22 for the end record, 46 for the fixed central header, 6 for the
    // name "ro.txt" and 9 for its extra field.
    size_t cd = s.size() - 22 - 46 - 6 - 9;
    EXPECT_EQ(Get32(s, cd), 0x02014B50u);
    // Without write permission the mode becomes 0x8100, octal 0400 for a regular file, and the low
    // byte gains the DOS read-only bit: 0x20 + 0x01.
    EXPECT_EQ(Get32(s, cd + 38), 0x81000021u);
}

TEST_F(ZipWriterTest, ResultCodes) {
    fs::path src = WriteFile("s.txt", "data");
    fs::path zip = m_dir / "codes.zip";

    // Arguments and handles.
    EXPECT_EQ(ZipArchiveAddFile(nullptr, "s.txt", src.c_str()), ZR_ARGS);
    // The last result is kept apart from any archive, so it can be asked for even when the call
    // had no handle.
    EXPECT_EQ(ZipArchiveLastResult(), 0x10000u);
    EXPECT_EQ(ZipArchiveClose(nullptr), ZR_ARGS);
    // A handle that ZipArchiveCreate did not make. Both calls must refuse it with the "mixing
    // creation and opening" code, and as it lives on the stack, nothing may free it.
    SZipHandle foreign{1, nullptr};
    EXPECT_EQ(ZipArchiveAddFile(&foreign, "s.txt", src.c_str()), 0x80000u);
    EXPECT_EQ(ZipArchiveClose(&foreign), 0x80000u);
    EXPECT_EQ(ZipArchiveLastResult(), 0x80000u);

    // A failed create: null, last result 0x200.
    EXPECT_EQ(ZipArchiveCreate((m_dir / "no/such/folder.zip").c_str(), nullptr), nullptr);
    // Create reports failure only as null, so the reason has to be fetched here before another
    // call replaces it.
    EXPECT_EQ(ZipArchiveLastResult(), 0x200u);
    // A password cannot be honoured, so it is refused rather than ignored.
    EXPECT_EQ(ZipArchiveCreate(zip.c_str(), "secret"), nullptr);
    EXPECT_EQ(ZipArchiveLastResult(), 0x10000u);

    // Source failures are not sticky: the archive goes on.
    HZIP hz = ZipArchiveCreate(zip.c_str(), nullptr);
    ASSERT_NE(hz, nullptr);
    // A successful create clears the code left by the refused one.
    EXPECT_EQ(ZipArchiveLastResult(), ZR_OK);
    EXPECT_EQ(ZipArchiveAddFile(hz, "", src.c_str()), 0x10000u);
    EXPECT_EQ(ZipArchiveAddFile(hz, "gone.txt", (m_dir / "gone.txt").c_str()), 0x200u);
    // A folder as source gives the same code as a missing file.
    EXPECT_EQ(ZipArchiveAddFile(hz, "dir", m_dir.c_str()), 0x200u);
    EXPECT_EQ(ZipArchiveLastResult(), 0x200u);
    EXPECT_EQ(ZipArchiveAddFile(hz, "s.txt", src.c_str()), ZR_OK);
    EXPECT_EQ(ZipArchiveClose(hz), ZR_OK);
    std::string sOut;
    EXPECT_EQ(RunCommand("unzip -Z1 " + zip.string(), &sOut), 0);
    // The three refused additions must leave no trace in the directory.
    EXPECT_EQ(sOut, "s.txt\n");
}

TEST_F(ZipWriterTest, TargetFailureIsSticky) {
    fs::path src = WriteFile("s.txt", "data");
    // On Linux /dev/full can be opened, but writes to it fail for lack of space. Create therefore
    // succeeds and the error first appears while adding.
    HZIP hz = ZipArchiveCreate("/dev/full", nullptr);
    ASSERT_NE(hz, nullptr);
    EXPECT_EQ(ZipArchiveAddFile(hz, "s.txt", src.c_str()), 0x400u);
    // The first failure names its cause, 0x400. Later calls, the close included, answer with
    // 0x40000 for a previous error.
    EXPECT_EQ(ZipArchiveAddFile(hz, "s.txt", src.c_str()), 0x40000u);
    EXPECT_EQ(ZipArchiveLastResult(), 0x40000u);
    EXPECT_EQ(ZipArchiveClose(hz), 0x40000u);
}

TEST_F(ZipWriterTest, AdditionsAfterCloseAreRefused) {
    fs::path src = WriteFile("s.txt", "data");
    // Uses the writer class directly, so the object is still there to be called after its close. A
    // second close is refused with the same code as a late addition.
    CZipWriter writer;
    ASSERT_EQ(writer.Create((m_dir / "w.zip").c_str()), ZR_OK);
    EXPECT_EQ(writer.AddFile("s.txt", src.c_str()), ZR_OK);
    EXPECT_EQ(writer.Close(), ZR_OK);
    EXPECT_EQ(writer.AddFile("s.txt", src.c_str()), 0x50000u);
    EXPECT_EQ(writer.Close(), 0x50000u);
}

TEST(ZipResultText, Texts) {
    struct Case {
        ZRESULT n;
        const char* sz;
    } aCases[] = {
        {0, "Success"},
        {0x100, "Culdn't duplicate handle"},
        {0x200, "Couldn't create/open file"},
        {0x400, "Error writing to file"},
        {0x800, "Error reading file"},
        {0x10000, "Caller: faulty arguments"},
        {0x40000, "Caller: there was a previous error"},
        {0x50000, "Caller: additions to the zip have already been ended"},
        {0x80000, "Caller: mixing creation and opening of zip"},
        {0x5000000, "Zip-bug: an internal error during flation"},
        {0x900, "unknown zip result code"},
    };
    // Texts must match exactly, so rewording one means changing the table too. Codes are looked up
    // whole, not as bits: 0x900 is 0x800 + 0x100, both known, yet it counts as unknown.
    for (const Case& c : aCases) EXPECT_STREQ(ZipArchiveResultText(c.n), c.sz) << c.n;
}

}  // namespace
