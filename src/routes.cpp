// The GET and POST route tables, one row per page.  Paths are compared
// without regard to case; the first matching row wins.  This is the only
// file that includes the page headers.
#include "routes.h"

#include "links/meetdownload.h"
#include "links/resultsupload.h"
#include "links/scoreboard_pages.h"
#include "links/siteuploads.h"
#include "links/timing_pages.h"
#include "pages/operations/cc_entry.h"
#include "pages/operations/classicentry.h"
#include "pages/operations/enterresults.h"
#include "pages/operations/eventdata.h"
#include "pages/operations/eventlist.h"
#include "pages/operations/eventorder.h"
#include "pages/operations/events.h"
#include "pages/operations/grid_entry.h"
#include "pages/operations/judges_places.h"
#include "pages/operations/lookups.h"
#include "pages/operations/markendpoints.h"
#include "pages/operations/seed_adjust.h"
#include "pages/operations/seed_tools.h"
#include "pages/operations/seedevent.h"
#include "pages/operations/teamscores.h"
#include "pages/setup/athlete_editor.h"
#include "pages/setup/athlete_list.h"
#include "pages/setup/bibs.h"
#include "pages/setup/division_manager.h"
#include "pages/setup/editevent.h"
#include "pages/setup/openmeet.h"
#include "pages/setup/registration_lookups.h"
#include "pages/setup/scoring_editor.h"
#include "pages/setup/setupevents.h"
#include "pages/setup/setupmeet.h"
#include "pages/setup/team_fees.h"
#include "pages/setup/team_relays.h"
#include "reports/announcer.h"
#include "reports/announcer_lists.h"
#include "reports/entry_exports.h"
#include "reports/full_results.h"
#include "reports/multi_results.h"
#include "reports/pdf_pages.h"
#include "reports/report_pages.h"
#include "reports/results_view.h"
#include "reports/team_scores.h"
#include "reports/tfrrs_export.h"
#include "reports/xml_results.h"
#include "web/dispatcher.h"
#include "web/htmlhelper.h"

namespace {

// Rows a GET request is looked up in; a POST is served from the separate table below, so a page
// that both shows and submits a form needs a row in each. The extension is part of the path:
// /EventList.json and an /EventList.html would be two different rows. No two paths here are equal
// once case is ignored, so the order of the rows decides nothing today. Adding /results.html below
// /Results.html would compile, but its handler would not be reached, because the earlier row
// matches first. The array takes its length from its rows, so a new page needs no count changed.
const SRoute kGetRoutes[] = {
    {"/AdjustSeeding.html", OnGetAdjustSeeding},
    {"/AllResults.html", OnGetAllResults},
    {"/Announcer.html", OnGetAnnouncer},
    {"/AnnouncerEventView.html", OnGetAnnouncerEventView},
    {"/AnnouncerOld.html", OnGetAnnouncerOld},
    {"/AnnouncerResultsList.html", OnGetAnnouncerResultsList},
    {"/AnnouncerTeamsList.html", OnGetAnnouncerTeamsList},
    {"/AnnouncerEventList2.html", OnGetAnnouncerEventList2},
    {"/AnnouncerAthletesList.html", OnGetAnnouncerAthletesList},
    {"/AnnouncerResultsView.html", OnGetAnnouncerResultsView},
    {"/AnnouncerTeamView.html", OnGetAnnouncerTeamView},
    {"/MultiResults.html", OnGetMultiResults},
    {"/Export.txt", OnGetExport},
    {"/export3.txt", OnGetExport3},
    {"/export4.txt", OnGetExport4},
    {"/export5.txt", OnGetExport5},
    {"/ExportStuff.txt", OnGetExportStuff},
    {"/FullResults.txt", OnGetFullResults},
    {"/TFRRS.csv", OnGetTFRRS},
    {"/xmlResults.xml", OnGetXmlResults},
    {"/AthleteList.html", OnGetAthleteList},
    {"/AthleteSeedList.html", OnGetAthleteSeedList},
    {"/AthleteList2.html", OnGetAthleteList2},
    {"/ATS.html", OnGetATS},
    {"/AutoCap.html", OnGetAutoCap},
    {"/BlankMeet.html", OnGetBlankMeet},
    {"/Buttons.html", OnGetButtons},
    {"/CalcAge.html", OnGetCalcAge},
    {"/CalcDivision.html", OnGetCalcDivision},
    {"/CalculateAge.html", OnGetCalculateAge},
    {"/ccEnterResults.html", OnGetCcEnterResults},
    {"/CheckDate.html", OnGetCheckDate},
    {"/Close.html", OnGetClose},
    {"/CloseMeet.html", OnGetCloseMeet},
    {"/CombineEvents.html", OnGetCombineEvents},
    {"/CombineSeeding.html", OnGetCombineSeeding},
    {"/EditAthleteSeedNote.html", OnGetEditAthleteSeedNote},
    {"/EditAthlete.html", OnGetEditAthlete},
    {"/EditEvent.html", OnGetEditEvent},
    {"/EnterResults.html", OnGetEnterResults},
    {"/error.html", OnGetError},
    {"/eventCount.html", OnGetEventCount},
    {"/EventList.json", OnGetEventList},
    {"/EventOrder.html", OnGetEventOrder},
    {"/events.html", OnGetEvents},
    {"/events2.html", OnGetEvents2},
    {"/EventsOverview.html", OnGetEventsOverview},
    {"/GetAthlete.html", OnGetGetAthlete},
    {"/GetAthleteSeed.html", OnGetGetAthleteSeed},
    {"/GetAthleteTeamAbb.html", OnGetGetAthleteTeamAbb},
    {"/GetEvent.json", OnGetGetEvent},
    {"/GetRelayTeamAbb.html", OnGetGetRelayTeamAbb},
    {"/GetRelayTeamName.html", OnGetGetRelayTeamName},
    {"/GetTeamScores.json", OnGetGetTeamScores},
    {"/heatsheet.html", OnGetHeatsheet},
    {"/GetUploadStatus.html", OnGetGetUploadStatus},
    {"/Header.html", OnGetHeader},
    {"/ImportLVCC.html", OnGetImportLVCC},
    {"/JD.html", OnGetJD},
    {"/LanePrefs.html", OnGetLanePrefs},
    {"/MultiReport.html", OnGetMultiReport},
    {"/Main.html", OnGetMain},
    {"/newenterresults.html", OnGetNewenterresults},
    {"/newenterResultsData.json", OnGetNewenterResultsData},
    {"/OldEditAthlete.html", OnGetOldEditAthlete},
    {"/OpenMeet.html", OnGetOpenMeet},
    {"/PdfHeatSheet.pdf", OnGetPdfHeatSheet},
    {"/PDFPreview.html", OnGetPDFPreview},
    {"/PrinterList.html", OnGetPrinterList},
    {"/RelayRegistration.html", OnGetRelayRegistration},
    {"/Results.html", OnGetResults},
    {"/ScoreBoardSend.html", OnGetScoreBoardSend},
    {"/ScoreBoardSendTeamScores.html", OnGetScoreBoardSendTeamScores},
    {"/ScratchList.html", OnGetScratchList},
    {"/SeedEvent.html", OnGetSeedEvent},
    {"/SetupEvents.html", OnGetSetupEvents},
    {"/SetupMeet.html", OnGetSetupMeet},
    {"/setPrinterDef.html", OnGetSetPrinterDef},
    {"/SubmitLynxResult.html", OnGetSubmitLynxResult},
    {"/TeamRelays.html", OnGetTeamRelays},
    {"/Test.html", OnGetTest},
    {"/TestEnterResults.html", OnGetTestEnterResults},
    {"/throw.html", OnGetThrow},
    {"/tree.css", OnGetTreeCss},
    {"/tree.js", OnGetTreeJs},
    {"/UnSeedEvent.html", OnGetUnSeedEvent},
    {"/UpdateCCResults.html", OnGetUpdateCCResults},
    {"/UpdateRoundStat.html", OnGetUpdateRoundStat},
    {"/UploadMeet.html", OnGetUploadMeet},
    {"/ValidateBirthday.html", OnGetValidateBirthday},
    {"/VerifyBib.html", OnGetVerifyBib},
    {"/ViewNormalResults.html", OnGetViewNormalResults},
    {"/ViewResultsold.html", OnGetViewResultsold},
    {"/ViewTeamResults.html", OnGetViewTeamResults},
    {"/Bibs.html", OnGetBibs},
    {"/Costs.html", OnGetCosts},
    {"/DivisionMan.html", OnGetDivisionMan},
    {"/EditScoring.html", OnGetEditScoring},
    {"/TeamCostSetup.html", OnGetTeamCostSetup},
};

// Rows for POST requests. Most paths here also stand in the GET table, with a handler of their
// own: /SeedEvent.html goes to OnGetSeedEvent or OnPostSeedEvent depending on the method. Five
// have no GET row: /CalcBreakPoints.html, /enterResultsSubmit.json, /FinalMarkCalc.html,
// /MarkConvert.html and /PrintCheckInSheets.html. The spelling may differ between the tables, as
// with /enterresults.html here and /EnterResults.html above; since case is ignored, both name the
// same page. Renaming a page that has both rows means changing both, or its form would load under
// one path and submit to another.
const SRoute kPostRoutes[] = {
    {"/AdjustSeeding.html", OnPostAdjustSeeding},
    {"/ATS.html", OnPostATS},
    {"/CalcBreakPoints.html", OnPostCalcBreakPoints},
    {"/CombineSeeding.html", OnPostCombineSeeding},
    {"/EditAthleteSeedNote.html", OnPostEditAthleteSeedNote},
    {"/EditAthlete.html", OnPostEditAthlete},
    {"/EditEvent.html", OnPostEditEvent},
    {"/enterresults.html", OnPostEnterresults},
    {"/enterResultsSubmit.json", OnPostEnterResultsSubmit},
    {"/EventOrder.html", OnPostEventOrder},
    {"/FinalMarkCalc.html", OnPostFinalMarkCalc},
    {"/JD.html", OnPostJD},
    {"/MarkConvert.html", OnPostMarkConvert},
    {"/MultiReport.html", OnPostMultiReport},
    {"/PrinterList.html", OnPostPrinterList},
    {"/PrintCheckInSheets.html", OnPostPrintCheckInSheets},
    {"/ScratchList.html", OnPostScratchList},
    {"/SeedEvent.html", OnPostSeedEvent},
    {"/Bibs.html", OnPostBibs},
    {"/DivisionMan.html", OnPostDivisionMan},
    {"/EditScoring.html", OnPostEditScoring},
    {"/TeamCostSetup.html", OnPostTeamCostSetup},
};

// Pairs each table with its row count, worked out at compile time as the array's bytes divided by
// one row's bytes, so the 22 POST rows give 22. The tables have no end marker, which makes these
// counts the only sign of where they stop. The division holds only while the names are real
// arrays: applied to a pointer it would compile and give a wrong count. The values are filled in
// by position, GET rows and count before POST rows and count. Both halves have the same types, so
// swapping them would go unnoticed by the compiler and send each method to the other's handlers.
const SRouteTables kTables = {kGetRoutes, sizeof(kGetRoutes) / sizeof(kGetRoutes[0]), kPostRoutes,
                              sizeof(kPostRoutes) / sizeof(kPostRoutes[0])};

}  // namespace

// Hands out a reference to the one constant object above, which lasts as long as the program; the
// caller neither copies nor frees it, and repeated calls give the same object. It is the only way
// to the tables from elsewhere, as the unnamed namespace keeps their names local. The header
// merely forward-declares SRouteTables, so code that passes the reference on can do with that,
// while code that reads the rows or counts needs the full definition of the type.
const SRouteTables& GetRouteTables() { return kTables; }
