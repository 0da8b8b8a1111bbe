// The running order as page scripts read it ("/EventList.json") and the
// endpoint through which results pages set a round's status bits
// ("/UpdateRoundStat.html").
#pragma once

class CDatabase;
class CWebBuffer;
class CWebParams;

// The meet's head (name, location, dates, scoring) and one item per event
// round of the running order with its done flag.  Not strict JSON: the key
// aEvents stands without quotes, as the page scripts evaluate the text.
const char* OnGetEventList(CWebBuffer* pPage, CWebParams* pArgs, CDatabase* pMeet);
// Requests the status bits `status` for round `roundid` of event `eventid`;
// answers "the return is ignored.\n" whatever happened.
const char* OnGetUpdateRoundStat(CWebBuffer* pPage, CWebParams* pArgs, CDatabase* pMeet);
