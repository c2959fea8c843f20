#pragma once
// The window's sign-in: a pupil signs in by name from either name label, the name is shown in
// the name label, and the pupil is made sure of a genuine results card (the card's own work is
// card/'s).

#include "form/context.h"

namespace tq {

void SignIn(Context& context);
void Label3_Click(Context& context);
void Label4_Click(Context& context);

}  // namespace tq
