// Benchmarks of the three costs of a frame (Step, drawing, SDL's upload and
// present), each beside a yardstick: the hobby step for Step, a plain copy
// for the drawing, and the sum of the parts for the whole frame.
//
// Runs headless: SDL's dummy video driver with the software renderer, unless
// the environment names others.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cfloat>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "app/draw_field.h"
#include "framework/CCanvas.h"
#include "framework/CInput.h"
#include "simulation/field.h"
#include "simulation/float_mode.h"
#include "simulation/step.h"
#include "support/hobby_step.h"

namespace {

constexpr unsigned kLivelySeed = 1;
// Under glibc's rand() this layout dies out after about 14,000 steps.
constexpr unsigned kDyingSeed = 3;
constexpr int kCellsPerStep = sim::kCells * sim::kCells;

struct Snapshot {
  std::vector<double> u, v;
  int current = 0;
};

Snapshot Take() {
  Snapshot s;
  s.u.assign(&sim::gridU[0][0][0],
             &sim::gridU[0][0][0] + sizeof sim::gridU / sizeof(double));
  s.v.assign(&sim::gridV[0][0][0],
             &sim::gridV[0][0][0] + sizeof sim::gridV / sizeof(double));
  s.current = sim::current;
  return s;
}

void Restore(const Snapshot& s) {
  std::memcpy(sim::gridU, s.u.data(), sizeof sim::gridU);
  std::memcpy(sim::gridV, s.v.data(), sizeof sim::gridV);
  sim::current = s.current;
}

void Seed(unsigned seed, int steps) {
  std::srand(seed);
  sim::InitField();
  sim::current = 0;
  for (int i = 0; i < steps; ++i) sim::Step();
}

// The pattern 300 steps after a fixed seed: well past the start-up transient.
const Snapshot& Lively() {
  static const Snapshot s = (Seed(kLivelySeed, 300), Take());
  return s;
}

// A field whose pattern has died, stepped without flushing, so that V sits
// on subnormal values as it would without the program's flush to zero.
const Snapshot& Dead() {
  static const Snapshot s = [] {
    FloatModeScope mode;
    KeepSubnormals();
    Seed(kDyingSeed, 16000);
    return Take();
  }();
  return s;
}

double MaxV() {
  double m = 0.0;
  for (int r = 1; r <= sim::kCells; ++r)
    for (int c = 1; c <= sim::kCells; ++c)
      m = std::max(m, sim::gridV[sim::current][r][c]);
  return m;
}

void CountCells(benchmark::State& state, int perIteration) {
  state.counters["cells/s"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * perIteration,
                         benchmark::Counter::kIsRate);
}

void BM_Step(benchmark::State& state) {
  Restore(Lively());
  for (auto _ : state) {
    sim::Step();
    benchmark::ClobberMemory();
  }
  CountCells(state, kCellsPerStep);
}
BENCHMARK(BM_Step);

void BM_HobbyStep(benchmark::State& state) {
  Restore(Lively());
  hobby::LoadFromSimulation();
  hobby::Step();
  sim::Step();
  for (int r = 0; r < hobby::kN; ++r)
    for (int c = 0; c < hobby::kN; ++c)
      if (hobby::u[hobby::current][r][c] !=
              sim::gridU[sim::current][r + 1][c + 1] ||
          hobby::v[hobby::current][r][c] !=
              sim::gridV[sim::current][r + 1][c + 1]) {
        state.SkipWithError("hobby step disagrees with Step");
        return;
      }
  for (auto _ : state) {
    hobby::Step();
    benchmark::ClobberMemory();
  }
  CountCells(state, kCellsPerStep);
}
BENCHMARK(BM_HobbyStep);

// arg 0: the program's mode (subnormals flushed); arg 1: subnormals kept.
void BM_StepDeadField(benchmark::State& state) {
  Restore(Dead());
  if (MaxV() >= DBL_MIN) {
    state.SkipWithError("the seed's pattern did not die out");
    return;
  }
  FloatModeScope mode;
  if (state.range(0) == 1) KeepSubnormals();
  for (auto _ : state) {
    sim::Step();
    benchmark::ClobberMemory();
  }
  state.SetLabel(state.range(0) == 1 ? "subnormals kept" : "flushed to zero");
  CountCells(state, kCellsPerStep);
}
BENCHMARK(BM_StepDeadField)->Arg(0)->Arg(1);

void BM_DrawField(benchmark::State& state) {
  Restore(Lively());
  for (auto _ : state) {
    DrawField();
    benchmark::ClobberMemory();
  }
  CountCells(state, kCellsPerStep);
}
BENCHMARK(BM_DrawField);

// The drawing's floor: the same bytes read (U and V of buffer 0) and written
// (one word per pixel), joined by the cheapest operation there is.
void CopyRow(Uint32* __restrict out, const double* __restrict u,
             const double* __restrict v) {
  for (int x = 0; x < sim::kCells; ++x) {
    std::uint64_t a, b;
    std::memcpy(&a, &u[x], 8);
    std::memcpy(&b, &v[x], 8);
    out[x] = static_cast<Uint32>(a ^ b);
  }
}

void BM_DrawCopyFloor(benchmark::State& state) {
  Restore(Lively());
  Uint32* pixels = reinterpret_cast<Uint32*>(canvas.pixels);
  for (auto _ : state) {
    for (int y = 0; y < sim::kCells; ++y)
      CopyRow(pixels + y * sim::kCells, &sim::gridU[0][y + 1][1],
              &sim::gridV[0][y + 1][1]);
    benchmark::ClobberMemory();
  }
  CountCells(state, kCellsPerStep);
}
BENCHMARK(BM_DrawCopyFloor);

void BM_SdlFrame(benchmark::State& state) {
  for (auto _ : state) {
    canvas.Present();
    input.Poll();
  }
}
BENCHMARK(BM_SdlFrame);

// One pass of the frame loop: draw, Present, Poll, Step.
void BM_Frame(benchmark::State& state) {
  Restore(Lively());
  for (auto _ : state) {
    DrawField();
    canvas.Present();
    input.Poll();
    sim::Step();
  }
  state.counters["frames/s"] = benchmark::Counter(
      static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_Frame);

}  // namespace

int main(int argc, char** argv) {
  setenv("SDL_VIDEODRIVER", "dummy", 0);
  setenv("SDL_RENDER_DRIVER", "software", 0);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  canvas.Init("Tessaloom benchmark", sim::kCells, sim::kCells);
  canvas.CreateBuffer();
  FlushSubnormalsToZero();
  benchmark::RunSpecifiedBenchmarks();
  canvas.Release();
  return 0;
}
