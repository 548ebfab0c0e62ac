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
#include <emscripten/html5.h>

#include "app/frame_budget.h"
#include "framework/CCanvas.h"
#include "framework/CInput.h"
#include "simulation/field.h"

namespace {

FrameParts parts_;
// While the browser has taken the WebGL context, nothing can be shown and
// the renderer's calls would act on nothing: the passes wait.
bool contextLost_ = false;

// Paused for the page's test, with buffer 0 on the canvas.
bool paused_ = false;

FrameBudget budget_;
// The browser's time of the last animation frame. A frame's callback may
// start some way into the frame, so the frames' own times, not the
// callbacks', tell how far apart they came and when this one must end.
double lastFrameTime_ = 0;

// Running averages: one poll and step, and the closing draw and present.
double advanceMs_ = 0;
double showMs_ = 0;

// For the page's test and its measure of speed: animation frames, passes
// (polls), steps, presents, frames that did not present exactly once or did
// not step, and the budget's state.
enum Counter {
  kFrames,
  kPasses,
  kSteps,
  kPresents,
  kIrregularFrames,
  kShare,       // the budget's share of the display's interval now
  kLateFrames,  // frames the budget saw come late
  kAdvanceMs,   // the running average of one poll and step
  kShowMs,      // and of the closing draw and present
  kCounters
};
double counters_[kCounters];

void Average(double& average, double sample) {
  average = average == 0 ? sample : average + (sample - average) / 8;
}

// Once the user has asked to quit: shuts down, and the loop asks for no
// more frames.
bool Quit() {
  if (!input.IsQuit()) return false;
  parts_.finish();
  return true;
}

void Advance() {
  parts_.poll();
  ++counters_[kPasses];
  parts_.step();
  ++counters_[kSteps];
}

// One animation frame's passes; false ends the loop.
EM_BOOL OnAnimationFrame(double frameTime, void*) {
  if (contextLost_ || paused_) {
    lastFrameTime_ = 0;  // the gap is the wait's, not a late frame
    return EM_TRUE;
  }
  const double start = emscripten_get_now();
  if (lastFrameTime_ > 0) budget_.OnFrame(frameTime - lastFrameTime_);
  lastFrameTime_ = frameTime;
  const double deadline = frameTime + budget_.Ms();
  counters_[kShare] = budget_.Share();
  counters_[kLateFrames] = budget_.LateFrames();
  const double steps = counters_[kSteps];
  const double presents = counters_[kPresents];

  // Poll-and-step passes while one more still leaves room for the closing
  // pass.
  int advances = 0;
  while (emscripten_get_now() + 2 * advanceMs_ + showMs_ < deadline) {
    if (Quit()) return EM_FALSE;
    Advance();
    ++advances;
  }
  const double showStart = emscripten_get_now();
  if (advances > 0) Average(advanceMs_, (showStart - start) / advances);

  if (Quit()) return EM_FALSE;
  parts_.show();
  ++counters_[kPresents];
  const double showEnd = emscripten_get_now();
  Average(showMs_, showEnd - showStart);
  Advance();
  if (advances == 0) Average(advanceMs_, emscripten_get_now() - showEnd);

  counters_[kAdvanceMs] = advanceMs_;
  counters_[kShowMs] = showMs_;
  ++counters_[kFrames];
  if (counters_[kPresents] - presents != 1 || counters_[kSteps] == steps)
    ++counters_[kIrregularFrames];
  return EM_TRUE;
}

}  // namespace

void RunFrameLoop(const FrameParts& parts) {
  parts_ = parts;
  emscripten_request_animation_frame_loop(OnAnimationFrame, nullptr);
  // main's stack unwinds here, which is why everything a pass needs is
  // program-wide.
  emscripten_unwind_to_js_event_loop();
}

extern "C" {

// The last pass stepped after drawing, perhaps into buffer 0: draw it
// again, the pass's own way, so the canvas shows the field as it now is.
EMSCRIPTEN_KEEPALIVE void tessaloom_pause() {
  paused_ = true;
  parts_.show();
}
EMSCRIPTEN_KEEPALIVE void tessaloom_resume() { paused_ = false; }

// Called by the page on webglcontextlost and webglcontextrestored. The
// renderer's textures and programs died with the context: it is made anew
// on the restored one, and the next pass shows the field as it was.
EMSCRIPTEN_KEEPALIVE void tessaloom_context_lost() { contextLost_ = true; }
EMSCRIPTEN_KEEPALIVE void tessaloom_context_restored() {
  canvas.RecreateRenderer();
  contextLost_ = false;
}

// Frames, passes, steps, presents, irregular frames, the share of the
// display's interval now, the late frames, and the average milliseconds of
// a poll and step and of the closing draw and present, as nine doubles.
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
