// CDigest: a 64-bit digest of bytes, to tell whether what was read once is
// still the same (not for anything an adversary chooses).  Eight bytes a
// step, each word mixed before it joins, so a change anywhere in a word
// moves every bit of the result.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

class CDigest {
public:
    void Add(const void* pData, size_t nBytes) {
        const unsigned char* p = static_cast<const unsigned char*>(pData);
        for (; nBytes >= 8; p += 8, nBytes -= 8) {
            uint64_t nWord;
            std::memcpy(&nWord, p, 8);
            Mix(nWord);
        }
        uint64_t nTail = 0;
        std::memcpy(&nTail, p, nBytes);
        Mix(nTail ^ (static_cast<uint64_t>(nBytes) << 56));
    }
    // A value's bytes (a number, a pointer, a packed image).
    template <class T>
    void AddValue(const T& value) {
        Add(&value, sizeof value);
    }
    uint64_t Value() const { return m_nHash; }

private:
    static uint64_t Rotate(uint64_t n, int nBits) { return (n << nBits) | (n >> (64 - nBits)); }
    void Mix(uint64_t nWord) {
        nWord *= 0x87c37b91114253d5ull;
        nWord = Rotate(nWord, 31) * 0x4cf5ad432745937full;
        m_nHash = Rotate(m_nHash ^ nWord, 27) * 5 + 0x52dce729;
    }

    uint64_t m_nHash = 0x9e3779b97f4a7c15ull;
};
