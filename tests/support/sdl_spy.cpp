// Definitions that take the place of SDL's exported symbols in a test
// binary; see sdl_spy.h.
#include "support/sdl_spy.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <dlfcn.h>
#endif

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace spy {

Counts counts;
Settings settings;
std::vector<std::vector<Uint32>> uploads;

// Assigning fresh structs also drops both hooks, so a callback that captured one test's locals
// cannot run in the next.
void Reset() {
  counts = Counts();
  settings = Settings();
  uploads.clear();
}

}  // namespace spy

namespace {

// The real function: the next definition after this binary's own, or on
// Windows the export of SDL2.dll (the binary's own definition already took
// the place of the import library's).
void* Lookup(const char* name) {
#ifdef _WIN32
  // This finds the DLL only if it is already loaded and takes no reference to it. A null result
  // ends in the abort in Real.
  HMODULE sdl = GetModuleHandleA("SDL2.dll");
  return sdl == nullptr ? nullptr
                        : reinterpret_cast<void*>(GetProcAddress(sdl, name));
#else
  // RTLD_NEXT starts the search after the object that holds this code; a default lookup could find
  // the wrapper itself and recurse without end.
  return dlsym(RTLD_NEXT, name);
#endif
}

// Callers keep the result in a function-local static, so each wrapper looks its symbol up once, on
// its first forwarded call. A missing symbol aborts, as there is nothing to forward to.
template <typename Function>
Function Real(const char* name) {
  void* symbol = Lookup(name);
  if (symbol == nullptr) {
    std::fprintf(stderr, "sdl_spy: %s not found in SDL2\n", name);
    std::abort();
  }
  Function function;
  // Copying the bits avoids a cast from object pointer to function pointer, which C++ supports
  // only conditionally. Both kinds must have the same size.
  std::memcpy(&function, &symbol, sizeof function);
  return function;
}

// FORWARD(SDL_Foo, (a, b)) calls the real SDL_Foo(a, b).
#define FORWARD(name, args)                              \
  static const auto real = Real<decltype(&name)>(#name); \
  return real args

}  // namespace

extern "C" {

int SDL_Init(Uint32 flags) {
  // Zero means no fake, so only a failure or another nonzero result can be imitated, and SDL then
  // stays uninitialised.
  if (spy::settings.initResult != 0) return spy::settings.initResult;
  FORWARD(SDL_Init, (flags));
}

const char* SDL_GetError(void) {
  if (spy::settings.errorText != nullptr) return spy::settings.errorText;
  FORWARD(SDL_GetError, ());
}

SDL_Texture* SDL_CreateTexture(SDL_Renderer* renderer, Uint32 format,
                               int access, int w, int h) {
  // Counted before the real call, so attempts that fail are included.
  ++spy::counts.createTexture;
  static const auto real =
      Real<decltype(&SDL_CreateTexture)>("SDL_CreateTexture");
  SDL_Texture* texture = real(renderer, format, access, w, h);
  // FORWARD would return before the hook, so the call is written out. The hook runs once the
  // texture exists but before the caller receives it; it is tested first because calling an empty
  // std::function throws.
  if (spy::settings.afterCreateTexture) spy::settings.afterCreateTexture();
  return texture;
}

int SDL_UpdateTexture(SDL_Texture* texture, const SDL_Rect* rect,
                      const void* pixels, int pitch) {
  ++spy::counts.updateTexture;
  // Partial updates and null pixels are still counted and forwarded, just not recorded.
  if (spy::settings.recordUploads && rect == nullptr && pixels != nullptr) {
    int w = 0;
    int h = 0;
    // The size comes from the texture because the call carries only a pitch. If the query fails,
    // both stay zero and an empty image is recorded.
    SDL_QueryTexture(texture, nullptr, nullptr, &w, &h);
    std::vector<Uint32> image(static_cast<size_t>(w) * h);
    // Rows are copied singly because the pitch may exceed the width. At width 400 and pitch 2048,
    // row 2 is read from byte 4096 but stored from pixel 800. The 4 bytes per pixel hold only for
    // 32-bit formats.
    for (int y = 0; y < h; ++y)
      std::memcpy(&image[static_cast<size_t>(y) * w],
                  static_cast<const char*>(pixels) + y * pitch, w * 4u);
    spy::uploads.push_back(std::move(image));
  }
  FORWARD(SDL_UpdateTexture, (texture, rect, pixels, pitch));
}

void SDL_DestroyTexture(SDL_Texture* texture) {
  ++spy::counts.destroyTexture;
  FORWARD(SDL_DestroyTexture, (texture));
}

int SDL_RenderCopy(SDL_Renderer* renderer, SDL_Texture* texture,
                   const SDL_Rect* source, const SDL_Rect* destination) {
  ++spy::counts.renderCopy;
  FORWARD(SDL_RenderCopy, (renderer, texture, source, destination));
}

void SDL_RenderPresent(SDL_Renderer* renderer) {
  ++spy::counts.renderPresent;
  static const auto real =
      Real<decltype(&SDL_RenderPresent)>("SDL_RenderPresent");
  real(renderer);
  // Runs after the real present has returned, so the hook can change state before the program's
  // next frame.
  if (spy::settings.afterRenderPresent) spy::settings.afterRenderPresent();
}

int SDL_SetRenderDrawColor(SDL_Renderer* renderer, Uint8 r, Uint8 g, Uint8 b,
                           Uint8 a) {
  ++spy::counts.setRenderDrawColor;
  FORWARD(SDL_SetRenderDrawColor, (renderer, r, g, b, a));
}

int SDL_RenderClear(SDL_Renderer* renderer) {
  ++spy::counts.renderClear;
  FORWARD(SDL_RenderClear, (renderer));
}

Uint64 SDL_GetPerformanceCounter(void) {
  ++spy::counts.performanceCounter;
  // Faked reads are counted too. The value stands still until a test changes it, so two reads in a
  // row show no time passing.
  if (spy::settings.fakeCounter) return spy::settings.counter;
  FORWARD(SDL_GetPerformanceCounter, ());
}

Uint64 SDL_GetPerformanceFrequency(void) {
  ++spy::counts.performanceFrequency;
  if (spy::settings.fakeCounter) return spy::settings.frequency;
  FORWARD(SDL_GetPerformanceFrequency, ());
}

}  // extern "C"
