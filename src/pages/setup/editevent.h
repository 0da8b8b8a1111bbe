// The event editor: the form that creates an event, changes its settings
// and the scheme of its rounds (heat order, order within the heat, the
// place-maximum flag and the qualifying size of each round; the parts of a
// combined event), or deletes it; and the save that offers to merge a
// duplicate into its twin.
#pragma once

class CEvent;
class CWebBuffer;
class CWebParams;
class CDatabase;

// GET "/EditEvent.html?eventid=": the form of that event, or of a new one
// for a negative id.  An unknown id redirects to
// "error.html?error=Unable+to+find+event+id.".  Heat orders and orders
// within the heat outside their codes are set to random, and a
// cross-country event without scoring or displacing places gets 5, 7 and
// tie breaker 6; when that changed the event the meet is marked modified.
const char* OnGetEditEvent(CWebBuffer* pPage, CWebParams* pArgs, CDatabase* pMeet);

// POST "/EditEvent.html": the delete request ("Event has been deleted." or
// "There was an error deleting the event."), or the form stored into the
// event (a new one for a negative id).  Answers the redirect
// "SetupEvents.html", the combine prompt when the saved event duplicates
// another, "/error.html?error=Unable+to+find+event." for an unknown id, or
// "Error.html?error=Invalid+Number+Of+Rounds." for a round count the event
// cannot take (the fields read before it stay stored).
const char* OnPostEditEvent(CWebBuffer* pPage, CWebParams* pArgs, CDatabase* pMeet);

// The position of the event's type in the form's type select: Track 0,
// Relay 1, Horizontal 2, Vertical 3, Combined 4, Cross Country 5, Road
// Race 6; the tests of the bits 4, 8, 1, 2, 16, 128, 64 run in that order,
// each overriding the last.
int EventTypePosition(int nType);
// The position of the event's round scheme in the rounds select: the count
// minus 1; with the sectioned bit 4 for a running event, 3 for a field
// event; a combined event always its count minus 1.  -1 (nothing selected)
// beyond the options the select has for the event's kind.
int RoundSchemePosition(const CEvent& event);
