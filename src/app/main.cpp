// Tessaloom: a Gray-Scott reaction-diffusion pattern growing live on a
// 400 x 400 torus, one pixel per cell, U in red and V in blue.
//
// One step per frame and no pacing: the pattern grows as fast as the
// machine draws, uploads and steps.
#include <cstdlib>
#include <ctime>

#include "app/console.h"
#include "app/draw_field.h"
#include "app/frame_loop.h"
#include "framework/CCanvas.h"
#include "framework/CInput.h"
#include "simulation/field.h"
#include "simulation/float_mode.h"
#include "simulation/step.h"

namespace {

// The picture is always buffer 0, which holds every second state, so each
// picture is shown in two consecutive frames.
void Show() {
  DrawField();
  canvas.Present();
}

void Poll() { input.Poll(); }

void Finish() { canvas.Release(); }

}  // namespace

int main(int /*argc*/, char* /*argv*/[]) {
  UseParentConsole();
  FlushSubnormalsToZero();
  canvas.Init("Tessaloom", sim::kCells, sim::kCells);
  canvas.CreateBuffer();
  canvas.Clear(CColor(0, 0, 0, 255));
  std::srand(static_cast<unsigned>(std::time(nullptr)));
  sim::InitField();

  RunFrameLoop({Show, Poll, sim::Step, Finish});
  return 0;
}
