// How much of each animation frame the browser's frame loop may spend on
// steps. Plain arithmetic on the intervals between frames, so it runs and is
// tested anywhere.
//
// The display's interval is a low quantile of the last two seconds or so of
// intervals, so dropped frames, and the loop's own late ones, do not pass
// for a slower display (nor, over the first few frames, anything slower
// than 60 Hz). The loop may use most of it, but a real compositor needs
// some of the frame too: when a frame comes late, the share backs off at
// once and climbs back while frames are on time. A frame late near the
// ceiling puts the ceiling just under that share, and it lifts only slowly,
// so the loop settles just below the most it can take.
//
// An interval well under the measured one can only come from a faster
// display (the schedule's short frames let it show): the record of
// intervals starts again from it.
#pragma once

class FrameBudget {
 public:
  static constexpr double kShare = 0.9;        // of the display's interval
  static constexpr double kLowestShare = 0.5;  // however late frames come
  // An interval this many times the display's is a late frame.
  static constexpr double kLate = 1.5;
  static constexpr double kBackOff = 0.7;     // share kept after a late frame
  static constexpr double kBelowLate = 0.05;  // ceiling under a late share
  static constexpr double kClimb = 0.002;     // share regained per frame on
                                              // time: 0.1 in 50 frames
  static constexpr double kCeilingClimb = 0.0002;  // 0.1 in 500 frames
  static constexpr double kAssumedIntervalMs = 1000.0 / 60;
  // A longer gap means frames stopped (a hidden tab, a pause), not a late
  // frame or a display rate, and is left out.
  static constexpr double kLongestIntervalMs = 100;

  // The time since the previous frame began.
  void OnFrame(double intervalMs);
  // The display's interval as measured.
  double IntervalMs() const { return interval_; }
  double Share() const { return share_; }
  // Late frames so far, for the page's test.
  int LateFrames() const { return lateFrames_; }
  // What this frame's passes may take, from its start.
  double Ms() const { return share_ * interval_; }

 private:
  // The display's interval from the recorded ones, once per frame.
  double Measure() const;

  static constexpr int kIntervals = 128;
  static constexpr int kTrusted = 16;
  double intervals_[kIntervals] = {};
  int recorded_ = 0;
  double interval_ = kAssumedIntervalMs;
  double share_ = kShare;
  double ceiling_ = kShare;
  int lateFrames_ = 0;
};
