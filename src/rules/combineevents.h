// Merging a duplicate event into its twin (two imports of the same event,
// or an event entered twice).
#pragma once

class CDatabase;
class CLock;

// Moves the entries, relay teams and result rows of event nDropId into
// event nKeepId and deletes nDropId.  Both must exist, be different records
// and have the same code and name (ignoring case), gender, division and
// number of rounds; otherwise nothing happens.  The moved heats follow the
// kept round's heats.  True when the events were merged: the caller marks
// the meet modified and has the timing event files rewritten.
bool CombineEvents(CDatabase* pDb, int nKeepId, int nDropId, CLock* pLock);
