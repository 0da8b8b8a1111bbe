// CRandomKeys: the 15-bit pseudo-random numbers (0..32767) of random
// seeding. A private generator with the classic linear congruence, so the
// keys do not depend on the C library and tests can seed them.
#pragma once

#include <cstdint>

class CRandomKeys {
public:
    explicit CRandomKeys(uint32_t nSeed) : m_nState(nSeed) {}

    // The next key, 0..32767.
    int Next() {
        m_nState = m_nState * 214013u + 2531011u;
        return static_cast<int>((m_nState >> 16) & 0x7FFF);
    }

private:
    uint32_t m_nState;
};
