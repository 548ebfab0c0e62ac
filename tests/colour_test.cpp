// The colour of a cell: low 8 bits of 255 x value, 0 outside int32 or NaN.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "app/draw_field.h"

namespace {

TEST(Channel, TruncatesAndWrapsAround) {
  const double inf = std::numeric_limits<double>::infinity();
  struct Case {
    double value;
    int expected;
  };
  const Case cases[] = {
      {1.0, 255},
      {0.5, 127},  // 127.5 truncated
      {0.6, 153},
      {0.0, 0},
      {-0.0, 0},
      {1.01, 1},     // 257.55 -> 257
      {-0.01, 254},  // -2.55 -> -2
      {363.6 / 255.0, 107},
      {1e20, 0},
      {-1e20, 0},
      {inf, 0},
      {-inf, 0},
      {std::nan(""), 0},
      // Products just inside and just outside the int32 range.
      {8421504.5, 255},  // 2147483647.5 -> 2147483647
      {8421504.6, 0},    // above 2^31 - 1 once truncated
      {-8421504.5, 1},   // -2147483647.5 -> -2147483647 = 0x80000001
      {-8421505.0, 0},   // -2147483775
  };
  for (const Case& c : cases)
    EXPECT_EQ(Channel(c.value), c.expected) << c.value;
}

TEST(Channel, CellColourIsRedFromUAndBlueFromV) {
  EXPECT_EQ(CellColor(1.0, 0.0).value(), 0xFFFF0000u);
  EXPECT_EQ(CellColor(0.0936, 1.4260).value(),
            0xFF17006Bu);  // red 23, blue 107
  EXPECT_EQ(CellColor(std::nan(""), 0.5).value(), 0xFF00007Fu);
}

}  // namespace
