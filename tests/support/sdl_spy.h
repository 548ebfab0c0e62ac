// A seam over the real SDL2 for tests: the test binary defines a few SDL
// functions itself, so the program's calls land here first. Each one counts,
// optionally records or fakes a result, and otherwise forwards to the real
// library (found with dlsym(RTLD_NEXT), or in SDL2.dll on Windows). SDL's own
// internal calls bypass it.
#pragma once

#include <SDL.h>

#include <functional>
#include <vector>

namespace spy {

struct Counts {
  int createTexture = 0;
  int updateTexture = 0;
  int destroyTexture = 0;
  int renderCopy = 0;
  int renderPresent = 0;
  int setRenderDrawColor = 0;
  int renderClear = 0;
  int performanceCounter = 0;
  int performanceFrequency = 0;
};

struct Settings {
  // Faked results; the real call is skipped when a fake is set.
  int initResult = 0;               // nonzero: SDL_Init returns it
  const char* errorText = nullptr;  // non-null: SDL_GetError returns it
  bool fakeCounter = false;         // SDL_GetPerformanceCounter/Frequency
  Uint64 counter = 0;
  Uint64 frequency = 1;

  bool recordUploads = false;  // copy every SDL_UpdateTexture image
  std::function<void()> afterCreateTexture;
  std::function<void()> afterRenderPresent;
};

extern Counts counts;
extern Settings settings;
// One packed ARGB8888 image per upload, width x height, row-major.
extern std::vector<std::vector<Uint32>> uploads;

// Back to pass-through with all counts zero.
void Reset();

}  // namespace spy
