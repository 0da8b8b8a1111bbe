// The digest: one byte changed anywhere in a run of bytes (in each of the
// four lanes, in the words after them, in the tail) changes it; the same
// bytes give the same digest.
#include "core/digest.h"

#include <gtest/gtest.h>

#include <vector>

TEST(Digest, EveryByteCounts) {
    std::vector<unsigned char> aBytes(101);
    for (size_t i = 0; i < aBytes.size(); ++i) aBytes[i] = static_cast<unsigned char>(i * 7);
    auto digestOf = [](const std::vector<unsigned char>& a, size_t nBytes) {
        CDigest digest;
        digest.Add(a.data(), nBytes);
        digest.AddValue(42);
        return digest.Value();
    };
    for (size_t nBytes : {size_t{0}, size_t{5}, size_t{8}, size_t{32}, size_t{40}, size_t{101}}) {
        const uint64_t nPlain = digestOf(aBytes, nBytes);
        EXPECT_EQ(digestOf(aBytes, nBytes), nPlain);
        for (size_t i = 0; i < nBytes; ++i) {
            std::vector<unsigned char> aChanged = aBytes;
            aChanged[i] ^= 1;
            EXPECT_NE(digestOf(aChanged, nBytes), nPlain) << nBytes << " bytes, byte " << i;
        }
    }
    // A run cut short is another run.
    EXPECT_NE(digestOf(aBytes, 100), digestOf(aBytes, 101));
}
