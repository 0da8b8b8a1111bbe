// The GET and POST route tables, one row per page.  Paths are compared
// without regard to case; the first matching row wins.  This is the only
// file that includes the page headers.
#include "routes.h"

#include "pages/setup/openmeet.h"
#include "web/dispatcher.h"

namespace {

const SRoute kGetRoutes[] = {
    {"/OpenMeet.html", OnGetOpenMeet},
    {"/CloseMeet.html", OnGetCloseMeet},
};

const SRouteTables kTables = {kGetRoutes, sizeof(kGetRoutes) / sizeof(kGetRoutes[0]), nullptr, 0};

}  // namespace

const SRouteTables& GetRouteTables() { return kTables; }
