// Storage and initial pattern of the field.
#include "simulation/field.h"

#include <cstdlib>

namespace sim {

double gridU[2][kSide][kSide];
double gridV[2][kSide][kSide];
int current;

Plane rowSumU;
Plane rowSumV;
Plane stencilU;
Plane stencilV;

double feed = 0.01;
double kill = 0.045;
double diffU = 1.0;
double diffV = 0.5;

namespace {

void Fill(Plane& plane, double value) {
  for (auto& row : plane)
    for (double& cell : row) cell = value;
}

void DropSeed() {
  // One statement per draw: the order of the three rand() calls matters.
  const int side = 10 + std::rand() % 10;
  const int row0 = side + std::rand() % (kCells - 2 * side);
  const int col0 = side + std::rand() % (kCells - 2 * side);
  for (int r = row0; r < row0 + side; ++r)
    for (int c = col0; c < col0 + side; ++c) gridV[0][r][c] = kSeedV;
}

}  // namespace

void InitField() {
  for (int b = 0; b < 2; ++b) {
    Fill(gridU[b], 1.0);
    Fill(gridV[b], 0.0);
  }
  for (int i = 0; i < kSeeds; ++i) DropSeed();
}

}  // namespace sim
