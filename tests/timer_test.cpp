// CTimer's arithmetic, with the performance counter under the test's control.
#include <gtest/gtest.h>

#include <cstdint>

#include "framework/CTimer.h"
#include "support/sdl_spy.h"

namespace {

// Results are compared exactly, without a tolerance: 1 tick at 1024 Hz is 1000/1024 = 0.9765625,
// which a float holds exactly. 2^24 + 3 lies midway between two floats and rounds to the even one,
// 16777220.
TEST(TicksToMs, ScalesAndQuantisesAsFloat) {
  struct Case {
    Uint64 ticks, frequency;
    float expected;
  };
  const Case cases[] = {
      {0, 1000, 0.0f},
      {1500, 1000, 1500.0f},
      {1, 1024, 0.9765625f},
      {3, 1000, 3.0f},
      // Past 2^24 the tick count is rounded to float before scaling.
      {(1u << 24) + 1, 1000, 16777216.0f},
      {(1u << 24) + 3, 1000, 16777220.0f},
      {UINT64_MAX, 1000000000,
       static_cast<float>(18446744073709551616.0 * 1000.0 / 1e9)},
  };
  for (const Case& c : cases)
    EXPECT_EQ(TicksToMs(c.ticks, c.frequency), c.expected) << c.ticks;
}

class TimerTest : public testing::Test {
 protected:
  // The spy's settings are shared by all tests, so they are reset before and after each one.
  void SetUp() override {
    spy::Reset();
    spy::settings.fakeCounter = true;
    spy::settings.frequency = 1000;  // one tick a millisecond
  }
  void TearDown() override { spy::Reset(); }
  CTimer timer;
};

TEST_F(TimerTest, MeasuresFromTheLatestStart) {
  spy::settings.counter = 5000;
  timer.Start();
  EXPECT_EQ(timer.startCount, 5000u);
  spy::settings.counter = 5250;
  EXPECT_EQ(timer.ElapsedMs(), 250.0f);
  // Reading does not move the start: 5600 - 5000 gives 600, not the 350 since the last reading.
  spy::settings.counter = 5600;
  EXPECT_EQ(timer.ElapsedMs(), 600.0f);
  EXPECT_EQ(timer.startCount, 5000u);
  spy::settings.counter = 6000;
  timer.Start();
  spy::settings.counter = 6001;
  EXPECT_EQ(timer.ElapsedMs(), 1.0f);
}

TEST_F(TimerTest, AsksForTheFrequencyOnEveryCall) {
  timer.Start();
  spy::settings.counter = 100;
  EXPECT_EQ(timer.ElapsedMs(), 100.0f);
  // The same 100 ticks now last 100 * 1000 / 100 = 1000 ms. The count of 2 also shows that Start()
  // does not ask for the frequency.
  spy::settings.frequency = 100;
  EXPECT_EQ(timer.ElapsedMs(), 1000.0f);
  EXPECT_EQ(spy::counts.performanceFrequency, 2);
}

TEST_F(TimerTest, CounterBelowStartWrapsToALargePositiveValue) {
  spy::settings.counter = 10;
  timer.Start();
  spy::settings.counter = 4;
  const float elapsed = timer.ElapsedMs();
  EXPECT_GT(elapsed, 0.0f);
  // The unsigned difference 4 - 10 wraps to 2^64 - 6, which is UINT64_MAX - 5.
  EXPECT_EQ(elapsed, TicksToMs(UINT64_MAX - 5, 1000));
}

TEST(RealTimer, RepeatedCallsDoNotDecrease) {
  spy::Reset();
  CTimer timer;
  timer.Start();
  float previous = 0.0f;
  for (int i = 0; i < 1000; ++i) {
    const float now = timer.ElapsedMs();
    // Equal readings pass, since two calls may fall on the same tick or round to the same float.
    ASSERT_GE(now, previous);
    previous = now;
  }
}

}  // namespace
