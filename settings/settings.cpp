#include "settings/settings.h"

namespace tq {

void Form_Load(Context& context) { context.form.SignedIn = 0; }
void Command1_Click(Context&) {}
void Text5_LostFocus(Context&) {}
void Text6_LostFocus(Context&) {}
void Text7_LostFocus(Context&) {}

}  // namespace tq
