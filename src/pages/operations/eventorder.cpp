// "/EventOrder.html": the running-order page and its submit.
#include "pages/operations/eventorder.h"

#include <cstdio>
#include <string>

#include "core/database.h"
#include "core/vocabulary.h"
#include "web/appservices.h"
#include "web/escape.h"
#include "web/htmlhelper.h"
#include "web/webbuffer.h"
#include "web/webparams.h"

namespace {

// The page's head up to its own script; the item calls follow.
constexpr const char kPageHead[] =
    "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01 Transitional//EN\" "
    "\"http://www.w3.org/TR/html4/loose.dtd\">\n"
    "<html>\n"
    "<head>\n"
    "<title>Lorvane Track &amp; Field</title>\n"
    "<link rel=\"stylesheet\" type=\"text/css\" href=\"/main.css\">\n"
    "<style type=\"text/css\">\n"
    "\t.eventOrderItem { position: absolute; left: 20px; width: 520px; height: 21px; background-color: "
    "#FFFFFF; "
    "border: 1px solid #C0C0C0; }\n"
    "\t.eventOrderItem table { table-layout: fixed; width: 512px; }\n"
    "\t.eventOrderItem td { font-family: Arial, sans-serif; font-size: 12px; white-space: nowrap; "
    "overflow: hidden; text-overflow: ellipsis; }\n"
    "\t.eventOrderBar { position: absolute; left: 20px; width: 522px; height: 4px; font-size: 1px; "
    "line-height: 1px; }\n"
    "</style>\n"
    "<script type=\"text/javascript\" src=\"kp_dragdrop.js\"></script>\n"
    "<script type=\"text/javascript\" src=\"ajax.js\"></script>\n"
    "<script type=\"text/javascript\">\n"
    "var aEvents = new Array();\n"
    "var iEventCount = 0;\n"
    "var bNeedForSave = false;\n"
    "var iListTop = 70;\n"
    "var iItemStep = 25;\n"
    "var iBarOver = -1;\n"
    "function EventItem(szGender, szName, szRound, iEventId, iRoundId)\n"
    "{\n"
    "\tthis.szGender = szGender;\n"
    "\tthis.szName = szName;\n"
    "\tthis.szRound = szRound;\n"
    "\tthis.iEventId = iEventId;\n"
    "\tthis.iRoundId = iRoundId;\n"
    "\tthis.szId = 'eventItem' + iEventCount;\n"
    "}\n"
    "function CreateEventItem(szGender, szName, szRound, iEventId, iRoundId)\n"
    "{\n"
    "\taEvents[iEventCount] = new EventItem(szGender, szName, szRound, iEventId, iRoundId);\n"
    "\tiEventCount++;\n"
    "}\n";

// The rest of the script, the body and the script that builds the list.
constexpr const char kPageScript[] =
    "function ItemTop(i) { return iListTop + i * iItemStep; }\n"
    "function AddCell(oRow, szText, iWidth)\n"
    "{\n"
    "\tvar oCell = oRow.insertCell(-1);\n"
    "\toCell.style.width = iWidth + 'px';\n"
    "\toCell.appendChild(document.createTextNode(szText));\n"
    "\toCell.title = szText;\n"
    "}\n"
    "function BuildList()\n"
    "{\n"
    "\tif (iEventCount == 0)\n"
    "\t{\n"
    "\t\twindow.location.href = 'SetupMeet.html';\n"
    "\t\treturn;\n"
    "\t}\n"
    "\tfor (var i = 0; i < iEventCount; i++)\n"
    "\t{\n"
    "\t\tvar oItem = aEvents[i];\n"
    "\t\tvar oDiv = document.createElement('div');\n"
    "\t\toDiv.id = oItem.szId;\n"
    "\t\toDiv.className = 'eventOrderItem';\n"
    "\t\tvar oTable = document.createElement('table');\n"
    "\t\toTable.cellPadding = 2;\n"
    "\t\toTable.cellSpacing = 0;\n"
    "\t\tvar oRow = oTable.insertRow(-1);\n"
    "\t\tAddCell(oRow, oItem.szGender, 70);\n"
    "\t\tAddCell(oRow, oItem.szName, 280);\n"
    "\t\tAddCell(oRow, oItem.szRound, 150);\n"
    "\t\toDiv.appendChild(oTable);\n"
    "\t\tdocument.body.appendChild(oDiv);\n"
    "\t\tvar oBar = document.createElement('div');\n"
    "\t\toBar.id = 'eventBar' + i;\n"
    "\t\toBar.className = 'eventOrderBar';\n"
    "\t\tdocument.body.appendChild(oBar);\n"
    "\t}\n"
    "\tPlaceItems();\n"
    "\tSET_DHTML(SCROLL);\n"
    "\tfor (var i = 0; i < iEventCount; i++)\n"
    "\t\tdragAddElement(aEvents[i].szId).setCursor('move');\n"
    "}\n"
    "function PlaceItems()\n"
    "{\n"
    "\tfor (var i = 0; i < iEventCount; i++)\n"
    "\t{\n"
    "\t\tvar oDiv = document.getElementById(aEvents[i].szId);\n"
    "\t\toDiv.style.left = '20px';\n"
    "\t\toDiv.style.top = ItemTop(i) + 'px';\n"
    "\t\tvar oBar = document.getElementById('eventBar' + i);\n"
    "\t\toBar.style.top = (ItemTop(i) + 21) + 'px';\n"
    "\t\toBar.style.backgroundColor = '';\n"
    "\t}\n"
    "}\n"
    "function IndexOfDragged()\n"
    "{\n"
    "\tfor (var i = 0; i < iEventCount; i++)\n"
    "\t\tif (aEvents[i].szId == dragCurrent.id)\n"
    "\t\t\treturn i;\n"
    "\treturn -1;\n"
    "}\n"
    "function my_PickFunc()\n"
    "{\n"
    "\tdragCurrent.raise();\n"
    "\tiBarOver = -1;\n"
    "}\n"
    "function my_DragFunc()\n"
    "{\n"
    "\tvar iDragged = IndexOfDragged();\n"
    "\tvar iY = dragCurrent.y + 10;\n"
    "\tiBarOver = -1;\n"
    "\tfor (var i = 0; i < iEventCount; i++)\n"
    "\t{\n"
    "\t\tvar oBar = document.getElementById('eventBar' + i);\n"
    "\t\tvar iBarTop = ItemTop(i) + 21;\n"
    "\t\tvar bOver = i != iDragged && i != iDragged - 1 && i != iEventCount - 1 &&\n"
    "\t\t\tMath.abs(iBarTop - iY) <= 10 && iBarOver < 0;\n"
    "\t\tif (bOver)\n"
    "\t\t\tiBarOver = i;\n"
    "\t\toBar.style.backgroundColor = bOver ? '#000000' : '';\n"
    "\t}\n"
    "}\n"
    "function my_DropFunc()\n"
    "{\n"
    "\tvar iDragged = IndexOfDragged();\n"
    "\tif (iDragged >= 0 && iBarOver >= 0)\n"
    "\t{\n"
    "\t\tvar oMoved = aEvents[iDragged];\n"
    "\t\tvar iTarget = iBarOver > iDragged ? iBarOver : iBarOver + 1;\n"
    "\t\taEvents.splice(iDragged, 1);\n"
    "\t\taEvents.splice(iTarget, 0, oMoved);\n"
    "\t\tbNeedForSave = true;\n"
    "\t}\n"
    "\tiBarOver = -1;\n"
    "\tPlaceItems();\n"
    "}\n"
    "function OnLeavePage(e)\n"
    "{\n"
    "\tif (!bNeedForSave)\n"
    "\t\treturn undefined;\n"
    "\tvar szText = 'Event Order has changed. Would you like to continue without saving?';\n"
    "\tif (e)\n"
    "\t\te.returnValue = szText;\n"
    "\treturn szText;\n"
    "}\n"
    "function SaveReturn(szAnswer)\n"
    "{\n"
    "\tif (szAnswer == 'OK')\n"
    "\t{\n"
    "\t\tbNeedForSave = false;\n"
    "\t\twindow.location.href = 'SetupMeet.html';\n"
    "\t}\n"
    "\telse if (szAnswer == '')\n"
    "\t\talert('Submit failed. Please try again.');\n"
    "\telse\n"
    "\t\talert(szAnswer);\n"
    "}\n"
    "function SaveOrder()\n"
    "{\n"
    "\tvar szBody = 'count=' + iEventCount;\n"
    "\tfor (var i = 0; i < iEventCount; i++)\n"
    "\t\tszBody += '&eventid' + i + '=' + aEvents[i].iEventId + '&roundid' + i + '=' + aEvents[i].iRoundId;\n"
    "\tajaxFunction('POST', 'EventOrder.html', szBody, SaveReturn);\n"
    "}\n"
    "function CancelOrder()\n"
    "{\n"
    "\tbNeedForSave = false;\n"
    "\twindow.location.href = 'SetupMeet.html';\n"
    "}\n"
    "window.onbeforeunload = OnLeavePage;\n"
    "</script>\n"
    "</head>\n"
    "<body>\n"
    "<table cellpadding=\"2\" cellspacing=\"0\">\n"
    "\t<tr>\n"
    "\t\t<td><b>Order Of Events</b>&nbsp;";

// Starts inside the heading cell that kPageScript leaves open, which is how the help icon comes to
// stand beside the title. BuildList is called here because it appends to the document's body and
// needs the item calls to have run.
constexpr const char kPageTail[] =
    "</td>\n"
    "\t\t<td>&nbsp;&nbsp;<input type=\"button\" value=\"Cancel\" onclick=\"CancelOrder();\" />\n"
    "\t\t<input type=\"button\" value=\"Save\" onclick=\"SaveOrder();\" /></td>\n"
    "\t</tr>\n"
    "</table>\n"
    "<script type=\"text/javascript\">\n"
    "BuildList();\n"
    "</script>\n"
    "</body>\n"
    "</html>\n";

}  // namespace

// Writes the page in a fixed order: the head with the script's variables, one CreateEventItem call
// per round, the remaining script, the help icon and the tail. With no items, BuildList sends the
// browser on to SetupMeet.html.
const char* OnGetEventOrder(CWebBuffer* pPage, CWebParams* /*pArgs*/, CDatabase* pMeet) {
    CLock lock(nullptr, -1);
    lock.DeclareReadOnly();  // the page changes nothing
    // The fixed texts go through "%s" so that nothing in them is taken as a format. This part must
    // come first, since the calls below use the array, the counter and the function it defines.
    pPage->Printf("%s", kPageHead);
    CDataArray<SEventRound> aRounds;
    pMeet->GetEventRoundList(aRounds, 0, &lock);
    for (int i = 0; i < aRounds.GetSize(); ++i) {
        const SEventRound* pItem = aRounds.GetAt(i);
        CEvent* pEvent = pMeet->GetEvent(pItem->m_nEventId, &lock);
        CRound* pRound = pEvent ? pEvent->GetRound(pItem->m_nRound, &lock) : nullptr;
        // An entry whose event or round is not found gets no item. The script counts the items it
        // was given, so such an entry is also absent from the order that is posted back.
        if (!pRound) continue;
        // A part of a combined event is shown by its own stored name; other rounds get a name
        // worked out from their position, the number of rounds and the event's type.
        const std::string sRound =
            pEvent->IsType(ET_COMBINED)
                ? pRound->m_noteName.GetText(&lock)
                : std::string(GetRoundKindName(pItem->m_nRound, pEvent->m_nRounds, pEvent->m_nType));
        // The round is written as its index from 0, and SaveOrder posts it back unchanged as
        // "roundid<i>", which OnPostEventOrder hands straight to GetRound. Counting from 1 on one
        // side only would number the wrong rounds.
        pPage->Printf("CreateEventItem(\"%s\", \"%s\", \"%s\", %d, %d);\n",
                      ScriptEscape(GetGenderName(*pMeet, pEvent->m_nGender, 1, true)).c_str(),
                      ScriptEscape(pEvent->m_szName).c_str(), ScriptEscape(sRound).c_str(), pEvent->m_nId,
                      pItem->m_nRound);
    }
    pPage->Printf("%s", kPageScript);
    WriteHelpIcon(pPage, "Order Of Events");
    pPage->Printf("%s", kPageTail);
    return nullptr;
}

// Takes the list in the order it was posted and gives each round its running number. The answer is
// read by SaveReturn in the page's script, which leaves the page on exactly "OK" and shows other
// text as an alert.
const char* OnPostEventOrder(CWebBuffer* pPage, CWebParams* pArgs, CDatabase* pMeet) {
    CLock lock(nullptr, -1);
    const int nCount = GetIntArg(pArgs, "count", 0);
    // A missing or unreadable count also ends here, before anything has been changed.
    if (nCount <= 0) {
        pPage->Printf("Invalid Count");
        return nullptr;
    }
    int nNumber = 1;
    for (int i = 0; i < nCount; ++i) {
        // The longest name, "eventid" with a ten-digit index, takes 18 characters with its closing
        // zero. The buffer is used again for the round's name once the event's value has been
        // read.
        char szName[32];
        snprintf(szName, sizeof szName, "eventid%d", i);
        const int nEventId = GetIntArg(pArgs, szName, 0);
        snprintf(szName, sizeof szName, "roundid%d", i);
        // The defaults 0 and -1 stand for a missing pair, which then goes through the same lookup
        // and test as a wrong one.
        const int nRound = GetIntArg(pArgs, szName, -1);
        CEvent* pEvent = pMeet->GetEvent(nEventId, &lock);
        CRound* pRound = pEvent ? pEvent->GetRound(nRound, &lock) : nullptr;
        if (!pRound) {
            pPage->Printf("Error on line %d", i);
            return nullptr;
        }
        // This field holds the place in the running order and not the round's index within its
        // event. For a combined event of two parts followed by a race, the parts get 1 and 2,
        // number 3 stays free and the race gets 4.
        pRound->m_nRoundId = nNumber++;
        // A combined event's parts stand together; a gap follows the last.
        if (pEvent->IsType(ET_COMBINED) && nRound == pEvent->m_nRounds - 1) ++nNumber;
    }
    // nNumber is already the next free number, so one less is the last number taken, a closing gap
    // included. In the example of two parts and a race that is 4; with the two parts alone it is
    // 3.
    pMeet->RaiseRoundCounter(nNumber - 1, &lock);
    // Reached only when every line was found, so the change is announced once, after all the
    // numbers are in place.
    GetApp().SetModified();
    GetApp().UpdateLynxEvents(SLynxChange::RoundList());
    pPage->Printf("OK");
    return nullptr;
}
