// The pieces the meet's text exports share: the ids by which outside
// programs know events, teams and athletes, a round's type bits and attempt
// columns, the rows worth writing, standing places, bounded reads of the
// mark lists, mark texts and the cleaners that keep a stored text inside
// its field.
#pragma once

#include <string>
#include <vector>

#include "core/exportid.h"
#include "core/round.h"
#include "core/shownmarks.h"  // RoundTypeBits, RowResult, RowAttempt, MarkTextIn

class CAthlete;
struct SCombinedStanding;
class CDatabase;
class CEvent;
class CLock;
class CResult;

// ExportId (core/exportid.h): the site key of a record from the maker's site,
// else its id negated.

// The attempts of a row that are written: the row's attempts up to the
// round's attempt columns.
int CountedAttempts(const CResult& row, int nSeries);
// Whether one of the counted attempts, read as its round reads it
// (RowAttempt), is a valid mark (a foul counts).
bool HasValidAttempt(const CEvent& event, const CRound& round, const CResult& row, int nSeries);
// A row with no valid counted attempt and no result (RowResult of value 0):
// nothing to write (a DNS row holds a status and stays).  A race's counted
// finisher is never empty, timed or not.
bool IsEmptyRow(const CEvent& event, const CRound& round, const CResult& row, int nSeries);

// Places of a list sorted best first: a total that differs from the last
// one seen takes its position + 1, equal totals share the place of the
// first of them, and a leading run of 0 totals keeps place 0.
std::vector<int> StandingPlaces(const std::vector<int>& anTotals);
// The totals of a combined standing, copied before another standings call
// rewrites the athletes' scratch totals.
std::vector<int> StandingTotals(const std::vector<SCombinedStanding>& aStandings);

// Bounded reads: an empty mark outside the list, and the list never grows.
inline CMark BarHeightAt(const CRound& round, int i) { return MarkAt(round.m_aMarkLists.GetAt(0), i); }

// MarkTextIn with nDigits 0 printing a time as published: an empty field
// where the unit does not apply to the mark.
std::string MarkText(const CMark& mark, int nUnit, int nDigits = 0);

// The cleaners of each export; every one leaves out CR and LF.
// "|" becomes a blank (the full results).
std::string PipeFieldText(const char* szText);
// "," becomes a blank and '"' a "'" (the CSV exports).
std::string CsvFieldText(const char* szText);
// A TAB becomes a blank (the tab-separated exports).
std::string TabFieldText(const char* szText);
