// The field's initial pattern and the reaction-diffusion step.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <vector>

#include "simulation/field.h"
#include "simulation/step.h"
#include "support/saved_state.h"

// kill is named like the POSIX function, so it stays qualified.
using sim::current;
using sim::diffU;
using sim::diffV;
using sim::feed;
using sim::gridU;
using sim::gridV;
using sim::InitField;
using sim::kCells;
using sim::kSeeds;
using sim::kSeedV;
using sim::kSide;
using sim::Step;

namespace {

// Checks the seeding and stepping of two chemicals on a torus of 400 x 400 cells with a one-cell
// halo. The grids, the rates and current are globals, so SetUp gives each test the same rates and
// starts it at buffer 0. Step reads the buffer that current names, writes the other and flips
// current, so the first result is in buffer 1. A test that steps again from a fresh fill puts
// current back to 0 first.
class FieldTest : public testing::Test {
 protected:
  SavedSimulation saved_;
  void SetUp() override {
    // The tests' literals follow from these rates: 0.99 is 1 - feed, and 0.025 is diffV / 20,
    // where 20 is the sum of the stencil weights, 4 x 4 + 4 x 1.
    feed = 0.01;
    sim::kill = 0.045;
    diffU = 1.0;
    diffV = 0.5;
    current = 0;
  }
  void FillAll(double u, double v) {
    for (int b = 0; b < 2; ++b)
      for (int r = 0; r < kSide; ++r)
        for (int c = 0; c < kSide; ++c) {
          gridU[b][r][c] = u;
          gridV[b][r][c] = v;
        }
  }
};

// Every interior cell of buffer b holds (u, v).
void ExpectUniform(int b, double u, double v) {
  // ASSERT_EQ leaves only this function on a failure; the calling test goes on.
  for (int r = 1; r <= kCells; ++r)
    for (int c = 1; c <= kCells; ++c) {
      ASSERT_EQ(gridU[b][r][c], u) << r << "," << c;
      ASSERT_EQ(gridV[b][r][c], v) << r << "," << c;
    }
}

TEST_F(FieldTest, InitialPatternIsUniformWithSeedsOfVInBufferZero) {
  std::srand(12345);
  InitField();
  int seeded = 0;
  for (int r = 0; r < kSide; ++r)
    for (int c = 0; c < kSide; ++c) {
      ASSERT_EQ(gridU[0][r][c], 1.0);
      ASSERT_EQ(gridU[1][r][c], 1.0);
      ASSERT_EQ(gridV[1][r][c], 0.0);
      const double v = gridV[0][r][c];
      ASSERT_TRUE(v == 0.0 || v == kSeedV) << v;
      if (v == kSeedV) {
        ++seeded;
        // So the initial halo already agrees with the torus wrap.
        ASSERT_TRUE(r >= 10 && r <= 398 && c >= 10 && c <= 398)
            << r << "," << c;
      }
    }
  // Without this, a field with no seeds at all would pass the loop.
  EXPECT_GT(seeded, 0);
  EXPECT_EQ(current, 0);
}

TEST_F(FieldTest, SeedingTakes45RandValuesAndDrawsTheSquaresTheyDescribe) {
  for (unsigned seed : {1u, 2u, 77u, 2026u}) {
    std::srand(seed);
    std::vector<int> draws;
    // One draw more than the squares need: it is compared after InitField to show that exactly 3 *
    // kSeeds values were taken.
    for (int i = 0; i < 3 * kSeeds + 1; ++i) draws.push_back(std::rand());

    // The expected field, built from the same draws: the union of squares.
    static double expected[kSide][kSide];
    // The array is static, so the squares of the previous seed are still in it.
    for (auto& row : expected)
      for (double& cell : row) cell = 0.0;
    for (int i = 0; i < kSeeds; ++i) {
      const int s = 10 + draws[3 * i] % 10;
      // Sides run from 10 to 19. With s = 10 the first row is 10 to 389 and the last row at most
      // 398; with s = 19 the first is 19 to 380, and the last again at most 398.
      const int r0 = s + draws[3 * i + 1] % (400 - 2 * s);
      const int c0 = s + draws[3 * i + 2] % (400 - 2 * s);
      ASSERT_GE(r0, s);
      ASSERT_LE(r0 + s - 1, 398);
      ASSERT_LE(c0 + s - 1, 398);
      for (int r = r0; r < r0 + s; ++r)
        for (int c = c0; c < c0 + s; ++c) expected[r][c] = kSeedV;
    }

    std::srand(seed);
    InitField();
    EXPECT_EQ(std::rand(), draws[3 * kSeeds]) << "seed " << seed;
    for (int r = 0; r < kSide; ++r)
      for (int c = 0; c < kSide; ++c)
        ASSERT_EQ(gridV[0][r][c], expected[r][c]) << r << "," << c;
  }
}

TEST_F(FieldTest, SameGeneratorStateGivesTheSamePattern) {
  static double first[kSide][kSide];
  std::srand(99);
  InitField();
  for (int r = 0; r < kSide; ++r)
    for (int c = 0; c < kSide; ++c) first[r][c] = gridV[0][r][c];
  std::srand(99);
  InitField();
  for (int r = 0; r < kSide; ++r)
    for (int c = 0; c < kSide; ++c) ASSERT_EQ(gridV[0][r][c], first[r][c]);
}

TEST_F(FieldTest, UniformFieldStaysUniform) {
  struct Case {
    double u, v;
  };
  for (Case k : {Case{1.0, 0.0}, Case{0.4, 0.25}, Case{0.8, 0.6}}) {
    FillAll(k.u, k.v);
    current = 0;
    Step();
    // One cell's own result is the reference, so this tests uniformity; the value itself is
    // checked just for U = 1, V = 0, which a step leaves as it is.
    const double u0 = gridU[1][1][1];
    const double v0 = gridV[1][1][1];
    ExpectUniform(1, u0, v0);
    if (k.u == 1.0 && k.v == 0.0) {
      EXPECT_EQ(u0, 1.0);
      EXPECT_EQ(v0, 0.0);
    }
  }
}

TEST_F(FieldTest, WithoutVUniformURelaxesTowardsOne) {
  for (double a : {0.0, 0.5, 2.0}) {
    FillAll(a, 0.0);
    current = 0;
    Step();
    ExpectUniform(1, gridU[1][1][1], 0.0);
    // U' = U + feed (1 - U): 0 goes to 0.01, 0.5 to 0.505 and 2 down to 1.99.
    EXPECT_NEAR(gridU[1][1][1], 0.99 * a + 0.01, 1e-15) << a;
  }
}

TEST_F(FieldTest, ChangeAtCornerCellReachesItsEightTorusNeighbours) {
  FillAll(1.0, 0.0);
  gridV[0][1][1] = 0.5;
  Step();
  // Only V at (1,1) differs, so its neighbours' V is sumCoefV times the
  // stencil weight of (1,1) seen from them, times 0.5.
  const double edge = 0.025 * 4 * 0.5;
  const double diagonal = 0.025 * 1 * 0.5;
  struct Neighbour {
    int r, c;
    double v;
  };
  const Neighbour expected[] = {
      {1, 2, edge},       {2, 1, edge},         {1, 400, edge},
      {400, 1, edge},     {2, 2, diagonal},     {2, 400, diagonal},
      {400, 2, diagonal}, {400, 400, diagonal},
  };
  int touched = 0;
  for (int r = 1; r <= kCells; ++r)
    for (int c = 1; c <= kCells; ++c) {
      const double v = gridV[1][r][c];
      // The source cell also reacts and decays, so its value is not one of the spread weights.
      if (r == 1 && c == 1) continue;
      if (v != 0.0) ++touched;
    }
  // Together with the eight values below, this rules out a change in a ninth cell.
  EXPECT_EQ(touched, 8);
  for (const Neighbour& n : expected)
    EXPECT_DOUBLE_EQ(gridV[1][n.r][n.c], n.v) << n.r << "," << n.c;
  // The same change in the middle of the grid spreads with the same weights.
  FillAll(1.0, 0.0);
  current = 0;
  gridV[0][200][200] = 0.5;
  Step();
  EXPECT_DOUBLE_EQ(gridV[1][200][201], edge);
  EXPECT_DOUBLE_EQ(gridV[1][201][201], diagonal);
  EXPECT_DOUBLE_EQ(gridV[1][1][2], 0.0);
}

TEST_F(FieldTest, WrapFillsHaloFromOppositeEdgeAndCorners) {
  for (int r = 0; r < kSide; ++r)
    for (int c = 0; c < kSide; ++c) {
      gridU[0][r][c] = -1.0;  // stale halo must be overwritten
      gridV[0][r][c] = -1.0;
    }
  for (int r = 1; r <= kCells; ++r)
    for (int c = 1; c <= kCells; ++c) {
      // Columns stay below 1000, so each cell has its own value, 57400 at (57,400), and the sign
      // tells V from U: a copy from the wrong place shows.
      gridU[0][r][c] = r * 1000.0 + c;
      gridV[0][r][c] = -(r * 1000.0 + c);
    }
  Step();
  struct Halo {
    int r, c, fromR, fromC;
  };
  const Halo cases[] = {
      {0, 0, 400, 400}, {0, 401, 400, 1}, {401, 0, 1, 400}, {401, 401, 1, 1},
      {0, 57, 400, 57}, {401, 57, 1, 57}, {57, 0, 57, 400}, {57, 401, 57, 1},
  };
  for (const Halo& h : cases) {
    EXPECT_EQ(gridU[0][h.r][h.c], gridU[0][h.fromR][h.fromC])
        << h.r << "," << h.c;
    EXPECT_EQ(gridV[0][h.r][h.c], gridV[0][h.fromR][h.fromC])
        << h.r << "," << h.c;
  }
}

TEST_F(FieldTest, StepKeepsReadInteriorAndWrittenHaloAndFlipsCurrent) {
  std::srand(5);
  InitField();
  for (int c = 0; c < kSide; ++c) {
    gridU[1][0][c] = 7.0;  // halo of the buffer to be written
    gridV[1][401][c] = 8.0;
  }
  static double before[kSide][kSide];
  // Only the interior is compared later, because Step refreshes the halo of the buffer it reads.
  for (int r = 0; r < kSide; ++r)
    for (int c = 0; c < kSide; ++c) before[r][c] = gridV[0][r][c];
  Step();
  EXPECT_EQ(current, 1);
  for (int r = 1; r <= kCells; ++r)
    for (int c = 1; c <= kCells; ++c) ASSERT_EQ(gridV[0][r][c], before[r][c]);
  for (int c = 0; c < kSide; ++c) {
    ASSERT_EQ(gridU[1][0][c], 7.0);
    ASSERT_EQ(gridV[1][401][c], 8.0);
  }
  Step();
  EXPECT_EQ(current, 0);
}

TEST_F(FieldTest, SeededRegionLeavesTheUnitRangeAsWorkedOut) {
  // Deep inside a region of U = 1, V = 0.6, k steps depend only on the
  // (2k + 1)^2 neighbourhood, so a large region gives the worked values.
  FillAll(1.0, 0.0);
  for (int r = 100; r < 140; ++r)
    for (int c = 100; c < 140; ++c) gridV[0][r][c] = 0.6;
  struct Expected {
    double u, v, tolerance;
  };
  // First step: U = 1 - 0.36 = 0.64 and V = 0.6 + 0.36 - 0.055 x 0.6 = 0.927. The later values are
  // rounded to four decimals, hence their tolerance of 5e-5.
  const Expected after[] = {
      {0.64, 0.927, 1e-12}, {0.0936, 1.4260, 5e-5}, {-0.0877, 1.5379, 5e-5}};
  for (const Expected& e : after) {
    Step();
    EXPECT_NEAR(gridU[current][120][120], e.u, e.tolerance);
    EXPECT_NEAR(gridV[current][120][120], e.v, e.tolerance);
  }
}

TEST_F(FieldTest, ParameterChangedBetweenStepsTakesEffectInTheNext) {
  FillAll(0.5, 0.0);
  Step();
  EXPECT_NEAR(gridU[1][10][10], 0.99 * 0.5 + 0.01, 1e-15);
  feed = 0.1;
  Step();
  // u1 is about 0.505, so the new feed gives 0.9 x 0.505 + 0.1 = 0.5545; the old one would give
  // 0.50995.
  const double u1 = gridU[1][10][10];
  EXPECT_NEAR(gridU[0][10][10], 0.9 * u1 + 0.1, 1e-15);
  // kill only enters through V's decay: V' = (1 - feed - kill) v on a
  // uniform field.
  FillAll(1.0, 0.2);
  current = 0;
  feed = 0.0;
  sim::kill = 0.5;
  Step();
  // The reaction adds this 0.04 to the 0.1 left after decay, so V becomes 0.14.
  const double uvv = 1.0 * 0.2 * 0.2;
  EXPECT_NEAR(gridV[1][10][10], 0.5 * 0.2 + uvv, 1e-15);
}

}  // namespace
