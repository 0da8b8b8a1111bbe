// CResultsUpload: the state of the results-upload worker, one for the whole
// run of the program (a member of the application object).
#pragma once

#include <atomic>
#include <cstdint>

class CResultsUpload {
public:
    std::atomic<bool> m_bRunning{false};
    intptr_t m_nArgument = 0;
    uint32_t m_nThreadId = 0;
};
