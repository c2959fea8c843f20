#include "card/sign_in.h"

namespace tq {

void SignIn(Context&) {}
void Label3_Click(Context& context) { SignIn(context); }
void Label4_Click(Context& context) { SignIn(context); }

}  // namespace tq
