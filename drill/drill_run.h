#pragma once
// The start button's handler: one press runs one drill of problems, judged and timed, ending
// in a summary, and reaches the pupil's card through the card hooks while a pupil is signed in.

#include "window/context.h"

namespace tq {

void Command2_Click(Context& context);

}  // namespace tq
