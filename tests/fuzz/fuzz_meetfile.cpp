// Fuzz entry: a meet data file of any bytes is loaded; a file that loads
// holds every count that sizes a loop in its range, is saved again and must
// load again.
#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "core/counts.h"
#include "core/database.h"
#include "core/meetfile.h"

namespace {

// Puts the input bytes into an anonymous memory file and hands the loader its /proc/self/fd path,
// so a path-based loader reads them without a disk file. An input the loader rejects just ends the
// run. An accepted one has its counts checked before it is saved to a temporary folder and loaded
// into a second database. A broken expectation calls abort(), which the fuzzer sees as a crash.
// The descriptor must stay open until loading is done, because the path names it.
std::string MemoryFile(const uint8_t* pData, size_t nSize, int* pFd) {
    *pFd = memfd_create("meet", 0);
    size_t nDone = 0;
    while (*pFd >= 0 && nDone < nSize) {
        // write may take fewer bytes than asked, so the loop goes on from nDone until the rest is
        // in.
        const ssize_t n = write(*pFd, pData + nDone, nSize - nDone);
        if (n <= 0) break;
        nDone += static_cast<size_t>(n);
    }
    return "/proc/self/fd/" + std::to_string(*pFd);
}

bool InRange(int n, int nLow, int nHigh) { return n >= nLow && n <= nHigh; }

// Aborts when a loaded count or list could make a sheet or page loop
// without end.
void CheckCounts(CDatabase& db) {
    for (int i = 0; i < db.m_aEvents.GetSize(); ++i) {
        CEvent* pEvent = db.m_aEvents.GetAt(i);
        if (!InRange(pEvent->m_nLanes, 0, counts::kMaxPositions) ||
            !InRange(pEvent->m_nRounds, 0, counts::kMaxRounds) ||
            !InRange(pEvent->m_nRelayLegs, 0, counts::kMaxRelayLegs))
            abort();
        for (int r = 0; r < pEvent->m_aRounds.GetSize(); ++r) {
            CRound* pRound = pEvent->m_aRounds.GetAt(r);
            if (!InRange(pRound->m_nQualify, 0, counts::kMaxPositions) ||
                !InRange(pRound->m_nAttempts, 0, counts::kMaxAttempts) ||
                pRound->m_aHeats.GetSize() > counts::kMaxHeats + 1 ||
                pRound->m_aHeatWinds.GetSize() > counts::kMaxHeats + 1)
                abort();
            for (int k = 0; k < pRound->m_aMarkLists.GetSize(); ++k)
                if (pRound->m_aMarkLists.GetAt(k)->GetSize() > counts::kMaxColumns) abort();
            for (int k = 0; k < pRound->m_aResults.GetSize(); ++k) {
                const CResult* pRow = pRound->m_aResults.GetAt(k);
                // Heat and lane may be -1, while the event and round counts above start at 0.
                if (!InRange(pRow->m_nHeat, -1, counts::kMaxHeats) ||
                    !InRange(pRow->m_nLane, -1, counts::kMaxPositions) ||
                    pRow->m_aAttempts.GetSize() > counts::kMaxColumns ||
                    pRow->m_aAttemptWinds.GetSize() > counts::kMaxColumns)
                    abort();
            }
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize) {
    int fd = -1;
    const std::string sPath = MemoryFile(pData, nSize, &fd);
    if (fd < 0) return 0;
    CDatabase db;
    if (LoadMeetFile(&db, sPath)) {
        CheckCounts(db);
        char szFolder[] = "/tmp/lv-fuzz-XXXXXX";
        // mkdtemp fills in the X's in place, hence the writable array; without a folder the save
        // and reload are skipped.
        if (mkdtemp(szFolder)) {
            const std::string sSaved = std::string(szFolder) + "/" + kMeetFileName;
            if (!SaveMeetFile(&db, sSaved)) abort();
            CDatabase again;
            if (!LoadMeetFile(&again, sSaved)) abort();
            // rmdir removes only an empty folder, so the saved file goes first.
            unlink(sSaved.c_str());
            rmdir(szFolder);
        }
    }
    close(fd);
    return 0;
}
