// Finding and following the program's window by title and pid.
#include "support/app_window.h"

// clang-format off
#include <X11/Xatom.h>
#include <X11/Xutil.h>
// clang-format on

#include <chrono>
#include <thread>
#include <utility>

namespace {

using Clock = std::chrono::steady_clock;

// Long enough for SDL to have replaced its first window if it is going to:
// the replacement follows the first window's creation within one call.
constexpr auto kSettle = std::chrono::milliseconds(300);
constexpr auto kPollInterval = std::chrono::milliseconds(20);

// The process that owns a window, from the _NET_WM_PID that SDL sets.
long WindowPid(Display* display, Window window) {
  Atom type;
  int format;
  unsigned long items, left;
  unsigned char* data = nullptr;
  long pid = -1;
  if (XGetWindowProperty(display, window,
                         XInternAtom(display, "_NET_WM_PID", False), 0, 1,
                         False, XA_CARDINAL, &type, &format, &items, &left,
                         &data) == Success &&
      data != nullptr) {
    if (items == 1 && format == 32) pid = *reinterpret_cast<long*>(data);
    XFree(data);
  }
  return pid;
}

bool HasTitle(Display* display, Window window, const std::string& title) {
  char* name = nullptr;
  if (!XFetchName(display, window, &name) || name == nullptr) return false;
  const bool same = title == name;
  XFree(name);
  return same;
}

bool Viewable(Display* display, Window window) {
  XWindowAttributes attributes;
  return XGetWindowAttributes(display, window, &attributes) &&
         attributes.map_state == IsViewable;
}

}  // namespace

AppWindow::AppWindow(Display* display, std::string title, long pid)
    : display_(display), title_(std::move(title)), pid_(pid) {}

// The topmost mapped top-level window with the title and pid, or 0.
Window AppWindow::Candidate() {
  Window root, parent, *children = nullptr;
  unsigned count = 0;
  if (!XQueryTree(display_, DefaultRootWindow(display_), &root, &parent,
                  &children, &count))
    return 0;
  Window found = 0;
  // Children come bottom to top; a replacement is mapped above the rest.
  for (unsigned i = count; i-- > 0 && found == 0;) {
    const Window w = children[i];
    if (HasTitle(display_, w, title_) &&
        (pid_ <= 0 || WindowPid(display_, w) == pid_) && Viewable(display_, w))
      found = w;
  }
  if (children != nullptr) XFree(children);
  return found;
}

bool AppWindow::Find(int timeoutMs) {
  const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  Window seen = 0;
  auto seenSince = Clock::now();
  window_ = 0;
  for (;;) {
    const Window w = Candidate();
    const auto now = Clock::now();
    if (w != seen) {
      seen = w;
      seenSince = now;
    } else if (w != 0 && now - seenSince >= kSettle) {
      window_ = w;
      return true;
    }
    if (now >= deadline) return false;
    std::this_thread::sleep_for(kPollInterval);
  }
}

// The held window still exists, is mapped and is still the topmost match.
bool AppWindow::StillThere() { return window_ != 0 && Candidate() == window_; }

std::string AppWindow::Class() {
  if (!StillThere() && !Find(kRefindMs)) return "";
  XClassHint hint{};
  if (!XGetClassHint(display_, window_, &hint)) return "";
  const std::string name = hint.res_class != nullptr ? hint.res_class : "";
  XFree(hint.res_name);
  XFree(hint.res_class);
  return name;
}

bool AppWindow::Size(int* width, int* height) {
  for (int attempt = 0; attempt < 2; ++attempt) {
    XWindowAttributes attributes;
    if (window_ != 0 && XGetWindowAttributes(display_, window_, &attributes)) {
      *width = attributes.width;
      *height = attributes.height;
      return true;
    }
    if (!Find(kRefindMs)) return false;
  }
  return false;
}

std::vector<std::uint32_t> AppWindow::Capture(int width, int height) {
  std::vector<std::uint32_t> pixels;
  for (int attempt = 0; attempt < 2 && pixels.empty(); ++attempt) {
    XImage* image = window_ == 0 ? nullptr
                                 : XGetImage(display_, window_, 0, 0, width,
                                             height, AllPlanes, ZPixmap);
    if (image == nullptr) {
      if (!Find(kRefindMs)) break;
      continue;
    }
    pixels.reserve(static_cast<size_t>(width) * height);
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x)
        pixels.push_back(XGetPixel(image, x, y) & 0xFFFFFF);
    XDestroyImage(image);
  }
  return pixels;
}

bool AppWindow::RequestClose() {
  if (!StillThere() && !Find(kRefindMs)) return false;
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = window_;
  event.xclient.message_type = XInternAtom(display_, "WM_PROTOCOLS", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] =
      static_cast<long>(XInternAtom(display_, "WM_DELETE_WINDOW", False));
  event.xclient.data.l[1] = CurrentTime;
  XSendEvent(display_, window_, False, NoEventMask, &event);
  XSync(display_, False);
  return true;
}
