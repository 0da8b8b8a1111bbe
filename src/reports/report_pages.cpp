// The printing pages.  A job is drawn in a shared hold of the meet lock and
// sent to the print service after the hold has ended, so a slow or silent
// service holds up no other page; the sending itself is bounded as a whole.
#include "reports/report_pages.h"

#include <string>
#include <vector>

#include "core/database.h"
#include "core/lock.h"
#include "core/round.h"
#include "core/textutil.h"
#include "platform/clock.h"
#include "platform/printing.h"
#include "reports/checkin_sheets.h"
#include "reports/heat_sheets.h"
#include "reports/meet_program.h"
#include "reports/meet_results.h"
#include "reports/print_doc.h"
#include "reports/round_sheets.h"
#include "reports/team_rosters.h"
#include "rules/keptscoring.h"
#include "web/appservices.h"
#include "web/escape.h"
#include "web/htmlhelper.h"
#include "web/pagecache.h"
#include "web/responses.h"
#include "web/webbuffer.h"
#include "web/webparams.h"

namespace {

// The upper bound CopiesArg clamps to, so a request for 250 copies sends 100.
constexpr int kMaxCopies = 100;

// The number in front is what the reporttype argument is matched against. The flag says whether
// teams or rounds are chosen, and only the matching one of the two job functions is set. The last
// field is the status given to the printed rounds once the job is sent; 0 marks nothing.
const SReportKind kReportKinds[] = {
    {1, "Meet Program", false, PrintMeetProgramJob, nullptr, 0},
    {2, "Check in Sheets", false, PrintCheckInSheetsJob, nullptr, 0},
    {3, "Heat Sheets", false, PrintHeatSheetsJob, nullptr, SRoundStatus::kHeatSheetChanged},
    {4, "Results", false, PrintMeetResultsJob, nullptr, SRoundStatus::kResultsPrinted},
    {5, "Team Rosters", true, nullptr, PrintTeamRostersJob, 0},
};

// A null argument list and a missing argument both give an empty string, so the result can go
// straight into a std::string, which must not be built from null.
const char* Arg(const CWebParams* pArgs, const char* szName) {
    const char* sz = pArgs != nullptr ? pArgs->Get(szName) : nullptr;
    return sz != nullptr ? sz : "";
}

// The printer chosen on the printer list: the print service's own name,
// byte for byte, whatever its encoding.
const char* PrinterArg(const CWebParams* pArgs) {
    // Unlike Arg, this needs a non-null argument list. OnGetSetPrinterDef reads the name with the
    // same call, so a chosen and a stored printer name can be compared byte for byte.
    const char* sz = pArgs->GetAsSent("printer");
    return sz != nullptr ? sz : "";
}

// Letters and digits kept, a blank "+", every other byte %xx.
std::string UrlEncoded(const char* szText) {
    // The worst case is three characters for each byte, plus the terminator. "a b&" reserves 13
    // bytes and uses six, "a+b%26".
    std::string sOut(3 * strlen(szText) + 1, '\0');
    UrlEncode(szText, sOut.data(), sOut.size());
    // Cuts the string at the terminator; the unused zero bytes would otherwise stay inside it and
    // end up in the middle of joined strings.
    sOut.resize(strlen(sOut.c_str()));
    return sOut;
}

// The page to go on to: the `return` argument when it is a path of this
// server.
std::string ReturnTarget(CWebParams* pArgs) {
    // The callers work this out after the print, so a missing argument changes only the page that
    // follows and not the job.
    const char* szReturn = pArgs->Get("return");
    return szReturn != nullptr ? SafeReturnTarget(szReturn) : "error.html?error=No+return+location+defined.";
}

// Draws a job from the meet in a shared hold of the meet lock, then sends
// it with no lock held.  draw(lock) returns the job.
template <class TDraw>
SPrintOutcome PrintFromMeet(CDatabase* pMeet, const char* szPrinter, int nCopies, TDraw draw) {
    // With no copies nothing is drawn and the default outcome, kNothingToPrint without a note, is
    // returned. The draw function never runs, so whatever it would have filled for the caller
    // stays as it was.
    if (nCopies < 1) return {};
    SPrintJob job;
    std::string sMeetDefault;
    // The drawing may be run a second time, with the second function dropping the first job in
    // between. A draw function must therefore start afresh on each run and not add to what an
    // earlier run left.
    RunSharedOrRetry(
        [&] {
            // The lock lives only inside this function body, which is what ends the hold before
            // SendPrintJob. A caller that already held the meet lock would defeat this.
            CLock lock(nullptr, -1, ELockMode::kShared);
            lock.DeclareReadOnly();  // also when run again alone to score a round
            // Copied while the lock is held, because OnGetSetPrinterDef may change the note while
            // the job is being sent.
            sMeetDefault = pMeet->m_notePrinter.GetText(&lock);
            job = draw(&lock);
        },
        [&] { job = SPrintJob(); });
    return SendPrintJob(job, szPrinter, sMeetDefault, nCopies);
}

// The answer of a printing page: on to sReturn when the job went to the
// printer chosen or there was nothing to print; else a page that says what
// became of it, with the way on.  The printer choice's script shows the
// part with the id "printReport" (see WritePrinterList).
const char* AnswerPrint(CWebBuffer* pPage, CWebParams* pArgs, const SPrintOutcome& outcome,
                        const std::string& sReturn) {
    // The note decides, not the result: a job that was sent, but to another printer than the
    // chosen one, still gets the page. sReturn may be a temporary of the caller, so a pointer into
    // it could not be returned directly.
    if (outcome.sNote.empty()) return KeepAnswer(pArgs, sReturn);
    WritePageHead(pPage);
    // The opening div must stay exactly as PostReturn in WritePrinterList searches for it, quotes
    // included. If the two differ, the script finds no report and goes to the events page without
    // showing the note.
    pPage->Printf("</head>\n<body>\n<div id=\"printReport\">\n<p>%s</p>\n",
                  HtmlTextEscape(ToMeetText(outcome.sNote)).c_str());
    pPage->Printf("<p><a href=\"%s\">Continue</a></p>\n</div>\n</body>\n</html>\n",
                  UrlAttributeEscape(sReturn).c_str());
    return nullptr;
}

// Writes a form whose Print button passes this request's own arguments on to the page named by
// url, with the printer and the number of copies added. The printer names come in ready, so
// nothing here waits for the print service while pLock is held.
void WritePrinterList(CWebBuffer* pPage, CWebParams* pArgs, CDatabase* pMeet, bool bPost,
                      const std::vector<std::string>& aPrinters, EPrintAnswer eListed, CLock* pLock) {
    const std::string sUrl = Arg(pArgs, "url");
    const std::string sTitle = HtmlTextEscape(Arg(pArgs, "title"));
    const std::string sDefault = pMeet->m_notePrinter.GetText(pLock);

    pPage->Printf("<html>\n<head>\n<title>%s</title>\n", sTitle.c_str());
    pPage->Printf("<link href=\"/main.css\" rel=\"stylesheet\" type=\"text/css\" />\n");
    pPage->Printf("<script type=\"text/javascript\" src=\"ajax.js\"></script>\n");
    pPage->Printf("<script type=\"text/javascript\">\n");
    pPage->Printf("function submitFunction()\n{\n\tvar body = \"\";\n");
    // Every argument but the target goes on, encoded once here.
    for (int i = 0; i < pArgs->GetCount(); i++) {
        const char* szName = pArgs->GetName(i);
        // The target is left out whatever its case, since it becomes the address itself. All other
        // named arguments go through, which is how ticked boxes reach the printing page:
        // event3round0 with the value on becomes "event3round0=on&".
        if (szName == nullptr || strcasecmp(szName, "url") == 0) continue;
        // Two encodings for two readers: URL encoding for the request, then script escaping for
        // the string literal it is written in. The closing "&" lets the printer argument be joined
        // on directly.
        const std::string sPiece = UrlEncoded(szName) + "=" + UrlEncoded(pArgs->GetValue(i)) + "&";
        pPage->Printf("\tbody += \"%s\";\n", ScriptEscape(sPiece).c_str());
    }
    // The printer value is added without encoding because the options below already hold it URL
    // encoded; encoding it here would do so twice.
    pPage->Printf("\tbody += \"printer=\" + document.mainForm.printer.value + \"&copies=\" + "
                  "document.mainForm.copies.value;\n");
    // A post goes through ajaxFunction, so its answer arrives as text and PostReturn must decide
    // what to show. A get moves the browser itself, which then shows the answer.
    if (bPost)
        pPage->Printf("\tajaxFunction(\"POST\", \"%s\", body, PostReturn);\n", ScriptEscape(sUrl).c_str());
    else
        pPage->Printf("\tdocument.location.href = \"%s?\" + body;\n", ScriptEscape(sUrl).c_str());
    pPage->Printf("}\n");
    // A print that did not go where it was sent is shown here.
    pPage->Printf("function PostReturn(text)\n{\n\tvar nAt = text.indexOf(\"<div id=\\\"printReport\\\">\");\n"
                  "\tif (nAt < 0)\n\t\tdocument.location.href = \"/events.html\";\n"
                  "\telse\n\t\tdocument.body.innerHTML = text.substring(nAt);\n}\n");
    // Uses the encoded option value as well, and passes no function for the answer, so the page
    // stays as it is.
    pPage->Printf("function savePrinter()\n{\n\tajaxFunction(\"GET\", \"setPrinterDef.html?printer=\" + "
                  "document.mainForm.printer.value, null, null);\n}\n");
    pPage->Printf("</script>\n</head>\n<body>\n");
    pPage->Printf("<h1><font>%s</font></h1>\n", sTitle.c_str());
    // The form is written even when the listing failed. PrintServiceProblem gives its text without
    // a full stop, so the sentence is closed here.
    if (eListed != EPrintAnswer::kYes)
        pPage->Printf("<p class=\"printProblem\">No printer can be chosen: %s.</p>\n",
                      PrintServiceProblem(eListed).c_str());
    pPage->Printf("<form name=\"mainForm\" onsubmit=\"return false;\">\n");
    pPage->Printf("<select name=\"printer\">\n");
    for (const std::string& sName : aPrinters) {
        // Each name appears in three forms: the raw bytes are compared with the meet's default,
        // the URL encoded form is what gets sent, and the converted text is what is read. When the
        // default is not in the list no option is marked, and a browser then shows the first one.
        pPage->Printf("<option value=\"%s\"%s>%s</option>\n", HtmlEscape(UrlEncoded(sName.c_str())).c_str(),
                      sName == sDefault ? " selected" : "", HtmlTextEscape(ToMeetText(sName)).c_str());
    }
    pPage->Printf("</select>\n<br />\n");
    pPage->Printf("Number of copies <input type=\"text\" name=\"copies\" value=\"1\" size=\"3\" />\n<br />\n");
    pPage->Printf("<input type=\"button\" value=\"Print\" onclick=\"submitFunction()\" />\n");
    pPage->Printf("<input type=\"button\" value=\"Set Printer as Default\" onclick=\"savePrinter()\" />\n");
    pPage->Printf("</form>\n</body>\n</html>\n");
}

const char* PrinterList(CWebBuffer* pPage, CWebParams* pArgs, CDatabase* pMeet, bool bPost) {
    if (pArgs->Get("url") == nullptr) return "/error.html?error=URL+is+required.";
    // The print service is asked before the meet lock is taken: a slow or
    // silent service holds up no other page.
    EPrintAnswer eListed = EPrintAnswer::kYes;
    // The limit is passed as a point in time, not a duration: the steady clock now plus 15000 ms.
    const std::vector<std::string> aPrinters = ListPrinters(SteadyNowMs() + kPrintLimitMs, &eListed);
    CLock lock(nullptr, -1, ELockMode::kShared);
    WritePrinterList(pPage, pArgs, pMeet, bPost, aPrinters, eListed, &lock);
    return nullptr;
}

// An unticked or disabled box is not submitted by the browser at all, so a missing argument means
// not chosen. The value compared is the one WriteChoiceRow gives its boxes.
bool IsTicked(const CWebParams* pArgs, const char* szName) {
    const char* sz = pArgs->Get(szName);
    return sz != nullptr && strcasecmp(sz, "on") == 0;
}

void WriteMultiReportScript(CWebBuffer* pPage) {
    pPage->Printf("<script type=\"text/javascript\">\n");
    pPage->Printf("function checkAll(form, id, value)\n{\n");
    pPage->Printf("\tfor (var i = 0; i < form.elements.length; i++)\n\t{\n");
    pPage->Printf("\t\tvar e = form.elements[i];\n");
    // Boxes are picked by the start of their name: "team" takes in team7 and team12. Disabled
    // boxes are passed over, so rounds barred by their status cannot be ticked this way.
    pPage->Printf("\t\tif (!e.name || e.disabled || e.name.indexOf(id) != 0)\n\t\t\tcontinue;\n");
    pPage->Printf("\t\tif (value == 'true')\n\t\t\te.checked = true;\n");
    pPage->Printf("\t\telse if (value == 'false')\n\t\t\te.checked = false;\n");
    pPage->Printf("\t\telse if (value == 'switch')\n\t\t\te.checked = !e.checked;\n");
    pPage->Printf("\t}\n}\n</script>\n");
}

// The name serves as the id too, so the label toggles its box. It is written unescaped and must be
// a plain generated name such as team7; only the label is escaped.
void WriteChoiceRow(CWebBuffer* pPage, const char* szName, bool bEnabled, const char* szLabel) {
    pPage->Printf("\t\t<tr><td><input type=\"checkbox\" name=\"%s\" id=\"%s\" value=\"on\"%s /></td>"
                  "<td><label for=\"%s\"%s>%s</label></td></tr>\n",
                  szName, szName, bEnabled ? "" : " Disabled", szName, bEnabled ? "" : " style='color:#888888'",
                  HtmlTextEscape(szLabel).c_str());
}

void WriteTeamChoices(CWebBuffer* pPage, CDatabase* pMeet, CLock* pLock) {
    CDataArray<CTeam*> aTeams = pMeet->GetSortedTeams(CompareTeamByName, pMeet, pLock);
    for (int i = 0; i < aTeams.GetSize(); i++) {
        const CTeam* pTeam = *aTeams.GetAt(i);
        char szName[32];
        // OnPostMultiReport rebuilds this name to find the ticked teams, so the two formats must
        // change together.
        snprintf(szName, sizeof(szName), "team%d", pTeam->m_nId);
        WriteChoiceRow(pPage, szName, true, pTeam->m_szName);
    }
}

void WriteRoundChoices(CWebBuffer* pPage, CWebParams* pArgs, CDatabase* pMeet, CLock* pLock) {
    // The status argument is a bit mask: a round can be ticked when it has at least one of the
    // bits. With mask 6, a round of status 4 is enabled and one of status 1 is listed greyed. Mask
    // 0 enables every round listed.
    const int nStatusMask = GetIntArg(pArgs, "status", 0);
    const int nRoundChoice = GetIntArg(pArgs, "round", -1);
    CDataArray<SEventRound> aRounds = pMeet->GetEventRoundList(GetIntArg(pArgs, "eventtype", 0), pLock);
    for (int i = 0; i < aRounds.GetSize(); i++) {
        const SEventRound& item = *aRounds.GetAt(i);
        CEvent* pEvent = pMeet->GetEvent(item.m_nEventId, pLock);
        CRound* pRound = pEvent != nullptr ? pEvent->GetRound(item.m_nRound, pLock) : nullptr;
        if (pRound == nullptr) continue;
        // Rounds count from 0 and -2 asks for the last one: an event of three rounds lists only
        // round 2. A choice of 0 or more lists that round alone, and the default of -1 lists them
        // all.
        if (nRoundChoice == -2 && item.m_nRound != pEvent->m_nRounds - 1) continue;
        if (nRoundChoice >= 0 && item.m_nRound != nRoundChoice) continue;
        const bool bEnabled = nStatusMask == 0 || (pRound->m_nStatus & nStatusMask) != 0;
        char szName[64];
        // The word between the numbers keeps the names apart: event 1 round 20 and event 12 round
        // 0 give event1round20 and event12round0. OnPostMultiReport builds the same name.
        snprintf(szName, sizeof(szName), "event%dround%d", item.m_nEventId, item.m_nRound);
        char szLabel[CDatabase::kEventNameSize];
        pMeet->GetEventName(item.m_nEventId, item.m_nRound, szLabel, pLock);
        WriteChoiceRow(pPage, szName, bEnabled, szLabel);
    }
}

}  // namespace

// The result points into the constant table, so it stays valid and is not to be freed. An unknown
// type gives null, which callers must check.
const SReportKind* FindReportKind(int nType) {
    for (const SReportKind& kind : kReportKinds)
        if (kind.nType == nType) return &kind;
    return nullptr;
}

// A missing argument means one copy. Negative numbers become 0, which PrintFromMeet takes as
// nothing to print.
int CopiesArg(const CWebParams* pArgs) {
    const int nCopies = GetIntArg(pArgs, "copies", 1);
    return nCopies < 0 ? 0 : (nCopies > kMaxCopies ? kMaxCopies : nCopies);
}

const char* OnGetPrinterList(CWebBuffer* pPage, CWebParams* pArgs, CDatabase* pMeet) {
    return PrinterList(pPage, pArgs, pMeet, false);
}

const char* OnPostPrinterList(CWebBuffer* pPage, CWebParams* pArgs, CDatabase* pMeet) {
    return PrinterList(pPage, pArgs, pMeet, true);
}

const char* OnGetSetPrinterDef(CWebBuffer* pPage, CWebParams* pArgs, CDatabase* pMeet) {
    // Without the argument the stored default is left alone and the meet is not marked as
    // modified.
    if (const char* szPrinter = pArgs->GetAsSent("printer")) {
        // The save thread writes this note: change it under the meet lock.
        CLock lock(nullptr, -1);
        lock.DeclareChangesNoted();  // no round's scoring reads it
        pMeet->m_notePrinter = szPrinter;
        GetApp().SetModified();
    }
    pPage->Printf("this return is ignored.\n");
    return nullptr;
}

const char* OnGetHeatsheet(CWebBuffer* pPage, CWebParams* pArgs, CDatabase* pMeet) {
    if (pArgs->Get("eventid") == nullptr) return "/error.html?error=Event+Id+not+found.";
    if (pArgs->Get("roundid") == nullptr) return "/error.html?error=Round+Id+not+found.";
    const int nEventId = GetIntArg(pArgs, "eventid", 0);
    const int nRound = GetIntArg(pArgs, "roundid", 0);
    const SPrintOutcome outcome = PrintFromMeet(pMeet, PrinterArg(pArgs), CopiesArg(pArgs), [&](CLock* pLock) {
        return PrintRoundSheetJob(pMeet, nEventId, nRound, pLock);
    });
    // The round counts as printed, even when no copy was asked for, unless
    // its print failed.
    if (outcome.eResult != EPrintResult::kNotSent) {
        CLock lock(nullptr, -1);
        // The changes are declared noted only when SetRoundStatusNoted says so.
        if (SetRoundStatusNoted(pMeet, nEventId, nRound, SRoundStatus::kHeatSheetChanged, &lock))
            lock.DeclareChangesNoted();
        GetApp().SetModified();
    }
    return AnswerPrint(pPage, pArgs, outcome, ReturnTarget(pArgs));
}

const char* OnGetMeetProgram(CWebBuffer* pPage, CWebParams* pArgs, CDatabase* pMeet) {
    const SPrintOutcome outcome = PrintFromMeet(pMeet, PrinterArg(pArgs), CopiesArg(pArgs), [&](CLock* pLock) {
        return PrintFullMeetProgramJob(pMeet, pLock);
    });
    return AnswerPrint(pPage, pArgs, outcome, ReturnTarget(pArgs));
}

namespace {

const char* WriteMultiReportPage(CWebBuffer* pPage, CWebParams* pArgs, CDatabase* pMeet, CLock* pLock) {
    CLock lock(pLock);
    const int nType = GetIntArg(pArgs, "reporttype", 0);
    const SReportKind* pKind = FindReportKind(nType);
    // An unknown report type is treated as one that lists events, with an empty title, and is not
    // refused here.
    const bool bTeams = pKind != nullptr && pKind->bTeams;

    WritePageHead(pPage);
    WriteMultiReportScript(pPage);
    pPage->Printf("</head>\n<body>\n");
    pPage->Printf("\t<h3>%s</h3>\n", HtmlTextEscape(pMeet->m_szName).c_str());
    pPage->Printf("\t<h4>Select which %s to include in the %s.</h4>\n", bTeams ? "teams" : "events",
                  pKind != nullptr ? pKind->szTitle : "");
    pPage->Printf("<form name=\"multiEvent\" action=\"%s\" method=\"post\">\n",
                  UrlAttributeEscape(Arg(pArgs, "action")).c_str());
    pPage->Printf("\t<table>\n");
    if (bTeams)
        WriteTeamChoices(pPage, pMeet, &lock);
    else
        WriteRoundChoices(pPage, pArgs, pMeet, &lock);
    pPage->Printf("\t</table>\n");
    // Carried along for a printer list page reached through the action: PrinterList takes its
    // target from url and forwards the ticked boxes and the two numbers below to it.
    pPage->Printf("\t<input type=\"hidden\" name=\"url\" value=\"%s\" />\n", HtmlEscape(Arg(pArgs, "url")).c_str());
    pPage->Printf("\t<input type=\"hidden\" name=\"reportType\" value=\"%d\" />\n", nType);
    pPage->Printf("\t<input type=\"hidden\" name=\"eventType\" value=\"%d\" />\n", GetIntArg(pArgs, "eventtype", 0));
    // Must be the start of the names written by WriteTeamChoices and WriteRoundChoices, since
    // checkAll selects by it.
    const char* szList = bTeams ? "team" : "event";
    pPage->Printf("\t<input type=\"button\" value=\"Check All\" onclick=\"checkAll(document.multiEvent, '%s', "
                  "'true')\" />\n",
                  szList);
    pPage->Printf("\t<input type=\"button\" value=\"Uncheck All\" onclick=\"checkAll(document.multiEvent, '%s', "
                  "'false')\" />\n",
                  szList);
    pPage->Printf("\t<!-- <input type=\"button\" value=\"Switch All\" onclick=\"checkAll(document.multiEvent, '%s', "
                  "'switch')\" /> -->\n",
                  szList);
    pPage->Printf("\t<input type=\"submit\" value=\"Print ...\" />\n");
    pPage->Printf("\t<input type=\"button\" value=\"Cancel\" onclick=\"document.location.href='/Events.html'\" />\n");
    pPage->Printf("</form>\n</body>\n</html>\n");
    return nullptr;
}

}  // namespace

const char* OnGetMultiReport(CWebBuffer* pPage, CWebParams* pArgs, CDatabase* pMeet) {
    CLock lock(nullptr, -1, ELockMode::kShared);
    // The key is made from the path, the arguments and the meet, so the page must depend on
    // nothing else, and writing it must not change the meet.
    return GetPageCache().Answer(
        lock, PageCacheKey("/MultiReport.html", pArgs, pMeet), pPage,
        [&] { return WriteMultiReportPage(pPage, pArgs, pMeet, &lock); }, EPageWriting::kOnlyReads);
}

const char* OnPostMultiReport(CWebBuffer* pPage, CWebParams* pArgs, CDatabase* pMeet) {
    const SReportKind* pKind = FindReportKind(GetIntArg(pArgs, "reporttype", 0));
    if (pKind == nullptr) return "Events.html";
    // Declared outside the drawing because the same rounds are marked as printed after the job is
    // sent.
    std::vector<SEventRound> aRounds;
    const SPrintOutcome outcome = PrintFromMeet(pMeet, PrinterArg(pArgs), CopiesArg(pArgs), [&](CLock* pLock) {
        // The drawing can run twice; without this the second run would add the same rounds again.
        aRounds.clear();
        std::vector<int> aTeamIds;
        if (pKind->bTeams) {
            // Goes through the meet's teams and not the arguments, so ids unknown to the meet are
            // ignored and the rosters come in name order.
            CDataArray<CTeam*> aTeams = pMeet->GetSortedTeams(CompareTeamByName, pMeet, pLock);
            for (int i = 0; i < aTeams.GetSize(); i++) {
                char szName[32];
                snprintf(szName, sizeof(szName), "team%d", (*aTeams.GetAt(i))->m_nId);
                // For a team the presence of the argument is enough, while a round must have the
                // value on.
                if (pArgs->Get(szName) != nullptr) aTeamIds.push_back((*aTeams.GetAt(i))->m_nId);
            }
            return pKind->pTeamsJob != nullptr ? pKind->pTeamsJob(pMeet, aTeamIds, pLock) : SPrintJob();
        }
        CDataArray<SEventRound> aList = pMeet->GetEventRoundList(GetIntArg(pArgs, "eventtype", 0), pLock);
        for (int i = 0; i < aList.GetSize(); i++) {
            char szName[64];
            snprintf(szName, sizeof(szName), "event%dround%d", aList.GetAt(i)->m_nEventId, aList.GetAt(i)->m_nRound);
            if (IsTicked(pArgs, szName)) aRounds.push_back(*aList.GetAt(i));
        }
        return pKind->pRoundsJob != nullptr ? pKind->pRoundsJob(pMeet, aRounds, pLock) : SPrintJob();
    });
    // Stricter than OnGetHeatsheet: only a complete sending marks the rounds. If two of five
    // copies went out the result is kNotSent and no status changes. Team reports leave aRounds
    // empty and so mark nothing.
    if (pKind->nPrintedStatus != 0 && outcome.eResult == EPrintResult::kSent && !aRounds.empty()) {
        CLock lock(nullptr, -1);
        bool bNoted = true;
        // The call stands before the && so that it runs for every round; with bNoted first, one
        // false answer would leave the remaining rounds unmarked.
        for (const SEventRound& item : aRounds)
            bNoted = SetRoundStatusNoted(pMeet, item.m_nEventId, item.m_nRound, pKind->nPrintedStatus, &lock) &&
                     bNoted;
        // One round whose change was not noted is enough to withhold the declaration for the whole
        // lock.
        if (bNoted) lock.DeclareChangesNoted();
        GetApp().SetModified();
    }
    return AnswerPrint(pPage, pArgs, outcome, "Events.html");
}

const char* OnPostPrintCheckInSheets(CWebBuffer* /*pPage*/, CWebParams* /*pArgs*/, CDatabase* /*pMeet*/) {
    return nullptr;
}
