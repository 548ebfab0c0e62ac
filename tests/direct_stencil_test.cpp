// The step against an independent one: a direct 3 x 3 stencil per cell
// with modulo wrapping, which shares neither the halo, the separable sums
// nor the vector kernels. Same expressions in the same order, so every
// cell must agree bit for bit after every step.
#include <gtest/gtest.h>

#include <cstring>
#include <iomanip>

#include "simulation/field.h"
#include "simulation/step.h"
#include "support/fixed_field.h"
#include "support/hobby_step.h"
#include "support/saved_state.h"

namespace {

bool SameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

TEST(DirectStencil, EveryCellAgreesBitForBitOverHundredsOfSteps) {
  constexpr int kSteps = 300;
  SavedSimulation saved;
  FixedField();
  hobby::LoadFromSimulation();
  for (int step = 1; step <= kSteps; ++step) {
    sim::Step();
    hobby::Step();
    for (int r = 0; r < hobby::kN; ++r)
      for (int c = 0; c < hobby::kN; ++c) {
        const double u = sim::gridU[sim::current][r + 1][c + 1];
        const double v = sim::gridV[sim::current][r + 1][c + 1];
        const double directU = hobby::u[hobby::current][r][c];
        const double directV = hobby::v[hobby::current][r][c];
        ASSERT_TRUE(SameBits(u, directU) && SameBits(v, directV))
            << std::setprecision(17) << "step " << step << ", cell " << r << ","
            << c << ": U " << u << " not " << directU << ", V " << v << " not "
            << directV;
      }
  }
}

}  // namespace
