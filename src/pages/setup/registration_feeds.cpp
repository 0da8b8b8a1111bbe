// The registration data feeds.
#include "pages/setup/registration_feeds.h"

#include <cstring>
#include <string>

#include "core/database.h"
#include "core/textutil.h"
#include "web/pagecache.h"
#include "web/webbuffer.h"

namespace {

// The text with every byte but ASCII letters and blanks as "&#N;", sized
// from the text (a byte takes at most six characters).
std::string Encoded(const char* szText) {
    if (!szText) return "";
    std::string sOut(std::strlen(szText) * 6 + 1, '\0');
    HtmlEncodeNonAlnum(szText, sOut.data(), sOut.size());
    sOut.resize(std::strlen(sOut.c_str()));
    return sOut;
}


}  // namespace

void WriteRegAthletesData(CDatabase* pMeet, CWebBuffer* pPage, CLock* pLock) {
    CLock lock(pLock);
    for (int i = 0; i < pMeet->m_aAthletes.GetSize(); ++i) {
        const CAthlete* p = pMeet->m_aAthletes.GetAt(i);
        const CTeam* pTeam = pMeet->GetTeam(p->m_nTeamId, &lock);
        pPage->Printf(
            "%s{iAthleteId: %d,sAthleteGender: '%s',sAthleteName: '%s, %s',sTeamAbb: '%s',iTeamId: %d,"
            "iEventCount: %d,iAthleteDivision: %d,}",
            i > 0 ? "," : "", p->m_nId, p->m_nGender == 1 ? "F" : "M", Encoded(p->m_szLastName).c_str(),
            Encoded(p->m_szFirstName).c_str(), pTeam ? Encoded(pTeam->m_szAbbrev).c_str() : "UNAT", p->m_nTeamId,
            p->m_aEntries.GetSize(), p->m_nDivisionId);
    }
}

void WriteRegTeamsData(CDatabase* pMeet, CWebBuffer* pPage, CLock* pLock) {
    CLock lock(pLock);
    pMeet->RecountEntries(&lock);  // the counts as the meet stands
    pPage->Printf("{iTeamId: -1,sTeamName: 'All Teams',sTeamAbb: '',iAthleteCount: 0}");
    for (int i = 0; i < pMeet->m_aTeams.GetSize(); ++i) {
        const CTeam* p = pMeet->m_aTeams.GetAt(i);
        pPage->Printf(",{iTeamId: %d,sTeamName: '%s',sTeamAbb: '%s',iAthleteCount: %d}", p->m_nId,
                      Encoded(p->m_szName).c_str(), Encoded(p->m_szAbbrev).c_str(), p->m_nAthletes);
    }
}

void WriteRegDivisionsData(CDatabase* pMeet, CWebBuffer* pPage, CLock* pLock) {
    CLock lock(pLock);
    pPage->Printf("{iDivisionId: -1,sDivisionName: 'All Divisions'},{iDivisionId: 0,sDivisionName: '(None)'}");
    for (int i = 0; i < pMeet->m_aDivisions.GetSize(); ++i) {
        const CDivision* p = pMeet->m_aDivisions.GetAt(i);
        pPage->Printf(",{iDivisionId: %d,sDivisionName: '%s'}", p->m_nId,
                      Encoded(p->m_noteName.GetText(&lock).c_str()).c_str());
    }
}

namespace {

// Answers a feed from the kept answer while the meet is unchanged: writing
// one stores nothing.  The feeds read no arguments, so none is part of the
// key (a page's cache-busting argument would only fill the cache).
const char* AnswerFeed(const char* szPath, CWebBuffer* pPage, CDatabase* pMeet,
                       void (*write)(CDatabase*, CWebBuffer*, CLock*)) {
    CLock lock(nullptr, -1, ELockMode::kShared);
    return GetPageCache().Answer(
        lock, PageCacheKey(szPath, nullptr, pMeet), pPage,
        [&] {
            write(pMeet, pPage, &lock);
            return static_cast<const char*>(nullptr);
        },
        EPageWriting::kReportsItsChanges);
}

}  // namespace

const char* OnGetRegAthletes(CWebBuffer* pPage, CWebParams*, CDatabase* pMeet) {
    return AnswerFeed("/RegAthletes.json", pPage, pMeet, WriteRegAthletesData);
}

const char* OnGetRegTeams(CWebBuffer* pPage, CWebParams*, CDatabase* pMeet) {
    return AnswerFeed("/RegTeams.json", pPage, pMeet, WriteRegTeamsData);
}

const char* OnGetRegDivisions(CWebBuffer* pPage, CWebParams*, CDatabase* pMeet) {
    return AnswerFeed("/RegDivisions.json", pPage, pMeet, WriteRegDivisionsData);
}
