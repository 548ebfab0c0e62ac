// The built program in a real X server: Xvfb on a free display, started
// here. Window title and size, the picture, and the ways the program ends.
// gtest before Xlib: Xlib's macros (None, Bool) break gtest's headers.
#include <gtest/gtest.h>
// clang-format off
#include <X11/Xlib.h>
#include <X11/Xatom.h>
#include <X11/Xutil.h>
// clang-format on
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <iostream>
#include <memory>
#include <string>
#include <thread>

#include "support/child_process.h"
#include "support/clean_exit.h"
#include "support/memcheck.h"

namespace {

using Clock = std::chrono::steady_clock;

// An Xvfb of our own; -displayfd makes it pick a free display and tell us.
class XServer {
 public:
  XServer() {
    const std::string xvfb = FindOnPath("Xvfb");
    if (xvfb.empty()) return;
    server_.reset(new ChildProcess({xvfb, "-displayfd", "1", "-screen", "0",
                                    "640x480x24", "-nolisten", "tcp"}));
    const std::string line = server_->ReadLine(10000);
    if (line.empty()) return;
    name_ = ":" + line;
    display_ = XOpenDisplay(name_.c_str());
    // A window may vanish between listing it and asking for its name;
    // Xlib's default handler would end the test for that.
    XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
  }
  ~XServer() {
    if (display_ != nullptr) XCloseDisplay(display_);
  }
  Display* display() const { return display_; }
  const std::string& name() const { return name_; }

 private:
  std::unique_ptr<ChildProcess> server_;
  std::string name_;
  Display* display_ = nullptr;
};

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

// The top-level window of process `pid` titled `title`, or 0 once the time
// is up. The pid keeps a window of an earlier run, not yet torn down, out.
Window FindWindow(Display* display, const char* title, long pid,
                  int timeoutMs) {
  const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  while (Clock::now() < deadline) {
    Window root, parent, *children = nullptr;
    unsigned count = 0;
    XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children,
               &count);
    Window found = 0;
    for (unsigned i = 0; i < count && found == 0; ++i) {
      char* name = nullptr;
      if (XFetchName(display, children[i], &name) && name != nullptr) {
        if (std::string(name) == title &&
            WindowPid(display, children[i]) == pid)
          found = children[i];
        XFree(name);
      }
    }
    if (children != nullptr) XFree(children);
    if (found != 0) return found;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return 0;
}

// What a window manager sends when the user clicks the close button.
void RequestClose(Display* display, Window window) {
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] =
      static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
  event.xclient.data.l[1] = CurrentTime;
  XSendEvent(display, window, False, NoEventMask, &event);
  XFlush(display);
}

struct Picture {
  int pixels = 0, pureRed = 0, blueish = 0, green = 0;
};

Picture Capture(Display* display, Window window) {
  Picture picture;
  XImage* image =
      XGetImage(display, window, 0, 0, 400, 400, AllPlanes, ZPixmap);
  if (image == nullptr) return picture;
  for (int y = 0; y < 400; ++y)
    for (int x = 0; x < 400; ++x) {
      const unsigned long p = XGetPixel(image, x, y);
      const unsigned r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
      ++picture.pixels;
      picture.pureRed += r == 255 && g == 0 && b == 0;
      picture.blueish += b >= 64;
      picture.green += g != 0;
    }
  XDestroyImage(image);
  return picture;
}

class EndToEnd : public testing::Test {
 protected:
  void SetUp() override {
    if (FindOnPath("Xvfb").empty())
      GTEST_SKIP() << "Xvfb is not installed (apt-get install xvfb)";
    ASSERT_NE(x.display(), nullptr) << "Xvfb did not start";
  }
  // Starts the program and waits for its window.
  Window Start(std::vector<std::string> args = {}) {
    args.insert(args.begin(), TESSALOOM_EXE);
    // In sanitized builds: the X11 path loads Mesa and D-Bus, which keep a
    // few allocations at exit that LeakSanitizer cannot even name once the
    // driver is unloaded. Leaks of ours are checked by the headless runs.
    app.reset(new ChildProcess(
        args, {"DISPLAY=" + x.name(),
               "ASAN_OPTIONS=detect_leaks=0:halt_on_error=1"}));
    return FindWindow(x.display(), "Tessaloom", app->pid(), 15000);
  }
  XServer x;
  std::unique_ptr<ChildProcess> app;
};

TEST_F(EndToEnd, ShowsTheFieldAndEndsOnACloseRequest) {
  const Window window = Start({"--size", "9", "ignored"});
  ASSERT_NE(window, 0u) << "no window titled Tessaloom";
  XWindowAttributes attributes;
  ASSERT_TRUE(XGetWindowAttributes(x.display(), window, &attributes));
  EXPECT_EQ(attributes.width, 400);
  EXPECT_EQ(attributes.height, 400);

  // Wait for the first frames, then look: red field, blue seeds, no green.
  Picture picture;
  const auto deadline = Clock::now() + std::chrono::seconds(10);
  while (picture.pureRed == 0 && Clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    picture = Capture(x.display(), window);
  }
  EXPECT_GT(picture.pureRed, picture.pixels / 2);
  EXPECT_GT(picture.blueish, 0);
  EXPECT_EQ(picture.green, 0);

  EXPECT_TRUE(app->Running());
  RequestClose(x.display(), window);
  ExpectCleanExit(app->Wait(5000));
}

TEST_F(EndToEnd, SignalsEndThroughTheNormalShutdown) {
  for (int signal : {SIGINT, SIGTERM}) {
    ASSERT_NE(Start(), 0u);
    app->Signal(signal);
    ExpectCleanExit(app->Wait(5000), "signal " + std::to_string(signal));
  }
}

TEST_F(EndToEnd, UnderMemcheckWithTheRealRenderer) {
  const std::string unavailable = MemcheckUnavailable();
  if (!unavailable.empty()) GTEST_SKIP() << unavailable;
  // The preloaded probe sends the close request after 50 frames.
  const MemcheckResult result =
      RunMemcheck({TESSALOOM_EXE},
                  {"DISPLAY=" + x.name(), "LD_PRELOAD=" FRAME_PROBE,
                   "PROBE_CLOSE_AFTER=50"},
                  600000);
  ExpectCleanExit(result.child, result.report);
  std::cout << MemcheckSummary(result.report);
}

TEST(EndToEndNoVideo, UnknownVideoDriverPrintsTheErrorLineAndExits1) {
  const ChildResult result =
      RunChild({TESSALOOM_EXE}, {"SDL_VIDEODRIVER=no-such-driver"});
  EXPECT_TRUE(result.exited);
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.out, "Error in CSDL::Init : no-such-driver not available\n");
}

}  // namespace
