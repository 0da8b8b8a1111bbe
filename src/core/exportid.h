// The ids outside programs know records by: the result and entry exports,
// the XML results, and the data answers of page scripts.
#pragma once

#include <climits>

// -nId; 0 for the one int that has no negation.
inline int NegatedId(int nId) { return nId == INT_MIN ? 0 : -nId; }

// A record's export id: its site key when it came from the maker's site
// (key state 1), else its id negated (the unattached team, id 0, gives 0);
// 0 for no record.
template <class TRecord>
int ExportId(const TRecord* pRecord) {
    if (pRecord == nullptr) return 0;
    return pRecord->m_nExtKeyState == 1 ? pRecord->m_nExtKey : NegatedId(pRecord->m_nId);
}
