// The small lookups that the registration pages' scripts call while an
// official types: name capitalisation, date checks, the age on the meet's
// age date and the division for an age.  Each answers plain text, possibly
// empty, and changes nothing.
#pragma once

#include <cstddef>

class CDatabase;
class CWebBuffer;
class CWebParams;

// The longest text ProperCaseName works on; longer texts are cut to it.
constexpr size_t kProperCaseMax = 511;

// Capitalises each blank-separated word of szText in place: a word of any
// length but two that is all lower case and begins with a letter gets a
// capital first letter; one that is all capitals is lowered after its first
// letter; in both cases a word of five or more letters that begins "Mc"
// gets its third letter capitalised too.  Other words stay as they are.
// Returns szText.
char* ProperCaseName(char* szText);

// GET "/AutoCap.html?text=": the text capitalised; empty without a text.
const char* OnGetAutoCap(CWebBuffer* pPage, CWebParams* pArgs, CDatabase* pMeet);
// GET "/CheckDate.html?date=" and "/ValidateBirthday.html?birthday=": the
// date as mm/dd/yyyy when it reads as a valid month/day/year; else empty.
const char* OnGetCheckDate(CWebBuffer* pPage, CWebParams* pArgs, CDatabase* pMeet);
const char* OnGetValidateBirthday(CWebBuffer* pPage, CWebParams* pArgs, CDatabase* pMeet);
// GET "/CalcAge.html?date=" and "/CalculateAge.html?birthday=": the whole
// years from that birthday to the meet's age date; empty for no valid date.
const char* OnGetCalcAge(CWebBuffer* pPage, CWebParams* pArgs, CDatabase* pMeet);
const char* OnGetCalculateAge(CWebBuffer* pPage, CWebParams* pArgs, CDatabase* pMeet);
// GET "/CalcDivision.html?age=": the id of the first division by name whose
// ages hold the age, 0 when none; empty without an age.
const char* OnGetCalcDivision(CWebBuffer* pPage, CWebParams* pArgs, CDatabase* pMeet);
