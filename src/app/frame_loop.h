// The driver of the frame loop: the one part of the program that differs
// between the desktop (a blocking loop) and the browser (passes on the
// page's animation frames). The build picks the driver's source.
#pragma once

// The parts of one pass, in the order a pass runs them, and the shutdown.
struct FrameParts {
  void (*show)();  // draw buffer 0 into the canvas and present it
  void (*poll)();
  void (*step)();
  void (*finish)();
};

// Runs passes until the user asks to quit, checking before every pass, then
// finish once. In the browser it never returns to its caller: the passes
// run on the page's animation frames.
void RunFrameLoop(const FrameParts& parts);
