// The tie-breaks of field events: the count-back of the vertical jumps, the
// best marks of the horizontal jumps and throws, and their keys.
#include "rules/tiebreaks.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "core/counts.h"
#include "core/event.h"
#include "core/mark.h"
#include "core/result.h"
#include "core/round.h"
#include "core/shownmarks.h"

namespace {

// The number of attempt columns a round's header list gives (its first
// mark list), 0 when the round has none.
int HeaderCount(const CRound* pRound) {
    const CDataArray<CMark>* pHeaders = pRound ? pRound->m_aMarkLists.GetAt(0) : nullptr;
    return pHeaders ? std::min(pHeaders->GetSize(), counts::kMaxColumns) : 0;
}

// Miss counts of a vertical jumper's attempts over the round's columns.
struct SSeriesCount {
    int m_nLastCleared = -1;    // last column with a clearance
    int m_nMissesAtLast = 0;    // misses at that column
    int m_nTotalMisses = 0;     // misses at every cleared column
};

// Reads a height-attempt mark as its letters "x", "o", "p" in attempt order
// (the same text the mark prints); anything that is not a plain
// height-attempt value gives no letter.
int HeightAttemptLetters(const CMark& mark, char* szOut) {
    int n = 0;
    const int v = mark.m_nValue;
    if (mark.m_nType == 4 && v > 0 && v <= 999) {
        const int anDigit[3] = {v / 100, (v / 10) % 10, v % 10};
        if (anDigit[0] < 4 && anDigit[1] < 4 && anDigit[2] < 4)
            for (int d : anDigit) {
                if (d == 0) break;
                szOut[n++] = " xop"[d];
            }
    }
    szOut[n] = 0;
    return n;
}

// The row's attempts with the slots of the round's columns that it lacks
// filled in (every tie-break reads them so), made at once.
CDataArray<CMark>& AttemptSlots(CResult* pRow, int nColumns, CLock* pLock) {
    pRow->m_aAttempts.GrowTo(nColumns - 1, pLock);
    return pRow->m_aAttempts;
}

SSeriesCount CountSeries(CResult* pRow, int nColumns, CLock* pLock) {
    SSeriesCount count;
    CDataArray<CMark>& aAttempts = AttemptSlots(pRow, nColumns, pLock);
    for (int i = 0; i < nColumns; ++i) {
        char szLetters[4];
        HeightAttemptLetters(*aAttempts.GetAt(i), szLetters);
        int nMisses = 0;
        for (const char* p = szLetters; *p; ++p) {
            if (*p == 'o') {
                count.m_nLastCleared = i;
                count.m_nMissesAtLast = nMisses;
                count.m_nTotalMisses += nMisses;
            } else if (*p == 'x') {
                ++nMisses;
            }
        }
    }
    return count;
}

// The count-back order of two miss counts: negative when a goes first.
int CompareSeriesCounts(const SSeriesCount& a, const SSeriesCount& b) {
    if (a.m_nLastCleared != b.m_nLastCleared) return a.m_nLastCleared - b.m_nLastCleared;
    if (a.m_nMissesAtLast != b.m_nMissesAtLast) return a.m_nMissesAtLast - b.m_nMissesAtLast;
    return a.m_nTotalMisses - b.m_nTotalMisses;
}

// The number of attempt columns a horizontal event's tie-break reads: the
// header list's, six when the round has none.
int BestMarkColumns(const CRound* pRound) {
    const int nColumns = HeaderCount(pRound);
    return nColumns < 1 ? 6 : nColumns;
}

// A trial as the count-back reads it: a distance, or no mark.  A foul, a
// pass, a trial not taken and every other status count alike, so series
// equal on every valid mark tie whatever their no-marks are and wherever
// they stand.  Read as a trial (shownmarks.h): one of another kind, such as
// a height series an older page kept, is no mark too, never one above every
// distance.
CMark CountBackTrial(const CMark& stored) {
    const CMark trial = AttemptOfRound(ET_HORIZONTAL, stored);
    return trial.m_nValue > 0 ? trial : CMark();
}

// A row's marks over the columns (missing slots filled in), worst first, in
// the order CompareAttemptMarks gives, into aMarks, each read by
// CountBackTrial.  Sorted by insertion as they are read, which stays within
// the series whatever the marks compare like and allocates at most once;
// marks that compare equal may stand in another order than the array's sort
// left them in, which no comparison of two series tells.
void SortedAttemptMarks(CResult* pRow, int nColumns, CLock* pLock, std::vector<CMark>& aMarks) {
    aMarks.clear();
    aMarks.reserve(static_cast<size_t>(nColumns));
    CDataArray<CMark>& aAttempts = AttemptSlots(pRow, nColumns, pLock);
    for (int i = 0; i < nColumns; ++i) {
        const CMark mark = CountBackTrial(*aAttempts.GetAt(i));
        size_t j = aMarks.size();
        aMarks.push_back(mark);
        for (; j > 0 && mark > aMarks[j - 1]; --j) aMarks[j] = aMarks[j - 1];
        aMarks[j] = mark;
    }
}

// Two such series compared from their best marks down: negative when a is
// better.  Series of different lengths compare over the shorter.
int CompareSortedAttemptMarks(const CMark* pA, size_t nA, const CMark* pB, size_t nB) {
    for (size_t i = std::min(nA, nB); i-- > 0;) {
        if (pA[i] < pB[i]) return -1;
        if (pA[i] > pB[i]) return 1;
    }
    return 0;
}

// A trial as one number that orders as the trials do:
// ExactMeasure(CountBackTrial(stored)), read without making the marks.  A
// trial is a positive English or metric distance, or no mark, 0, below
// every distance.
int64_t TrialMeasure(const CMark& stored) {
    const bool bDistance = stored.m_nType == kMarkEnglish || stored.m_nType == kMarkMetric;
    return bDistance && stored.m_nValue > 0 ? ExactMeasure(stored) : 0;
}

// The key of a row's series: its trials' measures, worst first, appended
// to anMeasures (nColumns of them, missing slots filled in as the plain
// tie-break fills them).
void SortedTrialMeasures(CResult* pRow, int nColumns, CLock* pLock, std::vector<int64_t>& anMeasures) {
    const size_t nFirst = anMeasures.size();
    CDataArray<CMark>& aAttempts = AttemptSlots(pRow, nColumns, pLock);
    for (int i = 0; i < nColumns; ++i) {
        const int64_t n = TrialMeasure(*aAttempts.GetAt(i));
        size_t j = anMeasures.size();
        anMeasures.push_back(n);
        for (; j > nFirst && n < anMeasures[j - 1]; --j) anMeasures[j] = anMeasures[j - 1];
        anMeasures[j] = n;
    }
}

}  // namespace

int TieBreakSlots(const CEvent& event, const CRound* pRound) {
    if (event.m_nType & ET_VERTICAL) return HeaderCount(pRound);
    if (event.m_nType & ET_HORIZONTAL) return BestMarkColumns(pRound);
    return 0;
}

int CompareTieBreakSeries(CResult* a, CResult* b, CRound* pRound, CLock* pLock) {
    const int nColumns = HeaderCount(pRound);
    const SSeriesCount countA = CountSeries(a, nColumns, pLock);
    const SSeriesCount countB = CountSeries(b, nColumns, pLock);
    return CompareSeriesCounts(countA, countB);
}

int CompareAttemptMarks(CMark* const* ppX, CMark* const* ppY, void* /*pContext*/, CLock* /*pLock*/) {
    if (**ppX < **ppY) return 1;
    if (**ppX > **ppY) return -1;
    return 0;
}

int CompareTieBreakBest(CResult* a, CResult* b, CRound* pRound, CLock* pLock) {
    const int nColumns = BestMarkColumns(pRound);
    // Worst first, so the best marks are compared first from the top.
    std::vector<CMark> aSortedA, aSortedB;
    SortedAttemptMarks(a, nColumns, pLock, aSortedA);
    SortedAttemptMarks(b, nColumns, pLock, aSortedB);
    return CompareSortedAttemptMarks(aSortedA.data(), aSortedA.size(), aSortedB.data(), aSortedB.size());
}

// One placing run's keys, each row's made once.  A vertical row's key is its
// miss counts; a horizontal row's its sorted series of trial measures,
// compared from the best down as CompareTieBreakBest compares the marks
// (rows with the same series tie).  The keys
// are kept by the row's address in a table of their own (open addressing):
// a placing run meets every row of its round, many times each.
struct CTieBreakKeys::SState {
    struct SRowKey {
        const CResult* m_pRow = nullptr;  // null: a free slot
        int m_nCount = -1;   // the row's miss counts in m_aCounts
        int m_nSeries = -1;  // where the row's sorted series starts in m_anSeries
    };

    explicit SState(size_t nRows) : m_nRows(nRows) {
        size_t nSlots = 16;
        while (nSlots < 2 * nRows) nSlots *= 2;
        m_aKeys.resize(nSlots);
    }

    // The row's key, made empty the first time; valid until the next call.
    SRowKey& Key(const CResult* pRow) {
        size_t n = Slot(m_aKeys, pRow);
        if (!m_aKeys[n].m_pRow) {
            if (2 * (m_nUsed + 1) > m_aKeys.size()) {
                Grow();
                n = Slot(m_aKeys, pRow);
            }
            m_aKeys[n].m_pRow = pRow;
            ++m_nUsed;
        }
        return m_aKeys[n];
    }

    int Count(CResult* pRow, CLock* pLock) {
        SRowKey& key = Key(pRow);
        if (key.m_nCount < 0) {
            key.m_nCount = static_cast<int>(m_aCounts.size());
            m_aCounts.push_back(CountSeries(pRow, m_nHeightColumns, pLock));
        }
        return key.m_nCount;
    }

    int Series(CResult* pRow, CLock* pLock) {
        SRowKey& key = Key(pRow);
        if (key.m_nSeries < 0) {
            // Room for every row's series at once: one allocation.
            if (m_anSeries.empty()) m_anSeries.reserve(m_nRows * static_cast<size_t>(m_nMarkColumns));
            key.m_nSeries = static_cast<int>(m_anSeries.size());
            SortedTrialMeasures(pRow, m_nMarkColumns, pLock, m_anSeries);
        }
        return key.m_nSeries;
    }

    int CompareCounts(int nA, int nB) const {
        return CompareSeriesCounts(m_aCounts[static_cast<size_t>(nA)], m_aCounts[static_cast<size_t>(nB)]);
    }

    // From the best trials down, as CompareSortedAttemptMarks.
    int CompareSeries(int nA, int nB) const {
        if (nA == nB) return 0;
        for (int i = m_nMarkColumns; i-- > 0;) {
            const int64_t a = m_anSeries[static_cast<size_t>(nA + i)];
            const int64_t b = m_anSeries[static_cast<size_t>(nB + i)];
            if (a != b) return a > b ? -1 : 1;
        }
        return 0;
    }

    int m_nHeightColumns = 0;
    int m_nMarkColumns = 0;

private:
    static size_t Slot(const std::vector<SRowKey>& aKeys, const CResult* pRow) {
        const size_t nMask = aKeys.size() - 1;
        size_t n = static_cast<size_t>((reinterpret_cast<uintptr_t>(pRow) >> 4) * 0x9e3779b97f4a7c15ull) & nMask;
        while (aKeys[n].m_pRow && aKeys[n].m_pRow != pRow) n = (n + 1) & nMask;
        return n;
    }

    void Grow() {
        std::vector<SRowKey> aKeys(m_aKeys.size() * 2);
        for (const SRowKey& key : m_aKeys)
            if (key.m_pRow) aKeys[Slot(aKeys, key.m_pRow)] = key;
        m_aKeys.swap(aKeys);
    }

    std::vector<SRowKey> m_aKeys;
    size_t m_nUsed = 0;
    size_t m_nRows;
    std::vector<SSeriesCount> m_aCounts;  // the vertical rows' miss counts
    // The horizontal rows' sorted series (SortedTrialMeasures),
    // m_nMarkColumns each.
    std::vector<int64_t> m_anSeries;
};

CTieBreakKeys::CTieBreakKeys(CRound* pRound)
    : m_pState(std::make_unique<SState>(pRound ? static_cast<size_t>(pRound->m_aResults.GetSize()) : 0)) {
    m_pState->m_nHeightColumns = HeaderCount(pRound);
    m_pState->m_nMarkColumns = BestMarkColumns(pRound);
}

CTieBreakKeys::~CTieBreakKeys() = default;

int CTieBreakKeys::Compare(CResult* a, CResult* b, bool bVertical, CLock* pLock) {
    const int nA = KeyOf(a, bVertical, pLock);
    return CompareKeys(nA, KeyOf(b, bVertical, pLock), bVertical);
}

int CTieBreakKeys::KeyOf(CResult* pRow, bool bVertical, CLock* pLock) {
    return bVertical ? m_pState->Count(pRow, pLock) : m_pState->Series(pRow, pLock);
}

int CTieBreakKeys::CompareKeys(int nA, int nB, bool bVertical) const {
    return bVertical ? m_pState->CompareCounts(nA, nB) : m_pState->CompareSeries(nA, nB);
}
