// The server program: builds the application object, runs it until its
// window is closed or it is told to stop (SIGINT, SIGTERM, SIGHUP), and
// shuts it down in order, saving the open meet.
#include "app/serverapp.h"
#include "platform/memory.h"
#include "platform/shutdownsignal.h"
#include "routes.h"

int main() {
    BoundHeapRetention();
    // Before the first thread starts, so that no thread but this one ever
    // takes the shut-down signals.
    BlockShutdownSignals();
    CServerApp app(CServerApp::CurrentDirectory(), &GetRouteTables());
    if (app.InitInstance()) app.Run();
    return app.ExitInstance();
}
