// On Linux, asks the window's Wayland connection whether it has failed.
// The call is looked up in the Wayland client library that SDL itself
// loaded, so the program does not link it: a system with X11 alone has
// none, and the portable archive's SDL loads it only where it exists.
#include "app/display_link.h"

#include <SDL_syswm.h>
#include <dlfcn.h>
#include <poll.h>
#include <signal.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "framework/CCanvas.h"
#include "framework/CSDL.h"

struct wl_display;

namespace {

using DisplayCall = int (*)(wl_display*);

// The window's connection and the calls that ask it; null when the window
// is not on Wayland.
wl_display* display = nullptr;
DisplayCall getError = nullptr;
DisplayCall getFd = nullptr;

void FindWaylandLink() {
#ifdef SDL_VIDEO_DRIVER_WAYLAND
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!sdl.GetWindowWMInfo(canvas.window, &info) ||
      info.subsystem != SDL_SYSWM_WAYLAND)
    return;
  // Only a copy already loaded: on Wayland, SDL's. It stays loaded.
  void* client = dlopen("libwayland-client.so.0", RTLD_LAZY | RTLD_NOLOAD);
  if (client == nullptr) return;
  getError =
      reinterpret_cast<DisplayCall>(dlsym(client, "wl_display_get_error"));
  getFd = reinterpret_cast<DisplayCall>(dlsym(client, "wl_display_get_fd"));
  if (getError == nullptr || getFd == nullptr) getError = getFd = nullptr;
  display = info.info.wl.display;
#endif  // else an SDL built without Wayland
}

// The connection has failed for good once the library says so (the
// compositor went away, or ended it for a protocol error), or once the
// compositor's end of the socket is closed, which the library learns only
// when a thread of SDL's reads it; poll() reads nothing.
bool WaylandConnectionFailed() {
  if (getError == nullptr) return false;
  if (getError(display) != 0) return true;
  pollfd socket{getFd(display), POLLIN, 0};
  return poll(&socket, 1, 0) == 1 && (socket.revents & (POLLHUP | POLLERR));
}

[[noreturn]] void EndWithTheLine() {
  sdl.Fatal("CSDL::PollEvent", "Lost the connection to the Wayland compositor");
}

// The watch. Never destroyed: the process may end from inside it.
std::thread* watcher = nullptr;
std::mutex watchMutex;
std::condition_variable watchStop;
bool stopping = false;

void Watch() {
  std::unique_lock<std::mutex> lock(watchMutex);
  while (!watchStop.wait_for(lock, std::chrono::milliseconds(100),
                             [] { return stopping; }))
    if (WaylandConnectionFailed()) EndWithTheLine();
}

}  // namespace

void WatchDisplay() {
  // A write to an X server that has gone must fail, so that Xlib reports
  // the loss and ends the process with status 1; SIGPIPE would end it by a
  // signal first (seen when the server is killed as the program writes).
  signal(SIGPIPE, SIG_IGN);
  FindWaylandLink();
  if (getError != nullptr) watcher = new std::thread(Watch);
}

void EndIfDisplayLost() {
  if (watcher != nullptr) {
    // Joined before the window goes, and with it the connection the watch
    // asks; a watch that is ending the process never returns here.
    {
      std::lock_guard<std::mutex> lock(watchMutex);
      stopping = true;
    }
    watchStop.notify_one();
    watcher->join();
  }
  if (WaylandConnectionFailed()) EndWithTheLine();
}
