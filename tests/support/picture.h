// A summary of a captured window's pixels, for the tests that look at the
// program's picture without knowing its layout (the Windows program's, whose
// C library draws other layouts from the same clock). It holds for any state
// of the field, including one that died out: no green anywhere, and the
// picture drawn over the canvas's first black.
#pragma once

#include <cstdint>
#include <vector>

struct Picture {
  int pixels = 0, green = 0, black = 0;
  bool Drawn() const { return pixels > 0 && black < pixels; }
};

inline Picture Summarise(const std::vector<std::uint32_t>& rgb) {
  Picture picture;
  for (const std::uint32_t p : rgb) {
    ++picture.pixels;
    picture.green += (p & 0x00FF00) != 0;
    picture.black += (p & 0xFFFFFF) == 0;
  }
  return picture;
}
