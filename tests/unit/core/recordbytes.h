// Test helpers for the record file forms: byte strings built from the
// layout's offsets (never from the structs under test), and saving and
// loading a record through the real file stream.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <string>

#include "core/lock.h"
#include "platform/filestream.h"

namespace recordbytes {

// n distinct-looking bytes: every byte differs from its neighbours and no
// run of zeros hides a lost byte.
inline std::string Pattern(size_t n, unsigned nSeed) {
    std::string s(n, '\0');
    for (size_t i = 0; i < n; ++i) s[i] = static_cast<char>((i * 7 + nSeed * 13 + 1) % 251 + 1);
    return s;
}

inline std::string Le32(int32_t n) {
    const auto u = static_cast<uint32_t>(n);
    std::string s(4, '\0');
    for (int i = 0; i < 4; ++i) s[static_cast<size_t>(i)] = static_cast<char>((u >> (8 * i)) & 0xFF);
    return s;
}

inline void Put32(std::string& image, size_t nOffset, int32_t n) { image.replace(nOffset, 4, Le32(n)); }

inline int32_t Get32(const std::string& bytes, size_t nOffset) {
    uint32_t u = 0;
    for (int i = 3; i >= 0; --i) u = (u << 8) | static_cast<uint8_t>(bytes[nOffset + static_cast<size_t>(i)]);
    return static_cast<int32_t>(u);
}

inline void PutFloat(std::string& image, size_t nOffset, float f) {
    uint32_t u;
    static_assert(sizeof(u) == sizeof(f));
    std::memcpy(&u, &f, sizeof(u));
    Put32(image, nOffset, static_cast<int32_t>(u));
}

// Zeroes the 12-byte handle slots at the given offsets.
inline void ZeroSlots(std::string& image, std::initializer_list<size_t> offsets) {
    for (size_t n : offsets) image.replace(n, 12, std::string(12, '\0'));
}

// A note's file form: version 1, the count with the terminator, the bytes.
inline std::string Note(const std::string& text) {
    if (text.empty()) return Le32(1) + Le32(0);
    return Le32(1) + Le32(static_cast<int32_t>(text.size() + 1)) + text + std::string(1, '\0');
}

inline std::string ArrayHead(int32_t nTag, int32_t nCount) { return Le32(nTag) + Le32(nCount); }

// An array of n raw 32-byte marks.
inline std::string Marks(int n, unsigned nSeed) {
    std::string s = ArrayHead(32, n);
    for (int i = 0; i < n; ++i) s += Pattern(32, nSeed + static_cast<unsigned>(i));
    return s;
}

inline const std::string kEmptyNote = Note("");
inline const std::string kEmptyMarks = ArrayHead(32, 0);

// Writes a record at the version a stream writes (12).
template <class T>
std::string Save(T& record, int* pRoundCounter = nullptr) {
    CTempFile file;
    CFileStream stream(file.Get(), false);
    stream.SetRoundCounter(pRoundCounter);
    EXPECT_EQ(record.Serialize(&stream, false, nullptr), 1);
    return file.Bytes();
}

// Reads a record from bytes of a file of version nVersion; the result of
// Serialize.  pLeft receives the bytes that were not read.
template <class T>
int Load(T& record, const std::string& bytes, int nVersion, int* pRoundCounter = nullptr,
         uint64_t* pLeft = nullptr) {
    CTempFile file(bytes);
    CFileStream stream(file.Get(), true);
    stream.SetVersion(nVersion);
    stream.SetRoundCounter(pRoundCounter);
    const int nResult = record.Serialize(&stream, true, nullptr);
    if (pLeft != nullptr) *pLeft = stream.BytesLeft();
    return nResult;
}

// Reads bytes of a version-nVersion file into a fresh record and writes it
// back at version 12.
template <class T>
std::string Resave(const std::string& bytes, int nVersion, int* pRoundCounter = nullptr) {
    T record;
    uint64_t nLeft = 0;
    EXPECT_EQ(Load(record, bytes, nVersion, pRoundCounter, &nLeft), 1) << "version " << nVersion;
    EXPECT_EQ(nLeft, 0u) << "version " << nVersion;
    return Save(record, pRoundCounter);
}

// Every proper prefix of a record's bytes (sampled) must fail to load.
template <class T>
void ExpectShortReadsFail(const std::string& bytes, int nVersion) {
    const size_t nStep = bytes.size() > 400 ? 97 : 1;
    for (size_t n = 0; n < bytes.size(); n += nStep) {
        T record;
        EXPECT_EQ(Load(record, bytes.substr(0, n), nVersion), 0) << "cut at " << n << " of " << bytes.size();
    }
    T record;
    EXPECT_EQ(Load(record, bytes.substr(0, bytes.size() - 1), nVersion), 0) << "cut before the last byte";
}

// Writing into a file with room for fewer bytes than the record needs
// must report failure, wherever the room runs out.
template <class T>
void ExpectShortWritesFail(T& record) {
    const size_t nFull = Save(record).size();
    for (size_t nRoom : {size_t{0}, size_t{1}, nFull / 3, nFull / 2, nFull * 2 / 3, nFull - 1}) {
        std::string buffer(nRoom + 1, '\0');
        // No room at all: a file that is not open for writing.
        FILE* pFile = nRoom > 0 ? fmemopen(buffer.data(), nRoom, "w") : fmemopen(buffer.data(), 1, "r");
        ASSERT_NE(pFile, nullptr);
        setvbuf(pFile, nullptr, _IONBF, 0);
        {
            CFileStream stream(pFile, false);
            EXPECT_EQ(record.Serialize(&stream, false, nullptr), 0) << "room " << nRoom << " of " << nFull;
        }
        fclose(pFile);
    }
}

}  // namespace recordbytes
