// Message reporting on standard error.
#include "platform/message.h"

#include <cstdio>
#include <string>

void ReportMessage(std::string_view sText) {
    // One write per message, so lines from several threads never interleave.
    std::string sLine;
    sLine.reserve(kMessageCaption.size() + 2 + sText.size() + 1);
    sLine.append(kMessageCaption).append(": ").append(sText).push_back('\n');
    fwrite(sLine.data(), 1, sLine.size(), stderr);
    fflush(stderr);
}
