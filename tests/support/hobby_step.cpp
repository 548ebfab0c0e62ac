// A direct 3 x 3 stencil per cell, independent of the separable step.
#include "support/hobby_step.h"

#include "simulation/field.h"

namespace hobby {

double u[2][kN][kN];
double v[2][kN][kN];
int current = 0;

namespace {

// Adding kN before the modulo keeps the index non-negative, since % of a negative number stays
// negative in C++: row -1 becomes 399 and row 400 becomes 0. Indices below -kN would still go
// wrong.
double At(const double (&a)[kN][kN], int r, int c) {
  return a[(r + kN) % kN][(c + kN) % kN];
}

double RowSum(const double (&a)[kN][kN], int r, int c) {
  return (4.0 * At(a, r, c) + At(a, r, c - 1)) + At(a, r, c + 1);
}

// Multiplied out, the weights are 16 for the centre, 4 for each edge and 1 for each corner, 36 in
// all. With the 0.05 in Step that makes 1.8, which its 1.8 terms cancel, so diffusion leaves a
// uniform field alone up to rounding.
double Stencil(const double (&a)[kN][kN], int r, int c) {
  return (4.0 * RowSum(a, r, c) + RowSum(a, r - 1, c)) + RowSum(a, r + 1, c);
}

}  // namespace

void LoadFromSimulation() {
  for (int r = 0; r < kN; ++r)
    for (int c = 0; c < kN; ++c) {
      // The simulation's interior starts at index 1, so its cells 1 to 400 land on 0 to 399 here.
      u[0][r][c] = sim::gridU[sim::current][r + 1][c + 1];
      v[0][r][c] = sim::gridV[sim::current][r + 1][c + 1];
    }
  current = 0;
}

void Step() {
  const double coefU = (1.0 - sim::feed) - 1.8 * sim::diffU;
  const double coefV = ((1.0 - sim::feed) - 1.8 * sim::diffV) - sim::kill;
  const double sumCoefU = 0.05 * sim::diffU;
  const double sumCoefV = 0.05 * sim::diffV;
  // Reading one buffer and writing the other keeps neighbours at their old values throughout the
  // sweep; the index flips only once every cell is done.
  const int next = 1 - current;
  for (int r = 0; r < kN; ++r)
    for (int c = 0; c < kN; ++c) {
      const double uc = u[current][r][c];
      const double vc = v[current][r][c];
      const double uvv = (uc * vc) * vc;
      u[next][r][c] =
          ((sumCoefU * Stencil(u[current], r, c) + coefU * uc) - uvv) +
          sim::feed;
      v[next][r][c] = (sumCoefV * Stencil(v[current], r, c) + coefV * vc) + uvv;
    }
  current = next;
}

}  // namespace hobby
