// The built program in a real X server: Xvfb on a free display, started
// here. Window title and size, the picture, and the ways the program ends.
// gtest before Xlib: Xlib's macros (None, Bool) break gtest's headers.
#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <iostream>
#include <memory>
#include <string>
#include <thread>

#include "support/app_window.h"
#include "support/child_process.h"
#include "support/clean_exit.h"
#include "support/memcheck.h"
#include "support/picture.h"
#include "support/x_server.h"

namespace {

using Clock = std::chrono::steady_clock;

// Generous for a loaded two-core machine running the sanitized build: the
// program's first frame waits for Mesa's software OpenGL to start.
constexpr int kWindowMs = 60000;
constexpr int kPictureMs = 60000;
constexpr int kExitMs = 30000;

class EndToEnd : public testing::Test {
 protected:
  void SetUp() override {
    if (FindOnPath("Xvfb").empty())
      GTEST_SKIP() << "Xvfb is not installed (apt-get install xvfb)";
    ASSERT_NE(x.display(), nullptr) << "Xvfb did not start";
  }
  // Starts the program and waits for its lasting window.
  bool Start(std::vector<std::string> args = {}) {
    args.insert(args.begin(), TESSALOOM_EXE);
    args = Built(args);
    // In sanitized builds: the X11 path loads Mesa and D-Bus, which keep a
    // few allocations at exit that LeakSanitizer cannot even name once the
    // driver is unloaded. Leaks of ours are checked by the headless runs.
    app.reset(new ChildProcess(
        args, {"DISPLAY=" + x.name(),
               "ASAN_OPTIONS=detect_leaks=0:halt_on_error=1"}));
    window.reset(new AppWindow(x.display(), "Tessaloom", app->pid()));
    return window->Find(kWindowMs);
  }
  XServer x;
  std::unique_ptr<ChildProcess> app;
  std::unique_ptr<AppWindow> window;
};

TEST_F(EndToEnd, ShowsTheFieldAndEndsOnACloseRequest) {
  ASSERT_TRUE(Start({"--size", "9", "ignored"}))
      << "no window titled Tessaloom";
  int width = 0, height = 0;
  ASSERT_TRUE(window->Size(&width, &height));
  EXPECT_EQ(width, 400);
  EXPECT_EQ(height, 400);

  // Wait for the first frames, then look: a red field, blue seeds, no green.
  Picture picture;
  const auto deadline = Clock::now() + std::chrono::milliseconds(kPictureMs);
  while (picture.red == 0 && Clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    picture = Summarise(window->Capture(400, 400));
  }
  EXPECT_EQ(picture.pixels, 400 * 400);
  EXPECT_GT(picture.red, picture.pixels / 2);
  EXPECT_GT(picture.blueish, 0);
  EXPECT_EQ(picture.green, 0);

  EXPECT_TRUE(app->Running());
  EXPECT_TRUE(window->RequestClose());
  ExpectCleanExit(app->Wait(kExitMs));
}

TEST_F(EndToEnd, SignalsEndThroughTheNormalShutdown) {
  for (int signal : {SIGINT, SIGTERM}) {
    ASSERT_TRUE(Start());
    app->Signal(signal);
    ExpectCleanExit(app->Wait(kExitMs), "signal " + std::to_string(signal));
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
      RunChild(Built({TESSALOOM_EXE}), {"SDL_VIDEODRIVER=no-such-driver"});
  EXPECT_TRUE(result.exited);
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.out, "Error in CSDL::Init : no-such-driver not available\n");
}

TEST(EndToEndNoVideo, NoDisplayPrintsTheErrorLineBeforeAnyWindow) {
  const ChildResult result = RunChild(
      Built({TESSALOOM_EXE}),
      {"DISPLAY", "WAYLAND_DISPLAY", "XDG_RUNTIME_DIR", "SDL_VIDEODRIVER"});
  EXPECT_TRUE(result.exited);
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.out, "Error in CSDL::Init : No available video device\n");
}

}  // namespace
