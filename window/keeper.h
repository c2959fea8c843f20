#pragma once
// The window keeper: at every tick of Timer1 it slides a window dragged past the screen's
// right edge, or lower than 2000 twips above its bottom edge, back in small steps, and keeps
// the save and start buttons and both sign-in labels disabled until the window is in place.
// It decides from the positions of the moment and keeps no state of its own.

#include "window/context.h"

namespace tq {

inline constexpr float kKeeperBottomMargin = 2000;
inline constexpr float kKeeperStepDivisor = 25;
inline constexpr float kKeeperExtraStep = 1;

void Timer1_Timer(Context& context);

// One move of a position toward its limit, each step a single-precision operation.
float KeeperStep(float position, float limit);

}  // namespace tq
