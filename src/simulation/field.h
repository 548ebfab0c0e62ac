// The Gray-Scott field: two chemicals in two buffers on a 400 x 400 torus.
//
// The state is plain static data so the frame loop can read cells directly
// and the step never allocates. Every per-cell array carries a one-cell halo
// that holds copies of the opposite edge, so no stencil needs a modulo.
#pragma once

namespace sim {

constexpr int kCells = 400;        // interior cells along one side
constexpr int kSide = kCells + 2;  // with the halo on both sides
constexpr int kSeeds = 15;         // squares of V dropped at start
constexpr double kSeedV = 0.6;

using Plane = double[kSide][kSide];  // [row][column]

extern double gridU[2][kSide][kSide];
extern double gridV[2][kSide][kSide];
extern int current;  // buffer that holds the newest state

// Scratch of Step; nothing carries over between steps.
extern Plane rowSumU;
extern Plane rowSumV;
extern Plane stencilU;
extern Plane stencilV;

// Model parameters: writable, read afresh by every step.
extern double feed;
extern double kill;
extern double diffU;
extern double diffV;

// Uniform U = 1, V = 0 everywhere (halo included), then kSeeds random squares
// of V in buffer 0. Draws exactly three rand() values per square, so the
// caller seeds the generator first.
void InitField();

}  // namespace sim
