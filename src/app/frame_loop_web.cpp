// The browser's frame loop. A page cannot block, so the passes run on the
// page's animation frames. The browser shows the canvas once, after the
// frame's callback returns, so a present before the frame's last pass would
// never be seen: the passes before it poll and step only, and the last one
// is the whole pass (draw buffer 0, present, poll, step). After each
// animation frame the canvas is exactly what whole passes would have left,
// and the time those presents took goes into steps.
//
// The passes fill most of the display's measured frame interval (so a 120
// or 144 Hz display keeps its rate), less the measured cost of the closing
// draw and present, and at least one pass runs; the share backs off when
// frames come late (app/frame_budget.h). The budget is per frame, so after
// a hidden tab or a pause there is no burst to catch up.
//
// Also the page's hooks: a lost and restored WebGL context, and for its
// test, pausing the passes with buffer 0 on the canvas, where the field
// lives in the module's memory, and counters.
#include "app/frame_loop.h"

#include <emscripten.h>

#include "app/frame_budget.h"
#include "framework/CCanvas.h"
#include "framework/CInput.h"
#include "simulation/field.h"

namespace {

FrameParts parts_;
// While the browser has taken the WebGL context, nothing can be shown and
// the renderer's calls would act on nothing: the passes wait.
bool contextLost_ = false;

FrameBudget budget_;
double lastFrameStart_ = 0;

// Running averages: one poll and step, and the closing draw and present.
double advanceMs_ = 0;
double showMs_ = 0;

// For the page's test and its measure of speed: animation frames, passes
// (polls), steps, presents, and frames that did not present exactly once or
// did not step.
enum Counter {
  kFrames,
  kPasses,
  kSteps,
  kPresents,
  kIrregularFrames,
  kShare,       // the budget's share of the display's interval now
  kLateFrames,  // frames the budget saw come late
  kCounters
};
double counters_[kCounters];

void Average(double& average, double sample) {
  average = average == 0 ? sample : average + (sample - average) / 8;
}

bool StopIfQuit() {
  if (!input.IsQuit()) return false;
  emscripten_cancel_main_loop();
  parts_.finish();
  return true;
}

void Advance() {
  parts_.poll();
  ++counters_[kPasses];
  parts_.step();
  ++counters_[kSteps];
}

void OnAnimationFrame() {
  if (contextLost_) {
    lastFrameStart_ = 0;
    return;
  }
  const double start = emscripten_get_now();
  if (lastFrameStart_ > 0) budget_.OnFrame(start - lastFrameStart_);
  lastFrameStart_ = start;
  const double deadline = start + budget_.Ms();
  counters_[kShare] = budget_.Share();
  counters_[kLateFrames] = budget_.LateFrames();
  const double steps = counters_[kSteps];
  const double presents = counters_[kPresents];

  // Poll-and-step passes while one more still leaves room for the closing
  // pass.
  int advances = 0;
  while (emscripten_get_now() + 2 * advanceMs_ + showMs_ < deadline) {
    if (StopIfQuit()) return;
    Advance();
    ++advances;
  }
  const double showStart = emscripten_get_now();
  if (advances > 0) Average(advanceMs_, (showStart - start) / advances);

  if (StopIfQuit()) return;
  parts_.show();
  ++counters_[kPresents];
  const double showEnd = emscripten_get_now();
  Average(showMs_, showEnd - showStart);
  Advance();
  if (advances == 0) Average(advanceMs_, emscripten_get_now() - showEnd);

  ++counters_[kFrames];
  if (counters_[kPresents] - presents != 1 || counters_[kSteps] == steps)
    ++counters_[kIrregularFrames];
}

}  // namespace

void RunFrameLoop(const FrameParts& parts) {
  parts_ = parts;
  // 0: the browser's own frame rate; 1: main's stack unwinds here, which is
  // why everything a pass needs is program-wide.
  emscripten_set_main_loop(OnAnimationFrame, 0, 1);
}

extern "C" {

// The last pass stepped after drawing, perhaps into buffer 0: draw it
// again, the pass's own way, so the canvas shows the field as it now is.
EMSCRIPTEN_KEEPALIVE void tessaloom_pause() {
  emscripten_pause_main_loop();
  lastFrameStart_ = 0;  // the gap is the pause's, not a late frame
  parts_.show();
}
EMSCRIPTEN_KEEPALIVE void tessaloom_resume() { emscripten_resume_main_loop(); }

// Called by the page on webglcontextlost and webglcontextrestored. The
// renderer's textures and programs died with the context: it is made anew
// on the restored one, and the next pass shows the field as it was.
EMSCRIPTEN_KEEPALIVE void tessaloom_context_lost() { contextLost_ = true; }
EMSCRIPTEN_KEEPALIVE void tessaloom_context_restored() {
  canvas.RecreateRenderer();
  contextLost_ = false;
}

// Frames, passes, steps, presents, irregular frames, the share of the
// display's interval now and the late frames, as seven doubles.
EMSCRIPTEN_KEEPALIVE const double* tessaloom_counters() { return counters_; }

// Buffer 0 of U and V: kSide x kSide doubles each, row-major, with the halo.
EMSCRIPTEN_KEEPALIVE const double* tessaloom_field_u() {
  return &sim::gridU[0][0][0];
}
EMSCRIPTEN_KEEPALIVE const double* tessaloom_field_v() {
  return &sim::gridV[0][0][0];
}
EMSCRIPTEN_KEEPALIVE int tessaloom_field_side() { return sim::kSide; }
}
