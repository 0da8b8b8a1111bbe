// CDigest: a 64-bit digest of bytes, to tell whether what was read once is
// still the same (not for anything an adversary chooses).  Eight bytes a
// step, each word mixed before it joins, so a change anywhere in a word
// moves every bit of the result.  A long run of bytes goes four words at a
// time into four lanes of their own, each word taken in with one round of
// the kind xxHash64 uses, so that no word waits for the mixing of the one
// before it; the lanes are mixed together at the end.  The bytes after the
// last whole word join with their count; a run of whole words adds no count
// (the callers add values of fixed sizes, and the count of a list before
// its items).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

class CDigest {
public:
    void Add(const void* pData, size_t nBytes) {
        const unsigned char* p = static_cast<const unsigned char*>(pData);
        if (nBytes >= 32) {
            // The lanes held in registers while the run goes through.
            uint64_t n0 = m_anLanes[0], n1 = m_anLanes[1], n2 = m_anLanes[2], n3 = m_anLanes[3];
            for (; nBytes >= 32; p += 32, nBytes -= 32) {
                n0 = Round(n0, Word(p));
                n1 = Round(n1, Word(p + 8));
                n2 = Round(n2, Word(p + 16));
                n3 = Round(n3, Word(p + 24));
            }
            m_anLanes[0] = n0;
            m_anLanes[1] = n1;
            m_anLanes[2] = n2;
            m_anLanes[3] = n3;
        }
        for (; nBytes >= 8; p += 8, nBytes -= 8) m_anLanes[0] = Mix(m_anLanes[0], Word(p));
        if (nBytes == 0) return;
        uint64_t nTail = 0;
        std::memcpy(&nTail, p, nBytes);
        m_anLanes[0] = Mix(m_anLanes[0], nTail ^ (static_cast<uint64_t>(nBytes) << 56));
    }
    // A value's bytes (a number, a pointer, a packed image).
    template <class T>
    void AddValue(const T& value) {
        Add(&value, sizeof value);
    }
    uint64_t Value() const {
        uint64_t nHash = m_anLanes[0];
        for (int i = 1; i < 4; ++i) nHash = Mix(nHash, m_anLanes[i]);
        return nHash;
    }

private:
    static uint64_t Word(const unsigned char* p) {
        uint64_t nWord;
        std::memcpy(&nWord, p, 8);
        return nWord;
    }
    static uint64_t Rotate(uint64_t n, int nBits) { return (n << nBits) | (n >> (64 - nBits)); }
    static uint64_t Round(uint64_t nLane, uint64_t nWord) {
        return Rotate(nLane + nWord * 0xc2b2ae3d27d4eb4full, 31) * 0x9e3779b185ebca87ull;
    }
    static uint64_t Mix(uint64_t nHash, uint64_t nWord) {
        nWord *= 0x87c37b91114253d5ull;
        nWord = Rotate(nWord, 31) * 0x4cf5ad432745937full;
        return Rotate(nHash ^ nWord, 27) * 5 + 0x52dce729;
    }

    uint64_t m_anLanes[4] = {0x9e3779b97f4a7c15ull, 0xc2b2ae3d27d4eb4full, 0x165667b19e3779f9ull,
                             0x27d4eb2f165667c5ull};
};
