// The Windows program under Wine, in an Xvfb of the test's own: its window,
// its picture, the close request, and the error line of a failed start.
// gtest before Xlib: Xlib's macros (None, Bool) break gtest's headers.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "support/app_window.h"
#include "support/child_process.h"
#include "support/picture.h"
#include "support/x_server.h"

namespace {

using Clock = std::chrono::steady_clock;

// Wine's first start of a program in a prefix is slow on a loaded machine.
constexpr int kWindowMs = 120000;
constexpr int kPictureMs = 60000;
constexpr int kExitMs = 60000;

std::vector<std::string> Program() { return {PROGRAM_RUNNER, TESSALOOM_EXE}; }

TEST(WindowsProgram, ShowsTheFieldAndEndsOnACloseRequest) {
  XServer x;
  ASSERT_NE(x.display(), nullptr) << "Xvfb did not start";
  ChildProcess app(Program(), {"DISPLAY=" + x.name()});
  // Wine names the window's owner by the Unix process it runs in.
  AppWindow window(x.display(), "Tessaloom", app.pid());
  ASSERT_TRUE(window.Find(kWindowMs)) << "no window titled Tessaloom";
  int width = 0, height = 0;
  ASSERT_TRUE(window.Size(&width, &height));
  EXPECT_EQ(width, 400);
  EXPECT_EQ(height, 400);

  // A red field (U near 1), blue seeds, and no green anywhere.
  Picture picture;
  const auto deadline = Clock::now() + std::chrono::milliseconds(kPictureMs);
  while (picture.red == 0 && Clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    picture = Summarise(window.Capture(400, 400));
  }
  EXPECT_EQ(picture.pixels, 400 * 400);
  EXPECT_GT(picture.red, picture.pixels / 2);
  EXPECT_GT(picture.blueish, 0);
  EXPECT_EQ(picture.green, 0);

  EXPECT_TRUE(app.Running());
  EXPECT_TRUE(window.RequestClose());
  const ChildResult result = app.Wait(kExitMs);
  EXPECT_FALSE(result.timedOut);
  EXPECT_TRUE(result.exited);
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.out, "");
}

TEST(WindowsProgram, UnknownVideoDriverPrintsTheErrorLineAndExits1) {
  // Standard output in text mode: the line ends as Windows ends lines.
  const ChildResult result =
      RunChild(Program(), {"SDL_VIDEODRIVER=no-such-driver"}, kExitMs);
  EXPECT_TRUE(result.exited);
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.out,
            "Error in CSDL::Init : no-such-driver not available\r\n");
}

}  // namespace
