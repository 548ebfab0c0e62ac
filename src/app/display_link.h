// Whether the window system is still there once the user seems to have
// asked to quit. SDL 2 turns a lost Wayland connection (the compositor
// ended or crashed) into a plain quit event, the same event as a closed
// window; told apart here, it is the failure it is. (A lost X server needs
// nothing: Xlib ends the process itself, with status 1.)
#pragma once

#ifdef __linux__
// Ends the process with the error line and status 1 when the window's
// Wayland connection has failed; returns otherwise.
void EndIfDisplayLost();
#else
inline void EndIfDisplayLost() {}
#endif
