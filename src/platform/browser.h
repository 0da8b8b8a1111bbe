// Opening an address in the user's browser.
#pragma once

#include <string>

// Hands the address to "xdg-open" (found on PATH) and returns at once: the
// opener runs detached (double fork, no shell, nothing to reap) with the
// program's other descriptors closed and the default signal set-up.  When
// xdg-open cannot be found nothing happens.
void LaunchBrowser(const std::string& sUrl);
