// The single gate between the program and SDL2.
//
// Each wrapper carries the name of the SDL function it forwards to. The
// guarded ones end the process with one line on standard output when SDL
// reports a failure, so no caller ever sees an SDL error.
#pragma once

#include <SDL.h>

// SDL_syswm.h brings in the window systems' own headers (Xlib, windows.h),
// whose macros clash with this class's names: declared here, and included
// only where the window system is looked at.
struct SDL_SysWMinfo;

class CSDL {
 public:
  void Init(Uint32 flags);
  void Quit();
  void Delay(Uint32 ms);
  int PollEvent(SDL_Event* event);

  SDL_Window* CreateWindow(const char* title, int x, int y, int w, int h,
                           Uint32 flags);
  void DestroyWindow(SDL_Window* window);

  SDL_Renderer* CreateRenderer(SDL_Window* window, int index, Uint32 flags);
  void DestroyRenderer(SDL_Renderer* renderer);
  void SetRenderDrawColor(SDL_Renderer* renderer, Uint8 r, Uint8 g, Uint8 b,
                          Uint8 a);
  void RenderClear(SDL_Renderer* renderer);
  void RenderCopy(SDL_Renderer* renderer, SDL_Texture* texture,
                  const SDL_Rect* source, const SDL_Rect* destination);
  void RenderPresent(SDL_Renderer* renderer);

  SDL_Texture* CreateTexture(SDL_Renderer* renderer, Uint32 format, int access,
                             int w, int h);
  void UpdateTexture(SDL_Texture* texture, const SDL_Rect* rect,
                     const void* pixels, int pitch);
  void DestroyTexture(SDL_Texture* texture);

  Uint64 GetPerformanceCounter();
  Uint64 GetPerformanceFrequency();

  // Which window system the window is on, and its handles.
  SDL_bool GetWindowWMInfo(SDL_Window* window, SDL_SysWMinfo* info);

  // The error line with a text of the program's own, and status 1: for a
  // failure that SDL has no error text for.
  [[noreturn]] void Fatal(const char* name, const char* text);

 private:
  [[noreturn]] void Fatal(const char* name);
};

extern CSDL sdl;
