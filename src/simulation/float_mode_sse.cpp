// The floating-point mode on x86-64: MXCSR's flush-to-zero bit for
// subnormal results and its denormals-are-zero bit for subnormal inputs.
#include <pmmintrin.h>
#include <xmmintrin.h>

#include "simulation/float_mode.h"

void FlushSubnormalsToZero() {
  _MM_SET_FLUSH_ZERO_MODE(_MM_FLUSH_ZERO_ON);
  _MM_SET_DENORMALS_ZERO_MODE(_MM_DENORMALS_ZERO_ON);
}

bool KeepSubnormals() {
  _MM_SET_FLUSH_ZERO_MODE(_MM_FLUSH_ZERO_OFF);
  _MM_SET_DENORMALS_ZERO_MODE(_MM_DENORMALS_ZERO_OFF);
  return true;
}

std::uint64_t ReadFloatMode() { return _mm_getcsr(); }

void WriteFloatMode(std::uint64_t mode) {
  _mm_setcsr(static_cast<unsigned>(mode));
}
