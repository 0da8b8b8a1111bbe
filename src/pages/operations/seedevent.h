// The seeding page of one event round and what its script asks for: the
// page with its settings and break markers, the submit that stores the
// settings and seeds the round, the break-point preview and the lane order
// of a lane count.
#pragma once

class CDatabase;
class CWebBuffer;
class CWebParams;

// GET /SeedEvent.html?eventid=&roundid=: the page, or a redirect to the
// error page when the event or round is missing.
const char* OnGetSeedEvent(CWebBuffer* pPage, CWebParams* pArgs, CDatabase* pMeet);
// POST /SeedEvent.html: stores the round's orders and fill-fast flag and
// the event's lane type and count, then seeds the round with the posted
// competitor order and break markers.  Answers "OK", "Error: <n>" with the
// seeding's result, or a validation message (nothing seeded).
const char* OnPostSeedEvent(CWebBuffer* pPage, CWebParams* pArgs, CDatabase* pMeet);
// POST /CalcBreakPoints.html: "break" (the page's markers), "lanes",
// "maxfast" and "eventid"; answers the markers after splitting the groups
// to the limit, one digit each, or nothing when a piece is missing.
const char* OnPostCalcBreakPoints(CWebBuffer* pPage, CWebParams* pArgs, CDatabase* pMeet);
// GET /LanePrefs.html?lanes=L: the lanes in seed order as four-digit
// numbers; nothing for L below 1 or above 9999.  Takes no meet lock.
const char* OnGetLanePrefs(CWebBuffer* pPage, CWebParams* pArgs, CDatabase* pMeet);
