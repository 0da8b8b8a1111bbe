// The scoreboard pages: the two by which the announcer's and results
// pages' scripts choose what both boards (the TCP sender and the browser
// board) show.  Each holds the meet lock and answers an empty page.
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
// both boards show the team scores.
const char* OnGetScoreBoardSendTeamScores(CWebBuffer* pPage, CWebParams* pArgs, CDatabase* pMeet);
