// The same bits on every platform: a fixed field (no rand(), whose sequence
// differs between C libraries) stepped a few hundred times must hash to the
// stored value on every processor and compiler the program is built for.
// A fused multiply-add or a reordered sum anywhere in the step changes it.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

#include "simulation/field.h"
#include "simulation/float_mode.h"
#include "simulation/step.h"
#include "support/fixed_field.h"
#include "support/saved_state.h"

using sim::gridU;
using sim::gridV;
using sim::kSide;

namespace {

// FNV-1a over the bit patterns of both buffers of both chemicals, halos
// included, as little-endian 64-bit words.
std::uint64_t FieldHash() {
  std::uint64_t hash = 0xcbf29ce484222325u;
  for (const auto* grid : {&gridU, &gridV})
    for (int b = 0; b < 2; ++b)
      for (int r = 0; r < kSide; ++r)
        for (int c = 0; c < kSide; ++c) {
          std::uint64_t bits;
          std::memcpy(&bits, &(*grid)[b][r][c], sizeof bits);
          for (int i = 0; i < 8; ++i) {
            hash ^= (bits >> (8 * i)) & 0xFF;
            hash *= 0x100000001b3u;
          }
        }
  return hash;
}

constexpr int kSteps = 400;
// Stored once from an x86-64 build; every other platform must agree.
constexpr std::uint64_t kStoredHash = 0x297acaa93d60b22du;

TEST(SameBits, AFixedFieldHashesToTheStoredValueInEitherFloatMode) {
  // No value of this run comes near the subnormals, so flushing them (the
  // program's mode) and the IEEE default (WebAssembly has no other) agree.
  SavedSimulation saved;
  for (const bool flush : {false, true}) {
    FloatModeScope mode;
    const bool controlled = KeepSubnormals();
    if (flush) {
      if (!controlled) break;  // the default, checked above, is the only mode
      FlushSubnormalsToZero();
    }
    FixedField();
    for (int step = 0; step < kSteps; ++step) sim::Step();
    const std::uint64_t hash = FieldHash();
    EXPECT_EQ(hash, kStoredHash)
        << "flush " << flush << ": 0x" << std::hex << hash;
  }
}

}  // namespace
