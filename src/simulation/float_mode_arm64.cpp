// The floating-point mode on 64-bit ARM: FPCR.FZ flushes subnormal inputs
// and results of double arithmetic alike.
#include "simulation/float_mode.h"

namespace {

constexpr std::uint64_t kFpcrFlushToZero = std::uint64_t{1} << 24;

}  // namespace

std::uint64_t ReadFloatMode() {
  std::uint64_t fpcr;
  __asm__ __volatile__("mrs %0, fpcr" : "=r"(fpcr));
  return fpcr;
}

void WriteFloatMode(std::uint64_t mode) {
  __asm__ __volatile__("msr fpcr, %0" : : "r"(mode));
}

void FlushSubnormalsToZero() {
  WriteFloatMode(ReadFloatMode() | kFpcrFlushToZero);
}

bool KeepSubnormals() {
  WriteFloatMode(ReadFloatMode() & ~kFpcrFlushToZero);
  return true;
}
