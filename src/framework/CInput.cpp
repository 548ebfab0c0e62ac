// Turns SDL's event queue into the input state.
#include "framework/CInput.h"

#include "framework/CSDL.h"

// Drains SDL's event queue into button masks and a pointer position; held carries over between
// polls while pressed and released start empty, so a click that begins and ends within one poll
// shows in both though held is clear.
CInput input;

namespace {

// Other buttons give 0, which changes no mask, though pressing one still moves mouseX and mouseY.
Uint8 ButtonBit(Uint8 button) {
  switch (button) {
    case SDL_BUTTON_LEFT:
      return CInput::kLeft;
    case SDL_BUTTON_RIGHT:
      return CInput::kRight;
    default:
      return 0;
  }
}

}  // namespace

void CInput::Poll() {
  pressed = 0;
  released = 0;
  SDL_Event event;
  while (sdl.PollEvent(&event) != 0) {
    switch (event.type) {
      case SDL_QUIT:
        quit = true;
        break;
      case SDL_MOUSEBUTTONDOWN: {
        const Uint8 bit = ButtonBit(event.button.button);
        pressed |= bit;
        held |= bit;
        mouseX = event.button.x;
        mouseY = event.button.y;
        break;
      }
      case SDL_MOUSEBUTTONUP: {
        const Uint8 bit = ButtonBit(event.button.button);
        released |= bit;
        // Clears just this button: with both down, releasing the left gives 3 & 0xFE = 2.
        held &= static_cast<Uint8>(~bit);
        break;
      }
      case SDL_MOUSEMOTION:
        // Once a press is seen, the press point stands for this poll.
        if (pressed == 0) {
          mouseX = event.motion.x;
          mouseY = event.motion.y;
        }
        break;
      default:
        break;
    }
  }
}

void CInput::Delay(Uint32 ms) { sdl.Delay(ms); }
