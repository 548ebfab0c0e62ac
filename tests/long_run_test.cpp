// The simulation over long runs: it stays finite and inside the unit range
// once the start-up overshoot has passed, a dying pattern ends on an exactly
// empty field, and the torus has no seam.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "app/float_mode.h"
#include "simulation/field.h"
#include "simulation/step.h"

using sim::current;
using sim::gridU;
using sim::gridV;
using sim::kCells;
using sim::kSide;
using sim::Step;

namespace {

void Seed(unsigned seed) {
  std::srand(seed);
  sim::InitField();
  current = 0;
}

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
  void SetUp() override { FlushSubnormalsToZero(); }
};

TEST_P(LongRunTest, StaysFiniteAndReturnsToTheUnitRange) {
  Seed(GetParam());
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

TEST(DeadField, ReachesExactlyZeroOnlyWithSubnormalsFlushed) {
  // V decays by a factor of about 0.945 a step on an empty field. Without
  // flushing it ends on a few of the smallest subnormals, where rounding
  // hands every step its own input back; with flushing it reaches 0.
  for (const bool flush : {false, true}) {
    FloatModeScope mode;
    if (flush)
      FlushSubnormalsToZero();
    else if (!KeepSubnormals())
      GTEST_SKIP() << "no control of the floating-point mode here";
    for (int b = 0; b < 2; ++b)
      for (int r = 0; r < kSide; ++r)
        for (int c = 0; c < kSide; ++c) {
          gridU[b][r][c] = 1.0;
          gridV[b][r][c] = 1e-300;
        }
    current = 0;
    for (int step = 0; step < 2000; ++step) Step();
    const double last = gridV[current][1][1];
    Step();
    for (int r = 1; r <= kCells; ++r)
      for (int c = 1; c <= kCells; ++c) {
        ASSERT_EQ(gridU[current][r][c], 1.0) << "flush " << flush;
        const double v = gridV[current][r][c];
        if (flush) {
          ASSERT_EQ(v, 0.0);
        } else {
          ASSERT_EQ(v, last) << "stuck for ever";
          ASSERT_GT(v, 0.0);
          ASSERT_LT(v, std::numeric_limits<double>::min());
        }
      }
  }
}

TEST(DeadField, ADyingPatternEndsWithVExactlyZeroEverywhere) {
  FloatModeScope mode;
  FlushSubnormalsToZero();
  // Under glibc's rand() this layout dies out after about 14,000 steps.
  Seed(3);
  for (int step = 0; step < kLongRun; ++step) Step();
  for (int r = 1; r <= kCells; ++r)
    for (int c = 1; c <= kCells; ++c) {
      ASSERT_EQ(gridV[current][r][c], 0.0) << r << "," << c;
      // U rests a few dozen ulps below 1, among values that rounding
      // keeps from moving closer.
      ASSERT_NEAR(gridU[current][r][c], 1.0, 1e-13) << r << "," << c;
    }
}

// Interior of the newest buffer, moved by (dr, dc) across the wrap.
void CopyShifted(const double (&from)[kSide][kSide], double (&to)[kSide][kSide],
                 int dr, int dc) {
  for (int r = 0; r < kCells; ++r)
    for (int c = 0; c < kCells; ++c)
      to[(r + dr) % kCells + 1][(c + dc) % kCells + 1] = from[r + 1][c + 1];
}

TEST(Torus, AShiftedPatternEvolvesIntoTheShiftedField) {
  static double startU[kSide][kSide], startV[kSide][kSide];
  static double endU[kSide][kSide], endV[kSide][kSide];
  constexpr int kSteps = 300;
  Seed(7);
  std::memcpy(startU, gridU[0], sizeof startU);
  std::memcpy(startV, gridV[0], sizeof startV);
  for (int step = 0; step < kSteps; ++step) Step();
  std::memcpy(endU, gridU[current], sizeof endU);
  std::memcpy(endV, gridV[current], sizeof endV);

  struct Shift {
    int dr, dc;
  };
  // Seeds lie 10 cells or more from every edge; these shifts carry them
  // across the wrap in rows, in columns and in both.
  for (const Shift s :
       {Shift{0, 395}, Shift{393, 0}, Shift{137, 263}, Shift{399, 399}}) {
    current = 0;
    CopyShifted(startU, gridU[0], s.dr, s.dc);
    CopyShifted(startV, gridV[0], s.dr, s.dc);
    for (int step = 0; step < kSteps; ++step) Step();
    for (int r = 0; r < kCells; ++r)
      for (int c = 0; c < kCells; ++c) {
        const int sr = (r + s.dr) % kCells + 1, sc = (c + s.dc) % kCells + 1;
        ASSERT_EQ(gridU[current][sr][sc], endU[r + 1][c + 1])
            << "shift " << s.dr << "," << s.dc << " cell " << r << "," << c;
        ASSERT_EQ(gridV[current][sr][sc], endV[r + 1][c + 1])
            << "shift " << s.dr << "," << s.dc << " cell " << r << "," << c;
      }
  }
}

}  // namespace
