// On Linux, asks the window's Wayland connection whether it has failed.
// The call is looked up in the Wayland client library that SDL itself
// loaded, so the program does not link it: a system with X11 alone has
// none, and the portable archive's SDL loads it only where it exists.
#include "app/display_link.h"

#include <SDL_syswm.h>
#include <dlfcn.h>

#include "framework/CCanvas.h"
#include "framework/CSDL.h"

namespace {

bool WaylandConnectionFailed() {
#ifdef SDL_VIDEO_DRIVER_WAYLAND
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!sdl.GetWindowWMInfo(canvas.window, &info) ||
      info.subsystem != SDL_SYSWM_WAYLAND)
    return false;
  // Only a copy already loaded: on Wayland, SDL's.
  void* client = dlopen("libwayland-client.so.0", RTLD_LAZY | RTLD_NOLOAD);
  if (client == nullptr) return false;
  using GetError = int (*)(wl_display*);
  const auto getError =
      reinterpret_cast<GetError>(dlsym(client, "wl_display_get_error"));
  // Non-zero once the connection has failed for good: the compositor went
  // away, or ended it for a protocol error.
  const bool failed =
      getError != nullptr && getError(info.info.wl.display) != 0;
  dlclose(client);
  return failed;
#else
  return false;  // an SDL built without Wayland
#endif
}

}  // namespace

void EndIfDisplayLost() {
  if (WaylandConnectionFailed())
    sdl.Fatal("CSDL::PollEvent",
              "Lost the connection to the Wayland compositor");
}
