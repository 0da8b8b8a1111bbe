// /ATS.html and /SubmitLynxResult.html.  Both hold the meet lock for their
// whole run, so the watcher's next pass sees their changes whole.
#include "links/timing_pages.h"

#include <strings.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/counts.h"
#include "core/database.h"
#include "core/lock.h"
#include "core/recordimage.h"
#include "core/textutil.h"
#include "links/lynx_event_files.h"
#include "links/lynx_link.h"
#include "links/scoreboardstate.h"
#include "web/appservices.h"
#include "web/htmlhelper.h"
#include "web/settings.h"
#include "web/webbuffer.h"
#include "web/webparams.h"

namespace {

// Heat winds are kept for this many heats at most: a pushed heat number is
// the timing system's, and the wind list grows to the index it is given.
constexpr int kMaxPushHeats = 1000;

bool ArgIs(CWebParams* pArgs, const char* szName, const char* szValue) {
    const char* sz = pArgs->Get(szName);
    return sz != nullptr && strcasecmp(sz, szValue) == 0;
}

const char* ArgK(CWebParams* pArgs, const char* szName, int k) {
    char szKey[32];
    snprintf(szKey, sizeof(szKey), "%s%d", szName, k);
    return pArgs->Get(szKey);
}

// A folder's label and text box; the value has every byte but letters and
// blanks as a character reference, so no path can leave the attribute.
void WriteFolderBox(CWebBuffer* pPage, const char* szLabel, const char* szName, const std::string& sFolder) {
    std::vector<char> aValue(sFolder.size() * 6 + 1);
    HtmlEncodeNonAlnum(sFolder.c_str(), aValue.data(), aValue.size());
    pPage->Printf("%s<br />\n", szLabel);
    pPage->Printf("<input type=\"text\" name=\"%s\" id=\"%s\" size=\"80\" value=\"%s\" /><br />\n", szName, szName,
                  aValue.data());
}

void WriteFieldSetStart(CWebBuffer* pPage, const char* szLegend, const char* szTopic) {
    pPage->Printf("<fieldset style=\"width:525px\">\n");
    pPage->Printf("<legend>%s ", szLegend);
    WriteHelpIcon(pPage, szTopic);
    pPage->Printf("</legend>\n");
}

// A posted folder that differs (in any case) from the folder now in use
// becomes the meet's setting.  Returns whether it was posted so; sets
// bStored when the stored text itself changed.
bool TakeFolder(CWebParams* pArgs, const char* szName, const std::string& sCurrent, char* szSetting,
                size_t nSize, bool& bStored) {
    const char* szPosted = pArgs->Get(szName);
    if (szPosted == nullptr || strcasecmp(szPosted, sCurrent.c_str()) == 0) return false;
    std::vector<char> aOld(szSetting, szSetting + nSize);
    CopyFixedText(szSetting, szPosted, nSize);
    if (memcmp(aOld.data(), szSetting, nSize) != 0) bStored = true;
    return true;
}

}  // namespace

const char* OnGetATS(CWebBuffer* pPage, CWebParams* pArgs, CDatabase* pMeet) {
    CLock lock(nullptr, -1);
    lock.DeclareReadOnly();  // a reload only forgets the link's file stamps
    CAppServices& app = GetApp();
    if (ArgIs(pArgs, "reloadLif", "true")) {
        if (CLynxInterface* pLink = app.GetLynxLink()) pLink->ResetStamps(&lock);
        return "Events.html";
    }
    const CProgramSettings& settings = app.GetSettings();

    pPage->Printf("<html>\n");
    pPage->Printf("<head>\n");
    pPage->Printf("<title>Lorvane Track & Field</title>\n");
    pPage->Printf("<link rel=\"stylesheet\" type=\"text/css\" href=\"/main.css\" />\n");
    pPage->Printf("<script type=\"text/javascript\">\n");
    pPage->Printf("function relaodAllLif()\n");
    pPage->Printf("{\n");
    pPage->Printf("\twindow.location = \"ATS.html?reloadLif=true\";\n");
    pPage->Printf("}\n");
    pPage->Printf("</script>\n");
    pPage->Printf("</head>\n");
    pPage->Printf("<body>\n");
    pPage->Printf("<h2>Automatic Timing Systems</h2>\n");
    pPage->Printf("<form name=\"mainForm\" id=\"mainForm\" action=\"ATS.html\" method=\"post\">\n");

    WriteFieldSetStart(pPage, "Timing System File Format", "Automatic Timing Systems- Timing System File Format");
    pPage->Printf("<input type=\"radio\" name=\"format\" value=\"finishlynx\" id=\"ats1\"%s /><label for=\"ats1\">"
                  "Use Finish Lynx File Format</label><br />\n",
                  settings.m_bEagleEye ? "" : " checked");
    pPage->Printf("<input type=\"radio\" name=\"format\" value=\"eagleeye\" id=\"ats2\"%s /><label for=\"ats2\">"
                  "Use Eagle Eye Format</label>\n",
                  settings.m_bEagleEye ? " checked" : "");
    pPage->Printf("</fieldset>\n");
    pPage->Printf("<br />\n");

    WriteFieldSetStart(pPage, "Directories", "Automatic Timing Systems- Directories");
    WriteFolderBox(pPage, "Directory for Running Events Schedule and Results", "running",
                   GetLynxRunningEventsDir(pMeet));
    WriteFolderBox(pPage, "Directory for Field Events Schedule and Results", "field", GetLynxFieldEventsDir(pMeet));
    pPage->Printf("<input type=\"checkbox\" name=\"autoDir\" value=\"on\" id=\"autoDir\"%s /><label for=\"autoDir\">"
                  "Use Auto Directory Sharing</label>\n",
                  settings.m_bAutoShare ? " checked='checked'" : "");
    pPage->Printf("</fieldset>\n");
    pPage->Printf("<br />\n");

    WriteFieldSetStart(pPage, "Options", "Automatic Timing Systems- Options");
    pPage->Printf("<input type=\"button\" value=\"Reload all Lif Files\" onclick=\"relaodAllLif()\" /> "
                  "Reload all automatic timing files.\n");
    pPage->Printf("</fieldset>\n");
    pPage->Printf("<br />\n");

    pPage->Printf("<input type=\"submit\" value=\"Save\" />\n");
    pPage->Printf("</form>\n");
    pPage->Printf("</body>\n");
    pPage->Printf("</html>\n");
    return nullptr;
}

const char* OnPostATS(CWebBuffer* /*pPage*/, CWebParams* pArgs, CDatabase* pMeet) {
    CLock lock(nullptr, -1);
    CAppServices& app = GetApp();
    CProgramSettings& settings = app.GetSettings();
    CLynxInterface* pLink = app.GetLynxLink();
    bool bSettings = false, bLink = false, bMeetChanged = false;
    // The answer tells how sharing stands: a share begun when the meet was
    // opened has ended by then (and a share asked for here follows it).
    if (pLink) pLink->SettleShare();

    const bool bEagleEye = ArgIs(pArgs, "format", "eagleeye");
    if (bEagleEye != settings.m_bEagleEye) {
        settings.m_bEagleEye = bEagleEye;
        bSettings = bLink = true;
    }
    if (TakeFolder(pArgs, "field", GetLynxFieldEventsDir(pMeet), pMeet->m_szFieldFolder,
                   sizeof(pMeet->m_szFieldFolder), bMeetChanged))
        bSettings = bLink = true;
    if (TakeFolder(pArgs, "running", GetLynxRunningEventsDir(pMeet), pMeet->m_szRunningFolder,
                   sizeof(pMeet->m_szRunningFolder), bMeetChanged))
        bSettings = bLink = true;
    if (ArgIs(pArgs, "autoDir", "on")) {
        if (!settings.m_bAutoShare) {
            settings.m_bAutoShare = true;
            bSettings = true;
            if (pLink) pLink->ShareFolder();
        }
    } else if (settings.m_bAutoShare) {
        // Switching sharing off leaves an existing share in place.
        settings.m_bAutoShare = false;
        bSettings = true;
    }

    if (bSettings) {
        app.SaveSettings();
        if (bLink && pLink) pLink->ResetStamps(&lock);
        app.UpdateLynxEvents(SLynxChange::Whole());
        // The answer confirms the folders: the files are in them when it
        // comes.
        if (pLink) pLink->AnswerAfterEventFiles();
    }
    // The folders are meet settings: they reach the meet file with its save.
    if (bMeetChanged) app.SetModified();
    return "Events.html";
}

const char* OnGetSubmitLynxResult(CWebBuffer* /*pPage*/, CWebParams* pArgs, CDatabase* pMeet) {
    CLock lock(nullptr, -1);
    // Round and heat come counted from 1 (the first when missing).
    const int nEventId = GetIntArg(pArgs, "eventid", 0);
    const int nRound = GetIndexArg(pArgs, "roundid", 0);
    const int nHeat = GetIndexArg(pArgs, "heat", 0);

    // A board following the timing system shows this heat next.
    if (SScoreboardState* pState = GetApp().GetScoreboardState()) {
        pState->m_nTimingEventId = nEventId;
        pState->m_nTimingRound = nRound;
        pState->m_nTimingHeat = nHeat;
    }

    CEvent* pEvent = pMeet->GetEvent(nEventId, &lock);
    CRound* pRound = pEvent ? pEvent->GetRound(nRound, &lock) : nullptr;
    if (!pRound) return nullptr;
    bool bStored = false;

    if (const char* szWind = pArgs->Get("wind")) {
        CMark wind;
        if (wind.Parse(szWind, kMarkWind, *pMeet) && wind.IsValid() && nHeat >= 0 && nHeat < kMaxPushHeats) {
            *pRound->m_aHeatWinds.ElementAt(nHeat, &lock) = wind;
            bStored = true;
        }
    }

    for (int k = 0;; ++k) {
        const char* szLane = ArgK(pArgs, "lane", k);
        if (!szLane) break;
        const int nLane = counts::IndexFromOne(IntOfText(szLane));
        CResult* pRow = pMeet->FindRoundEntryAtHeatLane(nEventId, nRound, nHeat, nLane, &lock);
        CAthlete* pAthlete = pRow ? pMeet->GetAthlete(pRow->m_nAthleteId, &lock) : nullptr;
        if (!pAthlete) continue;
        const char* szName = ArgK(pArgs, "name", k);
        if (!szName) break;
        const std::string sName = std::string(pAthlete->m_szFirstName) + " " + pAthlete->m_szLastName;
        if (strcasecmp(szName, sName.c_str()) != 0) continue;
        if (!ArgK(pArgs, "team", k)) break;
        const char* szMark = ArgK(pArgs, "mark", k);
        if (!szMark) break;
        CMark mark;
        mark.Parse(szMark, kMarkTime, *pMeet);
        if (!mark.IsValid()) {
            // No time: the place holds the status word (DNF, DQ; SCR is DNS).
            const char* szPlace = ArgK(pArgs, "place", k);
            if (!szPlace) break;
            mark = CMark();
            mark.Parse(strcasecmp(szPlace, "SCR") == 0 ? "DNS" : szPlace, kMarkTime, *pMeet);
        }
        if (pRow->m_markResult.m_nSource != kMarkSourceTyped) {
            if (mark.IsValid()) {
                pRow->m_markResult = mark;
            } else {
                pRow->m_markResult.m_nValue = 0;
                pRow->m_markResult.m_nType = kMarkNone;
            }
            bStored = true;
        }
        if (!ArgK(pArgs, "user1", k)) break;
    }
    if (!bStored) return nullptr;
    // The events page shows the round done once its last time is in.
    pMeet->UpdateCombinedRoundDone(nEventId, nRound, &lock);
    GetApp().SetModified();
    return nullptr;
}
