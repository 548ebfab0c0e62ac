// The floating-point mode: flushing takes subnormal results and inputs to
// zero, keeping computes them, and a FloatModeScope puts back the mode it
// found, whichever processor's definitions the build picked.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include "simulation/float_mode.h"

namespace {

struct Subnormals {
  bool results;  // a subnormal result is kept
  bool inputs;   // a subnormal input is read as itself
};

// Computed at run time (volatile): the compiler's constant folding knows
// nothing of the thread's mode.
Subnormals Computed() {
  volatile double smallest_normal = std::numeric_limits<double>::min();
  volatile double smallest = std::numeric_limits<double>::denorm_min();
  const double result = smallest_normal / 2;
  const double scaled = smallest * 0x1p52;  // the smallest normal, or 0
  return {result != 0.0, scaled != 0.0};
}

TEST(FloatMode, FlushingTakesSubnormalResultsAndInputsToZero) {
  FloatModeScope mode;
  const bool controlled = KeepSubnormals();
  const Subnormals kept = Computed();
  EXPECT_TRUE(kept.results);
  EXPECT_TRUE(kept.inputs);

  // Where there is no control (WebAssembly) subnormals are always computed.
  FlushSubnormalsToZero();
  const Subnormals flushed = Computed();
  EXPECT_EQ(flushed.results, !controlled);
  EXPECT_EQ(flushed.inputs, !controlled);

  if (!controlled) return;
  KeepSubnormals();
  const Subnormals again = Computed();
  EXPECT_TRUE(again.results);
  EXPECT_TRUE(again.inputs);
}

TEST(FloatModeScope, PutsBackTheModeItFound) {
  for (const bool flush_first : {false, true}) {
    FloatModeScope outer;
    if (!KeepSubnormals()) GTEST_SKIP() << "no control of the mode here";
    if (flush_first) FlushSubnormalsToZero();
    const std::uint64_t found = ReadFloatMode();
    {
      FloatModeScope inner;
      if (flush_first)
        KeepSubnormals();
      else
        FlushSubnormalsToZero();
      EXPECT_NE(ReadFloatMode(), found) << "flush first " << flush_first;
    }
    EXPECT_EQ(ReadFloatMode(), found) << "flush first " << flush_first;
    const Subnormals after = Computed();
    EXPECT_EQ(after.results, !flush_first);
    EXPECT_EQ(after.inputs, !flush_first);
  }
}

}  // namespace
