// Guards that put program-wide state back as a test found it, so that no
// test sees what another left behind, whatever the order and however many
// run in one process.
#pragma once

#include <cstring>
#include <memory>

#include "simulation/field.h"

// Any copyable global (the canvas, the input state), copied back on leaving.
template <typename T>
class Saved {
 public:
  explicit Saved(T& object) : object_(object), copy_(object) {}
  ~Saved() { object_ = copy_; }
  Saved(const Saved&) = delete;
  Saved& operator=(const Saved&) = delete;

 private:
  T& object_;
  T copy_;
};

// The simulation's parameters, `current` and both buffers of both
// chemicals. The step's scratch carries nothing between steps.
class SavedSimulation {
 public:
  SavedSimulation()
      : feed_(sim::feed),
        kill_(sim::kill),
        diffU_(sim::diffU),
        diffV_(sim::diffV),
        current_(sim::current),
        u_(new Grids),
        v_(new Grids) {
    std::memcpy(u_.get(), sim::gridU, sizeof sim::gridU);
    std::memcpy(v_.get(), sim::gridV, sizeof sim::gridV);
  }
  ~SavedSimulation() {
    sim::feed = feed_;
    sim::kill = kill_;
    sim::diffU = diffU_;
    sim::diffV = diffV_;
    sim::current = current_;
    std::memcpy(sim::gridU, u_.get(), sizeof sim::gridU);
    std::memcpy(sim::gridV, v_.get(), sizeof sim::gridV);
  }
  SavedSimulation(const SavedSimulation&) = delete;
  SavedSimulation& operator=(const SavedSimulation&) = delete;

 private:
  struct Grids {
    double cells[2][sim::kSide][sim::kSide];
  };
  double feed_, kill_, diffU_, diffV_;
  int current_;
  std::unique_ptr<Grids> u_, v_;
};
