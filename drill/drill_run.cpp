#include "drill/drill_run.h"

namespace tq {

void Command2_Click(Context&) {}

}  // namespace tq
