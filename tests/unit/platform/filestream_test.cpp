// The meet file stream: little-endian integers, short reads, bytes left.
#include "platform/filestream.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <thread>
#include <vector>

// CFileStream is run over its three backings: a C FILE for reading or writing, a string that is
// only written, and a descriptor that is only read. Each test lays down known bytes and checks the
// values, the count of bytes left and the stream's state. A failure is lasting: once a read has
// failed, later reads and writes are refused.
TEST(FileStream, WritesLittleEndianAndReadsBack) {
    CTempFile file;
    {
        CFileStream out(file.Get(), false);
        EXPECT_EQ(out.GetVersion(), 12);
        EXPECT_TRUE(out.WriteInt32(0x01020304));
        EXPECT_TRUE(out.WriteInt32(-2));
        EXPECT_TRUE(out.Write("ab", 2));
        EXPECT_TRUE(out.IsOk());
    }
    std::string bytes = file.Bytes();
    // The length is 4 + 4 + 2 bytes, and -2 is stored as fe ff ff ff. The letters stand in a
    // literal of their own because a hex escape would otherwise take "ab" as more digits.
    ASSERT_EQ(bytes, std::string("\x04\x03\x02\x01\xfe\xff\xff\xff"
                                 "ab",
                                 10));

    CFileStream in(file.Get(), true);
    EXPECT_EQ(in.BytesLeft(), 10u);
    int32_t a = 0, b = 0;
    char s[2];
    EXPECT_TRUE(in.ReadInt32(a));
    EXPECT_TRUE(in.ReadInt32(b));
    EXPECT_EQ(in.BytesLeft(), 2u);
    EXPECT_TRUE(in.Read(s, 2));
    EXPECT_EQ(a, 0x01020304);
    EXPECT_EQ(b, -2);
    EXPECT_EQ(in.BytesLeft(), 0u);
    EXPECT_TRUE(in.IsOk());
}

TEST(FileStream, MemoryStreamCollectsTheSameBytesAsAFile) {
    CTempFile file;
    // The stream appends, so text already in the string must still be in front at the end.
    std::string memory = "kept";
    {
        CFileStream toFile(file.Get(), false);
        CFileStream toMemory(&memory);
        for (CFileStream* pOut : {&toFile, &toMemory}) {
            EXPECT_FALSE(pOut->IsLoading());
            EXPECT_TRUE(pOut->WriteInt32(0x01020304));
            EXPECT_TRUE(pOut->Write("ab", 2));
            EXPECT_TRUE(pOut->Write("", 0));
        }
        EXPECT_EQ(toMemory.GetFile(), nullptr);
        // A memory stream only writes: a read fails it.
        char c;
        EXPECT_FALSE(toMemory.Read(&c, 1));
        EXPECT_TRUE(toMemory.Failed());
        // The failed read blocks writing too. If this byte got through, the comparison below would
        // find one too many.
        EXPECT_FALSE(toMemory.Write("c", 1));
    }
    EXPECT_EQ(memory, "kept" + file.Bytes());
    EXPECT_TRUE(CFileStream(static_cast<std::string*>(nullptr)).Failed());
}

TEST(FileStream, ShortReadFailsAndStaysFailed) {
    CTempFile file(std::string("\x01\x00\x00", 3));
    CFileStream in(file.Get(), true);
    // Three bytes are one short of an integer, and a failed read must leave the caller's value as
    // it was.
    int32_t n = 77;
    EXPECT_FALSE(in.ReadInt32(n));
    EXPECT_TRUE(in.Failed());
    EXPECT_EQ(n, 77);
    char c;
    EXPECT_FALSE(in.Read(&c, 1));  // a failed stream refuses everything after
}

TEST(FileStream, NullFileIsFailed) {
    CFileStream in(nullptr, true);
    int32_t n;
    EXPECT_TRUE(in.Failed());
    EXPECT_FALSE(in.ReadInt32(n));
    EXPECT_EQ(in.BytesLeft(), 0u);
}

TEST(FileStream, BytesLeftCountsFromTheCurrentPosition) {
    CTempFile file(std::string(100, 'x'));
    // The position is moved before the stream is made: 100 - 64 leaves 36, skipping 30 leaves 6,
    // and a skip of 7 is then too long.
    fseek(file.Get(), 64, SEEK_SET);
    CFileStream in(file.Get(), true);
    EXPECT_EQ(in.BytesLeft(), 36u);
    EXPECT_TRUE(in.Skip(30));
    EXPECT_EQ(in.BytesLeft(), 6u);
    EXPECT_FALSE(in.Skip(7));
}

TEST(FileStream, CarriesVersionAndRoundCounter) {
    CTempFile file;
    CFileStream in(file.Get(), true);
    int nCounter = 41;
    in.SetVersion(8);
    // The stream hands back this same pointer, so the counter has to live as long as the stream
    // uses it.
    in.SetRoundCounter(&nCounter);
    EXPECT_EQ(in.GetVersion(), 8);
    EXPECT_EQ(in.GetRoundCounter(), &nCounter);
    EXPECT_TRUE(in.IsLoading());
}

// A descriptor stream reads through a buffer of its own: pieces of every
// size, across and larger than the buffer, give the file's bytes in order,
// the bytes left count down, and a read past the end fails for good.
TEST(FileStream, DescriptorStreamReadsTheFileInOrder) {
    std::string sWhole(300000, '\0');
    // i * 7 alone repeats every 256 bytes, so data read 256 bytes off would look right; the second
    // term breaks that repeat.
    for (size_t i = 0; i < sWhole.size(); ++i) sWhole[i] = static_cast<char>(i * 7 + i / 251);
    CTempFile file(sWhole);
    // The first seven pieces add up to 281099, which leaves 18901 bytes from start 0 and 18837
    // from start 64, both under 20000.
    const size_t aPieces[] = {4, 1, 7, 131072, 3, 150000, 12, 20000};  // past the end at the last
    for (size_t nStart : {size_t{0}, size_t{64}}) {
        SCOPED_TRACE(nStart);
        // Reading begins at the descriptor's own offset, which the round before has moved, so it
        // is set anew.
        ASSERT_EQ(lseek(fileno(file.Get()), static_cast<off_t>(nStart), SEEK_SET), static_cast<off_t>(nStart));
        CFileStream in(fileno(file.Get()));
        EXPECT_TRUE(in.IsLoading());
        EXPECT_EQ(in.GetFile(), nullptr);
        size_t nAt = nStart;
        for (size_t nPiece : aPieces) {
            std::vector<char> buffer(nPiece);
            EXPECT_EQ(in.BytesLeft(), sWhole.size() - nAt);
            if (nAt + nPiece > sWhole.size()) {
                EXPECT_FALSE(in.Read(buffer.data(), nPiece));
                break;
            }
            ASSERT_TRUE(in.Read(buffer.data(), nPiece)) << nAt;
            ASSERT_EQ(std::string(buffer.data(), nPiece), sWhole.substr(nAt, nPiece)) << nAt;
            nAt += nPiece;
        }
        EXPECT_TRUE(in.Failed());
        int32_t n = 0;
        EXPECT_FALSE(in.ReadInt32(n));
        EXPECT_FALSE(in.Write("x", 1));  // it only reads
    }
    CFileStream none(-1);
    EXPECT_TRUE(none.Failed());
    EXPECT_EQ(none.BytesLeft(), 0u);
}

// A descriptor that cannot seek has no known length: reads go on until it
// ends, and one it cannot complete fails.
TEST(FileStream, DescriptorStreamReadsAPipe) {
    int afd[2];
    ASSERT_EQ(pipe(afd), 0);
    // A pipe by default holds far less than 150000 bytes, so writing on the reading thread would
    // block for good.
    std::thread writer([fd = afd[1]] {
        const std::string s(150000, 'p');
        size_t nDone = 0;
        while (nDone < s.size()) {
            const ssize_t n = write(fd, s.data() + nDone, s.size() - nDone);
            if (n <= 0) break;
            nDone += static_cast<size_t>(n);
        }
        close(fd);
    });
    {
        CFileStream in(afd[0]);
        EXPECT_EQ(in.BytesLeft(), UINT64_MAX);
        std::vector<char> buffer(149999);
        EXPECT_TRUE(in.Read(buffer.data(), 2));
        EXPECT_TRUE(in.Read(buffer.data(), buffer.size() - 2));
        EXPECT_EQ(std::string(buffer.data(), 4), "pppp");
        EXPECT_TRUE(in.Read(buffer.data(), 1));
        // The reads before took 2 + 149997 + 1 bytes, all that was written. This one meets the end
        // once the writer has closed its side.
        EXPECT_FALSE(in.Read(buffer.data(), 1));
        EXPECT_TRUE(in.Failed());
    }
    // The writer must be done before the read end closes, as writing to a pipe without a reader
    // raises SIGPIPE.
    writer.join();
    close(afd[0]);
}
