#pragma once
// The practice settings: the upper limits of the three count fields, and the settings file
// "zolv.cfg" read at load and written by the save button.

#include "form/context.h"

namespace tq {

void Form_Load(Context& context);
void Command1_Click(Context& context);
void Text5_LostFocus(Context& context);
void Text6_LostFocus(Context& context);
void Text7_LostFocus(Context& context);

}  // namespace tq
