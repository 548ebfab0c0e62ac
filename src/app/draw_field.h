// Drawing the field: one pixel per interior cell of buffer 0, U in red and
// V in blue.
#pragma once

#include <cmath>

#include "framework/CColor.h"

// Low 8 bits of 255 * value truncated toward zero to a 32-bit int, so values
// outside [0, 1] wrap around rather than saturate. A product outside the
// int32 range, or NaN, gives 0; it is zeroed before the conversion, which
// would otherwise be undefined. One test on |product| covers both ends: a
// product in (-2^31 - 1, -2^31] truncates to -2^31, whose low byte is 0 too.
inline Uint8 Channel(double value) {
  const double product = 255.0 * value;
  const double safe = std::fabs(product) < 2147483648.0 ? product : 0.0;
  return static_cast<Uint8>(static_cast<Sint32>(safe));
}

inline CColor CellColor(double u, double v) {
  return CColor(Channel(u), 0, Channel(v), 255);
}

// Writes every pixel of the canvas's buffer from buffer 0 of the field.
void DrawField();
