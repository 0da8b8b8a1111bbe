// The classic results entry submit: reads the posted lists of one round,
// stores what differs, raises the round's status and answers "OK" or the
// problems found.
#include "pages/operations/enterresults.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/bestmark.h"
#include "core/database.h"
#include "core/event.h"
#include "core/lock.h"
#include "core/mark.h"
#include "core/result.h"
#include "core/round.h"
#include "core/roundentryindex.h"
#include "core/shownmarks.h"
#include "core/team.h"
#include "core/textutil.h"
#include "rules/keptscoring.h"
#include "web/appservices.h"
#include "web/dispatcher.h"
#include "web/webbuffer.h"
#include "web/webparams.h"

namespace {

// The most attempt columns a round takes from this form.
constexpr int kMaxFields = 255;
// Heat winds are kept by heat number; a row with a wilder number (typed in
// by hand) leaves them alone rather than growing the list without bound.
constexpr int kMaxHeatWind = 10000;

// The changes of one submit.
class CRoundStore {
public:
    explicit CRoundStore(int nMode) : m_nMode(nMode) {}

    // A fresh mark from a posted text: the unit comes from its letter.
    CMark Parse(const char* szText, int nType, bool bMeetMode = true) const {
        CMark mark;
        mark.Parse(szText, nType, bMeetMode ? m_nMode : 0, 0);
        return mark;
    }
    // Stores the mark where it differs from what is there: another value
    // or another unit (a correction to an equal measure in the other unit
    // is stored as typed).  True when it did.
    bool Store(const CMark& mark, CMark* pTarget) {
        if (pTarget->IsSameAs(mark)) return false;
        *pTarget = mark;
        m_bChanged = true;
        return true;
    }
    // Removes elements from index nKeep on; true when there were any.
    template <class T>
    bool Trim(CDataArray<T>& aList, int nKeep, bool bCounts, CLock* pLock) {
        const bool bAny = aList.GetSize() > nKeep;
        while (aList.GetSize() > nKeep) {
            aList.RemoveAt(nKeep, pLock);
            if (bCounts) m_bChanged = true;
        }
        return bAny;
    }

    bool m_bChanged = false;

private:
    int m_nMode;
};

// A competitor id: a positive decimal number and nothing else, else 0 (no
// row): "0", "abc" or "12x" must not reach some other competitor's row.
int CompetitorId(const char* szItem) {
    if (!szItem[0] || !IsAllDigits(szItem)) return 0;
    const int nId = TextToInt(szItem);
    return nId > 0 ? nId : 0;
}

// The competitor a posted id names, as an official knows it: "Ann Lee", a
// relay "Lee Prep A", else "competitor 12" (the id as posted).
std::string CompetitorName(CDatabase* pMeet, const char* szId, CLock* pLock) {
    const int nId = CompetitorId(szId);
    if (const CAthlete* pAthlete = nId ? pMeet->GetAthlete(nId, pLock) : nullptr)
        return std::string(pAthlete->m_szFirstName) + " " + pAthlete->m_szLastName;
    if (const CRelayTeam* pRelay = nId ? pMeet->GetRelayTeam(nId, pLock) : nullptr) {
        const CTeam* pTeam = FindCompetitorTeam(pMeet, pRelay->m_nTeamId, pLock);
        std::string sName = pTeam ? pTeam->m_szName : "relay";
        if (pRelay->m_cLetter) sName += std::string(" ") + pRelay->m_cLetter;
        return sName;
    }
    return std::string("competitor ") + szId;
}

// The row of the page a list item stands for: "Ann Lee (row 9)", or "row 9"
// when the post names no competitor there.
std::string RowName(CDatabase* pMeet, const CListArg& ids, int i, CLock* pLock) {
    const std::string sRow = "row " + std::to_string(i + 1);
    if (i >= ids.GetCount() || !ids.Item(i)[0]) return sRow;
    return CompetitorName(pMeet, ids.Item(i), pLock) + " (" + sRow + ")";
}

// A posted mark as the official typed it: without the unit letter the page
// puts after it.
std::string TypedText(const char* szItem) {
    std::string s(szItem);
    if (!s.empty() && strchr("iemthw", s.back())) s.pop_back();
    return s;
}

// What a posted list holds: a heading or a wind, a row's result, or one of
// its trials (attempts at a bar).
enum class EPosted { kOther, kResult, kAttempt };

// Whether a posted mark can stand where it is posted: it reads, and a
// result or a trial is of the round's kind (nKind, RoundTypeBits): a height
// series or a time as a jump's trial, or a distance as a race's time, would
// be read as no mark (shownmarks.h).
bool IsStorableMark(const char* szText, int nType, int nMode, int nKind, EPosted ePosted) {
    if (!IsReadableMarkText(szText, nType, nMode)) return false;
    if (ePosted == EPosted::kOther) return true;
    CMark mark;
    mark.Parse(szText, nType, nMode, 0);
    return IsMarkOfRound(nKind, mark, ePosted == EPosted::kAttempt);
}

// The first posted mark that cannot be stored, named by where it stands on
// the page: 'Unreadable mark "zz" in attempt 2 of Ann Lee (row 9).'; empty
// when every one can.  Checked before anything is stored, so a post with
// such a mark stores nothing.
std::string FindUnreadableMark(CDatabase* pMeet, const CWebParams* pArgs, const CListArg& ids, int nFields,
                               int nMode, int nKind, CLock* pLock) {
    struct SList {
        std::string sName;
        int nType;
        EPosted ePosted;
        std::string sWhere;  // what the list holds, before the row's name
    };
    std::vector<SList> aLists = {{"header", 0, EPosted::kOther, ""},
                                 {"final", 0, EPosted::kResult, "the final mark of "},
                                 {"finalwind", kMarkWind, EPosted::kOther, "the wind of "}};
    for (int c = 0; c < nFields; ++c) {
        const std::string sAttempt = "attempt " + std::to_string(c + 1);
        aLists.push_back({"field" + std::to_string(c), 0, EPosted::kAttempt, sAttempt + " of "});
        aLists.push_back(
            {"wind" + std::to_string(c), kMarkWind, EPosted::kOther, "the wind of " + sAttempt + " of "});
    }
    for (const SList& list : aLists) {
        CListArg items(pArgs, list.sName.c_str());
        const int nListMode = list.nType == kMarkWind ? 0 : nMode;
        for (int i = 0; i < items.GetCount(); ++i) {
            if (IsStorableMark(items.Item(i), list.nType, nListMode, nKind, list.ePosted)) continue;
            const std::string sWhere = list.sName == "header" ? "the heading of column " + std::to_string(i + 1)
                                                              : list.sWhere + RowName(pMeet, ids, i, pLock);
            return "Unreadable mark \"" + TypedText(items.Item(i)) + "\" in " + sWhere + ".";
        }
    }
    return "";
}

// The competitors the post names that the round does not hold (a reseeded
// round, a folded relay copy, a page left open): nothing of theirs can be
// stored, and the answer says so by name.  Empty when every one is held.
std::string RowsNotHeld(CDatabase* pMeet, const CListArg& ids, const std::vector<CResult*>& apRows, CLock* pLock) {
    constexpr int kNamed = 10;  // a long list says how many more
    std::string sNames;
    int nNotHeld = 0;
    for (int i = 0; i < ids.GetCount(); ++i) {
        if (apRows[i] || !ids.Item(i)[0]) continue;
        if (nNotHeld++ < kNamed) sNames += (sNames.empty() ? "" : ", ") + RowName(pMeet, ids, i, pLock);
    }
    if (nNotHeld == 0) return "";
    if (nNotHeld > kNamed) sNames += " and " + std::to_string(nNotHeld - kNamed) + " more";
    return "Not stored, not in this round: " + sNames + ".";
}

// The header list: the first N posted headings, then nothing beyond N.
// True when a heading changed (a vertical jump's bars: every series reads
// them).
bool StoreHeader(CRound* pRound, const CWebParams* pArgs, int nFields, CRoundStore& store, CLock* pLock) {
    CListArg header(pArgs, "header");
    if (nFields == 0 || !header.IsPresent()) {
        CDataArray<CMark>* pList = pRound->m_aMarkLists.GetAt(0);
        const bool bAny = pList && pList->GetSize() > 0;
        if (pList) pList->RemoveAll(pLock);
        return bAny;
    }
    CDataArray<CMark>* pList = pRound->m_aMarkLists.ElementAt(0, pLock);
    bool bChanged = false;
    if (header.GetCount() >= nFields)
        for (int c = 0; c < nFields; ++c)
            bChanged |= store.Store(store.Parse(header.Item(c), 0), pList->ElementAt(c, pLock));
    return store.Trim(*pList, nFields, true, pLock) || bChanged;
}

// What the submit did to each posted row: its series changed, or it was
// given a final of its own.
struct SRowStored {
    bool bSeries = false;
    bool bFinal = false;
};

// The attempt columns and their winds; a count problem is reported and ends
// the columns.
void StoreColumns(CWebBuffer* pPage, const CWebParams* pArgs, int nFields, const std::vector<CResult*>& apRows,
                  std::vector<SRowStored>& aStored, CRoundStore& store, CLock* pLock) {
    const int n = static_cast<int>(apRows.size());
    char szName[32];
    for (int c = 0; c < nFields; ++c) {
        snprintf(szName, sizeof szName, "field%d", c);
        CListArg field(pArgs, szName);
        if (field.IsPresent()) {
            if (field.GetCount() != n) {
                pPage->Printf("field%d count mismatch", c);
                return;
            }
            for (int i = 0; i < n; ++i)
                if (apRows[i] && store.Store(store.Parse(field.Item(i), 0), apRows[i]->m_aAttempts.ElementAt(c, pLock)))
                    aStored[i].bSeries = true;
        }
        snprintf(szName, sizeof szName, "wind%d", c);
        CListArg wind(pArgs, szName);
        if (wind.IsPresent()) {
            if (wind.GetCount() != n) {
                pPage->Printf("wind%d count mismatch", c);
                return;
            }
            for (int i = 0; i < n; ++i)
                if (apRows[i])
                    store.Store(store.Parse(wind.Item(i), kMarkWind),
                                apRows[i]->m_aAttemptWinds.ElementAt(c, pLock));
        }
    }
}

// The result marks: a typed mark or status replaces what differs, and an
// empty one erases only a result typed on this form, never one the timing
// system set.
void StoreFinals(const CListArg& finals, int nFields, const std::vector<CResult*>& apRows,
                 std::vector<SRowStored>& aStored, CRoundStore& store, CLock* pLock) {
    for (size_t i = 0; i < apRows.size(); ++i) {
        CResult* pRow = apRows[i];
        if (!pRow) continue;
        const CMark mark = store.Parse(finals.Item(static_cast<int>(i)), 0);
        if (!pRow->m_markResult.IsSameAs(mark) &&
            (mark.m_nValue != 0 || pRow->m_markResult.m_nSource == kMarkSourceTyped)) {
            pRow->m_markResult = mark;
            pRow->m_markResult.m_nSource = kMarkSourceTyped;
            store.m_bChanged = true;
            aStored[i].bFinal = true;
        }
        if (store.Trim(pRow->m_aAttempts, nFields, true, pLock)) aStored[i].bSeries = true;
    }
}

// A field row whose series changed and which was given no final of its own
// (the page's Calc Best, or a mark typed over the series) takes the best of
// its series: the final posted with it is what the page showed before.
void FollowChangedSeries(int nKind, const CRound& round, const std::vector<CResult*>& apRows,
                         const std::vector<SRowStored>& aStored, CRoundStore& store) {
    for (size_t i = 0; i < apRows.size(); ++i) {
        if (!apRows[i] || !aStored[i].bSeries || aStored[i].bFinal) continue;
        if (FollowSeries(nKind, round, apRows[i])) {
            apRows[i]->m_markResult.m_nSource = kMarkSourceTyped;
            store.m_bChanged = true;
        }
    }
}

// The final winds: a field event's per row, a race's per heat (posted in the
// first row of each heat), into the hosted rounds too.
void StoreFinalWinds(CDatabase* pMeet, CEvent* pEvent, int nRound, CRound* pRound, const CListArg& wind,
                     int nFields, const std::vector<CResult*>& apRows, CRoundStore& store, CLock* pLock) {
    const int nKind = pEvent->IsType(ET_COMBINED) ? pRound->m_nPartType : pEvent->m_nType;
    for (size_t i = 0; i < apRows.size(); ++i) {
        CResult* pRow = apRows[i];
        if (!pRow) continue;
        const char* szItem = wind.Item(static_cast<int>(i));
        if (nKind & ET_HORIZONTAL) {
            store.Store(store.Parse(szItem, kMarkWind, false), &pRow->m_markWind);
            store.Trim(pRow->m_aAttemptWinds, nFields, false, pLock);
        } else if (nKind & ET_RUNNING) {
            const int nHeat = pRow->m_nHeat;
            if (!szItem[0] || nHeat < 0 || nHeat > kMaxHeatWind) continue;
            const CMark mark = store.Parse(szItem, kMarkWind, false);
            store.Store(mark, pRound->m_aHeatWinds.ElementAt(nHeat, pLock));
            if (!pEvent->m_bCombinedHost) continue;
            int nCursor = -1;
            for (CEvent* p = pMeet->GetFirstEvent(0, &nCursor, pLock); p;
                 p = pMeet->GetNextEvent(0, &nCursor, pLock)) {
                CRound* pHosted = p->GetRound(nRound, pLock);
                if (pHosted && pHosted->m_nHostEventId == pEvent->m_nId)
                    *pHosted->m_aHeatWinds.ElementAt(nHeat, pLock) = mark;
            }
        }
    }
}

}  // namespace

const char* OnPostEnterresults(CWebBuffer* pPage, CWebParams* pArgs, CDatabase* pMeet) {
    CLock lock(nullptr, -1);
    const int nEventId = GetIntArg(pArgs, "eventid", 0);
    const int nRound = GetIntArg(pArgs, "roundid", -1);
    CEvent* pEvent = pMeet ? pMeet->GetEvent(nEventId, &lock) : nullptr;
    CRound* pRound = pEvent ? pEvent->GetRound(nRound, &lock) : nullptr;
    if (!pRound) {
        lock.DeclareChangesNoted();  // none made
        pPage->Printf("Event / Round ID not found.");
        return nullptr;
    }
    // The submit alters this round alone (a refused one nothing), unless
    // the round takes part in a combined seeding: its host's rounds read the
    // others', and the submit says nothing.
    if (!InCombinedSeeding(*pEvent, *pRound)) {
        NoteRoundChange(pRound);
        lock.DeclareChangesNoted();
    }
    const int nFields = GetIntArg(pArgs, "fields", 0);
    if (nFields < 0 || nFields > kMaxFields) {
        pPage->Printf("Invalid Fields Count.");
        return nullptr;
    }
    CListArg ids(pArgs, "ids");
    const int n = ids.GetCount();
    std::vector<CResult*> apRows(static_cast<size_t>(n), nullptr);
    const CRoundEntryIndex index(pMeet, nEventId, nRound, &lock);
    for (int i = 0; i < n; ++i) apRows[i] = index.Find(CompetitorId(ids.Item(i)));

    const int nKind = RoundTypeBits(*pEvent, *pRound);
    if (const std::string sUnreadable =
            FindUnreadableMark(pMeet, pArgs, ids, nFields, pMeet->m_nTimeEntryMode, nKind, &lock);
        !sUnreadable.empty()) {
        pPage->Printf("%s", sUnreadable.c_str());
        return kPlainTextAnswer;
    }
    CRoundStore store(pMeet->m_nTimeEntryMode);
    std::vector<SRowStored> aStored(static_cast<size_t>(n));

    // New bars change what every vertical jumper's series has cleared.
    if (StoreHeader(pRound, pArgs, nFields, store, &lock) && (nKind & ET_VERTICAL))
        for (SRowStored& stored : aStored) stored.bSeries = true;
    if (pEvent->m_bCombinedHost) {
        CDataArray<CEvent*> aEvents;
        pMeet->GetCombinedEvents(aEvents, nEventId, nRound, &lock);
        for (int e = 0; e < aEvents.GetSize(); ++e) {
            CEvent* p = *aEvents.GetAt(e);
            CRound* pHosted = p != pEvent ? p->GetRound(nRound, &lock) : nullptr;
            if (pHosted) pHosted->m_aMarkLists = pRound->m_aMarkLists;
        }
    }

    StoreColumns(pPage, pArgs, nFields, apRows, aStored, store, &lock);

    if (n != 0) {
        CListArg finals(pArgs, "final");
        if (finals.IsPresent() && finals.GetCount() != n)
            pPage->Printf("Final vs. Ids count mismatch.");
        else if (finals.IsPresent())
            StoreFinals(finals, nFields, apRows, aStored, store, &lock);
        FollowChangedSeries(nKind, *pRound, apRows, aStored, store);

        CListArg finalWind(pArgs, "finalwind");
        if (finalWind.IsPresent() && finalWind.GetCount() != n)
            pPage->Printf("FinalWind vs. Ids count mismatch.");
        else if (finalWind.IsPresent())
            StoreFinalWinds(pMeet, pEvent, nRound, pRound, finalWind, nFields, apRows, store, &lock);

        CListArg dq(pArgs, "dq");
        if (dq.IsPresent() && dq.GetCount() != n) {
            pPage->Printf("DQ vs. Ids count mismatch.");
        } else if (dq.IsPresent()) {
            for (int i = 0; i < n; ++i) {
                if (!apRows[i]) continue;
                const int nFlag = dq.Item(i)[0] == 't' ? 1 : 0;
                if (apRows[i]->m_nDisqualified != nFlag) {
                    apRows[i]->m_nDisqualified = nFlag;
                    store.m_bChanged = true;
                }
            }
        }
    }

    // Rows the round does not hold are named; the rest of the post is
    // stored and counts for the round as it would alone.
    const bool bCountProblem = pPage->GetLength() != 0;
    const std::string sNotHeld = RowsNotHeld(pMeet, ids, apRows, &lock);
    if (!bCountProblem) {
        if (sNotHeld.empty()) pPage->Printf("OK");
        if (store.m_bChanged)
            pMeet->SetRoundStatus(nEventId, nRound, SRoundStatus::kTimingRead, &lock);  // 32
        else
            pMeet->UpdateCombinedRoundDone(nEventId, nRound, &lock);
    }
    pPage->Printf("%s", sNotHeld.c_str());
    // Also after a count problem: what was stored before it stays stored.
    GetApp().SetModified();
    GetApp().RefreshScoreBoard(nEventId, nRound);
    return sNotHeld.empty() ? nullptr : kPlainTextAnswer;
}
