// The floating-point mode where the processor offers no control of it
// (WebAssembly always computes subnormals): nothing to set or save.
#include "simulation/float_mode.h"

void FlushSubnormalsToZero() {}

bool KeepSubnormals() { return false; }

std::uint64_t ReadFloatMode() { return 0; }

void WriteFloatMode(std::uint64_t) {}
