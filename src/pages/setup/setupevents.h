// The events setup list (every event once, grouped by kind, with its round
// scheme and an Edit button) and the merge endpoint with which the event
// editor's duplicate prompt folds a new event into its twin.
#pragma once

class CDatabase;
class CEvent;
class CWebBuffer;
class CWebParams;

// GET "/SetupEvents.html": the list page.  Changes nothing.
const char* OnGetSetupEvents(CWebBuffer* pPage, CWebParams* pArgs, CDatabase* pMeet);

// GET "/CombineEvents.html?event1=&event2=": merges event2 (absent: -2)
// into event1 (absent: -1) when the two are twins, and answers "the return
// is ignored" and a line end whatever the merge did.
const char* OnGetCombineEvents(CWebBuffer* pPage, CWebParams* pArgs, CDatabase* pMeet);

// The round-scheme label of the list: by the sectioned bit (index 4) or the
// round count minus 1, from the running or the field column; empty for an
// index outside the table or an event of neither kind.
const char* RoundSchemeLabel(const CEvent& event);
