// Small tools around seeding: seeding like events together under one host
// event, unseeding a round, the scratch pad of an event's entries and the
// seed note of a competitor's row.
#pragma once

class CDatabase;
class CWebBuffer;
class CWebParams;

// GET/POST "/CombineSeeding.html": the candidate events (same code, round
// count and round) and the making of their host.
const char* OnGetCombineSeeding(CWebBuffer* pPage, CWebParams* pArgs, CDatabase* pMeet);
const char* OnPostCombineSeeding(CWebBuffer* pPage, CWebParams* pArgs, CDatabase* pMeet);

// GET "/UnSeedEvent.html": unseeds the round ("eventid", "roundid"; see
// UnseedRound) and answers "/Events.html" in every case.
const char* OnGetUnSeedEvent(CWebBuffer* pPage, CWebParams* pArgs, CDatabase* pMeet);

// GET/POST "/ScratchList.html": the checklist of an event's entrants.
const char* OnGetScratchList(CWebBuffer* pPage, CWebParams* pArgs, CDatabase* pMeet);
const char* OnPostScratchList(CWebBuffer* pPage, CWebParams* pArgs, CDatabase* pMeet);

// GET/POST "/EditAthleteSeedNote.html": the note of a competitor's row.
const char* OnGetEditAthleteSeedNote(CWebBuffer* pPage, CWebParams* pArgs, CDatabase* pMeet);
const char* OnPostEditAthleteSeedNote(CWebBuffer* pPage, CWebParams* pArgs, CDatabase* pMeet);
