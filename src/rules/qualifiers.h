// The qualifiers of a round before the last: by place in each heat or
// flight and by mark or time, ties at the line, and the advancement note
// that says how many go through.
#pragma once

#include <vector>

#include "core/array.h"
#include "core/lock.h"

class CDatabase;
class CEvent;
class CResult;
class CRound;

// Flags the qualifiers of round nRound of the event (rows in placing order,
// heat places given) with their advance codes (2 by place, 1 by mark or
// time) and writes the round's advancement note.
void FlagQualifiers(CDatabase* pDb, CEvent* pEvent, CRound* pRound, int nRound, const std::vector<CResult*>& aList,
                    CLock* pLock);

// The qualifiers of a scored round before the last that stand tied at its
// last qualifying place, in the given order: the rows through by mark or
// time that share the last place given that way, and in a heat that puts
// more than the round's count through by place, the rows that share its
// last place given that way; a group counts only when it holds two rows or
// more.  The referee decides such a tie by draw when the next round has
// no room for all of them.
std::vector<const CResult*> GetTiedAtTheLine(const CRound& round, const CDataArray<CResult*>& aScored);
