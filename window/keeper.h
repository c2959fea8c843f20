#pragma once
// The window keeper: at every tick of Timer1 it slides a window dragged past the screen's
// right edge, or lower than 2000 twips above its bottom edge, back in small steps, and keeps
// the save and start buttons and both sign-in labels disabled until the window is in place.
// It decides from the positions of the moment; the one thing it keeps is the control whose
// focus its disabling moved on, which gets the focus back when the controls come back.

#include "form/context.h"

namespace tq {

inline constexpr float kKeeperBottomMargin = 2000;
inline constexpr float kKeeperStepDivisor = 25;
inline constexpr float kKeeperExtraStep = 1;

void Timer1_Timer(Context& context);

// Whether a tick now would change nothing: the window is in place (Left not past the right
// limit, Top not past the bottom limit, both worked out from the sizes of the moment) and the
// four guarded controls are enabled already. Only then may a host let the timer rest until the
// window or the screen changes; a window that has just been moved into place still needs the
// tick that gives the controls back.
bool KeeperAtRest(const Form& form);

// One move of a position toward its limit, each step a single-precision operation.
float KeeperStep(float position, float limit);

}  // namespace tq
