// Unseeding: taking a seeded round's rows away again, so that the round can
// be seeded anew.
#pragma once

class CDatabase;
class CLock;

// Removes every row of round nRound from each event seeded in it (a
// sectioned race: its sections in round 0 and its open sections in round 1),
// unscratching the entries of the removed rows, clears the rounds' status
// and host link, and deletes the event when it is a combined-seeding host.
// False when the event or the round is missing: nothing changed.
bool UnseedRound(CDatabase* pMeet, int nEventId, int nRound, CLock* pLock);
