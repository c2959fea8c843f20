#pragma once
// Test help for drills: puts the settings of a problem into the window and queues the draws
// that make it, given only the last spin of each term (the earlier spins get a filler draw
// that differs from every last-spin value used, so a draw taken in the wrong order shows).

#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/rig.h"

namespace tq::test {

inline constexpr float kFillerDraw = 0.3f;

struct ProblemSetup {
  std::string digits;    // Text5
  std::string pairs;     // Text6
  std::string places;    // Text1
  int16_t minus = 0;     // Check2
  int16_t division = 0;  // Check3
  // Per term, the draws of its last spin: sign (when minus is ticked), operator (when
  // division is ticked), a, b.
  std::vector<std::vector<float>> lastSpins;
};

inline void ApplySettings(Harness& h, const ProblemSetup& p) {
  h.form.PupilTypes(ControlId::Text5, p.digits);
  h.form.PupilTypes(ControlId::Text6, p.pairs);
  h.form.PupilTypes(ControlId::Text1, p.places);
  h.form.PupilSetsValue(ControlId::Check2, p.minus);
  h.form.PupilSetsValue(ControlId::Check3, p.division);
}

// Draws per spin for the settings: 2, plus one for each box that is ticked (1, not greyed).
inline size_t DrawsPerSpin(const ProblemSetup& p) {
  return 2 + (p.minus == 1 ? 1 : 0) + (p.division == 1 ? 1 : 0);
}

// Queues the draws of one problem built with `spins` spins per term.
inline void QueueProblemDraws(Harness& h, const ProblemSetup& p, int spins) {
  for (const auto& last : p.lastSpins) {
    for (int k = 1; k < spins; ++k)
      for (size_t n = 0; n < DrawsPerSpin(p); ++n) h.random.draws.push_back(kFillerDraw);
    for (float draw : last) h.random.draws.push_back(draw);
  }
}

// Sets the clock to 12:00:SS, which gives SS + 23 spins.
inline void SetClockSeconds(Harness& h, int seconds) {
  h.clock.ms = (12LL * 3600 + seconds) * 1000;
}

}  // namespace tq::test
