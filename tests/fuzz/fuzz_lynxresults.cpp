// Fuzz entry: a timing system's result file of any bytes read into a
// running heat, a horizontal flight or a vertical flight (the first byte
// picks which).
#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "core/database.h"
#include "core/lock.h"
#include "core/meetfile.h"
#include "links/lynx_result_files.h"

namespace {

// The repairs fixture: a 200 m (event 9), a long jump (7) and a high jump (6).
CDatabase* Meet() {
    static CDatabase* pMeet = [] {
        auto* p = new CDatabase;
        if (!LoadMeetFile(p, std::string(LORVANE_TESTS_DIR) + "/fixtures/lvm/repairs-v12.lvm")) abort();
        return p;
    }();
    return pMeet;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize) {
    if (nSize < 1) return 0;
    const int aEvents[] = {9, 7, 6};
    const int nEvent = aEvents[pData[0] % 3];
    const int fd = memfd_create("heat", 0);
    if (fd < 0) return 0;
    size_t nDone = 1;
    while (nDone < nSize) {
        const ssize_t n = write(fd, pData + nDone, nSize - nDone);
        if (n <= 0) break;
        nDone += static_cast<size_t>(n);
    }
    CDatabase* pMeet = Meet();
    CLock lock;
    CEvent* pEvent = pMeet->GetEvent(nEvent, &lock);
    if (!pEvent) abort();
    ReadLynxResultFile(pMeet, "/proc/self/fd/" + std::to_string(fd), pEvent, 0, pData[0] / 3 % 3, pData[0] & 0x80,
                       &lock);
    close(fd);
    return 0;
}
