// The window helper of the end-to-end tests against a stand-in for the
// program: a child process that, like SDL, destroys its first window and
// makes another with the same title and pid, and later replaces that one
// too on request. The helper must follow each replacement, and the close
// request must reach the window that exists when it is sent.
#include <gtest/gtest.h>

// clang-format off
#include <X11/Xlib.h>
#include <X11/Xatom.h>
// clang-format on
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <thread>

#include "support/app_window.h"
#include "support/x_server.h"

namespace {

constexpr const char* kTitle = "Stand-in";
constexpr unsigned long kFirstColour = 0x00FF00, kRed = 0xFF0000,
                        kBlue = 0x0000FF;

// The stand-in, in the forked child: reports every window it makes on
// `report` and exits 0 when a close request reaches its current window.
[[noreturn]] void StandIn(const char* displayName, int report) {
  Display* d = XOpenDisplay(displayName);
  if (d == nullptr) _exit(2);
  const Atom deleteWindow = XInternAtom(d, "WM_DELETE_WINDOW", False);
  const Atom replace = XInternAtom(d, "STAND_IN_REPLACE", False);
  const long pid = getpid();
  auto make = [&](unsigned long colour) {
    const Window w = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 400,
                                         400, 0, 0, colour);
    XStoreName(d, w, kTitle);
    XChangeProperty(d, w, XInternAtom(d, "_NET_WM_PID", False), XA_CARDINAL, 32,
                    PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&pid), 1);
    Atom protocols = deleteWindow;
    XSetWMProtocols(d, w, &protocols, 1);
    XMapWindow(d, w);
    XSync(d, False);
    if (write(report, &w, sizeof w) != sizeof w) _exit(2);
    return w;
  };
  auto swap = [&](Window old, unsigned long colour) {
    XDestroyWindow(d, old);
    XSync(d, False);
    return make(colour);
  };

  // What SDL does when its renderer needs another visual: the first window
  // lives only a moment.
  Window current = make(kFirstColour);
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  current = swap(current, kRed);
  for (;;) {
    XEvent event;
    XNextEvent(d, &event);
    if (event.type != ClientMessage) continue;
    if (event.xclient.message_type == replace) {
      current = swap(current, kBlue);
    } else if (static_cast<Atom>(event.xclient.data.l[0]) == deleteWindow) {
      _exit(event.xclient.window == current ? 0 : 3);
    }
  }
}

class AppWindowTest : public testing::Test {
 protected:
  void SetUp() override {
    if (x.display() == nullptr)
      GTEST_SKIP() << "Xvfb is not installed or did not start";
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    pid_ = fork();
    if (pid_ == 0) {
      close(fds[0]);
      StandIn(x.name().c_str(), fds[1]);
    }
    close(fds[1]);
    report_ = fds[0];
  }
  void TearDown() override {
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    if (report_ >= 0) close(report_);
  }

  // The next window the stand-in made; it is mapped by the time it is read.
  Window NextReported() {
    Window w = 0;
    return read(report_, &w, sizeof w) == sizeof w ? w : 0;
  }

  void SendReplace(Window w) {
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = w;
    event.xclient.message_type =
        XInternAtom(x.display(), "STAND_IN_REPLACE", False);
    event.xclient.format = 32;
    XSendEvent(x.display(), w, False, NoEventMask, &event);
    XSync(x.display(), False);
  }

  // The stand-in's exit status, or -1 if it is still running after 30 s.
  int ExitStatus() {
    for (int i = 0; i < 1500; ++i) {
      int status = 0;
      if (waitpid(pid_, &status, WNOHANG) == pid_) {
        pid_ = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return -1;
  }

  static bool All(const std::vector<std::uint32_t>& pixels,
                  unsigned long colour) {
    if (pixels.size() != 400u * 400u) return false;
    for (const std::uint32_t p : pixels)
      if (p != colour) return false;
    return true;
  }

  XServer x;
  pid_t pid_ = -1;
  int report_ = -1;
};

TEST_F(AppWindowTest, FollowsTheFirstWindowToItsReplacement) {
  const Window first = NextReported();
  ASSERT_NE(first, 0u);
  AppWindow window(x.display(), kTitle, pid_);
  ASSERT_TRUE(window.Find(30000));
  // Whichever of the two Find settled on, once the first is gone every
  // query lands on the replacement.
  const Window second = NextReported();
  ASSERT_NE(second, 0u);
  EXPECT_TRUE(All(window.Capture(400, 400), kRed));
  EXPECT_EQ(window.window(), second);
  int width = 0, height = 0;
  EXPECT_TRUE(window.Size(&width, &height));
  EXPECT_EQ(width, 400);
  EXPECT_TRUE(window.RequestClose());
  EXPECT_EQ(ExitStatus(), 0) << "the close request missed the live window";
}

TEST_F(AppWindowTest, ALaterReplacementIsFoundAgainAndGetsTheCloseRequest) {
  ASSERT_NE(NextReported(), 0u);
  const Window second = NextReported();
  ASSERT_NE(second, 0u);
  AppWindow window(x.display(), kTitle, pid_);
  ASSERT_TRUE(window.Find(30000));
  ASSERT_EQ(window.window(), second);

  SendReplace(second);
  const Window third = NextReported();
  ASSERT_NE(third, 0u);
  EXPECT_TRUE(All(window.Capture(400, 400), kBlue));
  EXPECT_EQ(window.window(), third);
  EXPECT_TRUE(window.RequestClose());
  EXPECT_EQ(ExitStatus(), 0) << "the close request missed the live window";
}

TEST_F(AppWindowTest, AnotherProcessWindowIsNotTaken) {
  ASSERT_NE(NextReported(), 0u);
  AppWindow window(x.display(), kTitle, pid_ + 100000);
  EXPECT_FALSE(window.Find(1000));
  EXPECT_EQ(window.window(), 0u);
}

}  // namespace
