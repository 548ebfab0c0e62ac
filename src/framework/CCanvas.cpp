// Window, renderer, texture and pixel buffer; every SDL call goes through sdl.
#include "framework/CCanvas.h"

#include <cstring>

#include "framework/CSDL.h"

CCanvas canvas;

void CCanvas::Init(const char* title, int w, int h) {
  sdl.Init(SDL_INIT_TIMER | SDL_INIT_VIDEO);
  width = w;
  height = h;
  window = sdl.CreateWindow(title, SDL_WINDOWPOS_UNDEFINED,
                            SDL_WINDOWPOS_UNDEFINED, w, h, SDL_WINDOW_SHOWN);
  CreateRenderer();
}

void CCanvas::CreateRenderer() {
  // No vsync: frames follow each other as fast as they are made.
  renderer = sdl.CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED);
}

void CCanvas::CreateTexture() {
  // Static access: the texture is only ever refreshed whole, never locked.
  texture = sdl.CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888,
                              SDL_TEXTUREACCESS_STATIC, width, height);
}

void CCanvas::CreateBuffer() {
  CreateTexture();
  pixels = new CColor[width * height];
  std::memset(static_cast<void*>(pixels), 0, sizeof(CColor) * width * height);
}

void CCanvas::Clear(CColor color) {
  if (pixels != nullptr) {
    for (int i = 0; i < width * height; ++i) pixels[i] = color;
    return;
  }
  sdl.SetRenderDrawColor(renderer, color.r, color.g, color.b, color.a);
  sdl.RenderClear(renderer);
}

void CCanvas::Present() {
  if (pixels != nullptr) {
    sdl.UpdateTexture(texture, nullptr, pixels,
                      width * static_cast<int>(sizeof(CColor)));
    sdl.RenderCopy(renderer, texture, nullptr, nullptr);
  }
  sdl.RenderPresent(renderer);
}

void CCanvas::RecreateRenderer() {
  if (pixels != nullptr) sdl.DestroyTexture(texture);
  sdl.DestroyRenderer(renderer);
  CreateRenderer();
  if (pixels != nullptr) CreateTexture();
}

// Bresenham with integer error; at a tie (err == 0) the minor coordinate
// steps, counted from the start point, so a line and its reverse may differ.
void CCanvas::DrawLine(int x0, int y0, int x1, int y1, CColor color) {
  const int dx = x1 - x0;
  const int dy = y1 - y0;
  const int sx = (dx > 0) - (dx < 0);
  const int sy = (dy > 0) - (dy < 0);
  const int adx = dx < 0 ? -dx : dx;
  const int ady = dy < 0 ? -dy : dy;
  if (adx == 0 && ady == 0) return;

  const bool xMajor = adx >= ady;
  const int major = xMajor ? adx : ady;
  const int minor = xMajor ? ady : adx;
  int err = -major;
  int x = x0;
  int y = y0;
  for (int i = 0; i <= major; ++i) {
    err += 2 * minor;
    SetPixel(x, y, color);
    if (err >= 0) {
      if (xMajor)
        y += sy;
      else
        x += sx;
      err -= 2 * major;
    }
    if (xMajor)
      x += sx;
    else
      y += sy;
  }
}

// Nothing is left pointing at what was destroyed, so a canvas initialised
// again starts without a buffer and a second Release frees nothing twice.
void CCanvas::Release() {
  if (pixels != nullptr) {
    delete[] pixels;
    sdl.DestroyTexture(texture);
  }
  sdl.DestroyRenderer(renderer);
  sdl.DestroyWindow(window);
  sdl.Quit();
  pixels = nullptr;
  texture = nullptr;
  renderer = nullptr;
  window = nullptr;
}
