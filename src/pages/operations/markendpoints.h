// The two mark endpoints of page scripts: the best mark of each competitor
// from the attempts typed on the classic entry page, and mark texts
// converted into the unit a page shows.  Both answer plain text, one value
// a line, and take no meet lock: the only meet value they read is the
// time-entry setting.
#pragma once

class CDatabase;
class CWebBuffer;
class CWebParams;

// POST /FinalMarkCalc.html: "fields" (N columns), "athletes" (A), the
// optional "header" (the bar height of each column of a vertical event) and
// "field0" .. "field<A-1>" (each competitor's N attempt texts).  One line a
// competitor: the best mark with its unit letter, or "(Error)".  Only
// distances and statuses count among a jump's or throw's trials; passes
// alone give NM, and at the bars NH.
const char* OnPostFinalMarkCalc(CWebBuffer* pPage, CWebParams* pArgs, CDatabase* pMeet);
// POST /MarkConvert.html: the batch form "count", "mark" and "type" (lists)
// answers one line per mark, each ending in a line feed; the single form
// "mark" and "type" answers the one value without a line end.  A text the
// results submit would refuse, or one with no text in the kind, answers
// "(Invalid)".
const char* OnPostMarkConvert(CWebBuffer* pPage, CWebParams* pArgs, CDatabase* pMeet);
