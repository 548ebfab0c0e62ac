// Stopwatch; the frequency is asked for on every call, never cached.
#include "framework/CTimer.h"

#include "framework/CSDL.h"

void CTimer::Start() { startCount = sdl.GetPerformanceCounter(); }

float CTimer::ElapsedMs() {
  const Uint64 ticks = sdl.GetPerformanceCounter() - startCount;
  return TicksToMs(ticks, sdl.GetPerformanceFrequency());
}
