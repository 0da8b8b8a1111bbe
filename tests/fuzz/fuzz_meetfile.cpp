// Fuzz entry: a meet data file of any bytes is loaded; a file that loads is
// saved again and must load again.
#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "core/database.h"
#include "core/meetfile.h"

namespace {

std::string MemoryFile(const uint8_t* pData, size_t nSize, int* pFd) {
    *pFd = memfd_create("meet", 0);
    size_t nDone = 0;
    while (*pFd >= 0 && nDone < nSize) {
        const ssize_t n = write(*pFd, pData + nDone, nSize - nDone);
        if (n <= 0) break;
        nDone += static_cast<size_t>(n);
    }
    return "/proc/self/fd/" + std::to_string(*pFd);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize) {
    int fd = -1;
    const std::string sPath = MemoryFile(pData, nSize, &fd);
    if (fd < 0) return 0;
    CDatabase db;
    if (LoadMeetFile(&db, sPath)) {
        char szFolder[] = "/tmp/lv-fuzz-XXXXXX";
        if (mkdtemp(szFolder)) {
            const std::string sSaved = std::string(szFolder) + "/" + kMeetFileName;
            if (!SaveMeetFile(&db, sSaved)) abort();
            CDatabase again;
            if (!LoadMeetFile(&again, sSaved)) abort();
            unlink(sSaved.c_str());
            rmdir(szFolder);
        }
    }
    close(fd);
    return 0;
}
