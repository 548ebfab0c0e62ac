// The browser's frame loop: the page's animation frames and clock handed to
// the passes' schedule (app/frame_schedule.h), which decides what each frame
// runs. Also the page's hooks: a lost and restored WebGL context, and for
// its test, pausing the passes with buffer 0 on the canvas, where the field
// lives in the module's memory, and counters.
#include "app/frame_loop.h"

#include <emscripten.h>
#include <emscripten/html5.h>

#include "app/frame_schedule.h"
#include "framework/CCanvas.h"
#include "framework/CInput.h"
#include "simulation/field.h"

namespace {

FrameSchedule schedule_(emscripten_get_now, [] { return input.IsQuit(); });

// One animation frame's passes; false ends the loop.
EM_BOOL OnAnimationFrame(double frameTime, void*) {
  return schedule_.OnAnimationFrame(frameTime) ? EM_TRUE : EM_FALSE;
}

}  // namespace

void RunFrameLoop(const FrameParts& parts) {
  schedule_.Start(parts);
  emscripten_request_animation_frame_loop(OnAnimationFrame, nullptr);
  // main's stack unwinds here, which is why everything a pass needs is
  // program-wide.
  emscripten_unwind_to_js_event_loop();
}

extern "C" {

EMSCRIPTEN_KEEPALIVE void tessaloom_pause() { schedule_.Pause(); }
EMSCRIPTEN_KEEPALIVE void tessaloom_resume() { schedule_.Resume(); }

// Called by the page on webglcontextlost and webglcontextrestored. The
// renderer's textures and programs died with the context: it is made anew
// on the restored one, and the next pass shows the field as it was.
EMSCRIPTEN_KEEPALIVE void tessaloom_context_lost() {
  schedule_.SetWaiting(true);
}
EMSCRIPTEN_KEEPALIVE void tessaloom_context_restored() {
  canvas.RecreateRenderer();
  schedule_.SetWaiting(false);
}

// Frames, passes, steps, presents, irregular frames, the share of the
// display's interval now, the late frames, and the average milliseconds of
// a poll and step and of the closing draw and present, as nine doubles.
EMSCRIPTEN_KEEPALIVE const double* tessaloom_counters() {
  return schedule_.Counters();
}

// Buffer 0 of U and V: kSide x kSide doubles each, row-major, with the halo.
EMSCRIPTEN_KEEPALIVE const double* tessaloom_field_u() {
  return &sim::gridU[0][0][0];
}
EMSCRIPTEN_KEEPALIVE const double* tessaloom_field_v() {
  return &sim::gridV[0][0][0];
}
EMSCRIPTEN_KEEPALIVE int tessaloom_field_side() { return sim::kSide; }
}
