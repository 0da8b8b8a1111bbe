// Running another program without a shell: the arguments go to it one by
// one, as given, so no text in them is ever interpreted.
#pragma once

#include <string>
#include <vector>

// Runs argv[0] (looked up on PATH) with the arguments and waits for it to
// end.  The program gets none of our descriptors but its standard input
// (its output goes to /dev/null).  A program still running after nTimeoutMs is killed and reaped.
// Returns its exit status, or -1 when it could not be started, was killed
// or ended by a signal.
int RunProgram(const std::vector<std::string>& aArgs, int nTimeoutMs = 10000);
