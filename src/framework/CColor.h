// A pixel in SDL's ARGB8888 format: bytes b, g, r, a in memory, so an array
// of CColor is an image that SDL can upload as it lies.
#pragma once

#include <SDL_stdinc.h>

class CColor {
 public:
  Uint8 b;
  Uint8 g;
  Uint8 r;
  Uint8 a;

  // Opaque black.
  CColor() : b(0), g(0), r(0), a(255) {}
  CColor(Uint8 red, Uint8 green, Uint8 blue, Uint8 alpha)
      : b(blue), g(green), r(red), a(alpha) {}
  // From a packed 0xAARRGGBB value.
  explicit CColor(Uint32 packed)
      : b(static_cast<Uint8>(packed)),
        g(static_cast<Uint8>(packed >> 8)),
        r(static_cast<Uint8>(packed >> 16)),
        a(static_cast<Uint8>(packed >> 24)) {}

  // The four bytes read as one little-endian word: 0xAARRGGBB.
  Uint32 value() const {
    return Uint32{a} << 24 | Uint32{r} << 16 | Uint32{g} << 8 | Uint32{b};
  }
};
