// The desktop's frame loop: whole passes one after another, as fast as the
// machine goes.
#include "app/frame_loop.h"

#include "app/display_link.h"
#include "framework/CInput.h"

void RunFrameLoop(const FrameParts& parts) {
  WatchDisplay();
  while (!input.IsQuit()) {
    parts.show();
    parts.poll();
    parts.step();
  }
  // The quit may stand for a window system that went away.
  EndIfDisplayLost();
  parts.finish();
}
