// Message reporting on standard error.
#include "platform/message.h"

#include <atomic>
#include <cstdio>
#include <string>

namespace {

std::atomic<bool> g_bYesForTests{false};

}  // namespace

void ReportMessage(std::string_view sText) {
    // One write per message, so lines from several threads never interleave.
    std::string sLine;
    sLine.reserve(kMessageCaption.size() + 2 + sText.size() + 1);
    sLine.append(kMessageCaption).append(": ");
    for (char c : sText) sLine.push_back(c == '\n' || c == '\r' ? ' ' : c);
    sLine.push_back('\n');
    fwrite(sLine.data(), 1, sLine.size(), stderr);
    fflush(stderr);
}

bool AskYesNo(std::string_view sText) {
    ReportMessage(sText);
    return g_bYesForTests.load();
}

void SetYesNoAnswerForTests(bool bYes) { g_bYesForTests.store(bYes); }
