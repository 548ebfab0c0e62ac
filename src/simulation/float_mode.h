// Floating-point mode for the simulation thread.
//
// A pattern that dies out leaves V decaying towards zero, and without help it
// never gets there: it settles on the smallest subnormal doubles, on which
// many processors compute tens of times slower. Flushing subnormal results
// and inputs to zero lets a dead field reach V = 0 exactly. Values this small
// are far below anything that reaches the screen.
//
// The mode belongs to one thread. Linux threads start with their creator's
// mode; Windows threads start with the default, so a thread that ever steps
// the field must set it for itself.
//
// The build picks the processor's definitions: float_mode_sse.cpp (x86-64),
// float_mode_arm64.cpp (64-bit ARM) or float_mode_none.cpp (WebAssembly and
// anything else, where nothing can be set).
#pragma once

#include <cstdint>

// Sets flush-to-zero (and denormals-are-zero) for the calling thread, where
// the processor has them; elsewhere does nothing.
void FlushSubnormalsToZero();

// The reverse, for measuring what flushing saves. False where the processor
// gives no control of the mode.
bool KeepSubnormals();

// The calling thread's whole floating-point control register (MXCSR, FPCR),
// rounding and exception masks included; 0 where there is none.
std::uint64_t ReadFloatMode();
void WriteFloatMode(std::uint64_t mode);

// Restores the thread's floating-point mode when it goes out of scope.
class FloatModeScope {
 public:
  FloatModeScope() : saved_(ReadFloatMode()) {}
  ~FloatModeScope() { WriteFloatMode(saved_); }
  FloatModeScope(const FloatModeScope&) = delete;
  FloatModeScope& operator=(const FloatModeScope&) = delete;

 private:
  std::uint64_t saved_;
};
