// The scoreboard pages: the two by which the announcer's and results
// pages' scripts choose what both boards (the TCP sender and the browser
// board) show, the push of the heat the timing system runs for the browser
// board to follow, and the setup form of the TCP board and of the status
// rows the browser board keeps.  Each holds the meet lock, which guards the
// browser board's state.
#pragma once

class CDatabase;
class CWebBuffer;
class CWebParams;

// GET /ScoreBoardSend.html (command=EventResults in any case, eventid,
// roundid the round index; a combined event's round count + 1 stands for
// its standings): both boards show that round from its first row.
// Another command changes nothing; a missing event or round redirects to
// the error page.
const char* OnGetScoreBoardSend(CWebBuffer* pPage, CWebParams* pArgs, CDatabase* pMeet);
// GET /ScoreBoardSendTeamScores.html (gender, division; 0 when missing):
// both boards show the team scores; with `eventid` of a cross-country race,
// that race's own team scores.
const char* OnGetScoreBoardSendTeamScores(CWebBuffer* pPage, CWebParams* pArgs, CDatabase* pMeet);
// GET /FourceLynxScoreboard.html (eventid, roundid and heat counted from
// 1): the browser board follows that heat (eventid 0 or missing: the heat
// it follows stays).  The timing system gets no answer.
const char* OnGetFourceLynxScoreboard(CWebBuffer* pPage, CWebParams* pArgs, CDatabase* pMeet);
// GET /ScoreBoardSetup.html: the setup form.
const char* OnGetScoreBoardSetup(CWebBuffer* pPage, CWebParams* pArgs, CDatabase* pMeet);
// POST /ScoreBoardSetup.html (enable, ip, port, autoResend, lines, page,
// Display_DQ .. Display_NM): saves the settings, makes the sender anew
// and goes to "/SetupMeet.html".  The Display flags last for the run.
const char* OnPostScoreBoardSetup(CWebBuffer* pPage, CWebParams* pArgs, CDatabase* pMeet);
