// A Wayland compositor of the test's own: weston on its X11 backend, inside
// an Xvfb of its own, so it has a seat (SDL 2.26 crashes inside SDL_Init
// under a compositor without one, such as weston's headless backend). Its
// socket and runtime folder are the test's; its log goes to a file there.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "support/child_process.h"
#include "support/x_server.h"

class WaylandCompositor {
 public:
  WaylandCompositor();
  ~WaylandCompositor();
  WaylandCompositor(const WaylandCompositor&) = delete;
  WaylandCompositor& operator=(const WaylandCompositor&) = delete;

  // Why no compositor can be started here (weston or Xvfb missing), or
  // empty.
  static std::string Missing();
  // Empty once the compositor takes clients; otherwise why it does not.
  const std::string& trouble() const { return trouble_; }

  // The environment of a client of it, for SDL on Wayland: no DISPLAY, so
  // nothing can fall back to X11.
  std::vector<std::string> ClientEnvironment() const;

  // Ends the compositor with `signal` under its clients, and waits for it.
  void Stop(int signal);

  // The tail of weston's log, for a failure's message.
  std::string Log() const;

 private:
  XServer x_;
  std::string runtime_;
  std::unique_ptr<ChildProcess> weston_;
  std::string trouble_;
};
