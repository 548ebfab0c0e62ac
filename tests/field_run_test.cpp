// Shorter runs of the simulation: flushing subnormals lets a dead field
// reach exactly zero, and the torus has no seam.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <limits>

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

TEST(DeadField, ReachesExactlyZeroOnlyWithSubnormalsFlushed) {
  // V decays by a factor of about 0.945 a step on an empty field. Without
  // flushing it ends on a few of the smallest subnormals, where rounding
  // hands every step its own input back; with flushing it reaches 0.
  SavedSimulation saved;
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
  SavedSimulation saved;
  SeedField(7);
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
