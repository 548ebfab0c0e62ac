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
#pragma once

#if defined(__SSE2__) || defined(_M_X64)
#define TESSALOOM_HAS_MXCSR 1
#include <pmmintrin.h>
#include <xmmintrin.h>
#elif defined(__aarch64__)
// FPCR.FZ flushes subnormal inputs and results of double arithmetic alike.
#define TESSALOOM_HAS_FPCR 1
#include <cstdint>
constexpr std::uint64_t kFpcrFlushToZero = std::uint64_t{1} << 24;
inline std::uint64_t ReadFpcr() {
  std::uint64_t fpcr;
  __asm__ __volatile__("mrs %0, fpcr" : "=r"(fpcr));
  return fpcr;
}
inline void WriteFpcr(std::uint64_t fpcr) {
  __asm__ __volatile__("msr fpcr, %0" : : "r"(fpcr));
}
#endif

// Sets flush-to-zero (and denormals-are-zero) for the calling thread, where
// the platform has them; elsewhere does nothing.
inline void FlushSubnormalsToZero() {
#if defined(TESSALOOM_HAS_MXCSR)
  _MM_SET_FLUSH_ZERO_MODE(_MM_FLUSH_ZERO_ON);
  _MM_SET_DENORMALS_ZERO_MODE(_MM_DENORMALS_ZERO_ON);
#elif defined(TESSALOOM_HAS_FPCR)
  WriteFpcr(ReadFpcr() | kFpcrFlushToZero);
#endif
}

// The reverse, for measuring what flushing saves. False where the platform
// gives no control of the mode.
inline bool KeepSubnormals() {
#if defined(TESSALOOM_HAS_MXCSR)
  _MM_SET_FLUSH_ZERO_MODE(_MM_FLUSH_ZERO_OFF);
  _MM_SET_DENORMALS_ZERO_MODE(_MM_DENORMALS_ZERO_OFF);
  return true;
#elif defined(TESSALOOM_HAS_FPCR)
  WriteFpcr(ReadFpcr() & ~kFpcrFlushToZero);
  return true;
#else
  return false;
#endif
}

// Restores the thread's floating-point mode when it goes out of scope.
class FloatModeScope {
 public:
#if defined(TESSALOOM_HAS_MXCSR)
  FloatModeScope() : saved_(_mm_getcsr()) {}
  ~FloatModeScope() { _mm_setcsr(saved_); }

 private:
  unsigned saved_;
#elif defined(TESSALOOM_HAS_FPCR)
  FloatModeScope() : saved_(ReadFpcr()) {}
  ~FloatModeScope() { WriteFpcr(saved_); }

 private:
  std::uint64_t saved_;
#else
  FloatModeScope() {}  // nothing to save
#endif
};
