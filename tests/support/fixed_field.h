// A fixed field for runs that must not depend on rand(), whose sequence
// differs between C libraries.
#pragma once

#include "simulation/field.h"

// Squares of V in a uniform field, one across the wrap in both directions.
inline void FixedField() {
  for (int b = 0; b < 2; ++b)
    for (int r = 0; r < sim::kSide; ++r)
      for (int c = 0; c < sim::kSide; ++c) {
        sim::gridU[b][r][c] = 1.0;
        sim::gridV[b][r][c] = 0.0;
      }
  struct Square {
    int row, col, side;
  };
  for (const Square s : {Square{40, 60, 12}, Square{200, 180, 17},
                         Square{310, 90, 10}, Square{395, 396, 14}})
    for (int i = 0; i < s.side; ++i)
      for (int j = 0; j < s.side; ++j)
        sim::gridV[0][(s.row + i) % 400 + 1][(s.col + j) % 400 + 1] =
            sim::kSeedV;
  sim::current = 0;
}
