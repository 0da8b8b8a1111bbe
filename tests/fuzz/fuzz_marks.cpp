// Fuzz entry: a typed mark read in every unit and time-entry mode, and
// written back in every output form.
#include <cstddef>
#include <cstdint>
#include <string>

#include "core/mark.h"
#include "core/markformat.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize) {
    if (nSize > 512) return 0;
    const std::string sText(reinterpret_cast<const char*>(pData), nSize);
    const char* szText = sText.c_str();
    char szOut[kMarkTextSize];
    for (int nType = 0; nType <= 5; ++nType) {
        for (int nMode = 0; nMode <= 3; ++nMode) {
            CMark mark;
            if (!mark.Parse(szText, nType, nMode, 0)) continue;
            for (int nOutput = 0; nOutput <= 5; ++nOutput) {
                mark.Format(szOut, nOutput);
                mark.FormatHtml(szOut, nOutput);
            }
            (void)mark.ConvertTo(kMarkEnglish);
            (void)mark.ConvertTo(kMarkMetric);
        }
    }
    ParseMetric(szText);
    ParseEnglish(szText);
    return 0;
}
