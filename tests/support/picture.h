// A summary of a captured window's pixels, for the tests that look at the
// program's picture.
#pragma once

#include <cstdint>
#include <vector>

struct Picture {
  int pixels = 0, red = 0, blueish = 0, green = 0;
};

inline Picture Summarise(const std::vector<std::uint32_t>& rgb) {
  Picture picture;
  for (const std::uint32_t p : rgb) {
    const unsigned r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
    ++picture.pixels;
    // U near 1 and V near 0: the field away from the seeds.
    picture.red += r >= 250 && b < 16;
    picture.blueish += b >= 64;
    picture.green += g != 0;
  }
  return picture;
}
