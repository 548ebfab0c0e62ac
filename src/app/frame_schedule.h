// The browser's frame loop as plain code: which passes one animation frame
// runs, against the clock it is given, so it runs and is tested anywhere.
// app/frame_loop_web.cpp hands it the browser's frames and clock.
//
// A page cannot block, so the passes run on the page's animation frames.
// The browser shows the canvas once, after the frame's callback returns, so
// a present before the frame's last pass would never be seen: the passes
// before it poll and step only, and the last one is the whole pass (draw
// buffer 0, present, poll, step). After each animation frame the canvas is
// exactly what whole passes would have left, and the time those presents
// took goes into steps.
//
// The passes fill most of the display's measured frame interval, less the
// measured cost of the closing draw and present, and at least one pass
// runs. The share backs off when frames come late (app/frame_budget.h).
// The budget is per frame, so after a hidden tab or a pause there is no
// burst to catch up.
//
// A frame that fills a slower display's interval spans two of a faster
// one's refreshes, and the intervals would never show the faster rate. So
// the first frame, and one in every kShortFrameEvery after it, runs its
// closing pass alone: it ends well inside any display's interval, and the
// next frame comes at the display's very next refresh.
#pragma once

#include "app/frame_budget.h"
#include "app/frame_loop.h"

class FrameSchedule {
 public:
  // For the page's test and its measure of speed: animation frames, passes
  // (polls), steps, presents, frames that did not present exactly once or
  // did not step, and the budget's state.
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

  // About ten seconds at 60 Hz, where it costs under two steps in a
  // thousand.
  static constexpr int kShortFrameEvery = 600;

  // now: a clock in milliseconds, the one the frames' times are on.
  // quitAsked: whether the user has asked to quit.
  FrameSchedule(double (*now)(), bool (*quitAsked)())
      : now_(now), quitAsked_(quitAsked) {}

  void Start(const FrameParts& parts) { parts_ = parts; }
  // One animation frame's passes, the frame having begun at frameTime on
  // the clock; false once the user has asked to quit: finish has then run,
  // and no more frames are wanted.
  bool OnAnimationFrame(double frameTime);

  // Paused (for the page's test) with the field as it now is on the canvas:
  // the last pass stepped after drawing, perhaps into buffer 0, so it is
  // drawn again, the pass's own way.
  void Pause();
  void Resume() { paused_ = false; }
  // While the browser has taken the WebGL context, nothing can be shown and
  // the renderer's calls would act on nothing: the passes wait.
  void SetWaiting(bool waiting) { waiting_ = waiting; }

  const double* Counters() const { return counters_; }

 private:
  bool Quit();
  void Advance();

  double (*now_)();
  bool (*quitAsked_)();
  FrameParts parts_ = {};
  bool waiting_ = false;
  bool paused_ = false;

  FrameBudget budget_;
  // The clock's time of the last animation frame. A frame's callback may
  // start some way into the frame, so the frames' own times, not the
  // callbacks', tell how far apart they came and when this one must end.
  double lastFrameTime_ = 0;
  // Running averages: one poll and step, and the closing draw and present.
  double advanceMs_ = 0;
  double showMs_ = 0;
  double counters_[kCounters] = {};
};
