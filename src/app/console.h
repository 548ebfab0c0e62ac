// Where the error line goes on Windows. A GUI program has no console: when
// it is started from one (Command Prompt, PowerShell, Windows Terminal) and
// its output is not redirected, its standard output goes nowhere. This
// attaches it to that console, so the line shows there as it does on
// Linux; double-clicked, the program still opens no console window.
#pragma once

#ifdef _WIN32
void UseParentConsole();
#else
inline void UseParentConsole() {}
#endif
