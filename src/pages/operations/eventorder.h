// The order-of-events page: officials drag the event rounds into the
// running order, and its submit renumbers the rounds.
#pragma once

class CDatabase;
class CWebBuffer;
class CWebParams;

// GET "/EventOrder.html": the drag-and-drop page over every event round of
// the running order.
const char* OnGetEventOrder(CWebBuffer* pPage, CWebParams* pArgs, CDatabase* pMeet);
// POST "/EventOrder.html": `count`, then `eventid<i>` and `roundid<i>` for i
// from 0 to count - 1 in the new order.  Answers "OK", "Invalid Count" or
// "Error on line <i>" (rounds renumbered before line i keep their numbers).
const char* OnPostEventOrder(CWebBuffer* pPage, CWebParams* pArgs, CDatabase* pMeet);
