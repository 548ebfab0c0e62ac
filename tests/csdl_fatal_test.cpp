// A failing guarded SDL call ends the process with exactly one line on
// standard output and status 1. Each case runs csdl_child.
#include <gtest/gtest.h>

#include <string>

#include "support/child_process.h"
#include "support/sdl_output.h"

namespace {

// Standard output is in text mode: lines end as the platform ends them.
#ifdef _WIN32
const std::string kEol = "\r\n";
#else
const std::string kEol = "\n";
#endif

const std::string kDummy = "SDL_VIDEODRIVER=dummy";
const std::string kSoftware = "SDL_RENDER_DRIVER=software";

ChildResult RunScenario(const std::string& scenario,
                        std::vector<std::string> env) {
  return RunChild(Built({CSDL_CHILD, scenario}), env);
}

struct FatalCase {
  const char* scenario;
  const char* wrapper;
  std::vector<std::string> env;
};

// Every failure here is a real one, provoked through SDL itself.
const FatalCase kRealFailures[] = {
    {"Init", "CSDL::Init", {"SDL_VIDEODRIVER=no-such-driver"}},
    {"CreateWindow", "CSDL::CreateWindow", {kDummy}},
    {"CreateRenderer", "CSDL::CreateRenderer", {kDummy}},
    {"SetRenderDrawColor", "CSDL::SetRenderDrawColor", {kDummy}},
    {"RenderClear", "CSDL::RenderClear", {kDummy}},
    {"CreateTexture", "CSDL::CreateTexture", {kDummy, kSoftware}},
    {"UpdateTexture", "CSDL::UpdateTexture", {kDummy, kSoftware}},
    {"RenderCopy", "CSDL::RenderCopy", {kDummy, kSoftware}},
};

TEST(CsdlFatal, EveryGuardedWrapperPrintsItsLineAndExits1) {
  for (const FatalCase& c : kRealFailures) {
    // A known error text, so the whole line can be compared byte for byte.
    std::vector<std::string> env = c.env;
    env.push_back("SPY_ERROR_TEXT=the reason");
    const ChildResult r = RunScenario(c.scenario, env);
    EXPECT_TRUE(r.exited) << c.scenario;
    EXPECT_EQ(r.status, 1) << c.scenario;
    EXPECT_EQ(r.out,
              "Error in " + std::string(c.wrapper) + " : the reason" + kEol)
        << c.scenario;
  }
}

TEST(CsdlFatal, LineCarriesSdlsOwnErrorText) {
  for (const FatalCase& c : kRealFailures) {
    const ChildResult r = RunScenario(c.scenario, c.env);
    const std::string prefix = "Error in " + std::string(c.wrapper) + " : ";
    EXPECT_EQ(r.status, 1) << c.scenario;
    ASSERT_GT(r.out.size(), prefix.size() + 1) << c.scenario << ": " << r.out;
    EXPECT_EQ(r.out.compare(0, prefix.size(), prefix), 0) << r.out;
    // One line: the newline is the last byte and the only one.
    EXPECT_EQ(r.out.find('\n'), r.out.size() - 1) << r.out;
  }
  EXPECT_EQ(RunScenario("Init", {"SDL_VIDEODRIVER=no-such-driver"}).out,
            "Error in CSDL::Init : no-such-driver not available" + kEol);
}

TEST(CsdlFatal, AnyNonzeroInitResultIsAFailure) {
  for (const char* result : {"1", "-1", "42"}) {
    const ChildResult r =
        RunScenario("Init", {kDummy, std::string("SPY_INIT_RESULT=") + result,
                             "SPY_ERROR_TEXT=faked"});
    EXPECT_EQ(r.status, 1) << result;
    EXPECT_EQ(r.out, "Error in CSDL::Init : faked" + kEol) << result;
  }
}

TEST(CsdlFatal, EmptyErrorTextStillGivesTheWholeLine) {
  const ChildResult r = RunScenario("RenderClear", {kDummy, "SPY_ERROR_TEXT="});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "Error in CSDL::RenderClear : " + kEol);
}

// No X server, no Wayland compositor, and no driver asked for by name.
const std::vector<std::string> kNoDisplay = {
    "DISPLAY", "WAYLAND_DISPLAY", "XDG_RUNTIME_DIR", "SDL_VIDEODRIVER"};

TEST(CsdlFatal, NoDisplayIsAnInitFailureUnlessAHeadlessDriverIsAsked) {
#ifdef _WIN32
  GTEST_SKIP() << "Windows always has its own video driver";
#endif
  ChildResult r = RunScenario("CanvasInit", kNoDisplay);
  EXPECT_TRUE(r.exited);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(WithoutSdlsOwnLines(r.out),
            "Error in CSDL::Init : No available video device" + kEol);

  // Every SDL has the dummy driver; some builds leave out offscreen (Debian
  // 11's SDL 2.0.14), and a driver that is not there cannot be asked for.
  const std::string drivers = RunScenario("VideoDrivers", {}).out;
  ASSERT_NE(drivers.find("dummy" + kEol), std::string::npos) << drivers;
  for (const char* driver : {"offscreen", "dummy"}) {
    if (drivers.find(driver + kEol) == std::string::npos) continue;
    std::vector<std::string> env = kNoDisplay;
    env.push_back(std::string("SDL_VIDEODRIVER=") + driver);
    env.push_back(kSoftware);
    r = RunScenario("CanvasInit", env);
    EXPECT_EQ(r.status, 0) << driver;
    EXPECT_EQ(r.out, "survived" + kEol) << driver;
  }
}

TEST(CsdlFatal, EmptyEventQueueIsNoFailure) {
  const ChildResult r = RunScenario("PollEvent", {kDummy});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "survived" + kEol);
}

TEST(CsdlFatal, CanvasInitStopsAtTheFirstFailingCall) {
  // No video at all: SDL_Init fails and nothing after it runs.
  ChildResult r = RunScenario("CanvasInit", {"SDL_VIDEODRIVER=no-such-driver"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "Error in CSDL::Init : no-such-driver not available" + kEol);
#ifndef _WIN32
  // Video but no accelerated renderer. (On Windows SDL passes over the
  // unknown name to a renderer that serves even the dummy driver's window,
  // so the failure cannot be provoked this way there.)
  r = RunScenario("CanvasInit", {kDummy, "SDL_RENDER_DRIVER=no-such-renderer"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out.rfind("Error in CSDL::CreateRenderer : ", 0), 0u) << r.out;
#endif
}

}  // namespace
