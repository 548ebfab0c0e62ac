// An Xvfb of the test's own, on a display it picks itself (-displayfd), with
// one client connection for looking at and talking to the program's window.
#pragma once

// clang-format off
#include <X11/Xlib.h>
// clang-format on

#include <memory>
#include <string>

#include "support/child_process.h"

class XServer {
 public:
  XServer();
  ~XServer();
  XServer(const XServer&) = delete;
  XServer& operator=(const XServer&) = delete;

  // Null when Xvfb is missing or did not start.
  Display* display() const { return display_; }
  // ":N", for the program's DISPLAY.
  const std::string& name() const { return name_; }

  // Ends the server with `signal` under its clients, and waits for it. The
  // test's own connection is closed first: Xlib would end this very process
  // at the next use of a broken one.
  void Stop(int signal);

 private:
  std::unique_ptr<ChildProcess> server_;
  std::string name_;
  Display* display_ = nullptr;
};
