// zlib::CGZip: files any gzip tool reads, and the open/read rules.
#include "archive/gzip.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

// Checks that gzip streams made through the class and in memory expand with the gzip command, and
// which calls are refused in which state. Each test gets its own folder from SetUp, writes an
// archive there and closes the writer before reading the file back, as the stream is complete on
// disk only after the close. RunGunzip gives a second opinion, so a mistake shared by the class's
// writer and reader would still show.
class GZipTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp overwrites the X's in place, so this must be a writable array and not a pointer
        // to a literal.
        char szTemplate[] = "/tmp/lv-gzip-XXXXXX";
        ASSERT_NE(mkdtemp(szTemplate), nullptr);
        m_sDir = szTemplate;
    }
    void TearDown() override { std::filesystem::remove_all(m_sDir); }
    std::string Path(const char* szName) const { return m_sDir + "/" + szName; }
    std::string m_sDir;
};

// Drains the pipe before pclose, whose status is nonzero if gzip rejects the stream, so damaged
// data fails here even when some text came out.
std::string RunGunzip(const std::string& sPath) {
    std::string sCommand = "gzip -dc '" + sPath + "'";
    FILE* p = popen(sCommand.c_str(), "r");
    std::string out;
    char a[256];
    size_t n;
    while ((n = fread(a, 1, sizeof a, p)) > 0) out.append(a, n);
    EXPECT_EQ(pclose(p), 0);
    return out;
}

}  // namespace

TEST_F(GZipTest, WrittenFileExpandsWithGzip) {
    std::string sPath = Path("abc.gz");
    zlib::CGZip gz;
    ASSERT_TRUE(gz.Open(sPath.c_str(), zlib::CZipper::kWrite));
    EXPECT_TRUE(gz.IsOpen());
    EXPECT_TRUE(gz.WriteString("abc"));
    EXPECT_TRUE(gz.Close());
    EXPECT_FALSE(gz.IsOpen());
    EXPECT_FALSE(gz.Close());
    EXPECT_EQ(RunGunzip(sPath), "abc");

    // Read back through the class too.
    zlib::CGZip in;
    ASSERT_TRUE(in.Open(sPath.c_str(), zlib::CZipper::kRead));
    // A write on a stream opened for reading is refused and must not disturb it: the read below
    // still gets the whole content.
    EXPECT_FALSE(in.WriteString("x"));
    void* pData = nullptr;
    int nLength = 0;
    // The block comes back with a separate length and belongs to the caller, who releases it with
    // free.
    ASSERT_TRUE(in.ReadBuffer(pData, nLength));
    EXPECT_EQ(std::string(static_cast<char*>(pData), nLength), "abc");
    free(pData);
}

TEST_F(GZipTest, ReadBufferJoinsPiecesLargerThanTheFile) {
    // Highly compressible: the content is many times the compressed size,
    // so it comes in several pieces.
    std::string sPath = Path("big.gz");
    std::string text(200000, 'z');
    // Puts a changing letter at every 97th place (index 0 gives 'a', index 97 gives 97 % 26 = 19,
    // so 't'), which lets lost or swapped pieces show up in the comparison.
    for (size_t i = 0; i < text.size(); i += 97) text[i] = static_cast<char>('a' + i % 26);
    {
        zlib::CGZip gz;
        ASSERT_TRUE(gz.Open(sPath.c_str(), zlib::CZipper::kWrite));
        ASSERT_TRUE(gz.WriteBuffer(text.data(), static_cast<int>(text.size())));
    }  // the destructor closes
    zlib::CGZip in;
    ASSERT_TRUE(in.Open(sPath.c_str(), zlib::CZipper::kRead));
    void* pData = nullptr;
    int nLength = 0;
    ASSERT_TRUE(in.ReadBuffer(pData, nLength));
    EXPECT_EQ(std::string(static_cast<char*>(pData), nLength), text);
    free(pData);
}

TEST_F(GZipTest, EmptyContentReadsAsNothing) {
    std::string sPath = Path("empty.gz");
    {
        zlib::CGZip gz;
        ASSERT_TRUE(gz.Open(sPath.c_str(), zlib::CZipper::kWrite));
        EXPECT_TRUE(gz.Close());
    }
    zlib::CGZip in;
    ASSERT_TRUE(in.Open(sPath.c_str(), zlib::CZipper::kRead));
    // Both outputs start with wrong values, so the checks prove that a failed read resets them.
    void* pData = reinterpret_cast<void*>(1);
    int nLength = 7;
    EXPECT_FALSE(in.ReadBuffer(pData, nLength));
    EXPECT_EQ(nLength, 0);
    EXPECT_EQ(pData, nullptr);
    char a[4];
    EXPECT_EQ(in.ReadInto(a, sizeof a), 0);
}

TEST_F(GZipTest, OpenRules) {
    std::string sFirst = Path("first.gz");
    std::string sSecond = Path("second.gz");
    zlib::CGZip gz;
    ASSERT_TRUE(gz.Open(sFirst.c_str(), zlib::CZipper::kWrite));
    // A second open fails and keeps the first file.
    EXPECT_FALSE(gz.Open(sSecond.c_str(), zlib::CZipper::kWrite));
    EXPECT_TRUE(gz.IsOpen());
    EXPECT_TRUE(gz.WriteString("kept"));
    EXPECT_TRUE(gz.Close());
    // The refused open must not even create its target.
    EXPECT_FALSE(std::filesystem::exists(sSecond));
    EXPECT_EQ(RunGunzip(sFirst), "kept");

    zlib::CGZip other;
    EXPECT_FALSE(other.Open(Path("missing.gz").c_str(), zlib::CZipper::kRead));
    // The file exists, so only the mode can be the cause of the failure.
    EXPECT_FALSE(other.Open(sFirst.c_str(), 7));  // no such mode
    EXPECT_FALSE(other.IsOpen());
    EXPECT_EQ(other.ReadInto(nullptr, 0), 0);
    EXPECT_FALSE(other.WriteString("x"));
    // Usable again after the failures.
    EXPECT_TRUE(other.Open(sFirst.c_str(), zlib::CZipper::kRead));
}

// The in-memory stream is the file's, byte for byte, and any gzip tool
// expands it: empty, short, long and incompressible contents.
TEST_F(GZipTest, InMemoryStreamIsTheFilesByteForByte) {
    std::string sLong;
    // The rows repeat after 977, about 25 KB, which is within deflate's 32 KB window.
    for (int i = 0; i < 300000; i++) sLong += "<tr><td>Row " + std::to_string(i % 977) + "</td></tr>\n";
    std::string sNoise(200000, '\0');
    unsigned n = 12345;
    // Unsigned wrap-around is well defined and the seed is fixed, so each run gets the same noise.
    // The shift skips the low bits, which repeat quickly in such a generator.
    for (char& c : sNoise) c = static_cast<char>((n = n * 1103515245u + 12345u) >> 16);
    for (const std::string& sContent : {std::string(), std::string("abc"), sLong, sNoise}) {
        std::string sPath = Path("page.gz");
        {
            zlib::CGZip gz;
            ASSERT_TRUE(gz.Open(sPath.c_str(), zlib::CZipper::kWrite));
            ASSERT_TRUE(gz.WriteBuffer(sContent.data(), static_cast<int>(sContent.size())));
            ASSERT_TRUE(gz.Close());
        }
        std::string sFile;
        {
            FILE* p = fopen(sPath.c_str(), "rb");
            ASSERT_NE(p, nullptr);
            char a[65536];
            for (size_t nRead; (nRead = fread(a, 1, sizeof a, p)) > 0;) sFile.append(a, nRead);
            fclose(p);
        }
        // Old text in the output must be replaced, not appended to.
        std::string sMemory = "left over";
        ASSERT_TRUE(zlib::GzipInMemory(sContent.data(), sContent.size(), sMemory));
        // Compares with == so that a failure prints two sizes instead of megabytes of binary.
        EXPECT_TRUE(sMemory == sFile) << sContent.size() << " bytes: " << sMemory.size() << " vs " << sFile.size();
        std::string sOut = Path("memory.gz");
        FILE* p = fopen(sOut.c_str(), "wb");
        ASSERT_NE(p, nullptr);
        fwrite(sMemory.data(), 1, sMemory.size(), p);
        fclose(p);
        EXPECT_TRUE(RunGunzip(sOut) == sContent) << sContent.size();
    }
}
