// The meet file stream: little-endian integers, short reads, bytes left.
#include "platform/filestream.h"

#include <gtest/gtest.h>

#include <string>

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
        EXPECT_FALSE(toMemory.Write("c", 1));
    }
    EXPECT_EQ(memory, "kept" + file.Bytes());
    EXPECT_TRUE(CFileStream(static_cast<std::string*>(nullptr)).Failed());
}

TEST(FileStream, ShortReadFailsAndStaysFailed) {
    CTempFile file(std::string("\x01\x00\x00", 3));
    CFileStream in(file.Get(), true);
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
    in.SetRoundCounter(&nCounter);
    EXPECT_EQ(in.GetVersion(), 8);
    EXPECT_EQ(in.GetRoundCounter(), &nCounter);
    EXPECT_TRUE(in.IsLoading());
}
