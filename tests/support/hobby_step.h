// The usual first implementation of the step: a direct 3 x 3 stencil per
// cell on a 400 x 400 torus, wrapping with modulo. It computes the same
// expressions in the same order as sim::Step, so its values are
// bit-identical: the tests hold the step to it, and the benchmark times the
// step against it.
#pragma once

namespace hobby {

constexpr int kN = 400;

extern double u[2][kN][kN];
extern double v[2][kN][kN];
extern int current;

// Copies the interior of the simulation's newest buffer.
void LoadFromSimulation();
void Step();

}  // namespace hobby
