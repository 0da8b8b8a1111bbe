// The pages that print: the printer choice every print button goes through,
// the meet's default printer, the single-round heat sheet, and the chooser
// of the rounds (or teams) a multi-round report prints.
#pragma once

#include <vector>

#include "core/comparators.h"

class CDatabase;
class CLock;
class CWebBuffer;
class CWebParams;
struct SPrintJob;

// GET and POST /PrinterList.html?url=&title=&...: the printers with the
// meet's default preselected and a copies box; "Print" passes every other
// argument on to `url` with printer and copies added (GET navigates, POST
// posts and goes back to the events page).
const char* OnGetPrinterList(CWebBuffer* pPage, CWebParams* pArgs, CDatabase* pMeet);
const char* OnPostPrinterList(CWebBuffer* pPage, CWebParams* pArgs, CDatabase* pMeet);
// GET /setPrinterDef.html?printer=: stores the meet's default printer.
const char* OnGetSetPrinterDef(CWebBuffer* pPage, CWebParams* pArgs, CDatabase* pMeet);
// The printing pages draw their job from the meet in a shared hold of the
// meet lock and send it to the print service with no lock held.  They go
// on to their return target when the job went to the printer chosen (or
// nothing was asked for); else they say where it went, or why it was not
// printed.
//
// GET /heatsheet.html?printer=&eventid=&roundid=&copies=&return=: prints the
// round's sheet copies times and counts the round as printed (unless the
// print failed).
const char* OnGetHeatsheet(CWebBuffer* pPage, CWebParams* pArgs, CDatabase* pMeet);
// GET /MeetProgram.html?printer=&copies=&return=: prints the full meet
// program copies times.
const char* OnGetMeetProgram(CWebBuffer* pPage, CWebParams* pArgs, CDatabase* pMeet);
// GET /MultiReport.html?status=&eventtype=&reporttype=&round=&action=&url=:
// the rounds (or, for team rosters, the teams) to tick for a report.
const char* OnGetMultiReport(CWebBuffer* pPage, CWebParams* pArgs, CDatabase* pMeet);
// POST /MultiReport.html: prints the report of the ticked rounds or teams
// copies times, then back to the events page.
const char* OnPostMultiReport(CWebBuffer* pPage, CWebParams* pArgs, CDatabase* pMeet);
// POST /PrintCheckInSheets.html: an empty page.
const char* OnPostPrintCheckInSheets(CWebBuffer* pPage, CWebParams* pArgs, CDatabase* pMeet);

// Print jobs of the multi-round reports, drawn under the caller's lock.
using RoundsReportJob = SPrintJob (*)(CDatabase* pMeet, const std::vector<SEventRound>& aRounds, CLock* pLock);
using TeamsReportJob = SPrintJob (*)(CDatabase* pMeet, const std::vector<int>& aTeamIds, CLock* pLock);

// One report of the chooser: its number (`reporttype`), its title, its job
// over rounds or over teams (null: prints nothing), and what it records in
// each round once printed.
struct SReportKind {
    int nType;
    const char* szTitle;
    bool bTeams;
    RoundsReportJob pRoundsJob;
    TeamsReportJob pTeamsJob;
    int nPrintedStatus;  // a status request (SRoundStatus); 0: none
};

// The report of that number, or null.
const SReportKind* FindReportKind(int nType);

// Copies asked of a print page, held to 0 .. 100.
int CopiesArg(const CWebParams* pArgs);
