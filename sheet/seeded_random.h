#pragma once
// A random sequence that starts from a seed: the program's own kind of generator and draw (the
// top 24 bits of one 32-bit Mersenne twister output), so the same seed makes the same drills
// again. The window's sequence is never seeded; worksheets need theirs to be.

#include <cstdint>
#include <random>

#include "runtime/services.h"

namespace tq::sheet {

class SeededRandom final : public RandomSource {
 public:
  explicit SeededRandom(uint32_t seed) : engine_(seed) {}
  float NextRandom() override;

 private:
  std::mt19937 engine_;
};

}  // namespace tq::sheet
