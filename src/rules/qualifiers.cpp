// The qualifiers of a round before the last and its advancement note.
#include "rules/qualifiers.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <map>
#include <utility>
#include <vector>

#include "core/database.h"
#include "core/event.h"
#include "core/result.h"
#include "core/round.h"
#include "core/shownmarks.h"
#include "core/vocabulary.h"
#include "rules/placing.h"

namespace {

int ClampToInt(int64_t n) {
    return static_cast<int>(std::clamp<int64_t>(n, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

// Writes a text into a fixed field, cut to fit and terminated.
template <size_t N>
void CopyBounded(char (&szField)[N], const char* szText) {
    const size_t nLength = strnlen(szText, N - 1);
    std::memcpy(szField, szText, nLength);
    szField[nLength] = 0;
}

}  // namespace

// The advancement note of a round whose tie at the last qualifying place
// puts more through than the next round holds.
constexpr char kTieAtTheLineNote[] = "Tie at the last qualifying place: referee to draw.";

std::vector<const CResult*> GetTiedAtTheLine(const CRound& round, const CDataArray<CResult*>& aScored) {
    // The last place given by mark or time, and each heat's count and last
    // heat place given by place.
    int nLastByMark = 0;
    int nAtLastByMark = 0;
    std::map<int, std::pair<int, int>> mapHeats;  // heat -> (count, last heat place)
    for (int i = 0; i < aScored.GetSize(); ++i) {
        const CResult* pRow = *aScored.GetAt(i);
        if (pRow->m_nAdvance == 1) {
            if (pRow->m_nPlace > nLastByMark) {
                nLastByMark = pRow->m_nPlace;
                nAtLastByMark = 0;
            }
            if (pRow->m_nPlace == nLastByMark) ++nAtLastByMark;
        } else if (pRow->m_nAdvance == 2) {
            auto& [nCount, nLast] = mapHeats[pRow->m_nHeat];
            ++nCount;
            nLast = std::max(nLast, static_cast<int>(pRow->m_nHeatPlace));
        }
    }
    std::vector<const CResult*> aTied;
    for (int i = 0; i < aScored.GetSize(); ++i) {
        const CResult* pRow = *aScored.GetAt(i);
        if (pRow->m_nAdvance == 1 && nAtLastByMark > 1 && pRow->m_nPlace == nLastByMark) aTied.push_back(pRow);
        if (pRow->m_nAdvance != 2) continue;
        const auto& [nCount, nLast] = mapHeats[pRow->m_nHeat];
        if (nCount > round.m_nQualifyByPlace && pRow->m_nHeatPlace == nLast) aTied.push_back(pRow);
    }
    return aTied;
}

void FlagQualifiers(CDatabase* pDb, CEvent* pEvent, CRound* pRound, int nRound, const std::vector<CResult*>& aList,
                    CLock* pLock) {
    CRound* pNext = pEvent->GetRound(nRound + 1, pLock);
    const int k = pRound->m_nQualifyByPlace;
    const char* szNextName = GetRoundKindName(nRound + 1, pEvent->m_nRounds, pEvent->m_nType);
    const bool bSectioned = (pEvent->m_nType & ET_SECTIONED) != 0;
    const int64_t nGroups = pDb->GetNextHeatNumber(pEvent->m_nId, nRound, pLock);
    // N: how many advance in all; M: how many of them by mark or time.
    // Counted wide and cut to int, so that no setting can overflow them.
    int64_t nWideCount = 0;
    int64_t nWideByMark = 0;
    const char* szByPlace = nullptr;
    const char* szByMarkSuffix = nullptr;
    const char* szAllByMark = nullptr;
    if ((pEvent->m_nType & (ET_HORIZONTAL | ET_VERTICAL)) && !bSectioned) {
        nWideCount = pNext->m_nQualify;
        szByPlace = "Top %d in each flight advance to %s.";
        szByMarkSuffix = " %d advance by Mark.";
        szAllByMark = "Top %d advance to the %s by Mark";
    } else if ((pEvent->m_nType & (ET_RUNNING | ET_RELAY)) && !bSectioned) {
        nWideCount = static_cast<int64_t>(pNext->m_nQualify) * pEvent->m_nLanes;
        szByPlace = "Top %d in each heat advance to %s.";
        szByMarkSuffix = " %d advance by time.";
        szAllByMark = "Top %d Times advance to the %s";
    }
    if (szByPlace) nWideByMark = k > 0 ? nWideCount - nGroups * k : nWideCount;
    int nCount = ClampToInt(nWideCount);
    const int nByMark = ClampToInt(nWideByMark);
    char szNote[256];
    if (szByPlace) {
        if (k > 0) {
            int n = std::snprintf(szNote, sizeof szNote, szByPlace, k, szNextName);
            if (nByMark > 0 && n >= 0 && static_cast<size_t>(n) < sizeof szNote)
                std::snprintf(szNote + n, sizeof szNote - static_cast<size_t>(n), szByMarkSuffix, nByMark);
        } else {
            std::snprintf(szNote, sizeof szNote, szAllByMark, nCount, szNextName);
        }
        CopyBounded(pRound->m_szAdvanceNote, szNote);
    }
    const int nRoom = nCount;
    nCount = std::min(nCount, static_cast<int>(aList.size()));

    // Place qualifiers: a tie at the last place of a heat puts both through,
    // and each extra one takes a place from those by mark or time.
    int nByPlace = 0;
    if (k > 0)
        for (CResult* pRow : aList) {
            if (pRow->m_nHeatPlace >= 1 && pRow->m_nHeatPlace <= k) {
                pRow->m_nAdvance = 2;
                ++nByPlace;
            }
        }
    const int nWanted = k > 0 ? std::max(0, std::min(nByMark, nRoom - nByPlace)) : nByMark;
    // By mark or time, in the round's order; rows tied (the same place, the
    // stored thousandths compared) with the last one to go through all go
    // through too: none is dropped for its athlete id.
    int nGiven = 0;
    int nLastPlace = -1;
    for (CResult* pRow : aList) {
        if (RowResult(*pEvent, *pRound, *pRow).m_nValue < 1 || IsDisqualified(pRow)) break;
        if (nGiven >= nWanted && pRow->m_nPlace != nLastPlace) break;
        if (pRow->m_nAdvance != 0) continue;
        if (nGiven >= nWanted && nGiven == 0) break;
        pRow->m_nAdvance = 1;
        ++nGiven;
        nLastPlace = pRow->m_nPlace;
    }
    // More than the next round holds: the referee decides the tie by draw.
    if (szByPlace && nByPlace + nGiven > nRoom && (pEvent->m_nType & (ET_RUNNING | ET_RELAY)))
        CopyBounded(pRound->m_szAdvanceNote, kTieAtTheLineNote);
}
