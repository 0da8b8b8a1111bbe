// The one process-wide mutex that guards all meet data.  Code takes it only
// through CLock (core/lock.h); this is the raw mutex underneath.
#pragma once

#include <mutex>

// Recursive, so a thread that holds it may take it again; timed, so callers
// can give up after a time-out.
using CMeetMutex = std::recursive_timed_mutex;

// The meet mutex, made on first use (race-free) and kept for the whole run.
CMeetMutex& GetMeetMutex();
