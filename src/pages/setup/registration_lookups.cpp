// The registration lookups.
#include "pages/setup/registration_lookups.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/database.h"
#include "core/datetime.h"
#include "web/dispatcher.h"
#include "web/webbuffer.h"
#include "web/webparams.h"

namespace {

// Answers small queries with a bare value: a name with its capitals put right, a date written back
// in numeric form, an age or a division id. A missing argument leaves the page empty. The date and
// age handlers come in pairs that differ just in the argument's name, and both pairs parse through
// ReadDate. The meet is locked only for the age and the division.
bool IsLower(char c) { return c >= 'a' && c <= 'z'; }
bool IsUpper(char c) { return c >= 'A' && c <= 'Z'; }
char Upper(char c) { return IsLower(c) ? static_cast<char>(c - 'a' + 'A') : c; }
char Lower(char c) { return IsUpper(c) ? static_cast<char>(c - 'A' + 'a') : c; }

// One word of n characters at p.
void ProperCaseWord(char* p, size_t n) {
    // Two-letter words stay as typed, since "JR" or "de" gives no hint of the case wanted.
    if (n == 2) return;
    size_t nCapitals = 0;
    for (size_t i = 0; i < n; ++i)
        if (IsUpper(p[i])) ++nCapitals;
    if (nCapitals == 0 && IsLower(p[0])) {
        p[0] = Upper(p[0]);
    } else if (nCapitals == n) {
        for (size_t i = 1; i < n; ++i) p[i] = Lower(p[i]);
    } else {
        // Mixed case counts as deliberate: "deVries" stays, and so does "SMITH-JONES", whose
        // hyphen makes 10 capitals of 11 characters.
        return;
    }
    // Reached only by words changed to one leading capital: "MCRAE" became "Mcrae" and now turns
    // into "McRae". The four-letter "Mcky" stays.
    if (n >= 5 && p[0] == 'M' && p[1] == 'c') p[2] = Upper(p[2]);
}

// The date argument read as month/day/year, when it is a valid date.
bool ReadDate(const CWebParams* pArgs, const char* szName, CDateTime* pDate) {
    const char* szText = pArgs->Get(szName);
    return szText && pDate->Parse(kDateNumeric, szText) && pDate->IsValid(kDateNumeric);
}

void AnswerDate(CWebBuffer* pPage, const CWebParams* pArgs, const char* szName) {
    CDateTime date;
    if (!ReadDate(pArgs, szName, &date)) return;
    char szDate[kDateTextSize];
    pPage->Printf("%s", date.Format(kDateNumeric, szDate));
}

void AnswerAge(CWebBuffer* pPage, const CWebParams* pArgs, const char* szName, CDatabase* pMeet) {
    CDateTime birthday;
    if (!ReadDate(pArgs, szName, &birthday)) return;
    // Locked after the parse, so an unreadable date never waits for the meet.
    CLock lock(nullptr, -1);
    lock.DeclareReadOnly();  // only reads the age date
    pPage->Printf("%d", birthday.YearsUntil(pMeet->m_dtAgeDate));
}

}  // namespace

char* ProperCaseName(char* szText) {
    char* p = szText;
    while (*p) {
        if (*p == ' ') {
            ++p;
            continue;
        }
        // At least 1, as *p is neither a blank nor the end, so the loop always advances.
        const size_t n = strcspn(p, " ");
        ProperCaseWord(p, n);
        p += n;
    }
    return szText;
}

const char* OnGetAutoCap(CWebBuffer* pPage, CWebParams* pArgs, CDatabase*) {
    const char* szText = pArgs->Get("text");
    if (!szText || !*szText) return kPlainTextAnswer;
    // A copy, because ProperCaseName edits in place; text beyond kProperCaseMax bytes is cut off.
    char szName[kProperCaseMax + 1];
    snprintf(szName, sizeof(szName), "%s", szText);
    pPage->Printf("%s", ProperCaseName(szName));
    return kPlainTextAnswer;
}

const char* OnGetCheckDate(CWebBuffer* pPage, CWebParams* pArgs, CDatabase*) {
    AnswerDate(pPage, pArgs, "date");
    return nullptr;
}

const char* OnGetValidateBirthday(CWebBuffer* pPage, CWebParams* pArgs, CDatabase*) {
    AnswerDate(pPage, pArgs, "birthday");
    return nullptr;
}

const char* OnGetCalcAge(CWebBuffer* pPage, CWebParams* pArgs, CDatabase* pMeet) {
    AnswerAge(pPage, pArgs, "date", pMeet);
    return nullptr;
}

const char* OnGetCalculateAge(CWebBuffer* pPage, CWebParams* pArgs, CDatabase* pMeet) {
    AnswerAge(pPage, pArgs, "birthday", pMeet);
    return nullptr;
}

const char* OnGetCalcDivision(CWebBuffer* pPage, CWebParams* pArgs, CDatabase* pMeet) {
    const char* szAge = pArgs->Get("age");
    if (!szAge) return nullptr;
    CLock lock(nullptr, -1, ELockMode::kShared);
    pPage->Printf("%d", pMeet->FindDivisionForAge(IntOfText(szAge), &lock));
    return nullptr;
}
