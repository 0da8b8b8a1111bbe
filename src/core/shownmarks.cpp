// The mark and wind every writer shows of a row.
#include "core/shownmarks.h"

#include <climits>

#include "core/event.h"
#include "core/result.h"
#include "core/round.h"

// Turns the stored marks of a row into the result, attempts, winds and text to show. The round's
// type bits decide how a mark is read: ReadMarkOfRound passes it on, strips a status of its unit
// or gives an empty mark, and RowResult and RowAttempt go through it. The wind functions ask
// RoundHasWind first, so a stored wind stays hidden in a round measured without it. Nothing here
// changes the event, the round or the row.
int RoundTypeBits(const CEvent& event, const CRound& round) {
    return event.IsType(ET_COMBINED) ? round.m_nPartType : event.m_nType;
}

bool RoundHasWind(const CEvent& event, const CRound& round) {
    return event.IsType(ET_COMBINED) ? round.IsPartWind() : event.m_nWind != 0;
}

int EventMarkUnit(const CEvent& event, const CMark& mark) {
    const bool bDistance = mark.m_nType == kMarkEnglish || mark.m_nType == kMarkMetric;
    const bool bMeasure = event.m_nMeasure == kMarkEnglish || event.m_nMeasure == kMarkMetric;
    return bDistance && bMeasure ? event.m_nMeasure : 0;
}

std::string EventMarkText(const CEvent& event, const CMark& mark) {
    char szMark[kMarkTextSize];
    return mark.FormatPublished(szMark, EventMarkUnit(event, mark));
}

namespace {

bool IsDistanceUnit(int nUnit) { return nUnit == kMarkEnglish || nUnit == kMarkMetric; }

// The statuses are one run of values with kMarkNoMark the lowest and kMarkFoul the highest;
// anything below the run is a damaged value.
bool IsStatus(int nValue) { return nValue <= kMarkFoul && nValue >= kMarkNoMark; }

// Whether a unit is one a round of that kind measures its results (or its
// attempts) in.  A race has no attempts: any unit will do there.
bool IsUnitOfRound(int nTypeBits, int nUnit, bool bAttempt) {
    const bool bField = (nTypeBits & (ET_HORIZONTAL | ET_VERTICAL)) != 0;
    const bool bRace = (nTypeBits & (ET_RUNNING | ET_RELAY | ET_ROAD | ET_CROSS_COUNTRY)) != 0;
    if (!bField && !bRace) return true;
    if (bAttempt) {
        if (!bField) return true;
        return ((nTypeBits & ET_HORIZONTAL) && IsDistanceUnit(nUnit)) ||
               ((nTypeBits & ET_VERTICAL) && nUnit == kMarkHeight);
    }
    return (bField && IsDistanceUnit(nUnit)) || (bRace && nUnit == kMarkTime);
}

CMark ReadMarkOfRound(int nTypeBits, const CMark& mark, bool bAttempt) {
    // The right unit is not enough: a value below kMarkNoMark still comes back as an empty mark.
    if (IsUnitOfRound(nTypeBits, mark.m_nType, bAttempt))
        return mark.m_nValue >= kMarkNoMark ? mark : CMark();
    // A status of another unit would rank by its unit's code.
    if (IsStatus(mark.m_nValue)) return CMark(mark.m_nValue, kMarkNone);
    return CMark();
}

}  // namespace

bool IsMarkOfRound(int nTypeBits, const CMark& mark, bool bAttempt) {
    // The empty mark and the statuses are accepted before the unit is looked at, so only a real
    // value has to match the round's kind.
    if (mark.m_nValue == 0 || IsStatus(mark.m_nValue)) return true;
    return mark.m_nValue >= kMarkInvalid && IsUnitOfRound(nTypeBits, mark.m_nType, bAttempt);
}

CMark ResultOfRound(int nTypeBits, const CMark& mark) { return ReadMarkOfRound(nTypeBits, mark, false); }

CMark AttemptOfRound(int nTypeBits, const CMark& mark) { return ReadMarkOfRound(nTypeBits, mark, true); }

CMark RowResult(const CEvent& event, const CRound& round, const CResult& row) {
    return ResultOfRound(RoundTypeBits(event, round), row.m_markResult);
}

CMark RowAttempt(const CEvent& event, const CRound& round, const CResult& row, int i) {
    return AttemptOfRound(RoundTypeBits(event, round), MarkAt(&row.m_aAttempts, i));
}

bool IsRaceFinisher(const CEvent& event, const CResult& row) {
    return event.IsType(kFinishLineRace) && (row.m_nFinishStatus & kAthleteSeedOk) != 0;
}

bool IsClearedFinishLine(const CEvent& event, const CResult& row) {
    return event.IsType(kFinishLineRace) && row.m_nBib == 0 && row.m_markResult.m_nValue == 0;
}

bool RowHasResult(const CEvent& event, const CRound& round, const CResult& row) {
    // A finish line is settled here, before its mark or disqualification is read, so a timed line
    // without the finisher status has no result.
    if (event.IsType(kFinishLineRace)) return IsRaceFinisher(event, row);
    return row.m_nDisqualified || RowResult(event, round, row).IsValid();
}

bool HasMarkTextIn(const CMark& mark, int nOutputType) {
    if (mark.m_nValue < -1) return mark.m_nValue >= kMarkNoMark;  // a status word, not a damaged value
    // Output type 0 stands for the mark's own unit, so a metric mark passes as metric; the same
    // mark asked for as a time has no text.
    const int nOut = nOutputType ? nOutputType : mark.m_nType;
    const bool bDistance = mark.m_nType == kMarkEnglish || mark.m_nType == kMarkMetric;
    switch (nOut) {
        case kMarkEnglish:
        case kMarkMetric:
            return bDistance;
        case kMarkTime:
        case kMarkHeight:
            return mark.m_nType == nOut;
        case kMarkWind:
            return mark.m_nType == kMarkWind || mark.m_nType == kMarkNone;
        default:
            return false;
    }
}

namespace {

// A wind reading in tenths of a metre per second, for choosing the least
// one; INT_MAX for no reading ("nwi" or none).
int WindTenths(const CMark& wind) {
    const int v = wind.m_nValue;
    if (v <= 0) return INT_MAX;
    // Readings from 1000 up are zero or positive and smaller ones are negative: 1015 gives 15,
    // 1000 gives 0 and 12 gives -12. The stored values themselves would put 1015 above 12 by
    // chance only, since 12 would also rank below 5, which is the weaker negative wind.
    return v >= 1000 ? v - 1000 : -v;
}

}  // namespace

std::string MarkTextIn(const CMark& mark, int nOutputType, int nDigits) {
    // A zero value has no text except in wind output, where it goes on to the checks below.
    if (mark.m_nValue == 0 && nOutputType != kMarkWind) return std::string();
    if (!HasMarkTextIn(mark, nOutputType)) return std::string();
    char szMark[kMarkTextSize];
    return mark.Format(szMark, nOutputType, nDigits);
}

CMark RowWind(const CEvent& event, const CRound& round, const CResult& row) {
    if (!RoundHasWind(event, round)) return CMark();
    const int nType = RoundTypeBits(event, round);
    if (nType & (ET_RUNNING | ET_RELAY)) return HeatWind(event, round, row.m_nHeat);
    const CMark result = ResultOfRound(nType, row.m_markResult);
    if (result.m_nValue == 0 && row.m_markResult.m_nValue != 0) return CMark();  // no mark: no wind
    // A status, or an event without the horizontal bit, has no counting attempt to look for, so
    // the row's own wind stands.
    if (!(nType & ET_HORIZONTAL) || result.m_nValue <= 0) return row.m_markWind;
    const CMark* pCounting = nullptr;
    for (int i = 0; i < row.m_aAttempts.GetSize(); ++i) {
        const CMark* pWind = row.m_aAttemptWinds.GetAt(i);
        // The wind list may be shorter than the attempts, which gives a null here. An attempt
        // without a wind is passed over even if its mark equals the result.
        if (!pWind || pWind->m_nValue == 0 || !(*row.m_aAttempts.GetAt(i) == result)) continue;
        // Of two equal attempts with winds 1015 and 1008 the second is taken, as 8 is less than
        // 15; at equal winds the earlier stays. A wind without a reading counts as INT_MAX, so it
        // is kept only when no equal attempt has a real one.
        if (!pCounting || WindTenths(*pWind) < WindTenths(*pCounting)) pCounting = pWind;
    }
    return pCounting ? *pCounting : row.m_markWind;
}

CMark HeatWind(const CEvent& event, const CRound& round, int nHeat) {
    // The heat number is the index itself: heat 3 reads element 3.
    return RoundHasWind(event, round) ? MarkAt(&round.m_aHeatWinds, nHeat) : CMark();
}

CMark AttemptWind(const CEvent& event, const CRound& round, const CResult& row, int i) {
    return RoundHasWind(event, round) ? MarkAt(&row.m_aAttemptWinds, i) : CMark();
}
