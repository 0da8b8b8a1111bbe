// The division manager: renames, adds, combines and deletes divisions and,
// for age divisions, edits their age ranges and the day ages are counted
// on, and recounts ages and divisions.
#pragma once

class CDatabase;
class CWebBuffer;
class CWebParams;

// GET "/DivisionMan.html": the manager page; its script keeps the list and
// posts it whole.  Holds the meet lock.
const char* OnGetDivisionMan(CWebBuffer* pPage, CWebParams* pArgs, CDatabase* pMeet);

// POST "/DivisionMan.html": applies the posted list under the meet lock in
// three passes (names, ages and new divisions; moves into a line's
// division; deletions), then the age date and the recounts.  Answers "OK",
// or the first error ("Invalid Count.", "Invalid Id on line %d.", "Invalid
// Name on line %d.", "Invalid Move Id on line %d.", "Error deleting Id #%d
// on line %d."), the lines before it keeping their changes.  A new line
// whose name is empty or begins with "-" is refused by name; a new line
// that is also deleted is not made at all.  Marks the meet modified and has
// the timing files rewritten when anything changed.
const char* OnPostDivisionMan(CWebBuffer* pPage, CWebParams* pArgs, CDatabase* pMeet);
