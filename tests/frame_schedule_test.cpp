// The browser's frame loop's passes, driven by scripted animation frames on
// a scripted clock: each part of a pass takes a set time, and a frame
// begins at the display's first refresh after the previous one's callback
// returned. What one frame runs, how many steps fit its budget, and pause,
// a lost WebGL context and quit.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "app/frame_schedule.h"

namespace {

constexpr double k60Hz = 1000.0 / 60;

// The clock and the parts of a pass, each one a letter in the record:
// s (draw and present), p (poll), t (step), f (finish).
double clock_;
std::string record_;
double showMs_, pollMs_, stepMs_;
int polls_;
int quitAtPoll_;  // the poll that sees the user's quit request (-1: none)

double Now() { return clock_; }
bool QuitAsked() { return quitAtPoll_ >= 0 && polls_ >= quitAtPoll_; }
void Show() {
  record_ += 's';
  clock_ += showMs_;
}
void Poll() {
  record_ += 'p';
  ++polls_;
  clock_ += pollMs_;
}
void Step() {
  record_ += 't';
  clock_ += stepMs_;
}
void Finish() { record_ += 'f'; }

class FrameScheduleTest : public testing::Test {
 protected:
  void SetUp() override { Reset(); }

  // A fresh loop: a poll costs nothing, a step 1 ms, a draw and present 2.
  void Reset() {
    clock_ = 0;
    record_.clear();
    showMs_ = 2;
    pollMs_ = 0;
    stepMs_ = 1;
    polls_ = 0;
    quitAtPoll_ = -1;
    refresh_ = 0;
    schedule_ = FrameSchedule(Now, QuitAsked);
    schedule_.Start({Show, Poll, Step, Finish});
  }

  double Counter(FrameSchedule::Counter c) const {
    return schedule_.Counters()[c];
  }

  // One animation frame at the display's next refresh (of `intervalMs`)
  // that the clock has not passed, its callback starting `delayMs` into
  // it. Returns what the callback returned; frame_ is what it ran.
  bool Frame(double intervalMs, double delayMs = 0) {
    ++refresh_;
    while (refresh_ * intervalMs < clock_) ++refresh_;
    clock_ = refresh_ * intervalMs + delayMs;
    const size_t before = record_.size();
    const bool more = schedule_.OnAnimationFrame(refresh_ * intervalMs);
    frame_ = record_.substr(before);
    return more;
  }
  void Frames(int n, double intervalMs, double delayMs = 0) {
    for (int i = 0; i < n; ++i) ASSERT_TRUE(Frame(intervalMs, delayMs));
  }

  FrameSchedule schedule_{Now, QuitAsked};
  long refresh_ = 0;
  std::string frame_;
};

TEST_F(FrameScheduleTest, AFramePollsAndStepsThenEndsWithOneWholePass) {
  Frames(50, k60Hz);
  // Only the last pass draws and presents: the browser shows the canvas
  // once, after the callback.
  ASSERT_GE(frame_.size(), 5u);
  EXPECT_EQ(frame_.substr(frame_.size() - 3), "spt");
  EXPECT_EQ(frame_.find('s'), frame_.size() - 3);
  for (size_t i = 0; i + 3 < frame_.size(); i += 2)
    EXPECT_EQ(frame_.substr(i, 2), "pt") << frame_;

  EXPECT_EQ(Counter(FrameSchedule::kFrames), 50);
  EXPECT_EQ(Counter(FrameSchedule::kPresents), 50);
  EXPECT_EQ(Counter(FrameSchedule::kPasses), Counter(FrameSchedule::kSteps));
  EXPECT_EQ(Counter(FrameSchedule::kIrregularFrames), 0);
  EXPECT_DOUBLE_EQ(Counter(FrameSchedule::kAdvanceMs), 1);
  EXPECT_DOUBLE_EQ(Counter(FrameSchedule::kShowMs), 2);
}

TEST_F(FrameScheduleTest, StepsFillTheFramesBudgetAndLeaveRoomForTheLastPass) {
  // Passes go on while one more still leaves room for the closing pass
  // (a draw and present, a poll and step) before the deadline: the frame's
  // start plus its budget, 0.9 of the display's interval once the budget
  // has settled.
  struct Case {
    const char* what;
    double intervalMs, stepMs, showMs, delayMs;
    size_t steps;  // per frame, settled
  };
  const Case cases[] = {
      // Deadline 15 ms: 11 passes of 1 ms, then 2 + 1 ms, end at 14 ms.
      {"60 Hz", k60Hz, 1, 2, 0, 12},
      // The deadline counts from the frame's start, not the callback's:
      // 5 ms in, 6 passes fit, and the closing one.
      {"a callback 5 ms into the frame", k60Hz, 1, 2, 5, 7},
      // A present that costs most of the frame leaves room for none.
      {"a slow present", k60Hz, 1, 13, 0, 1},
      // Steps longer than the frame: still one whole pass a frame.
      {"a step longer than the frame", k60Hz, 30, 2, 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Reset();
    stepMs_ = c.stepMs;
    showMs_ = c.showMs;
    Frames(1000, c.intervalMs, c.delayMs);
    EXPECT_EQ(frame_.size(), 2 * c.steps + 1) << frame_;
    EXPECT_EQ(Counter(FrameSchedule::kIrregularFrames), 0);
  }
}

TEST_F(FrameScheduleTest, AFasterDisplayKeepsItsRate) {
  // A frame that filled a 60 Hz budget would span two refreshes of these,
  // and the budget would never see their own interval.
  struct Case {
    const char* what;
    double intervalMs;
    size_t steps;  // per frame, settled
  };
  const Case cases[] = {
      // Deadline 7.5 ms: 4 passes of 1 ms, then the closing one.
      {"120 Hz", 1000.0 / 120, 5},
      // Deadline 6.25 ms: 3 passes, then the closing one.
      {"144 Hz", 1000.0 / 144, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Reset();
    Frames(1000, c.intervalMs);
    EXPECT_EQ(frame_.size(), 2 * c.steps + 1) << frame_;
    EXPECT_DOUBLE_EQ(Counter(FrameSchedule::kShare), FrameBudget::kShare);
    // A frame at every refresh: the display's own rate.
    const long refresh = refresh_;
    Frames(100, c.intervalMs);
    EXPECT_EQ(refresh_ - refresh, 100);
    EXPECT_EQ(Counter(FrameSchedule::kIrregularFrames), 0);
  }
}

TEST_F(FrameScheduleTest, FramesThatFitTheirBudgetAreNotLate) {
  // The first frames may overrun while the loop learns what a pass costs;
  // once it knows, no frame comes late.
  Frames(100, k60Hz);
  const double late = Counter(FrameSchedule::kLateFrames);
  Frames(1000, k60Hz);
  EXPECT_EQ(Counter(FrameSchedule::kLateFrames), late);
  EXPECT_DOUBLE_EQ(Counter(FrameSchedule::kShare), FrameBudget::kShare);
}

TEST_F(FrameScheduleTest, PausedOrWaitingFramesRunNothingAndTheGapIsNotLate) {
  Frames(200, k60Hz);
  const double late = Counter(FrameSchedule::kLateFrames);
  const double frames = Counter(FrameSchedule::kFrames);

  // A pause draws the field as it now is, once; then the frames are idle.
  // Three idle frames leave a gap the budget would take for a late frame,
  // were it counted (a longer one it leaves out by itself).
  schedule_.Pause();
  EXPECT_EQ(record_.back(), 's');
  Frames(3, k60Hz);
  EXPECT_EQ(frame_, "");
  schedule_.Resume();
  Frames(1, k60Hz);
  EXPECT_NE(frame_, "");

  // A lost context: nothing is drawn, stepped or polled until it is back.
  schedule_.SetWaiting(true);
  Frames(3, k60Hz);
  EXPECT_EQ(frame_, "");
  schedule_.SetWaiting(false);
  Frames(10, k60Hz);

  EXPECT_EQ(Counter(FrameSchedule::kFrames), frames + 11);
  EXPECT_EQ(Counter(FrameSchedule::kLateFrames), late);
  EXPECT_EQ(Counter(FrameSchedule::kIrregularFrames), 0);
}

TEST_F(FrameScheduleTest, AQuitRequestFinishesOnceBeforeTheNextPass) {
  // A settled frame at 60 Hz with these costs polls 12 times: 11 passes
  // that poll and step, then the closing pass. The request seen by the
  // first, a middle or the last of the 11, or by the closing pass's poll.
  for (const int poll : {1, 6, 11, 12}) {
    SCOPED_TRACE(poll);
    Reset();
    Frames(1000, k60Hz);
    ASSERT_EQ(frame_.size(), 25u);
    quitAtPoll_ = polls_ + poll;
    const bool more = Frame(k60Hz);
    std::string expected;
    for (int i = 0; i < std::min(poll, 11); ++i) expected += "pt";
    if (poll <= 11) {
      EXPECT_FALSE(more);
      EXPECT_EQ(frame_, expected + "f");
    } else {
      // The frame is whole, and the next one finishes before any pass.
      EXPECT_TRUE(more);
      EXPECT_EQ(frame_, expected + "spt");
      EXPECT_FALSE(Frame(k60Hz));
      EXPECT_EQ(frame_, "f");
    }
    EXPECT_EQ(std::count(record_.begin(), record_.end(), 'f'), 1);
  }
}

TEST_F(FrameScheduleTest, AQuitBeforeTheFirstFrameRunsNoPass) {
  quitAtPoll_ = 0;
  EXPECT_FALSE(Frame(k60Hz));
  EXPECT_EQ(record_, "f");
  EXPECT_EQ(Counter(FrameSchedule::kFrames), 0);
}

}  // namespace
