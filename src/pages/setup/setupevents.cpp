// The events setup list and the event merge endpoint.
#include "pages/setup/setupevents.h"

#include "core/database.h"
#include "rules/combineevents.h"
#include "web/appservices.h"
#include "web/escape.h"
#include "web/htmlhelper.h"
#include "web/webbuffer.h"
#include "web/webparams.h"

namespace {

// The rest of the page's head, after the common start.
constexpr const char* kHead = R"HTML(<style type="text/css">
td.Name { font-size: 16px; font-weight: bold; text-align: left; }
td.Blank { width: 25px; }
td.Title { text-align: left; color: #999999; }
</style>
<script type="text/javascript">
function EditEvent(EventId)
{
	location.href = "EditEvent.html?eventid=" + EventId;
}
function AddEvent()
{
	location.href = "EditEvent.html?eventid=-1";
}
</script>
</head>
<body>
)HTML";

// Steers how WriteSection fills a row. kRunning and kField show the round scheme, whose wording
// RoundSchemeLabel picks from the event's type; kCombined shows the number of sub-events or, for a
// combined host, its round's note. kOnce leaves those cells out and lists an event only at its
// round 0.
enum class ESection { kRunning, kField, kCombined, kOnce };

struct SSection {
    const char* szTitle;
    int nMask;
    const char* szTopic;
    ESection eKind;
};

// The sections appear on the page in this order. Each mask joins the event types that share a
// section, so relays are listed among the running events.
constexpr SSection kSections[] = {
    {"Running Events", ET_RUNNING | ET_RELAY, "Setup Events- Running Events", ESection::kRunning},
    {"Field Events", ET_HORIZONTAL | ET_VERTICAL, "Setup Events- Field Events", ESection::kField},
    {"Combined Events", ET_COMBINED, "Setup Events- Combined Events", ESection::kCombined},
    {"Cross Country Events", ET_CROSS_COUNTRY, "Setup Events- Cross Country Events", ESection::kOnce},
    {"Road Race Events", ET_ROAD, "Setup Events- Road Race Events", ESection::kOnce},
};

// Indexed by the number of rounds less one, with index 4 kept for sectioned events; both label
// tables need five entries in this order.
const char* const kRunningLabels[] = {"Timed Finals", "Heats / Final", "Heats / Semi-Finals / Final",
                                      "Heats / Quarter-Finals / Semi-Finals / Final", "Open / Seeded"};
// The empty fourth entry holds the place so that "Open / Seeded" stays at index 4.
const char* const kFieldLabels[] = {"Finals", "Trials / Finals", "Qualifying / Trials / Finals", "",
                                    "Open / Seeded"};

// Also closes the table row that WriteSection opened, so it must write the last cell.
void WriteEditButton(CWebBuffer* pPage, int nEventId) {
    pPage->Printf("<td><input type=\"button\" value=\"Edit\" onclick=\"EditEvent(%d);\" /></td></tr>\n", nEventId);
}

// The list it walks holds rounds, not events, so an event can turn up more than once and the loop
// has to drop the repeats. A section without entries writes nothing, not even its title.
void WriteSection(CWebBuffer* pPage, CDatabase* pMeet, const SSection& section, CLock* pLock) {
    CDataArray<SEventRound> aRounds;
    pMeet->GetEventRoundList(aRounds, section.nMask, pLock);
    if (aRounds.GetSize() == 0) return;
    pPage->Printf("<tr><td colspan=\"5\" class=\"Title\"><font size=\"5\">%s</font>&nbsp;", section.szTitle);
    WriteHelpIcon(pPage, section.szTopic);
    pPage->Printf("</td></tr>\n");
    for (int i = 0; i < aRounds.GetSize(); ++i) {
        const SEventRound& entry = *aRounds.GetAt(i);
        CEvent* pEvent = pMeet->GetEvent(entry.m_nEventId, pLock);
        if (!pEvent) continue;
        // Each event once: its first round, or the round its combined-seeding
        // mark names (the only round such an event lists).
        if (entry.m_nRound != 0 && (section.eKind == ESection::kOnce || !pEvent->m_bCombinedHost)) continue;
        char szName[CDatabase::kEventNameSize];
        pMeet->GetEventName(pEvent->m_nId, -1, szName, pLock);
        pPage->Printf("<tr><td class=\"Name\">%s</td><td class=\"Blank\">&nbsp;</td>", HtmlEscape(szName).c_str());
        if (section.eKind == ESection::kCombined) {
            if (pEvent->m_bCombinedHost) {
                // A round that is not found still gets an empty cell, which keeps the Edit button
                // in its column.
                const CRound* pRound = pEvent->GetRound(entry.m_nRound, pLock);
                pPage->Printf("<td>%s</td>", pRound ? HtmlEscape(pRound->m_noteName.GetText(pLock)).c_str() : "");
            } else {
                // For a combined event the round count serves as the number of its sub-events.
                pPage->Printf("<td>%d SubEvents</td>", pEvent->m_nRounds);
            }
            pPage->Printf("<td class=\"Blank\">&nbsp;</td>");
        } else if (section.eKind != ESection::kOnce) {
            pPage->Printf("<td>%s</td><td class=\"Blank\">&nbsp;</td>", RoundSchemeLabel(*pEvent));
        }
        WriteEditButton(pPage, pEvent->m_nId);
    }
    pPage->Printf("<tr><td colspan=\"5\">&nbsp;</td></tr>\n");
}

}  // namespace

// A running event with three rounds gives index 2, "Heats / Semi-Finals / Final"; a field event
// with two gives index 1, "Trials / Finals". The sectioned bit overrides the round count. No
// rounds gives -1 and so an empty text, as do types outside both label tables.
const char* RoundSchemeLabel(const CEvent& event) {
    const int nIndex = (event.m_nType & ET_SECTIONED) ? 4 : event.m_nRounds - 1;
    if (nIndex < 0 || nIndex > 4) return "";
    if (event.m_nType & (ET_RUNNING | ET_RELAY)) return kRunningLabels[nIndex];
    if (event.m_nType & (ET_HORIZONTAL | ET_VERTICAL)) return kFieldLabels[nIndex];
    return "";
}

const char* OnGetSetupEvents(CWebBuffer* pPage, CWebParams* pArgs, CDatabase* pMeet) {
    CLock lock(nullptr, -1);
    lock.DeclareReadOnly();  // the page changes nothing
    WritePageHead(pPage);
    pPage->Printf("%s", kHead);
    WriteMeetHeader(pPage, pArgs, pMeet, &lock);
    pPage->Printf("<table cellpadding=\"2\" cellspacing=\"0\">\n");
    // The sections share the one lock taken above, so the whole list is read under it.
    for (const SSection& section : kSections) WriteSection(pPage, pMeet, section, &lock);
    pPage->Printf(
        "<tr><td colspan=\"5\" align=\"center\"><input type=\"button\" value=\"Add New Event\" "
        "onclick=\"AddEvent();\" /></td></tr>\n</table>\n</body>\n</html>\n");
    return nullptr;
}

const char* OnGetCombineEvents(CWebBuffer* pPage, CWebParams* pArgs, CDatabase* pMeet) {
    CLock lock(nullptr, -1);
    // The defaults differ so that two missing arguments do not name the same event. The meet is
    // marked modified and the timing files updated only when CombineEvents reports success.
    if (CombineEvents(pMeet, GetIntArg(pArgs, "event1", -1), GetIntArg(pArgs, "event2", -2), &lock)) {
        GetApp().SetModified();
        GetApp().UpdateLynxEvents(SLynxChange::Whole(kLynxEventFiles));
    }
    // Written in either case, so the answer does not tell the caller whether the events were
    // merged.
    pPage->Printf("the return is ignored\r\n");
    return nullptr;
}
