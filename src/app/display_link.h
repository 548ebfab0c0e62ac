// Whether the window system is still there. SDL 2 turns a lost Wayland
// connection (the compositor ended or crashed) into a plain quit event, the
// same event as a closed window, or, lost at some moments, into no event
// at all: SDL then spins inside its event poll for good. Told apart here,
// it is the failure it is. (A lost X server needs only SIGPIPE ignored:
// Xlib then ends the process itself, with status 1.)
#pragma once

#ifdef __linux__
// From the frame loop's start, SIGPIPE is ignored, and a thread asks the
// window's Wayland connection every tenth of a second whether it has
// failed, and ends the process with the error line and status 1 if it has.
void WatchDisplay();
// At the quit: stops the watch, then ends the process the same way when
// the connection has failed; returns otherwise.
void EndIfDisplayLost();
#else
inline void WatchDisplay() {}
inline void EndIfDisplayLost() {}
#endif
