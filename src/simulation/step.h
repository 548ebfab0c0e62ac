// One explicit Euler step (dt = 1) of the Gray-Scott model on the torus.
#pragma once

namespace sim {

// Wraps the halo of buffer `current`, writes the next state into the
// interior of the other buffer and makes that buffer current.
void Step();

// Weighted 3 x 3 sums (1-4-1 in each direction) of both chemicals of buffer
// `current` into stencilU and stencilV, by way of rowSumU and rowSumV.
// Expects the halo to be wrapped.
void StencilSums();

}  // namespace sim
