// Attaches standard output to the console the program was started from.
#include "app/console.h"

#include <windows.h>

#include <cstdio>

void UseParentConsole() {
  // Already redirected to a file or a pipe: written there, as it is.
  const HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
  if (out != nullptr && out != INVALID_HANDLE_VALUE &&
      GetFileType(out) != FILE_TYPE_UNKNOWN)
    return;
  // Started from Explorer or the Start menu: there is no console to join.
  if (!AttachConsole(ATTACH_PARENT_PROCESS)) return;
  if (std::freopen("CONOUT$", "w", stdout) == nullptr) return;
  // Straight to the console: the line must be out before exit.
  std::setvbuf(stdout, nullptr, _IONBF, 0);
}
