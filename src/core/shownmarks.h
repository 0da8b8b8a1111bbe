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
