// A Windows test program that fails on purpose, for with-wine-check: how a
// test that crashes, and a program that ends before GoogleTest's first
// line, show in a test's output under Wine.
#include <gtest/gtest.h>

#include <cstdlib>

namespace {

// Before main, so before GoogleTest writes anything: ends the program with
// the status PLANTED_END_EARLY names, when it is set.
struct EndEarly {
  EndEarly() {
    if (const char* status = std::getenv("PLANTED_END_EARLY"))
      std::exit(std::atoi(status));
  }
} endEarly;

TEST(Planted, WritesThroughANullPointer) {
  volatile int* nowhere = nullptr;
  *nowhere = 1;
}

}  // namespace
