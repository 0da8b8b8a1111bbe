// Fuzz entry: one request, as the server reads it off a connection, through
// the dispatcher to the timing system's routes (the result push and the
// board's follow-the-timing switch) on the exports fixture meet (its 100
// Meters, event 1, has Al Ames in heat 1, lane 4).  Any other path goes
// where the dispatcher sends it (a static file of a document root that does
// not exist, the not-found page).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "core/database.h"
#include "core/meetfile.h"
#include "fuzzconnection.h"
#include "links/scoreboard_pages.h"
#include "links/scoreboardstate.h"
#include "links/timing_pages.h"
#include "web/answer.h"
#include "web/appservices.h"
#include "web/countingapp.h"
#include "web/dispatcher.h"
#include "web/webbuffer.h"
#include "web/webserver.h"

namespace {

// What the timing routes ask of the application: the board's state; the
// rest is counted or does nothing.
class CFuzzApp : public CCountingApp {
public:
    SScoreboardState* GetScoreboardState() override { return &m_state; }

private:
    SScoreboardState m_state;
};

const SRoute kGet[] = {
    {"/FourceLynxScoreboard.html", OnGetFourceLynxScoreboard},
    {"/SubmitLynxResult.html", OnGetSubmitLynxResult},
};
const SRouteTables kRoutes = {kGet, sizeof kGet / sizeof kGet[0], nullptr, 0};

SWebServer* Server() {
    static SWebServer* pServer = [] {
        static CFuzzApp app;
        SetApp(&app);
        auto* pMeet = new CDatabase;
        if (!LoadMeetFile(pMeet, std::string(LORVANE_TESTS_DIR) + "/fixtures/lvm/exports-v12.lvm")) abort();
        auto* p = new SWebServer;
        p->m_pContext = pMeet;
        p->m_pRoutes = &kRoutes;
        p->m_sRoot = "/nonexistent-lorvane-document-root/";
        return p;
    }();
    return pServer;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize) {
    SWebServer* pServer = Server();
    SFuzzConnection connection(pData, nSize);
    if (!connection.IsOpen()) return 0;
    CWebBuffer request;
    CWebBuffer page;
    CAnswer answer;
    HandleRequest(pServer, connection.server, &request, &page, &answer);
    // What the server sends at once (the socket holds the largest answer).
    if (!answer.IsEmpty() && SetNonBlocking(connection.server)) answer.SendWhatFits(connection.server);
    return 0;
}
