/*
 * Prints labels as positioned texts in a grid, filling a page column by column before it starts
 * the next. PrintLabels sorts the labels and works out their corners, and PrintLabel draws one
 * label's texts. The two athlete functions share a fixed grid of 3 by 10, so 30 to a page, and
 * hold a lock on the meet while they page through it.
 */
#include "reports/label_sheets.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "core/database.h"

namespace {

constexpr int kAthleteColumns = 3;
constexpr int kAthleteRows = 10;
constexpr int kLabelsPerPage = kAthleteColumns * kAthleteRows;
constexpr int kLabelTextSize = 512;

}  // namespace

void PrintLabel(const SLabel& label, CDocBase& doc, int x0, int y0) {
    for (const SLabelField& field : label.aFields) {
        doc.m_nX = x0 + field.nX;
        // Document y falls towards the bottom of the page, so a downward offset is subtracted: a
        // label at -500 with a field at 40 draws at -540.
        doc.m_nY = y0 - field.nY;
        doc.SelectFont(field.hFont);
        doc.DrawText(field.nWidth, field.nAlign, "%s", field.sText.c_str());
    }
}

void PrintLabels(std::vector<SLabel>& aLabels, CDocBase& doc, const SLabelGrid& grid) {
    // A page of no labels would never use one up.
    if (grid.nColumns < 1 || grid.nRows < 1) return;
    // Reorders the caller's own list. Labels with equal keys keep the order they came in.
    std::stable_sort(aLabels.begin(), aLabels.end(),
                     [](const SLabel& a, const SLabel& b) { return a.sKey < b.sKey; });
    size_t nNext = 0;
    while (nNext < aLabels.size()) {
        doc.StartPage(false);
        // Both loops test nNext, so the last page may stay part full: 35 labels on a grid of 3 by
        // 10 put 30 on the first page and 5 in the first column of the second.
        for (int i = 0; i < grid.nColumns && nNext < aLabels.size(); i++)
            for (int j = 0; j < grid.nRows && nNext < aLabels.size(); j++)
                PrintLabel(aLabels[nNext++], doc, i * grid.nColumnStep + grid.nOriginX,
                           -(j * grid.nRowStep + grid.nOriginY));
        doc.EndPage();
    }
}

void PrintAthleteLabels(CDatabase* pMeet, CDocBase& doc, const std::vector<SEventRound>& aRounds, CLock* pLock) {
    CLock lock(pLock, -1);
    int nRows = 0;
    for (const SEventRound& item : aRounds)
        nRows += pMeet->GetRoundResults(item.m_nEventId, item.m_nRound, -1, &lock).GetSize();
    for (int nDone = 0; nDone < nRows;) {
        doc.StartPage(false);
        for (int i = 0; i < kLabelsPerPage && nDone < nRows; i++, nDone++) {
            doc.m_nX = 0;
            doc.m_nY = 0;
        }
        doc.EndPage();
    }
}

void PrintAthleteEntryLabels(CDatabase* pMeet, CDocBase& doc, CLock* pLock) {
    CLock lock(pLock, -1);
    std::vector<std::pair<int, CAthlete*>> aAthletes;
    for (int i = 0; i < pMeet->m_aAthletes.GetSize(); i++) {
        CAthlete* pAthlete = pMeet->m_aAthletes.GetAt(i);
        // atoi reads leading digits, so "12A" counts as 12, while an empty or purely alphabetic
        // bib gives 0 and is left out.
        const int nBib = atoi(pAthlete->m_szBib);
        if (nBib > 0) aAthletes.emplace_back(nBib, pAthlete);
    }
    std::stable_sort(aAthletes.begin(), aAthletes.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    // The inner loop advances nDone, and an empty list opens no page.
    for (size_t nDone = 0; nDone < aAthletes.size();) {
        doc.StartPage(true);
        for (int i = 0; i < kLabelsPerPage && nDone < aAthletes.size(); i++, nDone++) {
            CAthlete* pAthlete = aAthletes[nDone].second;
            for (int e = 0; e < pAthlete->m_aEntries.GetSize(); e++) {
                char szText[kLabelTextSize];
                pMeet->GetEventName(pAthlete->m_aEntries.GetAt(e)->m_nEventId, 0, szText, sizeof(szText), &lock);
            }
        }
        doc.EndPage();
    }
}
