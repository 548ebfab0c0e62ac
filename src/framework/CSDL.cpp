// Forwards to SDL2; the guarded calls stop the program on failure.
#include "framework/CSDL.h"

// Only its declarations: its window-system headers stay out (see CSDL.h).
#define SDL_PROTOTYPES_ONLY
#include <SDL_syswm.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

CSDL sdl;

namespace {

// SDL 2.26 falls back to these when it reaches no display at all, and the
// program would then run with no window anywhere. Later SDL releases only
// take them when asked by name; so does this one. The hint is named by its
// string, which every SDL2 reads from the environment; its macro only came
// with SDL 2.0.22.
bool IsUnaskedHeadlessDriver() {
  const char* asked = SDL_GetHint("SDL_VIDEODRIVER");
  if (asked != nullptr && asked[0] != '\0') return false;
  const char* chosen = SDL_GetCurrentVideoDriver();
  return chosen != nullptr && (std::strcmp(chosen, "offscreen") == 0 ||
                               std::strcmp(chosen, "dummy") == 0);
}

}  // namespace

void CSDL::Fatal(const char* name) { Fatal(name, SDL_GetError()); }

void CSDL::Fatal(const char* name, const char* text) {
  std::printf("Error in %s : %s\n", name, text);
  std::exit(1);
}

void CSDL::Init(Uint32 flags) {
  if (SDL_Init(flags) != 0) Fatal("CSDL::Init");
  if ((flags & SDL_INIT_VIDEO) != 0 && IsUnaskedHeadlessDriver())
    Fatal("CSDL::Init", "No available video device");
}

void CSDL::Quit() { SDL_Quit(); }

void CSDL::Delay(Uint32 ms) { SDL_Delay(ms); }

int CSDL::PollEvent(SDL_Event* event) { return SDL_PollEvent(event); }

SDL_Window* CSDL::CreateWindow(const char* title, int x, int y, int w, int h,
                               Uint32 flags) {
  SDL_Window* window = SDL_CreateWindow(title, x, y, w, h, flags);
  if (window == nullptr) Fatal("CSDL::CreateWindow");
  return window;
}

void CSDL::DestroyWindow(SDL_Window* window) { SDL_DestroyWindow(window); }

SDL_Renderer* CSDL::CreateRenderer(SDL_Window* window, int index,
                                   Uint32 flags) {
  SDL_Renderer* renderer = SDL_CreateRenderer(window, index, flags);
  if (renderer == nullptr) Fatal("CSDL::CreateRenderer");
  return renderer;
}

void CSDL::DestroyRenderer(SDL_Renderer* renderer) {
  SDL_DestroyRenderer(renderer);
}

void CSDL::SetRenderDrawColor(SDL_Renderer* renderer, Uint8 r, Uint8 g, Uint8 b,
                              Uint8 a) {
  if (SDL_SetRenderDrawColor(renderer, r, g, b, a) != 0)
    Fatal("CSDL::SetRenderDrawColor");
}

void CSDL::RenderClear(SDL_Renderer* renderer) {
  if (SDL_RenderClear(renderer) != 0) Fatal("CSDL::RenderClear");
}

void CSDL::RenderCopy(SDL_Renderer* renderer, SDL_Texture* texture,
                      const SDL_Rect* source, const SDL_Rect* destination) {
  if (SDL_RenderCopy(renderer, texture, source, destination) != 0)
    Fatal("CSDL::RenderCopy");
}

void CSDL::RenderPresent(SDL_Renderer* renderer) {
  SDL_RenderPresent(renderer);
}

SDL_Texture* CSDL::CreateTexture(SDL_Renderer* renderer, Uint32 format,
                                 int access, int w, int h) {
  SDL_Texture* texture = SDL_CreateTexture(renderer, format, access, w, h);
  if (texture == nullptr) Fatal("CSDL::CreateTexture");
  return texture;
}

void CSDL::UpdateTexture(SDL_Texture* texture, const SDL_Rect* rect,
                         const void* pixels, int pitch) {
  if (SDL_UpdateTexture(texture, rect, pixels, pitch) != 0)
    Fatal("CSDL::UpdateTexture");
}

void CSDL::DestroyTexture(SDL_Texture* texture) { SDL_DestroyTexture(texture); }

Uint64 CSDL::GetPerformanceCounter() { return SDL_GetPerformanceCounter(); }

Uint64 CSDL::GetPerformanceFrequency() { return SDL_GetPerformanceFrequency(); }

SDL_bool CSDL::GetWindowWMInfo(SDL_Window* window, SDL_SysWMinfo* info) {
  return SDL_GetWindowWMInfo(window, info);
}
