// The browser's frame loop's passes, on the clock it is given.
#include "app/frame_schedule.h"

namespace {

void Average(double& average, double sample) {
  average = average == 0 ? sample : average + (sample - average) / 8;
}

}  // namespace

// Once the user has asked to quit: shuts down, and the loop asks for no
// more frames.
bool FrameSchedule::Quit() {
  if (!quitAsked_()) return false;
  parts_.finish();
  return true;
}

void FrameSchedule::Advance() {
  parts_.poll();
  ++counters_[kPasses];
  parts_.step();
  ++counters_[kSteps];
}

void FrameSchedule::Pause() {
  paused_ = true;
  parts_.show();
}

bool FrameSchedule::OnAnimationFrame(double frameTime) {
  if (waiting_ || paused_) {
    lastFrameTime_ = 0;  // the gap is the wait's, not a late frame
    return true;
  }
  const double start = now_();
  if (lastFrameTime_ > 0) budget_.OnFrame(frameTime - lastFrameTime_);
  lastFrameTime_ = frameTime;
  const double deadline = frameTime + budget_.Ms();
  counters_[kShare] = budget_.Share();
  counters_[kLateFrames] = budget_.LateFrames();
  const double steps = counters_[kSteps];
  const double presents = counters_[kPresents];

  // Poll-and-step passes while one more still leaves room for the closing
  // pass; none in a short frame.
  const bool shortFrame =
      static_cast<long>(counters_[kFrames]) % kShortFrameEvery == 0;
  int advances = 0;
  while (!shortFrame && now_() + 2 * advanceMs_ + showMs_ < deadline) {
    if (Quit()) return false;
    Advance();
    ++advances;
  }
  const double showStart = now_();
  if (advances > 0) Average(advanceMs_, (showStart - start) / advances);

  if (Quit()) return false;
  parts_.show();
  ++counters_[kPresents];
  const double showEnd = now_();
  Average(showMs_, showEnd - showStart);
  Advance();
  if (advances == 0) Average(advanceMs_, now_() - showEnd);

  counters_[kAdvanceMs] = advanceMs_;
  counters_[kShowMs] = showMs_;
  ++counters_[kFrames];
  if (counters_[kPresents] - presents != 1 || counters_[kSteps] == steps)
    ++counters_[kIrregularFrames];
  return true;
}
