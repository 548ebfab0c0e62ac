// The drawing of the field against the colour rule, pixel by pixel: every
// vector kernel must give CellColor's bytes, in every lane and in the row's
// tail, for the values at the edges of the int32 range too.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "app/draw_field.h"
#include "framework/CCanvas.h"
#include "simulation/field.h"
#include "support/saved_state.h"

namespace {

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
  const double inf = std::numeric_limits<double>::infinity();
  // Awkward values, and products just inside and outside the int32 range.
  const double values[] = {
      1.0,          0.5,       0.6,       0.0,        -0.0,       1.01,
      -0.01,        1.426,     1e20,      -1e20,      inf,        -inf,
      std::nan(""), 8421504.5, 8421504.6, -8421504.5, -8421505.0, -8421504.99,
      8421504.599,  0.0936,    -1.5,      2.0,        1e-310,     3.9e9 / 255};
  constexpr int kCount = sizeof values / sizeof values[0];
  // Co-prime strides put every value in every lane, beside every other.
  for (int r = 0; r < sim::kSide; ++r)
    for (int c = 0; c < sim::kSide; ++c) {
      sim::gridU[0][r][c] = values[(r * 7 + c) % kCount];
      sim::gridV[0][r][c] = values[(r * 5 + c * 11) % kCount];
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
