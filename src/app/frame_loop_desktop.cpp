// The desktop's frame loop: whole passes one after another, as fast as the
// machine goes.
#include "app/frame_loop.h"

#include "framework/CInput.h"

void RunFrameLoop(const FrameParts& parts) {
  while (!input.IsQuit()) {
    parts.show();
    parts.poll();
    parts.step();
  }
  parts.finish();
}
