// The simulation over long runs: it stays finite and inside the unit range
// once the start-up overshoot has passed, and a dying pattern ends on an
// exactly empty field. Labelled long: left to native builds, not emulators.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "simulation/field.h"
#include "simulation/float_mode.h"
#include "simulation/step.h"
#include "support/saved_state.h"
#include "support/seeded_field.h"

using sim::current;
using sim::gridU;
using sim::gridV;
using sim::kCells;
using sim::kSide;
using sim::Step;

namespace {

bool InUnitRange(double x) { return x >= 0.0 && x <= 1.0; }

// The overshoot right after seeding lasts 36 steps; far from the pattern,
// U may then sit one rounding step above 1 for a few hundred more. Seeds 1
// to 12 under glibc: the last value outside [0, 1] came at step 36 for nine
// of them, at 282, 379 and 466 for seeds 1, 3 and 7. Past this step nothing
// may leave the range again.
constexpr int kSettled = 500;
constexpr int kLongRun = 20000;

class LongRunTest : public testing::TestWithParam<unsigned> {
 protected:
  FloatModeScope mode;
  SavedSimulation saved;
  void SetUp() override { FlushSubnormalsToZero(); }
};

TEST_P(LongRunTest, StaysFiniteAndReturnsToTheUnitRange) {
  SeedField(GetParam());
  int lastOutside = 0;
  for (int step = 1; step <= kLongRun; ++step) {
    Step();
    for (int r = 1; r <= kCells; ++r)
      for (int c = 1; c <= kCells; ++c) {
        const double u = gridU[current][r][c];
        const double v = gridV[current][r][c];
        ASSERT_TRUE(std::isfinite(u) && std::isfinite(v))
            << "step " << step << " at " << r << "," << c;
        if (!InUnitRange(u) || !InUnitRange(v)) {
          lastOutside = step;
          ASSERT_LE(step, kSettled)
              << "U " << u << " V " << v << " at " << r << "," << c;
        }
      }
  }
  EXPECT_GT(lastOutside, 0) << "the seeded squares always overshoot at first";
}

INSTANTIATE_TEST_SUITE_P(Seeds, LongRunTest, testing::Values(1u, 2u, 3u, 4u));

TEST(DeadField, ADyingPatternEndsWithVExactlyZeroEverywhere) {
  FloatModeScope mode;
  SavedSimulation saved;
  FlushSubnormalsToZero();
  // Under glibc's rand() this layout dies out after about 14,000 steps.
  SeedField(3);
  for (int step = 0; step < kLongRun; ++step) Step();
  for (int r = 1; r <= kCells; ++r)
    for (int c = 1; c <= kCells; ++c) {
      ASSERT_EQ(gridV[current][r][c], 0.0) << r << "," << c;
      // U rests a few dozen ulps below 1, among values that rounding
      // keeps from moving closer.
      ASSERT_NEAR(gridU[current][r][c], 1.0, 1e-13) << r << "," << c;
    }
}

}  // namespace
