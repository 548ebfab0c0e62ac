// CInput::Poll against SDL's real event queue.
#include <gtest/gtest.h>

#include <cstdlib>

#include "framework/CInput.h"
#include "framework/CSDL.h"
#include "support/saved_environment.h"

namespace {

// Every test gets a freshly initialised SDL on the dummy driver, scripts events into its queue
// with the static helpers, then lets Poll read them back in the order pushed.
class InputTest : public testing::Test {
 protected:
  void SetUp() override {
    SDL_setenv("SDL_VIDEODRIVER", "dummy", 1);
    ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
    // Initialising video may queue events of its own, which would otherwise mix with the scripted
    // ones.
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
  }
  void TearDown() override { SDL_Quit(); }

  // As a member it is constructed before SetUp changes the variable and destroyed after TearDown
  // has shut SDL down.
  SavedEnvironment environment_{"SDL_VIDEODRIVER"};

  // SDL_PushEvent returns 1 when the event is queued, 0 when it is filtered out and a negative
  // value on error. A failed assertion leaves only this helper, so the test body carries on.
  static void Push(SDL_Event event) { ASSERT_EQ(SDL_PushEvent(&event), 1); }
  static void Button(Uint32 type, Uint8 button, int x, int y) {
    SDL_Event e{};
    e.type = type;
    e.button.button = button;
    e.button.x = x;
    e.button.y = y;
    Push(e);
  }
  static void Down(Uint8 button, int x = 0, int y = 0) {
    Button(SDL_MOUSEBUTTONDOWN, button, x, y);
  }
  static void Up(Uint8 button, int x = 0, int y = 0) {
    Button(SDL_MOUSEBUTTONUP, button, x, y);
  }
  static void Motion(int x, int y) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.x = x;
    e.motion.y = y;
    Push(e);
  }
  static void Quit() {
    SDL_Event e{};
    e.type = SDL_QUIT;
    Push(e);
  }
  // Non-fatal checks, so one failure still shows how the other fields stand.
  void ExpectState(Uint8 held, Uint8 pressed, Uint8 released, int x, int y) {
    EXPECT_EQ(in.held, held);
    EXPECT_EQ(in.pressed, pressed);
    EXPECT_EQ(in.released, released);
    EXPECT_EQ(in.mouseX, x);
    EXPECT_EQ(in.mouseY, y);
  }

  CInput in;
};

TEST_F(InputTest, StartsEmptyAndAnEmptyPollChangesNothing) {
  ExpectState(0, 0, 0, 0, 0);
  EXPECT_FALSE(in.IsQuit());
  Down(SDL_BUTTON_LEFT, 5, 6);
  in.Poll();
  // With nothing queued, this second poll clears the pressed bit but keeps the held bit and the
  // position.
  in.Poll();
  ExpectState(CInput::kLeft, 0, 0, 5, 6);
  EXPECT_FALSE(in.IsQuit());
}

TEST_F(InputTest, PressAndReleaseWithinOnePoll) {
  // Down then up: in both sets, not held.
  Down(SDL_BUTTON_LEFT, 1, 2);
  // The release's own point, 3,4, is ignored, so the position stays at the press's 1,2.
  Up(SDL_BUTTON_LEFT, 3, 4);
  in.Poll();
  ExpectState(0, CInput::kLeft, CInput::kLeft, 1, 2);
  // Up then down: in both sets, and held.
  Up(SDL_BUTTON_RIGHT, 7, 7);
  Down(SDL_BUTTON_RIGHT, 8, 9);
  in.Poll();
  ExpectState(CInput::kRight, CInput::kRight, CInput::kRight, 8, 9);
}

TEST_F(InputTest, PressHoldsBackLaterMotionOfTheSamePollOnly) {
  Down(SDL_BUTTON_LEFT, 10, 20);
  Motion(30, 40);
  in.Poll();
  ExpectState(CInput::kLeft, CInput::kLeft, 0, 10, 20);
  Motion(30, 40);
  in.Poll();
  ExpectState(CInput::kLeft, 0, 0, 30, 40);
}

TEST_F(InputTest, MotionBeforeAPressMovesThenThePressPointWins) {
  Motion(3, 4);
  in.Poll();
  ExpectState(0, 0, 0, 3, 4);
  Motion(50, 60);
  Down(SDL_BUTTON_RIGHT, 70, 80);
  Down(SDL_BUTTON_LEFT, 90, 100);  // a later press still moves it
  in.Poll();
  ExpectState(CInput::kLeft | CInput::kRight, CInput::kLeft | CInput::kRight, 0,
              90, 100);
}

TEST_F(InputTest, MiddleButtonMovesThePositionButSetsNoBit) {
  // The motion replaces 11,12 with 13,14, and the release at 15,16 leaves that alone.
  Down(SDL_BUTTON_MIDDLE, 11, 12);
  Motion(13, 14);  // not held back: no left or right press in this poll
  Up(SDL_BUTTON_MIDDLE, 15, 16);
  in.Poll();
  ExpectState(0, 0, 0, 13, 14);
}

TEST_F(InputTest, ReleaseNeverMovesAndCountsEvenIfNotHeld) {
  Motion(5, 5);
  Up(SDL_BUTTON_RIGHT, 99, 99);
  in.Poll();
  ExpectState(0, 0, CInput::kRight, 5, 5);
  // A released bit lasts for one poll, even without a matching press.
  in.Poll();
  ExpectState(0, 0, 0, 5, 5);
}

TEST_F(InputTest, QuitStaysSet) {
  Quit();
  in.Poll();
  EXPECT_TRUE(in.IsQuit());
  Quit();
  in.Poll();
  in.Poll();
  EXPECT_TRUE(in.IsQuit());
  ExpectState(0, 0, 0, 0, 0);
}

TEST_F(InputTest, OtherEventsAreDropped) {
  SDL_Event e{};
  e.type = SDL_KEYDOWN;
  Push(e);
  e.type = SDL_USEREVENT;
  Push(e);
  in.Poll();
  ExpectState(0, 0, 0, 0, 0);
  EXPECT_FALSE(in.IsQuit());
  // Given a null pointer, SDL_PollEvent only reports whether anything is pending and removes
  // nothing.
  EXPECT_EQ(SDL_PollEvent(nullptr), 0) << "the poll drains the queue";
}

}  // namespace
