// The browser's frame budget: the display's interval and the share of it
// that steps may take.
#include "app/frame_budget.h"

#include <algorithm>

void FrameBudget::OnFrame(double intervalMs) {
  if (intervalMs <= 0 || intervalMs >= kLongestIntervalMs) return;
  // Judged against the display's interval before this one counts in it (at
  // first, the assumed one), so frames that are late from the very start
  // are late too, not taken for a slower display.
  const bool late = intervalMs > kLate * interval_;
  if (intervalMs * kLate < interval_) recorded_ = 0;  // a faster display
  intervals_[recorded_ % kIntervals] = intervalMs;
  ++recorded_;
  interval_ = Measure();
  if (late) {
    ++lateFrames_;
    // Late near the ceiling: the share was too much, and the ceiling goes
    // under it. Late far below (a page still starting, a busy machine), the
    // share was not the cause, and the ceiling stays.
    if (share_ > ceiling_ - kBelowLate)
      ceiling_ = std::max(kLowestShare, share_ - kBelowLate);
    share_ = std::max(kLowestShare, share_ * kBackOff);
  } else {
    ceiling_ = std::min(kShare, ceiling_ + kCeilingClimb);
    share_ = std::min(ceiling_, share_ + kClimb);
  }
}

double FrameBudget::Measure() const {
  const int n = std::min(recorded_, kIntervals);
  double sorted[kIntervals];
  std::copy(intervals_, intervals_ + n, sorted);
  std::nth_element(sorted, sorted + n / 10, sorted + n);
  // The first few may all be late frames of the loop's own: until there are
  // enough to judge, a slower display than the assumed one is not believed.
  return n < kTrusted ? std::min(kAssumedIntervalMs, sorted[n / 10])
                      : sorted[n / 10];
}
