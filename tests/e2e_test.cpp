// The built program in a real X server: Xvfb on a free display, started
// here. Window title and size, the picture, and the ways the program ends.
// gtest before Xlib: Xlib's macros (None, Bool) break gtest's headers.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "app/draw_field.h"
#include "simulation/field.h"
#include "simulation/float_mode.h"
#include "simulation/step.h"
#include "support/app_window.h"
#include "support/child_process.h"
#include "support/clean_exit.h"
#include "support/held_frame.h"
#include "support/memcheck.h"
#include "support/saved_state.h"
#include "support/sdl_output.h"
#include "support/seeded_field.h"
#include "support/x_server.h"

namespace {

using Clock = std::chrono::steady_clock;

// Generous for a loaded two-core machine running the sanitized build: the
// program's first frame waits for Mesa's software OpenGL to start.
constexpr int kWindowMs = 60000;
constexpr int kPictureMs = 60000;
constexpr int kExitMs = 30000;

// A pass draws and presents before it polls and steps, so frame n is drawn
// from buffer 0 as it stands after n - 1 steps (which, as buffer 0 receives
// every second state, is the state after 2 * ((n - 1) / 2) steps).
constexpr int kHeldFrame = 51;

std::string TempPath(const std::string& stem) {
  static int made = 0;
  return testing::TempDir() + "tessaloom-" + stem + "." +
         std::to_string(getpid()) + "." + std::to_string(++made);
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The window's picture at `frame` for a program started at `seconds`, as
// 0xRRGGBB: the same seeding and steps in this process, in the program's
// floating-point mode, through the colour rule.
std::vector<std::uint32_t> ExpectedPicture(unsigned seconds, int frame) {
  FloatModeScope mode;
  SavedSimulation saved;
  FlushSubnormalsToZero();
  SeedField(seconds);
  for (int step = 1; step < frame; ++step) sim::Step();
  std::vector<std::uint32_t> rgb;
  for (int y = 1; y <= sim::kCells; ++y)
    for (int x = 1; x <= sim::kCells; ++x)
      rgb.push_back(
          CellColor(sim::gridU[0][y][x], sim::gridV[0][y][x]).value() &
          0xFFFFFF);
  return rgb;
}

void ExpectSamePicture(const std::vector<std::uint32_t>& shown,
                       const std::vector<std::uint32_t>& expected) {
  ASSERT_EQ(shown.size(), expected.size()) << "the window could not be read";
  int wrong = 0;
  std::ostringstream first;
  for (size_t i = 0; i < shown.size(); ++i) {
    if (shown[i] == expected[i]) continue;
    if (wrong++ == 0)
      first << std::hex << " (first at x " << std::dec << i % 400 << ", y "
            << i / 400 << ": " << std::hex << shown[i] << " not " << expected[i]
            << ")";
  }
  EXPECT_EQ(wrong, 0) << wrong << " pixels differ from the field"
                      << first.str();
}

class EndToEnd : public testing::Test {
 protected:
  void SetUp() override {
    if (FindOnPath("Xvfb").empty())
      GTEST_SKIP() << "Xvfb is not installed (apt-get install xvfb)";
    ASSERT_NE(x.display(), nullptr) << "Xvfb did not start";
  }
  // Starts the program with the frame probe and `env`, and waits for its
  // lasting window.
  bool Start(std::vector<std::string> args = {},
             std::vector<std::string> env = {}) {
    args.insert(args.begin(), TESSALOOM_EXE);
    args = Built(args);
    // In sanitized builds: the X11 path loads Mesa and D-Bus, which keep a
    // few allocations at exit that LeakSanitizer cannot even name once the
    // driver is unloaded. Leaks of ours are checked by the headless runs.
    // The preloaded probe comes before the sanitizers' runtime.
    env.insert(env.end(), {"DISPLAY=" + x.name(), "LD_PRELOAD=" FRAME_PROBE,
                           "ASAN_OPTIONS=detect_leaks=0:halt_on_error=1:"
                           "verify_asan_link_order=0"});
    app.reset(new ChildProcess(args, env));
    window.reset(new AppWindow(x.display(), "Tessaloom", app->pid()));
    return window->Find(kWindowMs);
  }
  XServer x;
  std::unique_ptr<ChildProcess> app;
  std::unique_ptr<AppWindow> window;
};

// The program pinned to a start second and held inside the present of one
// frame shows exactly the picture the simulation computes for them; once
// released, a close request ends it with status 0. Two seconds, two
// pictures: a program that ignored the clock shows the wrong one for at
// least one of them.
TEST_F(EndToEnd, ShowsTheExactFieldOfAPinnedStartAndEndsOnACloseRequest) {
  for (const unsigned seconds : {8u, 1000000u}) {
    SCOPED_TRACE("start second " + std::to_string(seconds));
    const std::vector<std::uint32_t> expected =
        ExpectedPicture(seconds, kHeldFrame);
    const HeldFrame held(TempPath("hold"));
    ASSERT_TRUE(Start({"--size", "9", "ignored"},
                      {"PROBE_TIME=" + std::to_string(seconds),
                       "PROBE_HOLD_AT=" + std::to_string(kHeldFrame),
                       "PROBE_HOLD_FIFO=" + held.path()}))
        << "no window titled Tessaloom";
    ASSERT_TRUE(held.WaitUntilHeld(*app, kPictureMs))
        << "the program never reached frame " << kHeldFrame;
    int width = 0, height = 0;
    ASSERT_TRUE(window->Size(&width, &height));
    EXPECT_EQ(width, 400);
    EXPECT_EQ(height, 400);
    ExpectSamePicture(window->Capture(400, 400), expected);

    held.Release();
    EXPECT_TRUE(window->RequestClose());
    ExpectCleanExit(app->Wait(kExitMs));
  }
}

// The thread that steps the field flushes subnormal numbers to zero, which
// keeps a dying pattern from slowing to a crawl.
TEST_F(EndToEnd, StepsWithSubnormalsFlushedToZero) {
  const std::string report = TempPath("float-mode");
  std::remove(report.c_str());
  ASSERT_TRUE(Start({}, {"PROBE_REPORT=" + report}));
  EXPECT_TRUE(window->RequestClose());
  ExpectCleanExit(app->Wait(kExitMs));
  EXPECT_EQ(ReadFile(report), "subnormals flushed\n");
  std::remove(report.c_str());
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
  const MemcheckResult result = RunMemcheck(
      {TESSALOOM_EXE},
      {"DISPLAY=" + x.name(), "LD_PRELOAD=" FRAME_PROBE, "PROBE_CLOSE_AFTER=50",
       // Mesa's llvmpipe compiles its shaders for this very
       // processor, AVX-512 included, which valgrind cannot
       // run; softpipe interprets them. The GL renderer of SDL
       // above it is the same.
       "GALLIUM_DRIVER=softpipe"},
      600000);
  ExpectCleanExit(result.child, result.report);
  EXPECT_EQ(result.ours, "") << result.report;
  std::cout << MemcheckSummary(result);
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
  EXPECT_EQ(WithoutSdlsOwnLines(result.out),
            "Error in CSDL::Init : No available video device\n");
}

}  // namespace
