// The two kernels of a frame, Step and the drawing of the field, timed by
// the smallest harness that serves where Google Benchmark is not built:
// under node for the web build, and natively beside it for comparison.
// Prints, per kernel, the median time of one call over the repetitions and
// their spread. Not a test: nothing here is checked.
//
// Usage: tessaloom_kernels [repetitions] [calls per repetition]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "app/draw_field.h"
#include "framework/CCanvas.h"
#include "simulation/field.h"
#include "simulation/float_mode.h"
#include "simulation/step.h"

namespace {

using Clock = std::chrono::steady_clock;

template <typename Kernel>
void Time(const char* name, int repetitions, int calls, Kernel kernel) {
  std::vector<double> us;
  for (int r = 0; r < repetitions; ++r) {
    const Clock::time_point start = Clock::now();
    for (int i = 0; i < calls; ++i) kernel();
    const std::chrono::duration<double, std::micro> took = Clock::now() - start;
    us.push_back(took.count() / calls);
  }
  std::sort(us.begin(), us.end());
  std::printf(
      "%-10s median %8.1f us   min %8.1f   max %8.1f   (%d x %d calls)\n", name,
      us[us.size() / 2], us.front(), us.back(), repetitions, calls);
}

}  // namespace

int main(int argc, char** argv) {
  const int repetitions = argc > 1 ? std::atoi(argv[1]) : 15;
  const int calls = argc > 2 ? std::atoi(argv[2]) : 300;
  if (repetitions < 1 || calls < 1) {
    std::fprintf(stderr, "usage: %s [repetitions] [calls]\n", argv[0]);
    return 2;
  }
  FlushSubnormalsToZero();
  // The pattern 300 steps after a fixed seed, past the start-up transient.
  std::srand(1);
  sim::InitField();
  for (int i = 0; i < 300; ++i) sim::Step();

  // The canvas's buffer alone: drawing makes no SDL call.
  std::vector<CColor> pixels(sim::kCells * sim::kCells);
  canvas.width = canvas.height = sim::kCells;
  canvas.pixels = pixels.data();

  Time("Step", repetitions, calls, sim::Step);
  Time("DrawField", repetitions, calls, DrawField);
  canvas.pixels = nullptr;
  return 0;
}
