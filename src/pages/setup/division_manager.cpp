// The division manager page and its save.
#include "pages/setup/division_manager.h"

#include <strings.h>

#include <cstdio>
#include <string>
#include <vector>

#include "core/comparators.h"
#include "core/database.h"
#include "core/datetime.h"
#include "core/textutil.h"
#include "pages/setup/division_manager_js.h"
#include "web/appservices.h"
#include "web/escape.h"
#include "web/htmlhelper.h"
#include "web/webbuffer.h"
#include "web/webparams.h"

namespace {

constexpr int kAgeDivisions = 2;

// The argument named by a prefix and a line number, or null.
const char* LineArg(const CWebParams* pArgs, const char* szPrefix, int nLine) {
    char szName[48];
    snprintf(szName, sizeof(szName), "%s%d", szPrefix, nLine);
    return pArgs->Get(szName);
}

int LineInt(const CWebParams* pArgs, const char* szPrefix, int nLine) {
    const char* szValue = LineArg(pArgs, szPrefix, nLine);
    return szValue ? TextToInt(szValue) : 0;
}

bool IsDeleted(const CWebParams* pArgs, int nLine) {
    const char* szDel = LineArg(pArgs, "del", nLine);
    return szDel && (szDel[0] == 'T' || szDel[0] == 't');
}

bool IsOn(const CWebParams* pArgs, const char* szName) {
    const char* szValue = pArgs->Get(szName);
    return szValue && strcasecmp(szValue, "on") == 0;
}

std::string Message(const char* szFormat, int n1, int n2 = 0) {
    char sz[96];
    snprintf(sz, sizeof(sz), szFormat, n1, n2);
    return sz;
}

// The three passes and the age settings.  Returns "OK" or the first error;
// *pbChanged tells whether the meet changed on the way.
std::string ApplyDivisionList(CDatabase* pMeet, const CWebParams* pArgs, bool* pbChanged, CLock* pLock) {
    const int nLines = GetIntArg(pArgs, "lines", 0);
    if (nLines <= 0) return "Invalid Count.";

    // Pass 1: names, ages and new divisions.  Each line's division, 0 for
    // a new line that is deleted in the same post (it is never made).
    // Grown line by line: the count comes from the request.
    std::vector<int> anDivision;
    for (int i = 0; i < nLines; ++i) {
        const int nId = LineInt(pArgs, "id", i);
        if (nId < 0 || (nId != 0 && !pMeet->GetDivision(nId, pLock))) return Message("Invalid Id on line %d.", i);
        const char* szName = LineArg(pArgs, "name", i);
        if (!szName) return Message("Invalid Name on line %d.", i);
        CDivision* pDivision = nullptr;
        if (nId == 0) {
            if (IsDeleted(pArgs, i)) {
                anDivision.push_back(0);
                continue;
            }
            // A refused name would hand back the shared empty record.
            if (szName[0] == 0 || szName[0] == '-') return Message("Invalid Name on line %d.", i);
            pDivision = pMeet->AddDivisionByName(szName, pLock);
        } else {
            pDivision = pMeet->GetDivision(nId, pLock);
            pDivision->m_noteName = szName;
        }
        *pbChanged = true;
        if (LineArg(pArgs, "start", i)) pDivision->m_nMinAge = LineInt(pArgs, "start", i);
        if (LineArg(pArgs, "end", i)) pDivision->m_nMaxAge = LineInt(pArgs, "end", i);
        anDivision.push_back(pDivision->m_nId);
    }

    // Pass 2: a line combined into another hands its athletes and events to
    // that line's division.
    for (int i = 0; i < nLines; ++i) {
        const char* szMove = LineArg(pArgs, "move", i);
        if (!szMove || anDivision[static_cast<size_t>(i)] == 0) continue;
        const int nTarget = TextToInt(szMove);
        if (nTarget < 0 || nTarget >= nLines) continue;
        const int nTargetId = anDivision[static_cast<size_t>(nTarget)];
        if (nTargetId == 0) continue;
        if (!pMeet->ReplaceDivision(anDivision[static_cast<size_t>(i)], nTargetId, pLock))
            return Message("Invalid Move Id on line %d.", i);
    }

    // Pass 3: deleted lines leave their athletes and events without a
    // division.
    for (int i = 0; i < nLines; ++i) {
        const int nId = anDivision[static_cast<size_t>(i)];
        if (!IsDeleted(pArgs, i) || nId == 0) continue;
        pMeet->ReplaceDivision(nId, 0, pLock);
        if (!pMeet->DeleteDivision(nId, pLock)) return Message("Error deleting Id #%d on line %d.", nId, i);
    }

    if (const char* szDate = pArgs->Get("calcdate")) {
        CDateTime date;  // a text that does not parse leaves an invalid date
        date.Parse(kDateNumeric, szDate);
        pMeet->m_dtAgeDate = date;
    }
    if (IsOn(pArgs, "calcagecheck")) pMeet->ComputeAthleteAges(pLock);
    if (IsOn(pArgs, "calcdivcheck")) pMeet->AssignDivisionsByAge(pLock);
    return "OK";
}

}  // namespace

const char* OnGetDivisionMan(CWebBuffer* pPage, CWebParams*, CDatabase* pMeet) {
    CLock lock(nullptr, -1);
    lock.DeclareReadOnly();  // the page changes nothing
    const bool bAges = pMeet->m_nDivisionType == kAgeDivisions;
    WritePageHead(pPage);
    pPage->Printf("<script type=\"text/javascript\" src=\"ajax.js\"></script>\n"
                  "<script type=\"text/javascript\" src=\"Str2Query.js\"></script>\n"
                  "<script type=\"text/javascript\">\nvar iDivisionType = %d;\n%s</script>\n</head>\n<body>\n",
                  bAges ? kAgeDivisions : 0, kDivisionManagerJs);
    pPage->Printf("<font size=\"5\">Division Manager</font> ");
    WriteHelpIcon(pPage, "Division Manager");
    pPage->Printf("\n<div id=\"linesDiv\"></div>\n"
                  "<div id=\"bottomDiv\" style=\"position: absolute; left: 20px; top: 100px;\">\n"
                  "<input type=\"button\" id=\"delBtn\" value=\"Delete\" disabled onclick=\"Del();\" />\n"
                  "<input type=\"button\" id=\"combineBtn\" value=\"Combine to First\" disabled "
                  "onclick=\"Combine();\" />\n"
                  "<input type=\"button\" value=\"Add New Division\" onclick=\"AddLine();\" /><br /><br />\n");
    if (bAges) {
        char szDate[kDateTextSize] = "";
        if (pMeet->m_dtAgeDate.IsValid(kDateNumeric)) pMeet->m_dtAgeDate.Format(kDateNumeric, szDate);
        pPage->Printf("Calculate age with <input type=\"text\" id=\"CalcDate\" size=\"10\" value=\"%s\" "
                      "onblur=\"DateBlur(this);\" /><br />\n"
                      "<input type=\"checkbox\" id=\"CalcAgeCheck\" /> Recalculate all ages when I press save.<br />\n"
                      "<input type=\"checkbox\" id=\"CalcDivCheck\" /> Recalculate all divisions when I press "
                      "save.<br /><br />\n",
                      HtmlEscape(szDate).c_str());
    }
    pPage->Printf("<input type=\"button\" value=\"Save\" onclick=\"Save();\" />\n"
                  "<input type=\"button\" value=\"Cancel\" onclick=\"Cancel();\" />\n</div>\n"
                  "<script type=\"text/javascript\">\n");
    const CDataArray<CDivision*> aDivisions = pMeet->GetSortedDivisions(CompareDivisionByName, nullptr, &lock);
    for (int i = 0; i < aDivisions.GetSize(); ++i) {
        const CDivision* pDivision = *aDivisions.GetAt(i);
        pPage->Printf("newLine(\"%s\", %d, %d, %d);\n", ScriptEscape(pDivision->m_noteName.GetText(&lock)).c_str(),
                      pDivision->m_nId, pDivision->m_nMinAge, pDivision->m_nMaxAge);
    }
    pPage->Printf("UpdateDisplay();\n</script>\n</body>\n</html>\n");
    return nullptr;
}

const char* OnPostDivisionMan(CWebBuffer* pPage, CWebParams* pArgs, CDatabase* pMeet) {
    CLock lock(nullptr, -1);
    bool bChanged = false;
    const std::string sAnswer = ApplyDivisionList(pMeet, pArgs, &bChanged, &lock);
    // Calculated ages and the age date change the meet too.  No timing
    // file shows divisions or ages.
    if (bChanged || pArgs->Get("calcdate")) GetApp().SetModified();
    pPage->Printf("%s", sAnswer.c_str());
    return nullptr;
}
