// Poll-based input: the quit request, the left and right mouse buttons and
// the pointer position, refreshed from SDL's event queue once a frame.
#pragma once

#include <SDL_stdinc.h>

class CInput {
 public:
  static constexpr Uint8 kLeft = 1;   // bit of SDL_BUTTON_LEFT
  static constexpr Uint8 kRight = 2;  // bit of SDL_BUTTON_RIGHT

  Uint8 held;      // buttons down now
  Uint8 pressed;   // went down during the latest Poll
  Uint8 released;  // went up during the latest Poll
  Sint32 mouseX;
  Sint32 mouseY;
  bool quit;  // once set, stays set

  CInput()
      : held(0), pressed(0), released(0), mouseX(0), mouseY(0), quit(false) {}

  // Empties pressed and released, then takes every pending event.
  void Poll();
  bool IsQuit() const { return quit; }
  void Delay(Uint32 ms);
};

extern CInput input;
