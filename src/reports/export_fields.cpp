// The pieces the meet's text exports share.
#include "reports/export_fields.h"

#include <algorithm>

#include "core/database.h"
#include "core/textutil.h"
#include "rules/combinedstandings.h"

// Decides whether a result row holds anything to export, ranks standings totals, and turns marks
// and stored texts into export fields. IsEmptyRow asks HasValidAttempt, whose loop is bounded by
// CountedAttempts, so a negative or too large series count never reads past the stored attempts.
int CountedAttempts(const CResult& row, int nSeries) {
    return std::max(0, std::min(nSeries, row.m_aAttempts.GetSize()));
}

bool HasValidAttempt(const CEvent& event, const CRound& round, const CResult& row, int nSeries) {
    for (int i = 0; i < CountedAttempts(row, nSeries); ++i)
        if (RowAttempt(event, round, row, i).IsValid()) return true;
    return false;
}

bool IsEmptyRow(const CEvent& event, const CRound& round, const CResult& row, int nSeries) {
    if (IsRaceFinisher(event, row)) return false;
    return !HasValidAttempt(event, round, row, nSeries) && RowResult(event, round, row).m_nValue == 0;
}

// Expects equal totals side by side: 50, 40, 40, 30 give places 1, 2, 2, 4. Totals of 0 at the
// front match the starting nLast and keep place 0.
std::vector<int> StandingPlaces(const std::vector<int>& anTotals) {
    std::vector<int> anPlaces(anTotals.size());
    int nLast = 0;
    int nPlace = 0;
    for (size_t i = 0; i < anTotals.size(); ++i) {
        if (anTotals[i] != nLast) {
            nPlace = static_cast<int>(i) + 1;
            nLast = anTotals[i];
        }
        anPlaces[i] = nPlace;
    }
    return anPlaces;
}

std::vector<int> StandingTotals(const std::vector<SCombinedStanding>& aStandings) {
    std::vector<int> anTotals;
    for (const SCombinedStanding& standing : aStandings) anTotals.push_back(static_cast<int>(standing.m_fPoints));
    return anTotals;
}

std::string MarkText(const CMark& mark, int nUnit, int nDigits) {
    // Passing 0 digits selects kPublishedDigits, so zero digits cannot be asked for.
    return MarkTextIn(mark, nUnit, nDigits != 0 ? nDigits : kPublishedDigits);
}

std::string PipeFieldText(const char* szText) { return CleanText(szText, "|", " "); }
std::string CsvFieldText(const char* szText) { return CleanText(szText, ",\"", " '"); }
std::string TabFieldText(const char* szText) { return CleanText(szText, "\t", " "); }
