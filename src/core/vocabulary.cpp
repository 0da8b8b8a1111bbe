// The event vocabulary; see vocabulary.h.
#include "core/vocabulary.h"

#include <strings.h>

#include <climits>
#include <initializer_list>

#include "core/database.h"

namespace {

// Sorts event codes into kinds, decides which of them take a wind reading, and picks the display
// words for heats, genders and rounds. Code lists are matched on the whole code without regard to
// case, so "hj" is found and "HJ2" is not, and a code on no list falls to a default. The names
// returned are string literals, which callers must neither free nor change. Only the heat name
// reads the meet database; the rest work from their arguments alone.
bool CodeIn(const char* szCode, std::initializer_list<const char*> codes) {
    for (const char* szOne : codes)
        if (strcasecmp(szCode, szOne) == 0) return true;
    return false;
}

}  // namespace

int GetEventTypeFromCode(const char* szCode) {
    if (CodeIn(szCode, {"HJ", "PV"})) return ET_VERTICAL;
    if (CodeIn(szCode, {"LJ", "TJ", "SP", "DT", "HT", "JT", "JAV", "WT"})) return ET_HORIZONTAL;
    if (CodeIn(szCode, {"DEC", "ODEC", "HEP", "IHEP", "TRI", "IPENT", "OPENT", "PENT", "WPENT", "BI", "TET"}))
        return ET_COMBINED;
    return ET_RUNNING;
}

int GetCodeNumber(const char* szCode) {
    const char* p = szCode;
    while (*p == ' ' || *p == '\t') ++p;
    bool bNegative = false;
    if (*p == '+' || *p == '-') bNegative = *p++ == '-';
    long long nValue = 0;
    for (; *p >= '0' && *p <= '9'; ++p) {
        nValue = nValue * 10 + (*p - '0');
        if (nValue > INT_MAX) nValue = INT_MAX;  // saturate instead of overflowing
    }
    // The cap works on the size before the sign is applied, so "-9999999999" gives -2147483647.
    return static_cast<int>(bNegative ? -nValue : nValue);
}

bool IsWindEvent(const char* szCode) {
    if (CodeIn(szCode, {"LJ", "TJ"})) return true;
    const int nNumber = GetCodeNumber(szCode);
    // A code without a leading number reads as 0 and fails the lower bound, so "HJ" takes no wind.
    return nNumber >= 1 && nNumber <= 200;
}

bool IsWindEvent(const CEvent& event) { return IsWindEvent(event.m_szCode); }

const char* GetHeatUnitName(CDatabase* pDatabase, int nEventId, int nRound, CLock* pLock) {
    CLock lock(pLock, -1);
    CEvent* pEvent = pDatabase ? pDatabase->GetEvent(nEventId, &lock) : nullptr;
    if (pEvent == nullptr) return "";
    CRound* pRound = pEvent->GetRound(nRound, &lock);
    if (pRound == nullptr) return "Heat";
    const int nKind = pEvent->IsType(ET_COMBINED) ? pRound->m_nPartType : pEvent->m_nType;
    // With three rounds, indexes 0 and 1 are heats and index 2 is a section; the only round of an
    // event is a section too.
    if (nKind & (ET_RUNNING | ET_RELAY)) return nRound == pEvent->m_nRounds - 1 ? "Section" : "Heat";
    return "Flight";
}

const char* GetGenderName(const CMeet& meet, int nGender, int nAgeClass, bool bPossessive) {
    if (nGender == 3) return "Coed";
    // After this test bFemale being false can only mean male.
    if (nGender != 1 && nGender != 2) return "(error)";
    const bool bFemale = nGender == 1;
    if (nAgeClass != 1) {
        if (bFemale) return bPossessive ? "Female's" : "Female";
        return bPossessive ? "Male's" : "Male";
    }
    if (meet.m_nGenderWording == 1) {
        if (bFemale) return bPossessive ? "Girl's" : "Girl";
        return bPossessive ? "Boy's" : "Boy";
    }
    if (bFemale) return bPossessive ? "Women's" : "Women";
    return bPossessive ? "Men's" : "Men";
}

const char* GetRoundKindName(int nRound, int nRounds, int nType) {
    // Counts 1 for the last round: index 2 of 3 rounds gives 1, index 0 gives 3.
    const int nFromEnd = nRounds - nRound;
    if (nType & ET_CROSS_COUNTRY) return "Cross Country";
    if (nType & ET_ROAD) return "Road Race";
    // The type is tested as bits and the first match wins, so a sectioned type never reaches the
    // running names below.
    if (nType & ET_SECTIONED) {
        if (nRounds == 2 && nRound == 0) return "Open Sections";
        if (nRounds == 2 && nRound == 1) return "Seeded Sections";
        return "(Invalid)";
    }
    if (nType & (ET_HORIZONTAL | ET_VERTICAL)) {
        if (nFromEnd == 1) return "Finals";
        if (nFromEnd == 2) return "Trials";
        if (nFromEnd == 3) return "Qualifying";
    }
    if (nType & (ET_RUNNING | ET_RELAY)) {
        if (nRound == 0 && nRounds == 1) return "Timed Finals";
        if (nRound == 0 && nRounds > 1) return "Heats";
        // The first round is named above whatever the count, so four rounds read Heats,
        // Quarter-Final, Semi-Final, Final.
        if (nRound > 0) {
            if (nFromEnd == 1) return "Final";
            if (nFromEnd == 2) return "Semi-Final";
            if (nFromEnd == 3) return "Quarter-Final";
        }
    }
    return "(Invalid)";
}
