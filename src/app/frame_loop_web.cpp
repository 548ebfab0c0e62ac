// The browser's frame loop. A page cannot block, so the passes run on the
// page's animation frames: as many whole passes in each as fit in about
// three quarters of a 60 Hz frame (at least one), so that the pattern grows
// at close to the desktop's pace rather than at 60 steps a second.
//
// Also the page's hooks for its test: pausing the passes with buffer 0 on
// the canvas, where the field lives in the module's memory, and the count
// of passes.
#include "app/frame_loop.h"

#include <emscripten.h>

#include "app/draw_field.h"
#include "framework/CCanvas.h"
#include "framework/CInput.h"
#include "simulation/field.h"

namespace {

constexpr double kBudgetMs = 12.0;

void (*pass_)() = nullptr;
void (*finish_)() = nullptr;
double passes_ = 0;  // for the page's own measure of speed

void OnAnimationFrame() {
  const double start = emscripten_get_now();
  do {
    if (input.IsQuit()) {
      emscripten_cancel_main_loop();
      finish_();
      return;
    }
    pass_();
    ++passes_;
  } while (emscripten_get_now() - start < kBudgetMs);
}

}  // namespace

void RunFrameLoop(void (*pass)(), void (*finish)()) {
  pass_ = pass;
  finish_ = finish;
  // 0: the browser's own frame rate; 1: main's stack unwinds here, which is
  // why everything a pass needs is program-wide.
  emscripten_set_main_loop(OnAnimationFrame, 0, 1);
}

extern "C" {

// The last pass may have stepped into buffer 0 after drawing it: draw it
// again, the pass's own way, so the canvas shows the field as it now is.
EMSCRIPTEN_KEEPALIVE void tessaloom_pause() {
  emscripten_pause_main_loop();
  DrawField();
  canvas.Present();
}
EMSCRIPTEN_KEEPALIVE void tessaloom_resume() { emscripten_resume_main_loop(); }
EMSCRIPTEN_KEEPALIVE double tessaloom_passes() { return passes_; }

// Buffer 0 of U and V: kSide x kSide doubles each, row-major, with the halo.
EMSCRIPTEN_KEEPALIVE const double* tessaloom_field_u() {
  return &sim::gridU[0][0][0];
}
EMSCRIPTEN_KEEPALIVE const double* tessaloom_field_v() {
  return &sim::gridV[0][0][0];
}
EMSCRIPTEN_KEEPALIVE int tessaloom_field_side() { return sim::kSide; }
}
