// The classic results entry submit: the page keeps every mark of one event
// round in its script and posts the whole round at once when the official
// saves.
#pragma once

class CDatabase;
class CWebBuffer;
class CWebParams;

// POST "/enterresults.html": "eventid", "roundid", "fields" (N attempt
// columns, 0..255), "header", "ids", "field<c>" and "wind<c>" for each
// column, "final", "finalwind" and "dq", each list bracketed with one item
// per competitor (or column) and a closing empty item.  Each mark carries
// its unit letter.  A mark that does not read (or, in a field event, a
// trial or result that is no distance or status) refuses the whole post,
// named by its row and trial.  Otherwise stores what differs from the
// round, then answers "OK" or the problems found run together ("Event /
// Round ID not found.", "Invalid Fields Count.", "field<c> count mismatch",
// "wind<c> count mismatch", "Final vs. Ids count mismatch.", "FinalWind vs.
// Ids count mismatch.", "DQ vs. Ids count mismatch.", and last the
// competitors the round does not hold, whose marks are not stored).
// Finals stored here are marked as typed.
const char* OnPostEnterresults(CWebBuffer* pPage, CWebParams* pArgs, CDatabase* pMeet);
