#include "sheet/seeded_random.h"

namespace tq::sheet {

// 24 bits, which a float in [0, 1) holds exactly, scaled by 2^-24.
float SeededRandom::NextRandom() { return static_cast<float>(engine_() >> 8) * 0x1p-24f; }

}  // namespace tq::sheet
