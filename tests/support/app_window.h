// The program's top-level window in an X server, followed as it is replaced.
//
// SDL may destroy its first X window and make a new one with the same title
// (when the OpenGL renderer needs a different visual), so a window found
// early can vanish a moment later. This helper only takes a window that is
// mapped and still the same after a short settle, and looks again whenever a
// query on the one it holds fails.
#pragma once

// clang-format off
#include <X11/Xlib.h>
// clang-format on

#include <cstdint>
#include <string>
#include <vector>

class AppWindow {
 public:
  // pid <= 0 matches any owner; otherwise _NET_WM_PID must equal it, which
  // keeps out a window of an earlier run not yet torn down.
  AppWindow(Display* display, std::string title, long pid);

  // Waits for a lasting window; false once timeoutMs have passed.
  bool Find(int timeoutMs);
  // The window held now, 0 before a successful Find.
  Window window() const { return window_; }

  // The class in the window's WM_CLASS, empty when it has none.
  std::string Class();
  // The window's size; false when no window can be found again.
  bool Size(int* width, int* height);
  // The top-left width x height pixels as 0xRRGGBB, row-major; empty when
  // no window can be found again.
  std::vector<std::uint32_t> Capture(int width, int height);
  // What a window manager sends when the user clicks the close button, to
  // the window that exists at this moment.
  bool RequestClose();

 private:
  Window Candidate();
  bool StillThere();

  Display* display_;
  std::string title_;
  long pid_;
  Window window_ = 0;
};

// Time allowed to find the window again after a query on it failed.
constexpr int kRefindMs = 30000;
