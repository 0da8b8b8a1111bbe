// Judge's places: a form listing a round's competitors in placing order,
// one box each for a place given by hand, which placing then puts first.
#pragma once

class CDatabase;
class CWebBuffer;
class CWebParams;

// GET "/JD.html" ("eventid", "roundid"): the form; POST "/JD.html": stores
// every "jd<athlete id>" box into that athlete's row of the round.
const char* OnGetJD(CWebBuffer* pPage, CWebParams* pArgs, CDatabase* pMeet);
const char* OnPostJD(CWebBuffer* pPage, CWebParams* pArgs, CDatabase* pMeet);
