// Starts weston in an Xvfb and waits for its socket.
#include "support/wayland_compositor.h"

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

namespace {

// Weston's --socket, the constructor's wait, the clients' WAYLAND_DISPLAY and the destructor's
// cleanup all use this one name. It is looked up inside XDG_RUNTIME_DIR, so compositors running
// side by side do not clash.
const std::string kSocket = "tessaloom-test";
// A loaded machine can take a while to bring weston up.
constexpr int kStartMs = 60000;
constexpr int kStopMs = 30000;

bool IsSocket(const std::string& path) {
  struct stat info;
  return stat(path.c_str(), &info) == 0 && S_ISSOCK(info.st_mode);
}

}  // namespace

std::string WaylandCompositor::Missing() {
  if (FindOnPath("weston").empty())
    return "weston is not installed (apt-get install weston xkb-data)";
  if (FindOnPath("Xvfb").empty())
    return "Xvfb, for weston's X11 backend, is not installed (apt-get "
           "install xvfb)";
  return "";
}

WaylandCompositor::WaylandCompositor() {
  trouble_ = Missing();
  if (!trouble_.empty()) return;
  // x_ is a member, so its Xvfb has been started before this body runs, and it outlives weston_,
  // which draws on it.
  if (x_.display() == nullptr) {
    trouble_ = "Xvfb did not start";
    return;
  }
  // A runtime folder of its own, private as Wayland wants it.
  const char* tmp = std::getenv("TMPDIR");
  std::string folder =
      std::string(tmp != nullptr && tmp[0] != '\0' ? tmp : "/tmp") +
      "/tessaloom-wayland.XXXXXX";
  // mkdtemp fills in the X's in place. runtime_ is set only after it succeeds, so an empty
  // runtime_ tells the destructor there is no folder to remove.
  if (mkdtemp(&folder[0]) == nullptr) {
    trouble_ = "could not make a runtime folder in " + folder;
    return;
  }
  runtime_ = folder;
  weston_.reset(new ChildProcess(
      {FindOnPath("weston"), "--backend=x11-backend.so", "--use-pixman",
       "--socket=" + kSocket, "--width=640", "--height=480", "--idle-time=0",
       "--log=" + runtime_ + "/weston.log"},
      {"DISPLAY=" + x_.name(), "XDG_RUNTIME_DIR=" + runtime_, "WAYLAND_DISPLAY",
       "WAYLAND_SOCKET"}));
  const auto deadline =
      std::chrono::steady_clock::now() + std::chrono::milliseconds(kStartMs);
  // The socket's appearance is the sign that clients can connect. A weston that has already ended
  // stops the wait early, not after the full minute.
  while (!IsSocket(runtime_ + "/" + kSocket)) {
    if (!weston_->Running() || std::chrono::steady_clock::now() > deadline) {
      trouble_ = "weston did not start: " + Log();
      return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
}

WaylandCompositor::~WaylandCompositor() {
  weston_.reset();  // killed and reaped before its folder goes
  if (runtime_.empty()) return;
  // What a killed weston leaves behind.
  for (const std::string& name :
       {std::string("/weston.log"), "/" + kSocket, "/" + kSocket + ".lock"})
    std::remove((runtime_ + name).c_str());
  // rmdir takes only an empty folder, so any further file weston leaves there must join the list
  // above.
  rmdir(runtime_.c_str());
}

std::vector<std::string> WaylandCompositor::ClientEnvironment() const {
  // A bare name takes the variable out of the client's environment. An inherited WAYLAND_SOCKET
  // would win over WAYLAND_DISPLAY in libwayland.
  return {"DISPLAY", "WAYLAND_SOCKET", "WAYLAND_DISPLAY=" + kSocket,
          "XDG_RUNTIME_DIR=" + runtime_, "SDL_VIDEODRIVER=wayland"};
}

void WaylandCompositor::Stop(int signal) {
  // Null when the constructor gave up before starting weston.
  if (weston_ == nullptr) return;
  weston_->Signal(signal);
  weston_->Wait(kStopMs);
}

std::string WaylandCompositor::Log() const {
  std::ifstream in(runtime_ + "/weston.log");
  std::ostringstream text;
  text << in.rdbuf();
  const std::string log = text.str();
  // A 5000-byte log is returned from byte 3000 on; a log that cannot be opened gives an empty
  // string.
  return log.size() > 2000 ? log.substr(log.size() - 2000) : log;
}
