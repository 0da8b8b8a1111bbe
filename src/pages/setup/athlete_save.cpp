// The athlete editor's save and the bib check the editor calls while the
// bib is typed.
#include "pages/setup/athlete_save.h"

#include <climits>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "core/database.h"
#include "core/entrytally.h"
#include "core/textutil.h"
#include "pages/setup/athlete_editor.h"
#include "rules/keptscoring.h"
#include "web/appservices.h"
#include "web/escape.h"
#include "web/htmlhelper.h"
#include "web/webbuffer.h"
#include "web/webparams.h"

namespace {

// The number of an all-digit text as the check shows it; INT_MAX when it
// has too many digits.
int ShownBibNumber(const char* szBib) { return strlen(szBib) > 9 ? INT_MAX : atoi(szBib); }

// "Bib #12 is already assigned to Ann Lee."
std::string TakenBibText(const char* szBib, const CAthlete& wearer) {
    const int nBib = CDatabase::BibNumber(szBib);
    return (nBib ? "Bib #" + std::to_string(nBib) : "Bib " + std::string(szBib)) +
           " is already assigned to " + wearer.m_szFirstName + " " + wearer.m_szLastName + ".";
}

}  // namespace

const char* OnGetVerifyBib(CWebBuffer* pPage, CWebParams* pArgs, CDatabase* pMeet) {
    CLock lock(nullptr, -1, ELockMode::kShared);
    const char* szBib = pArgs->Get("bib");
    if (!szBib || !*szBib) return nullptr;
    if (!IsAllDigits(szBib)) {
        pPage->Printf("<font color='red'>'%s' is not a Number</font>", HtmlEscape(szBib).c_str());
        return nullptr;
    }
    // A number nobody else wears is free when the asker wears it, when it
    // lies in the meet's bib ranges, or when the meet sets none.
    const int nAsker = GetIntArg(pArgs, "athleteid", 0);
    if (const CAthlete* pWearer = pMeet->FindOtherBibWearer(szBib, nAsker >= 1 ? nAsker : 0, &lock)) {
        pPage->Printf("<font color='red'>%s</font>", HtmlEscape(TakenBibText(szBib, *pWearer)).c_str());
        return nullptr;
    }
    const int nBib = CDatabase::BibNumber(szBib);
    const SBibSlot* pSlot = pMeet->BibSlot(nBib);
    const bool bFree = nBib != 0 && ((pSlot && (pSlot->nAthleteId != 0 || pSlot->bInRange)) ||
                                     pMeet->GetBibRanges().GetText(&lock).empty());
    pPage->Printf(bFree ? "<font color='green'>Bib #%d Available</font>"
                        : "<font color='red'>Bib #%d not Available</font>",
                  ShownBibNumber(szBib));
    return nullptr;
}

namespace {

void TakeInt(const CWebParams* pArgs, const char* szName, int32_t* pnField) {
    if (const char* szValue = pArgs->Get(szName)) *pnField = IntOfText(szValue);
}

// The events a save may touch: those the editor shows with a checkbox, or,
// when the form names its events in `listed`, those of them.
std::vector<int> EventsToStore(CDatabase* pMeet, const CWebParams* pArgs, CLock* pLock) {
    std::vector<int> aIds = GetCheckboxEvents(pMeet, pLock);
    const char* szListed = pArgs->Get("listed");
    if (!szListed) return aIds;
    std::set<int> listed;
    for (const char* p = szListed; *p;) {
        listed.insert(IntOfText(p));
        const char* pComma = strchr(p, ',');
        if (!pComma) break;
        p = pComma + 1;
    }
    std::vector<int> aKept;
    for (int nId : aIds)
        if (listed.count(nId)) aKept.push_back(nId);
    return aKept;
}

// The first seed mark of the form that cannot be read, as "The seed mark
// "x" for Event could not be read."; empty when every one reads.
std::string UnreadableSeed(CDatabase* pMeet, const std::vector<int>& aEvents, const CWebParams* pArgs,
                           CLock* pLock) {
    for (int nEventId : aEvents) {
        const CEvent* pEvent = pMeet->GetEvent(nEventId, pLock);
        const char* szCheck = pArgs->Get(("check" + std::to_string(nEventId)).c_str());
        const char* szSeed = pArgs->Get(("seed" + std::to_string(nEventId)).c_str());
        if (!pEvent || !szCheck || ToUpperAscii(szCheck[0]) != 'O' || !szSeed) continue;
        CMark mark;
        if (!ReadSeedMark(*pMeet, *pEvent, szSeed, &mark)) {
            char szName[CDatabase::kEventNameSize];
            pMeet->GetEventName(nEventId, -1, szName, pLock);
            return "The seed mark \"" + std::string(szSeed) + "\" for " + szName + " could not be read.";
        }
    }
    return "";
}

// The answer to a save that stored nothing: the reason and the way back to
// the form as it was typed.
void WriteNotSaved(CWebBuffer* pPage, const std::string& sReason) {
    WritePageHead(pPage);
    pPage->Printf("</head>\n<body>\n<p class=\"error\">%s Nothing was saved.</p>\n", HtmlEscape(sReason).c_str());
    pPage->Printf("<p><input type=\"button\" value=\"Back\" onclick=\"history.back();\" /></p>\n"
                  "</body>\n</html>\n");
}

void TakeEntries(CDatabase* pMeet, CAthlete& athlete, const std::vector<int>& aEvents, const CWebParams* pArgs,
                 CLock* pLock) {
    for (int nEventId : aEvents) {
        const CEvent* pEvent = pMeet->GetEvent(nEventId, pLock);
        const std::string sCheck = "check" + std::to_string(nEventId);
        const std::string sSeed = "seed" + std::to_string(nEventId);
        const char* szCheck = pArgs->Get(sCheck.c_str());
        CEntry* pEntry = nullptr;
        if (szCheck && ToUpperAscii(szCheck[0]) == 'O') {
            pEntry = athlete.FindEntry(nEventId, pLock);
            if (!pEntry) pEntry = athlete.AddEntry(nEventId, CMark(), pLock);
        } else {
            while (athlete.FindEntry(nEventId, pLock)) athlete.RemoveEntry(nEventId, pLock);
        }
        const char* szSeed = pArgs->Get(sSeed.c_str());
        if (pEntry && szSeed) ReadSeedMark(*pMeet, *pEvent, szSeed, &pEntry->m_markSeed);
    }
}

}  // namespace

const char* OnPostEditAthlete(CWebBuffer* pPage, CWebParams* pArgs, CDatabase* pMeet) {
    CLock lock(nullptr, -1);
    const char* szId = pArgs->Get("id");
    const int nId = GetIntArg(pArgs, "id", 0);
    if (!szId) return "/error.html?error=Athlete+ID+Not+Found.";
    CAthlete athleteNew;
    CAthlete* pAthlete = &athleteNew;
    if (nId >= 1) {
        pAthlete = pMeet->GetAthlete(nId, &lock);
        if (!pAthlete) return "/error.html?error=Athlete+ID+Not+Found.";
    }
    // Nothing is stored from a form whose seed marks cannot all be read, or
    // whose bib another athlete wears.
    const std::vector<int> aEvents = EventsToStore(pMeet, pArgs, &lock);
    if (const std::string sUnreadable = UnreadableSeed(pMeet, aEvents, pArgs, &lock); !sUnreadable.empty()) {
        WriteNotSaved(pPage, sUnreadable);
        return nullptr;
    }
    const char* szBibArg = pArgs->Get("bib");
    char szBib[sizeof(CAthlete::m_szBib)];
    CCutTexts bibCut;
    if (szBibArg) {
        TakeFieldText(szBibArg, "Bib", szBib, sizeof szBib, sizeof szBib - 1, bibCut);
        if (const CAthlete* pWearer = pMeet->FindOtherBibWearer(szBib, pAthlete->m_nId, &lock)) {
            WriteNotSaved(pPage, TakenBibText(szBib, *pWearer));
            return nullptr;
        }
    }
    CAthlete& athlete = *pAthlete;
    const SAthleteScoringInputs scoringBefore = AthleteScoringInputs(athlete);
    const CEntryTally::SAthlete tallyBefore = CEntryTally::Of(athlete);
    // Texts longer than the meet file holds are cut, and the answer says so.
    CCutTexts cuts;
    TakeTextArg(pArgs, "fname", "First", athlete.m_szFirstName, cuts);
    TakeTextArg(pArgs, "lname", "Last", athlete.m_szLastName, cuts);
    TakeInt(pArgs, "gender", &athlete.m_nGender);
    TakeTextArg(pArgs, "year", "Year in School", athlete.m_szYear, cuts);
    TakeInt(pArgs, "division", &athlete.m_nDivisionId);
    if (const char* szBirth = pArgs->Get("birthdate")) {
        athlete.m_dtBirth = CDateTime();
        athlete.m_dtBirth.Parse(kDateNumeric, szBirth);
    }
    TakeInt(pArgs, "age", &athlete.m_nAge);
    TakeTextArg(pArgs, "email", "e-Mail", athlete.m_szEmail, cuts);
    TakeInt(pArgs, "team", &athlete.m_nTeamId);
    for (int i = 0; i < CAthlete::kSpecialFields; ++i) {
        const std::string sName = "sp" + std::to_string(i + 1);
        if (const char* szValue = pArgs->Get(sName.c_str())) athlete.m_aNoteSpecial[i] = szValue;
    }
    if (szBibArg) {
        // A new athlete's number is taken when it is added.
        pMeet->SetAthleteBib(&athlete, szBib, &lock);
        cuts.insert(cuts.end(), bibCut.begin(), bibCut.end());
    }
    TakeTextArg(pArgs, "city", "City", athlete.m_szCity, cuts);
    TakeTextArg(pArgs, "state", "State", athlete.m_szState, cuts);
    TakeEntries(pMeet, athlete, aEvents, pArgs, &lock);

    if (pAthlete == &athleteNew) {
        CAthlete* pStored = pMeet->AddAthlete(athleteNew, &lock);
        if (!pStored) return "/error.html?error=Unable+to+add+athlete+to+database";
        pAthlete = pStored;
    } else {
        // An edit scores again only the rounds whose scoring read what it
        // changed (a first-name edit: none).
        NoteAthleteEdit(pMeet, athlete, scoringBefore, &lock);
        pMeet->NoteAthleteTally(tallyBefore, athlete);
        lock.DeclareChangesNoted();
    }
    // A race's finish lines count runners by bib and entry.
    const SAthleteScoringInputs scoringAfter = AthleteScoringInputs(*pAthlete);
    if (scoringAfter.m_sBib != scoringBefore.m_sBib || scoringAfter.m_anEvents != scoringBefore.m_anEvents)
        pMeet->UpdateRacesDone(&lock);
    GetApp().SetModified();
    GetApp().UpdateLynxEvents(SLynxChange::Entrants({pAthlete->m_nId}));

    const std::string sTarget = "/AthleteList.html" + FilterQuery(pArgs, pAthlete->m_nId);
    if (!cuts.empty()) {
        WriteCutTextsPage(pPage, cuts, sTarget.c_str());
        return nullptr;
    }
    return KeepAnswer(pArgs, sTarget);
}
