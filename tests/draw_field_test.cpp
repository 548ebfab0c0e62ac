// The drawing of the field against the colour rule, pixel by pixel: every
// vector kernel must give CellColor's bytes, in every lane and in the row's
// tail, for the values at the edges of the int32 range too.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <string>
#include <vector>

#include "app/draw_field.h"
#include "app/row_kernels.h"
#include "framework/CCanvas.h"
#include "simulation/field.h"
#include "support/saved_state.h"

namespace {

const double kInf = std::numeric_limits<double>::infinity();
// Awkward values, and products just inside and outside the int32 range.
const double kValues[] = {
    1.0,          0.5,       0.6,       0.0,        -0.0,       1.01,
    -0.01,        1.426,     1e20,      -1e20,      kInf,       -kInf,
    std::nan(""), 8421504.5, 8421504.6, -8421504.5, -8421505.0, -8421504.99,
    8421504.599,  0.0936,    -1.5,      2.0,        1e-310,     3.9e9 / 255};
constexpr int kCount = sizeof kValues / sizeof kValues[0];

// Each kernel alone, on rows of every length up to two vectors and a tail
// and on the field's own, with every value in every position of the row
// (so in every lane and in the tail) beside every other: the colour rule's
// bytes, and nothing written outside the row.
TEST(RowKernels, EachGivesTheColourRuleOnEveryLengthAndInEveryLane) {
  int count = 0;
  const RowKernel* kernels = RowKernels(&count);
  ASSERT_GE(count, 1);
  EXPECT_EQ(std::string(kernels[0].name), "scalar");
  const CColor kUntouched(0x12345678u);
  for (int k = 0; k < count; ++k) {
    const RowKernel& kernel = kernels[k];
    if (!kernel.runsHere()) {
      std::printf("the %s kernel is not tested: this processor lacks it\n",
                  kernel.name);
      continue;
    }
    for (const int n : {1, 2, 3, 4, 5, 6, 7, 8, 9, sim::kCells}) {
      for (int shift = 0; shift < kCount; ++shift) {
        // One cell of slack before the row, as the field's rows start one
        // cell past a halo, so the loads are as unaligned as there.
        std::vector<double> u(n + 1), v(n + 1);
        for (int x = 0; x < n; ++x) {
          u[x + 1] = kValues[(x + shift) % kCount];
          v[x + 1] = kValues[(x * 5 + shift * 7 + 3) % kCount];
        }
        std::vector<CColor> out(n + 2, kUntouched);
        kernel.draw(&out[1], &u[1], &v[1], n);
        ASSERT_EQ(out[0].value(), kUntouched.value())
            << kernel.name << " wrote before a row of " << n;
        ASSERT_EQ(out[n + 1].value(), kUntouched.value())
            << kernel.name << " wrote past a row of " << n;
        for (int x = 0; x < n; ++x)
          ASSERT_EQ(out[x + 1].value(), CellColor(u[x + 1], v[x + 1]).value())
              << kernel.name << ", row of " << n << ", pixel " << x << ": U "
              << u[x + 1] << ", V " << v[x + 1];
      }
    }
  }
}

// A canvas with a buffer and no window: drawing makes no SDL call.
class DrawFieldTest : public testing::Test {
 protected:
  void SetUp() override {
    canvas.width = sim::kCells;
    canvas.height = sim::kCells;
    pixels_.assign(sim::kCells * sim::kCells, CColor(0u));
    canvas.pixels = pixels_.data();
  }

  Saved<CCanvas> savedCanvas_{canvas};
  SavedSimulation savedSimulation_;
  std::vector<CColor> pixels_;
};

TEST_F(DrawFieldTest, EveryPixelFollowsTheColourRule) {
  // Co-prime strides put every value in every lane, beside every other.
  for (int r = 0; r < sim::kSide; ++r)
    for (int c = 0; c < sim::kSide; ++c) {
      sim::gridU[0][r][c] = kValues[(r * 7 + c) % kCount];
      sim::gridV[0][r][c] = kValues[(r * 5 + c * 11) % kCount];
      sim::gridU[1][r][c] = 0.25;  // the newer buffer is never shown
      sim::gridV[1][r][c] = 0.25;
    }
  sim::current = 1;

  DrawField();

  int wrong = 0;
  for (int y = 0; y < sim::kCells; ++y)
    for (int x = 0; x < sim::kCells; ++x) {
      const double u = sim::gridU[0][y + 1][x + 1];
      const double v = sim::gridV[0][y + 1][x + 1];
      const Uint32 got = canvas.GetPixel(x, y).value();
      const Uint32 want = CellColor(u, v).value();
      if (got != want && ++wrong <= 5)
        ADD_FAILURE() << "pixel (" << x << ", " << y << ") of U " << u << ", V "
                      << v << ": " << std::hex << got << " not " << want;
    }
  EXPECT_EQ(wrong, 0);
}

TEST_F(DrawFieldTest, HaloNeverShows) {
  for (int b = 0; b < 2; ++b)
    for (int r = 0; r < sim::kSide; ++r)
      for (int c = 0; c < sim::kSide; ++c) {
        const bool halo =
            r == 0 || c == 0 || r == sim::kSide - 1 || c == sim::kSide - 1;
        sim::gridU[b][r][c] = halo ? 0.5 : 1.0;
        sim::gridV[b][r][c] = halo ? 0.5 : 0.0;
      }
  DrawField();
  for (int y = 0; y < sim::kCells; ++y)
    for (int x = 0; x < sim::kCells; ++x)
      ASSERT_EQ(canvas.GetPixel(x, y).value(), 0xFFFF0000u) << x << ", " << y;
}

}  // namespace
