// The window, its renderer and, once requested, a software pixel buffer
// that Present uploads in one piece every frame.
//
// Nothing here checks its arguments or its state; callers keep the limits:
// Init first, CreateBuffer at most once, pixel access only with a buffer and
// inside width x height, Release last.
#pragma once

#include <SDL.h>

#include "framework/CColor.h"

class CCanvas {
 public:
  int width;
  int height;
  SDL_Window* window;
  SDL_Renderer* renderer;
  SDL_Texture* texture;  // exists exactly when pixels does
  CColor* pixels;        // width x height, row-major; null until CreateBuffer

  CCanvas() : pixels(nullptr) {}

  void Init(const char* title, int w, int h);
  void CreateBuffer();
  void Clear(CColor color);
  void Present();
  // The renderer and texture made anew, the buffer kept: for a renderer
  // whose device is gone (a browser's lost and restored WebGL context).
  void RecreateRenderer();
  void DrawLine(int x0, int y0, int x1, int y1, CColor color);
  void Release();

  // Inline: drawing a pixel is one store, with no call and no test.
  int Index(int x, int y) const { return x + y * width; }
  void SetPixel(int x, int y, CColor color) { pixels[Index(x, y)] = color; }
  CColor GetPixel(int x, int y) const { return pixels[Index(x, y)]; }

 private:
  void CreateRenderer();
  void CreateTexture();
};

extern CCanvas canvas;
