// The browser's frame loop. A page cannot block, so the passes run on the
// page's animation frames. The browser shows the canvas once, after the
// frame's callback returns, so a present before the frame's last pass would
// never be seen: the passes before it poll and step only, and the last one
// is the whole pass (draw buffer 0, present, poll, step). After each
// animation frame the canvas is exactly what whole passes would have left,
// and the time those presents took goes into steps.
//
// The passes fill about three quarters of the display's measured frame
// interval (so a 120 or 144 Hz display keeps its rate), less the measured
// cost of the closing draw and present, and at least one pass runs. The
// budget is per frame, so after a hidden tab or a pause there is no burst
// to catch up.
//
// Also the page's hooks: a lost and restored WebGL context, and for its
// test, pausing the passes with buffer 0 on the canvas, where the field
// lives in the module's memory, and counters.
#include "app/frame_loop.h"

#include <emscripten.h>

#include <algorithm>

#include "framework/CCanvas.h"
#include "framework/CInput.h"
#include "simulation/field.h"

namespace {

constexpr double kShare = 0.75;
constexpr double kAssumedIntervalMs = 1000.0 / 60;
// A longer gap means frames stopped (a hidden tab, a pause), not a display
// rate, and is left out of the measure.
constexpr double kLongestIntervalMs = 100;
constexpr int kIntervals = 32;

FrameParts parts_;
// While the browser has taken the WebGL context, nothing can be shown and
// the renderer's calls would act on nothing: the passes wait.
bool contextLost_ = false;

// The recent intervals between animation frames; a low quantile of them is
// the display's, even while some frames are dropped.
double intervals_[kIntervals];
int recorded_ = 0;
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
  kCounters
};
double counters_[kCounters];

void Average(double& average, double sample) {
  average = average == 0 ? sample : average + (sample - average) / 8;
}

void RecordInterval(double ms) {
  if (ms <= 0 || ms >= kLongestIntervalMs) return;
  intervals_[recorded_ % kIntervals] = ms;
  ++recorded_;
}

double FrameInterval() {
  const int n = std::min(recorded_, kIntervals);
  if (n == 0) return kAssumedIntervalMs;
  double sorted[kIntervals];
  std::copy(intervals_, intervals_ + n, sorted);
  std::nth_element(sorted, sorted + n / 4, sorted + n);
  return sorted[n / 4];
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
  if (lastFrameStart_ > 0) RecordInterval(start - lastFrameStart_);
  lastFrameStart_ = start;
  const double deadline = start + kShare * FrameInterval();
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

// Frames, passes, steps, presents and irregular frames, as five doubles.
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
