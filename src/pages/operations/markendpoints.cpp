// The best-mark and mark-conversion endpoints.
#include "pages/operations/markendpoints.h"

#include <cctype>
#include <string>
#include <vector>

#include "core/bestmark.h"
#include "core/database.h"
#include "core/mark.h"
#include "core/shownmarks.h"
#include "web/webbuffer.h"
#include "web/webparams.h"

namespace {

constexpr const char kError[] = "(Error)";
constexpr const char kInvalid[] = "(Invalid)";

// The meet's time-entry setting, read without the meet lock.
int TimeEntryMode(CDatabase* pMeet) {
    return pMeet ? pMeet->TimeEntryModeUnlocked() : CMeet::kDefaultTimeEntryMode;
}

CMark ParseMark(const char* szText, int nType, int nMode) {
    CMark mark;
    mark.Parse(szText, nType, nMode, 0);
    return mark;
}

// The best mark of one competitor's attempts (core/bestmark.h), with its
// unit letter; false when the competitor's list or the header is short.  A
// competitor with nothing at all is DNS; one who took a turn and passed it
// (every trial, every height) has no mark: NM in a jump or throw, NH at the
// bars.
bool BestMark(const CListArg& attempts, const CListArg* pHeader, int nFields, int nMode, std::string& sLine) {
    if ((pHeader && pHeader->GetCount() < nFields) || attempts.GetCount() < nFields) return false;
    CMark best;
    if (!pHeader) {
        std::vector<CMark> aTrials;
        for (int c = 0; c < nFields; ++c) aTrials.push_back(ParseMark(attempts.Item(c), kMarkNone, nMode));
        best = BestTrial(aTrials).m_mark;
    } else {
        std::vector<std::string> aAttempts;
        std::vector<CMark> aBars;
        for (int c = 0; c < nFields; ++c) {
            aAttempts.emplace_back(attempts.Item(c));
            aBars.push_back(ParseMark(pHeader->Item(c), kMarkNone, nMode));
        }
        best = BestHeight(aAttempts, aBars, kMarkNone);
    }
    if (best.m_nValue == 0) best = ParseMark("DNS", kMarkNone, nMode);
    char szMark[kMarkTextSize];
    sLine = best.Format(szMark);
    sLine += best.GetTypeChar();
    return true;
}

// The conversion kind a kind word names by its first letter, or 0.
int KindOfWord(const char* szWord) {
    switch (toupper(static_cast<unsigned char>(szWord ? szWord[0] : 0))) {
        case 'E':
            return kMarkEnglish;
        case 'M':
            return kMarkMetric;
        case 'T':
            return kMarkTime;
        case 'H':
            return kMarkHeight;
        case 'W':
            return kMarkWind;
        default:
            return 0;
    }
}

// One mark text in the kind: "(Invalid)" when it does not read as the
// results submit reads it (letters such as "abc", a wind of "windy"), or
// when it reads as a mark that has no text in the kind (a height series in
// metres); an empty mark is the empty text.
std::string ConvertMark(const char* szText, int nKind, int nMode) {
    if (!IsReadableMarkText(szText, nKind, nMode)) return kInvalid;
    const CMark mark = ParseMark(szText, nKind, nMode);
    if (mark.m_nValue != 0 && !HasMarkTextIn(mark, nKind)) return kInvalid;
    char szMark[kMarkTextSize];
    return mark.Format(szMark, nKind);
}

}  // namespace

const char* OnPostFinalMarkCalc(CWebBuffer* pPage, CWebParams* pArgs, CDatabase* pMeet) {
    const int nFields = GetIntArg(pArgs, "fields", 0);
    const int nAthletes = GetIntArg(pArgs, "athletes", 0);
    // Every competitor needs an argument of its own, so more competitors
    // than arguments can only be a bad request: one "(Error)", rather than
    // a line for each of up to two thousand million.
    if (nFields < 1 || nAthletes <= 0 || nAthletes > pArgs->GetCount()) {
        pPage->Printf("%s", kError);
        return nullptr;
    }
    const CListArg header(pArgs, "header");
    const CListArg* pHeader = header.GetCount() > 0 ? &header : nullptr;
    const int nMode = TimeEntryMode(pMeet);
    for (int k = 0; k < nAthletes; ++k) {
        const CListArg attempts(pArgs, ("field" + std::to_string(k)).c_str());
        std::string sLine;
        if (!BestMark(attempts, pHeader, nFields, nMode, sLine)) sLine = kError;
        pPage->Printf("%s%s", k ? "\n" : "", sLine.c_str());
    }
    return nullptr;
}

const char* OnPostMarkConvert(CWebBuffer* pPage, CWebParams* pArgs, CDatabase* pMeet) {
    const int nMode = TimeEntryMode(pMeet);
    if (pArgs->Get("count")) {
        const int nCount = GetIntArg(pArgs, "count", 0);
        const CListArg marks(pArgs, "mark");
        const CListArg kinds(pArgs, "type");
        if (!marks.IsPresent() || !kinds.IsPresent() || marks.GetCount() < nCount || kinds.GetCount() < nCount)
            return nullptr;
        int nKind = 0;
        for (int i = 0; i < nCount; ++i) {
            if (const int nNamed = KindOfWord(kinds.Item(i))) nKind = nNamed;
            pPage->Printf("%s\n", ConvertMark(marks.Item(i), nKind, nMode).c_str());
        }
        return nullptr;
    }
    const char* szMark = pArgs->Get("mark");
    if (!szMark) {
        pPage->Printf("%s", kError);
        return nullptr;
    }
    pPage->Printf("%s", ConvertMark(szMark, KindOfWord(pArgs->Get("type")), nMode).c_str());
    return nullptr;
}
