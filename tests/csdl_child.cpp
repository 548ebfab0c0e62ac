// Calls one SDL wrapper in a way that makes SDL fail, for the fatal-error
// tests. If the wrapper ever returned, "survived" would follow its line.
//   csdl_child SCENARIO
// SPY_INIT_RESULT=n makes SDL_Init return n; SPY_ERROR_TEXT=s makes
// SDL_GetError return s.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "framework/CCanvas.h"
#include "framework/CSDL.h"
#include "support/sdl_spy.h"

namespace {

SDL_Renderer* HeadlessRenderer() {
  sdl.Init(SDL_INIT_VIDEO);
  SDL_Window* window = sdl.CreateWindow("child", 0, 0, 8, 8, 0);
  return sdl.CreateRenderer(window, -1, 0);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  if (const char* n = std::getenv("SPY_INIT_RESULT"))
    spy::settings.initResult = std::atoi(n);
  if (const char* text = std::getenv("SPY_ERROR_TEXT"))
    spy::settings.errorText = text;

  const std::string scenario = argv[1];
  if (scenario == "Init") {
    sdl.Init(SDL_INIT_VIDEO);
  } else if (scenario == "CreateWindow") {
    sdl.Init(SDL_INIT_VIDEO);
    // The dummy driver has no Vulkan.
    sdl.CreateWindow("child", 0, 0, 8, 8, SDL_WINDOW_VULKAN);
  } else if (scenario == "CreateRenderer") {
    sdl.Init(SDL_INIT_VIDEO);
    sdl.CreateRenderer(nullptr, -1, 0);
  } else if (scenario == "SetRenderDrawColor") {
    sdl.SetRenderDrawColor(nullptr, 1, 2, 3, 4);
  } else if (scenario == "RenderClear") {
    sdl.RenderClear(nullptr);
  } else if (scenario == "CreateTexture") {
    sdl.CreateTexture(HeadlessRenderer(), SDL_PIXELFORMAT_ARGB8888,
                      SDL_TEXTUREACCESS_STATIC, 0, 0);
  } else if (scenario == "UpdateTexture") {
    const Uint32 pixel = 0;
    HeadlessRenderer();
    sdl.UpdateTexture(nullptr, nullptr, &pixel, 4);
  } else if (scenario == "RenderCopy") {
    sdl.RenderCopy(HeadlessRenderer(), nullptr, nullptr, nullptr);
  } else if (scenario == "PollEvent") {
    sdl.Init(SDL_INIT_VIDEO);
    SDL_Event event;
    while (sdl.PollEvent(&event) != 0) {
    }
  } else if (scenario == "VideoDrivers") {
    // The drivers this SDL was built with, one a line; nothing else.
    for (int i = 0; i < SDL_GetNumVideoDrivers(); ++i)
      std::printf("%s\n", SDL_GetVideoDriver(i));
    return 0;
  } else if (scenario == "CanvasInit") {
    canvas.Init("Tessaloom", 400, 400);
  } else {
    return 2;
  }
  std::printf("survived\n");
  return 0;
}
