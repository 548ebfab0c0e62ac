// A pixel in SDL's ARGB8888 format: bytes b, g, r, a in memory, so an array
// of CColor is an image that SDL can upload as it lies.
#pragma once

#include <SDL_endian.h>
#include <SDL_stdinc.h>

#include <cstring>

class CColor {
 public:
  Uint8 b;
  Uint8 g;
  Uint8 r;
  Uint8 a;

  // Opaque black.
  CColor() : CColor(0, 0, 0, 255) {}
  CColor(Uint8 red, Uint8 green, Uint8 blue, Uint8 alpha)
      : CColor(Uint32{alpha} << 24 | Uint32{red} << 16 | Uint32{green} << 8 |
               Uint32{blue}) {}
  // From a packed 0xAARRGGBB value.
  explicit CColor(Uint32 packed) {
#if SDL_BYTEORDER == SDL_LIL_ENDIAN
    // One word store rather than four byte stores: the drawing loop, which
    // builds 160,000 colours a frame, vectorises far better this way.
    std::memcpy(this, &packed, sizeof packed);
#else
    b = static_cast<Uint8>(packed);
    g = static_cast<Uint8>(packed >> 8);
    r = static_cast<Uint8>(packed >> 16);
    a = static_cast<Uint8>(packed >> 24);
#endif
  }

  // The four bytes as 0xAARRGGBB.
  Uint32 value() const {
    return Uint32{a} << 24 | Uint32{r} << 16 | Uint32{g} << 8 | Uint32{b};
  }
};
