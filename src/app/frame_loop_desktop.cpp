// The desktop's frame loop: pass after pass, as fast as the machine goes.
#include "app/frame_loop.h"

#include "framework/CInput.h"

void RunFrameLoop(void (*pass)(), void (*finish)()) {
  while (!input.IsQuit()) pass();
  finish();
}
