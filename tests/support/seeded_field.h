// A field seeded from a given rand() seed, for the runs of the simulation.
#pragma once

#include <cstdlib>

#include "simulation/field.h"

inline void SeedField(unsigned seed) {
  std::srand(seed);
  sim::InitField();
  sim::current = 0;
}
