// Floating-point mode for the simulation thread.
//
// A pattern that dies out leaves V decaying towards zero, and without help it
// never gets there: it settles on the smallest subnormal doubles, on which
// many x86 processors compute tens of times slower. Flushing subnormal
// results and inputs to zero lets a dead field reach V = 0 exactly. Values
// this small are far below anything that reaches the screen.
#pragma once

#if defined(__SSE2__) || defined(_M_X64)
#define TESSALOOM_HAS_MXCSR 1
#include <pmmintrin.h>
#include <xmmintrin.h>
#endif

// Sets flush-to-zero and denormals-are-zero for the calling thread, where
// the platform has them; elsewhere does nothing.
inline void FlushSubnormalsToZero() {
#ifdef TESSALOOM_HAS_MXCSR
  _MM_SET_FLUSH_ZERO_MODE(_MM_FLUSH_ZERO_ON);
  _MM_SET_DENORMALS_ZERO_MODE(_MM_DENORMALS_ZERO_ON);
#endif
}

// The reverse, for measuring what flushing saves. False where the platform
// gives no control of the mode.
inline bool KeepSubnormals() {
#ifdef TESSALOOM_HAS_MXCSR
  _MM_SET_FLUSH_ZERO_MODE(_MM_FLUSH_ZERO_OFF);
  _MM_SET_DENORMALS_ZERO_MODE(_MM_DENORMALS_ZERO_OFF);
  return true;
#else
  return false;
#endif
}

// Restores the thread's floating-point mode when it goes out of scope.
class FloatModeScope {
 public:
#ifdef TESSALOOM_HAS_MXCSR
  FloatModeScope() : saved_(_mm_getcsr()) {}
  ~FloatModeScope() { _mm_setcsr(saved_); }

 private:
  unsigned saved_;
#else
  FloatModeScope() {}  // nothing to save
#endif
};
