// The browser's frame budget, driven by scripted intervals between
// animation frames: what share of the display's interval it gives, how it
// backs off after a late frame and how it climbs back.
#include <gtest/gtest.h>

#include <vector>

#include "app/frame_budget.h"

namespace {

constexpr double k60Hz = 1000.0 / 60;

void Feed(FrameBudget& budget, double intervalMs, int frames) {
  for (int i = 0; i < frames; ++i) budget.OnFrame(intervalMs);
}

TEST(FrameBudget, TakesMostOfTheDisplaysIntervalAtAnyRate) {
  for (const double interval : {1000.0 / 60, 1000.0 / 120, 1000.0 / 144}) {
    FrameBudget budget;
    Feed(budget, interval, 100);
    EXPECT_DOUBLE_EQ(budget.IntervalMs(), interval);
    EXPECT_DOUBLE_EQ(budget.Ms(), FrameBudget::kShare * interval);
  }
  // Before any frame: a 60 Hz display is assumed.
  EXPECT_DOUBLE_EQ(FrameBudget().Ms(), FrameBudget::kShare * k60Hz);
}

TEST(FrameBudget, DroppedFramesDoNotChangeTheDisplaysInterval) {
  // One frame in five dropped (twice the interval) is still a 60 Hz display.
  FrameBudget budget;
  for (int i = 0; i < 20; ++i) {
    Feed(budget, k60Hz, 4);
    budget.OnFrame(2 * k60Hz);
  }
  EXPECT_DOUBLE_EQ(budget.IntervalMs(), k60Hz);
}

TEST(FrameBudget, ALateFrameBacksOffAtOnceAndTheShareClimbsBackSlowly) {
  FrameBudget budget;
  Feed(budget, k60Hz, 100);
  budget.OnFrame(2 * k60Hz);
  EXPECT_DOUBLE_EQ(budget.Share(), FrameBudget::kShare * FrameBudget::kBackOff);

  // Back on time: the share rises every frame, soon to just below where it
  // went late, and only slowly past that to its top.
  std::vector<double> shares;
  for (int i = 0; i < 1000; ++i) {
    budget.OnFrame(k60Hz);
    shares.push_back(budget.Share());
  }
  for (size_t i = 1; i < shares.size(); ++i)
    ASSERT_GE(shares[i], shares[i - 1]) << "frame " << i;
  EXPECT_LT(shares[59], FrameBudget::kShare - FrameBudget::kBelowLate)
      << "not back within a second";
  EXPECT_GE(shares[199], FrameBudget::kShare - FrameBudget::kBelowLate);
  EXPECT_LT(shares[199], FrameBudget::kShare);
  EXPECT_DOUBLE_EQ(shares.back(), FrameBudget::kShare);
}

TEST(FrameBudget, FramesThatStayLateDoNotPassForASlowerDisplay) {
  // Every frame late for a second: the share falls to its floor, and the
  // display is still a 60 Hz one, so the budget does not grow with them.
  FrameBudget budget;
  Feed(budget, k60Hz, 128);
  Feed(budget, 2 * k60Hz, 60);
  EXPECT_DOUBLE_EQ(budget.IntervalMs(), k60Hz);
  EXPECT_DOUBLE_EQ(budget.Share(), FrameBudget::kLowestShare);
  EXPECT_DOUBLE_EQ(budget.Ms(), FrameBudget::kLowestShare * k60Hz);
}

TEST(FrameBudget, ADisplayThatRunsSlowerForLongIsTakenAsItIs) {
  // 60 Hz, then 30 Hz for good (a power-saving display): within the window
  // of intervals the budget follows, and climbs back.
  FrameBudget budget;
  Feed(budget, k60Hz, 128);
  Feed(budget, 2 * k60Hz, 128);
  EXPECT_DOUBLE_EQ(budget.IntervalMs(), 2 * k60Hz);
  Feed(budget, 2 * k60Hz, 2000);
  EXPECT_DOUBLE_EQ(budget.Share(), FrameBudget::kShare);
}

TEST(FrameBudget, AFasterDisplayIsTakenAtItsFirstInterval) {
  // Frames that came at a slower rate for long, then one at the display's
  // faster rate (after a frame short enough to let it show): no dropped or
  // late frame comes early, so the budget follows it at once.
  struct Case {
    const char* what;
    double fromMs, toMs;
  };
  const Case cases[] = {
      {"60 to 120 Hz", k60Hz, 1000.0 / 120},
      {"60 to 144 Hz", k60Hz, 1000.0 / 144},
      {"30 to 60 Hz", 2 * k60Hz, k60Hz},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FrameBudget budget;
    Feed(budget, c.fromMs, 128);
    const int late = budget.LateFrames();
    budget.OnFrame(c.toMs);
    EXPECT_DOUBLE_EQ(budget.IntervalMs(), c.toMs);
    EXPECT_EQ(budget.LateFrames(), late);
    Feed(budget, c.toMs, 200);
    EXPECT_DOUBLE_EQ(budget.IntervalMs(), c.toMs);
  }
  // A frame merely early (a timer's jitter) is not a faster display.
  FrameBudget budget;
  Feed(budget, k60Hz, 128);
  budget.OnFrame(12);
  EXPECT_DOUBLE_EQ(budget.IntervalMs(), k60Hz);
}

TEST(FrameBudget, FramesLateFromTheStartAreLateToo) {
  // The loop's first frames already overrun a 60 Hz display: the budget
  // backs off rather than taking 30 Hz for the display's rate.
  FrameBudget budget;
  Feed(budget, 2 * k60Hz, 3);
  EXPECT_EQ(budget.LateFrames(), 3);
  EXPECT_LT(budget.Ms(), FrameBudget::kShare * k60Hz);
}

TEST(FrameBudget, LateFramesFarBelowTheCeilingDoNotLowerIt) {
  // A page still starting (its code not yet optimised) runs late for a
  // while; the share then climbs back within a few seconds, not minutes.
  FrameBudget budget;
  Feed(budget, k60Hz, 20);
  Feed(budget, 2 * k60Hz, 10);
  EXPECT_DOUBLE_EQ(budget.Share(), FrameBudget::kLowestShare);
  Feed(budget, k60Hz, 200);
  EXPECT_GE(budget.Share(), FrameBudget::kShare - FrameBudget::kBelowLate);
}

TEST(FrameBudget, LateFramesInARowNeverTakeTheShareBelowItsFloor) {
  FrameBudget budget;
  Feed(budget, k60Hz, 40);
  Feed(budget, 3 * k60Hz, 20);
  EXPECT_DOUBLE_EQ(budget.Share(), FrameBudget::kLowestShare);
}

TEST(FrameBudget, GapsOfAHiddenTabOrAPauseAreNeitherLateNorMeasured) {
  FrameBudget budget;
  Feed(budget, k60Hz, 40);
  for (const double gap : {FrameBudget::kLongestIntervalMs, 5000.0, 0.0, -1.0})
    budget.OnFrame(gap);
  EXPECT_DOUBLE_EQ(budget.Share(), FrameBudget::kShare);
  EXPECT_DOUBLE_EQ(budget.IntervalMs(), k60Hz);
}

}  // namespace
