// The timing link's two pages: /ATS.html ("Automatic Timing Systems"), where
// the file format, the timing folders and the folder sharing are set and
// every result file can be read again, and /SubmitLynxResult.html, by which
// the timing system pushes one heat's results into the meet.
#pragma once

class CDatabase;
class CWebBuffer;
class CWebParams;

// GET /ATS.html: the settings form; with reloadLif=true (any case) every
// result file is read again and the browser goes to "Events.html".
const char* OnGetATS(CWebBuffer* pPage, CWebParams* pArgs, CDatabase* pMeet);
// POST /ATS.html (format, field, running, autoDir): stores what changed and
// goes to "Events.html".
const char* OnPostATS(CWebBuffer* pPage, CWebParams* pArgs, CDatabase* pMeet);
// GET /SubmitLynxResult.html (eventid, roundid, heat, wind, and per
// competitor k lane<k>, name<k>, team<k>, mark<k>, place<k>, user1<k>):
// stores the heat's times.  The timing system gets no answer.
const char* OnGetSubmitLynxResult(CWebBuffer* pPage, CWebParams* pArgs, CDatabase* pMeet);
