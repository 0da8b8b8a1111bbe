// The process-wide meet mutex.
#include "platform/meetmutex.h"

CMeetMutex& GetMeetMutex() {
    // Built exactly once, even when two threads ask at the same moment, and
    // never destroyed: arrays in static objects still take it while the
    // program exits.
    static CMeetMutex* s_pMutex = new CMeetMutex;
    return *s_pMutex;
}
