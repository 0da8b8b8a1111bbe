// The XML results "/xmlResults.xml" for display programs: the meet header,
// one event element per round with its display hints, one result element
// per athlete row with its series of attempts.
#pragma once

class CDatabase;
class CWebBuffer;
class CWebParams;

// Arguments eventid (0: every round) and roundid (0-based); returns "GZip",
// or null with "Error: Round Not Found." for a round the event lacks.
const char* OnGetXmlResults(CWebBuffer* pPage, CWebParams* pArgs, CDatabase* pDb);
