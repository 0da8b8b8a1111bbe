// Combined seeding, unseeding, the scratch pad and seed notes.
#include "pages/operations/seed_tools.h"

#include <strings.h>

#include <string>

#include "core/comparators.h"
#include "core/database.h"
#include "core/mark.h"
#include "core/team.h"
#include "rules/keptscoring.h"
#include "rules/unseeding.h"
#include "web/appservices.h"
#include "web/escape.h"
#include "web/pagecache.h"
#include "web/webbuffer.h"
#include "web/webparams.h"

namespace {

constexpr const char kNoEvent[] = "Error.html?Error=Unable+to+find+Event";
constexpr const char kEventsPage[] = "/Events.html";

// The meet changed in its rounds: the auto-save writes it and the timing
// link makes again what the change altered of its files.
void MarkSeedingChanged(const SLynxChange& change) {
    GetApp().SetModified();
    GetApp().UpdateLynxEvents(change);
}

// What unseeding the round alters of the timing files, as the meet stands
// before: the round, the rounds it hosts, and a host that goes with them.
SLynxChange UnseedingChange(CDatabase* pMeet, int nEventId, int nRound, CLock* pLock) {
    SLynxChange change = SLynxChange::Round(nEventId, nRound);
    const CEvent* pEvent = pMeet->GetEvent(nEventId, pLock);
    if (!pEvent || !pEvent->m_bCombinedHost) return change;
    change.bRoundList = true;
    CDataArray<CEvent*> aHosted = pMeet->GetCombinedEvents(nEventId, nRound, pLock);
    for (int i = 0; i < aHosted.GetSize(); ++i) change.Add(SLynxChange::Round((*aHosted.GetAt(i))->m_nId, nRound));
    return change;
}

// Answers a redirect to the path, kept in the request's "Return" argument
// so that it lives as long as the request.
const char* ReturnTo(CWebParams* pArgs, const char* szName, const std::string& sPath) {
    pArgs->Set(szName, sPath.c_str());
    return pArgs->Get(szName);
}

std::string SeedEventPath(int nEventId, int nRound) {
    return "/SeedEvent.html?eventid=" + std::to_string(nEventId) + "&roundid=" + std::to_string(nRound);
}

void WritePageHead(CWebBuffer* pPage) {
    pPage->Printf(
        "<html>\n<head>\n<title>Lorvane Track & Field</title>\n"
        "<link rel=\"stylesheet\" type=\"text/css\" href=\"/main.css\" />\n");
}

void WriteCancelButton(CWebBuffer* pPage, int nEventId) {
    pPage->Printf(
        "<input type=\"button\" value=\"Cancel\" "
        "onclick=\"window.location='/SeedEvent.html?eventid=%d&amp;roundid=0';\" />\n",
        nEventId);
}

// The id the scratch pad names an entrant by: the relay team's in a relay
// event, else the athlete's.
int EntrantId(const CEvent* pEvent, const CEntry* pEntry) {
    return pEvent->IsType(ET_RELAY) ? pEntry->m_nRelayTeamId : pEntry->m_nOwnerId;
}

void WriteScratchMarkCells(CWebBuffer* pPage, const CEvent* pEvent, const CMark& markSeed) {
    char szMark[kMarkTextSize];
    if (pEvent->IsType(ET_RUNNING | ET_RELAY)) {
        pPage->Printf("<td colspan=\"3\">");
        AppendHtmlEscaped(pPage, markSeed.Format(szMark, kMarkTime));
    } else if (pEvent->IsType(ET_COMBINED)) {
        pPage->Printf("<td colspan=\"3\">");
        AppendHtmlEscaped(pPage, markSeed.Format(szMark));
    } else {
        pPage->Printf("<td>");
        AppendHtmlEscaped(pPage, markSeed.Format(szMark, kMarkMetric));
        pPage->Printf("</td><td colspan=\"2\">");
        AppendHtmlEscaped(pPage, markSeed.Format(szMark, kMarkEnglish));
    }
    pPage->Printf("</td>");
}

// One entrant's row; false when its athlete or relay team is missing.
bool WriteScratchRow(CWebBuffer* pPage, CDatabase* pMeet, const CEvent* pEvent, const CEntry* pEntry,
                     CLock* pLock) {
    const int nId = EntrantId(pEvent, pEntry);
    if (pEvent->IsType(ET_RELAY)) {
        const CRelayTeam* pRelay = pMeet->GetRelayTeam(nId, pLock);
        if (!pRelay) return false;
        const CTeam* pTeam = pMeet->GetTeam(pRelay->m_nTeamId, pLock);
        pPage->Printf("<tr><td><input type=\"checkbox\" name=\"athId%d\" value=\"on\"%s /></td><td colspan=\"2\">",
                      nId, pEntry->m_nScratched ? " checked" : "");
        AppendHtmlEscaped(pPage, pTeam ? pTeam->m_szName : "Unattached");
        pPage->Printf(" ");
        const char szLetter[2] = {pRelay->m_cLetter, 0};
        AppendHtmlEscaped(pPage, szLetter);
    } else {
        const CAthlete* pAthlete = pMeet->GetAthlete(nId, pLock);
        if (!pAthlete) return false;
        const CTeam* pTeam = FindCompetitorTeam(pMeet, pAthlete->m_nTeamId, pLock);
        pPage->Printf("<tr><td><input type=\"checkbox\" name=\"athId%d\" value=\"on\"%s /></td><td>", nId,
                      pEntry->m_nScratched ? " checked" : "");
        AppendHtmlEscaped(pPage, pAthlete->m_szLastName);
        pPage->Printf(", ");
        AppendHtmlEscaped(pPage, pAthlete->m_szFirstName);
        pPage->Printf("</td><td>");
        AppendHtmlEscaped(pPage, TeamNameText(pTeam));
    }
    pPage->Printf("</td>");
    WriteScratchMarkCells(pPage, pEvent, pEntry->m_markSeed);
    pPage->Printf("<td>");
    AppendHtmlEscaped(pPage, pEntry->m_noteSeed.GetText(pLock).c_str());
    pPage->Printf("</td></tr>\n");
    return true;
}

// A typed note as the row keeps it: HTML text, each line break "<br />".
std::string NoteFromTypedText(const char* szTyped) {
    std::string sNote;
    for (const char* p = szTyped; *p; ++p) {
        switch (*p) {
            case '&': sNote += "&amp;"; break;
            case '<': sNote += "&lt;"; break;
            case '>': sNote += "&gt;"; break;
            case '"': sNote += "&quot;"; break;
            case '\r':
                if (p[1] == '\n') ++p;
                sNote += "<br />";
                break;
            case '\n': sNote += "<br />"; break;
            default: sNote += *p; break;
        }
    }
    return sNote;
}

// The round row whose note the note pages edit, or the redirect in szError.
CResult* FindNoteRow(CDatabase* pMeet, CWebParams* pArgs, const char** pszError, CLock* pLock) {
    const int nEventId = GetIntArg(pArgs, "eventid", 0);
    const int nRound = GetIntArg(pArgs, "roundid", 0);
    CEvent* pEvent = pMeet->GetEvent(nEventId, pLock);
    if (!pEvent || !pEvent->GetRound(nRound, pLock)) {
        *pszError = "Error.html?error=Unable to find event or round";
        return nullptr;
    }
    CResult* pRow = pMeet->FindRoundEntry(nEventId, nRound, GetIntArg(pArgs, "athleteid", 0), pLock);
    if (!pRow) *pszError = "Error.html?error=Unable to find Athlete Seed";
    return pRow;
}

}  // namespace

// ---- Combined seeding -----------------------------------------------------

const char* OnGetCombineSeeding(CWebBuffer* pPage, CWebParams* pArgs, CDatabase* pMeet) {
    CLock lock(nullptr, -1);
    lock.DeclareReadOnly();  // the page changes nothing
    const int nRound = GetIntArg(pArgs, "roundid", 0);
    CEvent* pEvent = pMeet->GetEvent(GetIntArg(pArgs, "eventid", 0), &lock);
    if (!pEvent) return kNoEvent;

    WritePageHead(pPage);
    pPage->Printf(
        "</head>\n<body>\n<h3>Seed Multiple Events Together</h3>\n"
        "<form method=\"post\" action=\"/CombineSeeding.html\">\n<table>\n");
    CDataArray<SEventRound> aRounds = pMeet->GetEventRoundList(pEvent->m_nType, &lock);
    for (int i = 0; i < aRounds.GetSize(); ++i) {
        const SEventRound& er = *aRounds.GetAt(i);
        const CEvent* pOther = pMeet->GetEvent(er.m_nEventId, &lock);
        // A host already seeds others together: it is no candidate itself.
        if (!pOther || er.m_nRound != nRound || pOther->m_bCombinedHost) continue;
        if (strcasecmp(pOther->m_szCode, pEvent->m_szCode) != 0 || pOther->m_nRounds != pEvent->m_nRounds)
            continue;
        char szName[CDatabase::kEventNameSize];
        pMeet->GetEventName(pOther->m_nId, er.m_nRound, szName, &lock);
        pPage->Printf(
            "<tr><td><input type=\"checkbox\" name=\"event%d\" id=\"event%d\" value=\"on\"%s /></td>"
            "<td><label for=\"event%d\">",
            pOther->m_nId, pOther->m_nId, pOther == pEvent ? " checked" : "", pOther->m_nId);
        AppendHtmlEscaped(pPage, szName);
        pPage->Printf("</label></td></tr>\n");
    }
    pPage->Printf(
        "</table>\n<input type=\"hidden\" name=\"roundid\" value=\"%d\" />\n"
        "<input type=\"submit\" value=\"Save\" />\n",
        nRound);
    WriteCancelButton(pPage, pEvent->m_nId);
    pPage->Printf("</form>\n</body>\n</html>\n");
    return nullptr;
}

const char* OnPostCombineSeeding(CWebBuffer* /*pPage*/, CWebParams* pArgs, CDatabase* pMeet) {
    CLock lock(nullptr, -1);
    if (!pArgs->Get("roundid")) return "Error.html?Error=Unable+to+find+round+Id";
    const int nRound = GetIntArg(pArgs, "roundid", 0);
    CDataArray<CEvent*> aChosen;
    for (int i = 0; i < pMeet->m_aEvents.GetSize(); ++i) {
        CEvent* pEvent = pMeet->m_aEvents.GetAt(i);
        const std::string sName = "event" + std::to_string(pEvent->m_nId);
        const char* szValue = pArgs->Get(sName.c_str());
        if (szValue && strcasecmp(szValue, "on") == 0) aChosen.Add(pEvent, &lock);
    }
    // No chosen event has the round: nothing to host.
    CEvent* pHost = pMeet->CombineSeeding(aChosen, nRound, &lock);
    if (!pHost) return kNoEvent;
    const std::string sPath = SeedEventPath(pHost->m_nId, nRound);
    pArgs->RemoveAll();
    // The chosen rounds leave the running-events file for the host's.
    SLynxChange change = SLynxChange::RoundList();
    for (int i = 0; i < aChosen.GetSize(); ++i) change.Add(SLynxChange::Round((*aChosen.GetAt(i))->m_nId, nRound));
    MarkSeedingChanged(change);
    return ReturnTo(pArgs, "Return", sPath);
}

// ---- Unseeding -------------------------------------------------------------

const char* OnGetUnSeedEvent(CWebBuffer* /*pPage*/, CWebParams* pArgs, CDatabase* pMeet) {
    CLock lock(nullptr, -1);
    const int nEventId = GetIntArg(pArgs, "eventid", 0);
    const int nRound = GetIntArg(pArgs, "roundid", -1);
    // Unseeding alters the event alone: the rows of its rounds, and entries,
    // which no scoring reads.  A round in a combined seeding alters its
    // host's and guests' rounds too: then it says nothing.
    CEvent* pEvent = pMeet->GetEvent(nEventId, &lock);
    const CRound* pRound = pEvent ? pEvent->GetRound(nRound, &lock) : nullptr;
    if (!pRound) {
        lock.DeclareChangesNoted();  // none made
    } else if (!InCombinedSeeding(*pEvent, *pRound)) {
        NoteEventChange(pEvent);
        lock.DeclareChangesNoted();
    }
    const SLynxChange change = UnseedingChange(pMeet, nEventId, nRound, &lock);
    if (UnseedRound(pMeet, nEventId, nRound, &lock)) MarkSeedingChanged(change);
    return kEventsPage;
}

// ---- Scratch pad -----------------------------------------------------------

namespace {

const char* WriteScratchList(CWebBuffer* pPage, CWebParams* pArgs, CDatabase* pMeet, CLock* pLock) {
    CLock lock(pLock);
    CEvent* pEvent = pMeet->GetEvent(GetIntArg(pArgs, "eventid", 0), &lock);
    if (!pEvent) return kNoEvent;
    const int nEventId = pEvent->m_nId;

    CDataArray<CEntry*> aEntries = pMeet->GetEventEntries(nEventId, 0, &lock, true);
    const char* szOrder = pArgs->Get("order");
    if (szOrder && strcasecmp(szOrder, "seed") == 0)
        aEntries.Sort(CompareEntryForSeeding, pEvent, &lock);
    else
        aEntries.Sort(CompareRelayOrAthlete, pMeet, &lock);

    char szName[CDatabase::kEventNameSize];
    pMeet->GetEventName(nEventId, 0, szName, &lock);
    WritePageHead(pPage);
    pPage->Printf(
        "<script type=\"text/javascript\">\n"
        "function SetAll(iHow)\n{\n"
        "\tvar aInputs = document.getElementsByTagName(\"input\");\n"
        "\tfor (var i = 0; i < aInputs.length; i++)\n"
        "\t\tif (aInputs[i].type == \"checkbox\" && aInputs[i].name.substr(0, 5) == \"athId\")\n"
        "\t\t\taInputs[i].checked = iHow == 2 ? !aInputs[i].checked : iHow == 1;\n"
        "}\n</script>\n</head>\n<body>\n<h3>");
    AppendHtmlEscaped(pPage, szName);
    pPage->Printf(
        "</h3>\n<h4>Scratch Pad</h4>\n<form method=\"post\" action=\"/ScratchList.html\">\n<table>\n"
        "<tr><th></th><th><a href=\"ScratchList.html?eventid=%d\">Name</a></th><th>School</th>"
        "<th colspan=\"3\"><a href=\"ScratchList.html?eventid=%d&amp;order=seed\">Mark</a></th>"
        "<th>Where Set</th></tr>\n",
        nEventId, nEventId);
    for (int i = 0; i < aEntries.GetSize(); ++i) WriteScratchRow(pPage, pMeet, pEvent, *aEntries.GetAt(i), &lock);
    pPage->Printf(
        "</table>\n<input type=\"hidden\" name=\"eventid\" value=\"%d\" />\n"
        "<input type=\"button\" value=\"Check All\" onclick=\"SetAll(1);\" />\n"
        "<input type=\"button\" value=\"Uncheck All\" onclick=\"SetAll(0);\" />\n"
        "<input type=\"button\" value=\"Switch All\" onclick=\"SetAll(2);\" />\n"
        "<input type=\"submit\" value=\"Save\" />\n",
        nEventId);
    WriteCancelButton(pPage, nEventId);
    pPage->Printf("</form>\n</body>\n</html>\n");
    return nullptr;
}

}  // namespace

const char* OnGetScratchList(CWebBuffer* pPage, CWebParams* pArgs, CDatabase* pMeet) {
    CLock lock(nullptr, -1, ELockMode::kShared);
    // Listing the entries draws their random keys once per change of the
    // meet.
    return GetPageCache().Answer(
        lock, PageCacheKey("/ScratchList.html", pArgs, pMeet), pPage,
        [&] { return WriteScratchList(pPage, pArgs, pMeet, &lock); }, EPageWriting::kReportsItsChanges);
}

const char* OnPostScratchList(CWebBuffer* /*pPage*/, CWebParams* pArgs, CDatabase* pMeet) {
    CLock lock(nullptr, -1);
    // Scratches alter entries alone, which no round's scoring reads; the
    // entry tally, which counts them, is made again.
    lock.DeclareChangesNoted();
    CEvent* pEvent = pMeet->GetEvent(GetIntArg(pArgs, "eventid", 0), &lock);
    if (!pEvent) return kNoEvent;
    CDataArray<CEntry*> aEntries = pMeet->GetEventEntries(pEvent->m_nId, 0, &lock, true);
    for (int i = 0; i < aEntries.GetSize(); ++i) {
        CEntry* pEntry = *aEntries.GetAt(i);
        const std::string sName = "athid" + std::to_string(EntrantId(pEvent, pEntry));
        const char* szValue = pArgs->Get(sName.c_str());
        const int nScratched = szValue && strcmp(szValue, "on") == 0 ? 1 : 0;
        if (pEntry->m_nScratched == nScratched) continue;
        pEntry->m_nScratched = nScratched;
        pMeet->ForgetEntryTally();
    }
    // Only seeding takes scratches into the rounds the timing files show.
    GetApp().SetModified();
    return ReturnTo(pArgs, "return", SeedEventPath(pEvent->m_nId, 0));
}

// ---- Seed notes ------------------------------------------------------------

const char* OnGetEditAthleteSeedNote(CWebBuffer* pPage, CWebParams* pArgs, CDatabase* pMeet) {
    CLock lock(nullptr, -1);
    lock.DeclareReadOnly();  // the page changes nothing
    const char* szError = nullptr;
    const CResult* pRow = FindNoteRow(pMeet, pArgs, &szError, &lock);
    if (!pRow) return szError;

    // The note is HTML text: its breaks become lines again, and a "<" from
    // anywhere cannot end the text area.
    CWebBuffer note;
    note.Printf("%s", pRow->m_note.GetText(&lock).c_str());
    note.Replace("<br />", "\n");
    note.Replace("<", "&lt;");
    WritePageHead(pPage);
    pPage->Printf(
        "</head>\n<body>\n<form method=\"post\" action=\"EditAthleteSeedNote.html\">\n"
        "<textarea name=\"note\" rows=\"4\" cols=\"50\">%s</textarea>\n"
        "<input type=\"hidden\" name=\"eventid\" value=\"%d\" />\n"
        "<input type=\"hidden\" name=\"roundid\" value=\"%d\" />\n"
        "<input type=\"hidden\" name=\"athleteid\" value=\"%d\" />\n"
        "<input type=\"submit\" value=\"Save\" />\n</form>\n</body>\n</html>\n",
        note.GetData(), GetIntArg(pArgs, "eventid", 0), GetIntArg(pArgs, "roundid", 0),
        GetIntArg(pArgs, "athleteid", 0));
    return nullptr;
}

const char* OnPostEditAthleteSeedNote(CWebBuffer* pPage, CWebParams* pArgs, CDatabase* pMeet) {
    CLock lock(nullptr, -1);
    lock.DeclareChangesNoted();  // a row's note, which no round's scoring reads
    const char* szError = nullptr;
    CResult* pRow = FindNoteRow(pMeet, pArgs, &szError, &lock);
    if (!pRow) return szError;

    if (const char* szNote = pArgs->Get("note")) {
        pRow->m_note = NoteFromTypedText(szNote).c_str();
    }
    GetApp().SetModified();
    pPage->Printf(
        "<html>\n<head>\n<title>Lorvane Track & Field</title>\n</head>\n"
        "<body onload=\"window.close();\">\nIf you can see this, please close this window.\n</body>\n</html>\n");
    return nullptr;
}
