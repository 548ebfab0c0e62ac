// The built program when its window system goes away under it: the Wayland
// compositor or the X server killed while it runs is a failure, status 1,
// never a close. Under the compositor, a close request and the signals
// still end it with 0. (On X11 a close request is the end-to-end tests'.)
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "support/child_process.h"
#include "support/clean_exit.h"
#include "support/held_frame.h"
#include "support/wayland_compositor.h"
#include "support/x_server.h"

namespace {

// Generous for a loaded machine and the sanitized build, whose first frame
// waits for Mesa's software OpenGL.
constexpr int kFirstFrameMs = 60000;
constexpr int kExitMs = 30000;

const char kLostCompositor[] =
    "Error in CSDL::PollEvent : Lost the connection to the Wayland "
    "compositor\n";

// The ways a display server ends under its clients.
struct Ending {
  const char* what;
  int signal;
};
const Ending kServerEndings[] = {{"SIGTERM", SIGTERM}, {"SIGKILL", SIGKILL}};

std::string TempPath(const std::string& stem) {
  static int made = 0;
  return testing::TempDir() + "tessaloom-" + stem + "." +
         std::to_string(getpid()) + "." + std::to_string(++made);
}

// The built program with the frame probe, whose report is written at the
// first frame: once it is there, the program runs its frame loop.
class Program {
 public:
  explicit Program(std::vector<std::string> env)
      : report_(TempPath("first-frame")) {
    std::remove(report_.c_str());
    // In sanitized builds: the window systems' paths load Mesa, whose
    // allocations at exit LeakSanitizer cannot name; leaks of ours are the
    // headless runs' to find. The probe comes before the sanitizers.
    env.insert(env.end(), {"LD_PRELOAD=" FRAME_PROBE, "PROBE_REPORT=" + report_,
                           "ASAN_OPTIONS=detect_leaks=0:halt_on_error=1:"
                           "verify_asan_link_order=0"});
    process_.reset(new ChildProcess(Built({TESSALOOM_EXE}), env));
  }
  ~Program() { std::remove(report_.c_str()); }

  bool WaitForFirstFrame() {
    const auto deadline = std::chrono::steady_clock::now() +
                          std::chrono::milliseconds(kFirstFrameMs);
    struct stat info;
    while (process_->Running() && std::chrono::steady_clock::now() < deadline) {
      if (stat(report_.c_str(), &info) == 0 && info.st_size > 0) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
  }
  ChildProcess& process() { return *process_; }

 private:
  std::string report_;
  std::unique_ptr<ChildProcess> process_;
};

class UnderWayland : public testing::Test {
 protected:
  void SetUp() override {
    const std::string missing = WaylandCompositor::Missing();
    if (!missing.empty()) GTEST_SKIP() << missing;
  }
};

TEST_F(UnderWayland, AKilledCompositorEndsTheProgramWithTheErrorLine) {
  for (const Ending& ending : kServerEndings) {
    SCOPED_TRACE(ending.what);
    WaylandCompositor compositor;
    ASSERT_EQ(compositor.trouble(), "");
    Program program(compositor.ClientEnvironment());
    ASSERT_TRUE(program.WaitForFirstFrame())
        << "no first frame on Wayland: " << compositor.Log();

    compositor.Stop(ending.signal);
    const ChildResult result = program.process().Wait(kExitMs);
    EXPECT_FALSE(result.timedOut) << "weston's log: " << compositor.Log();
    EXPECT_TRUE(result.exited) << "ended by signal " << result.signal;
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.out, kLostCompositor);
  }
}

// SDL can miss a lost compositor and never return from its event poll
// (seen with weston ended at some moments). The frame probe holding the
// program inside a present stands in for that: SDL reads nothing and sends
// no quit, and the program must still end with the line.
TEST_F(UnderWayland, AKilledCompositorEndsEvenAProgramThatSDLHolds) {
  WaylandCompositor compositor;
  ASSERT_EQ(compositor.trouble(), "");
  const HeldFrame held(TempPath("hold"));
  std::vector<std::string> env = compositor.ClientEnvironment();
  env.insert(env.end(), {"PROBE_HOLD_AT=2", "PROBE_HOLD_FIFO=" + held.path()});
  Program program(env);
  ASSERT_TRUE(held.WaitUntilHeld(program.process(), kFirstFrameMs))
      << "not held on Wayland: " << compositor.Log();

  compositor.Stop(SIGKILL);
  const ChildResult result = program.process().Wait(kExitMs);
  EXPECT_FALSE(result.timedOut) << "weston's log: " << compositor.Log();
  EXPECT_TRUE(result.exited) << "ended by signal " << result.signal;
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.out, kLostCompositor);
}

TEST_F(UnderWayland, ACloseRequestOrASignalStillEndsTheProgramWith0) {
  WaylandCompositor compositor;
  ASSERT_EQ(compositor.trouble(), "");
  struct Case {
    const char* what;
    int signal;  // sent once the program runs; 0: none
    std::vector<std::string> env;
  };
  const Case cases[] = {
      // The event SDL makes of the compositor's close request.
      {"the quit event after 30 frames", 0, {"PROBE_CLOSE_AFTER=30"}},
      {"SIGTERM", SIGTERM, {}},
      {"SIGINT", SIGINT, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::string> env = compositor.ClientEnvironment();
    env.insert(env.end(), c.env.begin(), c.env.end());
    Program program(env);
    ASSERT_TRUE(program.WaitForFirstFrame())
        << "no first frame on Wayland: " << compositor.Log();
    if (c.signal != 0) program.process().Signal(c.signal);
    ExpectCleanExit(program.process().Wait(kExitMs));
  }
}

// Xlib ends the process itself, with its own line on standard error.
TEST(UnderX11, AKilledXServerEndsTheProgramWithStatus1) {
  if (FindOnPath("Xvfb").empty())
    GTEST_SKIP() << "Xvfb is not installed (apt-get install xvfb)";
  for (const Ending& ending : kServerEndings) {
    SCOPED_TRACE(ending.what);
    XServer x;
    ASSERT_NE(x.display(), nullptr) << "Xvfb did not start";
    Program program(
        {"DISPLAY=" + x.name(), "WAYLAND_DISPLAY", "SDL_VIDEODRIVER=x11"});
    ASSERT_TRUE(program.WaitForFirstFrame()) << "no first frame on X11";

    x.Stop(ending.signal);
    const ChildResult result = program.process().Wait(kExitMs);
    EXPECT_FALSE(result.timedOut);
    EXPECT_TRUE(result.exited) << "ended by signal " << result.signal;
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.out, "");
  }
}

}  // namespace
