// What every page, sheet, export and board shows of a row's performance:
// the mark in its event's unit, and the wind it was made with.  One place,
// so that no two writers show the same row differently.
#pragma once

#include <string>

#include "core/mark.h"

class CEvent;
class CResult;
class CRound;

// The type bits a round is shown with: a combined event's part type, else
// the event's own.
int RoundTypeBits(const CEvent& event, const CRound& round);

// Whether the round's marks are measured with wind: a combined event's part
// by its own flag, every other round by the event's.
bool RoundHasWind(const CEvent& event, const CRound& round);

// The marks of a round are read in its kind (the type bits of
// RoundTypeBits): the result of a jump or a throw is a distance (in a
// vertical jump the bar cleared), its trials are distances and the attempts
// at a bar x/o/p series; the result of a race is a time.  A mark of another
// kind (a height series or a time kept as a long jump's trial or result by
// an older page, a distance in a race) or a damaged status is no mark:
// placing ranks it after every real mark, scoring and the round's
// completeness count it as missing, and every view shows it as none.  The
// stored mark is not changed.  Statuses and the empty mark belong to every
// round (a status of another unit reads without its unit); a round whose
// bits name no kind takes every mark.
CMark ResultOfRound(int nTypeBits, const CMark& mark);
CMark AttemptOfRound(int nTypeBits, const CMark& mark);
// Whether the mark is one of the round's kind, read as it is stored.
bool IsMarkOfRound(int nTypeBits, const CMark& mark, bool bAttempt);
// The row's result and its attempt i (an empty mark outside its list), so
// read.
CMark RowResult(const CEvent& event, const CRound& round, const CResult& row);
CMark RowAttempt(const CEvent& event, const CRound& round, const CResult& row, int i);
// Whether the row is a counted finisher of a cross-country race or a road
// race: a finish line whose bib names a runner of the race, listed once
// (its status, from the race's last scoring).  Such a line is a result,
// timed or not; every other line of a race is none, whatever it holds.
bool IsRaceFinisher(const CEvent& event, const CResult& row);
// Whether the row is a finish line of a cross-country race or road race
// that holds neither a bib nor a time (one cleared on the entry page, or a
// row made by seeding): nobody's line, which the race neither waits for
// nor counts.
bool IsClearedFinishLine(const CEvent& event, const CResult& row);
// Whether the row has a result, a status or a disqualification: a row
// without one leaves its round waiting for marks.  A race's line has one
// when it is a counted finisher.
bool RowHasResult(const CEvent& event, const CRound& round, const CResult& row);

// The unit a mark of the event is shown in: a distance in the event's
// measure (1 English, 2 metric) when the event names one, everything else
// (times, heights, statuses, distances of an event without a measure) in
// the mark's own unit (0).  The conversion rounds down, so a mark typed in
// the other unit is never shown longer than it was; the stored mark keeps
// the unit it was typed in.
int EventMarkUnit(const CEvent& event, const CMark& mark);

// The mark as published (CMark::FormatPublished) in its event's unit.
std::string EventMarkText(const CEvent& event, const CMark& mark);

// The mark's text in an output unit (CMark::Format; digits 0 = its own), or
// an empty text where that unit does not apply to the mark (a time in
// metres, a distance as a height series): never "Invalid Request.".
std::string MarkTextIn(const CMark& mark, int nOutputType, int nDigits);
// Whether CMark::Format writes the mark in that output unit (0: its own),
// or its status word; false for the pairings that have no text.
bool HasMarkTextIn(const CMark& mark, int nOutputType);

// The wind the row's mark was made with: an empty mark in a round measured
// without wind (RoundHasWind), whatever was stored; for a race (running or
// relay bits) the wind of the row's heat; for a horizontal field event the
// wind of the attempt that counts, the best attempt equal to the row's mark
// (of equal ones the one with the least wind), or the row's own wind when
// no attempt with a wind gave the mark; otherwise the row's own wind.  An
// empty mark when there is none.
CMark RowWind(const CEvent& event, const CRound& round, const CResult& row);
// The wind of a heat of a race: an empty mark in a round measured without
// wind, and for a heat with none.
CMark HeatWind(const CEvent& event, const CRound& round, int nHeat);
// The wind of the row's attempt i: an empty mark in a round measured
// without wind, and outside the row's list.
CMark AttemptWind(const CEvent& event, const CRound& round, const CResult& row, int i);
