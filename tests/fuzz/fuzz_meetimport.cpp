// Fuzz entry: any bytes read as a meet export into a fresh meet, then read
// again into the same meet (where every key is known).
#include <cstddef>
#include <cstdint>
#include <string>

#include "core/database.h"
#include "core/lock.h"
#include "links/meetimport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize) {
    if (nSize > 1 << 20) return 0;
    CDatabase db;
    CLock lock;
    for (int nPass = 0; nPass < 2; ++nPass) {
        std::string sText(reinterpret_cast<const char*>(pData), nSize);
        CMessageList aMessages;
        ImportMeetExport(aMessages, &db, sText.data(), sText.size(), &lock);
    }
    return 0;
}
