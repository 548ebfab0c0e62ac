// A stopwatch over SDL's high-resolution counter. Unused by the frame loop,
// which has no pacing; kept for measuring.
#pragma once

#include <SDL_stdinc.h>

// Milliseconds in `ticks` at `frequency` ticks per second. The tick count is
// rounded to float first, so past 2^24 ticks the result is quantised.
inline float TicksToMs(Uint64 ticks, Uint64 frequency) {
  const float coarse = static_cast<float>(ticks);
  return static_cast<float>(static_cast<double>(coarse) * 1000.0 /
                            static_cast<double>(frequency));
}

class CTimer {
 public:
  Uint64 startCount = 0;

  void Start();
  // Time since the latest Start; a counter below startCount wraps modulo
  // 2^64, giving a large positive value, never a negative one.
  float ElapsedMs();
};
