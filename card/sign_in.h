#pragma once
// Signing a pupil in by name from either name label, and making sure the pupil has a genuine
// results card.

#include "form/context.h"

namespace tq {

void SignIn(Context& context);
void Label3_Click(Context& context);
void Label4_Click(Context& context);

}  // namespace tq
