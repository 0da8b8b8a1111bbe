// The signals that end the program (SIGINT, SIGTERM, SIGHUP) and the main
// thread's wait for one of them or for the desktop window to close.  The
// signals are blocked before the first thread starts, so no other thread
// ever receives them; the main thread takes them from a signalfd.
#pragma once

class CDesktopWindow;

// Blocks SIGINT, SIGTERM and SIGHUP in the calling thread (threads started
// later inherit the mask) and ignores SIGPIPE.  Call at the top of main().
void BlockShutdownSignals();

// Waits until a shut-down signal arrives or, with an open window, until the
// window is closed; handles the window's events meanwhile.  Returns the
// signal number, or 0 when the window was closed or its display lost.
int WaitForShutdown(CDesktopWindow* pWindow);

// Raised once when the program begins to shut down (a signal, or the
// window closed), before it waits for the web workers: long work on a
// worker (an import being read) asks for it and gives up, so that the
// shut-down does not wait for it.  It cannot be lowered again.
void RaiseShutdownRequest();
bool IsShutdownRequested();

// Undoes BlockShutdownSignals for a process about to run another program.
// Async-signal-safe (for use between fork and exec).
void RestoreDefaultSignals();
