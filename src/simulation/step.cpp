// The reaction-diffusion step.
//
// The 3 x 3 sum is separable: one horizontal 1-4-1 pass whose rows each serve
// three output rows, then a vertical 1-4-1 pass. Each loop runs along a row
// through a small kernel over __restrict pointers; without them GCC fears
// aliasing between the static arrays and keeps the loops scalar. The kernels
// are cloned for AVX2 where the processor has it.
#include "simulation/step.h"

#include <cstring>

#include "simulation/clones.h"
#include "simulation/field.h"

namespace sim {
namespace {

struct Coefficients {
  double coefU, coefV, sumCoefU, sumCoefV, feed;
};

void WrapHalo(Plane& a) {
  std::memcpy(a[kSide - 1], a[1], sizeof a[1]);
  std::memcpy(a[0], a[kCells], sizeof a[0]);
  // Strided, so scalar: 804 copies a step.
  for (int r = 0; r < kSide; ++r) {
    a[r][kSide - 1] = a[r][1];
    a[r][0] = a[r][kCells];
  }
  // Already in place after the two passes; kept so each corner's source is
  // stated where the torus is joined.
  a[0][0] = a[kCells][kCells];
  a[0][kSide - 1] = a[kCells][1];
  a[kSide - 1][0] = a[1][kCells];
  a[kSide - 1][kSide - 1] = a[1][1];
}

// Rows are passed from column 0; the kernels write columns 1..kCells.
TESSALOOM_CLONED void RowPass(double* __restrict h,
                              const double* __restrict f) {
  for (int c = 1; c <= kCells; ++c) h[c] = (4.0 * f[c] + f[c - 1]) + f[c + 1];
}

TESSALOOM_CLONED void ColumnPass(double* __restrict s,
                                 const double* __restrict up,
                                 const double* __restrict mid,
                                 const double* __restrict down) {
  for (int c = 1; c <= kCells; ++c) s[c] = (4.0 * mid[c] + up[c]) + down[c];
}

TESSALOOM_CLONED void UpdateRow(double* __restrict nextU,
                                double* __restrict nextV,
                                const double* __restrict u,
                                const double* __restrict v,
                                const double* __restrict su,
                                const double* __restrict sv, Coefficients k) {
  for (int c = 1; c <= kCells; ++c) {
    const double uvv = (u[c] * v[c]) * v[c];
    nextU[c] = ((k.sumCoefU * su[c] + k.coefU * u[c]) - uvv) + k.feed;
    nextV[c] = (k.sumCoefV * sv[c] + k.coefV * v[c]) + uvv;
  }
}

// Each stencil row is summed as soon as its three row sums exist, while they
// are still in the nearest cache; the arrays end up as two full passes
// would leave them.
void Sums(const Plane& f, Plane& h, Plane& s) {
  RowPass(h[0], f[0]);
  RowPass(h[1], f[1]);
  for (int r = 1; r <= kCells; ++r) {
    RowPass(h[r + 1], f[r + 1]);
    ColumnPass(s[r], h[r - 1], h[r], h[r + 1]);
  }
}

}  // namespace

void StencilSums() {
  Sums(gridU[current], rowSumU, stencilU);
  Sums(gridV[current], rowSumV, stencilV);
}

void Step() {
  const Coefficients k{(1.0 - feed) - 1.8 * diffU,
                       ((1.0 - feed) - 1.8 * diffV) - kill, 0.05 * diffU,
                       0.05 * diffV, feed};
  WrapHalo(gridU[current]);
  WrapHalo(gridV[current]);
  StencilSums();
  const int next = 1 - current;
  for (int r = 1; r <= kCells; ++r)
    UpdateRow(gridU[next][r], gridV[next][r], gridU[current][r],
              gridV[current][r], stencilU[r], stencilV[r], k);
  current = next;
}

}  // namespace sim
